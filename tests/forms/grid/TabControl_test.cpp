/*
 * Checks that the tab control shows only the controls of its front tab, and that a field on a tab
 * behind still follows its data control. Both tests use the frm_Tabs screen: the first needs no
 * database, while the second creates a school file and binds a data control of its own.
 */
#include "GridScreens.h"

#include "forms/Twips.h"

#include <QTabBar>
#include <gtest/gtest.h>

using namespace gridtest;

TEST(TabControl, ShowsTheControlsOfTheTabInFrontOnly)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Tabs>();
    screen.show();
    TabControl &tabs = *screen.tabControl("SSTab1");
    ASSERT_EQ(tabs.count(), 7);
    EXPECT_EQ(tabs.tabCaption(0), "&Courses");
    EXPECT_EQ(tabs.tabCaption(4), "Com&petitions");
    EXPECT_EQ(tabs.tab(), 0);
    QWidget *course = screen.textBox("txt_Course_Payment_Details")->widget();
    QWidget *exam = screen.textBox("txt_Exam_Payment")->widget();
    EXPECT_TRUE(course->isVisible());
    EXPECT_FALSE(exam->isVisible());
    // Places are relative to the tab control, as designed.
    EXPECT_EQ(course->mapTo(tabs.widget(), QPoint(0, 0)), QPoint(twipsToPixels(2200), twipsToPixels(600)));

    tabs.setTab(1);
    EXPECT_EQ(tabs.tab(), 1);
    EXPECT_FALSE(course->isVisible());
    EXPECT_TRUE(exam->isVisible());
    driver.type(screen, "txt_Exam_Payment", "Cash");
    EXPECT_EQ(screen.textBox("txt_Exam_Payment")->text(), "Cash");
    // Seven tabs are numbered 0 to 6, so 7 is the first number out of range.
    tabs.setTab(7);   // no such tab: the front stays
    EXPECT_EQ(tabs.tab(), 1);
    // The user brings a tab forward by clicking it.
    tabs.tabBar()->setCurrentIndex(6);
    EXPECT_EQ(tabs.tab(), 6);
    // The second argument is the control's index, which the table gives as 0.
    EXPECT_TRUE(screen.textBox("txt_Discount_Value", 0)->widget()->isVisible());
    // Hidden controls keep their own visible setting.
    EXPECT_TRUE(screen.textBox("txt_Exam_Payment")->visible());

    tabs.setBackColour(0x02C0FFC0);
    EXPECT_EQ(tabs.backColour(), 0x02C0FFC0u);
    // The low three bytes C0, FF, C0 are 192, 255, 192.
    EXPECT_EQ(tabs.widget()->palette().color(QPalette::Window), QColor(192, 255, 192));
}

TEST(TabControl, FieldsOnTabsBehindStayBound)
{
    bx::test::ScratchDir scratch;
    const QString path = makeSchool(scratch);
    TestDriver driver;
    auto &screen = Screens::get<frm_Tabs>();
    screen.show();
    DataControl data(QStringLiteral("Data1"));
    data.setDatabaseName(path);
    data.setRecordSource(QStringLiteral("SELECT * FROM Activity_Titles ORDER BY ActT_Date"));
    // Bound before refresh, so loading the first record already fills the field. The test never
    // brings tab 1 forward; the text has to arrive without that.
    data.bind(*screen.textBox("txt_Exam_Payment"), QStringLiteral("ActT_Title"));
    data.refresh();
    EXPECT_EQ(screen.textBox("txt_Exam_Payment")->text(), "Summer Show");
    data.moveNext();
    EXPECT_EQ(screen.textBox("txt_Exam_Payment")->text(), "Winter Exams");
    screen.textBox("txt_Exam_Payment")->setText("Winter Shows");
    // Text set by code counts as a change just as typing does.
    EXPECT_TRUE(data.dataChanged(*screen.textBox("txt_Exam_Payment")));
    // The data control and the scratch directory are local while the screen is not, so the
    // recordset is closed before they end.
    data.close();
}
