// The automated-invoicing screen turns the shared selection into the work
// tables each time it becomes active.
#include "InvoicingFixture.h"

#include "billing/invoicing/AutoInvoice.h"
#include "shell/screens/SelectFile.h"

using namespace invoicingtest;

namespace {

// The helpers read the outcome from two sides: the rows in the Tmp_ tables through SQL, and the
// captions the screen shows for the same selection.
class WorkTablesTest : public InvoicingTest
{
protected:
    // Gives the count words in row order: terms, courses, activities, pupils, dates. The expected
    // lists below follow that order.
    static QStringList counts(frm_Auto_Invoice &screen)
    {
        QStringList words;
        for (int row = 0; row < frm_Auto_Invoice::Row_Count; ++row)
            words << screen.label("lbl_All", row)->caption();
        return words;
    }
    // Goes through control() rather than label() so that it serves the labels and the cmd_Toggle
    // button alike.
    static QString caption(frm_Auto_Invoice &screen, const char *name)
    {
        return screen.control(QString::fromLatin1(name))->caption();
    }
    // The parameter "column" hides the inherited function of that name, hence the qualified call.
    // Sorting makes the result independent of the order in which rows were inserted.
    static QStringList ids(const char *column, const char *table)
    {
        return InvoicingTest::column(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1;").arg(column, table));
    }
    // Writes each row as id and date, such as "2 05-Jul", or "2 -" when the row has no date. This
    // lets one list of strings check both columns.
    static QStringList activityRows()
    {
        return column("SELECT Format(Tmp_Activity_id) & \" \" & IIf(IsNull(Tmp_Date), \"-\", Format(Tmp_Date, \"dd-mmm\")) "
                      "FROM Tmp_Activities ORDER BY 1;");
    }
};

} // namespace

// An empty list stands for everything, not for nothing: each table holds all rows of its kind, and
// the count words say "All".
TEST_F(WorkTablesTest, NothingChosenMeansEveryRowAndAllFiveRowsReadAll)
{
    frm_Auto_Invoice &screen = openAutoInvoice();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(ids("Tmp_Term_id", "Tmp_Terms"), QStringList({"1", "2"}));
    EXPECT_EQ(ids("Tmp_Course_id", "Tmp_Courses"), QStringList({"1", "2", "3", "4"}));
    // Without chosen dates each activity gets a single row whose date is null.
    EXPECT_EQ(activityRows(), QStringList({"1 -", "2 -"}));
    // The family is stored beside the pupil; pupils 1 and 2 share family 1 and still get a row
    // each.
    EXPECT_EQ(column("SELECT Tmp_Pupil_id & \"/\" & Tmp_Family_id FROM Tmp_Pupils ORDER BY 1;"),
              QStringList({"1/1", "2/1", "3/2", "4/3"}));
    EXPECT_EQ(counts(screen), QStringList({"All", "All", "All", "All", "All"}));
    EXPECT_EQ(caption(screen, "lbl_Term_Name"), "");
    EXPECT_EQ(caption(screen, "lbl_Activity_Date"), "");
    EXPECT_EQ(caption(screen, "cmd_Toggle"), "Using Selected Pupils");
    EXPECT_FALSE(screen.frame("frame_Scripts")->visible());
    EXPECT_EQ(screen.listBox("lst_Selected_Pupils")->list(0), "Not Stored");
    EXPECT_TRUE(screen.Work_Tables_Ready());

    Screens::unload(screen);
    EXPECT_TRUE(mainMenu.isVisible());
    // Unloading the screen clears the work tables. Counts can't be negative, so a sum of 0 proves
    // all four empty.
    EXPECT_EQ(count("Tmp_Terms") + count("Tmp_Courses") + count("Tmp_Activities") + count("Tmp_Pupils"), 0);
}

// Each case fills some lists, opens the screen once and compares tables, count words and captions.
// The kinds do not narrow each other: choosing one term still leaves all four courses and pupils
// in their tables.
TEST_F(WorkTablesTest, EachKindOfSelectionFillsItsTableAndCountWord)
{
    struct Case
    {
        const char *what;
        // Runs after the selection has been reset, so a case names only the lists it wants filled.
        std::function<void()> choose;
        QStringList terms, courses, activities, pupils, counts;
        QString termName, activityDate;
    };
    // A count word is "All" for an empty list, "One" for a single entry and "Some" for more. It
    // describes the list and not the table: the date without register rows gives "One" although
    // Tmp_Activities stays empty. The term name appears only when exactly one term is chosen.
    const std::vector<Case> cases = {
        {"one term", [] { choose(Selection_Criteria.Sel_Terms, {2}); }, {"2"}, {"1", "2", "3", "4"}, {"1 -", "2 -"},
         {"1", "2", "3", "4"}, {"One", "All", "All", "All", "All"}, "- Spring 2025", ""},
        {"two terms in the order chosen", [] { choose(Selection_Criteria.Sel_Terms, {2, 1}); }, {"1", "2"},
         {"1", "2", "3", "4"}, {"1 -", "2 -"}, {"1", "2", "3", "4"}, {"Some", "All", "All", "All", "All"}, "", ""},
        {"courses and pupils",
         [] {
             choose(Selection_Criteria.Sel_Courses, {3});
             // Chosen as 4, 2 but expected as 2, 4, because ids() sorts what it reads.
             choose(Selection_Criteria.Sel_Pupils, {4, 2});
         },
         {"1", "2"}, {"3"}, {"1 -", "2 -"}, {"2", "4"}, {"All", "One", "All", "Some", "All"}, "", ""},
        {"activities only", [] { choose(Selection_Criteria.Sel_Activities, {2}); }, {"1", "2"}, {"1", "2", "3", "4"},
         {"2 -"}, {"1", "2", "3", "4"}, {"All", "All", "One", "All", "All"}, "", ""},
        {"dates only", [] { choose(Selection_Criteria.Sel_Activity_Dates, {kShowNight, kExamDay}); }, {"1", "2"},
         {"1", "2", "3", "4"}, {"1 14-Jun", "2 05-Jul"}, {"1", "2", "3", "4"}, {"All", "All", "All", "All", "Some"},
         "", "- "},
        {"activities and dates",
         [] {
             choose(Selection_Criteria.Sel_Activities, {1});
             // Activity 1 has register rows on 14 June but none on 5 July. The two dates therefore
             // yield the one row "1 14-Jun", while the date word still says "Some".
             choose(Selection_Criteria.Sel_Activity_Dates, {kExamDay, kShowNight});
         },
         {"1", "2"}, {"1", "2", "3", "4"}, {"1 14-Jun"}, {"1", "2", "3", "4"}, {"All", "All", "One", "All", "Some"},
         "", "- Exam Day"},
        {"a date without register rows", [] { choose(Selection_Criteria.Sel_Activity_Dates, {kNothingOn}); },
         {"1", "2"}, {"1", "2", "3", "4"}, {}, {"1", "2", "3", "4"}, {"All", "All", "All", "All", "One"}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the lists of the previous case would stay filled and mix with those of the
        // next.
        Glob_Reset_Selection();
        c.choose();
        // The selection must be complete by now, since the tables are built from it as the screen
        // becomes active.
        frm_Auto_Invoice &screen = openAutoInvoice();
        EXPECT_EQ(ids("Tmp_Term_id", "Tmp_Terms"), c.terms);
        EXPECT_EQ(ids("Tmp_Course_id", "Tmp_Courses"), c.courses);
        EXPECT_EQ(activityRows(), c.activities);
        EXPECT_EQ(ids("Tmp_Pupil_id", "Tmp_Pupils"), c.pupils);
        EXPECT_EQ(counts(screen), c.counts);
        EXPECT_EQ(caption(screen, "lbl_Term_Name"), c.termName);
        // The expected value "- " is a marker used in this test only. With two dates that both
        // have rows, either title is accepted.
        if (c.activityDate == "- ")   // either chosen date's title
            EXPECT_TRUE(QStringList({"- Exam Day", "- Show Night"}).contains(caption(screen, "lbl_Activity_Date")));
        else
            EXPECT_EQ(caption(screen, "lbl_Activity_Date"), c.activityDate);
        EXPECT_TRUE(screen.Work_Tables_Ready());
        Screens::unload(screen);
    }
}

// While storing is on, the list of changed pupils takes the place of Sel_Pupils as the source of
// Tmp_Pupils, and the toggle button switches between the two.
TEST_F(WorkTablesTest, ChangedPupilsFillThePupilTableWhileStoringIsOn)
{
    Run_Flags.Store_Changed_Pupils = bx::kTrue16;
    Glob_Add_Changed_Pupil(4);
    Glob_Add_Changed_Pupil(2);
    Glob_Add_Changed_Pupil(99);   // deleted since
    // Pupil 1 is not among the changed ones, so the contents of the table tell which source was
    // used.
    choose(Selection_Criteria.Sel_Pupils, {1});
    frm_Auto_Invoice &screen = openAutoInvoice();
    EXPECT_EQ(column("SELECT Tmp_Pupil_id & \"/\" & Tmp_Family_id FROM Tmp_Pupils ORDER BY 1;"),
              QStringList({"2/1", "4/3"}));
    EXPECT_EQ(caption(screen, "cmd_Toggle"), "Using Changed Pupils");
    EXPECT_EQ(screen.label("lbl_All", frm_Auto_Invoice::Row_Pupils)->caption(), "One");   // still Sel_Pupils
    ListBox &list = *screen.listBox("lst_Selected_Pupils");
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.list(0), "Cara Clark C");
    // An id without a pupil is listed as the bare number. It gets no row in Tmp_Pupils, which is
    // why three list entries make only two rows.
    EXPECT_EQ(list.list(2), "99");

    driver.click(screen, "cmd_Toggle");
    EXPECT_EQ(caption(screen, "cmd_Toggle"), "Using Selected Pupils");
    // The toggle rebuilds the table at once, without the screen having to become active again.
    EXPECT_EQ(ids("Tmp_Pupil_id", "Tmp_Pupils"), QStringList({"1"}));
    driver.click(screen, "cmd_Toggle");
    EXPECT_EQ(caption(screen, "cmd_Toggle"), "Using Changed Pupils");
    EXPECT_EQ(ids("Tmp_Pupil_id", "Tmp_Pupils"), QStringList({"2", "4"}));
}

// Switching storing off changes what the screen starts with, not what it remembers. It opens on
// the selected pupils, here all four, and the toggle still reaches the kept list with pupil 3.
TEST_F(WorkTablesTest, WithStoringOffTheSelectedPupilsAreUsedAndTheToggleStillSwitches)
{
    Run_Flags.Store_Changed_Pupils = bx::kTrue16;
    Glob_Add_Changed_Pupil(3);
    Run_Flags.Store_Changed_Pupils = bx::kFalse16;   // the list is kept
    frm_Auto_Invoice &screen = openAutoInvoice();
    EXPECT_EQ(screen.listBox("lst_Selected_Pupils")->list(0), "Not Stored");
    EXPECT_EQ(count("Tmp_Pupils"), 4);
    driver.click(screen, "cmd_Toggle");
    EXPECT_EQ(caption(screen, "cmd_Toggle"), "Using Changed Pupils");
    EXPECT_EQ(ids("Tmp_Pupil_id", "Tmp_Pupils"), QStringList({"3"}));
}

TEST_F(WorkTablesTest, AMessageBoxLeavesTheWorkTablesAloneWhileTheFileChooserAndTheLogViewerRebuildThem)
{
    frm_Auto_Invoice &screen = openAutoInvoice();
    // This row serves as a marker. Activation empties Tmp_CourseCosts, so the row survives only as
    // long as the screen has not been activated again.
    execute("INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (1, 1, 120);");
    answer({ReplyNo});
    driver.click(screen, "cmd_Del_All");
    EXPECT_EQ(screen.textBox("txt_Status")->text(), "Deletion Cancelled");
    EXPECT_EQ(count("Tmp_CourseCosts"), 1);

    driver.click(screen, "mnu_Script");
    EXPECT_TRUE(screen.frame("frame_Scripts")->visible());
    // The old name is put in to show that cancelling the chooser clears the field instead of
    // leaving it.
    screen.textBox("txt_Filename")->setText("/somewhere/old.sql");
    // The steps for the chooser are registered before the click that opens it, because a modal
    // screen holds up the click until it is closed. File_Request is checked inside, as its
    // extension is blank again afterwards.
    driver.whenModal([&](Screen &chooser) {
        EXPECT_EQ(File_Request.Default_Ext, "sql");
        EXPECT_EQ(File_Request.Filters[0].Filter_Pattern, "*.sql");
        driver.click(chooser, "cmd_Cancel");
    });
    driver.click(screen, "cmd_Script_Select");
    EXPECT_EQ(File_Request.Default_Ext, "");
    EXPECT_EQ(screen.textBox("txt_Filename")->text(), "");
    EXPECT_EQ(count("Tmp_CourseCosts"), 0);   // the activation emptied it
    EXPECT_EQ(count("Tmp_Terms"), 2);
    driver.click(screen, "mnu_Script");
    EXPECT_FALSE(screen.frame("frame_Scripts")->visible());

    // So does the log viewer, which the screen hides itself behind.
    bx::test::touch(Log_File_Path, "a line\r\n");
    execute("INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (1, 1, 120);");
    driver.whenModal([&](Screen &viewer) {
        EXPECT_EQ(viewer.name(), "frm_auditlog");
        // The invoicing screen is hidden while the viewer is open, so its return is an activation
        // and rebuilds the tables.
        EXPECT_FALSE(screen.isVisible());
        driver.click(viewer, "mnu_exit");
    });
    driver.click(screen, "mnu_View_Errors");
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(count("Tmp_CourseCosts"), 0);
}

// One bad id spoils only its own kind. The terms are left empty, the courses are still built, and
// the screen counts as not ready until a later set-up succeeds.
TEST_F(WorkTablesTest, AFailedSetUpLeavesItsTableEmptyShowsAQuestionMarkAndStopsTheSelectedDeletions)
{
    // Term 1 is valid and comes first, yet the table must end up empty: a half-filled one would
    // pass for the whole selection.
    choose(Selection_Criteria.Sel_Terms, {1, 77});   // 77 is no term
    choose(Selection_Criteria.Sel_Courses, {2});
    answer({ReplyOk});
    frm_Auto_Invoice &screen = openAutoInvoice();
    EXPECT_EQ(count("Tmp_Terms"), 0);
    EXPECT_EQ(ids("Tmp_Course_id", "Tmp_Courses"), QStringList({"2"}));   // the other rows are built
    EXPECT_EQ(screen.label("lbl_All", 0)->caption(), "?");
    EXPECT_EQ(screen.label("lbl_All", 1)->caption(), "One");
    EXPECT_FALSE(screen.Work_Tables_Ready());
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().first().startsWith("Unexpected error selecting a term"));
    const QString logged = logLines().join("\n");
    // The log names the failing step and its statement with the parameter, so the entry can be
    // traced to the terms.
    EXPECT_TRUE(logged.contains("Setup_Terms - PARAMETERS p0 LONG; INSERT INTO Tmp_Terms (tmp_Term_id) VALUES (p0 );"))
        << qPrintable(logged);

    answer({ReplyOk});
    driver.click(screen, "cmd_Del_Sel_Terms");
    // The second box is the refusal. The deletion is stopped before it does any work.
    ASSERT_EQ(boxTexts().size(), 2);
    EXPECT_EQ(boxTexts().last(), "The selection could not be set up, so nothing has been done.\r\n"
                                 "Please choose it again by pressing 'Criteria'.");

    // The next activation that succeeds makes the screen ready again.
    choose(Selection_Criteria.Sel_Terms, {1});
    // Hiding and showing makes the screen active again, which is what rebuilds the tables from the
    // corrected selection.
    Screens::hide(screen);
    Screens::show(screen);
    EXPECT_TRUE(screen.Work_Tables_Ready());
    EXPECT_EQ(screen.label("lbl_All", 0)->caption(), "One");
}
