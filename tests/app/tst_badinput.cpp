// Bad input through the real windows of a real Program, one table for each thing the user
// does: picking a test that is broken, odd or vanishes; saving where nothing can be written;
// looking up what is no result; a tune that cannot play; printing with no printer; a second
// copy and a stale lock. Every case ends alike: the program keeps running, the result saved
// before keeps its bytes, and the user was told exactly what the program's rules say: nothing
// where a step is skipped, the named message where one is named, a plain reason where a
// failure would otherwise go unseen.

#include "support/ansibytes.h"
#include "support/currentfolder.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/lockfolder.h"
#include "support/modalboxes.h"
#include "support/programcopies.h"
#include "support/scrambledbytes.h"

#include "app/program.h"
#include "platform/files/ansitext.h"
#include "platform/files/textcapacity.h"
#include "testfile/filenumbers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

const QString tuneFolder = QStringLiteral(ORVISTA_PROGRAM_DIR);

const QString testName = QStringLiteral("тест.tst");
// A result saved before every case; no case may change a byte of it.
const QString savedName = QStringLiteral("Петров");
const QString savedText = QStringLiteral("Петров: итог 3, спокоен и собран");

const QString notice = QStringLiteral("Тест Вы можете");
const QString noTestCaption = QStringLiteral("Откройте файл теста");
const QString readyCaption = QStringLiteral("Начать тестирование");
const QString nextCaption = QStringLiteral("Следующий вопрос");
const QString noSuchResult =
    QStringLiteral("такого файла нет. возможно этот человек не проходил тестирование");
const QString refusal = QStringLiteral("Зачем Вам 2 экземпляра - с одним управтесь!");
const QString noQueue = QStringLiteral("orvista-no-such-queue");

// A megabyte: several of the reader's buffers, and a run without a break that, laid out
// whole in the question box, held the window for minutes.
constexpr qsizetype bigBytes = 1024 * 1024;

QString notSaved(const QString& name) {
    return QStringLiteral("Результат не сохранён в файл «%1»").arg(name);
}

