// The test chooser as a real window on the offscreen platform, over real files in a
// temporary current folder.

#include "support/chooserfolder.h"
#include "support/currentfolder.h"
#include "support/files.h"
#include "support/mountnamespace.h"

#include "platform/desktop/drives.h"
#include "platform/files/sequentialfiles.h"
#include "runner/chooserdrivebox.h"
#include "runner/chooserlists.h"
#include "runner/form2.h"
#include "support/mountnamespace.h"
#include "testfile/fieldreader.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

// n records of seven fields, one record a line.
QByteArray records(int n, const QByteArray& first = "q") {
    // The first field can be set so that a test can tell afterwards which file was opened. With n
    // = 0 the text is empty, which is a file without records.
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += first + ",a,1,b,2,c,3\r\n";
    return text;
}

// The name is relative, so this reads from the temporary current folder that init() sets up. A
// file that cannot be read gives "(none)", which no expected content equals, so a comparison then
// fails and shows it.
QByteArray tempa() {
    return readFile(QuestionCountFile::fileName).value_or("(none)");
}

// The names come in row order, so comparing the result with a list checks the order as well as the
// content.
QStringList fileEntries(const Form2& form) {
    QStringList names;
    for (int i = 0; i < form.File1->count(); ++i)
        names << form.File1->item(i)->text();
    return names;
}

QStringList subfolderEntries(const Form2& form) {
    QStringList names;
    // The current item stands for the open folder. Without one the loop does not run and the list
    // is empty. Just the direct children are taken, not the folders below them.
    const QTreeWidgetItem* open = form.Dir1->currentItem();
    for (int i = 0; open && i < open->childCount(); ++i)
        names << open->child(i)->text(0);
    return names;
}

// No selection gives an empty string, which the tests use to check that a change of folder dropped
// the pick.
QString selectedFile(const Form2& form) {
    const auto selected = form.File1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Clicks the entry of the file list, as the user picks a test.
bool pick(Form2& form, const QString& name) {
    const auto found = form.File1->findItems(name, Qt::MatchExactly);
    // A missing entry is reported through the return value, so that QVERIFY fails at the line of
    // the test that asked for it.
    if (found.isEmpty())
        return false;
    QListWidgetItem* item = found.first();
    // The click goes to a point of the viewport, so the entry has to be scrolled into view first.
    // Otherwise its rectangle could lie outside the visible part and the click would miss it.
    form.File1->scrollToItem(item);
    QTest::mouseClick(form.File1->viewport(), Qt::LeftButton, {},
                      form.File1->visualItemRect(item).center());
    return true;
}

// Double-clicks the folder list's entry for the folder, as the user opens it.
bool openInDir1(Form2& form, const QString& path) {
    // The walk covers the whole tree, so folders above the open one are found as well as its
    // subfolders. Entries are matched by the full path stored with them, because folders in
    // different places can share a name.
    QTreeWidgetItemIterator it(form.Dir1);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() != path)
            continue;
        form.Dir1->scrollToItem(*it);
        // The point is worked out before the events are sent, and the iterator is not used after
        // them, since opening a folder changes the entries of the tree.
        const QPoint centre = form.Dir1->visualItemRect(*it).center();
        // The events of a real double-click: a click, then the double-click and its release.
        QTest::mouseClick(form.Dir1->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(form.Dir1->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(form.Dir1->viewport(), Qt::LeftButton, {}, centre);
        // True means that the entry was found and double-clicked, not that the folder opened.
        // unreadableFolderKeepsLists() relies on this when it opens a folder that has been
        // deleted.
        return true;
    }
    return false;
}

void confirm(Form2& form) {
    QTest::mouseClick(form.Command1, Qt::LeftButton);
}

// Reads from the current position under the test's number, so the result is the first field of the
// file just while nothing has been read since it was opened. "(nothing)" stands for a field that
// could not be read.
QString firstFieldOfTest(SequentialFiles& files) {
    const auto field = readField(files, FileNumber::test);
    return field ? field->toText() : QStringLiteral("(nothing)");
}

} // namespace

