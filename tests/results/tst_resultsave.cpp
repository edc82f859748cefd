// Save in the results window when saving goes wrong or would destroy something: long names,
// full disks and file-size limits, a save killed half-way, names of files that are no
// earlier result. Real files in a temporary current folder; full and read-only disks are
// small real file systems (support/scratchmount.h); a killed save is this test started
// again as a child and killed with SIGKILL.

#include "support/ansibytes.h"
#include "support/files.h"
#include "support/modalboxes.h"
#include "support/otherusers.h"
#include "support/scratchmount.h"
#include "support/selfchildren.h"

#include "platform/files/replacingfile.h"
#include "platform/files/sequentialfiles.h"
#include "platform/print/windowprinter.h"
#include "results/form5.h"
#include "testfile/filenumbers.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace orvista;
using namespace orvista::testsupport;
using testsupport::ansi;
using testsupport::ModalBoxes;
using testsupport::SeenBox;
using testsupport::writeFile;

namespace {

// A child starts saving a result under the name given as its role, in its current folder,
// says "ready" and waits, its save not complete, until it is killed.
int runChild(const QString& name) {
    // The file object has to outlive the wait below: it holds the open, unfinished save that the
    // parent's kill interrupts.
    SequentialFiles files;
    // On a failure the child exits with 1 and prints nothing, so the parent's comparison of the
    // first line with "ready" fails instead of the kill hitting a save that never began.
    if (files.openOutput(FileNumber::resultSave, name) != OpenStatus::Ok ||
        !files.printLine(FileNumber::resultSave, QStringLiteral("результат, что не дописан")))
        return 1;
    std::puts("ready");
    // Standard output is a pipe here and so fully buffered; without the flush the word would stay
    // in the child and the parent would go on waiting for it.
    std::fflush(stdout);
    // Blocks until standard input closes. The usual end is SIGKILL, but a parent that goes away
    // closes the pipe and so ends the child as well.
    while (std::getchar() != EOF) {
    }
    return 0;
}

// The names are relative and so mean files in the current folder, which init() makes a fresh one
// before each test row.
const QString testBytesName = QStringLiteral("t.tst");
const QByteArray testBytes = "\"Ответ\",0,10,10,20,20,30\r\n";
const QString earlierName = QStringLiteral("Иванов");
const QByteArray earlierBytes = "earlier result\r\n";
const QString text = QStringLiteral("Итог: вы спокойны,\nуравновешенны.");
// What a save of `text` must leave on disk: the bare line feed inside becomes CR LF, and the last
// line, which has no end of its own, gets one too.
const QByteArray saved = ansi(QStringLiteral("Итог: вы спокойны,\r\nуравновешенны.\r\n"));

// Gives "<absent>" for a missing file, a folder, a device, a dangling link or a file that can't be
// opened, so tests can compare before and after without first asking whether there is a file.
// Links are followed: for a link this is the content of its target.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    // A device such as /dev/full reads without end.
    if (!QFileInfo(path).isFile())
        return QByteArray("<absent>");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Everything in the folder, hidden files included, less the journal of saved results.
QStringList entries(const QString& folder = QStringLiteral(".")) {
    // QDir::System is what makes dangling links show up in the list. The order by name is the one
    // QStringList::sort() gives, so an expected list has to be sorted before it is compared.
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A successful save writes the journal, which would otherwise show up as a difference in each
    // before-and-after comparison. Tests that care about it look at the file itself.
    names.removeAll(QStringLiteral("journal.csv"));
    return names;
}

// A name of exactly `bytes` bytes in UTF-8: Cyrillic letters, then Latin ones to fill up.
QString nameOfBytes(int bytes) {
    // One letter fewer than would fit leaves room for the filling: 255 / 2 - 1 = 126 letters make
    // 252 bytes, and three x bring it to 255. For 200 it is 99 letters, 198 bytes, and two x. An
    // odd count could not be reached with two-byte letters alone.
    QString name(bytes / 2 - 1, QChar(u'ж'));
    while (name.toUtf8().size() < bytes)
        name += QLatin1Char('x');
    return name;
}

// Lets no file grow beyond the limit while it lives; a write past it fails with EFBIG.
class FileSizeLimit {
public:
    // The limit holds for the whole process, not for one file, so an object of this class should
    // live only as long as the save it is meant to disturb.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // By default SIGXFSZ ends the process; only when it is ignored does the write return an
        // error that the saving code can report.
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous_;
        // Only the soft limit is lowered. The hard one stays, since without privileges a lowered
        // hard limit could not be raised again in the destructor.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // The signal handling goes back after the limit, so at no moment is the small limit in
        // force with the deadly default action.
        std::signal(SIGXFSZ, previousSignal_);
    }
    // A copy would restore the old limit when it dies, while the first object still counts on the
    // small one.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

// The opening of a refusal up to the colon, with the name as the user typed it; the reason follows
// and is checked separately.
QString notSaved(const QString& shownName) {
    return QStringLiteral("Результат не сохранён в файл «%1»: ").arg(shownName);
}

} // namespace

