#include "results/form5.h"

#include "platform/files/quoted.h"
#include "platform/files/sequentialfiles.h"
#include "platform/files/textcapacity.h"
#include "platform/print/printjob.h"
#include "platform/print/windowprinter.h"
#include "platform/widgets/menubarkey.h"
#include "platform/widgets/plaintext.h"
#include "platform/widgets/screenfonts.h"
#include "platform/widgets/windowsetup.h"
#include "platform/widgets/writtenlines.h"
#include "results/editcommands.h"
#include "results/module2.h"
#include "results/notprinted.h"
#include "results/resultfile.h"
#include "results/resultjournal.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvista {

namespace {

// The layout in twips: the inside area (below the menu bar) on the screen, the controls
// within it.
constexpr TwipRect insidePlace{5790, 1965, 5685, 4770};
constexpr TwipRect command3Place{0, 0, 1575, 255};
constexpr TwipRect command1Place{1560, 0, 1455, 255};
constexpr TwipRect command4Place{3000, 0, 1455, 255};
constexpr TwipRect command2Place{4440, 0, 1215, 255};
constexpr TwipRect text1Place{0, 240, 5655, 4335};

// The layout's type size for the controls and the text; the captions are sized for it.
constexpr int layoutPointSize = 8;

constexpr int size8 = 8;
constexpr int size10 = 10;
constexpr int size20 = 20;
constexpr int size25 = 25;

const QString iconPath = QStringLiteral(":/icons/results.svg");

QString menuCaption(QString name) {
    return name.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString nameOfCaption(QString caption) {
    return caption.replace(QLatin1String("&&"), QLatin1String("&"));
}

} // namespace

Form5::Form5(SequentialFiles& files, WindowPrinter& printer, QObject* parent)
    : Form(parent), files_(files), printer_(printer) {}

QPushButton* Form5::addButton(QWidget* parent, const QString& caption, const QString& toolTip,
                              const QRect& place, void (Form5::*handler)()) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(place);
    button->setToolTip(toolTip);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

QWidget* Form5::buildWindow() {
    // Each load starts from the layout, where neither style is on.
    boldClicks = 0;
    italicClicks = 0;

    QMainWindow* window = createWindow();
    createButtons();
    createTextBox();
    orderTabs();
    createMenus(window);

    const QRect inside = insidePlace.pixels();
    const int menuHeight = window->menuBar()->sizeHint().height();
    window->setGeometry(inside.adjusted(0, -menuHeight, 0, 0));
    window->setFixedSize(inside.width(), inside.height() + menuHeight);
    return window;
}

QMainWindow* Form5::createWindow() {
    QMainWindow* window = makeWindow<QMainWindow>(
        {.frame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
         .caption = QStringLiteral("Ответ"),
         .icon = QIcon(iconPath),
         .pointSize = layoutPointSize},
        this);

    insideArea = new QWidget(window);
    insideArea->setFixedSize(insidePlace.pixels().size());
    window->setCentralWidget(insideArea);
    return window;
}

void Form5::createButtons() {
    Command3 =
        addButton(insideArea, QStringLiteral("Сохранить"), QStringLiteral("Сохранить результат"),
                  command3Place.pixels(), &Form5::Command3_Click);
    Command1 = addButton(insideArea, QStringLiteral("Распечатать"),
                         QStringLiteral("Распечатать резулльтат"), command1Place.pixels(),
                         &Form5::Command1_Click);
    Command4 = addButton(insideArea, QStringLiteral("Следующий тест"), QString(),
                         command4Place.pixels(), &Form5::Command4_Click);
    Command2 = addButton(insideArea, QStringLiteral("Выход"), QStringLiteral("Прощай"),
                         command2Place.pixels(), &Form5::Command2_Click);
}

void Form5::createTextBox() {
    // Read-only rather than disabled: a long result can still be scrolled and selected,
    // while only the window's commands change it; and a screen reader reads it first when
    // the window opens, each paragraph whole.
    Text1 = new WrittenLinesEdit(insideArea);
    Text1->setAccessibleName(QStringLiteral("Результат"));
    Text1->setGeometry(text1Place.pixels());
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setReadOnly(true);
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->setTabChangesFocus(true);
    Text1->setPlainText(QStringLiteral("(Text)"));
    // Buttons and the text box overlap by a pixel; the text box lies below the buttons.
    Text1->lower();
}

void Form5::orderTabs() {
    QWidget::setTabOrder(Text1, Command1);
    QWidget::setTabOrder(Command1, Command3);
    QWidget::setTabOrder(Command3, Command2);
    QWidget::setTabOrder(Command2, Command4);
    // The result is where the keyboard starts, so that it is read as the window opens.
    Text1->setFocus();
}

void Form5::createMenus(QMainWindow* window) {
    QMenuBar* bar = window->menuBar();
    openMenuBarOnF10(*bar);

    mnuEdit = bar->addMenu(QStringLiteral("&Редактирование"));
    const auto editItem = [this](const QString& caption, const QKeySequence& shortcut,
                                 void (Form5::*handler)()) {
        QAction* item = mnuEdit->addAction(caption);
        item->setShortcut(shortcut);
        item->setEnabled(false);
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    mnuEditSelectAll = editItem(QStringLiteral("&Выделить всё"), QKeySequence(Qt::CTRL | Qt::Key_A),
                                &Form5::mnuEditSelectAll_Click);
    mnuEditCut = editItem(QStringLiteral("&Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X),
                          &Form5::mnuEditCut_Click);
    mnuEditCopy = editItem(QStringLiteral("&Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
                           &Form5::mnuEditCopy_Click);
    mnuEditPaste = editItem(QStringLiteral("&Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V),
                            &Form5::mnuEditPaste_Click);
    mnuEditDelete = editItem(QStringLiteral("&Удалить"), QKeySequence(Qt::Key_Delete),
                             &Form5::mnuEditDelete_Click);

    mnuOptions = bar->addMenu(QStringLiteral("&Абзац"));
    mnuBold = mnuOptions->addAction(QStringLiteral("&Жирный"));
    mnuBold->setCheckable(true);
    connect(mnuBold, &QAction::triggered, this, &Form5::mnuBold_Click);

    Size = mnuOptions->addMenu(QStringLiteral("&Размер"));
    const auto sizeItem = [this](int points, void (Form5::*handler)()) {
        QAction* item = Size->addAction(QString::number(points));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    sz8 = sizeItem(size8, &Form5::sz8_Click);
    sz10 = sizeItem(size10, &Form5::sz10_Click);
    sz20 = sizeItem(size20, &Form5::sz20_Click);
    sz25 = sizeItem(size25, &Form5::sz25_Click);

    mnuItalic = mnuOptions->addAction(QStringLiteral("&Курсив"));
    mnuItalic->setCheckable(true);
    connect(mnuItalic, &QAction::triggered, this, &Form5::mnuItalic_Click);

    mnuFont = mnuOptions->addMenu(QStringLiteral("&Шрифт"));
    mnuFontName.clear();
    addFontNameItem();
    mnuFontName[0]->setText(QStringLiteral("FontName"));

    end1 = bar->addAction(QStringLiteral("&Выход"));
    connect(end1, &QAction::triggered, this, &Form5::end1_Click);
}

void Form5::addFontNameItem() {
    const int index = static_cast<int>(mnuFontName.size());
    QAction* item = mnuFont->addAction(QString());
    connect(item, &QAction::triggered, this, [this, index] { mnuFontName_Click(index); });
    mnuFontName.emplace_back(item);
}

void Form5::Form_Load() {
    if (clearMainText)
        clearMainText();
    // Absent already (no test picked since the last one) is as good as deleted.
    QuestionCountFile::remove(files_);
    // Only read: the result stays on the clipboard for other programs to paste. Whatever
    // another program left there is held as far as a text box holds it.
    Text1->setPlainText(withinTextCapacity(QGuiApplication::clipboard()->text()));
    outcome_ = offered_;

    const QStringList families = screenFontNames();
    if (families.isEmpty())
        return;
    mnuFontName[0]->setText(menuCaption(families.at(0)));
    for (int i = 1; i < families.size(); ++i) {
        addFontNameItem();
        mnuFontName[i]->setText(menuCaption(families.at(i)));
    }
}

bool Form5::eventFilter(QObject* watched, QEvent* event) {
    // The window has no close button, and a window manager that draws one anyway (or
    // Alt+F4) must not close it either: it leaves only through its own commands, which
    // also close the test file and bring the main window back.
    if (watched == window() && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void Form5::showWarning(const QString& text) {
    QMessageBox::warning(boxParent(), QApplication::applicationDisplayName(), text);
}

void Form5::showNotSaved(const QString& shownName, const QString& reason) {
    showWarning(QStringLiteral("Результат не сохранён в файл %1: %2.").arg(shownName, reason));
}

void Form5::Command3_Click() {
    // "4" is the title the program's input boxes have always carried.
    const QString name =
        QInputDialog::getText(boxParent(), QStringLiteral("4"), QStringLiteral("Введите имя файла"),
                              QLineEdit::Normal, QStringLiteral("Как назовем файл ответа ?"));
    if (name.isEmpty())
        return;
    const QString shownName = quotedName(name);
    if (const QString refusal = ResultFile::refusalOf(name); !refusal.isEmpty()) {
        showNotSaved(shownName, refusal);
        return;
    }
    // Replacing an earlier result is what a second test of the same person asks for; any
    // other file of the name is the user's to give up, never the program's.
    QString linkTarget;
    Placing placing = Placing::IfFree;
    if (ResultFile::replacesFile(name, &linkTarget)) {
        if (!confirmReplace(shownName, linkTarget))
            return;
        placing = Placing::Replace;
    }
    const QString text = plainTextOf(*Text1);
    QString error;
    ResultFile::SaveOutcome saved = ResultFile::save(files_, name, text, placing, error);
    if (saved == ResultFile::SaveOutcome::NameTaken) {
        // Another copy of the program saved under the name since it was found free.
        if (const QString refusal = ResultFile::refusalOf(name); !refusal.isEmpty()) {
            showNotSaved(shownName, refusal);
            return;
        }
        linkTarget.clear();
        ResultFile::replacesFile(name, &linkTarget);
        if (!confirmReplace(shownName, linkTarget))
            return;
        saved = ResultFile::save(files_, name, text, Placing::Replace, error);
    }
    if (saved != ResultFile::SaveOutcome::Saved) {
        showNotSaved(shownName, error);
        return;
    }
    // The journal is a record beside the results: its failure never undoes a Save.
    const QString folder = QFileInfo(name).absolutePath();
    if (!ResultJournal::append(folder, {QDateTime::currentDateTime(), name, outcome_, text}, error))
        showWarning(QStringLiteral("Результат сохранён в файл %1, но в журнал %2 не записан: %3.")
                        .arg(shownName, quoted(ResultJournal::fileName), error));
}

bool Form5::confirmReplace(const QString& shownName, const QString& linkTarget) {
    const QString where = linkTarget.isEmpty()
                              ? QString()
                              : QStringLiteral(": это ссылка на %1").arg(quotedName(linkTarget));
    return QMessageBox::question(
               boxParent(), QApplication::applicationDisplayName(),
               QStringLiteral("Файл %1 уже есть%2. Заменить?").arg(shownName, where),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void Form5::Command1_Click() {
    // One job of the window at a time: the button waits for the answer to the last one.
    if (!Command1->isEnabled())
        return;
    Command3->hide();
    Command2->hide();
    Command1->hide();
    PrintJob* job = printer_.printWindow(*insideArea);
    Command1->show();
    Command2->show();
    Command3->show();
    Command1->setEnabled(false);
    // The answer may come after Next test has unloaded the window: a failure is still told,
    // and the button of a window loaded since is left alone.
    connect(job, &PrintJob::answered, this,
            [this, button = QPointer<QPushButton>(Command1)](const QString& error) {
                if (button)
                    button->setEnabled(true);
                if (!error.isEmpty())
                    showWarning(notPrintedMessage(error));
            });
}

void Form5::Command4_Click() {
    if (reloadMain)
        reloadMain();
    if (showChooser)
        showChooser();
    files_.close(FileNumber::test);
    unload();
}

void Form5::Command2_Click() {
    if (endProgram)
        endProgram();
}

void Form5::end1_Click() {
    unload();
    if (unloadMain)
        unloadMain();
    if (endProgram)
        endProgram();
}

void Form5::mnuBold_Click() {
    countStyleClick(boldClicks, mnuBold, &QFont::setBold);
}

void Form5::mnuItalic_Click() {
    countStyleClick(italicClicks, mnuItalic, &QFont::setItalic);
}

void Form5::countStyleClick(qint16& clicks, QAction* item, void (QFont::*setStyle)(bool)) {
    // The first click turns the style on, the second turns it off and starts the count again.
    ++clicks;
    QFont font = Text1->font();
    if (clicks == 1) {
        item->setChecked(true);
        (font.*setStyle)(true);
    }
    if (clicks > 1) {
        item->setChecked(false);
        (font.*setStyle)(false);
        clicks = 0;
    }
    Text1->setFont(font);
}

void Form5::setPointSize(int points) {
    QFont font = Text1->font();
    font.setPointSize(points);
    Text1->setFont(font);
}

void Form5::sz8_Click() {
    setPointSize(size8);
}

void Form5::sz10_Click() {
    setPointSize(size10);
}

void Form5::sz20_Click() {
    setPointSize(size20);
}

void Form5::sz25_Click() {
    setPointSize(size25);
}

void Form5::mnuFontName_Click(int Index) {
    if (Index < 0 || Index >= static_cast<int>(mnuFontName.size()) || !mnuFontName[Index])
        return;
    QFont font = Text1->font();
    font.setFamily(nameOfCaption(mnuFontName[Index]->text()));
    Text1->setFont(font);
}

void Form5::mnuEditSelectAll_Click() {
    selectAll(*Text1);
}

void Form5::mnuEditCut_Click() {
    Module2::CutToClipboard(*Text1);
}

void Form5::mnuEditCopy_Click() {
    QGuiApplication::clipboard()->setText(selectedPlainText(*Text1));
}

void Form5::mnuEditPaste_Click() {
    replaceSelection(*Text1, QGuiApplication::clipboard()->text());
}

void Form5::mnuEditDelete_Click() {
    deleteInControl(window()->focusWidget());
}

} // namespace orvista
