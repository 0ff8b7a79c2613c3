// The times-and-results screen on the school of tests/fixtures/results/school.sql.
#include "activities/results/ExamTimes.h"
#include "database/DatabaseServices.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it must stand in QString's own namespace,
// the global one. Inside the unnamed namespace below it would not be found, and failures would not
// print the text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

using namespace bx::forms;

namespace {

// Rows of the date list, newest first.
enum : int { kDayTwo = 0, kTapDay = 1, kSpring = 2 };
const QString kUnsaved = QStringLiteral("There are unsaved changes.\r\nDo you wish to save them?");
const QString kMarkRefused = QStringLiteral("The mark must be a whole number,  less than 100");
// Start of the failure box; the tests append a line break and the error's number and text.
const QString kNotUpdated = QStringLiteral("Could not update Exam Results table");

// Columns of the grid.
enum : int { Name = 1, Title, Date, Time, Order, Mark, Grade, Teacher };

// The school database is built from its SQL once for the suite and copied for each test, so a test
// may change or delete rows without affecting the next one.
class ExamTimesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        s_template = new bx::test::ScratchDir;
        bx::test::createSchoolDatabase(s_template->file("school.mdb"), "results/school.sql");
    }
    // The template is a static raw pointer, so nothing else frees it when the suite ends.
    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }
    void SetUp() override
    {
        const QString path = scratch.file("school.mdb");
        // A failed ASSERT here ends SetUp and GoogleTest then skips the test body, so no test runs
        // against a database that is not there.
        ASSERT_TRUE(QFile::copy(s_template->file("school.mdb"), path));
        Log_File_Path = scratch.file("results.log");
        ASSERT_EQ(DB_Open_Database(path), bx::kTrue16);
        Form_Back_Colour = 0x02C0FFC0;
        Msg_Reply = 0;
    }
    void TearDown() override
    {
        // The database is closed before the fixture's members go, because its file lies in the
        // scratch directory.
        DB_Close_Database();
        Log_File_Path.clear();
    }

    frm_ExamTimes &open()
    {
        frm_ExamTimes &screen = Screens::get<frm_ExamTimes>();
        Screens::show(screen);
        // Lets the screen finish its pending work before a test looks at it.
        TestDriver::settle();
        return screen;
    }
    frm_ExamTimes &openAt(int date)
    {
        frm_ExamTimes &screen = open();
        choose(screen, date);
        return screen;
    }
    void choose(frm_ExamTimes &screen, int date) { driver.selectRow(screen, "DBG_Dates", date); }

    // The cell box of a grid row and column while the window is at the top left.
    static int box(int row, int column) { return (row - 1) * 9 + column - 1; }
    // The boxes run nine to a row, the ninth being the hidden result id, so box(2, Mark) is 1 * 9
    // + 6 - 1 = 14.
    static TextBox &cell(frm_ExamTimes &screen, int row, int column)
    {
        return *screen.textBox("txg_element", box(row, column));
    }
    // Stops at Teacher, the eighth column, and so leaves out the hidden id. The list counts from
    // 0, so a column is found at its number less one.
    static QStringList shownRow(frm_ExamTimes &screen, int row)
    {
        QStringList texts;
        for (int column = Name; column <= Teacher; ++column)
            texts << cell(screen, row, column).text();
        return texts;
    }
    // The colour of the hidden ninth cell serves as the row's mark for changed or failed. It is
    // read from the grid because the box of that column is not visible.
    static quint32 rowMark(frm_ExamTimes &screen, int row) { return screen.resultsGrid().row(row).colour(9); }
    static QString status(frm_ExamTimes &screen) { return screen.textBox("txt_Status")->text(); }

    // Types into a cell box and leaves it with Tab.
    void edit(frm_ExamTimes &screen, int row, int column, const QString &typed)
    {
        // The check of a cell runs when the focus leaves it, so the order is focus, type, leave.
        // Tests that need a cell still being edited do the first two steps themselves.
        driver.focus(screen, "txg_element", box(row, column));
        bx::test::retypeBox(driver, screen, QStringLiteral("txg_element_%1").arg(box(row, column)), typed);
        driver.leave(screen, "txg_element", box(row, column));
    }
    // Replies are used up in the order given, so they must be queued before the click or choice
    // that opens the boxes.
    void answer(std::initializer_list<int> replies)
    {
        for (int reply : replies)
            driver.messages().answer(reply);
    }
    // Gives the texts of the whole test so far and not just the latest, which is why later checks
    // use back() or mid(1).
    QStringList boxTexts() { return driver.messages().texts(); }
    static QVariant scalar(const QString &sql) { return bx::test::firstValue(sql); }
    // Goes straight to the database past the screen, so an open screen shows the change only after
    // it has read the data again.
    static void run(const QString &sql) { Main_Database->execute(sql, 128); }
    // The pointer is tested first because it turns null when the screen is destroyed; a screen
    // that still exists counts as closed once it is unloaded.
    static bool closed(const QPointer<frm_ExamTimes> &screen) { return !screen || !Screens::isLoaded(*screen); }

    static bx::test::ScratchDir *s_template;
    bx::test::ScratchDir scratch;
    TestDriver driver;
};