// Runs each row in a temporary folder of its own that holds a test file and an earlier result. The
// tests share one pattern: prepare the folder, note its entries and the target's content, save
// through the real window with scripted answers, then compare the boxes, the bytes and the
// entries. Comparing the entries is what finds leftover temporaries.
class TestResultSave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void longNamesSaveAndReplace_data();
    void longNamesSaveAndReplace();
    void reasonsInRussian_data();
    void reasonsInRussian();
    void longNameShortenedInMessages_data();
    void longNameShortenedInMessages();
    void killedSaveLeavesNoLitter_data();
    void killedSaveLeavesNoLitter();
    void replaceAsked_data();
    void replaceAsked();
    void neverSavedOver_data();
    void neverSavedOver();
    void linksInASharedFolder_data();
    void linksInASharedFolder();

private:
    // Loads the window with the text, as the runner leaves it on the clipboard.
    void showWith(const QString& result);
    // Presses Save, types the name and answers the boxes that follow with `then`.
    QList<SeenBox> saveAs(const QString& name, const QList<BoxAnswer>& then = {});

    // The window keeps to the file and printer objects it was built with, so it must go before
    // them. The order of these members ensures that on destruction, as they are destroyed from the
    // last to the first; cleanup() does it by hand between rows.
    std::unique_ptr<QTemporaryDir> folder_;
    QString previousFolder_;
    std::unique_ptr<SequentialFiles> files_;
    std::unique_ptr<WindowPrinter> printer_;
    std::unique_ptr<Form5> form_;
    SelfChildren children_;
};

void TestResultSave::initTestCase() {
    // The title of the replace question is compared with this name in replaceAsked().
    QApplication::setApplicationDisplayName(QStringLiteral("Orvista"));
}

void TestResultSave::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    previousFolder_ = QDir::currentPath();
    // The folder must be current before the files are written and the window is built, because
    // names without a path are resolved against it.
    QVERIFY(QDir::setCurrent(folder_->path()));
    writeFile(testBytesName, testBytes);
    writeFile(earlierName, earlierBytes);
    files_ = std::make_unique<SequentialFiles>();
    printer_ = std::make_unique<WindowPrinter>();
    form_ = std::make_unique<Form5>(*files_, *printer_);
}

void TestResultSave::cleanup() {
    // Children still waiting in the folder are ended first, so that none holds a file there when
    // the folder is removed.
    children_.endAll();
    form_.reset();
    files_.reset();
    // The process leaves the folder before it is deleted; otherwise its current folder would no
    // longer exist and relative names would fail.
    QDir::setCurrent(previousFolder_);
    folder_.reset();
}

void TestResultSave::showWith(const QString& result) {
    // The clipboard is filled before the window is shown, as loading takes the result from there.
    // A failed check below returns only from this helper, and the test that called it runs on.
    QGuiApplication::clipboard()->setText(result);
    form_->show();
    QVERIFY(form_->isLoaded());
}

QList<SeenBox> TestResultSave::saveAs(const QString& name, const QList<BoxAnswer>& then) {
    // The script must exist before the click: the boxes are modal, so the click does not return
    // until they have been answered. The first answer types the file name, and those in `then`
    // follow in the order the boxes appear.
    ModalBoxes script(QList<BoxAnswer>{ModalBoxes::type(name)} + then);
    QTest::mouseClick(form_->Command3, Qt::LeftButton);
    QList<SeenBox> seen = script.seen();
    if (!seen.isEmpty())
        seen.removeFirst(); // the name's input box
    return seen;
}

