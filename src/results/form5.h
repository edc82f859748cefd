#pragma once
// Form5, the results window: shows the result text that the runner left on the clipboard,
// lets the user change its font, save it under the tested person's name, print the window,
// go on to the next test or quit.

#include "platform/widgets/form.h"
#include "testfile/resultoutcome.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace orvista {

class SequentialFiles;
class WindowPrinter;

class Form5 : public Form {
    Q_OBJECT
public:
    Form5(SequentialFiles& files, WindowPrinter& printer, QObject* parent = nullptr);

    // How the window reaches the others; app/ wires them, an unset hook does nothing.
    std::function<void()> clearMainText; // empty the main window's question box
    std::function<void()> reloadMain;    // unload the main window and show it again
    std::function<void()> showChooser;   // show the test chooser
    std::function<void()> unloadMain;    // unload the main window
    std::function<void()> endProgram;    // end the program at once

    // What the test came to, handed over with each show. Like the text on the clipboard, the
    // window takes it when it loads: shown again while loaded, it keeps the earlier one.
    void handOver(const ResultOutcome& outcome) { offered_ = outcome; }

    // Controls and menus, under the window's own names for them; null while unloaded.
    QPointer<QWidget> insideArea; // below the menu bar: what Print puts on paper
    QPointer<QPushButton> Command3;
    QPointer<QPushButton> Command1;
    QPointer<QPushButton> Command4;
    QPointer<QPushButton> Command2;
    QPointer<QPlainTextEdit> Text1;

    QPointer<QMenu> mnuEdit;
    QPointer<QAction> mnuEditSelectAll;
    QPointer<QAction> mnuEditCut;
    QPointer<QAction> mnuEditCopy;
    QPointer<QAction> mnuEditPaste;
    QPointer<QAction> mnuEditDelete;
    QPointer<QMenu> mnuOptions;
    QPointer<QAction> mnuBold;
    QPointer<QMenu> Size;
    QPointer<QAction> sz8;
    QPointer<QAction> sz10;
    QPointer<QAction> sz20;
    QPointer<QAction> sz25;
    QPointer<QAction> mnuItalic;
    QPointer<QMenu> mnuFont;
    std::vector<QPointer<QAction>> mnuFontName; // element i names screen font i
    QPointer<QAction> end1;

    qint16 boldClicks = 0;
    qint16 italicClicks = 0;

public slots:
    void Command3_Click();
    void Command1_Click();
    void Command4_Click();
    void Command2_Click();
    void end1_Click();
    void mnuBold_Click();
    void mnuItalic_Click();
    void sz8_Click();
    void sz10_Click();
    void sz20_Click();
    void sz25_Click();
    void mnuFontName_Click(int Index);
    void mnuEditSelectAll_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuEditDelete_Click();

protected:
    QWidget* buildWindow() override;
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton(QWidget* parent, const QString& caption, const QString& toolTip,
                           const QRect& place, void (Form5::*handler)());
    QMainWindow* createWindow();
    void createButtons();
    void createTextBox();
    void orderTabs();
    void createMenus(QMainWindow* window);
    void addFontNameItem();
    void countStyleClick(qint16& clicks, QAction* item, void (QFont::*setStyle)(bool));
    void setPointSize(int points);
    void showWarning(const QString& text);
    void showNotSaved(const QString& shownName, const QString& reason);
    // Asks whether the file of the name (and where its link leads, if out of its folder) may
    // be replaced.
    bool confirmReplace(const QString& shownName, const QString& linkTarget);

    SequentialFiles& files_;
    WindowPrinter& printer_;
    ResultOutcome offered_;
    // The outcome of the result shown, which Save records in the journal.
    ResultOutcome outcome_;
};

} // namespace orvista
