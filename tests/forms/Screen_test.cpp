#include "TestScreens.h"

#include "forms/TestDriver.h"
#include "forms/Twips.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace formstest;

namespace {

QRect pixels(const Control *c) { return c->widget()->geometry(); }

} // namespace

TEST(ScreenBuild, ControlsStandAtTheirTwipsPlacesUnderTheirSystemNames)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Entry>();
    EXPECT_EQ(screen.objectName(), "frm_Entry");
    EXPECT_EQ(screen.windowTitle(), "Entry");

    // 1440,120 of 2400 x 315 twips is 96,8 of 160 x 21 pixels.
    EXPECT_EQ(pixels(screen.control("txt_First")), QRect(96, 8, 160, 21));
    EXPECT_EQ(screen.control("txt_First")->widget()->objectName(), "txt_First");
    EXPECT_EQ(screen.textBox("txt_First")->left(), 1440);

    // Arrays: one objectName per member, found by name and index.
    EXPECT_EQ(screen.control("txt_Edit", 1)->widget()->objectName(), "txt_Edit_1");
    ASSERT_EQ(screen.controlArray("txt_Edit").size(), 2u);
    EXPECT_EQ(screen.controlArray("opt_Mode")[1]->index(), 1);
    EXPECT_EQ(screen.findChild<QWidget *>("txt_Edit_0"), screen.control("txt_Edit", 0)->widget());

    // Controls in a frame stand in it, placed relative to it.
    Control *option = screen.control("opt_Mode", 1);
    EXPECT_EQ(option->widget()->parentWidget(), screen.control("frame_Mode")->widget());
    EXPECT_EQ(pixels(option).topLeft(), QPoint(8, 44));

    // The order of the table is kept for walking the controls.
    EXPECT_EQ(screen.controls().front()->name(), "lbl_First");
    EXPECT_EQ(screen.controls().size(), std::size(frm_Entry::kControls));
}

TEST(ScreenBuild, TwipsReadBackExactlyAsSet)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Entry>();
    TextBox *box = screen.textBox("txt_Second");
    box->move(125, 125, 1250, 375);   // not whole pixels
    EXPECT_EQ(box->left(), 125);
    EXPECT_EQ(box->width(), 1250);
    EXPECT_EQ(box->height(), 375);

    Line *line = screen.line("Line1");
    line->setEnds(150, 4650, 8700, 4650);
    EXPECT_EQ(line->x1(), 150);
    EXPECT_EQ(line->x2(), 8700);

    screen.setTwipsGeometry(QRect(0, 0, 9000, 6740));
    EXPECT_EQ(screen.twipsGeometry(), QRect(0, 0, 9000, 6740));
    Screen::setDisplaySizeTwips(QSize(12000, 9000));
    EXPECT_EQ(Screen::displaySizeTwips(), QSize(12000, 9000));
}

TEST(ScreenBuild, ComboHeightFollowsItsFontAndLabelsSizeThemselves)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Entry>();
    ComboBox *combo = screen.comboBox("cmb_Names");
    combo->setHeight(3000);
    EXPECT_EQ(combo->height(), combo->widget()->sizeHint().height() * kTwipsPerPixel);

    static constexpr ControlSpec spec[] = {
        {.kind = Kind::Label, .name = "lbl_Name", .caption = "x", .left = 168, .top = 420, .width = 100, .height = 100, .autoSize = true},
    };
    Screen sized({.name = "frm_Sized"}, spec);
    Label *label = sized.label("lbl_Name");
    const int narrow = label->width();
    label->setCaption("a much longer database file name.mdb");
    EXPECT_GT(label->width(), narrow);
    EXPECT_EQ(label->left(), 168);
}