QByteArray savedBytes() {
    return ansi(savedText + QStringLiteral("\r\n"));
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

// A well-formed test of as many questions as fill bigBytes.
QByteArray manyQuestions(int& questions) {
    QByteArray bytes = ansi(QStringLiteral("\"Ответ\",0,10,10,20,20,30\r\n"));
    const QByteArray question = ansi(QStringLiteral("\"Вопрос "));
    const QByteArray options = ansi(QStringLiteral("\",\"да\",1,\"нет\",2,\"не знаю\",4\r\n"));
    for (questions = 0; bytes.size() < bigBytes;)
        bytes += question + QByteArray::number(++questions) + options;
    return bytes + ansi(QStringLiteral("\"Спасибо за ответы\",,1,,2,,4\r\n"
                                       "\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\","
                                       "\"Итог 3\",\"Итог 4\",,\r\n"));
}

bool writingFails(const QString& folder) {
    QFile probe(QDir(folder).filePath(QStringLiteral("orvista-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    return false;
}

enum class TuneTrouble { Missing, Corrupt, NoOutput, NoSoundfont };

} // namespace

Q_DECLARE_METATYPE(TuneTrouble)

class BadInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pick_data();
    void pick();
    void save_data();
    void save();
    void lookup_data();
    void lookup();
    void tune_data();
    void tune();
    void print_data();
    void print();
    void copies_data();
    void copies();

private:
    Program& startProgram(ProgramSetup setup = {});
    void openChooser();
    void pickInChooser(const QString& name);
    void confirm();
    void press();
    void reachResults();
    void goesOnAndNothingLost(const ModalBoxes& boxes, const QStringList& said);

    std::unique_ptr<LockFolder> lockFolder_;
    std::unique_ptr<TemporaryCurrentFolder> folder_;
    std::unique_ptr<Program> program_;
    QStringList said_; // what the player or another copy said, beside the boxes
    int exits_ = 0;
};

void BadInputTest::initTestCase() {
    lockFolder_ = std::make_unique<LockFolder>();
    QVERIFY(lockFolder_->isValid());
}

void BadInputTest::init() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(folder_->isValid());
    QVERIFY(writeFile(folder_->filePath(savedName), savedBytes()));
    said_.clear();
    exits_ = 0;
}

void BadInputTest::cleanup() {
    program_.reset();
    folder_.reset();
}

Program& BadInputTest::startProgram(ProgramSetup setup) {
    setup.exitStep = [this](int) { ++exits_; };
    program_ = std::make_unique<Program>(std::move(setup));
    program_->media().reportError = [this](const QString& text) { said_ << text; };
    program_->start();
    return *program_;
}

void BadInputTest::openChooser() {
    QTest::mouseClick(program_->form1().Command2, Qt::LeftButton);
    QVERIFY(program_->chooser().isLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(program_->chooser().window()));
}

void BadInputTest::pickInChooser(const QString& name) {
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
    pickInChooser(testName);
    confirm();
    for (int presses = 0; presses < 10 && !program_->results().isLoaded(); ++presses)
        press();
    QVERIFY(program_->results().isLoaded());
    QCOMPARE(program_->results().Text1->toPlainText(), QStringLiteral("Итог 1"));
}

// The ending every case shares. `said`: the message boxes, then what the player or another
// copy said, each by its beginning.
void BadInputTest::goesOnAndNothingLost(const ModalBoxes& boxes, const QStringList& said) {
    if (QTest::currentTestFailed())
        return;
    // The program goes on.
    QVERIFY(program_);
    QVERIFY(!program_->hasEnded());
    QCOMPARE(exits_, 0);
    QVERIFY(program_->form1().isLoaded());
    QVERIFY(program_->form1().window()->isVisible());
    // Nothing saved before is lost.
    QCOMPARE(readFile(folder_->filePath(savedName)), std::optional(savedBytes()));
    // The user was told what the rules say, no more.
    QVERIFY(boxes.allAnswered());
    const QStringList heard = boxes.messages() + said_;
    QVERIFY2(heard.size() == said.size(), qPrintable(heard.join(QStringLiteral(" | "))));
    for (qsizetype i = 0; i < said.size(); ++i)
        QVERIFY2(heard[i].startsWith(said[i]), qPrintable(heard[i]));
}

void BadInputTest::pick_data() {
    QTest::addColumn<QByteArray>("bytes");
    // What happens to the file between the pick and the confirmation: "deleted", or
    // "folder" (deleted, a folder made under its name and that picked again).
    QTest::addColumn<QString>("afterPick");
    QTest::addColumn<QString>("count"); // the chooser's count at the confirmation; "*": any
    QTest::addColumn<bool>("opens");
    // After the first press: the start of the question box and of the first option.
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("option"); // empty: not looked at

    const QString question1 = QStringLiteral("Вопрос 1");
    const QString yes = QStringLiteral("да");
    int many = 0;
    const QByteArray large = manyQuestions(many);
    QVERIFY(large.size() >= bigBytes);
    const QByteArray oneLongRun =
        QByteArray(bigBytes / 2, 'x') + ',' + QByteArray(bigBytes / 2, 'y');

    const auto row = [](const char* name, const QByteArray& bytes, const QString& afterPick,
                        const QString& count, bool opens, const QString& question,
                        const QString& option) {
        QTest::newRow(name) << bytes << afterPick << count << opens << question << option;
    };
    row("empty file", {}, "", "-3", true, notice, "");
    row("binary file with NUL bytes", scrambledBytes(64 * 1024), "", "*", true, "", "");
    row("a megabyte of questions", large, "", QString::number(many), true, question1, yes);
    row("a megabyte in two fields without a break", oneLongRun, "", "-2", true, "xxxxxxxx", "yyyy");
    row("quote that never closes",
        ansi(QStringLiteral("\"Ответ\",0,10,10,20,20,30\r\n"
                            "\"Вопрос без конца,да,1,нет,2,не знаю,4\r\n"
                            "Вопрос 2,часто,10,редко,20,никогда,40\r\n")),
        "", "-1", true, QStringLiteral("Вопрос без конца,да,1,нет,2,не знаю,4\nВопрос 2"), "");
    row("CR-only line ends", exampleTest(QStringLiteral("\r")), "", "2", true, question1, yes);
    row("LF-only line ends", exampleTest(QStringLiteral("\n")), "", "2", true, question1, yes);
    row("UTF-8 with BOM", exampleTest(QStringLiteral("\r\n"), TextEncoding::Utf8, true), "", "2",
        true, question1, yes);
    row("UTF-8 without BOM", exampleTest(QStringLiteral("\r\n"), TextEncoding::Utf8, false), "",
        "2", true, question1, yes);
    row("test deleted between pick and confirm", exampleTest(), "deleted", "2", false, "", "");
    // Picked again, it cannot be counted: what the last count showed stays.
    row("a test turned into a folder", exampleTest(), "folder", "2", false, "", "");
}

void BadInputTest::pick() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, afterPick);
    QFETCH(QString, count);
    QFETCH(bool, opens);
    QFETCH(QString, question);
    QFETCH(QString, option);

    QVERIFY(writeFile(testName, bytes));
    QVERIFY(QDir().mkdir(QStringLiteral("папка.tst")));
    ModalBoxes boxes;
    Program& p = startProgram();
    openChooser();
    // A folder named like a test is never offered as one.
    QVERIFY(p.chooser().File1->findItems(QStringLiteral("папка.tst"), Qt::MatchExactly).isEmpty());
    pickInChooser(testName);
    if (QTest::currentTestFailed())
        return;
    if (!afterPick.isEmpty()) {
        QVERIFY(QFile::remove(testName));
        if (afterPick == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(testName));
            pickInChooser(testName);
        }
    }
    bool isNumber = false;
    p.chooser().Label3->text().toInt(&isNumber);
    QVERIFY2(isNumber, qPrintable(p.chooser().Label3->text()));
    if (count != QLatin1String("*"))
        QCOMPARE(p.chooser().Label3->text(), count);

    confirm();
    if (!opens) {
        QVERIFY(!p.files().isOpen(FileNumber::test));
        QVERIFY(p.chooser().window()->isVisible());
        QVERIFY(!p.form1().Command8->isEnabled());
        QCOMPARE(p.form1().Command8->text(), noTestCaption);
        goesOnAndNothingLost(boxes, {});
        return;
    }
    QVERIFY(!p.chooser().window()->isVisible());
    QVERIFY(p.form1().Command8->isEnabled());
    QCOMPARE(p.form1().Command8->text(), readyCaption);

    // Whatever the file holds, the press comes back, and the boxes take no more than they
    // can lay out and draw.
    press();
    QCOMPARE(p.form1().Command8->text(), nextCaption);
    const QString shown = p.form1().Text1->toPlainText();
    QVERIFY2(shown.startsWith(question), qPrintable(shown.left(200)));
    QVERIFY(shown.size() <= textCapacity);
    if (!option.isEmpty())
        QVERIFY(p.form1().Check1->text().startsWith(option));
    QVERIFY(p.form1().Check1->text().size() <= textCapacity);
    QVERIFY(!p.form1().window()->grab().isNull());
    goesOnAndNothingLost(boxes, {});
}

