// Bad input through the real windows of a real Program: broken, odd and vanishing test files,
// a current folder that takes no writes, saves and lookups that cannot succeed, tunes that
// cannot play, no printer, a second copy and a stale lock. In every case the program keeps
// running, a result saved before keeps its bytes, and the user is told exactly what the
// program's rules say: nothing where a step is skipped, the named message where one is named,
// a plain reason where a failure would otherwise go unseen.

#include "results/modalscript.h"

#include "app/program.h"
#include "platform/ansitext.h"
#include "testfile/filenumbers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace orvista;
using testsupport::ModalScript;

namespace {

const QString programFile = QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista");
const QString tuneFolder = QStringLiteral(ORVISTA_PROGRAM_DIR);

const QString testName = QStringLiteral("тест.tst");
const QString oneFieldName = QStringLiteral("поле.tst");
// A result saved before the row starts; no case may change a byte of it.
const QString savedName = QStringLiteral("Петров");
const QString savedText = QStringLiteral("Петров: итог 3, спокоен и собран");
// What the read-only folder case tries to save under.
const QString newName = QStringLiteral("Иванов");

const QString notice = QStringLiteral("Тест Вы можете");
const QString noTestCaption = QStringLiteral("Откройте файл теста");
const QString readyCaption = QStringLiteral("Начать тестирование");
const QString nextCaption = QStringLiteral("Следующий вопрос");
const QString noSuchResult =
    QStringLiteral("такого файла нет. возможно этот человек не проходил тестирование");
const QString refusal = QStringLiteral("Зачем Вам 2 экземпляра - с одним управтесь!");

constexpr int bigQuestions = 500'000;
// A press that reads 50 MB in one record takes up to two seconds in a sanitizer build;
// laying out a megabyte run without a break in the question box took minutes. Drawing the
// window takes milliseconds; a caption of megabytes took seconds.
constexpr qint64 pressMsAtMost = 20'000;
constexpr qint64 drawMsAtMost = 1'500;
constexpr qint64 bigBytes = 50LL * 1024 * 1024;

QString notSaved(const QString& name) {
    return QStringLiteral("Результат не сохранён в файл «%1»").arg(name);
}

QByteArray ansi(const QString& text) {
    QByteArray bytes;
    encodeAnsi(text, bytes);
    return bytes;
}

// The two-question test, with the line ends and the encoding asked for.
QByteArray exampleTest(const QString& lineEnd = QStringLiteral("\r\n"),
                       TextEncoding encoding = TextEncoding::Windows1251, bool bom = false) {
    const QStringList lines{
        QStringLiteral(R"("Ответ",0,10,10,20,20,30)"),
        QStringLiteral(R"("Вопрос 1","да",1,"нет",2,"не знаю",4)"),
        QStringLiteral(R"("Вопрос 2","часто",10,"редко",20,"никогда",40)"),
        QStringLiteral(R"("Спасибо за ответы",,100,,200,,400)"),
        QStringLiteral(R"("Теперь можно нажать Ответ","Итог 1","Итог 2","Итог 3","Итог 4",,)"),
    };
    const QString text = lines.join(lineEnd) + lineEnd;
    if (encoding == TextEncoding::Windows1251)
        return ansi(text);
    return (bom ? QByteArray(utf8Bom) : QByteArray()) + text.toUtf8();
}

// The bytes of a file of the given kind, for the picks.
QByteArray pickFixture(const QString& kind) {
    if (kind == QLatin1String("empty"))
        return {};
    if (kind == QLatin1String("binary")) {
        // Every byte value, NUL included, in a scrambled but fixed order.
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        quint32 state = 2463534242u;
        for (char& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<char>(state & 0xff);
        }
        return bytes;
    }
    if (kind == QLatin1String("open quote"))
        return ansi(QStringLiteral("\"Ответ\",0,10,10,20,20,30\r\n"
                                   "\"Вопрос без конца,да,1,нет,2,не знаю,4\r\n"
                                   "Вопрос 2,часто,10,редко,20,никогда,40\r\n"));
    if (kind == QLatin1String("CR"))
        return exampleTest(QStringLiteral("\r"));
    if (kind == QLatin1String("LF"))
        return exampleTest(QStringLiteral("\n"));
    if (kind == QLatin1String("UTF-8 BOM"))
        return exampleTest(QStringLiteral("\r\n"), TextEncoding::Utf8, true);
    if (kind == QLatin1String("UTF-8"))
        return exampleTest(QStringLiteral("\r\n"), TextEncoding::Utf8, false);
    qFatal("no pick fixture %s", qPrintable(kind));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

bool isCharacterDevice(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

bool writingFails(const QString& folder) {
    QFile probe(QDir(folder).filePath(QStringLiteral("orvista-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    return false;
}

// Lets no file grow beyond a few bytes while it lives: the disk is full, as a write sees it.
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = previous_;
        full.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

} // namespace

class BadInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void badInput_data();
    void badInput();

private:
    Program& startProgram(ProgramSetup setup = {});
    void openChooser();
    void pick(const QString& name);
    void confirm();
    void press();
    void reachResults();
    QProcess* startCopy();
    qint64 lockHolder() const;

    void pickPath(const QString& kind, const QStringList& shows);
    void vanishPath(const QString& how);
    void readOnlyFolderPath(const QString& folder);
    void savePath(bool diskFull);
    void lookupPath();
    void tunePath(const QString& trouble);
    void printPath(const QString& queue);
    void secondCopyPath();
    void staleLockPath();

    QTemporaryDir runtime_;
    QTemporaryDir shared_; // the 50 MB test, made once
    std::unique_ptr<QTemporaryDir> folder_;
    QString previousFolder_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<QProcess> copy_;
    QStringList said_; // what the player or another copy said, beside the boxes
    int exits_ = 0;
};

void BadInputTest::initTestCase() {
    QVERIFY(runtime_.isValid() && shared_.isValid());
    // A lock of our own, apart from any copy of the program running on this machine.
    qputenv("ORVISTA_RUNTIME_DIR", runtime_.path().toLocal8Bit());

    // A well-formed test of half a million questions, padded to a little over 50 MB.
    QFile big(shared_.filePath(testName));
    QVERIFY(big.open(QIODevice::WriteOnly));
    const qint64 padding = bigBytes / bigQuestions + 1;
    big.write(ansi(QStringLiteral("\"Ответ\",0,10,10,20,20,30\r\n")));
    const QByteArray question = ansi(QStringLiteral("\"Вопрос "));
    const QByteArray options = ansi(QStringLiteral("\",\"да\",1,\"нет\",2,\"не знаю\",4"));
    QByteArray chunk;
    for (int k = 1; k <= bigQuestions; ++k) {
        const qsizetype lineStart = chunk.size();
        chunk += question + QByteArray::number(k) + options;
        chunk += QByteArray(std::max<qint64>(0, padding - (chunk.size() - lineStart) - 2), ' ');
        chunk += "\r\n";
        if (chunk.size() > 1 << 20) {
            QVERIFY(big.write(chunk) == chunk.size());
            chunk.clear();
        }
    }
    chunk += ansi(QStringLiteral("\"Спасибо за ответы\",,1,,2,,4\r\n"
                                 "\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\","
                                 "\"Итог 3\",\"Итог 4\",,\r\n"));
    QVERIFY(big.write(chunk) == chunk.size());
    QVERIFY(big.size() >= bigBytes);

    // 50 MB that is no test: two fields, each one run of letters without a break.
    QFile oneField(shared_.filePath(oneFieldName));
    QVERIFY(oneField.open(QIODevice::WriteOnly));
    QVERIFY(oneField.write(QByteArray(bigBytes / 2, 'x') + ',' + QByteArray(bigBytes / 2, 'y')) ==
            bigBytes + 1);
}

void BadInputTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    previousFolder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_->path()));
    QVERIFY(writeFile(folder_->filePath(savedName), ansi(savedText + QStringLiteral("\r\n"))));
    said_.clear();
    exits_ = 0;
}

void BadInputTest::cleanup() {
    if (copy_) {
        copy_->kill();
        copy_->waitForFinished();
        copy_.reset();
    }
    program_.reset();
    QDir::setCurrent(previousFolder_);
    folder_.reset();
}

Program& BadInputTest::startProgram(ProgramSetup setup) {
    program_ = std::make_unique<Program>(std::move(setup));
    program_->setExitStep([this](int) { ++exits_; });
    program_->media().reportError = [this](const QString&, const QString& text) { said_ << text; };
    program_->start();
    return *program_;
}

void BadInputTest::openChooser() {
    QTest::mouseClick(program_->form1().Command2, Qt::LeftButton);
    QVERIFY(program_->chooser().isLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(program_->chooser().window()));
}

void BadInputTest::pick(const QString& name) {
    QListWidget* list = program_->chooser().File1;
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

void BadInputTest::confirm() {
    QTest::mouseClick(program_->chooser().Command1, Qt::LeftButton);
}

void BadInputTest::press() {
    QTest::mouseClick(program_->form1().Command8, Qt::LeftButton);
}

// Takes the two-question test without answering, up to the results window.
void BadInputTest::reachResults() {
    if (!program_->chooser().isLoaded())
        openChooser();
    if (QTest::currentTestFailed())
        return;
    pick(testName);
    confirm();
    for (int presses = 0; presses < 10 && !program_->results().isLoaded(); ++presses)
        press();
    QVERIFY(program_->results().isLoaded());
    QCOMPARE(program_->results().Text1->toPlainText(), QStringLiteral("Итог 1"));
}

QProcess* BadInputTest::startCopy() {
    copy_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVISTA_RUNTIME_DIR"), runtime_.path());
    copy_->setProcessEnvironment(env);
    copy_->setWorkingDirectory(folder_->path());
    copy_->start(programFile, {});
    return copy_->waitForStarted() ? copy_.get() : nullptr;
}

qint64 BadInputTest::lockHolder() const {
    QFile lock(QDir(runtime_.path()).filePath(QStringLiteral("orvista.lock")));
    return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
}

void BadInputTest::badInput_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("input");
    // For a pick: the count the chooser shows ("*": any whole number), the start of the
    // question box after the first press and, when given, the start of the first option.
    QTest::addColumn<QStringList>("shows");
    // The message boxes, then what the player or another copy said, each by its beginning.
    QTest::addColumn<QStringList>("said");

    const auto row = [](const char* name, const char* path, const QString& input,
                        const QStringList& shows, const QStringList& said) {
        QTest::newRow(name) << QString::fromUtf8(path) << input << shows << said;
    };
    const QString question1 = QStringLiteral("Вопрос 1");

    row("empty file", "pick", "empty", {"-3", notice}, {});
    row("binary file with NUL bytes", "pick", "binary", {"*", ""}, {});
    row("50 MB file", "pick", "50 MB", {QString::number(bigQuestions), question1}, {});
    row("50 MB in two fields without a break", "pick", "50 MB one line", {"-2", "xxxxxxxx", "yyyy"},
        {});
    row("quote that never closes", "pick", "open quote",
        {"-1", QStringLiteral("Вопрос без конца,да,1,нет,2,не знаю,4\nВопрос 2")}, {});
    row("CR-only line ends", "pick", "CR", {"2", question1}, {});
    row("LF-only line ends", "pick", "LF", {"2", question1}, {});
    row("UTF-8 with BOM", "pick", "UTF-8 BOM", {"2", question1}, {});
    row("UTF-8 without BOM", "pick", "UTF-8", {"2", question1}, {});

    row("test deleted between pick and confirm", "vanish", "deleted", {}, {});
    row("folder named like a test; a test turned into one", "vanish", "folder", {}, {});

    row("current folder that takes no writes", "read-only folder", "/proc", {},
        {notSaved(newName)});

    row("Save into a missing folder", "save", QStringLiteral("нет такой папки/Иванов"), {},
        {notSaved(QStringLiteral("нет такой папки/Иванов"))});
    row("Save to /dev/full", "save", "/dev/full", {}, {notSaved("/dev/full")});
    row("Save cancelled", "save", "", {}, {});
    row("Save over a saved result on a full disk", "save, disk full", savedName, {},
        {notSaved(savedName)});

    row("lookup of a missing file", "lookup", QStringLiteral("Сидоров"), {}, {noSuchResult});
    row("lookup of an empty file", "lookup", QStringLiteral("пусто"), {}, {noSuchResult});
    row("lookup of a binary file", "lookup", QStringLiteral("картинка"), {}, {noSuchResult});
    row("lookup of a megabyte line", "lookup", QStringLiteral("строка"), {}, {noSuchResult});

    row("missing tune", "tune", "missing", {}, {QStringLiteral("Файл не найден:")});
    row("corrupt tune", "tune", "corrupt", {}, {QStringLiteral("Файл MIDI повреждён или обрезан")});
    row("no sound output", "tune", "no output", {}, {QStringLiteral("Нет вывода звука")});
    row("no soundfont", "tune", "no soundfont", {},
        {QStringLiteral("Не найден звуковой банк SoundFont")});

    row("no printer", "print", "orvista-no-such-queue", {},
        {QStringLiteral("Результат не напечатан.\nПринтер «orvista-no-such-queue» не найден.")});

    row("second copy", "second copy", "", {}, {refusal});
    row("stale lock after SIGKILL", "stale lock", "", {}, {});
}

void BadInputTest::badInput() {
    QFETCH(QString, path);
    QFETCH(QString, input);
    QFETCH(QStringList, shows);
    QFETCH(QStringList, said);

    // What the user types into the input boxes the path brings up; every message box is
    // noted and closed.
    QList<ModalScript::Step> answers;
    if (path == QLatin1String("lookup"))
        answers << ModalScript::type(input);
    else if (path.startsWith(QLatin1String("save")))
        answers << (input.isEmpty() ? ModalScript::cancel() : ModalScript::type(input));
    else if (path == QLatin1String("read-only folder"))
        answers << ModalScript::type(newName);
    ModalScript script(answers);

    if (path == QLatin1String("pick"))
        pickPath(input, shows);
    else if (path == QLatin1String("vanish"))
        vanishPath(input);
    else if (path == QLatin1String("read-only folder"))
        readOnlyFolderPath(input);
    else if (path.startsWith(QLatin1String("save")))
        savePath(path.endsWith(QLatin1String("disk full")));
    else if (path == QLatin1String("lookup"))
        lookupPath();
    else if (path == QLatin1String("tune"))
        tunePath(input);
    else if (path == QLatin1String("print"))
        printPath(input);
    else if (path == QLatin1String("second copy"))
        secondCopyPath();
    else if (path == QLatin1String("stale lock"))
        staleLockPath();
    else
        QFAIL(qPrintable(path));
    if (QTest::currentTestFailed())
        return;

    // The program goes on.
    QVERIFY(program_);
    QVERIFY(!program_->hasEnded());
    QCOMPARE(exits_, 0);
    QVERIFY(program_->form1().isLoaded());
    QVERIFY(program_->form1().window()->isVisible());
    // Nothing saved before is lost.
    QCOMPARE(readFile(folder_->filePath(savedName)), ansi(savedText + QStringLiteral("\r\n")));
    // The user was told what the rules say, no more.
    QVERIFY(script.allAnswered());
    QStringList heard;
    for (const testsupport::SeenBox& box : script.seen())
        if (box.kind == QLatin1String("message"))
            heard << box.text;
    heard << said_;
    QVERIFY2(heard.size() == said.size(), qPrintable(heard.join(QStringLiteral(" | "))));
    for (qsizetype i = 0; i < said.size(); ++i)
        QVERIFY2(heard[i].startsWith(said[i]), qPrintable(heard[i]));
}

void BadInputTest::pickPath(const QString& kind, const QStringList& shows) {
    if (kind.startsWith(QLatin1String("50 MB")))
        QVERIFY(QFile::link(
            shared_.filePath(kind == QLatin1String("50 MB") ? testName : oneFieldName), testName));
    else
        QVERIFY(writeFile(testName, pickFixture(kind)));
    Program& p = startProgram();
    openChooser();
    pick(testName);
    if (QTest::currentTestFailed())
        return;
    bool isNumber = false;
    p.chooser().Label3->text().toInt(&isNumber);
    QVERIFY2(isNumber, qPrintable(p.chooser().Label3->text()));
    if (shows[0] != QLatin1String("*"))
        QCOMPARE(p.chooser().Label3->text(), shows[0]);

    confirm();
    QVERIFY(!p.chooser().window()->isVisible());
    QVERIFY(p.form1().Command8->isEnabled());
    QCOMPARE(p.form1().Command8->text(), readyCaption);

    // Whatever the file holds, the press comes back and what it shows is drawn quickly.
    QElapsedTimer clock;
    clock.start();
    press();
    const qint64 pressMs = clock.restart();
    p.form1().window()->grab();
    const qint64 drawMs = clock.elapsed();
    QVERIFY2(pressMs < pressMsAtMost && drawMs < drawMsAtMost,
             qPrintable(QStringLiteral("press %1 ms, drawing %2 ms").arg(pressMs).arg(drawMs)));
    QCOMPARE(p.form1().Command8->text(), nextCaption);
    const QString question = p.form1().Text1->toPlainText();
    QVERIFY2(question.startsWith(shows[1]), qPrintable(question.left(200)));
    if (shows.size() > 2)
        QVERIFY(p.form1().Check1->text().startsWith(shows[2]));
}

void BadInputTest::vanishPath(const QString& how) {
    const bool intoFolder = how == QLatin1String("folder");
    QVERIFY(writeFile(testName, exampleTest()));
    if (intoFolder)
        QVERIFY(QDir().mkdir(QStringLiteral("папка.tst")));
    Program& p = startProgram();
    openChooser();
    if (intoFolder)
        QVERIFY(
            p.chooser().File1->findItems(QStringLiteral("папка.tst"), Qt::MatchExactly).isEmpty());
    pick(testName);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(p.chooser().Label3->text(), QStringLiteral("2"));

    QVERIFY(QFile::remove(testName));
    if (intoFolder) {
        QVERIFY(QDir().mkdir(testName));
        // Picked again, it cannot be counted: what the last count showed stays.
        pick(testName);
        QCOMPARE(p.chooser().Label3->text(), QStringLiteral("2"));
    }
    confirm();
    QVERIFY(!p.files().isOpen(FileNumber::test));
    QVERIFY(p.chooser().window()->isVisible());
    QVERIFY(!p.form1().Command8->isEnabled());
    QCOMPARE(p.form1().Command8->text(), noTestCaption);
}

void BadInputTest::readOnlyFolderPath(const QString& folder) {
    if (!writingFails(folder))
        QSKIP("writing into the read-only folder succeeds here");
    QVERIFY(writeFile(testName, exampleTest()));
    startProgram();
    // The chooser lists the tests of the folder it was opened in; the current folder, where
    // "tempa" and the result files go, then takes no writes.
    openChooser();
    QVERIFY(QDir::setCurrent(folder));
    reachResults();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFile::exists(QStringLiteral("tempa")));
    QTest::mouseClick(program_->results().Command3, Qt::LeftButton);
    QVERIFY(!QFile::exists(newName));
}