// Every test makes its own SequentialFiles and Form2 over a fresh folder, so no open number or
// pick carries over. The files are declared before the form and therefore outlive it, as locals
// are destroyed in reverse order.
class TestForm2 : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryCurrentFolder> work_;
    // Path of the current folder at the start of the test. Tests build absolute names from it and
    // compare it with QDir::currentPath() to see that the chooser left the current folder alone.
    QString here_;

private slots:
    void init();
    void cleanup();

    void countsPickedFile_data();
    void countsPickedFile();
    void pickingAgainCountsAfresh();
    void unreadablePickKeepsCount();
    void picksTheFileInTheShownFolder();
    void confirmingRewritesTempa();
    void confirmingWithoutPickChangesNothing();
    void confirmationWhileNumberOneOpenTakesTwoPresses();
    void listsFollowTheOpenFolder();
    void driveChangeRefreshesBothLists();
    void unreadableFolderKeepsLists_data();
    void unreadableFolderKeepsLists();
    void hideAndShowKeepEverything();
    void closeBoxStartsAfresh();
    void screenReaderHearsListsAndCount();
    void enterInFileListConfirms_data();
    void enterInFileListConfirms();
};

// Qt Test runs this before each test function and again for each data row. If the check fails, the
// test itself is not run.
void TestForm2::init() {
    work_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(work_->isValid());
    here_ = work_->path();
}

// Runs after the test function has returned, when its form and files are already destroyed, so the
// folder goes last.
void TestForm2::cleanup() {
    work_.reset();
}

// The number shown is the count of records less three: five records give 2, three give 0. In
// "tempa" a number that is not negative has a blank where the minus sign would be, and a blank
// follows the digits.
void TestForm2::countsPickedFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("five records") << "a.tst" << records(5) << "2" << QByteArray(" 2 \r\n");
    QTest::newRow("three records") << "a.tst" << records(3) << "0" << QByteArray(" 0 \r\n");
    // A record that breaks off still counts: five whole ones and a piece make six, and 6 - 3 = 3.
    QTest::newRow("last group cut short") << "a.tst" << records(5) + "q,a,1"
                                          << "3" << QByteArray(" 3 \r\n");
    // Chopping two bytes takes off the last CR LF. The fourth record ends at the end of the file
    // instead and still counts, so 4 - 3 = 1.
    QTest::newRow("no line end at the end")
        << "a.tst" << records(4).chopped(2) << "1" << QByteArray(" 1 \r\n");
    // Nothing to count leaves 0 - 3 = -3. The result is not held at zero, and the minus sign takes
    // the place of the leading blank.
    QTest::newRow("empty") << "a.tst" << QByteArray() << "-3" << QByteArray("-3 \r\n");
    QTest::newRow("one record") << "a.tst" << records(1) << "-2" << QByteArray("-2 \r\n");
    QFile sample(QStringLiteral(ORVISTA_TEST_DATA "/chooser/two.tst"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    QTest::newRow("Windows-1251 texts with commas inside quotes")
        << "two.tst" << sample.readAll() << "2" << QByteArray(" 2 \r\n");
    QTest::newRow("Cyrillic name with a blank")
        << "Тест 1.tst" << records(13) << "10" << QByteArray(" 10 \r\n");
}

void TestForm2::countsPickedFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QFETCH(QByteArray, written);
    // The file has to exist before the form is shown, because the list is filled then.
    QVERIFY(writeFile(here_ + "/" + name, content));

    SequentialFiles files;
    Form2 form(files);
    form.show();
    QVERIFY(pick(form, name));

    QCOMPARE(form.Label1->text(), name);
    QCOMPARE(form.Label3->text(), shown);
    QCOMPARE(tempa(), written);
    // Counting must give its file number back, or the next pick would find it in use.
    QVERIFY(!files.isOpen(FileNumber::counting));
    // "tempa" was written under the lowest free number, which is free again.
    QCOMPARE(files.freeFile(), SequentialFiles::lowestNumber);
}

