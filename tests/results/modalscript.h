#pragma once
// Answers the modal boxes a window opens while a test drives it. Each step waits until a
// modal box is up, notes what it showed and answers it; a box that no step was left for is
// noted and rejected, so a test never hangs on a box it did not expect.

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace orvista::testsupport {

struct SeenBox {
    QString kind; // "input", "message" or the class of any other dialog
    QString title;
    QString text;  // an input box's prompt or a message box's text
    QString entry; // an input box's entry as it came up
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

class ModalScript : public QObject {
public:
    enum class Answer { Accept, Cancel, Return };
    struct Step {
        Answer answer = Answer::Accept;
        std::optional<QString> entry; // typed into an input box before accepting
        std::optional<QMessageBox::StandardButton> button; // pressed on a message box
    };

    static Step type(const QString& text) { return {Answer::Accept, text, std::nullopt}; }
    static Step accept() { return {Answer::Accept, std::nullopt, std::nullopt}; }
    static Step cancel() { return {Answer::Cancel, std::nullopt, std::nullopt}; }
    static Step press(QMessageBox::StandardButton button) {
        return {Answer::Accept, std::nullopt, button};
    }
    // The Return key, which presses the box's default button.
    static Step pressReturn() { return {Answer::Return, std::nullopt, std::nullopt}; }

    explicit ModalScript(QList<Step> steps = {}) : steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
        timer_.start(pollMs);
    }

    const QList<SeenBox>& seen() const { return seen_; }
    // Boxes that came up when no step was left for them.
    int unexpected() const { return unexpected_; }
    bool allAnswered() const { return steps_.isEmpty(); }

private:
    static constexpr int pollMs = 10;

    void poll() {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == answered_)
            return;
        answered_ = box;
        seen_ << describe(box);
        if (steps_.isEmpty()) {
            ++unexpected_;
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
            return;
        }
        answer(box, steps_.takeFirst());
    }

    static SeenBox describe(QWidget* box) {
        SeenBox seen;
        seen.title = box->windowTitle();
        if (auto* input = qobject_cast<QInputDialog*>(box)) {
            seen.kind = QStringLiteral("input");
            seen.text = input->labelText();
            seen.entry = input->textValue();
        } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
            seen.kind = QStringLiteral("message");
            seen.text = message->text();
            seen.icon = message->icon();
            seen.buttons = message->standardButtons();
        } else {
            seen.kind = QString::fromLatin1(box->metaObject()->className());
        }
        return seen;
    }

    static void answer(QWidget* box, const Step& step) {
        if (auto* input = qobject_cast<QInputDialog*>(box); input && step.entry)
            input->setTextValue(*step.entry);
        if (step.answer == Answer::Return) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        // Press the box's own button, as the user would.
        QAbstractButton* button = nullptr;
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            if (step.button)
                button = message->button(*step.button);
            else
                button = step.answer == Answer::Accept ? message->button(QMessageBox::Ok)
                                                       : message->escapeButton();
        } else if (auto* buttons = box->findChild<QDialogButtonBox*>()) {
            button = buttons->button(step.answer == Answer::Accept ? QDialogButtonBox::Ok
                                                                   : QDialogButtonBox::Cancel);
        }
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->reject();
    }

    QTimer timer_;
    QList<Step> steps_;
    QList<SeenBox> seen_;
    QPointer<QWidget> answered_;
    int unexpected_ = 0;
};

} // namespace orvista::testsupport
