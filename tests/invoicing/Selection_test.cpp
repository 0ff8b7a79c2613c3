// The selection screen: every opening starts from an empty selection, and
// "&Finished" writes the lists of the kinds set to their specific option, in
// the order in which the rows were selected.
#include "InvoicingFixture.h"

#include "billing/invoicing/AutoInvoice.h"
#include "billing/invoicing/ReportParams.h"

using namespace invoicingtest;

namespace {

// InvoicingTest resets the shared selection before and after each test, so whatever a test finds
// in Selection_Criteria was put there by the test itself or by the screen it drives.
class SelectionTest : public InvoicingTest
{
protected:
    // The reference returned is good only until the screen is closed or unloaded. A test that
    // opens the screen a second time therefore binds a new one, as with "again" below.
    frm_Report_Params &open(int caller = frm_Report_Params::kCalledByMainMenu)
    {
        frm_Report_Params::Open_From(caller);
        TestDriver::settle();
        return *Screens::find<frm_Report_Params>();
    }
    // Tells whether the screen is still loaded, not whether it can be seen: closing is recognised
    // by Screens::find returning null.
    static bool isOpen() { return Screens::find<frm_Report_Params>() != nullptr; }
    // Counts rows that are marked as selected. The row the cursor stands on does not count by
    // itself, which the test of moving by keyboard relies on.
    static int selectedRows(frm_Report_Params &screen, const char *grid)
    {
        return screen.dataGrid(QString::fromLatin1(grid))->selectedBookmarks().count();
    }
    // Every kind at its specific option, as the user chooses them.
    void chooseSpecificKinds(frm_Report_Params &screen)
    {
        // Four options bring up five grids, because opt_Specific_Exams governs both dbg_Exam and
        // dbg_Activity_Dates.
        for (const char *option : {"opt_Specific_Terms", "opt_Specific_Courses", "opt_Specific_Exams", "opt_Specific_Pupils"})
            driver.click(screen, option);
    }
};

const QStringList kEveryGrid = {"dbg_Term", "dbg_Course", "dbg_Exam", "dbg_Activity_Dates", "dbg_Pupil"};

} // namespace

// Checks both ends of an untouched visit: opening clears what an earlier selection left behind,
// and leaving without a choice goes straight back to the main menu. No reply is scripted because
// no box may appear.
TEST_F(SelectionTest, OpeningEmptiesEveryListAndExitLeavesAtOnceWithoutAQuestion)
{
    // SetUp has already emptied the lists, so all five are filled here first. Otherwise the checks
    // for empty lists would pass even if opening the screen cleared nothing.
    choose(Selection_Criteria.Sel_Terms, {1});
    choose(Selection_Criteria.Sel_Courses, {2, 3});
    choose(Selection_Criteria.Sel_Pupils, {4});
    choose(Selection_Criteria.Sel_Activities, {1});
    choose(Selection_Criteria.Sel_Activity_Dates, {kExamDay});
    frm_Report_Params &screen = open();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_TRUE(Selection_Criteria.Sel_Terms.nothingChosen());
    EXPECT_TRUE(Selection_Criteria.Sel_Courses.nothingChosen());
    EXPECT_TRUE(Selection_Criteria.Sel_Pupils.nothingChosen());
    EXPECT_TRUE(Selection_Criteria.Sel_Activities.nothingChosen());
    EXPECT_TRUE(Selection_Criteria.Sel_Activity_Dates.nothingChosen());
    for (const QString &grid : kEveryGrid)
        EXPECT_FALSE(screen.dataGrid(grid)->visible()) << qPrintable(grid);
    EXPECT_TRUE(screen.optionButton("opt_All_Terms")->value());

    driver.click(screen, "mnu_Exit");
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(mainMenu.isVisible());
}

