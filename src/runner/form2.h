#pragma once
// The test chooser: drive, folder and file lists to pick a test file. Each pick counts the
// file's questions and writes them to "tempa"; the confirmation opens the file under number 1
// for the runner and hides the window.

#include "platform/widgets/form.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>

namespace orvista {

class ChooserDriveBox;
class SequentialFiles;

class Form2 : public Form {
    Q_OBJECT
public:
    explicit Form2(SequentialFiles& files, QObject* parent = nullptr);

    // The question count of the file last counted.
    int questionCount() const { return questionCount_; }
    // The file name of the test the last confirmation opened, without its folder.
    QString openedTestName() const { return openedTestName_; }

    // Loads the window if need be, opens the folder that holds the test file and picks the
    // file in the file list as a click would, without showing the window. False, with the
    // lists as they were, when that folder cannot be listed or the file is not among its
    // tests.
    bool pickFile(const QString& path);

    QPointer<QLabel> Label1;
    QPointer<QLabel> Label2;
    QPointer<QLabel> Label3;
    QPointer<QTreeWidget> Dir1;
    QPointer<QListWidget> File1;
    QPointer<ChooserDriveBox> Drive1;
    QPointer<QPushButton> Command1;

public slots:
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void Command1_Click();

signals:
    // The picked test is open under number 1, positioned at its start, and "tempa" holds its
    // question count.
    void testOpened();

protected:
    QWidget* buildWindow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createWindow();
    void createLabels(QWidget* window);
    void createFolderList(QWidget* window);
    void createFileList(QWidget* window);
    void createDriveList(QWidget* window);
    void createConfirmButton(QWidget* window);
    // Sets the folder list's path; false, changing nothing, when the folder cannot be listed.
    bool openFolder(const QString& path);
    void fillDrives();
    void fillFolders();
    void fillFiles();
    void highlightOpenFolder();
    void selectDriveOf(const QString& folder);
    QString pickedFile() const;
    // What a screen reader hears of the pick just counted.
    void describePick();
    // Enter in the file list.
    void confirmByKey();
    int selectedFileRow() const;
    // Counts the records under number 75 and writes the question count to "tempa". A file
    // that cannot be opened leaves the count shown and "tempa" as they were.
    void countTestFile(const QString& path);

    SequentialFiles& files_;
    // The folder the folder list has open, and the folder whose tests the file list shows.
    QString dirPath_;
    QString filePath_;
    QString openedTestName_;
    int questionCount_ = 0;
    // The file list's selected row when the mouse went down, to tell a click on the entry
    // already picked (a pick again) from one that changes the selection.
    int rowAtPress_ = -1;
};

} // namespace orvista