void TestResultSave::longNamesSaveAndReplace_data() {
    QTest::addColumn<int>("bytes");
    QTest::newRow("200 bytes") << 200;
    // The steps close in on the limit of 255 bytes for a file name. A temporary name made by
    // adding letters runs out of room before the name itself does: six more bytes after 249 make
    // exactly 255, after 250 they make 256.
    QTest::newRow("249 bytes") << 249;
    QTest::newRow("250 bytes") << 250;
    QTest::newRow("254 bytes") << 254;
    QTest::newRow("255 bytes, the longest a file name may be") << 255;
}

void TestResultSave::longNamesSaveAndReplace() {
    QFETCH(int, bytes);
    const QString name = nameOfBytes(bytes);
    QCOMPARE(name.toUtf8().size(), bytes);

    showWith(QStringLiteral("первый итог"));
    // No box besides the name input: a new name is saved without a question or a message.
    QCOMPARE(saveAs(name).size(), 0);
    QCOMPARE(contentOf(name), ansi(QStringLiteral("первый итог\r\n")));

    // The person tested again: the same name, the earlier result replaced.
    form_->Text1->setPlainText(QStringLiteral("второй итог"));
    const QList<SeenBox> seen = saveAs(name, {ModalBoxes::press(QMessageBox::Yes)});
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.first().text.contains(QStringLiteral("уже есть")), qPrintable(seen.first().text));
    QCOMPARE(contentOf(name), ansi(QStringLiteral("второй итог\r\n")));
    // Exactly these three entries: the second save replaced the first, and neither left a
    // temporary under a shortened or changed name.
    QStringList expected{name, testBytesName, earlierName};
    expected.sort();
    QCOMPARE(entries(), expected);
}

void TestResultSave::reasonsInRussian_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("name"); // in the scratch disk where the trouble needs one
    QTest::addColumn<QString>("reason");

    QTest::newRow("name too long")
        << "none" << QString(300, QLatin1Char('n')) << "слишком длинное имя файла";
    QTest::newRow("missing folder") << "none"
                                    << "нет такой папки/Иванов"
                                    << "не существует";
    QTest::newRow("a folder's name") << "folder"
                                     << "папка"
                                     << "это папка, а не файл";
    QTest::newRow("a path through a file")
        << "none" << earlierName + QStringLiteral("/Петров") << "не папка";
    QTest::newRow("read-only disk") << "read-only"
                                    << "Петров"
                                    << "только для чтения";
    QTest::newRow("full disk") << "full"
                               << "Петров"
                               << "нет места на диске";
    QTest::newRow("nearly full disk: a short write, then none") << "nearly full"
                                                                << "Петров"
                                                                << "нет места на диске";
    QTest::newRow("nearly full disk, over an earlier result")
        << "nearly full" << earlierName << "нет места на диске";
    QTest::newRow("file-size limit") << "size limit" << earlierName << "превышает допустимый";
    QTest::newRow("a device that is always full") << "none"
                                                  << "/dev/full"
                                                  << "нет места на диске";
}

