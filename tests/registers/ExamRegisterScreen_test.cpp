/*
 * These tests drive the form that puts pupils on activities for a date, and check its grids,
 * status line, message boxes and the Exam_Results and Activity_Titles tables. The fixture fills
 * the tables before the form is opened, and two derived fixtures leave out the dates or the
 * activities. Tests pick grid rows by the enum values, which are row positions and not record ids.
 * A reply must be queued with answer() before the step that raises its box, and newBoxes() then
 * gives the boxes raised since it was last asked.
 */
#include "registers/RegistersFixture.h"

#include "activities/registers/ExamRegisterScreen.h"

#include <QPointer>

using namespace registerstest;

namespace {

// Activities in the screen's order: Grade 1 Ballet (an exam, Miss Ann's),
// Summer Show. Dates, newest first: 12 Jul 2025 "Show day", 14 Jun 2025
// "Exam day". Amy took Grade 1 Ballet on 14 Jun. Pupils in family-name order:
// Alan Adams, Amy Adams, Ben Baker, Sam Smith, Sue Smith; Amy and Ben are on Ballet.
class ExamRegisterScreenTest : public RegistersTest
{
protected:
    // The base class goes first because the rows added here refer to pupils 1, 3 and course 1,
    // which it has to supply. Date literals are month first, so #07/12/2025# is 12 July.
    void SetUp() override
    {
        RegistersTest::SetUp();
        if (withActivities)
            run({
                "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance, Exam_Level, Exam_Teacher) VALUES "
                "(1, 1, \"Grade 1 Ballet\", \"Ballet\", 1, 1)",
                "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance) VALUES (2, 2, \"Summer Show\", \" \")",
            });
        if (withDates)
            run({
                "INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#07/12/2025#, \"Show day\")",
                "INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#06/14/2025#, \"Exam day\")",
            });
        // Amy's result refers to both an activity and a date, so it is added only when both sets
        // of rows are there.
        if (withActivities && withDates)
            run({"INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #06/14/2025#)"});
        run({
            "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (1, 1)",
            "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (3, 1)",
        });
    }

    frm_ExamRegister &open() { return RegistersTest::open<frm_ExamRegister>(); }

    // Gives the first word of each display name in register order, so "Amy Adams" becomes "Amy".
    // An empty register gives an empty list.
    static QStringList registerNames(frm_ExamRegister &screen)
    {
        QStringList names;
        if (screen.registerRows().isEmpty())
            return names;
        // The walk uses a clone so that the form's own position in the register does not move.
        const auto rows = screen.registerRows().clone();
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            names << rows->value(QStringLiteral("DisplayName")).toString().section(QLatin1Char(' '), 0, 0);
        return names;
    }
    // The condition is joined to the table name, so the count covers only the rows that match it.
    static int results(const char *where) { return count(QStringLiteral("Exam_Results WHERE ") + QString::fromLatin1(where)); }

    // The values count from 0 in the order the grids show the rows, so they depend on the sort
    // order and on the rows added in SetUp. They differ from the ids: Ben is row 2 but pupil 3,
    // and Sue is row 4 but pupil 5.
    enum Activity { GradeOne, SummerShow };
    enum Date { ShowDay, ExamDay };
    enum Pupil { Alan, Amy, Ben, Sam, Sue };

    // Both flags are read in SetUp, which GoogleTest calls after construction, so a derived
    // fixture can still switch one off in its constructor.
    bool withActivities = true;
    bool withDates = true;
};

// Activities stay, but the date grid starts empty and Amy has no result.
class NoDatesTest : public ExamRegisterScreenTest
{
protected:
    NoDatesTest() { withDates = false; }
};

// Dates stay, but the activity grid starts empty and Amy has no result.
class NoActivitiesTest : public ExamRegisterScreenTest
{
protected:
    NoActivitiesTest() { withActivities = false; }
};

} // namespace