// The counts follow the files' sizes at the time of the pick: 5 records give 2, then 7 give 4, and
// the 9 of b.tst give 6.
void TestForm2::pickingAgainCountsAfresh() {
    QVERIFY(writeFile(here_ + "/a.tst", records(5)));
    QVERIFY(writeFile(here_ + "/b.tst", records(9)));
    SequentialFiles files;
    Form2 form(files);
    form.show();

    QVERIFY(pick(form, "a.tst"));
    QCOMPARE(tempa(), QByteArray(" 2 \r\n"));

    // The results window deletes "tempa" after a test; the file itself may have grown.
    QVERIFY(QuestionCountFile::remove(files));
    QVERIFY(writeFile(here_ + "/a.tst", records(7)));
    // The entry is already selected, so this click does not change the selection. It must count
    // again all the same and write "tempa" anew, which reacting to selection changes alone would
    // not do.
    QVERIFY(pick(form, "a.tst"));
    QCOMPARE(form.Label3->text(), QStringLiteral("4"));
    QCOMPARE(tempa(), QByteArray(" 4 \r\n"));

    // The keyboard picks as well.
    QTest::keyClick(form.File1, Qt::Key_Down);
    QCOMPARE(form.Label1->text(), QStringLiteral("b.tst"));
    QCOMPARE(tempa(), QByteArray(" 6 \r\n"));
}

void TestForm2::unreadablePickKeepsCount() {
    QVERIFY(writeFile(here_ + "/a.tst", records(5)));
    QVERIFY(writeFile(here_ + "/b.tst", records(9)));
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QVERIFY(pick(form, "a.tst"));

    // Gone from the disk since the list was filled.
    QVERIFY(QFile::remove(here_ + "/b.tst"));
    // The entry can still be clicked because the list is not read again when a file disappears.
    // The pick moves the name to b.tst, while the count and "tempa" keep the 2 of a.tst.
    QVERIFY(pick(form, "b.tst"));
    QCOMPARE(form.Label1->text(), QStringLiteral("b.tst"));
    QCOMPARE(form.Label3->text(), QStringLiteral("2"));
    QCOMPARE(tempa(), QByteArray(" 2 \r\n"));
    QVERIFY(!files.isOpen(FileNumber::counting));

    // Confirming a pick that cannot be opened must leave the window up, so that the user can
    // choose another test.
    QSignalSpy opened(&form, &Form2::testOpened);
    confirm(form);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!files.isOpen(FileNumber::test));
    QVERIFY(form.window()->isVisible());
}

void TestForm2::picksTheFileInTheShownFolder() {
    // Both folders hold the same file name, but with different counts (4 - 3 = 1 here, 8 - 3 = 5
    // there) and different first fields. A name resolved against the current folder instead of the
    // shown one would be noticed in both.
    QVERIFY(writeFile(here_ + "/t.tst", records(4, "here")));
    QVERIFY(writeFile(here_ + "/other/t.tst", records(8, "there")));
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QSignalSpy opened(&form, &Form2::testOpened);

    QVERIFY(openInDir1(form, here_ + "/other"));
    QVERIFY(pick(form, "t.tst"));
    QCOMPARE(form.Label3->text(), QStringLiteral("5"));
    confirm(form);

    QCOMPARE(opened.count(), 1);
    QVERIFY(!form.window()->isVisible());
    // The opened test still stands at its first field, so whoever reacts to testOpened can read it
    // from the beginning.
    QCOMPARE(firstFieldOfTest(files), QStringLiteral("there"));
    // "tempa" stays in the current folder, which the chooser never changes.
    QCOMPARE(QDir::currentPath(), here_);
    QCOMPARE(tempa(), QByteArray(" 5 \r\n"));
    QVERIFY(!QFile::exists(here_ + "/other/tempa"));
}

void TestForm2::confirmingRewritesTempa() {
    QVERIFY(writeFile(here_ + "/a.tst", records(5)));
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QVERIFY(pick(form, "a.tst"));

    // As after an earlier test: "tempa" deleted, and the file changed since it was picked.
    QVERIFY(QuestionCountFile::remove(files));
    // Six records now, so a count of 3 can come just from counting again on confirmation. The pick
    // itself had given 2.
    QVERIFY(writeFile(here_ + "/a.tst", records(6)));
    confirm(form);

    QVERIFY(files.isOpen(FileNumber::test));
    QCOMPARE(tempa(), QByteArray(" 3 \r\n"));
    QCOMPARE(form.Label3->text(), QStringLiteral("3"));
    QVERIFY(!files.isOpen(FileNumber::counting));
}

