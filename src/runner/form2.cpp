#include "runner/form2.h"

#include "platform/desktop/drives.h"
#include "platform/files/sequentialfiles.h"
#include "platform/widgets/focusannouncement.h"
#include "platform/widgets/widgetlook.h"
#include "platform/widgets/windowsetup.h"
#include "runner/chooserdrivebox.h"
#include "runner/chooserlists.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"
#include "testfile/testrecord.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeWidgetItemIterator>

namespace orvista {

namespace {

// The window's layout, in twips, and its colours and fonts.
namespace layout {

using Place = TwipRect;

// A font of the layout: its family with the stand-ins installed here, size and weight.
struct FontChoice {
    const QStringList& families;
    qreal points;
    bool bold;
    QFont::StyleHint hint;
    QFont font() const { return layoutFont(families, points, bold, hint); }
};

constexpr Place form{5130, 1860, 4680, 3615};
constexpr Place label1{0, 240, 4695, 495};
constexpr Place label2{1800, 840, 1215, 495};
constexpr Place label3{3120, 840, 735, 495};
constexpr Place dir1{0, 840, 1695, 2340};
constexpr Place file1{1800, 1320, 2775, 1845};
constexpr Place drive1{0, 3240, 1695, 315};
constexpr Place command1{1800, 3240, 2775, 375};
// How far each level of the folder list stands in from the one above it.
constexpr int dirIndent = 120;
// The raised edge of the coloured button, in pixels.
constexpr int command1Edge = 2;

const QColor formBack{192, 192, 255};
const QColor label1Back{128, 255, 128};
const QColor command1Back{255, 128, 128};

const FontChoice label1Font{serifFamilies, 15.75, false, QFont::Serif};
const FontChoice label2Font{sansSerifFamilies, 12, false, QFont::SansSerif};
const FontChoice label3Font{sansSerifFamilies, 13.5, false, QFont::SansSerif};
const FontChoice command1Font{sansSerifFamilies, 8.25, true, QFont::SansSerif};

} // namespace layout

const QString caption = QStringLiteral("Загрузка тестов");
const QString iconPath = QStringLiteral(":/icons/orvista.svg");
const QString label1Text = QStringLiteral("Выберите желаемый тест");
const QString label2Text = QStringLiteral("Вопросов");
const QString label3Text = QStringLiteral("0");
const QString command1Text = QStringLiteral("Конечно !");
const QString label1Tip = QStringLiteral("Здесь показан тест который вы выбрали");
const QString dir1Tip =
    QStringLiteral("Настоятельно рекомендую хранить тесты в тойже папке где и сама программа");
const QString file1Tip = QStringLiteral("Выберите нужный тест ");
const QString drive1Tip =
    QStringLiteral("Настоятельно рекомендую хранить тесты на томже диске где и сама программа");
const QString command1Tip = QStringLiteral("Молодцы!");
// What a screen reader calls the two lists.
const QString dir1Name = QStringLiteral("Папки");
const QString file1Name = QStringLiteral("Тесты");
const QString dir1Style = QStringLiteral("QTreeView::branch { image: none; }");
// A face of the back colour with a raised edge that sinks while pressed.
const QString command1Style =
    QStringLiteral("QPushButton { background-color: %1; border: %2px outset %1; }"
                   "QPushButton:pressed { border-style: inset; }");

constexpr int pathRole = Qt::UserRole;

QLabel* addLabel(QWidget* parent, const QString& text, const layout::Place& place,
                 const QColor& back, const layout::FontChoice& font) {
    QLabel* label = makeLabel(parent, text, place);
    label->setFont(font.font());
    setBackColour(*label, QPalette::Window, back);
    return label;
}

QString driveText(const Drive& drive) {
    return drive.label.isEmpty() ? drive.rootPath
                                 : QStringLiteral("%1 [%2]").arg(drive.rootPath, drive.label);
}

bool isEnterKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// The program's current folder, or the nearest folder above it that can still be listed.
QString startFolder() {
    QString folder = QDir::currentPath();
    while (!canListFolder(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return canonicalFolder(folder);
}

} // namespace

Form2::Form2(SequentialFiles& files, QObject* parent) : Form(parent), files_(files) {}

QWidget* Form2::buildWindow() {
    QWidget* window = createWindow();
    createLabels(window);
    createFolderList(window);
    createFileList(window);
    createDriveList(window);
    createConfirmButton(window);
    // A new window starts at the program's current folder, whatever an earlier one showed.
    dirPath_.clear();
    filePath_.clear();
    openFolder(startFolder());
    fillDrives();
    return window;
}

QWidget* Form2::createWindow() {
    // A dialog window, so that it stands over the main window it is opened from.
    QWidget* window = makeWindow<QWidget>({.frame = Qt::Dialog,
                                           .caption = caption,
                                           .icon = QIcon(iconPath),
                                           .back = layout::formBack},
                                          this);
    window->move(twips(layout::form.left), twips(layout::form.top));
    window->resize(twips(layout::form.width), twips(layout::form.height));
    return window;
}

void Form2::createLabels(QWidget* window) {
    Label1 = addLabel(window, label1Text, layout::label1, layout::label1Back, layout::label1Font);
    Label1->setToolTip(label1Tip);
    Label2 = addLabel(window, label2Text, layout::label2, layout::formBack, layout::label2Font);
    Label3 = addLabel(window, label3Text, layout::label3, layout::formBack, layout::label3Font);
}

void Form2::createFolderList(QWidget* window) {
    Dir1 = new QTreeWidget(window);
    Dir1->setGeometry(layout::dir1.pixels());
    Dir1->setToolTip(dir1Tip);
    Dir1->setAccessibleName(dir1Name);
    Dir1->installEventFilter(this);
    Dir1->setHeaderHidden(true);
    Dir1->setRootIsDecorated(false);
    Dir1->setItemsExpandable(false);
    Dir1->setExpandsOnDoubleClick(false);
    Dir1->setIndentation(twips(layout::dirIndent));
    Dir1->setUniformRowHeights(true);
    // Every level is always open, so there is nothing to fold.
    Dir1->setStyleSheet(dir1Style);
    // Long names scroll rather than being cut short.
    Dir1->header()->setStretchLastSection(false);
    Dir1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(Dir1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (!openFolder(item->data(0, pathRole).toString()))
            highlightOpenFolder();
    });
}

void Form2::createFileList(QWidget* window) {
    File1 = new QListWidget(window);
    File1->setGeometry(layout::file1.pixels());
    File1->setToolTip(file1Tip);
    File1->setAccessibleName(file1Name);
    File1->installEventFilter(this);
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    File1->viewport()->installEventFilter(this);
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedFileRow() >= 0)
            File1_Click();
    });
    // A click on the entry already picked changes no selection but is a pick all the same.
    connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = File1->row(item);
        if (row == rowAtPress_ && row == selectedFileRow())
            File1_Click();
    });
}