TEST_F(ExamRegisterScreenTest, ItOpensOnTheFirstActivityAndTheNewestDate)
{
    frm_ExamRegister &screen = open();
    EXPECT_EQ(screen.windowTitle(), "Pupils taking part in Activities");
    EXPECT_EQ(gridColumn(screen, "dbg_Exam", 0), QStringList({"Grade 1 Ballet", "Summer Show"}));
    EXPECT_EQ(gridColumn(screen, "DBG_Dates", 1), QStringList({"Show day", "Exam day"}));
    EXPECT_EQ(gridColumn(screen, "dbg_Pupil", 0).size(), 5);
    EXPECT_TRUE(screen.optionButton("opt_All")->value());
    EXPECT_FALSE(screen.dataGrid("dbg_Course")->visible());
    EXPECT_EQ(selectedRows(screen, "dbg_Exam"), QList<int>({GradeOne}));
    EXPECT_EQ(selectedRows(screen, "DBG_Dates"), QList<int>({ShowDay}));
    EXPECT_EQ(status(screen), "");
    // The form opens on 12 July, while Amy took the exam on 14 June, so the register starts empty
    // and fills only when the other date is chosen.
    EXPECT_EQ(numRecords(screen), "0");

    driver.selectRow(screen, "DBG_Dates", ExamDay);
    EXPECT_EQ(registerNames(screen), QStringList({"Amy"}));
    EXPECT_EQ(numRecords(screen), "1");
    EXPECT_EQ(driver.cellText(screen, "dbg_Register", 0, 2), "Grade 1 Ballet");
    EXPECT_TRUE(boxTexts().isEmpty());

    const QPointer<frm_ExamRegister> guard = &screen;
    driver.click(screen, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
}

// Three pupils on two activities make six attempts. Amy's second go at Grade 1 Ballet is refused,
// which leaves two rows for the exam and three for the show. One refusal does not stop the others.
TEST_F(ExamRegisterScreenTest, AddPutsEveryChosenPupilOnEveryChosenActivity)
{
    frm_ExamRegister &screen = open();
    driver.selectRow(screen, "DBG_Dates", ShowDay);
    chooseRows(screen, "dbg_Exam", {GradeOne, SummerShow});
    chooseRows(screen, "dbg_Pupil", {Sue, Amy, Ben});

    // Amy has taken the exam already, on another date.
    answer({ReplyOk});
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(newBoxes(), QStringList({"The pupil has already taken this exam"}));
    EXPECT_TRUE(status(screen).startsWith("The following could NOT be added, Amy Adams")) << status(screen).toStdString();
    // The fixed wording already holds one comma before the first name, so a count of 1 means that
    // Amy is the only pupil listed.
    EXPECT_EQ(status(screen).count(", "), 1);
    EXPECT_EQ(results("Results_Exam_id = 1 AND Results_Date = #07/12/2025#"), 2);
    EXPECT_EQ(results("Results_Exam_id = 2 AND Results_Date = #07/12/2025#"), 3);
    // Each pupil is reported once despite being added to two activities, and the order runs from
    // the bottom row up: Sue 5, Ben 3, Amy 1. Amy is included because she did get onto the show.
    EXPECT_EQ(changedPupils(), QList<qint32>({5, 3, 1}));
    // The register of the last activity chosen, on the chosen date.
    EXPECT_EQ(registerNames(screen), QStringList({"Amy", "Ben", "Sue"}));
    EXPECT_EQ(numRecords(screen), "3");

    // On the show for that date already.
    driver.selectRow(screen, "dbg_Exam", SummerShow);
    driver.selectRow(screen, "dbg_Pupil", Ben);
    answer({ReplyOk});
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(newBoxes(), QStringList({"The pupil is already on this activity"}));
    EXPECT_TRUE(status(screen).startsWith("The following could NOT be added, Ben Baker"));

    // Sam is on nothing yet, so this addition raises no box and needs no reply.
    driver.selectRow(screen, "dbg_Pupil", Sam);
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(status(screen), "Pupils successfully added to Register");
}

TEST_F(ExamRegisterScreenTest, AddingToAnActivityThatNoLongerExistsFails)
{
    frm_ExamRegister &screen = open();
    driver.selectRow(screen, "dbg_Exam", SummerShow);
    driver.selectRow(screen, "dbg_Pupil", Alan);
    // The activity goes after the form has loaded its grid and the row has been chosen, so the
    // form still offers it and the failure comes only at the insert.
    run({"DELETE * FROM Exams WHERE Exam_id = 2"});   // by another user, meanwhile
    answer({ReplyOk});
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(newBoxes(), QStringList({"Unexpected error inserting into exam register"}));
    EXPECT_TRUE(status(screen).startsWith("The following could NOT be added, Alan Adams"));
    // A failed insert must not report the pupil as changed.
    EXPECT_TRUE(changedPupils().isEmpty());
    EXPECT_EQ(results("Results_Exam_id = 2"), 0);
}

TEST_F(ExamRegisterScreenTest, DeleteTakesTheChosenRegisterRowsOff)
{
    // Ben and Sue are on the show on 12 July, and Sue is on it on 14 June as well. Her second row
    // shows whether the deletion keeps to the chosen date.
    run({
        "INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (3, 2, #07/12/2025#)",
        "INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (5, 2, #07/12/2025#)",
        "INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (5, 2, #06/14/2025#)",
    });
    frm_ExamRegister &screen = open();
    answer({ReplyOk});
    // The form is still on Grade 1 Ballet for 12 July, where the register is empty, so a notice
    // comes up instead of the question.
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(newBoxes(), QStringList({"There are no pupils in the Register to delete"}));

    driver.selectRow(screen, "dbg_Exam", SummerShow);
    EXPECT_EQ(registerNames(screen), QStringList({"Ben", "Sue"}));
    // Clicking the header of the first column selects every row of the register.
    driver.clickHeader(screen, "dbg_Register", 0);
    EXPECT_EQ(selectedRows(screen, "dbg_Register"), QList<int>({0, 1}));
    answer({ReplyNo});
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(newBoxes(), QStringList({"Do you really want to remove the pupil(s) from the register?"}));
    EXPECT_EQ(driver.messages().boxes().back().style, MsgYesNo);
    // Answering No leaves all three rows in place.
    EXPECT_EQ(results("Results_Exam_id = 2"), 3);

    answer({ReplyYes});
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(status(screen), "Pupils successfully deleted from Register");
    EXPECT_EQ(results("Results_Exam_id = 2"), 1);   // Sue's other date stays
    EXPECT_EQ(changedPupils(), QList<qint32>({3, 5}));
    EXPECT_TRUE(registerNames(screen).isEmpty());
    EXPECT_EQ(numRecords(screen), "0");
}

TEST_F(ExamRegisterScreenTest, ByCourseThePupilsAndTheRegisterFollowTheCourse)
{
    // Sue joins Amy on the exam of 14 June without being on the Ballet course, so the course
    // filter has someone to leave out.
    run({"INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (5, 1, #06/14/2025#)"});
    frm_ExamRegister &screen = open();
    driver.click(screen, "opt_Course");
    EXPECT_TRUE(screen.dataGrid("dbg_Course")->visible());
    // No course chosen yet.
    answer({ReplyOk});
    // In course mode the register cannot be filled without a course, so even a change of date asks
    // for one.
    driver.selectRow(screen, "DBG_Dates", ExamDay);
    EXPECT_EQ(newBoxes(), QStringList({"Please select a course"}));

    driver.selectRow(screen, "dbg_Course", 0);   // Ballet: Amy and Ben
    EXPECT_EQ(gridColumn(screen, "dbg_Pupil", 0).size(), 2);
    EXPECT_EQ(registerNames(screen), QStringList({"Amy"}));   // Sue is not on Ballet

    driver.click(screen, "opt_All");
    EXPECT_FALSE(screen.dataGrid("dbg_Course")->visible());
    // Going back to all pupils also clears the chosen course, so no hidden selection is left
    // behind in the grid.
    EXPECT_TRUE(screen.dataGrid("dbg_Course")->selectedBookmarks().count() == 0);
    EXPECT_EQ(gridColumn(screen, "dbg_Pupil", 0).size(), 5);
}

TEST_F(ExamRegisterScreenTest, TheDateListAddsRowsAndKeepsStoredDates)
{
    frm_ExamRegister &screen = open();
    DataGrid &dates = *screen.dataGrid("DBG_Dates");

    // A new date and its title, stored when the row is left.
    driver.editCell(screen, "DBG_Dates", dates.rowCount(), 0, "09/20/2025");
    driver.editCell(screen, "DBG_Dates", dates.rowCount(), 1, "Autumn outing");
    driver.selectRow(screen, "DBG_Dates", ExamDay);
    EXPECT_EQ(count("Activity_Titles"), 3);
    EXPECT_EQ(scalar("SELECT ActT_Title FROM Activity_Titles WHERE ActT_Date = #09/20/2025#").toString(), "Autumn outing");

    // A stored date cannot change; its title can.
    answer({ReplyOk});
    // The new date is the newest of all, yet its row has not moved to the top: row 1 is still 14
    // June, as the stored title below confirms.
    driver.editCell(screen, "DBG_Dates", ExamDay, 0, "06/15/2025");
    EXPECT_EQ(newBoxes(), QStringList({"You cannot change the dates"}));
    driver.editCell(screen, "DBG_Dates", ExamDay, 1, "Exam morning");
    driver.selectRow(screen, "DBG_Dates", ShowDay);
    EXPECT_EQ(count("Activity_Titles WHERE ActT_Date = #06/14/2025#"), 1);
    EXPECT_EQ(scalar("SELECT ActT_Title FROM Activity_Titles WHERE ActT_Date = #06/14/2025#").toString(), "Exam morning");

    // A new date must be a date.
    answer({ReplyOk});
    driver.editCell(screen, "DBG_Dates", dates.rowCount(), 0, "someday");
    EXPECT_EQ(newBoxes(), QStringList({"Please enter a valid date"}));
    // Escape drops the pending row, so nothing is stored and no further box appears.
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Escape);
    EXPECT_FALSE(dates.rowPending());
    EXPECT_EQ(count("Activity_Titles"), 3);
    EXPECT_TRUE(newBoxes().isEmpty());
}

