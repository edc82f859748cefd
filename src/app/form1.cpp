#include "app/form1.h"

#include "app/form1layout.h"
#include "app/form1options.h"
#include "app/form1testview.h"
#include "app/graphicalbutton.h"
#include "app/wrappingradiobutton.h"
#include "platform/instance/instanceguard.h"
#include "platform/widgets/focusannouncement.h"
#include "platform/widgets/menubarkey.h"
#include "platform/widgets/widgetlook.h"
#include "platform/widgets/windowmover.h"
#include "platform/widgets/windowsetup.h"
#include "platform/widgets/writtenlines.h"
#include "resources/pictures.h"
#include "shell/appearance.h"
#include "testfile/formatrules.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>

namespace orvista {

namespace {

namespace layout = form1layout;

const QString windowCaption = QStringLiteral("Программа оболочка для проведения тестов Orvista");
const QString noTestCaption = QStringLiteral("Откройте файл теста");
const QString readyCaption = QStringLiteral("Начать тестирование");
const QString notice = QStringLiteral("Тест Вы можете скачать новейшие версии теста, а так \r\n"
                                      "же файлы для проведения дополнительных тестов с \r\n"
                                      "https://orvista.example.org/tests\r\n");
const QString secondCopyTitle = QStringLiteral("Ошибка");
const QString secondCopyText = QStringLiteral("Зачем Вам 2 экземпляра - с одним управтесь!");
const QString playerErrorTitle = QStringLiteral("Проигрыватель MIDI");

QPushButton* pictureButton(QWidget* parent, const layout::Place& place, const char* picture,
                           const QSize& pictureSize, const QString& toolTip) {
    auto* button = new GraphicalButton(parent);
    button->setGeometry(place.pixels());
    button->setIcon(rasterisedPicture(QString::fromLatin1(picture)));
    button->setIconSize(pictureSize);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    setBackColour(*button, QPalette::Button, layout::toolbarBack);
    return button;
}

QRadioButton* option(QWidget* parent, const layout::Place& place, const QFont& font,
                     const QString& toolTip) {
    auto* button = new WrappingRadioButton(parent);
    button->setGeometry(place.pixels());
    button->setFont(font);
    button->setToolTip(toolTip);
    setOptionText(*button, QString());
    // A button fills its surface with its own role, not the window's.
    setBackColour(*button, button->backgroundRole(), layout::formBack);
    return button;
}

// The items of one choice form a group in which the handlers keep exactly one checked.
// It is not an exclusive QActionGroup, which would draw bullets instead of check marks.
QActionGroup* choiceGroup(QMenu* menu) {
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    return group;
}

QAction* choice(QMenu* menu, QActionGroup* group, const QString& caption, bool checked) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    return action;
}

// In the question box the digits of the options and Enter answer, typed alone; every other
// key edits the box as before.
bool answersInQuestionBox(const QKeyEvent& key) {
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

void checkOnly(QAction* item) {
    for (QAction* other : item->actionGroup()->actions())
        other->setChecked(other == item);
}

} // namespace

Form1::Form1(SequentialFiles& files, MediaCommands& media, const InstanceGuard& guard,
             const QString& programFolder, QObject* parent)
    : Form(parent), files_(files), guard_(guard), tuneMenu_(media, programFolder) {}

Form1::~Form1() = default;

QWidget* Form1::buildWindow() {
    auto* window = makeWindow<QMainWindow>({.frame = Qt::Tool | Qt::FramelessWindowHint,
                                            .caption = windowCaption,
                                            .icon = rasterisedPicture(u"orvista")},
                                           this);

    auto* area = new QWidget(window);
    setBackColour(*area, QPalette::Window, layout::formBack);
    area->setFixedSize(layout::clientArea.pixels().size());
    window->setCentralWidget(area);
    clientArea_ = area;
    createControls(area);
    createMenus(window);

    // The place is that of the client area; the menu bar lies above it.
    const int menuHeight = window->menuBar()->sizeHint().height();
    const QRect client = layout::clientArea.pixels();
    window->setFixedSize(client.width(), client.height() + menuHeight);
    window->move(client.left(), client.top() - menuHeight);

    mover_ = new WindowMover(area, [this](const QMouseEvent& e) {
        Form_MouseDown(static_cast<int>(e.button()), static_cast<int>(e.modifiers()),
                       static_cast<float>(e.position().x()), static_cast<float>(e.position().y()));
    });
    return window;
}

void Form1::createControls(QWidget* area) {
    Label2 = new QLabel(area);
    Label2->setGeometry(layout::label2.pixels());
    setBackColour(*Label2, QPalette::Window, layout::toolbarBack);

    Command2 = pictureButton(area, layout::command2, "folder", layout::command2Picture,
                             QStringLiteral("Открыть файл теста"));
    Command4 = pictureButton(area, layout::command4, "printer", layout::command4Picture,
                             QStringLiteral("Распечатка результатов"));
    Command6 = pictureButton(area, layout::command6, "info", layout::command6Picture,
                             QStringLiteral("Инфо"));
    Command7 = pictureButton(area, layout::command7, "trefoil", layout::command7Picture,
                             QStringLiteral("Всего доброго..."));
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form1::Command7_Click);