void BadInputTest::savePath(bool diskFull) {
    QVERIFY(writeFile(testName, exampleTest()));
    startProgram();
    reachResults();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = folderEntries(folder_->path());
    {
        std::unique_ptr<FullDisk> full = diskFull ? std::make_unique<FullDisk>() : nullptr;
        QTest::mouseClick(program_->results().Command3, Qt::LeftButton);
    }
    // No half-written file, no leftover temporary copy, and a device stays a device.
    QCOMPARE(folderEntries(folder_->path()), before);
    QVERIFY(isCharacterDevice("/dev/full"));
    QVERIFY(program_->results().isLoaded());
}

void BadInputTest::lookupPath() {
    QVERIFY(writeFile(QStringLiteral("пусто"), {}));
    // The start of a picture, NUL bytes and all.
    static const char picture[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
    QVERIFY(writeFile(QStringLiteral("картинка"), QByteArray(picture, sizeof picture - 1)));
    QVERIFY(writeFile(QStringLiteral("строка"), QByteArray(1000 * 1000, 'x')));
    Program& p = startProgram();
    // A lookup that finds a result prints it: never on this machine's real printer.
    p.printer().setPrinterName(QStringLiteral("orvista-no-such-queue"));
    QTest::mouseClick(p.form1().Command4, Qt::LeftButton);
    QVERIFY(p.lookup().isLoaded());
    QVERIFY(p.lookup().window()->isVisible());
    QCOMPARE(p.lookup().Label2->text(), QStringLiteral("Неправильно указано имя"));
}

void BadInputTest::tunePath(const QString& trouble) {
    QTemporaryDir tunes;
    QVERIFY(tunes.isValid());
    ProgramSetup setup;
    setup.programFolder = tunes.path();
    if (trouble == QLatin1String("corrupt")) {
        // A real tune cut off in its first track.
        QVERIFY(writeFile(tunes.filePath(QStringLiteral("mus.mid")),
                          readFile(tuneFolder + QStringLiteral("/mus.mid")).left(40)));
    } else if (trouble == QLatin1String("no output")) {
        setup.programFolder = tuneFolder; // the default output: the sound card
    } else if (trouble == QLatin1String("no soundfont")) {
        setup.programFolder = tuneFolder;
        setup.media.soundfonts = {tunes.filePath(QStringLiteral("none.sf2"))};
    }
    Program& p = startProgram(setup);
    p.form1().sail->trigger();
    if (trouble == QLatin1String("no output") && p.media().playingCount() > 0)
        QSKIP("this machine has a sound output");
    // The check mark moves whether or not the tune plays.
    QVERIFY(p.form1().sail->isChecked());
    QCOMPARE(p.media().playingCount(), 0);
}

void BadInputTest::printPath(const QString& queue) {
    QVERIFY(writeFile(testName, exampleTest()));
    Program& p = startProgram();
    p.printer().setPrinterName(queue);
    reachResults();
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(p.results().Command1, Qt::LeftButton);
    // The message comes with the print service's answer.
    QTRY_COMPARE(p.printer().jobsOut(), 0);
    for (QPushButton* button : {p.results().Command1.data(), p.results().Command2.data(),
                                p.results().Command3.data(), p.results().Command4.data()})
        QVERIFY(button->isVisible());
}

void BadInputTest::secondCopyPath() {
    QVERIFY2(QFile::exists(programFile), qPrintable(programFile));
    Program& p = startProgram();
    QVERIFY(!p.instanceGuard().anotherCopyRunning());
    QProcess* copy = startCopy();
    QVERIFY(copy);
    QByteArray stderrText;
    const QByteArray refusalBytes = refusal.toLocal8Bit();
    for (QDeadlineTimer deadline(10000); !stderrText.contains(refusalBytes) &&
                                         !deadline.hasExpired() &&
                                         copy->state() == QProcess::Running;) {
        copy->waitForReadyRead(50);
        stderrText += copy->readAllStandardError();
    }
    if (stderrText.contains(refusalBytes))
        said_ << refusal;
    // Its box waits for an OK; the first copy keeps the lock.
    QCOMPARE(copy->state(), QProcess::Running);
    QCOMPARE(lockHolder(), QCoreApplication::applicationPid());
}

void BadInputTest::staleLockPath() {
    QVERIFY2(QFile::exists(programFile), qPrintable(programFile));
    QProcess* copy = startCopy();
    QVERIFY(copy);
    const qint64 pid = copy->processId();
    for (QDeadlineTimer deadline(10000); lockHolder() != pid && !deadline.hasExpired();)
        QTest::qWait(20);
    QCOMPARE(lockHolder(), pid);
    copy->kill(); // SIGKILL: the lock stays behind, held by no one
    QVERIFY(copy->waitForFinished());
    QCOMPARE(lockHolder(), pid);

    Program& p = startProgram();
    QVERIFY(!p.instanceGuard().anotherCopyRunning());
    QCOMPARE(lockHolder(), QCoreApplication::applicationPid());
}

QTEST_MAIN(BadInputTest)
#include "tst_badinput.moc"