void TestForm2::confirmingWithoutPickChangesNothing() {
    QVERIFY(writeFile(here_ + "/a.tst", records(5)));
    QVERIFY(writeFile(here_ + "/sub/b.tst", records(5)));
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QSignalSpy opened(&form, &Form2::testOpened);

    // Nothing has been picked yet, so the press must have no effect at all: no signal, no open
    // test and no "tempa".
    confirm(form);
    QCOMPARE(opened.count(), 0);
    QVERIFY(form.window()->isVisible());
    QVERIFY(!files.isOpen(FileNumber::test));
    QVERIFY(!QFile::exists(QuestionCountFile::fileName));

    // Opening another folder drops the pick; the labels still name the file last picked.
    QVERIFY(pick(form, "a.tst"));
    // After this the label still says a.tst, so it cannot be used to tell whether there is a pick
    // to confirm.
    QVERIFY(openInDir1(form, here_ + "/sub"));
    QCOMPARE(form.Label1->text(), QStringLiteral("a.tst"));
    // A test still open from before stays open: only a confirmation with a pick closes it.
    QCOMPARE(files.openInput(FileNumber::test, here_ + "/a.tst"), OpenStatus::Ok);
    confirm(form);
    QCOMPARE(opened.count(), 0);
    QVERIFY(form.window()->isVisible());
    QVERIFY(files.isOpen(FileNumber::test));
}

void TestForm2::confirmationWhileNumberOneOpenTakesTwoPresses() {
    QVERIFY(writeFile(here_ + "/old.tst", records(5, "old")));
    QVERIFY(writeFile(here_ + "/new.tst", records(5, "new")));
    SequentialFiles files;
    // Opened before the form exists, as when an earlier test is still being read while the user
    // chooses the next one.
    QCOMPARE(files.openInput(FileNumber::test, here_ + "/old.tst"), OpenStatus::Ok);
    Form2 form(files);
    form.show();
    QSignalSpy opened(&form, &Form2::testOpened);
    QVERIFY(pick(form, "new.tst"));

    // With the test's number in use, the first press closes the old test and stops there. The pick
    // survives, so the second press opens new.tst without another click in the list.
    confirm(form);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!files.isOpen(FileNumber::test));
    QVERIFY(form.window()->isVisible());

    confirm(form);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(firstFieldOfTest(files), QStringLiteral("new"));
    QVERIFY(!form.window()->isVisible());
}

// The file list takes the extension in either case and leaves out other extensions, hidden files
// and folders, even one named dir.tst. That folder belongs in the folder list instead.
void TestForm2::listsFollowTheOpenFolder() {
    QVERIFY(writeFile(here_ + "/b.tst", records(3)));
    QVERIFY(writeFile(here_ + "/A.TST", records(3)));
    QVERIFY(writeFile(here_ + "/notes.txt", "x"));
    QVERIFY(writeFile(here_ + "/.hidden.tst", records(3)));
    QVERIFY(QDir(here_).mkpath("dir.tst"));
    QVERIFY(QDir(here_).mkpath("beta/inner"));
    QVERIFY(QDir(here_).mkpath("Alpha"));
    QVERIFY(writeFile(here_ + "/beta/c.tst", records(3)));
    SequentialFiles files;
    Form2 form(files);
    form.show();

    QCOMPARE(shownFolder(form), here_);
    QCOMPARE(fileEntries(form), QStringList({"A.TST", "b.tst"}));
    QCOMPARE(subfolderEntries(form), QStringList({"Alpha", "beta", "dir.tst"}));
    QCOMPARE(form.Drive1->currentData().toString(), QStorageInfo(here_).rootPath());

    // The open folder's entry names it, under one entry for each folder above it.
    int depth = 0;
    for (const QTreeWidgetItem* item = form.Dir1->currentItem(); item; item = item->parent())
        ++depth;
    const QString root = QStorageInfo(here_).rootPath();
    // A relative path with k slashes has k + 1 names, and the root has an entry of its own, hence
    // + 2. For /tmp/x under / the relative path is tmp/x: one slash, and three entries.
    QCOMPARE(depth, QDir(root).relativeFilePath(here_).count('/') + 2);
    QCOMPARE(form.Dir1->currentItem()->text(0), QFileInfo(here_).fileName());
    QCOMPARE(form.Dir1->topLevelItem(0)->text(0), root);

    QVERIFY(openInDir1(form, here_ + "/beta"));
    QCOMPARE(shownFolder(form), here_ + "/beta");
    QCOMPARE(fileEntries(form), QStringList({"c.tst"}));
    // The open folder's direct subfolders replace the earlier ones. The names Alpha and dir.tst
    // belong to the folder above and must not be counted among them.
    QCOMPARE(subfolderEntries(form), QStringList({"inner"}));
    QVERIFY(selectedFile(form).isEmpty());

    // Back up through the entry of a folder above.
    QVERIFY(openInDir1(form, here_));
    QCOMPARE(shownFolder(form), here_);
    QCOMPARE(fileEntries(form), QStringList({"A.TST", "b.tst"}));
    QCOMPARE(QDir::currentPath(), here_);
}

