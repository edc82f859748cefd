#pragma once
// A private X display for what only X11 shows: an Xvfb of the test's own (on a free display
// drawn at random, ready once it says so through -displayfd), with openbox managing its windows
// where a window manager matters, and the X tools that drive and read it. Nothing owns a selection
// on a new display, and nothing else draws on it, so sessions run side by side under ctest -j.
//
//     ORVISTA_REQUIRE_TOOLS(orvista::testsupport::xTools(XSession::Manager::Openbox));
//     XSession x(XSession::Manager::Openbox);
//     QVERIFY2(x.start(), qPrintable(x.error()));
//     const quint32 about = x.waitForWindow(QStringLiteral("^О программе$"));
//     QRect frame = x.frameGeometry(about);
//
// Keys and clicks are real input (XTEST through xdotool), delivered where the X focus and
// the pointer are, as a keyboard and a mouse would; never --window, whose synthetic events
// a program may treat otherwise.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

namespace orvista::testsupport {

// Empty when every tool is on PATH, else what is missing and which package brings it.
inline QString missingTools(const QStringList& tools) {
    QStringList missing;
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("not installed: %1 (packages xvfb openbox xdotool x11-utils xclip "
                          "at-spi2-core dbus-daemon dbus-bin python3-pyatspi orca "
                          "speech-dispatcher x11-xkb-utils)")
        .arg(missing.join(QStringLiteral(", ")));
}

// A test whose X tools are missing says so and skips, except in CI, where it fails.
#define ORVISTA_REQUIRE_TOOLS(tools)                                                               \
    do {                                                                                           \
        const QString missing_ = orvista::testsupport::missingTools(tools);                        \
        if (!missing_.isEmpty()) {                                                                 \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL(qPrintable(missing_));                                                       \
            QSKIP(qPrintable(missing_));                                                           \
        }                                                                                          \
    } while (false)

struct ToolRun {
    bool ok = false;
    QByteArray out;
    QString err;
};

// Polls until the condition holds or the time is up; true when it held.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(25);
    }
    return true;
}

class XSession {
public:
    enum class Manager { None, Openbox };

    explicit XSession(Manager manager = Manager::None) : manager_(manager) {}
    ~XSession() { stop(); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // The screen every session has, in pixels.
    static QRect screen() { return {0, 0, 1280, 1024}; }

    // Starts the server and, if asked, the window manager; false with error() on failure.
    bool start() {
        if (!home_.isValid())
            return fail(QStringLiteral("no temporary folder"));
        // A display number is drawn from a wide range rather than taken as the lowest free
        // one, so that a number another test's server is just giving up is not taken again
        // while that server still tidies its socket away.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int number = QRandomGenerator::global()->bounded(firstDisplay, lastDisplay);
            if (startXvfb(number))
                break;
        }
        if (display_.isEmpty())
            return fail(QStringLiteral("no Xvfb could be started"));
        if (manager_ == Manager::Openbox && !startOpenbox())
            return false;
        return true;
    }

    void stop() {
        for (auto* process : {openbox_.get(), xvfb_.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
        }
        openbox_.reset();
        xvfb_.reset();
    }

    const QString& error() const { return error_; }
    const QString& display() const { return display_; }

    // Whether the server still runs and what it said, for a failure message.
    QString serverReport() const {
        QFile log(home_.filePath(QStringLiteral("xvfb.log")));
        const QString said =
            log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
        const bool running = xvfb_ && xvfb_->state() == QProcess::Running;
        return QStringLiteral("Xvfb on %1 %2; it said: %3")
            .arg(display_, running ? QStringLiteral("runs") : QStringLiteral("has ended"), said);
    }
    Manager manager() const { return manager_; }

    // The system's environment pointed at this display (and at no printer: a program on
    // this display must not print on the machine's queue).
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.remove(QStringLiteral("XAUTHORITY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("CUPS_SERVER"), home_.filePath(QStringLiteral("no-cups")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    ToolRun run(const QString& tool, const QStringList& arguments, int timeoutMs = 10000,
                const QByteArray& input = {}) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(tool, arguments);
        ToolRun result;
        if (!process.waitForStarted()) {
            result.err = tool + QStringLiteral(" did not start");
            return result;
        }
        if (!input.isNull()) {
            process.write(input);
            process.closeWriteChannel();
        }
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            result.err = tool + QStringLiteral(" did not finish");
            return result;
        }
        result.out = process.readAllStandardOutput();
        result.err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return result;
    }

