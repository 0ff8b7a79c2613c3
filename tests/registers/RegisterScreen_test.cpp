/*
 * Drives frm_Register, which puts pupils on course registers and takes them off, and checks its
 * three grids against Register_Courses. Moving to a course loads its register; Add then works
 * through the chosen courses and pupils, and Delete through the chosen rows of the loaded
 * register. Selections keep the order in which rows were chosen, and the tests rely on it for the
 * refusals and for changedPupils().
 */
#include "registers/RegistersFixture.h"

#include "activities/registers/RegisterScreen.h"

#include <QPointer>

using namespace registerstest;

namespace {

// Courses in title order: Ballet (Sue on it), Jazz (Amy on it), Modern.
// Pupils in family-name order: Alan Adams, Amy Adams, Ben Baker, Sam Smith, Sue Smith.
class RegisterScreenTest : public RegistersTest
{
protected:
    void SetUp() override
    {
        RegistersTest::SetUp();
        // Course 1, Ballet, comes from the base fixture, so the ids here start at 2. Pupil 5 is
        // Sue and pupil 1 is Amy.
        run({
            "INSERT INTO Courses (Course_id, Course_Title, Description, Day_of_Week) VALUES (2, \"Jazz\", \"Jazz for juniors\", 4)",
            "INSERT INTO Courses (Course_id, Course_Title, Day_of_Week) VALUES (3, \"Modern\", 7)",
            "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (5, 1)",
            "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (1, 2)",
        });
    }

    frm_Register &open() { return RegistersTest::open<frm_Register>(); }

    // Reads the table and not the grid. The names are sorted, so the order in which pupils were
    // added does not matter to the comparison.
    static QStringList onCourse(int courseId)
    {
        return column(QStringLiteral("SELECT Pupil_FirstName FROM Register_Courses INNER JOIN Pupils ON "
                                     "Register_Courses.Pupil_id = Pupils.Pupil_id WHERE Course_id = %1 "
                                     "ORDER BY Pupil_FirstName")
                          .arg(courseId));
    }
    static QString registerCaption(frm_Register &screen) { return screen.dataGrid("dbg_Register")->caption(); }

    // These are row numbers in the grids, not ids: Ballet is row 0 but course 1. The enums are
    // unscoped so that they convert to the int that the row helpers take.
    enum Course { Ballet, Jazz, Modern };
    // Alan is row 0 but pupil 2, and Sue is row 4 but pupil 5.
    enum Pupil { Alan, Amy, Ben, Sam, Sue };
};

} // namespace