void BadInputTest::save_data() {
    QTest::addColumn<QString>("folder"); // current at the save; empty: the test's own
    // To the box that asks for the name, and to the question whether to replace.
    QTest::addColumn<QList<BoxAnswer>>("answers");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QStringList>("said");

    const QString missing = QStringLiteral("нет такой папки/Иванов");
    QTest::newRow("into a missing folder")
        << QString() << QList{ModalBoxes::type(missing)} << false << QStringList{notSaved(missing)};
    QTest::newRow("to /dev/full") << QString() << QList{ModalBoxes::type("/dev/full")} << false
                                  << QStringList{notSaved("/dev/full")};
    QTest::newRow("cancelled") << QString() << QList{ModalBoxes::cancel()} << false
                               << QStringList{};
    QTest::newRow("over a saved result on a full disk")
        << QString() << QList{ModalBoxes::type(savedName), ModalBoxes::press(QDialogButtonBox::Yes)}
        << true
        << QStringList{QStringLiteral("Файл «%1» уже есть. Заменить?").arg(savedName),
                       notSaved(savedName)};
    // The chooser lists the tests of the folder it was opened in; the current folder, where
    // "tempa" and the result files go, then takes no writes.
    QTest::newRow("current folder that takes no writes")
        << QStringLiteral("/proc") << QList{ModalBoxes::type("Иванов")} << false
        << QStringList{notSaved("Иванов")};
}