void Form2::createDriveList(QWidget* window) {
    Drive1 = new ChooserDriveBox(window);
    Drive1->setGeometry(layout::drive1.pixels());
    Drive1->setToolTip(drive1Tip);
    connect(Drive1, &ChooserDriveBox::aboutToShowPopup, this, &Form2::fillDrives);
    connect(Drive1, &QComboBox::activated, this, &Form2::Drive1_Change);
}

void Form2::createConfirmButton(QWidget* window) {
    Command1 = new QPushButton(command1Text, window);
    Command1->setGeometry(layout::command1.pixels());
    Command1->setToolTip(command1Tip);
    Command1->setFont(layout::command1Font.font());
    // The style's own button face only tints the colour; a coloured button shows it whole.
    Command1->setStyleSheet(
        command1Style.arg(layout::command1Back.name()).arg(layout::command1Edge));
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == Dir1 || watched == File1)) {
        // Once the view's own focus is told, the folder or test under the keyboard is named.
        auto* view = static_cast<QAbstractItemView*>(watched);
        QTimer::singleShot(0, view, [view] { announceCurrentItem(*view); });
    } else if (event->type() == QEvent::KeyPress && watched == File1 &&
               isEnterKey(*static_cast<QKeyEvent*>(event))) {
        confirmByKey();
        return true;
    }
    if (event->type() == QEvent::Close && watched == window()) {
        // The close box discards the window; the next show builds it afresh.
        unload();
    } else if (event->type() == QEvent::MouseButtonPress && File1 && watched == File1->viewport()) {
        rowAtPress_ = selectedFileRow();
    }
    return Form::eventFilter(watched, event);
}

void Form2::Drive1_Change() {
    const QString root = Drive1->currentData(pathRole).toString();
    // Choosing the drive already shown changes nothing; the drive that holds the program's
    // current folder opens at that folder, any other at its root.
    if (root == driveRootOf(dirPath_))
        return;
    const QString current = canonicalFolder(QDir::currentPath());
    const QString target = driveRootOf(current) == root ? current : root;
    if (!isDriveReady(root) || !openFolder(target))
        selectDriveOf(dirPath_);
}

void Form2::Dir1_Change() {
    filePath_ = dirPath_;
    fillFiles();
}

void Form2::File1_Click() {
    const QString name = pickedFile();
    if (name.isEmpty())
        return;
    Label1->setText(name);
    countTestFile(QDir(filePath_).filePath(name));
    describePick();
}

void Form2::describePick() {
    // A screen reader reads the count with the test's entry, as the window shows it beside
    // the list.
    const int row = selectedFileRow();
    File1->item(row)->setData(Qt::AccessibleDescriptionRole,
                              QStringLiteral("%1 %2").arg(Label2->text(), Label3->text()));
    // A pick that moves the keyboard to the entry is told by the move; a pick of the entry
    // already under the keyboard (Space, a click on it) is told here.
    if (File1->currentRow() == row && File1->hasFocus())
        QTimer::singleShot(0, File1, [this] { announceCurrentItem(*File1); });
}