// Over a stick mounted in a private mount namespace, so that there is a second drive to
// choose on every machine.
void TestForm2::driveChangeRefreshesBothLists() {
    ORVISTA_IN_PRIVATE_MOUNT_NAMESPACE();
    testsupport::PrivateMounts mounts;
    const QString stick = QStringLiteral("/media/stick");
    QVERIFY2(mounts.shadow(QStringLiteral("/media")), qPrintable(mounts.error()));
    QVERIFY2(mounts.bind(mounts.scratchFolder(QStringLiteral("stick")), stick),
             qPrintable(mounts.error()));
    QVERIFY(writeFile(stick + "/b.tst", records(3)));
    QVERIFY(writeFile(stick + "/c.tst", records(3)));
    qputenv("HOME", "/");
    QVERIFY(writeFile(here_ + "/sub/a.tst", records(5)));

    SequentialFiles files;
    Form2 form(files);
    form.show();
    QVERIFY(openInDir1(form, here_ + "/sub"));
    QVERIFY(pick(form, "a.tst"));
    const QString here = driveRootOf(here_);
    QStringList drives;
    for (int i = 0; i < form.Drive1->count(); ++i)
        drives << form.Drive1->itemData(i).toString();
    // The list is compared whole and in order: the root, the stick, then the volume of the
    // temporary folder if that is not the root volume. Another drive showing up here would fail
    // the test.
    QCOMPARE(drives, QStringList({QDir::rootPath(), stick}) +
                         (here == QDir::rootPath() ? QStringList() : QStringList{here}));
    // Setting the index from code does not emit activated, which QComboBox keeps for the user's
    // own choice, so it is emitted by hand. A QVERIFY2 that fails in here leaves just the lambda;
    // the failure is recorded, but the test goes on.
    const auto choose = [&form](const QString& root) {
        const int row = form.Drive1->findData(root);
        QVERIFY2(row >= 0, qPrintable(root));
        form.Drive1->setCurrentIndex(row);
        emit form.Drive1->activated(row);
    };

    // Choosing the drive already shown is no change: the open folder stays.
    choose(here);
    QCOMPARE(shownFolder(form), canonicalFolder(here_ + "/sub"));
    QCOMPARE(fileEntries(form), QStringList{"a.tst"});

    // Another drive opens at its root, and both lists follow; the labels stay.
    choose(stick);
    QCOMPARE(shownFolder(form), stick);
    QCOMPARE(fileEntries(form), QStringList({"b.tst", "c.tst"}));
    QCOMPARE(form.Label1->text(), QStringLiteral("a.tst"));
    QCOMPARE(form.Label3->text(), QStringLiteral("2"));

    // The drive that holds the program's current folder opens at that folder.
    choose(here);
    // The drive opens at the program's current folder, not at "sub", which was the folder last
    // shown on it.
    QCOMPARE(shownFolder(form), here_);

    // A stick put in while the window is open is offered when the list drops down.
    const QString second = QStringLiteral("/media/second");
    QVERIFY2(mounts.bind(mounts.scratchFolder(QStringLiteral("second")), second),
             qPrintable(mounts.error()));
    // Mounting alone does not change the box. The new drive must be missing here, or the check
    // after showPopup() would prove nothing.
    QCOMPARE(form.Drive1->findData(second), -1);
    form.Drive1->showPopup();
    QVERIFY(form.Drive1->findData(second) >= 0);
    form.Drive1->hidePopup();
}

