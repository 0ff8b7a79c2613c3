/*
 * Checks the helpers that screens share: colouring, scaling and centring on the display, searching
 * lists by id, turning Enter into Tab, showing help and vetting a new database name. The layout
 * tests set a display size in twips first, then scale the test screen and compare its controls
 * with worked-out positions. That display size, Screen_Scale and Help_Open are shared state, so
 * the fixture resets the display size after each of its tests.
 */
#include "ShellFixture.h"

#include "forms/Screen.h"
#include "forms/Screens.h"
#include "forms/TestDriver.h"
#include "forms/TestDriverGTest.h"
#include "platform/Help.h"
#include "shell/FileNames.h"
#include "shell/ScreenHelpers.h"

#include <QApplication>

using namespace bx::forms;

namespace {

// One control for each way of scaling: full scaling, position only, a combo box that keeps its
// height, one inside a frame, and a line given by its end points. The line's odd numbers 1001 and
// 301 make the rounding visible.
const ControlSpec kHelperControls[] = {
    {.kind = Kind::TextBox, .name = "txt_A", .left = 100, .top = 100, .width = 1000, .height = 300, .tabIndex = 0},
    {.kind = Kind::TextBox, .name = "txt_B", .left = 100, .top = 500, .width = 1000, .height = 300, .tabIndex = 1},
    {.kind = Kind::Label, .name = "lbl_A", .left = 100, .top = 100, .width = 1000, .height = 300},
    {.kind = Kind::ComboBox, .name = "cmb_Drop", .left = 2000, .top = 100, .width = 1000, .height = 315,
     .tabIndex = 2, .style = DropDownCombo},
    {.kind = Kind::ComboBox, .name = "cmb_Simple", .left = 2000, .top = 600, .width = 1000, .height = 1200,
     .tabIndex = 2, .style = SimpleCombo},
    {.kind = Kind::Frame, .name = "fra_A", .left = 4000, .top = 100, .width = 2000, .height = 2000},
    {.kind = Kind::CommandButton, .name = "cmd_In_Frame", .caption = "&Go", .left = 200, .top = 300,
     .width = 800, .height = 400, .container = "fra_A", .tabIndex = 2},
    {.kind = Kind::ListBox, .name = "lst_A", .left = 100, .top = 3000, .width = 2000, .height = 1000, .tabIndex = 2},
    {.kind = Kind::Line, .name = "lin_A", .x1 = 100, .y1 = 200, .x2 = 1001, .y2 = 301},
};

class frm_Helpers_Test : public Screen
{
public:
    frm_Helpers_Test() : Screen(kScreen, kHelperControls) {}

private:
    static constexpr ScreenSpec kScreen{.name = "frm_Helpers_Test", .caption = "Helpers",
                                        .left = 492, .top = 1872, .width = 9360, .height = 5832};
};

class ScreenHelpersTest : public ShellTest
{
protected:
    void TearDown() override
    {
        // The size is set for the Screen class as a whole, so it would carry over into later
        // tests; the empty size takes it back.
        Screen::setDisplaySizeTwips(QSize());
        ShellTest::TearDown();
    }
    frm_Helpers_Test screen;
};

QRect place(const Control &c) { return QRect(c.left(), c.top(), c.width(), c.height()); }

} // namespace

// A height of 7200 gives scale 1, so the screen is only centred: (9600 - 9360) / 2 = 120 and (7200
// - 5832) / 2 = 684.
TEST_F(ScreenHelpersTest, SmallDisplayLeavesSizesAndCentres)
{
    Screen::setDisplaySizeTwips(QSize(9600, 7200));
    quint32 colour = 0;
    Glob_Setup_Form(screen, -1, colour);
    EXPECT_EQ(screen.twipsGeometry(), QRect(120, 684, 9360, 5832));
    EXPECT_EQ(place(*screen.textBox("txt_A")), QRect(100, 100, 1000, 300));
    EXPECT_EQ(colour, 0x02C0FFC0u);
    EXPECT_EQ(screen.backColour(), 0x02C0FFC0u);

    // Twice the width but the same height: the scale follows the height, so the size must not
    // change.
    Screen::setDisplaySizeTwips(QSize(19200, 7200));   // the width alone never scales
    Glob_Scale_Form(screen, -1);
    EXPECT_EQ(screen.twipsGeometry().size(), QSize(9360, 5832));
    EXPECT_FLOAT_EQ(Screen_Scale.Horizontal, 1.0f);
}

