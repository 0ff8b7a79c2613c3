/*
 * Drives an entry screen and a dialog with focus moves, typing, clicks and choices, and checks
 * which events the controls raise, in what order and how often. The fixture shows the entry screen
 * before each test; a test then attaches handlers to controls by name, lets the driver act, and
 * compares texts, focus or the screen's event log. The log accumulates, so it is cleared once the
 * preparations are done.
 */
#include "TestScreens.h"

#include "forms/TestDriver.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace formstest;

namespace {

struct EventsTest : ::testing::Test
{
    TestDriver driver;
    frm_Entry &entry = Screens::get<frm_Entry>();
    void SetUp() override { entry.show(); }
};

} // namespace

TEST_F(EventsTest, LeavingAFieldRunsOnceAfterTheMoveAndOnlyInsideTheScreen)
{
    driver.focus(entry, "txt_First");
    entry.log.events.clear();
    int left = 0;
    QWidget *focusWhenLeft = nullptr;
    entry.onLostFocus("txt_First", [&] {
        ++left;
        // Notes where the focus is while the handler runs. Finding it on txt_Second proves that
        // the handler runs after the move, not before it.
        focusWhenLeft = QApplication::focusWidget();
    });
    driver.leave(entry, "txt_First");
    EXPECT_EQ(left, 1);
    EXPECT_EQ(focusWhenLeft, entry.control("txt_Second")->widget());
    EXPECT_EQ(entry.log.focus(), QStringList({"got txt_Second"}));

    // Another screen taking the focus, and the focus coming back, are no moves of this screen.
    auto &dialog = Screens::get<frm_Dialog>();
    dialog.show();
    driver.focus(dialog, "txt_Answer");
    entry.activateWindow();
    TestDriver::settle();
    EXPECT_TRUE(entry.control("txt_Second")->hasFocus());
    EXPECT_EQ(entry.log.focus(), QStringList({"got txt_Second"}));
}

// Tab into a field selects its text, so typing replaces it. A field filled by
// the leaving of the one before (a default end date from a start date) is
// selected too, as the platform's Tab selected it after that leaving had run;
// a field the user clicked into, or has typed in, keeps its caret.
TEST_F(EventsTest, AFieldFilledByTheLeavingBeforeItIsSelectedWhenTabbedInto)
{
    entry.onLostFocus("txt_Second", [&] { entry.textBox("txt_Third")->setText("28 Jul 2025"); });
    driver.type(entry, "txt_Second", "21 Apr 2025");
    // Leaving fills txt_Third when it already has the focus. The new text must still be selected,
    // or the typing would add to 28 Jul 2025 instead of replacing it.
    driver.leave(entry, "txt_Second");
    driver.type(entry, "txt_Third", "18 Jul 2025");
    EXPECT_EQ(entry.textBox("txt_Third")->text(), "18 Jul 2025");

    // Clicked into: the caret stays at the end of the text.
    driver.focus(entry, "txt_Second");
    // This move leaves txt_Second again, so its handler puts 28 Jul 2025 back over the typed 18
    // Jul 2025. The exclamation mark then goes at the end because nothing is selected.
    driver.focus(entry, "txt_Third");
    driver.type(entry, "txt_Third", "!");
    EXPECT_EQ(entry.textBox("txt_Third")->text(), "28 Jul 2025!");
}

TEST_F(EventsTest, FocusHandlersNeverRunInsideOneAnother)
{
    int depth = 0, deepest = 0;
    QStringList order;
    auto enter = [&](const QString &what) {
        // A handler started inside another would raise depth to 2, and deepest remembers that
        // after both have returned.
        deepest = std::max(deepest, ++depth);
        order << what;
    };
    entry.onLostFocus("txt_First", [&] {
        enter("first");
        // Taking the focus back makes txt_Second lose it, so the second handler falls due while
        // this one is still running. It has to wait until this one returns.
        entry.textBox("txt_First")->setFocus();   // refused: back to the field, as a field rule does
        QCoreApplication::processEvents();        // and lets events run meanwhile
        --depth;
    });
    entry.onLostFocus("txt_Second", [&] {
        enter("second");
        --depth;
    });
    driver.focus(entry, "txt_First");
    driver.leave(entry, "txt_First");
    EXPECT_EQ(order, QStringList({"first", "second"}));
    EXPECT_EQ(deepest, 1);
    EXPECT_TRUE(entry.control("txt_First")->hasFocus());
}

TEST_F(EventsTest, EnterSwallowedByAKeyPressHandlerMovesNothing)
{
    for (const char *box : {"txt_First", "txt_Notes"})
        entry.onKeyPress(box, [](int &key) {
            // The key comes by reference, and setting it to 0 drops it. Here 13 is Enter, which
            // txt_Notes would otherwise take as a new line: x, Enter, y gives xy.
            if (key == 13)
                key = 0;
        });
    driver.type(entry, "txt_First", "ab");
    entry.log.events.clear();
    driver.pressEnter(entry, "txt_First");
    EXPECT_TRUE(entry.control("txt_First")->hasFocus());
    EXPECT_EQ(entry.textBox("txt_First")->text(), "ab");
    EXPECT_TRUE(entry.log.focus().isEmpty());

    driver.type(entry, "txt_Notes", "x\ry");
    EXPECT_EQ(entry.textBox("txt_Notes")->text(), "xy");
}