TEST(ScreenBuild, ColoursArriveInThePlatformsForm)
{
    struct Case { quint32 value; QColor colour; };
    const Case cases[] = {
        {0x02C0FFC0, QColor(192, 255, 192)},   // palette-relative light green
        {0x00C0FFC0, QColor(192, 255, 192)},   // the same as plain RGB
        {0x02FFC0C0, QColor(192, 192, 255)},   // light blue: red lowest
        {0x000000FF, QColor(255, 0, 0)},
        {0x00FFFFFF, QColor(255, 255, 255)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toQColor(c.value), c.colour) << std::hex << c.value;
    EXPECT_EQ(toQColor(ButtonFace), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(toQColor(WindowBackground), QApplication::palette().color(QPalette::Base));

    TestDriver driver;
    auto &screen = Screens::get<frm_Entry>();
    TextBox *box = screen.textBox("txt_First");
    EXPECT_EQ(box->backColour(), WindowBackground);
    box->setBackColour(0x02FFC0C0);
    EXPECT_EQ(box->backColour(), 0x02FFC0C0u);   // screens compare the stored value
    EXPECT_EQ(box->widget()->palette().color(QPalette::Base), QColor(192, 192, 255));
    EXPECT_EQ(screen.backColour(), 0x02C0FFC0u);
    // A frame keeps its own colour until the screen paints it.
    EXPECT_EQ(screen.frame("frame_Mode")->backColour(), ButtonFace);
}

TEST(ScreenBuild, MenusDropDownWithSeparatorsAndCheckMarks)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Entry>();
    QMenuBar *bar = screen.findChild<QMenuBar *>();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[0]->text(), "E&xit");
    EXPECT_EQ(bar->actions()[0]->menu(), nullptr);   // acts directly
    QMenu *options = bar->actions()[1]->menu();
    ASSERT_TRUE(options);
    ASSERT_EQ(options->actions().size(), 3);
    EXPECT_TRUE(options->actions()[1]->isSeparator());
    EXPECT_TRUE(screen.menu("mnu_Defaults")->isChecked());
    // Only the entry that carries a check shows a box for it.
    EXPECT_TRUE(screen.menu("mnu_Defaults")->isCheckable());
    for (const QAction *entry : {screen.menu("mnu_Stats"), screen.menu("mnu_Help", 1), screen.menu("mnu_Help", 2)})
        EXPECT_FALSE(entry->isCheckable()) << entry->objectName().toStdString();
    EXPECT_FALSE(screen.menu("mnu_Stats")->isEnabled());
    EXPECT_EQ(screen.menu("mnu_Help", 2)->objectName(), "mnu_Help_2");

    screen.show();
    driver.click(screen, "mnu_Exit");
    driver.click(screen, "mnu_Help", 2);
    driver.click(screen, "mnu_Defaults");   // no handler: nothing but the click
    EXPECT_TRUE(screen.menu("mnu_Defaults")->isChecked());   // the program sets the mark, not the click
    EXPECT_EQ(screen.log.count("click mnu_Exit"), 1);
    EXPECT_EQ(screen.log.count("click mnu_Help 2"), 1);
}

TEST(ScreenBuild, TabGoesByTabIndexAndSkipsBoxesOutOfTheOrder)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Entry>();
    screen.show();
    driver.focus(screen, "txt_First");
    driver.leave(screen, "txt_First");
    EXPECT_TRUE(screen.control("txt_Second")->hasFocus());   // declared after txt_Third, index 1
    driver.leave(screen, "txt_Second");
    EXPECT_TRUE(screen.control("txt_Third")->hasFocus());
    EXPECT_EQ(screen.control("txt_Status")->widget()->focusPolicy(), Qt::ClickFocus);
}

// Every screen, frame included, stays inside the part of the display that
// windows may take: a screen larger than it keeps its title bar on view.
TEST(ScreenBuild, ScreensStayInsideTheDisplaysAvailableArea)
{
    struct Case
    {
        const char *display;
        QRect area;     // pixels, without the task bars
        QRect twips;    // where the screen asks to be
        QRect within;   // where its frame must then lie
    };
    const Case cases[] = {
        // 1280 x 1024 with a top panel and a bottom task bar; a screen scaled to the whole display.
        {"small, oversized screen", QRect(0, 24, 1280, 970), QRect(0, 0, 19200, 15360), QRect(0, 24, 1, 1)},
        {"small, screen below the panel", QRect(0, 24, 1280, 970), QRect(1500, 0, 6000, 3000), QRect(0, 24, 1280, 970)},
        {"large, screen off the bottom right", QRect(0, 0, 1920, 1040), QRect(24000, 14000, 6000, 3000), QRect(0, 0, 1920, 1040)},
        {"large, centred screen stays", QRect(0, 0, 1920, 1040), QRect(9000, 4500, 6000, 3000), QRect(600, 300, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.display);
        TestDriver driver;
        Screen::setAvailableArea(c.area);
        auto &screen = Screens::get<frm_Entry>();
        screen.setTwipsGeometry(c.twips);
        Screens::show(screen);
        TestDriver::settle();
        const QRect frame = screen.frameGeometry();
        if (c.within.size() == QSize(1, 1)) {
            EXPECT_EQ(frame.topLeft(), c.within.topLeft());
        } else {
            EXPECT_TRUE(c.within.contains(frame)) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                                  << frame.height();
        }
        EXPECT_EQ(screen.twipsGeometry(), c.twips);   // the design is the screen's own
    }
    Screen::setAvailableArea(QRect());
}