void BadInputTest::save() {
    QFETCH(QString, folder);
    QFETCH(QList<BoxAnswer>, answers);
    QFETCH(bool, diskFull);
    QFETCH(QStringList, said);

    if (!folder.isEmpty() && !writingFails(folder))
        QSKIP("writing into the read-only folder succeeds here");
    QVERIFY(writeFile(testName, exampleTest()));
    ModalBoxes boxes(answers);
    startProgram();
    openChooser();
    if (!folder.isEmpty())
        QVERIFY(QDir::setCurrent(folder));
    reachResults();
    if (QTest::currentTestFailed())
        return;
    const QStringList before = folderEntries(folder_->path());
    {
        std::unique_ptr<FullDisk> full = diskFull ? std::make_unique<FullDisk>(4) : nullptr;
        QTest::mouseClick(program_->results().Command3, Qt::LeftButton);
    }
    // No half-written file, no leftover temporary copy, and a device stays a device.
    QCOMPARE(folderEntries(folder_->path()), before);
    QVERIFY(isCharacterDevice(QStringLiteral("/dev/full")));
    QVERIFY(!QFile::exists(QStringLiteral("tempa")));
    if (!folder.isEmpty())
        QVERIFY(!QFile::exists(*answers.first().typed));
    QVERIFY(program_->results().isLoaded());
    goesOnAndNothingLost(boxes, said);
}

void BadInputTest::lookup_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // of the file of that name; null: none
    QTest::addColumn<QStringList>("said");

    // The start of a picture, NUL bytes and all.
    static const char picture[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
    QTest::newRow("missing file") << "Сидоров" << QByteArray() << QStringList{noSuchResult};
    QTest::newRow("empty file") << "пусто" << QByteArray("") << QStringList{noSuchResult};
    QTest::newRow("binary file") << "картинка" << QByteArray(picture, sizeof picture - 1)
                                 << QStringList{noSuchResult};
    QTest::newRow("a megabyte line")
        << "строка" << QByteArray(bigBytes, 'x') << QStringList{noSuchResult};
}

void BadInputTest::lookup() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, said);

    if (!bytes.isNull())
        QVERIFY(writeFile(name, bytes));
    ModalBoxes boxes({ModalBoxes::type(name)});
    Program& p = startProgram();
    // A lookup that finds a result prints it: never on this machine's real printer.
    p.printer().testSeam().setPrinterName(noQueue);
    QTest::mouseClick(p.form1().Command4, Qt::LeftButton);
    QVERIFY(p.lookup().isLoaded());
    QVERIFY(p.lookup().window()->isVisible());
    QCOMPARE(p.lookup().Label2->text(), QStringLiteral("Неправильно указано имя"));
    goesOnAndNothingLost(boxes, said);
}

void BadInputTest::tune_data() {
    QTest::addColumn<TuneTrouble>("trouble");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("missing tune") << TuneTrouble::Missing
                                  << QStringList{QStringLiteral("Файл не найден:")};
    QTest::newRow("corrupt tune") << TuneTrouble::Corrupt
                                  << QStringList{QStringLiteral("Файл MIDI повреждён или обрезан")};
    QTest::newRow("no sound output")
        << TuneTrouble::NoOutput << QStringList{QStringLiteral("Нет вывода звука")};
    QTest::newRow("no soundfont") << TuneTrouble::NoSoundfont
                                  << QStringList{
                                         QStringLiteral("Не найден звуковой банк SoundFont")};
}

