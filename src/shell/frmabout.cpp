/*
 * Builds the fixed-size about dialog and closes it again. The dialog is created first because the
 * icon, texts, separator and button become its children, and it is centred last, once its size is
 * set. Places are kept in twips and converted to pixels as each control is positioned. The OK
 * button and the dialog's rejection both end in one slot, which unloads the form.
 */
#include "shell/frmabout.h"

#include "platform/widgets/screencentre.h"
#include "platform/widgets/widgetlook.h"
#include "platform/widgets/windowsetup.h"

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace orvista {

namespace {

// The layout in twips, with its colours and fonts.
using Place = TwipRect;

constexpr int clientWidth = 5730;
constexpr int clientHeight = 3555;
constexpr Place iconPlace{240, 240, 480, 480};
// In pixels, unlike the places around it: at 15 twips to the pixel (96 dpi), 480 twips come to 32.
constexpr int iconPixels = 32;
constexpr Place titlePlace{1080, 0, 4365, 960};
constexpr Place versionPlace{120, 1320, 4485, 225};
// The two lines run from the same point at the same height; the grey one is a little longer.
constexpr int lineLeft = 120;
constexpr int lineTop = 1680;
constexpr int whiteLineRight = 5669;
// Thicknesses are pixels already and reach setGeometry unconverted.
constexpr int whiteLinePixels = 2;
constexpr int greyLineRight = 5684;
constexpr int greyLinePixels = 1;
// This box reaches down to 1920 + 1545 = 3465, past the signature's top at 3240; the signature is
// created later and so lies over it.
constexpr Place disclaimerPlace{240, 1920, 4110, 1545};
constexpr Place signaturePlace{240, 3240, 2775, 255};
constexpr Place okPlace{4440, 3120, 1260, 345};

const QColor background(192, 192, 255);
const QColor titleColour(0, 0, 255);
const QColor disclaimerColour(0, 0, 0);
const QColor whiteLineColour(255, 255, 255);
const QColor greyLineColour(128, 128, 128);

constexpr double titlePoints = 20.25;
constexpr double disclaimerPoints = 9.75;

const char* const iconPath = ":/icons/orvista.svg";

// Both ends are converted before subtracting, so the line stops at the pixel twips(right) gives,
// however the conversion rounds.
QWidget* makeLine(QWidget* parent, int right, int thickness, const QColor& colour) {
    auto line = new QWidget(parent);
    line->setGeometry(twips(lineLeft), twips(lineTop), twips(right) - twips(lineLeft), thickness);
    setBackColour(*line, QPalette::Window, colour);
    return line;
}

} // namespace

QWidget* frmAbout::buildWindow() {
    QDialog* dialog = createDialog();
    createIcon(dialog);
    createTexts(dialog);
    createSeparator(dialog);
    createOkButton(dialog);
    centreOnScreen(*dialog);
    return dialog;
}

QDialog* frmAbout::createDialog() {
    // A dialog gets no taskbar button of its own and no minimise or maximise button, and it
    // stands over the window it is opened from.
    QDialog* dialog =
        makeWindow<QDialog>({.frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint,
                             .caption = QStringLiteral("О программе"),
                             .icon = QIcon(QString::fromLatin1(iconPath)),
                             .back = background});
    // Qt's widget size leaves out the frame and title bar, so the client measures fit directly.
    dialog->setFixedSize(twips(clientWidth), twips(clientHeight));
    // Esc and the close box reject the dialog, which does what the OK button does.
    connect(dialog, &QDialog::rejected, this, &frmAbout::cmdOK_Click);
    return dialog;
}

void frmAbout::createIcon(QWidget* dialog) {
    // The dialog owns the label; the QPointer turns null by itself when the dialog is destroyed.
    picIcon = new QLabel(dialog);
    const QPixmap picture =
        QIcon(QString::fromLatin1(iconPath)).pixmap(QSize(iconPixels, iconPixels));
    picIcon->setPixmap(picture);
    // Only the corner comes from iconPlace. On a scaled screen the pixmap can hold more than 32
    // device pixels a side, so its device-independent size is used; a null pixmap still leaves a
    // 32 by 32 label.
    picIcon->setGeometry(QRect(iconPlace.pixels().topLeft(),
                               picture.isNull() ? QSize(iconPixels, iconPixels)
                                                : picture.deviceIndependentSize().toSize()));
}

void frmAbout::createTexts(QWidget* dialog) {
    lblTitle = makeLabel(dialog, QStringLiteral("Orvista — тесты"), titlePlace);
    lblTitle->setFont(layoutFont(serifFamilies, titlePoints, true, QFont::Serif));
    setTextColour(*lblTitle, titleColour);

    lblVersion = makeLabel(dialog, QStringLiteral("Версия 5.0"), versionPlace);

    lblDisclaimer =
        makeLabel(dialog,
                  QStringLiteral("Программа проводит психологические тесты по файлам специального "
                                 "формата. Такие файлы всегда можно найти по адресу\n"
                                 "https://orvista.example.org/tests"),
                  disclaimerPlace);
    lblDisclaimer->setFont(layoutFont(sansSerifFamilies, disclaimerPoints));
    setTextColour(*lblDisclaimer, disclaimerColour);

    Label1 = makeLabel(dialog, QStringLiteral("(команда Orvista)"), signaturePlace);
}

void frmAbout::createSeparator(QWidget* dialog) {
    Line1[0] = makeLine(dialog, whiteLineRight, whiteLinePixels, whiteLineColour);
    Line1[1] = makeLine(dialog, greyLineRight, greyLinePixels, greyLineColour);
    // Grey must cover the first of the white line's two pixel rows, leaving the second visible
    // below it. Were white on top, only grey's longer right end would show.
    Line1[1]->raise();
}

void frmAbout::createOkButton(QWidget* dialog) {
    cmdOK = new QPushButton(QStringLiteral("OK"), dialog);
    cmdOK->setGeometry(okPlace.pixels());
    // This is what lets Enter press the button.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
}

void frmAbout::cmdOK_Click() {
    unload();
}

} // namespace orvista
