#pragma once
// The built program (bin/orvista) as a user starts it, on a private display: in a folder of
// the test's own, with a lock folder of its own, and driven by real keys and clicks. Places
// on its windows are given in pixels from the top left of a window's client area, or of the
// main window's client area below its menu bar, as the layouts place the controls.

#include "support/xsession.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace orvista::testsupport {

class ProgramOnX {
public:
    // The windows' titles as xdotool matches them.
    static QString mainTitle() { return QStringLiteral("^Программа оболочка"); }
    static QString chooserTitle() { return QStringLiteral("^Загрузка тестов$"); }
    static QString resultsTitle() { return QStringLiteral("^Ответ$"); }
    static QString aboutTitle() { return QStringLiteral("^О программе$"); }
    static QString inputBoxTitle() { return QStringLiteral("^4$"); }

    // In a folder of its own, or in the one given (two copies in one shared folder).
    explicit ProgramOnX(const XSession& x, const QString& folder = QString())
        : x_(x), sharedFolder_(folder) {}
    ~ProgramOnX() { stop(); }
    ProgramOnX(const ProgramOnX&) = delete;
    ProgramOnX& operator=(const ProgramOnX&) = delete;

    // The folder the program runs in; put test files here before start().
    QString folder() const { return sharedFolder_.isEmpty() ? folder_.path() : sharedFolder_; }

    // Writes a test file into the folder in the program's code page (lines end in CR LF).
    bool writeTest(const QString& name, const QString& text) const {
        QFile file(QDir(folder()).filePath(name));
        QStringEncoder cp1251("windows-1251");
        QString lines = text;
        lines.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        const QByteArray bytes = cp1251.encode(lines);
        return cp1251.isValid() && !cp1251.hasError() && file.open(QIODevice::WriteOnly) &&
               file.write(bytes) == bytes.size();
    }

    // Starts the program and waits for its main window; the extra variables are added to the
    // display's environment.
    bool start(const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = x_.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        for (const QString& name : extra.keys())
            env.insert(name, extra.value(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ORVISTA_RUNTIME_DIR"), runtime_.path());
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(folder());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista"), {});
        if (!process_.waitForStarted()) {
            error_ = QStringLiteral("the program did not start: ") + process_.errorString();
            return false;
        }
        main_ = x_.waitForWindow(mainTitle());
        if (!main_) {
            error_ = QStringLiteral("no main window came up. ") + report() + x_.serverReport();
            return false;
        }
        return true;
    }

    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    bool isRunning() {
        // Lets QProcess notice a death that has happened.
        process_.waitForFinished(0);
        return process_.state() == QProcess::Running;
    }

    // How the program ended and what it printed, for a failure message.
    QString report() {
        process_.waitForFinished(0);
        QString how;
        if (process_.state() == QProcess::Running)
            how = QStringLiteral("still running");
        else if (process_.exitStatus() == QProcess::CrashExit)
            how = QStringLiteral("killed by signal %1").arg(process_.exitCode());
        else
            how = QStringLiteral("exited with status %1").arg(process_.exitCode());
        return how + QStringLiteral("; output: ") +
               QString::fromLocal8Bit(process_.readAllStandardOutput());
    }

    const QString& error() const { return error_; }
    quint32 mainWindow() const { return main_; }

    // The main window's client area below its menu bar, on the screen: of the window the
    // program started with, or of the one given (a reload makes a new one).
    QRect mainClientArea() const { return mainClientArea(main_); }
    QRect mainClientArea(quint32 mainWindow) const {
        const QRect window = x_.clientGeometry(mainWindow);
        return {window.left(), window.bottom() + 1 - mainClientSize.height(),
                mainClientSize.width(), mainClientSize.height()};
    }
    // A point of the main window's client area (the layout's pixels).
    QPoint onMain(QPoint at) const { return mainClientArea().topLeft() + at; }

    // Points on the main window, each the middle of a control.
    static constexpr QPoint folderButton{36, 20};   // Command2
    static constexpr QPoint printerButton{180, 20}; // Command4
    static constexpr QPoint infoButton{336, 20};    // Command6
    static constexpr QPoint questionBox{228, 72};   // Text1

    // Opens the chooser from the folder button; its window, or 0.
    quint32 openChooser() const {
        x_.click(onMain(folderButton));
        return x_.waitForWindow(chooserTitle());
    }

    // Picks the first file of the chooser's list and confirms it with «Конечно !» as often
    // as asked (twice when a test from before is still open); true once the chooser has gone.
    bool pickAndConfirm(quint32 chooser, int confirmations = 1) const {
        if (!chooser)
            return false;
        const QPoint origin = x_.clientGeometry(chooser).topLeft();
        const QString countFile = QDir(folder()).filePath(QStringLiteral("tempa"));
        QFile::remove(countFile);
        x_.click(origin + QPoint(160, 96)); // the first entry of File1
        // The pick writes the question count.
        if (!waitUntil([&] { return QFile::exists(countFile); }))
            return false;
        for (int i = 0; i < confirmations; ++i)
            x_.click(origin + QPoint(212, 228)); // Command1
        return waitUntil([&] { return !x_.isVisible(chooser); });
    }

    // The main window as it is now (a reload makes a new one).
    quint32 currentMainWindow() const { return x_.findWindow(mainTitle()); }

    // Waits until the window has the keyboard.
    bool waitForKeyboard(quint32 window, int timeoutMs = 5000) const {
        return waitUntil([&] { return x_.focusWindow() == window; }, timeoutMs);
    }

    // Answers a test of one question in the main window by keys: the option, then Enter
    // until the closing record; the results window, or 0.
    quint32 answerOneQuestion(const QString& option) const {
        x_.key(QStringLiteral("Return")); // the header and the question
        x_.key(option);
        x_.key(QStringLiteral("Return")); // the wrap-up
        x_.key(QStringLiteral("Return")); // the closing record: the result
        return x_.waitForWindow(resultsTitle());
    }

    // A point of the results window's inside area, below its menu bar.
    QPoint onResults(quint32 results, QPoint at) const {
        const QRect window = x_.clientGeometry(results);
        return QPoint(window.left(), window.bottom() + 1 - resultsInsideHeight) + at;
    }
    static constexpr QPoint saveButton{52, 8}; // Command3
    // «Следующий тест» (Command4), at its right end: the chooser may cover the rest.
    static constexpr QPoint nextTestButton{290, 8};

private:
    static constexpr QSize mainClientSize{458, 309};
    static constexpr int resultsInsideHeight = 318;

    const XSession& x_;
    QTemporaryDir folder_;
    QString sharedFolder_;
    QTemporaryDir runtime_;
    QProcess process_;
    quint32 main_ = 0;
    QString error_;
};

// A test of one question whose answer picks the result: option 1 scores 1 ("Итог 1"),
// option 2 scores 15 ("Итог 2"), option 3 scores 40 ("Итог 4").
inline const QString oneQuestionTest =
    QStringLiteral("\"Ответ\",0,10,10,20,20,30\n"
                   "\"Вопрос 1\",\"да\",,\"нет\",,\"не знаю\",\n"
                   "\"Спасибо за ответы\",,1,,15,,40\n"
                   "\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\",\"Итог 3\",\"Итог 4\",,\n");

} // namespace orvista::testsupport