    const QFont textFont = layoutFont(layout::textFont, layout::textPoints);
    Text1 = new WrittenLinesEdit(area);
    Text1->setGeometry(layout::text1.pixels());
    Text1->setFont(textFont);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box stays editable, but the keyboard leaves it as it leaves every other control,
    // and the keys that answer answer here too.
    Text1->setTabChangesFocus(true);
    Text1->installEventFilter(this);
    Text1->setToolTip(QStringLiteral("Отвечайте искренне (за вами не наблюдают)"));
    // A screen reader names the box by this before it reads the question in it.
    Text1->setAccessibleName(QStringLiteral("Вопрос"));
    Text1->setPlainText(notice);
    setBackColour(*Text1, QPalette::Base, layout::formBack);

    Check1 = option(area, layout::check1, textFont, QStringLiteral("вариант ответа 1"));
    Check2 = option(area, layout::check2, textFont, QStringLiteral("Вариант ответа 2"));
    Check3 = option(area, layout::check3, textFont, QStringLiteral("Вариант ответа 3"));

    Command8 = new GraphicalButton(noTestCaption, area);
    Command8->setGeometry(layout::command8.pixels());
    Command8->setFont(layoutFont(layout::command8Font, layout::command8Points, true));
    Command8->setEnabled(false);
    setBackColour(*Command8, QPalette::Button, layout::command8Back);
    connect(Command8, &QPushButton::clicked, this, &Form1::Command8_Click);

    ProgressBar1 = new ProgressStrip(area);
    ProgressBar1->setAccessibleName(QStringLiteral("Ход теста"));
    ProgressBar1->setGeometry(layout::progressBar1.pixels());
    ProgressBar1->setFrameStyle(QFrame::Box | QFrame::Plain);
    ProgressBar1->setLineWidth(1);
    setBackColour(*ProgressBar1, QPalette::Window, QApplication::palette().color(QPalette::Base));

    PicFill = new QWidget(ProgressBar1);
    const QRect inside = ProgressBar1->contentsRect();
    PicFill->setGeometry(QRect(inside.topLeft() + layout::picFill.pixels().topLeft(),
                               layout::picFill.pixels().size())
                             .intersected(inside));
    setBackColour(*PicFill, QPalette::Window, layout::fillBack);
}

void Form1::createMenus(QWidget* window) {
    QMenuBar* bar = static_cast<QMainWindow*>(window)->menuBar();
    // The menus stay in the window even where the desktop offers a global menu bar.
    bar->setNativeMenuBar(false);

    // The access keys (after "&") open the menus from the keyboard, as F10 does.
    openMenuBarOnF10(*bar);
    File = bar->addMenu(QStringLiteral("&Файл"));
    open = File->addAction(QStringLiteral("&Открыть файл теста"));
    end1 = File->addAction(QStringLiteral("&Выход"));
    connect(open, &QAction::triggered, this, &Form1::open_Click);
    connect(end1, &QAction::triggered, this, &Form1::end1_Click);

    ops = bar->addMenu(QStringLiteral("&Опции"));
    sovet = ops->addAction(QStringLiteral("&Показывать совет дня"));
    sovet->setEnabled(false);

    Color = ops->addMenu(QStringLiteral("&Цвета"));
    auto* colours = choiceGroup(Color);
    pink = choice(Color, colours, QStringLiteral("&Розовый"), true);
    Blue = choice(Color, colours, QStringLiteral("&Голубой"), false);
    green = choice(Color, colours, QStringLiteral("&Зеленый"), false);
    connect(pink, &QAction::triggered, this, &Form1::pink_Click);
    connect(Blue, &QAction::triggered, this, &Form1::Blue_Click);
    connect(green, &QAction::triggered, this, &Form1::green_Click);

    size = ops->addMenu(QStringLiteral("&Размер"));
    auto* sizes = choiceGroup(size);
    small = choice(size, sizes, QStringLiteral("&Мелкий"), false);
    mid = choice(size, sizes, QStringLiteral("&Средний"), true);
    big = choice(size, sizes, QStringLiteral("&Большой"), false);
    connect(small, &QAction::triggered, this, &Form1::small_Click);
    connect(mid, &QAction::triggered, this, &Form1::mid_Click);
    connect(big, &QAction::triggered, this, &Form1::big_Click);

    mus = ops->addMenu(QStringLiteral("&Музыка"));
    auto* tunes = choiceGroup(mus);
    off = choice(mus, tunes, QStringLiteral("&Выключить"), true);
    sail = choice(mus, tunes, QStringLiteral("&Sailormoon"), false);
    daleko = choice(mus, tunes, QStringLiteral("&Daleko"), false);
    variete = choice(mus, tunes, QStringLiteral("&Variete"), false);
    connect(off, &QAction::triggered, this, &Form1::off_Click);
    connect(sail, &QAction::triggered, this, &Form1::sail_Click);
    connect(daleko, &QAction::triggered, this, &Form1::daleko_Click);
    connect(variete, &QAction::triggered, this, &Form1::variete_Click);

    help = bar->addAction(QStringLiteral("О &программе..."));
    connect(help, &QAction::triggered, this, &Form1::help_Click);
}

