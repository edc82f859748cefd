// The colour schemes and text sizes on a display built like the main window's: the five
// controls the choices touch, plus a toolbar strip, a progress strip and a menu bar that
// they must leave alone. Colours are read from what the widgets paint.

#include "shell/appearance.h"

#include "platform/widgets/widgetlook.h"

#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace orvista;

namespace {

const QColor loadBack(255, 224, 192);
const QColor loadButton(255, 128, 128);
const QColor toolbarOrange(255, 128, 0);

QColor pixelAt(QWidget* widget, QPoint point) {
    return widget->grab().toImage().pixelColor(point);
}

// A point of the control's surface that no text, mark or border covers.
QPoint surfacePoint(QWidget* control) {
    return {control->width() - 6, control->height() / 2};
}

struct MainDisplay {
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QMenuBar* menuBar = nullptr;
    QLabel* label2 = nullptr;
    QWidget* progressBar1 = nullptr;
    QLabel* label = nullptr;
    TestDisplay controls;

    MainDisplay() {
        QWidget* window = form.get();
        window->setObjectName("Form1");
        window->resize(458, 330);
        menuBar = new QMenuBar(window);
        menuBar->addMenu("Файл");
        menuBar->setGeometry(0, 0, 458, 20);
        label2 = new QLabel(window);
        label2->setGeometry(0, 20, 457, 41);
        label2->setAutoFillBackground(true);
        QPalette orange = label2->palette();
        orange.setColor(QPalette::Window, toolbarOrange);
        label2->setPalette(orange);
        label = new QLabel("Подпись", window);
        label->setGeometry(0, 60, 60, 20);

        const QFont textFont("MS Sans Serif", 12);
        auto text1 = new QPlainTextEdit("Вопрос", window);
        text1->setGeometry(0, 80, 457, 65);
        text1->setFont(textFont);
        controls.text1 = text1;
        std::array<QRadioButton*, 3> checks{};
        for (int i = 0; i < 3; ++i) {
            checks[i] = new QRadioButton(QString("вариант %1").arg(i + 1), window);
            checks[i]->setGeometry(0, 144 + 48 * i, 457, 49);
            checks[i]->setFont(textFont);
        }
        controls.check1 = checks[0];
        controls.check2 = checks[1];
        controls.check3 = checks[2];
        auto command8 = new QPushButton("Откройте файл теста", window);
        command8->setGeometry(0, 288, 457, 41);
        QFont buttonFont("Tahoma");
        buttonFont.setPointSizeF(20.25);
        buttonFont.setBold(true);
        command8->setFont(buttonFont);
        command8->setEnabled(false);
        controls.command8 = command8;
        // The progress strip shows the system's window colour, which it only inherits.
        progressBar1 = new QWidget(window);
        progressBar1->setGeometry(0, 329, 457, 1);
        progressBar1->setAutoFillBackground(true);
        controls.form = window;

        // The colours of the load, given as the main window gives them.
        setBackColour(*window, QPalette::Window, loadBack);
        setBackColour(*text1, QPalette::Base, loadBack);
        for (QRadioButton* check : checks)
            setBackColour(*check, check->backgroundRole(), loadBack);
        setBackColour(*command8, QPalette::Button, loadButton);
    }

    std::array<QWidget*, 4> backControls() const {
        return {controls.text1->viewport(), controls.check1, controls.check2, controls.check3};
    }
};

} // namespace

Q_DECLARE_METATYPE(ColourScheme)
Q_DECLARE_METATYPE(TextSize)

class AppearanceTest : public QObject {
    Q_OBJECT
private slots:
    void colourSchemes_data();
    void colourSchemes();
    void buttonKeepsItsLook();
    void textSizes_data();
    void textSizes();
};

