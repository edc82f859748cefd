#include "results/form7.h"

#include "platform/print/printjob.h"
#include "platform/print/windowprinter.h"
#include "platform/widgets/windowsetup.h"
#include "results/notprinted.h"
#include "results/resultfile.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <algorithm>

namespace orvista {

namespace {

// The layout in twips: the window on the screen, the labels within it.
constexpr TwipRect windowPlace{5220, 1860, 4680, 3195};
constexpr TwipRect label1Place{480, 0, 3735, 255};
constexpr TwipRect label2Place{0, 360, 4695, 2895};

// The layout's type size, for which Label1's caption is sized; Label2 is large.
constexpr int layoutPointSize = 8;
constexpr int label2Points = 14;

const QString iconPath = QStringLiteral(":/icons/orvista.svg");
const QString defaultName = QStringLiteral("?");
// What Label2 says until a result is read into it.
const QString label2Caption = QStringLiteral("Неправильно указано имя");

} // namespace

Form7::Form7(SequentialFiles& files, WindowPrinter& printer, QObject* parent)
    : Form(parent), files_(files), printer_(printer) {}

QWidget* Form7::buildWindow() {
    QWidget* window = makeWindow<QWidget>({.frame = Qt::Window,
                                           .caption = QStringLiteral("Распечатушка"),
                                           .icon = QIcon(iconPath),
                                           .pointSize = layoutPointSize},
                                          this);
    window->setGeometry(windowPlace.pixels());

    // The system's window colours are those of a text area (Base and Text), not the
    // grey of dialogs.
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Text));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("посетите мой сайт для получения новых тетов"), window);
    // Sized for the type it was laid out in; a wider screen font must not cut it off.
    QRect label1 = label1Place.pixels();
    label1.setWidth(std::max(label1.width(), Label1->sizeHint().width()));
    Label1->setGeometry(label1);

    label2Area = new QScrollArea(window);
    label2Area->setGeometry(label2Place.pixels());
    label2Area->setFrameShape(QFrame::NoFrame);
    label2Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    label2Area->setWidgetResizable(true);

    Label2 = new QLabel(label2Caption);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont large = Label2->font();
    large.setPointSize(label2Points);
    Label2->setFont(large);
    label2Area->setWidget(Label2);
    return window;
}

void Form7::Form_Load() {
    bool accepted = false;
    // "4" is the title the program's input boxes have always carried.
    const QString name =
        QInputDialog::getText(boxParent(), QStringLiteral("4"),
                              QStringLiteral("Укажите имя человека проходившего тестирование"),
                              QLineEdit::Normal, defaultName, &accepted);

    // The default "?" accepted as it stands names nobody.
    const std::optional<QString> text =
        accepted && name != defaultName ? ResultFile::lookUp(files_, name) : std::nullopt;
    const QString title = QApplication::applicationDisplayName();
    if (!text) {
        QMessageBox box(QMessageBox::NoIcon, title,
                        QStringLiteral("такого файла нет. возможно этот человек не проходил "
                                       "тестирование"),
                        QMessageBox::Ok, boxParent());
        box.exec();
        return;
    }

    Label2->setText(*text);
    // The answer comes once the print service has given it, to this window or, closed by
    // then, to none.
    connect(printer_.printText(*text), &PrintJob::answered, this,
            [this, title](const QString& error) {
                if (!error.isEmpty())
                    QMessageBox::warning(boxParent(), title, notPrintedMessage(error));
            });
}

bool Form7::eventFilter(QObject* watched, QEvent* event) {
    // Closing the window unloads it, so the next show asks for a name again.
    if (watched == window() && event->type() == QEvent::Close)
        unload();
    return Form::eventFilter(watched, event);
}

} // namespace orvista