// Amy's result uses 14 June, so that date is refused. Nothing refers to 12 July, and it goes
// without a question.
TEST_F(ExamRegisterScreenTest, ADateInUseCannotBeDeleted)
{
    frm_ExamRegister &screen = open();
    driver.selectRow(screen, "DBG_Dates", ExamDay);
    answer({ReplyOk});
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Delete);
    EXPECT_EQ(newBoxes(), QStringList({"This date is used in the results so cannot be deleted"}));
    EXPECT_EQ(count("Activity_Titles"), 2);

    driver.selectRow(screen, "DBG_Dates", ShowDay);
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Delete);
    EXPECT_TRUE(newBoxes().isEmpty());
    EXPECT_EQ(count("Activity_Titles"), 1);
    EXPECT_EQ(count("Activity_Titles WHERE ActT_Date = #06/14/2025#"), 1);
}

// Leaving the form has to store the pending date row first. If the table refuses it, the form
// stays open with the row still pending, so the typed date is not lost.
TEST_F(ExamRegisterScreenTest, ExitStoresATypedDateRowAndStaysOpenWhenItIsRefused)
{
    frm_ExamRegister &screen = open();
    DataGrid &dates = *screen.dataGrid("DBG_Dates");
    // A date that has a row already: refused by the table's key, reported, and the screen stays.
    driver.editCell(screen, "DBG_Dates", dates.rowCount(), 0, "06/14/2025");
    answer({ReplyOk});
    driver.click(screen, "mnu_Exit");
    EXPECT_EQ(newBoxes(), QStringList({"Unexpected error in dbg_dates. Error = 3022"}));
    EXPECT_TRUE(Screens::isLoaded(screen));
    EXPECT_TRUE(dates.rowPending());

    // The refused row must be dropped before another can be typed into the blank row.
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Escape);
    driver.editCell(screen, "DBG_Dates", dates.rowCount(), 0, "10/04/2025");
    // Taken before the exit because the form may be destroyed by it, after which the reference
    // could no longer be used.
    const QPointer<frm_ExamRegister> guard = &screen;
    driver.click(screen, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_EQ(count("Activity_Titles WHERE ActT_Date = #10/04/2025#"), 1);
}

// An activity is selected here, so the date is the only thing Add lacks, and the focus goes to the
// grid where one can be typed.
TEST_F(NoDatesTest, WithoutDatesAddAsksForOne)
{
    frm_ExamRegister &screen = open();
    EXPECT_EQ(status(screen), "There are NO Dates");
    answer({ReplyOk});
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(newBoxes(), QStringList({"Please enter a date"}));
    EXPECT_TRUE(screen.dataGrid("DBG_Dates")->hasFocus());
}

// Dates exist here, so it is the empty activity grid that stops Add.
TEST_F(NoActivitiesTest, WithoutActivitiesThereIsNothingToAdd)
{
    frm_ExamRegister &screen = open();
    EXPECT_EQ(status(screen), "There are NO Activities");
    answer({ReplyOk});
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(newBoxes(), QStringList({"There are no Activities to add"}));
}

TEST_F(ExamRegisterScreenTest, Shown)
{
    frm_ExamRegister &screen = open();
    // On 14 June the register holds Amy, so the form is grabbed with a filled register and two
    // chosen pupils.
    driver.selectRow(screen, "DBG_Dates", ExamDay);
    chooseRows(screen, "dbg_Pupil", {Amy, Sue});
    driver.grab(screen, bx::test::screensDir());
}