TEST_F(ScreenHelpersTest, LargerDisplayScalesEachKindOfControl)
{
    Screen::setDisplaySizeTwips(QSize(12000, 9000));   // 800 x 600
    // Taken before scaling, because a drop-down combo box keeps the height it has, which need not
    // be the 315 of its specification.
    const int dropDownHeight = screen.comboBox("cmb_Drop")->height();
    // 9000 / 7200 gives 1.25 in both directions. Centring uses the final size: (12000 - 11700) / 2
    // = 150 and (9000 - 7280) / 2 = 860.
    Glob_Scale_Form(screen, -1);
    EXPECT_FLOAT_EQ(Screen_Scale.Vertical, 1.25f);
    EXPECT_FLOAT_EQ(Screen_Scale.Horizontal, 1.25f);
    // 9360 x 5832 becomes 11700 x (7290 - 10), centred.
    EXPECT_EQ(screen.twipsGeometry(), QRect(150, 860, 11700, 7280));
    EXPECT_EQ(place(*screen.textBox("txt_A")), QRect(125, 125, 1250, 375));
    // A label moves with the scale but keeps its size.
    EXPECT_EQ(place(*screen.label("lbl_A")), QRect(125, 125, 1000, 300));
    EXPECT_EQ(place(*screen.comboBox("cmb_Drop")), QRect(2500, 125, 1250, dropDownHeight));
    EXPECT_EQ(place(*screen.comboBox("cmb_Simple")), QRect(2500, 750, 1250, 1500));
    // The place of a control in a frame is relative to the frame and is scaled once: 200 x 1.25 =
    // 250.
    EXPECT_EQ(place(*screen.button("cmd_In_Frame")), QRect(250, 375, 1000, 500));
    EXPECT_EQ(place(*screen.listBox("lst_A")), QRect(125, 3750, 2500, 1250));
    // The end points are scaled one by one: 1001 x 1.25 = 1251.25 becomes 1251, and 301 x 1.25 =
    // 376.25 becomes 376. The QRect only serves to compare four numbers at once.
    const Line &line = *screen.line("lin_A");
    EXPECT_EQ(QRect(QPoint(line.x1(), line.y1()), QPoint(line.x2(), line.y2())),
              QRect(QPoint(125, 250), QPoint(1251, 376)));
}

// A screen designed larger than 640 x 480 grows only as far as the display, in
// each direction, so that none of its controls is out of reach.
TEST_F(ScreenHelpersTest, ScreenLargerThanTheDesignGrowsOnlyToTheDisplayAtItsTopLeft)
{
    // The width just fits, 9600 x 1.25 = 12000. The height would be 9125, so it stops at the
    // display's 9000, less the same 10 as above.
    screen.setTwipsGeometry(QRect(0, 0, 9600, 7300));
    Screen::setDisplaySizeTwips(QSize(12000, 9000));
    Glob_Scale_Form(screen, -1);
    EXPECT_EQ(screen.twipsGeometry(), QRect(0, 0, 12000, 8990));

    // The invoices screen (11640 x 7680) on 1280 x 1024.
    screen.setTwipsGeometry(QRect(0, 0, 11640, 7680));
    Screen::setDisplaySizeTwips(QSize(19200, 15360));
    Glob_Scale_Form(screen, -1);
    // QRect::right() is left + width - 1, so a screen filling the display from 0 ends at 19199.
    EXPECT_LE(screen.twipsGeometry().right(), 19200);
    EXPECT_LE(screen.twipsGeometry().bottom(), 15360);
    EXPECT_GE(screen.twipsGeometry().width(), 19190);
    // The display alone would give 15360 / 7200, about 2.13; the scale stops at 15360 / 7680 = 2,
    // where the screen's height fills the display.
    EXPECT_FLOAT_EQ(Screen_Scale.Vertical, 2.0f);
}

// The result is an index counted from 0, or -1 when the id is missing or the list is empty. The id
// 5 is entered twice, at 1 and 3, and the first one wins.
TEST_F(ScreenHelpersTest, SearchFindsTheFirstEntryCarryingTheId)
{
    ListBox &list = *screen.listBox("lst_A");
    ComboBox &combo = *screen.comboBox("cmb_Drop");
    EXPECT_EQ(Glob_Search_List(list, 5), -1);
    EXPECT_EQ(Glob_Search_Combo(combo, 5), -1);
    for (qint64 id : {9, 5, 7, 5}) {
        list.addItem(QStringLiteral("entry %1").arg(id), id);
        combo.addItem(QStringLiteral("entry %1").arg(id), id);
    }
    EXPECT_EQ(Glob_Search_List(list, 5), 1);
    EXPECT_EQ(Glob_Search_List(list, 7), 2);
    EXPECT_EQ(Glob_Search_List(list, 4), -1);
    EXPECT_EQ(Glob_Search_Combo(combo, 9), 0);
    EXPECT_EQ(Glob_Search_Combo(combo, 5), 1);
    EXPECT_EQ(Glob_Search_Combo(combo, 0), -1);
}

namespace {

// A data-entry screen whose first box moves on with Enter.
class frm_Enter_Test : public Screen
{
public:
    frm_Enter_Test() : Screen(kScreen, kHelperControls)
    {
        // The key comes by reference, so what Glob_Enter_To_Tab leaves in it is what the text box
        // goes on with. The typed code is copied first, as the call may overwrite it.
        onKeyPress("txt_A", [this](int &key) {
            const int typed = key;
            Glob_Enter_To_Tab(key);
            keys << QPair<int, int>(typed, key);
        });
    }
    QList<QPair<int, int>> keys;   // each key as typed and as left by Glob_Enter_To_Tab

private:
    static constexpr ScreenSpec kScreen{.name = "frm_Enter_Test", .caption = "Enter"};
};

} // namespace

