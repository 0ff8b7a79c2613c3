#include "../GridScreens.h"

#include <gtest/gtest.h>

using namespace gridtest;

using GridScreens = GridScreenTest;

// A grid screen with a selection, the current row elsewhere and a new row
// being typed; a tab screen with its second tab in front.
TEST_F(GridScreens, GridsAndTabsAreDrawnAsDesigned)
{
    openSchool();
    driver.selectRow(screen, "dbg_Pupil", 1);
    driver.selectRow(screen, "dbg_Pupil", 3, Qt::ControlModifier);
    driver.pressKey(screen, "dbg_Pupil", Qt::Key_Down);
    driver.editCell(screen, "DBG_Dates", 2, 1, "Spring Show");
    driver.grab(screen, bx::test::screensDir());

    auto &tabs = Screens::get<frm_Tabs>();
    tabs.show();
    tabs.tabControl("SSTab1")->setBackColour(0x02C0FFC0);
    tabs.tabControl("SSTab1")->setTab(1);
    tabs.textBox("txt_Exam_Payment")->setText("Cheques to the school, please.");
    driver.grab(tabs, bx::test::screensDir());
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Escape);   // the new row is dropped
}