void TestResultSave::reasonsInRussian() {
    QFETCH(QString, trouble);
    QFETCH(QString, name);
    QFETCH(QString, reason);

    // 20 KB of result: more than a nearly full disk or the file-size limit takes.
    QString result;
    // The piece has 23 characters, so the loop stops at 891 pieces, 20493 characters, all on one
    // line.
    while (result.size() < 20 * 1024)
        result += QStringLiteral("Строка длинного итога, ");
    std::unique_ptr<testsupport::ScratchMount> disk;
    QString path = name;
    // "full" also matches "nearly full". The /dev/full row has the trouble "none", so its absolute
    // path is used as it stands and no disk is mounted.
    if (trouble == QLatin1String("read-only") || trouble.contains(QLatin1String("full"))) {
        disk = std::make_unique<testsupport::ScratchMount>(256 * 1024);
        ORVISTA_REQUIRE_MOUNT(*disk);
        path = disk->filePath(name);
        // The earlier result has to be on the disk before it becomes read-only or is filled up;
        // afterwards this write would fail itself.
        if (name == earlierName)
            writeFile(path, earlierBytes);
        if (trouble == QLatin1String("read-only"))
            QVERIFY(disk->makeReadOnly());
        else
            QVERIFY(disk->leaveFree(trouble == QLatin1String("full") ? 0 : 4096));
    } else if (trouble == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(name));
    }
    // Taken after all the preparation, so that any later difference comes from the save.
    const QStringList before = entries(disk ? disk->path() : QStringLiteral("."));
    const QByteArray earlier = contentOf(path);
    showWith(result);

    QList<SeenBox> seen;
    {
        // The replace question is expected for regular files only. A folder, a missing path and
        // /dev/full go straight to the warning, so an additional answer would be out of step with
        // the boxes.
        const bool replacing = QFileInfo(path).isFile();
        QList<BoxAnswer> then;
        if (replacing)
            then << ModalBoxes::press(QMessageBox::Yes);
        then << ModalBoxes::accept();
        // Lives only to the end of this block: the limit covers the save and is lifted before the
        // checks. At 16 KB the 20 KB result gets partly written before the failure.
        std::unique_ptr<FileSizeLimit> limit;
        if (trouble == QLatin1String("size limit"))
            limit = std::make_unique<FileSizeLimit>(16 * 1024);
        seen = saveAs(path, then);
        if (replacing && !seen.isEmpty())
            seen.removeFirst();
    }

    // After the question is taken off, one warning must be left: a failed save is reported once.
    QCOMPARE(seen.size(), 1);
    const QString message = seen.first().text;
    QCOMPARE(seen.first().icon, QMessageBox::Warning);
    QVERIFY2(message.startsWith(QStringLiteral("Результат не сохранён в файл «")),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Russian through and through: no system words in English besides the name.
    QString withoutName = message;
    // Names in guillemets may rightly hold Latin letters, such as the 300 n or /dev/full, so they
    // are cut out before the search for English. The pattern stops at the first closing mark and
    // leaves the text between two names to be searched.
    withoutName.remove(QRegularExpression(QStringLiteral("«[^»]*»")));
    QVERIFY2(!withoutName.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
             qPrintable(message));
    // Nothing half-written, no temporary left, an earlier result as it was.
    QCOMPARE(entries(disk ? disk->path() : QStringLiteral(".")), before);
    QCOMPARE(contentOf(path), earlier);
    // In the rows with a disk this is a different file from `path`: the earlier result in the
    // current folder, which a save elsewhere must not touch.
    QCOMPARE(contentOf(earlierName), earlierBytes);
}

void TestResultSave::longNameShortenedInMessages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("made"); // "result": an earlier result of that name is there

    const QString head = QStringLiteral("НачалоИмени");
    const QString tail = QStringLiteral("КонецИмени");
    // Letters of two bytes each: this name takes 602 bytes and can't be a file, so the save fails.
    // The names with 100 letters in the middle take 242 bytes, or 246 with .tst, stay below 255
    // and can therefore be made beforehand.
    QTest::newRow("not saved: 300 characters") << head + QString(280, QChar(u'щ')) + tail << "none";
    QTest::newRow("the replace question: 120 characters")
        << head + QString(100, QChar(u'щ')) + tail << "result";
    QTest::newRow("never saved over a test")
        << head + QString(100, QChar(u'щ')) + tail + QStringLiteral(".tst") << "result";
}

void TestResultSave::longNameShortenedInMessages() {
    QFETCH(QString, name);
    QFETCH(QString, made);
    if (made == QLatin1String("result"))
        writeFile(name, earlierBytes);
    showWith(text);
    // Cancel closes the warning as well as the replace question, so one answer serves all rows,
    // and in none of them may the file change.
    const QList<SeenBox> seen = saveAs(name, {ModalBoxes::cancel()});
    QCOMPARE(seen.size(), 1);
    const QString message = seen.first().text;

    QVERIFY2(!message.contains(name), qPrintable(message));
    // Both ends must stay readable. In the .tst row the last ten characters are "цИмени.tst", so
    // the extension that explains the refusal has to be shown too.
    QVERIFY2(message.contains(name.left(10)) && message.contains(name.right(10)),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("…")), qPrintable(message));
    // A message box breaks its text between words only: its longest word must fit well
    // within the screen beside the icon.
    const QFontMetrics metrics(QMessageBox().font());
    int widest = 0;
    // The names here have no blanks, so a shortened name counts as one word together with its
    // guillemets and punctuation.
    for (const QString& word : message.split(QLatin1Char(' ')))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    // Multiplied before dividing to keep whole numbers exact enough: a width of 1920 allows 1280.
    QVERIFY2(widest <= screenWidth * 2 / 3,
             qPrintable(QStringLiteral("%1 of %2").arg(widest).arg(screenWidth)));
    QCOMPARE(contentOf(name), made == QLatin1String("result") ? earlierBytes : "<absent>");
}

