#pragma once
// The main window: the test display that the big button's press drives, the toolbar and
// the menus. It meets the other windows only through its hooks, which Program wires.

#include "app/progressstrip.h"
#include "platform/widgets/form.h"
#include "platform/widgets/windowmover.h"
#include "runner/teststate.h"
#include "shell/tunemenu.h"

#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvista {

class InstanceGuard;
class MediaCommands;
class SequentialFiles;
struct TestDisplay;

class Form1 : public Form {
    Q_OBJECT
public:
    // The tunes are looked up in programFolder.
    Form1(SequentialFiles& files, MediaCommands& media, const InstanceGuard& guard,
          const QString& programFolder, QObject* parent = nullptr);
    ~Form1() override;

    // The chooser has opened a test under number 1: the big button is enabled with its
    // starting caption, and the new test starts from no records and no score.
    void testOpened();
    // The results window's load step empties the question box.
    void clearQuestionText();
    // A tune command that failed: the player's box, with its reason, over this window.
    void showPlayerError(const QString& reason);

    TestState& testState() { return state_; }

    // Hooks to the other windows; each may be left empty.
    std::function<void()> showChooser;
    std::function<void()> showLookup;
    std::function<void()> showAbout;
    // Called by the press's closing step, once the result text is on the clipboard.
    std::function<void()> showResults;
    // Ends the program at once; the handler that calls it returns right after.
    std::function<void()> endProgram;

    QPointer<QLabel> Label2;
    QPointer<QPushButton> Command2;
    QPointer<QPushButton> Command4;
    QPointer<QPushButton> Command6;
    QPointer<QPushButton> Command7;
    QPointer<QPlainTextEdit> Text1;
    QPointer<QRadioButton> Check1;
    QPointer<QRadioButton> Check2;
    QPointer<QRadioButton> Check3;
    QPointer<QPushButton> Command8;
    QPointer<ProgressStrip> ProgressBar1;
    QPointer<QWidget> PicFill;

    QPointer<QMenu> File;
    QPointer<QAction> open;
    QPointer<QAction> end1;
    QPointer<QMenu> ops;
    QPointer<QAction> sovet;
    QPointer<QMenu> Color;
    QPointer<QAction> pink;
    QPointer<QAction> Blue;
    QPointer<QAction> green;
    QPointer<QMenu> size;
    QPointer<QAction> small;
    QPointer<QAction> mid;
    QPointer<QAction> big;
    QPointer<QMenu> mus;
    QPointer<QAction> off;
    QPointer<QAction> sail;
    QPointer<QAction> daleko;
    QPointer<QAction> variete;
    QPointer<QAction> help;

public slots:
    void Form_MouseDown(int button, int shift, float x, float y);
    void Command2_Click();
    void open_Click();
    void Command4_Click();
    void Command6_Click();
    void help_Click();
    void Command7_Click();
    void end1_Click();
    void Command8_Click();
    void pink_Click();
    void Blue_Click();
    void green_Click();
    void small_Click();
    void mid_Click();
    void big_Click();
    void off_Click();
    void sail_Click();
    void daleko_Click();
    void variete_Click();

protected:
    QWidget* buildWindow() override;
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls(QWidget* area);
    void createMenus(QWidget* window);
    TestDisplay display() const;
    bool answerByKey(int key);
    // After a press that showed a question or the wrap-up.
    void announceScreen();
    static void call(const std::function<void()>& hook);

    SequentialFiles& files_;
    const InstanceGuard& guard_;
    TestState state_;
    TuneMenu tuneMenu_;
    QPointer<QWidget> clientArea_;
    QPointer<WindowMover> mover_;
};

} // namespace orvista