// The three ways to ask for a folder that is gone: a subfolder of the open folder, the open folder
// itself, and an entry of the drive box.
void TestForm2::unreadableFolderKeepsLists_data() {
    QTest::addColumn<QString>("gone");
    QTest::addColumn<bool>("throughDrive");
    QTest::newRow("subfolder") << "sub/gone" << false;
    QTest::newRow("open folder") << "sub" << false;
    QTest::newRow("volume") << "vol" << true;
}

void TestForm2::unreadableFolderKeepsLists() {
    QFETCH(QString, gone);
    QFETCH(bool, throughDrive);
    QVERIFY(writeFile(here_ + "/sub/a.tst", records(5)));
    QVERIFY(QDir(here_).mkpath(gone));
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QVERIFY(openInDir1(form, here_ + "/sub"));
    // What is on display is noted before the folder is deleted, since the failed opening has to
    // leave exactly this behind.
    const QString drive = form.Drive1->currentText();
    const QStringList shownFiles = fileEntries(form);
    const QStringList shownFolders = subfolderEntries(form);

    const QString path = here_ + "/" + gone;
    if (throughDrive)
        form.Drive1->addItem(path, path);
    // Deleted after the lists were filled and the drive entry was added, so the form still offers
    // a folder that no longer exists.
    QVERIFY(QDir(path).removeRecursively());
    if (throughDrive) {
        // The added entry is the last one. Here too the signal must be sent by hand after the
        // index is set.
        form.Drive1->setCurrentIndex(form.Drive1->count() - 1);
        emit form.Drive1->activated(form.Drive1->count() - 1);
    } else {
        QVERIFY(openInDir1(form, path));
    }

    QCOMPARE(shownFolder(form), here_ + "/sub");
    QCOMPARE(fileEntries(form), shownFiles);
    QCOMPARE(subfolderEntries(form), shownFolders);
    // In the "volume" row the box had already moved to the entry that failed, so it has to be set
    // back to the drive still shown.
    QCOMPARE(form.Drive1->currentText(), drive);
}

void TestForm2::hideAndShowKeepEverything() {
    QVERIFY(writeFile(here_ + "/sub/a.tst", records(5)));
    QVERIFY(writeFile(here_ + "/sub/b.tst", records(6)));
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QVERIFY(openInDir1(form, here_ + "/sub"));
    QVERIFY(pick(form, "b.tst"));
    // A successful confirmation hides the window but keeps the form loaded, unlike the close box
    // in closeBoxStartsAfresh(). That is why the next show() finds the folder, the pick and the
    // count (6 - 3 = 3) as they were.
    confirm(form);
    QVERIFY(!form.window()->isVisible());
    QVERIFY(form.isLoaded());

    form.show();
    QVERIFY(form.window()->isVisible());
    QCOMPARE(shownFolder(form), here_ + "/sub");
    QCOMPARE(form.Dir1->currentItem()->text(0), QStringLiteral("sub"));
    QCOMPARE(fileEntries(form), QStringList({"a.tst", "b.tst"}));
    QCOMPARE(selectedFile(form), QStringLiteral("b.tst"));
    QCOMPARE(form.Label1->text(), QStringLiteral("b.tst"));
    QCOMPARE(form.Label3->text(), QStringLiteral("3"));
}