void Form1::Form_Load() {
    state_.startTest();
    if (!guard_.anotherCopyRunning())
        return;
    unload();
    // Also on the terminal, for whoever started the copy from one.
    std::fprintf(stderr, "%s\n", secondCopyText.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Warning, secondCopyTitle, secondCopyText, QMessageBox::Ok);
    box.exec();
    call(endProgram);
}

void Form1::testOpened() {
    state_.startTest();
    if (!Command8)
        return;
    Command8->setEnabled(true);
    Command8->setText(readyCaption);
    // The keyboard waits on the button that starts the test, and a screen reader names it
    // as the window comes back: the test is ready.
    Command8->setFocus(Qt::OtherFocusReason);
}

void Form1::clearQuestionText() {
    if (Text1)
        Text1->clear();
}

void Form1::showPlayerError(const QString& reason) {
    QMessageBox::warning(boxParent(), playerErrorTitle, reason);
}

void Form1::call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

void Form1::Form_MouseDown(int, int, float, float) {
    // Every button and every state of Shift, Ctrl and Alt moves the window.
    if (mover_)
        mover_->startMove();
}

void Form1::Command2_Click() {
    call(showChooser);
}

void Form1::open_Click() {
    call(showChooser);
}

void Form1::Command4_Click() {
    call(showLookup);
}

void Form1::Command6_Click() {
    call(showAbout);
}

void Form1::help_Click() {
    call(showAbout);
}

void Form1::Command7_Click() {
    call(endProgram);
}

void Form1::end1_Click() {
    call(endProgram);
}

void Form1::Command8_Click() {
    Form1TestView view(*this);
    pressCommand8(state_, files_, view);
    if (view.showedScreen() && !view.showedResults())
        announceScreen();
}

void Form1::announceScreen() {
    // The keyboard goes where the answer is given, the first option, and a screen reader
    // hears the question first, as the option's label. A screen with nothing to choose (the
    // wrap-up) is read as it stands.
    for (int number = 1; number <= RecordField::options; ++number) {
        auto* option = qobject_cast<WrappingRadioButton*>(optionButton(*this, number));
        if (option && !option->text().isEmpty()) {
            option->setAnnouncedLabel(Text1);
            focusAndAnnounce(*option);
            return;
        }
    }
    if (Text1)
        focusAndAnnounce(*Text1);
}

TestDisplay Form1::display() const {
    return {clientArea_, Text1, Check1, Check2, Check3, Command8};
}

void Form1::pink_Click() {
    applyColourScheme(display(), ColourScheme::Pink);
    checkOnly(pink);
}

void Form1::Blue_Click() {
    applyColourScheme(display(), ColourScheme::Blue);
    checkOnly(Blue);
}

void Form1::green_Click() {
    applyColourScheme(display(), ColourScheme::Green);
    checkOnly(green);
}

void Form1::small_Click() {
    applyTextSize(display(), TextSize::Small);
    checkOnly(small);
}

void Form1::mid_Click() {
    applyTextSize(display(), TextSize::Mid);
    checkOnly(mid);
}

void Form1::big_Click() {
    applyTextSize(display(), TextSize::Big);
    checkOnly(big);
}

void Form1::off_Click() {
    tuneMenu_.off();
    checkOnly(off);
}

void Form1::sail_Click() {
    tuneMenu_.play(Tune::Sailormoon);
    checkOnly(sail);
}

void Form1::daleko_Click() {
    tuneMenu_.play(Tune::Daleko);
    checkOnly(daleko);
}

void Form1::variete_Click() {
    tuneMenu_.play(Tune::Variete);
    checkOnly(variete);
}

bool Form1::answerByKey(int key) {
    switch (key) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
        if (auto* option =
                qobject_cast<WrappingRadioButton*>(optionButton(*this, key - Qt::Key_0))) {
            // Chosen and focused, so that a screen reader says which option is now selected.
            option->setChecked(true);
            option->setAnnouncedLabel(nullptr);
            focusAndAnnounce(*option);
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Command8 && Command8->isEnabled()) {
            Command8->click();
            return true;
        }
        return false;
    default:
        break;
    }
    return false;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // The type first: a control being destroyed still sends events, and its QPointer may
    // not be read then.
    if (event->type() == QEvent::KeyPress && watched == Text1)
        return answersInQuestionBox(*static_cast<QKeyEvent*>(event)) &&
               answerByKey(static_cast<QKeyEvent*>(event)->key());
    if (watched != window())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys that the control with the focus left unused reach the window.
        return answerByKey(static_cast<QKeyEvent*>(event)->key());
    case QEvent::Close:
        // The window manager's close (Alt+F4) ends the program rather than leave it running
        // with no window to reach it by.
        event->ignore();
        call(endProgram);
        return true;
    default:
        break;
    }
    return false;
}

} // namespace orvista