    // The first visible window whose title matches, waiting for it; 0 when none came.
    quint32 waitForWindow(const QString& titlePattern, int timeoutMs = 10000) const {
        quint32 found = 0;
        waitUntil(
            [&] {
                found = findWindow(titlePattern);
                return found != 0;
            },
            timeoutMs);
        return found;
    }

    quint32 findWindow(const QString& titlePattern) const {
        const ToolRun r = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), titlePattern});
        const QList<QByteArray> ids = r.out.trimmed().split('\n');
        return ids.isEmpty() ? 0 : ids.first().toUInt();
    }

    bool isVisible(quint32 window) const {
        const ToolRun r = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(window)});
        return r.ok && r.out.contains("Map State: IsViewable");
    }

    // The client area on the screen, without any frame.
    QRect clientGeometry(quint32 window) const {
        const ToolRun r = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(window)});
        const QString text = QString::fromUtf8(r.out);
        return {number(text, QStringLiteral("Absolute upper-left X")),
                number(text, QStringLiteral("Absolute upper-left Y")),
                number(text, QStringLiteral("Width")), number(text, QStringLiteral("Height"))};
    }

    // The window with the frame the window manager drew around it (none without one).
    QRect frameGeometry(quint32 window) const {
        const QList<int> extents = cardinals(window, QStringLiteral("_NET_FRAME_EXTENTS"));
        const QRect client = clientGeometry(window);
        if (extents.size() != 4)
            return client;
        return client.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
    }

    // The top-level windows from the bottom up: the window manager's stacking list, or
    // without one the server's own order of the root's children.
    QList<quint32> stacking() const {
        if (manager_ != Manager::None)
            return windows(QString(), QStringLiteral("_NET_CLIENT_LIST_STACKING"));
        // xwininfo lists the children from the top down.
        const ToolRun r =
            run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
        static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
        QList<quint32> order;
        for (const QByteArray& line : r.out.split('\n')) {
            const auto m = child.match(QString::fromUtf8(line));
            if (m.hasMatch())
                order.prepend(m.captured(1).toUInt(nullptr, 16));
        }
        return order;
    }

    // The window this one stands over (WM_TRANSIENT_FOR); 0 for none.
    quint32 transientFor(quint32 window) const {
        const QList<quint32> owner = windows(id(window), QStringLiteral("WM_TRANSIENT_FOR"));
        return owner.isEmpty() ? 0 : owner.first();
    }

    // The window the window manager calls active (0 without one).
    quint32 activeWindow() const {
        const QList<quint32> active = windows(QString(), QStringLiteral("_NET_ACTIVE_WINDOW"));
        return active.isEmpty() ? 0 : active.first();
    }

    // The window that has the keyboard: the X input focus.
    quint32 focusWindow() const {
        return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})
            .out.trimmed()
            .toUInt();
    }

    void click(QPoint at, int button = 1) const {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QString::number(button)});
    }

    // Keys as xdotool names them ("ctrl+v", "shift+Insert", "Return", "3").
    void key(const QString& keys) const {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), keys});
    }

    // A program of its own (xclip) takes the selection ("clipboard" or "primary") with the
    // text and serves it until another owner takes it or the display ends.
    bool ownSelection(const QString& selection, const QString& text) const {
        return run(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), selection, QStringLiteral("-i")}, 10000,
                   text.toUtf8())
            .ok;
    }

    // The selection's text as another program pastes it; null when nothing owns it.
    QString selection(const QString& selection) const {
        const ToolRun r = run(QStringLiteral("xclip"),
                              {QStringLiteral("-selection"), selection, QStringLiteral("-o")});
        return r.ok ? QString::fromUtf8(r.out) : QString();
    }

