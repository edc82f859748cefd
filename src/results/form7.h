#pragma once
// Form7, the lookup window: asks for the tested person's name, shows the result saved
// under that name and prints it; says so when there is no such result.

#include "platform/widgets/form.h"

#include <QPointer>

class QLabel;
class QScrollArea;

namespace orvista {

class SequentialFiles;
class WindowPrinter;

class Form7 : public Form {
    Q_OBJECT
public:
    Form7(SequentialFiles& files, WindowPrinter& printer, QObject* parent = nullptr);

    // Controls under the window's own names for them; null while unloaded.
    QPointer<QLabel> Label1;
    QPointer<QLabel> Label2;
    QPointer<QScrollArea> label2Area; // lets a long result be read whole

protected:
    QWidget* buildWindow() override;
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SequentialFiles& files_;
    WindowPrinter& printer_;
};

} // namespace orvista
