#pragma once
// Answers the real modal boxes (QInputDialog, QMessageBox) that come up while a test drives
// the program: queue the answers, then read back what every box showed.
//
// A box shows up only inside its own event loop, so a timer looks for it every few
// milliseconds. Each box takes the next queued answer: text typed into an input box, then a
// button pressed with the mouse, as the user would. A box that finds no answer left is noted
// as unexpected and closed with its Escape button, so a test never hangs on a box.
//
//     ModalBoxes boxes({ModalBoxes::type("Иванов"), ModalBoxes::accept()});
//     QTest::mouseClick(form.Command3, Qt::LeftButton);
//     QCOMPARE(boxes.seen().at(0).text, QStringLiteral("Введите имя файла"));

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QMetaType>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <optional>

namespace orvista::testsupport {

// What one box showed when it came up.
struct SeenBox {
    enum class Kind { Input, Message, Other };
    Kind kind = Kind::Other;
    QString className; // of the box's widget, for the other kinds
    QString title;
    QString text;  // an input box's prompt or a message box's text
    QString entry; // an input box's entry as it came up
    QString over;  // the title of the window it stands over (its transient parent), if any
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// How one box is answered: the text typed into an input box, if any, then the button.
struct BoxAnswer {
    std::optional<QString> typed;
    QDialogButtonBox::StandardButton button = QDialogButtonBox::Ok;
    // The Return key instead of a button: what the box takes for its default.
    bool returnKey = false;
};

class ModalBoxes : public QObject {
public:
    // Types the text into the input box, then presses OK.
    static BoxAnswer type(const QString& text) { return {text, QDialogButtonBox::Ok}; }
    // Presses OK on the box as it came up.
    static BoxAnswer accept() { return {std::nullopt, QDialogButtonBox::Ok}; }
    // Presses Cancel, or what the box takes for Escape where it has no Cancel.
    static BoxAnswer cancel() { return {std::nullopt, QDialogButtonBox::Cancel}; }
    static BoxAnswer press(QDialogButtonBox::StandardButton button) {
        return {std::nullopt, button};
    }
    static BoxAnswer press(QMessageBox::StandardButton button) {
        return press(static_cast<QDialogButtonBox::StandardButton>(button));
    }
    // The Return key, which presses the box's default button.
    static BoxAnswer pressReturn() { return {std::nullopt, QDialogButtonBox::NoButton, true}; }

    explicit ModalBoxes(QList<BoxAnswer> answers = {}) : answers_(std::move(answers)) {
        connect(&timer_, &QTimer::timeout, this, &ModalBoxes::look);
        timer_.start(pollMs);
    }

    // The answer for the box after those already queued.
    void queue(const BoxAnswer& answer) { answers_ << answer; }

    // Every box that came up, in order, answered or not.
    const QList<SeenBox>& seen() const { return seen_; }
    // The texts of the message boxes among them.
    QStringList messages() const {
        QStringList texts;
        for (const SeenBox& box : seen_)
            if (box.kind == SeenBox::Kind::Message)
                texts << box.text;
        return texts;
    }
    // Boxes that came up when no answer was left for them.
    int unexpected() const { return unexpected_; }
    bool allAnswered() const { return answers_.isEmpty(); }

private:
    static constexpr int pollMs = 10;

    void look() {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == answered_)
            return;
        answered_ = box;
        seen_ << describe(box);
        if (answers_.isEmpty()) {
            ++unexpected_;
            escape(box);
            return;
        }
        answer(box, answers_.takeFirst());
    }

    static SeenBox describe(QWidget* box) {
        SeenBox seen;
        seen.className = QString::fromLatin1(box->metaObject()->className());
        seen.title = box->windowTitle();
        if (const QWindow* window = box->windowHandle(); window && window->transientParent())
            seen.over = window->transientParent()->title();
        if (auto* input = qobject_cast<QInputDialog*>(box)) {
            seen.kind = SeenBox::Kind::Input;
            seen.text = input->labelText();
            seen.entry = input->textValue();
        } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
            seen.kind = SeenBox::Kind::Message;
            seen.text = message->text();
            seen.icon = message->icon();
            seen.buttons = message->standardButtons();
        }
        return seen;
    }

    static void answer(QWidget* box, const BoxAnswer& answer) {
        if (auto* input = qobject_cast<QInputDialog*>(box); input && answer.typed)
            input->setTextValue(*answer.typed);
        if (answer.returnKey) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        // A message box keeps its buttons in a button box of its own as well.
        QAbstractButton* button = nullptr;
        if (auto* buttons = box->findChild<QDialogButtonBox*>())
            button = buttons->button(answer.button);
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            escape(box);
    }

    static void escape(QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box); message && message->escapeButton())
            QTest::mouseClick(message->escapeButton(), Qt::LeftButton);
        else if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->reject();
    }

    QTimer timer_;
    QList<BoxAnswer> answers_;
    QList<SeenBox> seen_;
    QPointer<QWidget> answered_;
    int unexpected_ = 0;
};

} // namespace orvista::testsupport

Q_DECLARE_METATYPE(orvista::testsupport::BoxAnswer)