private:
    static constexpr int firstDisplay = 200;
    static constexpr int lastDisplay = 900;

    // Xvfb on that display, ready once it writes the number to the descriptor it is given;
    // false when the number is taken.
    bool startXvfb(int number) {
        const QString display = QLatin1Char(':') + QString::number(number);
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return false;
        xvfb_ = std::make_unique<QProcess>();
        xvfb_->setStandardErrorFile(home_.filePath(QStringLiteral("xvfb.log")));
        const QRect s = screen();
        xvfb_->start(QStringLiteral("Xvfb"),
                     {display, QStringLiteral("-displayfd"), QStringLiteral("1"),
                      QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("%1x%2x24").arg(s.width()).arg(s.height()),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      // Otherwise the server starts afresh each time its last client leaves
                      // (an xdotool call before the program is up) and turns away whoever
                      // connects meanwhile.
                      QStringLiteral("-noreset")});
        if (!xvfb_->waitForStarted())
            return false;
        QByteArray said;
        QDeadlineTimer deadline(20000);
        while (!said.contains('\n')) {
            if (deadline.hasExpired() || xvfb_->state() != QProcess::Running) {
                stop();
                return false;
            }
            xvfb_->waitForReadyRead(100);
            said += xvfb_->readAllStandardOutput();
        }
        display_ = display;
        return true;
    }

    bool fail(const QString& why) {
        error_ = why;
        stop();
        return false;
    }

    bool startOpenbox() {
        openbox_ = std::make_unique<QProcess>();
        openbox_->setProcessEnvironment(environment());
        openbox_->setStandardOutputFile(QProcess::nullDevice());
        openbox_->setStandardErrorFile(QProcess::nullDevice());
        openbox_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!openbox_->waitForStarted())
            return fail(QStringLiteral("openbox did not start"));
        // Ready once it names itself on the root window.
        if (!waitUntil([this] {
                return !windows(QString(), QStringLiteral("_NET_SUPPORTING_WM_CHECK")).isEmpty();
            }))
            return fail(QStringLiteral("openbox did not come up"));
        return true;
    }

    static QString id(quint32 window) { return QString::number(window); }

    static int number(const QString& text, const QString& label) {
        const QRegularExpression line(QRegularExpression::escape(label) +
                                      QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(text).captured(1).toInt();
    }

    // The windows named by a WINDOW property of the window (the root when empty).
    QList<quint32> windows(const QString& window, const QString& property) const {
        QStringList arguments;
        if (window.isEmpty())
            arguments << QStringLiteral("-root");
        else
            arguments << QStringLiteral("-id") << window;
        arguments << property;
        const ToolRun r = run(QStringLiteral("xprop"), arguments);
        QList<quint32> ids;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-f]+"));
        const int hash = r.out.indexOf('#');
        if (hash < 0)
            return ids;
        auto it = hex.globalMatch(QString::fromUtf8(r.out.mid(hash)));
        while (it.hasNext()) {
            const quint32 value = it.next().captured().toUInt(nullptr, 16);
            if (value != 0)
                ids << value;
        }
        return ids;
    }

    QList<int> cardinals(quint32 window, const QString& property) const {
        const ToolRun r =
            run(QStringLiteral("xprop"), {QStringLiteral("-id"), id(window), property});
        const int equals = r.out.indexOf('=');
        QList<int> values;
        if (equals < 0)
            return values;
        for (const QByteArray& part : r.out.mid(equals + 1).split(','))
            values << part.trimmed().toInt();
        return values;
    }

    Manager manager_;
    QTemporaryDir home_;
    std::unique_ptr<QProcess> xvfb_;
    std::unique_ptr<QProcess> openbox_;
    QString display_;
    QString error_;
};

// The tools a test on a private display uses; the window manager's only where it runs one.
inline QStringList xTools(XSession::Manager manager = XSession::Manager::None) {
    QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"),
                      QStringLiteral("xprop"), QStringLiteral("xclip")};
    if (manager == XSession::Manager::Openbox)
        tools << QStringLiteral("openbox");
    return tools;
}

} // namespace orvista::testsupport
