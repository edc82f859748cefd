// A second reference for start-up: Orvista's main window built in bare Qt, with the same
// controls, places, colours, fonts, pictures and menus, and nothing else (no program object,
// no single-copy lock, no hooks). Against the floor it shows what the window's content costs
// by itself; against it, Orvista shows what its own code adds.

#include "app/firstframequit.h"
#include "app/form1layout.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>

namespace {

namespace layout = orvista::form1layout;

// The path is joined by the compiler, so ORVISTA_SOURCE_DIR has to be a string literal. The
// pictures are read from the source tree while the program runs, so that tree must still be in
// place.
const QString iconFolder = QStringLiteral(ORVISTA_SOURCE_DIR "/src/resources/icons/");

void setBack(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    // With no colour group named, the role is set for the active, inactive and disabled states
    // alike, so command8 keeps its colour although it is disabled.
    palette.setColor(role, colour);
    widget->setPalette(palette);
    // Without autofill a plain child widget leaves its background unpainted and its parent shows
    // through.
    widget->setAutoFillBackground(true);
}

// The whole list is set first, so Qt can still choose a substitute when none of the families is
// installed. Otherwise the first installed one in list order wins: for A, B, C with B and C
// installed, the loop stops at B. Case is ignored in the match.
QFont fontOf(const QStringList& families, double points, bool bold) {
    const QStringList installed = QFontDatabase::families();
    QFont font;
    font.setFamilies(families);
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void pictureButton(QWidget* area, const layout::Place& place, const char* icon, QSize size) {
    auto* button = new QPushButton(area);
    button->setGeometry(place.pixels());
    button->setIcon(QIcon(iconFolder + QLatin1String(icon)));
    button->setIconSize(size);
    setBack(button, QPalette::Button, layout::toolbarBack);
}

// The entries can be ticked but none starts ticked, and no action group ties them, so ticking one
// leaves the others as they are.
void choices(QMenu* menu, const QStringList& captions) {
    for (const QString& caption : captions)
        menu->addAction(caption)->setCheckable(true);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // installTranslator keeps just the pointer, so the translator has to live until exec has
    // returned. If the load fails, Qt's own texts stay untranslated and the start goes on.
    QTranslator qtTranslation;
    if (qtTranslation.load(QStringLiteral("qtbase_ru"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    // Declared after app, the window and the children it owns are destroyed before QApplication,
    // as Qt requires of widgets.
    QMainWindow window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setWindowIcon(QIcon(iconFolder + QStringLiteral("orvista.svg")));
    auto* area = new QWidget(&window);
    setBack(area, QPalette::Window, layout::formBack);
    // The size is fixed on the content and not on the window, so the main window's layout adds the
    // menu bar's height to it.
    area->setFixedSize(layout::clientArea.pixels().size());
    window.setCentralWidget(area);

    // Siblings made later are stacked above earlier ones, so this label must come before the
    // buttons to stay beneath them where they overlap.
    auto* label2 = new QLabel(area);
    label2->setGeometry(layout::label2.pixels());
    setBack(label2, QPalette::Window, layout::toolbarBack);
    pictureButton(area, layout::command2, "folder.svg", layout::command2Picture);
    pictureButton(area, layout::command4, "printer.svg", layout::command4Picture);
    pictureButton(area, layout::command6, "info.svg", layout::command6Picture);
    pictureButton(area, layout::command7, "trefoil.svg", layout::command7Picture);

    const QFont textFont = fontOf(layout::textFont, layout::textPoints, false);
    auto* text1 = new QPlainTextEdit(area);
    text1->setGeometry(layout::text1.pixels());
    text1->setFont(textFont);
    text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1->setPlainText(QStringLiteral("Тест Вы можете скачать новейшие версии теста, а так \r\n"
                                       "же файлы для проведения дополнительных тестов с \r\n"
                                       "https://orvista.example.org/tests\r\n"));
    // A text edit paints its page with the Base role; Window would not colour it.
    setBack(text1, QPalette::Base, layout::formBack);
    for (const layout::Place& place : {layout::check1, layout::check2, layout::check3}) {
        auto* option = new QRadioButton(area);
        option->setGeometry(place.pixels());
        option->setFont(textFont);
        // The role is asked of the button, so the colour goes to the one autofill paints with. As
        // children of one parent the three options exclude each other by Qt's default.
        setBack(option, option->backgroundRole(), layout::formBack);
    }
    auto* command8 = new QPushButton(QStringLiteral("Откройте файл теста"), area);
    command8->setGeometry(layout::command8.pixels());
    command8->setFont(fontOf(layout::command8Font, layout::command8Points, true));
    command8->setEnabled(false);
    setBack(command8, QPalette::Button, layout::command8Back);
    auto* progress = new QFrame(area);
    progress->setGeometry(layout::progressBar1.pixels());
    progress->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* fill = new QWidget(progress);
    // A child's coordinates start at the outer corner of the frame, while this place is counted
    // from inside its border: with a border of 1 pixel, (0, 0) becomes (1, 1). The frame style
    // must be set before this, since contentsRect depends on it.
    fill->setGeometry(layout::picFill.pixels().translated(progress->contentsRect().topLeft()));
    setBack(fill, QPalette::Window, layout::fillBack);

    QMenuBar* bar = window.menuBar();
    // Keeps the bar inside the window, and so in its first frame, on desktops that would show it
    // elsewhere.
    bar->setNativeMenuBar(false);
    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    file->addAction(QStringLiteral("Открыть файл теста"));
    file->addAction(QStringLiteral("Выход"));
    QMenu* options = bar->addMenu(QStringLiteral("Опции"));
    options->addAction(QStringLiteral("Показывать совет дня"))->setEnabled(false);
    choices(options->addMenu(QStringLiteral("Цвета")),
            {QStringLiteral("Розовый"), QStringLiteral("Голубой"), QStringLiteral("Зеленый")});
    choices(options->addMenu(QStringLiteral("Размер")),
            {QStringLiteral("Мелкий"), QStringLiteral("Средний"), QStringLiteral("Большой")});
    choices(options->addMenu(QStringLiteral("Музыка")),
            {QStringLiteral("Выключить"), QStringLiteral("Sailormoon"), QStringLiteral("Daleko"),
             QStringLiteral("Variete")});
    bar->addAction(QStringLiteral("О программе..."));

    window.show();
    // This has to come before exec, which does not return until the program ends. In the runs of
    // startup.cpp, quitting on the first frame is what closes the timed span.
    orvista::quitAfterFirstFrameIfAsked(&window);
    return app.exec();
}
