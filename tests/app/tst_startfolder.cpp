// The folder the program works in: started the way the desktop entry starts it, in the
// user's own Orvista folder under the XDG documents folder, made with the sample tests in
// it; started from a terminal, in the folder it was started in. A test file opened from the
// file manager comes up picked in the chooser. Each case has a home folder and XDG
// configuration of its own.

#include "app/program.h"
#include "platform/files/quoted.h"
#include "support/chooserfolder.h"
#include "support/modalboxes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

const QString samples = QStringLiteral(ORVISTA_SOURCE_DIR "/data/tests");

// The command line of the desktop entry, as a launcher runs it: "%f" stands for the one file
// opened with it, and goes when there is none (the menu).
QStringList desktopEntryCommand(const QString& file = {}) {
    QFile entry(QStringLiteral(ORVISTA_SOURCE_DIR "/data/desktop/org.example.orvista.desktop"));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (!line.startsWith("Exec="))
            continue;
        QStringList command;
        for (const QString& word : QProcess::splitCommand(QString::fromUtf8(line.mid(5)))) {
            if (word != QLatin1String("%f"))
                command << word;
            else if (!file.isEmpty())
                command << file;
        }
        return command;
    }
    return {};
}

// Two questions, in UTF-8 as the samples are.
const QByteArray twoQuestions =
    "\"Ответ\",0,1,1,2,2,3\r\n"
    "\"В1\",\"а\",0,\"б\",0,\"в\",0\r\n"
    "\"В2\",\"а\",0,\"б\",1,\"в\",2\r\n"
    "\"Всё\",\"\",0,\"\",1,\"\",2\r\n"
    "\"Теперь можно нажать Ответ\",\"р1\",\"р2\",\"р3\",\"р4\",\"\",\"\"\r\n";

QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList sampleNames() {
    return QDir(samples).entryList({QStringLiteral("*.tst")}, QDir::Files, QDir::Name);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class StartFolderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void desktopEntryStartsInUserFolder();
    void terminalStartKeepsItsFolder();
    void folderThereAlready_data();
    void folderThereAlready();
    void folderCannotBeMade_data();
    void folderCannotBeMade();
    void openedFromFileManager_data();
    void openedFromFileManager();
    void givenTestCannotBePicked_data();
    void givenTestCannotBePicked();

private:
    void start(const QStringList& command) {
        ProgramSetup setup = setupFromArguments(command);
        setup.programFolder = QStringLiteral(ORVISTA_PROGRAM_DIR); // its "samples" folder
        program_ = std::make_unique<Program>(std::move(setup));
        program_->start();
    }
    QString home() const { return home_->path(); }
    // Where the user's XDG configuration puts the documents folder.
    QString documents() const { return home() + QStringLiteral("/Документы"); }
    QString userFolder() const { return documents() + QStringLiteral("/Orvista"); }

    QTemporaryDir runtime_;
    QByteArray previousHome_;
    QString previousFolder_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> startedIn_;
    std::unique_ptr<Program> program_;
};