void TestResultSave::killedSaveLeavesNoLitter_data() {
    // A save clears away a temporary only if it belongs to the same name and no running save holds
    // it. The rows break one condition at a time: another name, a name of 255 bytes, a temporary
    // still locked.
    QTest::addColumn<QString>("left"); // "killed": a save killed while writing;
                                       // "named": the temporary a kill at the rename leaves
    QTest::addColumn<QString>("of");   // the name that save was writing
    QTest::addColumn<bool>("held");    // ... by a save still running
    QTest::addColumn<bool>("stays");   // after a save of earlierName

    QTest::newRow("a save killed while writing") << "killed" << earlierName << false << false;
    QTest::newRow("a save killed at its rename") << "named" << earlierName << false << false;
    QTest::newRow("a save of a name of 255 bytes killed at its rename")
        << "named" << nameOfBytes(255) << false << true;
    QTest::newRow("a save of another name killed at its rename")
        << "named" << QStringLiteral("Петров") << false << true;
    QTest::newRow("a save of the same name still running")
        << "named" << earlierName << true << true;
}

void TestResultSave::killedSaveLeavesNoLitter() {
    QFETCH(QString, left);
    QFETCH(QString, of);
    QFETCH(bool, held);
    QFETCH(bool, stays);

    // Someone's own file that merely looks like a temporary copy of the name stays.
    const QString lookalike = earlierName + QStringLiteral(".a1B2c3");
    writeFile(lookalike, "mine");
    // Includes the lookalike, so the final comparison also fails if the save removes it.
    const QStringList before = entries();

    QString temporary;
    int holder = -1;
    if (left == QLatin1String("killed")) {
        QProcess* child = children_.start(of);
        QVERIFY(child);
        // Waiting for this line makes sure that the save is open and partly written before the
        // kill.
        QCOMPARE(firstLineOf(*child), QByteArray("ready"));
        ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
        // The child has to be gone before the folder is listed and the next save starts, or it
        // would still count as a running save.
        QVERIFY(child->waitForFinished());
        // Its bytes went to a file without a name, where the disk makes them; elsewhere
        // the temporary is left with its name.
        QStringList litter = entries();
        for (const QString& name : before)
            litter.removeAll(name);
        QVERIFY(litter.size() <= 1);
        // Empty if the save left no name behind. That does no harm, since `temporary` enters the
        // expected list only in rows where it stays, and the killed row is not one of them.
        temporary = litter.value(0);
    } else {
        // The prefix comes from the saving code itself, so the file made here is one that a later
        // save recognises as a temporary of `of`.
        temporary = ReplacingFile::temporaryPrefix(of) + QStringLiteral("Kq3x9Z");
        writeFile(temporary, "результат, что не дописан\r\n");
        if (held) {
            // The lock belongs to this opening of the file, not to the process, so a save in the
            // same process that opens the file anew meets it just as it would another program's.
            // O_CLOEXEC keeps a child from inheriting it.
            holder = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(holder >= 0);
            QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
    }

    showWith(text);
    // One box, the replace question: clearing up, or leaving a held temporary alone, is not
    // reported to the user.
    QCOMPARE(saveAs(earlierName, {ModalBoxes::press(QMessageBox::Yes)}).size(), 1);
    if (holder >= 0)
        ::close(holder);
    QCOMPARE(contentOf(earlierName), saved);
    QStringList expected = before;
    if (stays)
        expected << temporary;
    expected.sort();
    QCOMPARE(entries(), expected);
    QCOMPARE(contentOf(lookalike), QByteArray("mine"));
}

void TestResultSave::replaceAsked_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("an earlier result, Да")
        << earlierName << ModalBoxes::press(QMessageBox::Yes) << true;
    QTest::newRow("an earlier result, Нет")
        << earlierName << ModalBoxes::press(QMessageBox::No) << false;
    QTest::newRow("an earlier result, Return: Нет is the default")
        << earlierName << ModalBoxes::pressReturn() << false;
    QTest::newRow("an earlier result, Escape") << earlierName << ModalBoxes::cancel() << false;
    QTest::newRow("an unrelated file, Нет")
        << "notes.txt" << ModalBoxes::press(QMessageBox::No) << false;
    // The link counts as an existing file because its target exists; with Да the new bytes must
    // arrive in the target.
    QTest::newRow("a link to an earlier result, Да")
        << "ссылка" << ModalBoxes::press(QMessageBox::Yes) << true;
}