TEST_F(SelectionTest, TheGridsListTheirRowsNewestFirstAndTheScreenLooksRight)
{
    frm_Report_Params &screen = open();
    chooseSpecificKinds(screen);
    for (const QString &grid : kEveryGrid)
        EXPECT_TRUE(screen.dataGrid(grid)->visible()) << qPrintable(grid);
    EXPECT_EQ(driver.cellText(screen, "dbg_Term", 0, 0), "Spring 2025");
    EXPECT_EQ(driver.cellText(screen, "dbg_Term", 0, 1), "06-Jan-25");
    // Column 1 of this grid holds the title. "Nothing On" belongs to 2 August 2025, the latest of
    // the three activity dates, so it stands at the top.
    EXPECT_EQ(driver.cellText(screen, "dbg_Activity_Dates", 0, 1), "Nothing On");
    EXPECT_EQ(driver.cellText(screen, "dbg_Course", 0, 0), "Ballet");
    EXPECT_EQ(driver.cellText(screen, "dbg_Pupil", 0, 0), "Amy Adams A");
    // Two rows are selected before the picture is taken so that it shows selected rows as well as
    // plain ones.
    driver.selectRow(screen, "dbg_Term", 1);
    driver.selectRow(screen, "dbg_Exam", 0);
    driver.grab(screen, bx::test::screensDir());
    // This box holds the code of the calling screen in its value and is never meant for the user,
    // so it has to stay hidden even with every grid open.
    EXPECT_FALSE(screen.checkBox("chk_calling_screen_home")->visible());
}

// Selects rows out of grid order in several grids and checks that each list keeps the order of the
// clicks. Grid rows count from 0, while the lists hold database ids.
TEST_F(SelectionTest, FinishedWritesTheListsInTheOrderTheRowsWereSelected)
{
    // The third term makes the order provable. The grid reads 3, 2, 1 and the ids sort as 1, 2, 3,
    // so the expected 1, 3, 2 can come only from the order of the clicks. It is inserted before
    // the screen opens so that the grid lists it.
    execute("INSERT INTO Term_Dates (Term_Id, Term_Name, Term_Start, Term_End) VALUES (3, \"Summer 2025\", #04/22/2025#, #07/18/2025#);");
    frm_Report_Params &screen = open();
    chooseSpecificKinds(screen);
    // Terms, newest first: Summer 2025 (3), Spring 2025 (2), Autumn 2024 (1).
    driver.selectRow(screen, "dbg_Term", 2);
    // The Control key adds a row to those already selected. The first row in each grid is picked
    // without it, further ones with it.
    driver.selectRow(screen, "dbg_Term", 0, Qt::ControlModifier);
    driver.selectRow(screen, "dbg_Term", 1, Qt::ControlModifier);
    // Courses by title: Ballet (1), Jazz (3), Old Modern (4), Tap (2).
    driver.selectRow(screen, "dbg_Course", 3);
    driver.selectRow(screen, "dbg_Course", 0, Qt::ControlModifier);
    driver.selectRow(screen, "dbg_Exam", 1);                         // Summer Show (2)
    // With the newest first, row 0 is 2 August, row 1 is 5 July and row 2 is 14 June. Picking row
    // 2 before row 1 gives Exam Day ahead of Show Night in the list.
    driver.selectRow(screen, "dbg_Activity_Dates", 2);               // Exam Day
    driver.selectRow(screen, "dbg_Activity_Dates", 1, Qt::ControlModifier);   // Show Night
    driver.selectRow(screen, "dbg_Pupil", 3);                        // Cara (4)
    driver.click(screen, "cmd_Go");
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join("|"));
    EXPECT_FALSE(isOpen());

    EXPECT_EQ(Selection_Criteria.Sel_Terms.chosen(), QList<qint32>({1, 3, 2}));
    // Three chosen ids give an upper bound of 4, and the element there reads 0. Code that walks up
    // to upperBound() therefore meets a trailing zero which chosen() leaves out.
    EXPECT_EQ(Selection_Criteria.Sel_Terms.upperBound(), 4);
    EXPECT_EQ(Selection_Criteria.Sel_Terms[4], 0);
    EXPECT_EQ(Selection_Criteria.Sel_Courses.chosen(), QList<qint32>({2, 1}));
    EXPECT_EQ(Selection_Criteria.Sel_Activities.chosen(), QList<qint32>({2}));
    EXPECT_EQ(Selection_Criteria.Sel_Activity_Dates.chosen(), QList<QDateTime>({kExamDay, kShowNight}));
    EXPECT_EQ(Selection_Criteria.Sel_Pupils.chosen(), QList<qint32>({4}));
}

