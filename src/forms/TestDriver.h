#pragma once
#include "forms/MessageBox.h"
#include "forms/Screens.h"

#include <QString>
#include <functional>

namespace bx::forms {

// Where the layer's test aids report a fault of the test (an unexpected
// message box, an answer left unused, a control that is missing, hidden or
// disabled, a modal screen left open). The default writes a warning; a
// GoogleTest program includes TestDriverGTest.h to make each one a failure.
void setTestFailureReporter(std::function<void(const QString &)> reporter);
void reportTestFailure(const QString &message);

// Drives screens as a user would, for tests: every action gives the focus
// as the user's click or Tab would (so leaving a field runs), sends real key
// and mouse events, and lets pending events run before it returns. Message
// boxes are scripted while a driver lives (messages()); when it goes, every
// screen is deleted and the run's state forgotten, ready for the next test.
//
//   TestDriver driver;
//   auto &screen = Screens::get<frm_Family>();
//   screen.show();
//   driver.type(screen, "txt_Family_Name", "Smith");
//   driver.messages().answer(ReplyYes);
//   driver.click(screen, "cmd_Delete");
//   driver.whenModal([&](Screen &chooser) { driver.click(chooser, "cmd_Cancel"); });
//   driver.click(screen, "cmd_Select");          // opens the chooser modally
//   driver.grab(screen, bx::test::screensDir()); // build/screens/frm_Family.png
class TestDriver
{
public:
    TestDriver();
    ~TestDriver();
    TestDriver(const TestDriver &) = delete;
    TestDriver &operator=(const TestDriver &) = delete;

    ScriptedMessages &messages() { return m_messages; }

    // The control, or nullptr after reporting that the screen has none.
    Control *find(Screen &screen, const QString &name, int index = -1);
    // The user's focus on a control (as a click puts it there).
    void focus(Screen &screen, const QString &name, int index = -1);
    // Types text into a control, one key press per character ('\r' or '\n' is Enter).
    void type(Screen &screen, const QString &name, const QString &text, int index = -1);
    void pressEnter(Screen &screen, const QString &name, int index = -1);
    void pressKey(Screen &screen, const QString &name, Qt::Key key, int index = -1);
    // Leaves a field with Tab: the focus moves on and the leaving runs.
    void leave(Screen &screen, const QString &name, int index = -1);
    // Clicks a button, check box, option button, label, single-line text box or menu entry.
    void click(Screen &screen, const QString &name, int index = -1);
    // Chooses an entry of a list, combo, drive, folder or file list by its text
    // (a folder by name or full path); false after reporting when there is none.
    bool choose(Screen &screen, const QString &name, const QString &entry, int index = -1);
    bool chooseData(Screen &screen, const QString &name, qint64 itemData, int index = -1);
    // Double-clicks an entry of a list (a folder list opens it).
    void doubleClick(Screen &screen, const QString &name, const QString &entry, int index = -1);
    // Data grids. A click on a row's record selector (a plain click selects
    // the row alone; Ctrl adds or removes it; Shift adds the range), or on a
    // cell; a click on a column head; a cell edited as the user does it
    // (click, F2, the old text replaced by typing, Enter: the cell's edit ends,
    // the row is left only by a later move); a cell's text as shown.
    // Keys (Delete, the arrows, Esc) go through pressKey.
    void selectRow(Screen &screen, const QString &name, int row, Qt::KeyboardModifiers modifiers = {});
    void clickCell(Screen &screen, const QString &name, int row, int column, Qt::KeyboardModifiers modifiers = {});
    void clickHeader(Screen &screen, const QString &name, int column);
    void editCell(Screen &screen, const QString &name, int row, int column, const QString &text);
    QString cellText(Screen &screen, const QString &name, int row, int column);
    // Runs action inside the next modal loop, once the modal screen is up; a
    // modal screen that the action leaves open is reported and hidden.
    void whenModal(std::function<void(Screen &)> action);
    // Writes a PNG of the screen to folder/<screen name>.png and returns its path.
    QString grab(Screen &screen, const QString &folder);
    // Lets pending events run (posted keys, focus handlers).
    static void settle();

private:
    Control *ready(Screen &screen, const QString &name, int index, bool needsFocus);
    void sendKey(QWidget *target, Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers = {});
    void clickAt(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers = {});
    DataGrid *readyGrid(Screen &screen, const QString &name);   // nullptr after reporting
    DataGrid *gridRow(Screen &screen, const QString &name, int row);
    int m_modalActions = 0;
    int m_modalActionsRun = 0;
    ScriptedMessages m_messages;
};

} // namespace bx::forms