bx::test::ScratchDir *ExamTimesTest::s_template = nullptr;

} // namespace

TEST_F(ExamTimesTest, ChoosingADateLoadsItsEntriesInTheirOrder)
{
    frm_ExamTimes &screen = open();
    EXPECT_EQ(screen.windowTitle(), "Activity Times and Results");
    DataGrid &dates = *screen.dataGrid("DBG_Dates");
    EXPECT_EQ(dates.caption(), "Dates of Exams and Competitions");
    ASSERT_EQ(dates.rowCount(), 3);   // exams and competitions only, newest first
    EXPECT_EQ(driver.cellText(screen, "DBG_Dates", kDayTwo, 0), "Exam Day Two");
    EXPECT_EQ(driver.cellText(screen, "DBG_Dates", kSpring, 1), "15-Mar-25");
    // Opening the screen loads the dates but no entries; those wait for a date to be chosen.
    EXPECT_EQ(screen.resultsGrid().Row_Count, -1);

    choose(screen, kSpring);
    EXPECT_EQ(screen.resultsGrid().Row_Count, 3);
    // Ben has no time or order yet and comes before the entries at 10:00 and 10:30. His empty
    // fields show as blank cells.
    EXPECT_EQ(shownRow(screen, 1),
              QStringList({"Ben Baker Bo", "Tap Festival", "15 Mar 2025", "", "", "", "", "Bob Brook"}));
    EXPECT_EQ(shownRow(screen, 2),
              QStringList({"Amy Adams Ann", "Ballet Grade 1", "15 Mar 2025", "10:00", "1", "80", "Merit", "Miss Ann"}));
    EXPECT_EQ(shownRow(screen, 3).at(Time - 1), "10:30");
    EXPECT_EQ(screen.resultsGrid().Cells(9, 2), "2");   // the hidden result id
    // Box 8 is the ninth cell of row 1, the result id. The grid holds it, while its box and header
    // stay off the screen.
    EXPECT_FALSE(screen.textBox("txg_element", 8)->visible());
    EXPECT_FALSE(screen.textBox("txg_hdr", 8)->visible());
    EXPECT_EQ(screen.textBox("txg_hdr", 0)->text(), "Pupil Name");
    EXPECT_TRUE(cell(screen, 1, Name).locked());
    EXPECT_FALSE(cell(screen, 1, Date).locked());
    EXPECT_TRUE(cell(screen, 4, Date).locked());   // no fourth entry
    EXPECT_EQ(status(screen), "");
    driver.grab(screen, bx::test::screensDir());

    choose(screen, kTapDay);   // an entry without a teacher shows none
    EXPECT_EQ(shownRow(screen, 1), QStringList({"Cara Baker Cy", "Tap Festival", "12 Apr 2025", "", "", "", "", ""}));

    // Entry 5 is the only one of Day Two. The date stays in the list already on show, so choosing
    // it now finds nothing.
    run("DELETE FROM Exam_Results WHERE Results_id = 5;");
    choose(screen, kDayTwo);
    EXPECT_EQ(status(screen), "No data for this date");
    EXPECT_EQ(screen.resultsGrid().Row_Count, -1);
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(ExamTimesTest, TeachersThatCannotBeFoundShowTheirMarks)
{
    // A teacher added after the screen read the teachers is not found.
    frm_ExamTimes &screen = open();
    // The screen read the teachers when it opened, so teacher 3 is in the table but not in the
    // screen's list.
    run("INSERT INTO Teachers (Teacher_id, Teacher_Name) VALUES (3, \"Cath\");");
    run("UPDATE Exam_Results SET Results_Teacher_id = 3 WHERE Results_id = 2;");
    choose(screen, kSpring);
    EXPECT_EQ(cell(screen, 2, Teacher).text(), "uuuu");
    // The screen has to close so that the next open() reads the teachers afresh.
    driver.click(screen, "mnu_Exit");

    // With no teachers at all every entry with a teacher shows "eeee".
    run("UPDATE Exam_Results SET Results_Teacher_id = Null;");
    run("UPDATE Exams SET Exam_Teacher = Null;");
    run("DELETE FROM Teachers;");
    frm_ExamTimes &again = open();
    // Added after the screen opened with an empty list. The entries can point to teacher 1 again
    // while the screen still knows no teacher.
    run("INSERT INTO Teachers (Teacher_id, Teacher_Name) VALUES (1, \"Ann\");");
    run("UPDATE Exam_Results SET Results_Teacher_id = 1 WHERE Results_id <> 1;");
    choose(again, kSpring);
    // Entry 1 was left out of the update and has no teacher, so it shows blank and not the mark
    // for one that was not found.
    EXPECT_EQ(cell(again, 1, Teacher).text(), "");
    EXPECT_EQ(cell(again, 2, Teacher).text(), "eeee");
    EXPECT_EQ(cell(again, 3, Teacher).text(), "eeee");
}

TEST_F(ExamTimesTest, EachEditedCellIsCheckedWhenItIsLeft)
{
    frm_ExamTimes &screen = openAt(kSpring);
    // The cases run one after another on row 2. A refused text keeps the focus in its cell, so the
    // refusals for a column are followed by an accepted value before the next column is tried.
    const struct {
        int column;
        const char *typed;
        const char *message;   // nullptr: accepted
    } cases[] = {
        {Date, "", "Please enter a date"},
        {Date, "31 Feb 2025", "The entered date is invalid"},
        {Date, "banana", "The entered date is invalid"},
        {Date, "21 Jun 2025", "The entered date is NOT on the activities list"},   // a show's date
        {Date, "12 Apr 2025", nullptr},
        {Time, " ", "Please select a time"},
        {Time, "25:99", "The time is invalid"},
        {Time, "soon", "The time is invalid"},
        {Time, "2:15 pm", nullptr},
        {Mark, "-1", "The mark must be a whole number,  less than 100"},
        {Mark, "abc", "The mark must be a whole number,  less than 100"},
        {Mark, "", "The mark must be a whole number,  less than 100"},
        {Mark, "100.6", "The mark must be a whole number,  less than 100"},
        {Mark, "12.5", nullptr},
        {Mark, "100", nullptr},
        {Order, "abc", nullptr},
        {Grade, "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.column));
        // Read anew for each case, because accepted values from earlier cases stay in the grid.
        const QString before = screen.resultsGrid().Cells(c.column, 2);
        if (c.message)
            answer({ReplyOk});
        // The driver keeps the boxes of the whole test, so the count before the edit tells whether
        // this edit opened one.
        const std::size_t boxes = driver.messages().boxes().size();
        edit(screen, 2, c.column, QString::fromLatin1(c.typed));
        if (c.message) {
            ASSERT_EQ(driver.messages().boxes().size(), boxes + 1);
            EXPECT_EQ(boxTexts().back(), QString::fromLatin1(c.message));
            EXPECT_EQ(driver.messages().boxes().back().style, MsgOk);
            EXPECT_TRUE(cell(screen, 2, c.column).hasFocus());
            EXPECT_EQ(cell(screen, 2, c.column).text(), QString::fromLatin1(c.typed));   // shown to put right
            EXPECT_EQ(screen.resultsGrid().Cells(c.column, 2), before);                // never stored
        } else {
            EXPECT_EQ(driver.messages().boxes().size(), boxes);
            // The grid keeps the text as typed, "2:15 pm" or "12.5"; it is converted when the row
            // is written. An order of "abc" also gets through here and fails only on update.
            EXPECT_EQ(screen.resultsGrid().Cells(c.column, 2), QString::fromLatin1(c.typed));
            EXPECT_EQ(cell(screen, 2, c.column).backColour(), frm_ExamTimes::kChangedColour);
            EXPECT_EQ(rowMark(screen, 2), frm_ExamTimes::kChangedColour);
        }
    }
    // The edits so far were in row 2, so its neighbour must carry no mark.
    EXPECT_EQ(rowMark(screen, 1), kTxgDefaultColour);
    // Typing and giving the cell back its text before leaving marks nothing.
    edit(screen, 1, Grade, "Gold");
    // Two separate edits, each ended by leaving the cell, so the grid takes "Gold" first and
    // "Pass" after it.
    edit(screen, 3, Grade, "Gold");
    edit(screen, 3, Grade, "Pass");
    EXPECT_EQ(rowMark(screen, 1), frm_ExamTimes::kChangedColour);
    driver.focus(screen, "txg_element", box(3, Order));
    bx::test::retypeBox(driver, screen, QStringLiteral("txg_element_%1").arg(box(3, Order)), "9");
    // The cell held 2 and is not left between the two entries. The comparison happens on leaving
    // and finds the old text, so the box is not coloured.
    bx::test::retypeBox(driver, screen, QStringLiteral("txg_element_%1").arg(box(3, Order)), "2");
    driver.leave(screen, "txg_element", box(3, Order));
    EXPECT_EQ(cell(screen, 3, Order).backColour(), kTxgDefaultColour);
}

TEST_F(ExamTimesTest, UpdateWritesTheMarkedRowsAndReloadsTheDate)
{
    frm_ExamTimes &screen = openAt(kSpring);
    edit(screen, 2, Time, "2:15 pm");
    edit(screen, 2, Mark, "12.5");
    // The time typed with the date is not kept: the stored value is 10 May at midnight, and the
    // time column has its own text, 14:15.
    edit(screen, 2, Date, "10 May 2025 11:30");
    edit(screen, 1, Grade, "Gold");   // Ben has no time, order or mark
    driver.click(screen, "cmd_Update");
    EXPECT_EQ(status(screen), "Update successful");
    EXPECT_EQ(scalar("SELECT Results_Time_txt FROM Exam_Results WHERE Results_id = 2").toString(), "14:15");
    // The mark was typed as 12.5 and accepted, but the table gives it back as the whole number 12.
    EXPECT_EQ(scalar("SELECT Results_Mark FROM Exam_Results WHERE Results_id = 2").toInt(), 12);
    EXPECT_EQ(scalar("SELECT Results_Date FROM Exam_Results WHERE Results_id = 2").toDateTime(),
              QDateTime(QDate(2025, 5, 10), QTime(0, 0)));
    EXPECT_EQ(scalar("SELECT Results_Grade FROM Exam_Results WHERE Results_id = 1").toString(), "Gold");
    EXPECT_EQ(scalar("SELECT Results_Time_txt FROM Exam_Results WHERE Results_id = 1").toString(), "");
    // A blank time is written as an empty text and not as Null, whereas a blank order or mark
    // becomes Null.
    EXPECT_FALSE(scalar("SELECT Results_Time_txt FROM Exam_Results WHERE Results_id = 1").isNull());
    EXPECT_TRUE(scalar("SELECT Results_Order FROM Exam_Results WHERE Results_id = 1").isNull());
    EXPECT_TRUE(scalar("SELECT Results_Mark FROM Exam_Results WHERE Results_id = 1").isNull());
    // Row 3 was not edited, so the update leaves its grade as it was.
    EXPECT_EQ(scalar("SELECT Results_Grade FROM Exam_Results WHERE Results_id = 3").toString(), "Pass");
    // Amy moved to 10 May: the date left holds Ben and Alan, unmarked.
    EXPECT_EQ(screen.resultsGrid().Row_Count, 2);
    EXPECT_EQ(cell(screen, 2, Name).text(), "Alan Adams Al");
    EXPECT_EQ(rowMark(screen, 1), kTxgDefaultColour);
    EXPECT_EQ(cell(screen, 1, Grade).backColour(), kTxgDefaultColour);
    EXPECT_TRUE(boxTexts().isEmpty());

    // With nothing loaded, an update writes nothing and ends as one without failures.
    driver.click(screen, "mnu_Exit");
    frm_ExamTimes &empty = open();
    // With no date chosen the update opens a box, which needs its reply ready.
    answer({ReplyOk});
    driver.click(empty, "cmd_Update");
    EXPECT_EQ(boxTexts().back(), "Please select a date");
    EXPECT_EQ(status(empty), "Update successful");
}

TEST_F(ExamTimesTest, ARowThatCannotBeWrittenIsHighlightedAndWrittenByTheNextUpdate)
{
    frm_ExamTimes &screen = openAt(kSpring);
    edit(screen, 1, Grade, "Gold");
    // The order is not checked on leaving the cell, so the bad value reaches the update and fails
    // there.
    edit(screen, 2, Order, "abc");
    edit(screen, 3, Grade, "Distinction");
    answer({ReplyOk});
    driver.click(screen, "cmd_Update");
    // One box for the one failed row. The failure in the middle does not stop the loop: rows 1 and
    // 3 are both written, as the queries below show.
    ASSERT_EQ(boxTexts(), QStringList({kNotUpdated + "\r\n13 : Type mismatch"}));
    EXPECT_EQ(driver.messages().boxes().back().style, MsgStop);
    EXPECT_EQ(status(screen), "Highlighted rows NOT updated");
    EXPECT_EQ(screen.resultsGrid().Highlighted_Row, 2);
    EXPECT_EQ(cell(screen, 2, Name).backColour(), kTxgHighlightColour);
    // The failed row has a mark of its own that replaces the changed colour and still counts as
    // unsaved.
    EXPECT_EQ(rowMark(screen, 2), frm_ExamTimes::kFailedColour);
    EXPECT_EQ(scalar("SELECT Results_Grade FROM Exam_Results WHERE Results_id = 1").toString(), "Gold");
    EXPECT_EQ(scalar("SELECT Results_Grade FROM Exam_Results WHERE Results_id = 3").toString(), "Distinction");
    EXPECT_EQ(scalar("SELECT Results_Order FROM Exam_Results WHERE Results_id = 2").toInt(), 1);
    EXPECT_EQ(cell(screen, 2, Order).text(), "abc");   // left in the grid to put right

    // The failed row is still unsaved: "E&xit" asks, Yes updates and stays open.
    answer({ReplyYes, ReplyOk});
    driver.click(screen, "mnu_Exit");
    EXPECT_EQ(boxTexts().mid(1), QStringList({kUnsaved, kNotUpdated + "\r\n13 : Type mismatch"}));
    EXPECT_TRUE(Screens::isLoaded(screen));

    // Leaving the corrected cell marks the row as changed again, and the next update writes it and
    // clears the highlight.
    edit(screen, 2, Order, "3");
    driver.click(screen, "cmd_Update");
    EXPECT_EQ(status(screen), "Update successful");
    EXPECT_EQ(scalar("SELECT Results_Order FROM Exam_Results WHERE Results_id = 2").toInt(), 3);
    EXPECT_EQ(screen.resultsGrid().Highlighted_Row, -1);
}

TEST_F(ExamTimesTest, ExitAsksAboutUnsavedRowsOnlyWhenThereAreSome)
{
    // Nothing loaded, or nothing changed: it closes at once.
    QPointer<frm_ExamTimes> screen = &open();
    driver.click(*screen, "mnu_Exit");
    EXPECT_TRUE(closed(screen));
    screen = &openAt(kSpring);
    driver.click(*screen, "mnu_Exit");
    EXPECT_TRUE(closed(screen));
    EXPECT_TRUE(boxTexts().isEmpty());

    // A grid of one row is asked about like any other; the cell being edited counts.
    screen = &openAt(kDayTwo);
    ASSERT_EQ(screen->resultsGrid().Row_Count, 1);
    // The cell is typed in but not left, so the new grade is still only in the box when the exit
    // is clicked. It has to be taken over before the screen looks for unsaved rows.
    driver.focus(*screen, "txg_element", box(1, Grade));
    bx::test::retypeBox(driver, *screen, QStringLiteral("txg_element_%1").arg(box(1, Grade)), "Honours");
    answer({ReplyYes});
    driver.click(*screen, "mnu_Exit");
    EXPECT_EQ(boxTexts(), QStringList({kUnsaved}));
    EXPECT_EQ(driver.messages().boxes().back().style, MsgYesNo);
    // Yes saves but keeps the screen open. The second click finds nothing unsaved and closes it
    // without a question.
    EXPECT_FALSE(closed(screen));
    EXPECT_EQ(scalar("SELECT Results_Grade FROM Exam_Results WHERE Results_id = 5").toString(), "Honours");
    EXPECT_EQ(status(*screen), "Update successful");
    driver.click(*screen, "mnu_Exit");
    EXPECT_TRUE(closed(screen));

    // No closes and drops the changes.
    screen = &openAt(kDayTwo);
    edit(*screen, 1, Grade, "Dropped");
    answer({ReplyNo});
    driver.click(*screen, "mnu_Exit");
    EXPECT_TRUE(closed(screen));
    // "Honours" was saved earlier in this test, so it and not the fixture's grade must still be
    // there.
    EXPECT_EQ(scalar("SELECT Results_Grade FROM Exam_Results WHERE Results_id = 5").toString(), "Honours");
}

TEST_F(ExamTimesTest, AnotherDateOrResetTeachersFirstAsksAboutUnsavedRows)
{
    frm_ExamTimes &screen = openAt(kSpring);
    edit(screen, 2, Grade, "Dropped");
    // No goes on to the chosen date without writing, so Amy's grade stays "Merit" in the table.
    answer({ReplyNo});
    choose(screen, kDayTwo);
    EXPECT_EQ(boxTexts(), QStringList({kUnsaved}));
    EXPECT_EQ(cell(screen, 1, Name).text(), "Ben Baker Bo");   // 10 May loaded
    EXPECT_EQ(scalar("SELECT Results_Grade FROM Exam_Results WHERE Results_id = 2").toString(), "Merit");

    // The cell being edited counts when another date is chosen.
    driver.focus(screen, "txg_element", box(1, Grade));
    bx::test::retypeBox(driver, screen, QStringLiteral("txg_element_%1").arg(box(1, Grade)), "Kept");
    answer({ReplyYes});
    // The focus is still in the grade cell, so choosing the date has to store the edit, ask, save
    // and then load, in that order.
    choose(screen, kSpring);
    EXPECT_EQ(scalar("SELECT Results_Grade FROM Exam_Results WHERE Results_id = 5").toString(), "Kept");
    EXPECT_EQ(screen.resultsGrid().Row_Count, 3);

    // A row that cannot be written keeps the grid where it is.
    edit(screen, 2, Order, "abc");
    // The first reply says to save and the second closes the failure box.
    answer({ReplyYes, ReplyOk});
    choose(screen, kTapDay);
    EXPECT_EQ(boxTexts().back(), kNotUpdated + "\r\n13 : Type mismatch");
    // Three rows are still the entries of the spring date, so the failed save stopped the load and
    // the typed text is not lost.
    EXPECT_EQ(screen.resultsGrid().Row_Count, 3);
    EXPECT_EQ(cell(screen, 2, Order).text(), "abc");

    // "&Reset Teachers" asks too; No drops the row and resets the teachers of the current date.
    answer({ReplyNo});
    // The date list already stands on Tap Day although the grid still holds the spring entries.
    // With No these are dropped, and the reset works on the date selected in the list.
    driver.click(screen, "cmd_Teachers");
    EXPECT_EQ(boxTexts().back(), kUnsaved);
    EXPECT_EQ(screen.resultsGrid().Row_Count, 1);   // Tap Day, reloaded
    // This entry had no teacher before, so the name comes from its activity.
    EXPECT_EQ(cell(screen, 1, Teacher).text(), "Bob Brook");
}

TEST_F(ExamTimesTest, ResetTeachersGivesEachEntryItsActivitysTeacher)
{
    frm_ExamTimes &screen = open();
    answer({ReplyOk});
    driver.click(screen, "cmd_Teachers");
    EXPECT_EQ(boxTexts(), QStringList({"Please select a date"}));
    // Entry 3 still has teacher 2, so without a date the reset changed nothing.
    EXPECT_EQ(scalar("SELECT Results_Teacher_id FROM Exam_Results WHERE Results_id = 3").toInt(), 2);

    // Gives an entry of another date a teacher too, so a reset that reached beyond the chosen date
    // could show up in the last check.
    run("UPDATE Exam_Results SET Results_Teacher_id = 2 WHERE Results_id = 5;");
    choose(screen, kSpring);
    // Bob Brook is teacher 2 and Miss Ann teacher 1; the entry's own teacher is shown until the
    // reset replaces it.
    EXPECT_EQ(cell(screen, 3, Teacher).text(), "Bob Brook");
    driver.click(screen, "cmd_Teachers");
    EXPECT_EQ(cell(screen, 3, Teacher).text(), "Miss Ann");   // Alan's exam is Miss Ann's
    EXPECT_EQ(scalar("SELECT Results_Teacher_id FROM Exam_Results WHERE Results_id = 3").toInt(), 1);
    EXPECT_EQ(scalar("SELECT Results_Teacher_id FROM Exam_Results WHERE Results_id = 5").toInt(), 2);   // another date
}