void TestForm2::closeBoxStartsAfresh() {
    QVERIFY(writeFile(here_ + "/top.tst", records(3)));
    QVERIFY(writeFile(here_ + "/sub/a.tst", records(5)));
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QVERIFY(openInDir1(form, here_ + "/sub"));
    QVERIFY(pick(form, "a.tst"));

    // Closing unloads the form at once, but the widgets are deleted later.
    QVERIFY(form.window()->close());
    QVERIFY(!form.isLoaded());
    // No event loop runs here, so the deferred deletion has to be carried out by hand. After it
    // the guarded pointers to the controls are null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.Label1.isNull());

    form.show();
    QVERIFY(form.window()->isVisible());
    QCOMPARE(form.window()->windowTitle(), QStringLiteral("Загрузка тестов"));
    // The new window starts from the current folder, not from "sub", where the old one was closed.
    QCOMPARE(shownFolder(form), here_);
    QCOMPARE(fileEntries(form), QStringList{"top.tst"});
    QCOMPARE(subfolderEntries(form), QStringList({"sub"}));
    QVERIFY(selectedFile(form).isEmpty());
    QCOMPARE(form.Label1->text(), QStringLiteral("Выберите желаемый тест"));
    QCOMPARE(form.Label3->text(), QStringLiteral("0"));
    // What a pick wrote stays on disk.
    QCOMPARE(tempa(), QByteArray(" 2 \r\n"));
}

void TestForm2::screenReaderHearsListsAndCount() {
    QVERIFY(writeFile(here_ + "/a.tst", records(5)));
    QVERIFY(writeFile(here_ + "/b.tst", records(13)));
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QCOMPARE(form.Dir1->accessibleName(), QStringLiteral("Папки"));
    QCOMPARE(form.File1->accessibleName(), QStringLiteral("Тесты"));

    // Each pick's entry carries its count as the window shows it, read with the entry.
    const auto description = [&](const QString& name) {
        return form.File1->findItems(name, Qt::MatchExactly)
            .first()
            ->data(Qt::AccessibleDescriptionRole)
            .toString();
    };
    QVERIFY(pick(form, "a.tst"));
    QVERIFY(pick(form, "b.tst"));
    // The first entry must keep its own count after another one is picked: 5 - 3 = 2 beside 13 - 3
    // = 10.
    QCOMPARE(description("a.tst"), QStringLiteral("Вопросов 2"));
    QCOMPARE(description("b.tst"), QStringLiteral("Вопросов 10"));
}

void TestForm2::enterInFileListConfirms_data() {
    QTest::addColumn<bool>("picked");
    QTest::addColumn<bool>("entries");
    QTest::newRow("the test picked") << true << true;
    QTest::newRow("the entry under the keyboard, not yet picked") << false << true;
    QTest::newRow("an empty list") << false << false;
}

void TestForm2::enterInFileListConfirms() {
    QFETCH(bool, picked);
    QFETCH(bool, entries);
    // The two files differ in count and first field, so a test opened from the wrong row shows:
    // a.tst would leave 1 in "tempa" and b.tst leaves 2.
    if (entries) {
        QVERIFY(writeFile(here_ + "/a.tst", records(4, "a")));
        QVERIFY(writeFile(here_ + "/b.tst", records(5, "b")));
    }
    SequentialFiles files;
    Form2 form(files);
    form.show();
    QSignalSpy opened(&form, &Form2::testOpened);
    // Without a pick, NoUpdate makes row 1, b.tst, the current entry but does not select it. Enter
    // then has to pick that entry and confirm it in one step.
    if (picked)
        QVERIFY(pick(form, "b.tst"));
    else if (entries)
        form.File1->setCurrentRow(1, QItemSelectionModel::NoUpdate);

    QTest::keyClick(form.File1, Qt::Key_Return);
    // With no entry to pick, Enter must do nothing, and the checks further down do not apply.
    if (!entries) {
        QCOMPARE(opened.count(), 0);
        QVERIFY(form.window()->isVisible());
        QVERIFY(!files.isOpen(FileNumber::test));
        return;
    }
    // As «Конечно !» does, with the count of the test opened in "tempa".
    QCOMPARE(opened.count(), 1);
    QCOMPARE(firstFieldOfTest(files), QStringLiteral("b"));
    QCOMPARE(tempa(), QByteArray(" 2 \r\n"));
    QCOMPARE(form.Label1->text(), QStringLiteral("b.tst"));
    QVERIFY(!form.window()->isVisible());
}

// The form consists of widgets, which need a QApplication; QTEST_MAIN creates one before the tests
// run.
QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