void TestResultSave::replaceAsked() {
    QFETCH(QString, name);
    QFETCH(BoxAnswer, answer);
    QFETCH(bool, replaced);

    writeFile(QStringLiteral("notes.txt"), "my notes\n");
    QVERIFY(QFile::link(earlierName, QStringLiteral("ссылка")));
    // Read through the link in the link row, so it is the earlier result that is compared
    // afterwards.
    const QByteArray before = contentOf(name);
    showWith(text);
    const QList<SeenBox> seen = saveAs(name, {answer});

    QCOMPARE(seen.size(), 1);
    const SeenBox question = seen.first();
    // The name appears as typed, for the link too. In linksInASharedFolder(), where the link leads
    // to another folder, the question names the target as well.
    QCOMPARE(question.text, QStringLiteral("Файл «%1» уже есть. Заменить?").arg(name));
    QCOMPARE(question.icon, QMessageBox::Question);
    // Compared as a whole set, so an additional button would fail the row.
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.title, QStringLiteral("Orvista"));
    QCOMPARE(contentOf(name), replaced ? saved : before);
    // A link stays a link: what it leads to is replaced.
    QVERIFY(QFileInfo(QStringLiteral("ссылка")).isSymLink());
    QStringList expected{testBytesName, earlierName, QStringLiteral("notes.txt"),
                         QStringLiteral("ссылка")};
    expected.sort();
    QCOMPARE(entries(), expected);
}

void TestResultSave::neverSavedOver_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    const QString test = QStringLiteral("файл теста");
    const QString count = QStringLiteral("число вопросов");
    QTest::newRow("the test file") << testBytesName << test;
    QTest::newRow("the test file named from here") << "./t.tst" << test;
    // The path works only because the test makes the folder "папка" first; the system looks up
    // each part of it, even one that ".." leaves again.
    QTest::newRow("the test file by a way round") << "папка/../t.tst" << test;
    QTest::newRow("a test file in capitals") << "T2.TST" << test;
    QTest::newRow("a link to the test file") << "ссылка на тест" << test;
    // Nothing of this name exists: the ending alone is enough for the refusal, and the file must
    // still be absent afterwards.
    QTest::newRow("a new name of a test file") << "новый.tst"
                                               << "файлы тестов";
    QTest::newRow("the question count, there") << "tempa" << count;
    // The file is made only for the row named exactly "tempa". Here it is missing and the name is
    // written differently, yet the save must be refused all the same.
    QTest::newRow("the question count, not there now") << "./tempa" << count;
    QTest::newRow("the journal of saved results") << "journal.csv"
                                                  << "журнал сохранённых результатов";
    QTest::newRow("a name of blanks only") << "   "
                                           << "из одних пробелов";
}