void AppearanceTest::colourSchemes_data() {
    QTest::addColumn<ColourScheme>("scheme");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("button");
    // Pink is checked at load, yet choosing it first thing leaves the load look.
    QTest::newRow("pink first thing")
        << ColourScheme::Pink << QColor(255, 192, 192) << QColor(255, 128, 128);
    QTest::newRow("blue") << ColourScheme::Blue << QColor(192, 192, 255) << QColor(128, 128, 255);
    QTest::newRow("green") << ColourScheme::Green << QColor(192, 255, 192) << QColor(0, 255, 0);
}

void AppearanceTest::colourSchemes() {
    QFETCH(ColourScheme, scheme);
    QFETCH(QColor, back);
    QFETCH(QColor, button);
    MainDisplay display;
    QWidget* form = display.controls.form;
    const QPoint freeColumn(form->width() - 1, 200);
    const QPoint menuPoint(display.menuBar->width() - 3, display.menuBar->height() / 2);
    const QColor menuBefore = pixelAt(display.menuBar, menuPoint);
    const QColor progressBefore = pixelAt(display.progressBar1, {5, 0});
    const QColor labelBefore = pixelAt(display.label, {50, 10});
    QCOMPARE(pixelAt(form, freeColumn), loadBack);

    applyColourScheme(display.controls, scheme);

    QCOMPARE(pixelAt(form, freeColumn), back);
    for (QWidget* control : display.backControls())
        QCOMPARE(pixelAt(control, surfacePoint(control)), back);
    // The button is disabled, as at load: the scheme applies all the same.
    QPushButton* command8 = display.controls.command8;
    QCOMPARE(command8->palette().color(QPalette::Button), button);

    QCOMPARE(pixelAt(display.label2, {5, 5}), toolbarOrange);
    QCOMPARE(pixelAt(display.progressBar1, {5, 0}), progressBefore);
    QCOMPARE(pixelAt(display.menuBar, menuPoint), menuBefore);
    QCOMPARE(pixelAt(display.label, {50, 10}), labelBefore);
}

// The big button keeps its font and still looks disabled until a test is opened.
void AppearanceTest::buttonKeepsItsLook() {
    MainDisplay display;
    QPushButton* command8 = display.controls.command8;
    applyColourScheme(display.controls, ColourScheme::Green);
    command8->ensurePolished();
    QCOMPARE(command8->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(command8->font().pointSizeF(), 20.25);
    QVERIFY(command8->font().bold());

    // Darkest pixel of the caption: grey while disabled, dark once enabled.
    auto darkest = [command8] {
        const QImage image = command8->grab().toImage();
        int value = 255;
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                value = std::min(value, image.pixelColor(x, y).value());
        return value;
    };
    const int disabled = darkest();
    command8->setEnabled(true);
    const int enabled = darkest();
    QVERIFY2(enabled + 60 < disabled, qPrintable(QString("%1 %2").arg(enabled).arg(disabled)));
}

void AppearanceTest::textSizes_data() {
    QTest::addColumn<TextSize>("size");
    QTest::addColumn<int>("points");
    QTest::newRow("small") << TextSize::Small << 8;
    // Mid is checked at load, yet choosing it first thing makes the text smaller.
    QTest::newRow("mid first thing") << TextSize::Mid << 10;
    // Big is the load size: only the check mark moves.
    QTest::newRow("big") << TextSize::Big << 12;
}

void AppearanceTest::textSizes() {
    QFETCH(TextSize, size);
    QFETCH(int, points);
    MainDisplay display;
    const QFont labelFont = display.label->font();
    const QFont buttonFont = display.controls.command8->font();

    applyTextSize(display.controls, size);

    const TestDisplay& c = display.controls;
    for (QWidget* control : {static_cast<QWidget*>(c.text1), static_cast<QWidget*>(c.check1),
                             static_cast<QWidget*>(c.check2), static_cast<QWidget*>(c.check3)}) {
        QCOMPARE(control->font().pointSize(), points);
        QCOMPARE(control->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(control->font().weight(), QFont::Normal);
    }
    QCOMPARE(c.text1->document()->defaultFont().pointSize(), points);
    QCOMPARE(c.command8->font(), buttonFont);
    QCOMPARE(display.label->font(), labelFont);
}

QTEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