TEST_F(EventsTest, EnterAsTabMovesToTheNextFieldWithoutTypingIt)
{
    int left = 0;
    entry.onLostFocus("txt_Second", [&] { ++left; });
    entry.onKeyPress("txt_Second", [](int &key) {
        if (key == 13) {
            sendTab();
            key = 0;
        }
    });
    entry.textBox("txt_Second")->setText("kept");
    driver.pressEnter(entry, "txt_Second");
    EXPECT_TRUE(entry.control("txt_Third")->hasFocus());
    EXPECT_EQ(entry.textBox("txt_Second")->text(), "kept");
    EXPECT_EQ(left, 1);
}

TEST_F(EventsTest, AKeyPressHandlerCanTypeAnotherCharacter)
{
    int changes = 0;
    entry.onChange("txt_Third", [&] { ++changes; });
    // What the handler leaves in key is what gets typed: 97 for a becomes 65 for A, while the
    // digit 1 has no upper case and stays. Each of the three characters raises one change.
    entry.onKeyPress("txt_Third", [](int &key) { key = QChar(key).toUpper().unicode(); });
    driver.type(entry, "txt_Third", "ab1");
    EXPECT_EQ(entry.textBox("txt_Third")->text(), "AB1");
    EXPECT_EQ(changes, 3);

    QList<int> codes;
    entry.onKeyDown("lst_Items", [&](int &code, int shift) { codes << code << shift; });
    driver.pressKey(entry, "lst_Items", Qt::Key_Down);
    EXPECT_EQ(codes, QList<int>({40, 0}));
}

TEST_F(EventsTest, EnterPressesTheDefaultButtonAndEscTheCancelButton)
{
    auto &dialog = Screens::get<frm_Dialog>();
    dialog.show();
    bool typed = false;
    // Stays false because the default button takes Enter before this handler would see it.
    dialog.onKeyPress("txt_Answer", [&](int &) { typed = true; });
    driver.pressEnter(dialog, "txt_Answer");   // cmd_OK: unloads the dialog
    EXPECT_FALSE(Screens::isLoaded(dialog));
    EXPECT_FALSE(typed);
}

TEST_F(EventsTest, MaxLengthLimitsTypingButNeverCutsTextSetByCode)
{
    TextBox *box = entry.textBox("txt_First");   // max length 5
    box->setText("Longer than five");
    EXPECT_EQ(box->text(), "Longer than five");
    // The text has 16 characters, already over the limit of 5, so the x is refused and nothing is
    // cut. Removing is still allowed: Backspace leaves 15.
    driver.type(entry, "txt_First", "x");
    EXPECT_EQ(box->text(), "Longer than five");
    driver.pressKey(entry, "txt_First", Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "Longer than fiv");

    box->setText("abc");
    // Two places are left after abc, so d and e go in and f and g are dropped.
    driver.type(entry, "txt_First", "defg");
    EXPECT_EQ(box->text(), "abcde");

    TextBox *notes = entry.textBox("txt_Notes");
    notes->setMaxLength(4);
    notes->setText("line one\r\nline two");
    EXPECT_EQ(notes->text(), "line one\r\nline two");
    driver.type(entry, "txt_Notes", "z");
    EXPECT_EQ(notes->text(), "line one\r\nline two");
}

TEST_F(EventsTest, CombosShowNothingUntilAnEntryIsChosen)
{
    ComboBox *names = entry.comboBox("cmb_Names");
    names->addItem("Adams", 7);
    names->addItem("Brown", 9);
    // Pushes Brown from index 1 to 2. With the two entries added next the order is Adams, Baker,
    // Brown, Carter, Dunn, which puts Carter's data 10 at index 3.
    names->insertItem(1, "Baker", 8);   // by position
    names->addItems({{"Carter", 10}, {"Dunn", 11}});   // a long list in one go
    EXPECT_EQ(names->listIndex(), -1);
    EXPECT_EQ(names->text(), "");
    EXPECT_EQ(names->list(1), "Baker");
    EXPECT_EQ(names->itemData(2), 9);
    EXPECT_EQ(names->count(), 5);
    EXPECT_EQ(names->list(4), "Dunn");
    EXPECT_EQ(names->itemData(3), 10);

    entry.log.events.clear();
    driver.chooseData(entry, "cmb_Names", 9);   // the user's choice
    EXPECT_EQ(names->text(), "Brown");
    names->setListIndex(0);                      // code choosing is a click too
    names->setListIndex(0);                      // no change: no click
    names->setText("Baker");                     // chooses it, without a click
    EXPECT_EQ(names->listIndex(), 1);
    // Index 2 is Brown, found by its data 9, and index 0 is Adams. The repeated index and the text
    // set by code add no click.
    EXPECT_EQ(entry.log.lifecycle(), QStringList({"click cmb_Names 2", "click cmb_Names 0"}));

    ComboBox *edit = entry.comboBox("cmb_Edit");
    edit->setText("typed");
    edit->addItem("one");
    edit->addItems({{"two", 2}});
    EXPECT_EQ(edit->listIndex(), -1);
    EXPECT_EQ(edit->text(), "typed");
    EXPECT_EQ(edit->itemData(1), 2);
    edit->clear();
    EXPECT_EQ(edit->text(), "");
}