// Letters pass unchanged. Enter, code 13, becomes 0, so nothing is added to the text, and the
// focus goes to txt_B, the next in tab order.
TEST(EnterToTab, EnterMovesOnAsTabAndIsSwallowed)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Enter_Test>();
    screen.show();
    driver.type(screen, "txt_A", QStringLiteral("ab\r"));
    EXPECT_EQ(screen.keys, (QList<QPair<int, int>>{{'a', 'a'}, {'b', 'b'}, {13, 0}}));
    EXPECT_EQ(screen.textBox("txt_A")->text(), QStringLiteral("ab"));
    EXPECT_TRUE(screen.textBox("txt_B")->hasFocus());
}

// The second argument is the command: 1 shows the section of the given context, 2 quits. Help_Open
// turns to -1 only after a section was really shown and returns to 0 on quitting; a refused
// section leaves it alone.
TEST_F(ScreenHelpersTest, HelpIsShownByContextAndQuitOnlyWhenOpen)
{
    Help_Open = 0;
    EXPECT_EQ(Show_Help(screen, 2, 0), 0);              // never opened: nothing to quit
    EXPECT_EQ(Show_Help(screen, 1, 1050), 0);           // no help file in the application folder yet
    // The help file is copied in only now, because the call above needs it to be absent.
    ASSERT_TRUE(QDir().mkpath(scratch.file("app")));
    ASSERT_TRUE(QFile::copy(bx::test::fixturePath("shell/Bursalixhelp.html"), scratch.file("app/Bursalixhelp.html")));

    EXPECT_EQ(Show_Help(screen, 1, 0), 0);              // context 0 shows nothing
    EXPECT_EQ(Help_Open, 0);
    EXPECT_EQ(Show_Help(screen, 1, 1050), -1);
    EXPECT_EQ(Help_Open, -1);
    EXPECT_EQ(bx::platform::helpEngine().currentSection(), QStringLiteral("1050"));
    EXPECT_EQ(Show_Help(screen, 1, 1999), 0);           // no such section: refused, state kept
    EXPECT_EQ(Help_Open, -1);
    EXPECT_EQ(Show_Help(screen, 3, 0), -1);
    EXPECT_EQ(Show_Help(screen, 4, 0), -1);
    EXPECT_EQ(Show_Help(screen, 2, 0), -1);
    EXPECT_EQ(Help_Open, 0);
    EXPECT_EQ(bx::platform::helpEngine().window(), nullptr);
    EXPECT_EQ(Show_Help(screen, 2, 0), 0);              // a second quit does nothing
}

// The typed name is trimmed and gets .mdb if it has no extension, and the existence test comes
// after that: School is refused because School.mdb is there. The completed name stays in the box
// even when refused. With mustBeNew 0 an existing file is accepted.
TEST_F(ScreenHelpersTest, NewDatabaseNameIsVetted)
{
    TextBox &box = *screen.textBox("txt_A");
    QFile existing(scratch.file("School.mdb"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const struct { QString typed; qint16 mustBeNew; qint16 result; QString boxAfter; QString message; int style; } cases[] = {
        {"   ", -1, 0, "", "Enter a New database name and try again.", 64},
        {"new.mdb", -1, 0, "new.mdb", "Error: This must be a full file name,  including the drive.", 0},
        {"C:new", -1, 0, "C:new", "Error: This must be a full file name,  including the drive.", 0},
        {"  " + scratch.file("new") + " ", -1, -1, scratch.file("new.mdb"), QString(), 0},
        {scratch.file("School"), -1, 0, scratch.file("School.mdb"),
         "This filename already exists.\r\nEnter a new filename and try again.", 64},
        {scratch.file("School.mdb"), 0, -1, scratch.file("School.mdb"), QString(), 0},
        {scratch.file("none/new.mdb"), -1, 0, scratch.file("none/new.mdb"),
         "Invalid directory or drive - Error Occurred, 76 : Path not found\r\nEnter a new filename and try again.", 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        box.setText(c.typed);
        const std::size_t before = messages->boxes().size();
        // An answer is queued only for cases with a message; an accepted name must show no box.
        if (!c.message.isNull())
            messages->answer(bx::forms::ReplyOk);
        EXPECT_EQ(Check_New_Database_Name(box, c.mustBeNew), c.result);
        EXPECT_EQ(box.text(), c.boxAfter);
        if (c.message.isNull()) {
            EXPECT_EQ(messages->boxes().size(), before);
        } else {
            ASSERT_EQ(messages->boxes().size(), before + 1);
            EXPECT_EQ(messages->boxes().back().text, c.message);
            EXPECT_EQ(messages->boxes().back().style, c.style);
        }
    }
}