void Form2::confirmByKey() {
    // Enter takes the test under the keyboard, picked first if it is not yet.
    const int row = File1->currentRow();
    if (row >= 0 && row != selectedFileRow())
        File1->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    Command1_Click();
}

void Form2::Command1_Click() {
    const QString name = pickedFile();
    if (name.isEmpty())
        return;
    const QString path = QDir(filePath_).filePath(name);
    switch (files_.openInput(FileNumber::test, path)) {
    case OpenStatus::Ok:
        break;
    case OpenStatus::AlreadyOpen:
        // The test of an earlier confirmation is still open: this press only closes it, and
        // the next press opens the pick.
        files_.close(FileNumber::test);
        return;
    default:
        return;
    }
    // The runner reads its question total from "tempa", which the results window deletes
    // after every test: count again so it always belongs to the file just opened.
    countTestFile(path);
    openedTestName_ = name;
    emit testOpened();
    hide();
}

bool Form2::pickFile(const QString& path) {
    load();
    if (!isLoaded())
        return false;
    const QFileInfo file(path);
    const QString before = dirPath_;
    if (!openFolder(file.absolutePath()))
        return false;
    const QList<QListWidgetItem*> found = File1->findItems(file.fileName(), Qt::MatchExactly);
    if (found.isEmpty()) {
        openFolder(before);
        return false;
    }
    selectDriveOf(dirPath_);
    // Cleared first, so that picking the entry already picked is a pick all the same.
    File1->clearSelection();
    File1->setCurrentItem(found.first());
    // The keyboard waits on the pick, so that Enter confirms it as «Конечно !» does.
    File1->setFocus(Qt::OtherFocusReason);
    return true;
}

bool Form2::openFolder(const QString& path) {
    const QString folder = canonicalFolder(path);
    if (folder.isEmpty() || !canListFolder(folder))
        return false;
    dirPath_ = folder;
    fillFolders();
    Dir1_Change();
    return true;
}

void Form2::fillDrives() {
    Drive1->clear();
    for (const Drive& drive : listDrives())
        Drive1->addItem(driveText(drive), drive.rootPath);
    selectDriveOf(dirPath_);
}

void Form2::selectDriveOf(const QString& folder) {
    if (folder.isEmpty())
        return;
    const QString root = driveRootOf(folder);
    int index = Drive1->findData(root, pathRole);
    if (index < 0) {
        Drive1->addItem(driveText({root, {}}), root);
        index = Drive1->count() - 1;
    }
    Drive1->setCurrentIndex(index);
}

void Form2::fillFolders() {
    Dir1->clear();
    const QIcon openIcon = Dir1->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = Dir1->style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* open = nullptr;
    for (const QString& path : folderChain(driveRootOf(dirPath_), dirPath_)) {
        auto* item = open ? new QTreeWidgetItem(open) : new QTreeWidgetItem(Dir1);
        item->setText(0, open ? QFileInfo(path).fileName() : path);
        item->setData(0, pathRole, path);
        item->setIcon(0, openIcon);
        open = item;
    }
    const QDir folder(dirPath_);
    for (const QString& name : subfolderNames(dirPath_)) {
        auto* item = new QTreeWidgetItem(open);
        item->setText(0, name);
        item->setData(0, pathRole, folder.filePath(name));
        item->setIcon(0, closedIcon);
    }
    Dir1->expandAll();
    highlightOpenFolder();
}

void Form2::highlightOpenFolder() {
    for (QTreeWidgetItemIterator it(Dir1); *it; ++it) {
        if ((*it)->data(0, pathRole).toString() == dirPath_) {
            Dir1->setCurrentItem(*it);
            Dir1->scrollToItem(*it);
            return;
        }
    }
}

void Form2::fillFiles() {
    File1->clear();
    File1->addItems(testFileNames(filePath_));
    rowAtPress_ = -1;
}

int Form2::selectedFileRow() const {
    const QList<QListWidgetItem*> selected =
        File1 ? File1->selectedItems() : QList<QListWidgetItem*>{};
    return selected.isEmpty() ? -1 : File1->row(selected.first());
}

QString Form2::pickedFile() const {
    const int row = selectedFileRow();
    return row < 0 ? QString() : File1->item(row)->text();
}

void Form2::countTestFile(const QString& path) {
    if (files_.openInput(FileNumber::counting, path, EncodingDetection::Lazy) != OpenStatus::Ok)
        return;
    const int records = countRecords(*files_.input(FileNumber::counting));
    files_.close(FileNumber::counting);
    questionCount_ = questionCountOf(records);
    Label3->setText(QString::number(questionCount_));
    // A count that cannot be written is passed over, as every failing step of the count is.
    QuestionCountFile::write(files_, questionCount_);
}

} // namespace orvista