void BadInputTest::tune() {
    QFETCH(TuneTrouble, trouble);
    QFETCH(QStringList, said);

    QTemporaryDir tunes;
    QVERIFY(tunes.isValid());
    ProgramSetup setup;
    setup.programFolder = tunes.path(); // no tunes there
    switch (trouble) {
    case TuneTrouble::Missing:
        break;
    case TuneTrouble::Corrupt: {
        // A real tune cut off in its first track.
        const auto tune = readFile(tuneFolder + QStringLiteral("/mus.mid"));
        QVERIFY(tune);
        QVERIFY(writeFile(tunes.filePath(QStringLiteral("mus.mid")), tune->left(40)));
        break;
    }
    case TuneTrouble::NoOutput:
        setup.programFolder = tuneFolder; // the default output: the sound card
        break;
    case TuneTrouble::NoSoundfont:
        setup.programFolder = tuneFolder;
        setup.media.soundfonts = {tunes.filePath(QStringLiteral("none.sf2"))};
        break;
    }
    ModalBoxes boxes;
    Program& p = startProgram(setup);
    p.form1().sail->trigger();
    if (trouble == TuneTrouble::NoOutput && p.media().testSeam().playingCount() > 0)
        QSKIP("this machine has a sound output");
    // The check mark moves whether or not the tune plays.
    QVERIFY(p.form1().sail->isChecked());
    QCOMPARE(p.media().testSeam().playingCount(), 0);
    goesOnAndNothingLost(boxes, said);
}

void BadInputTest::print_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("no printer")
        << noQueue
        << QStringList{
               QStringLiteral("Результат не напечатан.\nПринтер «%1» не найден.").arg(noQueue)};
}

void BadInputTest::print() {
    QFETCH(QString, queue);
    QFETCH(QStringList, said);

    QVERIFY(writeFile(testName, exampleTest()));
    ModalBoxes boxes;
    Program& p = startProgram();
    p.printer().testSeam().setPrinterName(queue);
    reachResults();
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(p.results().Command1, Qt::LeftButton);
    // The message comes with the print service's answer, which the button waits for, and
    // the buttons hidden for the printout are back.
    QTRY_VERIFY(p.results().Command1->isEnabled());
    for (QPushButton* button : {p.results().Command1.data(), p.results().Command2.data(),
                                p.results().Command3.data(), p.results().Command4.data()})
        QVERIFY(button->isVisible());
    goesOnAndNothingLost(boxes, said);
}

void BadInputTest::copies_data() {
    // A copy of the built program that takes the lock and is killed before this one starts;
    // otherwise one started while this one runs.
    QTest::addColumn<bool>("killedBefore");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("second copy") << false << QStringList{refusal};
    QTest::newRow("stale lock after SIGKILL") << true << QStringList{};
}

void BadInputTest::copies() {
    QFETCH(bool, killedBefore);
    QFETCH(QStringList, said);

    QVERIFY2(QFile::exists(ProgramCopies::programFile()), qPrintable(ProgramCopies::programFile()));
    ProgramCopies copies;
    if (killedBefore) {
        QProcess* copy = copies.start(lockFolder_->path(), folder_->path());
        QVERIFY(copy);
        const qint64 pid = copy->processId();
        QVERIFY(lockFolder_->waitForHolder(pid));
        copies.killAll(); // SIGKILL: the lock stays behind, held by no one
        QCOMPARE(lockFolder_->holder(), pid);
    }

    ModalBoxes boxes;
    Program& p = startProgram();
    // This copy holds the lock and goes on: its window stays up without the refusal.
    QCOMPARE(lockFolder_->holder(), QCoreApplication::applicationPid());
    QVERIFY(p.form1().isLoaded());
    QVERIFY(!p.hasEnded());

    if (!killedBefore) {
        QProcess* copy = copies.start(lockFolder_->path(), folder_->path());
        QVERIFY(copy);
        if (waitForError(*copy, refusal.toUtf8()).contains(refusal.toUtf8()))
            said_ << refusal;
        // Its box waits for an OK; this copy keeps the lock.
        QCOMPARE(copy->state(), QProcess::Running);
        QCOMPARE(lockFolder_->holder(), QCoreApplication::applicationPid());
    }
    goesOnAndNothingLost(boxes, said);
}

QTEST_MAIN(BadInputTest)
#include "tst_badinput.moc"