TEST_F(RegisterScreenTest, ItOpensWithTheListsAndAnEmptyRegister)
{
    frm_Register &screen = open();
    EXPECT_EQ(screen.windowTitle(), "Register of Pupils attending Courses");
    EXPECT_EQ(gridColumn(screen, "dbg_Course", 0), QStringList({"Ballet", "Jazz", "Modern"}));
    EXPECT_EQ(gridColumn(screen, "dbg_Pupil", 0).size(), 5);
    EXPECT_TRUE(gridColumn(screen, "dbg_Pupil", 0).value(Ben).startsWith("Ben Baker"));
    EXPECT_EQ(screen.dataGrid("dbg_Register")->rowCount(), 0);
    EXPECT_EQ(registerCaption(screen), "Register");
    // Blank and not "0", because no register is loaded yet. An empty register that has been loaded
    // shows "0", as Modern does in the next test.
    EXPECT_EQ(numRecords(screen), "");
    EXPECT_EQ(status(screen), "");
    EXPECT_FALSE(screen.dataGrid("dbg_Register")->columnVisible(3));   // pid
    EXPECT_FALSE(screen.dataGrid("dbg_Register")->columnVisible(4));   // Cid

    // Nothing is chosen before a course is visited.
    answer({ReplyOk});
    driver.selectRow(screen, "dbg_Pupil", Amy);
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(newBoxes(), QStringList({"Please select a course"}));
    EXPECT_EQ(count("Register_Courses"), 2);

    const QPointer<frm_Register> guard = &screen;
    driver.click(screen, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
}

TEST_F(RegisterScreenTest, MovingThroughTheCoursesLoadsEachRegisterAndSelectsEachCourse)
{
    frm_Register &screen = open();
    driver.selectRow(screen, "dbg_Course", Ballet);
    EXPECT_EQ(registerCaption(screen), "Register for Ballet");
    EXPECT_EQ(numRecords(screen), "1");
    EXPECT_EQ(gridColumn(screen, "dbg_Register", 0), QStringList({"Sue"}));

    // The key moves to the next row, which loads its register and adds the row to the selection,
    // so by Modern all three courses are selected.
    driver.pressKey(screen, "dbg_Course", Qt::Key_Down);
    EXPECT_EQ(registerCaption(screen), "Register for Jazz");
    EXPECT_EQ(gridColumn(screen, "dbg_Register", 0), QStringList({"Amy"}));
    driver.pressKey(screen, "dbg_Course", Qt::Key_Down);
    EXPECT_EQ(registerCaption(screen), "Register for Modern");
    EXPECT_EQ(numRecords(screen), "0");
    EXPECT_EQ(selectedRows(screen, "dbg_Course"), QList<int>({Ballet, Jazz, Modern}));

    // A row moved to in the pupil list joins its selection; a head click selects them all.
    driver.selectRow(screen, "dbg_Pupil", Ben);
    driver.pressKey(screen, "dbg_Pupil", Qt::Key_Up);
    EXPECT_EQ(selectedRows(screen, "dbg_Pupil"), QList<int>({Ben, Amy}));
    // Ben and Amy keep their places at the front; the rows not yet selected follow in grid order.
    driver.clickHeader(screen, "dbg_Pupil", 0);
    EXPECT_EQ(selectedRows(screen, "dbg_Pupil"), QList<int>({Ben, Amy, Alan, Sam, Sue}));
    // A head click on the course list does nothing.
    driver.clickHeader(screen, "dbg_Course", 0);
    EXPECT_EQ(selectedRows(screen, "dbg_Course"), QList<int>({Ballet, Jazz, Modern}));
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(RegisterScreenTest, AddPutsEveryChosenPupilOnEveryChosenCourseInSelectionOrder)
{
    frm_Register &screen = open();
    chooseRows(screen, "dbg_Course", {Ballet, Jazz});   // Jazz's register is loaded
    chooseRows(screen, "dbg_Pupil", {Sue, Amy, Ben});

    // Ballet: Sue is on it, though the loaded register (Jazz's) does not show
    // it: the database refuses her. Jazz: Amy is on its register by then, and
    // is passed over in silence.
    answer({ReplyOk});
    driver.click(screen, "cmd_Add");
    ASSERT_EQ(newBoxes().size(), 1);
    EXPECT_TRUE(boxTexts().value(0).startsWith("Pupil Sue Smith")) << boxTexts().value(0).toStdString();
    EXPECT_TRUE(boxTexts().value(0).contains(" is already on this register")) << boxTexts().value(0).toStdString();
    EXPECT_TRUE(status(screen).startsWith("The following could NOT be added, Sue Smith")) << status(screen).toStdString();
    // A single separator means a single name in the list: Sue is reported once, for Ballet, and
    // Amy is left out.
    EXPECT_EQ(status(screen).count(", "), 1);
    EXPECT_EQ(onCourse(1), QStringList({"Amy", "Ben", "Sue"}));
    EXPECT_EQ(onCourse(2), QStringList({"Amy", "Ben", "Sue"}));
    // Ballet takes Amy (1) and Ben (3), then Jazz takes Sue (5) and Ben again. Ben is added twice
    // but listed once, and the order is that of the first change.
    EXPECT_EQ(changedPupils(), QList<qint32>({1, 3, 5}));
    // The register of the last course worked on.
    EXPECT_EQ(registerCaption(screen), "Register for Jazz");
    EXPECT_EQ(numRecords(screen), "3");

    // Everyone chosen is on the loaded register now.
    driver.selectRow(screen, "dbg_Course", Jazz);
    chooseRows(screen, "dbg_Pupil", {Amy, Ben});
    // Pupils found on the loaded register are passed over without a box, so just the status line
    // tells that nothing was done.
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(status(screen), "No-one added");
    EXPECT_TRUE(newBoxes().isEmpty());

    driver.selectRow(screen, "dbg_Course", Modern);
    driver.clickHeader(screen, "dbg_Pupil", 0);
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(status(screen), "Pupils successfully added to Course Register");
    EXPECT_EQ(onCourse(3), QStringList({"Alan", "Amy", "Ben", "Sam", "Sue"}));
    EXPECT_EQ(numRecords(screen), "5");

    // No pupil chosen.
    driver.selectRow(screen, "dbg_Course", Ballet);
    // Empties the selection directly, since choosing other rows would still leave a pupil
    // selected.
    screen.dataGrid("dbg_Pupil")->selectedBookmarks().clear();
    answer({ReplyOk});
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(newBoxes(), QStringList({"Please select at least one pupil"}));
}

TEST_F(RegisterScreenTest, TheFirstAddWorksOnARegisterNotLoadedYet)
{
    frm_Register &screen = open();
    // Chosen without a row change: no register has been loaded.
    DataGrid &courses = *screen.dataGrid("dbg_Course");
    // Adding the bookmark by hand selects the course without moving to it, so the loading that a
    // row change brings does not happen.
    courses.selectedBookmarks().add(courses.rowBookmark(Modern));
    chooseRows(screen, "dbg_Pupil", {Alan});
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(status(screen), "Pupils successfully added to Course Register");
    EXPECT_EQ(onCourse(3), QStringList({"Alan"}));
    // Add has loaded the register of the course it worked on, although the user never moved there.
    EXPECT_EQ(registerCaption(screen), "Register for Modern");
}

TEST_F(RegisterScreenTest, DeleteTakesTheChosenRowsOffAfterYes)
{
    run({
        "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (2, 1)",
        "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (3, 1)",
    });
    frm_Register &screen = open();
    answer({ReplyOk});
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(newBoxes(), QStringList({"Please select a pupil in the Register"}));

    driver.selectRow(screen, "dbg_Course", Ballet);
    EXPECT_EQ(gridColumn(screen, "dbg_Register", 0), QStringList({"Alan", "Ben", "Sue"}));
    // Row 2 is Sue and row 0 is Alan, chosen in that order.
    chooseRows(screen, "dbg_Register", {2, 0});
    answer({ReplyNo});
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(newBoxes(), QStringList({"Do you really want to remove the pupil(s) from the register?"}));
    EXPECT_EQ(driver.messages().boxes().back().style, MsgYesNo);
    EXPECT_EQ(status(screen), "");
    EXPECT_EQ(onCourse(1), QStringList({"Alan", "Ben", "Sue"}));

    // The rows are not chosen again: the selection is still there after No.
    answer({ReplyYes});
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(status(screen), "Pupils successfully deleted from the Register");
    EXPECT_EQ(onCourse(1), QStringList({"Ben"}));
    // Sue (5) comes before Alan (2), in the order of selection and not that of the grid.
    EXPECT_EQ(changedPupils(), QList<qint32>({5, 2}));
    EXPECT_EQ(gridColumn(screen, "dbg_Register", 0), QStringList({"Ben"}));
    EXPECT_EQ(numRecords(screen), "1");
}

// Expects nothing by itself. Neither Ben nor Sam is on Ballet or Jazz beforehand, so the Add runs
// without a refusal and the screen is grabbed with filled registers.
TEST_F(RegisterScreenTest, Shown)
{
    frm_Register &screen = open();
    chooseRows(screen, "dbg_Course", {Ballet, Jazz});
    chooseRows(screen, "dbg_Pupil", {Ben, Sam});
    driver.click(screen, "cmd_Add");
    driver.grab(screen, bx::test::screensDir());
}
