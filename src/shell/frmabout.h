#pragma once
// The about box: the product's title, its version and what the program does. Its texts are
// fixed; it holds no state, and each show after an unload builds it afresh.

#include "platform/widgets/form.h"

#include <QPointer>
#include <array>

class QDialog;
class QLabel;
class QPushButton;

namespace orvista {

class frmAbout : public Form {
    Q_OBJECT
public:
    explicit frmAbout(QObject* parent = nullptr) : Form(parent) {}

    QPointer<QLabel> picIcon;
    QPointer<QLabel> lblTitle;
    QPointer<QLabel> lblVersion;
    // One etched separator: a white line two pixels wide under a grey one at the same height.
    std::array<QPointer<QWidget>, 2> Line1;
    QPointer<QLabel> lblDisclaimer;
    QPointer<QLabel> Label1;
    QPointer<QPushButton> cmdOK;

public slots:
    // Enter, Esc and the close box end here too.
    void cmdOK_Click();

protected:
    QWidget* buildWindow() override;

private:
    QDialog* createDialog();
    void createIcon(QWidget* dialog);
    void createTexts(QWidget* dialog);
    void createSeparator(QWidget* dialog);
    void createOkButton(QWidget* dialog);
};

} // namespace orvista
