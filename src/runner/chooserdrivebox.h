#pragma once
// The chooser's drive list: a combo box that tells its owner before it drops down, so a
// volume mounted since the window opened is offered.

#include <QComboBox>

namespace orvista {

class ChooserDriveBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override;

signals:
    void aboutToShowPopup();
};

} // namespace orvista