void StartFolderTest::initTestCase() {
    QVERIFY(runtime_.isValid());
    qputenv("ORVISTA_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    previousHome_ = qgetenv("HOME");
    previousFolder_ = QDir::currentPath();
    const QStringList command = desktopEntryCommand();
    QVERIFY2(!command.isEmpty() && command.first() == QStringLiteral("orvista"),
             qPrintable(command.join(' ')));
}

void StartFolderTest::init() {
    home_ = std::make_unique<QTemporaryDir>();
    startedIn_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid() && startedIn_->isValid());
    qputenv("HOME", home().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(QDir().mkpath(home() + QStringLiteral("/.config")));
    // As xdg-user-dirs writes it on a Russian desktop.
    QVERIFY(writeFile(home() + QStringLiteral("/.config/user-dirs.dirs"),
                      "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
                      "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n"));
    QVERIFY(QDir::setCurrent(startedIn_->path()));
}

void StartFolderTest::cleanup() {
    program_.reset();
    QDir::setCurrent(previousFolder_);
    qputenv("HOME", previousHome_);
}

void StartFolderTest::desktopEntryStartsInUserFolder() {
    ModalBoxes boxes; // none expected
    start(desktopEntryCommand());

    QCOMPARE(QDir::currentPath(), userFolder());
    QCOMPARE(filesIn(userFolder()), sampleNames());
    for (const QString& name : sampleNames()) {
        const QString copy = QDir(userFolder()).filePath(name);
        QCOMPARE(contents(copy), contents(QDir(samples).filePath(name)));
        QVERIFY(QFileInfo(copy).permissions() & QFile::WriteOwner);
    }
    program_->chooser().show();
    QListWidget* list = program_->chooser().File1;
    QStringList listed;
    for (int row = 0; row < list->count(); ++row)
        listed << list->item(row)->text();
    QCOMPARE(listed, sampleNames());
    QVERIFY(boxes.seen().isEmpty());
}

void StartFolderTest::terminalStartKeepsItsFolder() {
    ModalBoxes boxes;
    start({QStringLiteral("orvista")});
    QCOMPARE(QDir::currentPath(), startedIn_->path());
    QVERIFY(!QFileInfo::exists(documents()));
    QVERIFY(boxes.seen().isEmpty());
}

// A folder the user has: nothing in it is replaced, and samples come only while it holds
// no test.
void StartFolderTest::folderThereAlready_data() {
    QTest::addColumn<QStringList>("before"); // files made in the folder, holding their name
    QTest::addColumn<QStringList>("after");
    const QString result = QStringLiteral("Иванов");
    QTest::newRow("a test of the user's own")
        << QStringList{result, "stress.tst"} << QStringList{result, "stress.tst"};
    QTest::newRow("results only") << QStringList{result} << (QStringList{result} + sampleNames());
    QTest::newRow("empty") << QStringList{} << sampleNames();
}

void StartFolderTest::folderThereAlready() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QVERIFY(QDir().mkpath(userFolder()));
    for (const QString& name : before)
        QVERIFY(writeFile(QDir(userFolder()).filePath(name), name.toUtf8()));
    ModalBoxes boxes;
    start(desktopEntryCommand());

    QCOMPARE(QDir::currentPath(), userFolder());
    after.sort();
    QStringList found = filesIn(userFolder());
    found.sort();
    QCOMPARE(found, after);
    for (const QString& name : before)
        QCOMPARE(contents(QDir(userFolder()).filePath(name)), name.toUtf8());
    QVERIFY(boxes.seen().isEmpty());
}

// The box names the folder and the reason; the program goes on where it was started.
void StartFolderTest::folderCannotBeMade_data() {
    QTest::addColumn<QString>("inTheWay"); // a file where a folder should be
    QTest::newRow("documents folder") << QStringLiteral("Документы");
    QTest::newRow("Orvista folder") << QStringLiteral("Документы/Orvista");
}

void StartFolderTest::folderCannotBeMade() {
    QFETCH(QString, inTheWay);
    const QString file = QDir(home()).filePath(inTheWay);
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QVERIFY(writeFile(file, "not a folder"));
    ModalBoxes boxes({ModalBoxes::accept()});
    start(desktopEntryCommand());

    QCOMPARE(boxes.seen().size(), 1);
    const QString text = boxes.seen().first().text;
    QVERIFY2(text.contains(userFolder()) &&
                 text.contains(quotedName(file) + QStringLiteral(" — это файл")) &&
                 text.contains(QStringLiteral("работает в папке ") + startedIn_->path()),
             qPrintable(text));
    QCOMPARE(QDir::currentPath(), startedIn_->path());
    QVERIFY(program_->form1().isLoaded());
    QCOMPARE(contents(file), QByteArray("not a folder"));
}

// A file opened with the desktop entry: the program works in the user's folder as from the
// menu, and the chooser comes up in the file's own folder with the file picked as a click
// picks it, so that «Конечно !» opens it for the test.
void StartFolderTest::openedFromFileManager_data() {
    QTest::addColumn<QString>("folder"); // below the start folder, where the file lies
    QTest::addColumn<bool>("relative");  // given relative to the folder started in
    QTest::newRow("absolute, a name with blanks") << QStringLiteral("Загрузки/мои тесты") << false;
    QTest::newRow("relative to where it was started") << QStringLiteral("тесты") << true;
}