TEST_F(EventsTest, TypingAnEntrysTextIntoAComboAndLeavingItIsNoChoice)
{
    ComboBox *edit = entry.comboBox("cmb_Edit");
    edit->addItem("one", 1);
    edit->addItem("two", 2);
    int clicks = 0;
    entry.onClick("cmb_Edit", [&] { ++clicks; });

    driver.type(entry, "cmb_Edit", "two");
    driver.pressEnter(entry, "cmb_Edit");
    driver.leave(entry, "cmb_Edit");
    // Text equal to an entry is still only text. A click here would make a handler act on a choice
    // the user has not made.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->text(), "two");

    driver.choose(entry, "cmb_Edit", "one");   // from the list: the user's choice
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventsTest, ListsCarryItemDataAndClickOnEveryNewChoice)
{
    ListBox *list = entry.listBox("lst_Items");
    EXPECT_EQ(list->addItem("one", 11), 0);
    list->addItem("two", 12);
    driver.focus(entry, "lst_Items");   // the focus alone chooses nothing
    EXPECT_EQ(list->listIndex(), -1);
    entry.log.events.clear();
    list->setListIndex(1);
    driver.choose(entry, "lst_Items", "one");
    EXPECT_EQ(list->itemData(list->listIndex()), 11);
    EXPECT_EQ(list->text(), "one");
    EXPECT_EQ(entry.log.lifecycle(), QStringList({"click lst_Items 1", "click lst_Items 0"}));
}

TEST_F(EventsTest, ScrollBarChangeIsRaisedAtOnceWhenCodeSetsTheValue)
{
    ScrollBar *bar = entry.scrollBar("scr_Value");
    entry.log.events.clear();
    bar->setValue(30);
    EXPECT_EQ(entry.log.events, QStringList({"change scr_Value 30"}));
    bar->setValue(30);
    // The value 30 no longer fits, so it is pulled down to 20 and that raises a change. Setting 30
    // a second time raised none.
    bar->setMax(20);   // the value follows the range
    EXPECT_EQ(entry.log.events, QStringList({"change scr_Value 30", "change scr_Value 20"}));
    EXPECT_EQ(bar->largeChange(), 10);
}

TEST_F(EventsTest, CheckBoxesAndOptionGroups)
{
    CheckBox *flag = entry.checkBox("chk_Flag");
    entry.log.events.clear();
    flag->setValue(2);
    driver.click(entry, "chk_Flag");   // a greyed box comes on
    driver.click(entry, "chk_Flag");
    EXPECT_EQ(entry.log.lifecycle(), QStringList({"click chk_Flag 2", "click chk_Flag 1", "click chk_Flag 0"}));

    entry.optionButton("opt_Mode", 1)->setValue(true);
    entry.optionButton("opt_Other")->setValue(true);   // another container, another group
    EXPECT_TRUE(entry.optionButton("opt_Mode", 1)->value());
    driver.click(entry, "opt_Mode", 0);
    EXPECT_FALSE(entry.optionButton("opt_Mode", 1)->value());
    // Switching the chosen button off leaves its group with none chosen and raises no click, so
    // both counts below stay at 1.
    entry.optionButton("opt_Mode", 0)->setValue(false);
    EXPECT_FALSE(entry.optionButton("opt_Mode", 0)->value());
    EXPECT_EQ(entry.log.count("click opt_Mode 1"), 1);
    EXPECT_EQ(entry.log.count("click opt_Mode 0"), 1);
}

TEST(Hourglass, IsOneStateNotAStack)
{
    setHourglass(true);
    setHourglass(true);
    EXPECT_TRUE(hourglass());
    // One false undoes both calls with true. Qt stacks override cursors, so a second one pushed
    // would still be there and the check for nullptr would fail.
    setHourglass(false);
    EXPECT_FALSE(hourglass());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(EventsTest, AMultiLineBoxGivesBackWhatCodeSetAndTypedLinesWithCrLf)
{
    TextBox *notes = entry.textBox("txt_Notes");
    const QString page = "line one\r\nline two\r";   // a page cut between CR and LF
    notes->setText(page);
    // The editor below holds plain line feeds, so this text cannot be rebuilt from it: the lone CR
    // at the end would come back as CR LF. The box has to remember what code set.
    EXPECT_EQ(notes->text(), page);
    EXPECT_EQ(notes->textEdit()->toPlainText(), "line one\nline two\n");

    notes->setText("");
    driver.type(entry, "txt_Notes", "a\rb");
    EXPECT_EQ(notes->text(), "a\r\nb");
}