void TestResultSave::neverSavedOver() {
    QFETCH(QString, name);
    QFETCH(QString, reason);

    showWith(text);
    QVERIFY(QDir().mkdir(QStringLiteral("папка")));
    writeFile(QStringLiteral("T2.TST"), testBytes);
    QVERIFY(QFile::link(testBytesName, QStringLiteral("ссылка на тест")));
    // As a pick in the chooser writes it while the results window is open.
    if (name == QLatin1String("tempa"))
        writeFile(QStringLiteral("tempa"), " 2 \r\n");
    if (name == QLatin1String("journal.csv"))
        writeFile(name, QByteArray(utf8Bom) + "earlier rows\r\n");
    const QStringList before = entries();
    // Needed besides the list of entries, which leaves out the journal and would not notice
    // changed bytes in any file.
    const QByteArray earlier = contentOf(name);
    const QList<SeenBox> seen = saveAs(name, {ModalBoxes::accept()});

    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().icon, QMessageBox::Warning);
    const QString message = seen.first().text;
    // The message repeats the name as typed, not a resolved path: "папка/../t.tst" stays so, and
    // the blanks stay blanks.
    QVERIFY2(message.startsWith(notSaved(name)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(contentOf(name), earlier);
    QCOMPARE(contentOf(testBytesName), testBytes);
    QCOMPARE(entries(), before);
}

void TestResultSave::linksInASharedFolder_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("planted"); // the link is another user's
    QTest::addColumn<bool>("targetThere");
    QTest::addColumn<QString>("outcome"); // "refused", or "asked" and the answer, or "saved"

    // Refusal depends on two things together: the link belongs to someone else, and others may
    // write to the folder. With mode 0755 the same link only leads to the question, and the user's
    // own link is followed even in a folder open to all.
    QTest::newRow("another user's link in a folder open to all, to the user's file")
        << 0777 << true << true << "refused";
    QTest::newRow("another user's dangling link in a folder open to all")
        << 0777 << true << false << "refused";
    QTest::newRow("another user's link in a group's setgid share")
        << 02775 << true << true << "refused";
    QTest::newRow("another user's link in a sticky folder open to all")
        << 01777 << true << true << "refused";
    QTest::newRow("another user's link in a folder nobody else may write, Нет")
        << 0755 << true << true << "asked, Нет";
    QTest::newRow("the user's own link in a folder open to all, Да")
        << 0777 << false << true << "asked, Да";
    QTest::newRow("the user's own dangling link") << 0777 << false << false << "saved";
}

void TestResultSave::linksInASharedFolder() {
    QFETCH(int, folderMode);
    QFETCH(bool, planted);
    QFETCH(bool, targetThere);
    QFETCH(QString, outcome);

    // A second temporary folder, so that the link leads out of the current one and a write through
    // it can be seen in a file that entries() does not list.
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral(".profile"));
    const QByteArray profileBytes = "export PATH\n";
    if (targetThere)
        writeFile(profile, profileBytes);
    const QString name = QStringLiteral("sidorov");
    QVERIFY(QFile::link(profile, name));
    if (planted) {
        // Only root may give a file to another user, so the rows with a planted link depend on it;
        // the others run without.
        ORVISTA_REQUIRE_ROOT();
        QVERIFY(giveToNobody(name));
    }
    QCOMPARE(::chmod(".", mode_t(folderMode)), 0);
    const QStringList before = entries();
    showWith(text);

    const bool answerYes = outcome.endsWith(QStringLiteral("Да"));
    // In the row "saved" no box is expected: a dangling link of the user's own has no file to
    // replace, and the answer stays unused.
    const QList<SeenBox> seen =
        saveAs(name, {ModalBoxes::press(answerYes ? QMessageBox::Yes : QMessageBox::No)});
    ::chmod(".", 0700);

    // The folder already has its private mode again here, so a check that fails and returns early
    // does not leave it open to others.
    if (outcome == QLatin1String("refused")) {
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().icon, QMessageBox::Warning);
        QVERIFY2(seen.first().text.startsWith(notSaved(name)) &&
                     seen.first().text.contains(QStringLiteral("ссылка другого пользователя")),
                 qPrintable(seen.first().text));
    } else if (outcome.startsWith(QLatin1String("asked"))) {
        QCOMPARE(seen.size(), 1);
        QCOMPARE(
            seen.first().text,
            QStringLiteral("Файл «%1» уже есть: это ссылка на «%2». Заменить?").arg(name, profile));
    } else {
        QCOMPARE(seen.size(), 0);
    }
    const bool written = answerYes || outcome == QLatin1String("saved");
    // For the dangling link a save creates the target, while a refusal must leave it missing:
    // nothing may be created through another user's link.
    QCOMPARE(contentOf(profile), written ? saved : targetThere ? profileBytes : "<absent>");
    // The save must neither replace the link with a plain file of another name nor leave a
    // temporary beside it.
    QCOMPARE(entries(), before);
    // The journal gets its entry only with a save that was carried out; after a refusal or Нет it
    // must not even be created.
    QCOMPARE(QFile::exists(QStringLiteral("journal.csv")), written);
}

int main(int argc, char* argv[]) {
    // The same program serves both roles: children_.start() runs it again with a name as its role,
    // and that copy goes to runChild() instead of the tests.
    return testOrChild<QApplication, TestResultSave>(argc, argv, runChild);
}

#include "tst_resultsave.moc"