void StartFolderTest::openedFromFileManager() {
    QFETCH(QString, folder);
    QFETCH(bool, relative);
    const QString name = QStringLiteral("два вопроса.tst");
    const QString file = QDir(startedIn_->path()).filePath(folder + QLatin1Char('/') + name);
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QVERIFY(writeFile(file, twoQuestions));
    ModalBoxes boxes;
    start(desktopEntryCommand(relative ? folder + QLatin1Char('/') + name : file));

    QCOMPARE(QDir::currentPath(), userFolder());
    Form2& chooser = program_->chooser();
    QVERIFY(chooser.isLoaded() && chooser.window()->isVisible());
    QCOMPARE(shownFolder(chooser), QFileInfo(file).canonicalPath());
    QVERIFY(chooser.File1->currentItem());
    QCOMPARE(chooser.File1->currentItem()->text(), name);
    QVERIFY(chooser.File1->currentItem()->isSelected());
    QCOMPARE(chooser.Label1->text(), name);
    QCOMPARE(chooser.Label3->text(), QStringLiteral("2"));
    QCOMPARE(contents(QDir(userFolder()).filePath(QStringLiteral("tempa"))), QByteArray(" 2 \r\n"));

    // The keyboard is on the pick: Enter takes it, as «Конечно !» does.
    QCOMPARE(chooser.window()->focusWidget(), chooser.File1);
    QTest::keyClick(chooser.File1, Qt::Key_Return);
    QVERIFY(!chooser.window()->isVisible());
    QCOMPARE(chooser.openedTestName(), name);
    QVERIFY(program_->form1().Command8->isEnabled());
    QCOMPARE(program_->form1().Command8->text(), QStringLiteral("Начать тестирование"));
    QVERIFY(boxes.seen().isEmpty());
}

// A file the chooser cannot pick: the user is told which and why, and the program starts as
// from the menu, without the chooser and without "tempa".
void StartFolderTest::givenTestCannotBePicked_data() {
    QTest::addColumn<QString>("given"); // relative to the start folder
    QTest::addColumn<QString>("made");  // what is made there: "file", "folder" or nothing
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("нет.tst") << QString()
                             << QStringLiteral("Файл или папка не найдены.");
    QTest::newRow("a folder") << QStringLiteral("папка.tst") << QStringLiteral("folder")
                              << QStringLiteral("Это папка, а не файл.");
    QTest::newRow("not a test") << QStringLiteral("заметки.txt") << QStringLiteral("file")
                                << QStringLiteral("Это не файл теста");
    QTest::newRow("hidden") << QStringLiteral(".скрытый.tst") << QStringLiteral("file")
                            << QStringLiteral("Скрытые файлы");
}

void StartFolderTest::givenTestCannotBePicked() {
    QFETCH(QString, given);
    QFETCH(QString, made);
    QFETCH(QString, reason);
    const QString path = QDir(startedIn_->path()).filePath(given);
    if (made == QLatin1String("file"))
        QVERIFY(writeFile(path, twoQuestions));
    else if (made == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    ModalBoxes boxes({ModalBoxes::accept()});
    start(desktopEntryCommand(given));

    QCOMPARE(boxes.messages().size(), 1);
    const QString text = boxes.messages().first();
    QVERIFY2(text.contains(path) && text.contains(reason), qPrintable(text));
    QCOMPARE(QDir::currentPath(), userFolder());
    QVERIFY(program_->form1().isLoaded());
    QVERIFY(!program_->chooser().isLoaded() || !program_->chooser().window()->isVisible());
    QVERIFY(!QFileInfo::exists(QDir(userFolder()).filePath(QStringLiteral("tempa"))));
}

QTEST_MAIN(StartFolderTest)
#include "tst_startfolder.moc"