// Covers each kind failing alone, then a failure after another kind has already been written.
TEST_F(SelectionTest, FinishedStopsAtEachKindWithoutRowsAndKeepsWhatItWroteBefore)
{
    struct Case
    {
        const char *option;
        QString message;
    };
    const Case cases[] = {
        {"opt_Specific_Courses", "Please select a course"},
        {"opt_Specific_Exams", "Please select an Activity and/or Date"},
        {"opt_Specific_Pupils", "Please select a pupil"},
        {"opt_Specific_Terms", "Please select a term"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        frm_Report_Params &screen = open();
        // Only this one kind is set to specific. The others stay at their "all" option and need no
        // rows, so the message can come only from the kind under test.
        driver.click(screen, c.option);
        // The reply must be scripted before the click, since the box is raised and answered while
        // the click is being handled.
        answer({ReplyOk});
        driver.click(screen, "cmd_Go");
        // Box texts pile up over the cases of the loop, so only the last one belongs to the
        // current case.
        EXPECT_EQ(boxTexts().last(), c.message);
        EXPECT_EQ(driver.messages().boxes().back().style, MsgOk);
        EXPECT_TRUE(isOpen());
        // Unloading directly avoids the question that Exit may ask, and lets the next case open a
        // fresh screen.
        Screens::unload(screen);
    }

    // Courses are written before the pupils are found missing; the box leaves
    // the user's choices as they were.
    frm_Report_Params &screen = open();
    driver.click(screen, "opt_Specific_Courses");
    driver.click(screen, "opt_Specific_Pupils");
    driver.selectRow(screen, "dbg_Course", 1);   // Jazz
    answer({ReplyOk});
    driver.click(screen, "cmd_Go");
    EXPECT_EQ(boxTexts().last(), "Please select a pupil");
    // Row 1 by title is Jazz, id 3. It is in the shared list although Finished did not complete,
    // so a caller can't take a filled list as proof that the screen was finished.
    EXPECT_EQ(Selection_Criteria.Sel_Courses.chosen(), QList<qint32>({3}));
    EXPECT_TRUE(screen.optionButton("opt_Specific_Courses")->value());
    EXPECT_EQ(selectedRows(screen, "dbg_Course"), 1);
    EXPECT_TRUE(screen.dataGrid("dbg_Pupil")->visible());
}

// Activities and dates share one option but fill two separate lists, and a row in either grid is
// enough to pass the check.
TEST_F(SelectionTest, ActivitiesMayBeChosenWithoutDatesAndDatesWithoutActivities)
{
    frm_Report_Params &screen = open();
    driver.click(screen, "opt_Specific_Exams");
    driver.selectRow(screen, "dbg_Activity_Dates", 1);
    driver.click(screen, "cmd_Go");
    EXPECT_TRUE(Selection_Criteria.Sel_Activities.nothingChosen());
    EXPECT_EQ(Selection_Criteria.Sel_Activity_Dates.chosen(), QList<QDateTime>({kShowNight}));

    frm_Report_Params &again = open();
    driver.click(again, "opt_Specific_Exams");
    driver.selectRow(again, "dbg_Exam", 0);
    driver.click(again, "cmd_Go");
    EXPECT_EQ(Selection_Criteria.Sel_Activities.chosen(), QList<qint32>({1}));
    // The date chosen in the first round is gone, because the second opening emptied the lists
    // before anything was selected.
    EXPECT_TRUE(Selection_Criteria.Sel_Activity_Dates.nothingChosen());
}

// Pressing Down takes the cursor from the first row to the second in each grid. In three grids
// that also selects the row; in the two behind the exams option it only moves.
TEST_F(SelectionTest, MovingToARowSelectsItOnlyInTheTermCourseAndPupilGrids)
{
    frm_Report_Params &screen = open();
    chooseSpecificKinds(screen);
    for (const char *grid : {"dbg_Term", "dbg_Course", "dbg_Pupil", "dbg_Exam", "dbg_Activity_Dates"}) {
        driver.focus(screen, grid);
        driver.pressKey(screen, grid, Qt::Key_Down);
    }
    EXPECT_EQ(selectedRows(screen, "dbg_Term"), 1);
    EXPECT_EQ(selectedRows(screen, "dbg_Course"), 1);
    EXPECT_EQ(selectedRows(screen, "dbg_Pupil"), 1);
    EXPECT_EQ(selectedRows(screen, "dbg_Exam"), 0);
    EXPECT_EQ(selectedRows(screen, "dbg_Activity_Dates"), 0);
    driver.click(screen, "opt_Specific_Exams");
    // No row is selected in the two activity grids, so Finished would stop with its activity
    // message. Going back to all exams takes that kind out of the check.
    driver.click(screen, "opt_All_Exams");
    driver.click(screen, "cmd_Go");
    EXPECT_EQ(Selection_Criteria.Sel_Terms.chosen(), QList<qint32>({1}));   // the second row, Autumn 2024
    EXPECT_EQ(Selection_Criteria.Sel_Pupils.chosen(), QList<qint32>({2}));
}

TEST_F(SelectionTest, ExitWithChoicesAsksWhetherToSaveThem)
{
    frm_Report_Params &screen = open();
    driver.click(screen, "opt_Specific_Terms");
    driver.selectRow(screen, "dbg_Term", 0);
    const QString question = "You have not set up your selections. \r\nDo you wish to save them? ";
    // Answering No closes the screen and leaves the lists empty, just as opening made them.
    answer({ReplyNo});
    driver.click(screen, "mnu_Exit");
    EXPECT_EQ(boxTexts(), QStringList({question}));
    EXPECT_EQ(driver.messages().boxes().back().style, MsgQuestionYesNo);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(Selection_Criteria.Sel_Terms.nothingChosen());

    frm_Report_Params &again = open();
    driver.click(again, "opt_Specific_Terms");
    driver.click(again, "opt_Specific_Pupils");
    driver.selectRow(again, "dbg_Term", 0);
    // Yes runs the same checks as Finished. Pupils are set to specific without a row, so a second
    // box follows the question and needs its own reply, and the screen stays open.
    answer({ReplyYes, ReplyOk});
    driver.click(again, "mnu_Exit");
    EXPECT_EQ(boxTexts().last(), "Please select a pupil");
    EXPECT_TRUE(isOpen());
    driver.selectRow(again, "dbg_Pupil", 2);
    answer({ReplyYes});
    driver.click(again, "mnu_Exit");
    EXPECT_FALSE(isOpen());
    // Row 0 of the terms is Spring 2025, id 2, and row 2 of the pupils is id 3. The term selected
    // before the refused attempt is still there.
    EXPECT_EQ(Selection_Criteria.Sel_Terms.chosen(), QList<qint32>({2}));
    EXPECT_EQ(Selection_Criteria.Sel_Pupils.chosen(), QList<qint32>({3}));
}

// Follows the selection back to the screen it was opened from. Finished shows the invoicing screen
// again, which becomes active and so builds its work tables from the new lists.
TEST_F(SelectionTest, CriteriaFromAutomatedInvoicingRebuildsItsWorkTablesWhenTheSelectionCloses)
{
    frm_Auto_Invoice &invoicing = openAutoInvoice();
    EXPECT_EQ(count("Tmp_Terms"), 2);
    driver.click(invoicing, "mnu_Criteria");
    frm_Report_Params &screen = *Screens::find<frm_Report_Params>();
    // The value is the caller's code rather than a plain on or off; here it must name automated
    // invoicing and not the main menu.
    EXPECT_EQ(screen.checkBox("chk_calling_screen_home")->value(), frm_Report_Params::kCalledByAutoInvoice);
    EXPECT_FALSE(invoicing.isVisible());
    driver.click(screen, "opt_Specific_Terms");
    driver.selectRow(screen, "dbg_Term", 1);
    driver.click(screen, "cmd_Go");
    EXPECT_TRUE(invoicing.isVisible());
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(column("SELECT Tmp_Term_id FROM Tmp_Terms;"), QStringList({"1"}));
    EXPECT_EQ(invoicing.label("lbl_All", 0)->caption(), "One");
    EXPECT_EQ(invoicing.label("lbl_Term_Name")->caption(), "- Autumn 2024");
}
