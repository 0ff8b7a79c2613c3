// The invoice runs of the automated-invoicing screen, through the script
// runner and the default scripts, and the scripts frame.
#include "InvoicingFixture.h"

#include "billing/invoicing/AutoInvoice.h"

#include <QDir>
#include <QFileInfo>

using namespace invoicingtest;

namespace {

// Ends in a slash because script names are appended to it directly.
const QString kScripts = QStringLiteral(BX_DATA_DIR "/shipped/scripts/");
const QString kNoTerm = QStringLiteral("There must be one specified term. \r\nPlease choose one by pressing 'Criteria'.");
const QString kNoDate =
    QStringLiteral("There must be one specified activity date. \r\nPlease choose one by pressing 'Criteria'.");
const QString kCostQuestion =
    QStringLiteral("There are no costs set up for Jazz, \r\nDo you want to cancel the invoice run?");

// Starts term and activity runs from the screen with the default scripts and compares the
// resulting invoices and lines as sorted text. A term run first checks its criteria and looks for
// earlier invoices, then runs the costs script into Tmp_CourseCosts, asks about courses without a
// cost, and finally runs the term invoice script. An activity run has its own check for earlier
// invoices and its own script. Criteria and script paths are global state, so tests set them
// before the click that uses them, and criteria before the screen is shown.
class InvoiceRunsTest : public InvoicingTest
{
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        // The script chooser opens at this folder, which is how the last test finds InActDts.sql
        // in its list.
        Default_Values.Script_Dir = kScripts;
        Default_Values.Course_Costs_Script = kScripts + "CrsCosts.sql";
        Default_Values.Term_Invoice_Script = kScripts + "InTerms.sql";
        Default_Values.Activity_Invoice_Script = kScripts + "InActDts.sql";
    }

    // The runs write the path of the script they are about to use into this box, so an empty text
    // shows that a run stopped before its first script.
    static QString fileName(frm_Auto_Invoice &screen) { return screen.textBox("txt_Filename")->text(); }

    // "family: reason" of every invoice, and "invoice family: description amount type" of every line.
    static QStringList invoices()
    {
        // Invoice_Generated ends the text: \"1: Invoice for Autumn 2024 0\" is family 1, the
        // reason \"Invoice for Autumn 2024\" and the value 0. Sorting by family and reason gives
        // the lists a fixed order to compare.
        return column("SELECT Invoice_Family_Id & \": \" & Invoice_Reason & \" \" & Invoice_Generated FROM Invoices "
                      "ORDER BY Invoice_Family_Id, Invoice_Reason;");
    }
    static QStringList lines()
    {
        // Two fixed decimals keep amounts comparable as text, so 120 reads \"120.00\". The inner
        // join leaves out an invoice that has no lines; such an invoice shows up in invoices()
        // alone.
        return column("SELECT I.Invoice_Family_Id & \": \" & L.Description & \" \" & Format(L.Amount, \"0.00\") & \" \" & "
                      "L.Inv_Line_Type FROM Invoice_Lines L INNER JOIN Invoices I ON L.Inv_Line_Inv_id = I.Invoice_id "
                      "ORDER BY I.Invoice_Family_Id, L.Description;");
    }
    // Stands for an invoice made before the run. Its reason \"Earlier\" and its Invoice_Generated
    // of 1 set it apart from what the runs insert, which has 0 there.
    static void invoiceFamily(int family, int term)
    {
        execute(QStringLiteral("INSERT INTO Invoices (Invoice_Family_Id, Invoice_Term_Id, Invoice_Reason, Invoice_Generated) "
                           "VALUES (%1, %2, \"Earlier\", 1);")
                .arg(family)
                .arg(term));
    }
    // Returns the full path, ready to be typed into the file name box.
    QString writeScript(const QString &name, const QString &text)
    {
        const QString path = scratch.file(name);
        bx::test::touch(path, text.toUtf8());
        return path;
    }
};

const QStringList kAutumnInvoices = {"1: Invoice for Autumn 2024 0", "2: Invoice for Autumn 2024 0",
                                     "3: Invoice for Autumn 2024 0"};

} // namespace

TEST_F(InvoiceRunsTest, ATermRunCostsTheCoursesAndInvoicesEveryFamilyForTheTerm)
{
    // With no pupils or courses chosen, the run takes in all of them.
    choose(Selection_Criteria.Sel_Terms, {1});
    frm_Auto_Invoice &screen = openAutoInvoice();
    driver.click(screen, "mnu_Script");
    driver.click(screen, "cmd_Insert_Term");
    // No reply was queued, because a run with every course costed and no earlier invoices has
    // nothing to ask. The texts are printed on failure to show which box came up.
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join("|"));
    EXPECT_EQ(status(screen), "Term invoicing finished. Script successfully applied");
    driver.grab(screen, bx::test::screensDir());
    // The costs script ran first, but the box is left with the name of the script that ran last.
    EXPECT_EQ(fileName(screen), Default_Values.Term_Invoice_Script);
    EXPECT_EQ(invoices(), kAutumnInvoices);
    // Amy and Andy share family 1, so their two lines sit on one invoice. Amy and Ben pay the same
    // 120.00 because the cost belongs to the course and term, not to the pupil.
    EXPECT_EQ(lines(), QStringList({"1: Amy's Ballet 120.00 3", "1: Andy's Tap 104.00 3", "2: Ben's Ballet 120.00 3",
                                    "3: Cara's Jazz 66.00 3"}));
    // The wait pointer has to be taken down again once the run ends.
    EXPECT_FALSE(hourglass());
}

TEST_F(InvoiceRunsTest, ATermRunForChosenPupilsAndCoursesInvoicesOnlyThem)
{
    choose(Selection_Criteria.Sel_Terms, {2});
    // Pupil 4 is Clark's and pupil 1 is Adams's. Ben takes course 1 as well, but he is not among
    // the chosen pupils, so Brown gets no invoice.
    choose(Selection_Criteria.Sel_Pupils, {1, 4});
    choose(Selection_Criteria.Sel_Courses, {1});
    frm_Auto_Invoice &screen = openAutoInvoice();
    driver.click(screen, "cmd_Insert_Term");
    EXPECT_EQ(status(screen), "Term invoicing finished. Script successfully applied");
    // Clark's pupil is on no chosen course, so Clark's invoice goes again.
    EXPECT_EQ(invoices(), QStringList({"1: Invoice for Spring 2025 0"}));
    EXPECT_EQ(lines(), QStringList({"1: Amy's Ballet 100.00 3"}));
}

TEST_F(InvoiceRunsTest, ATermRunRefusesWithoutATermOrWhenAChosenTermIsInvoiced)
{
    frm_Auto_Invoice &screen = openAutoInvoice();
    answer({ReplyOk});
    driver.click(screen, "cmd_Insert_Term");
    EXPECT_EQ(boxTexts(), QStringList({kNoTerm}));

    invoiceFamily(2, 2);
    invoiceFamily(3, 2);
    // Term 1 has no invoices and term 2 has two. The count covers the chosen terms together, so
    // one invoiced term is enough to refuse the run for both.
    choose(Selection_Criteria.Sel_Terms, {1, 2});
    Screens::hide(screen);
    Screens::show(screen);
    answer({ReplyOk});
    driver.click(screen, "cmd_Insert_Term");
    EXPECT_EQ(boxTexts().last(),
              "There are already 2 invoices for this term. \r\nPlease choose another term using Criteria.");
    // No costs and no file name show that the refusal comes before the costs script is started.
    EXPECT_EQ(count("Tmp_CourseCosts"), 0);
    EXPECT_EQ(count("Invoices"), 2);
    EXPECT_EQ(fileName(screen), "");
}

TEST_F(InvoiceRunsTest, ACostCheckAnsweredYesKeepsTheCostsAndASecondRunAsksAgain)
{
    // Jazz is costed 0 through its alternative costing, which is no number.
    execute("UPDATE Courses SET Course_LessonPrice = 0, Course_Type = \"Private\" WHERE Course_id = 3;");
    execute("INSERT INTO Standard_Values (stndrd_id, Deflt_Course_Hourly_Rate) VALUES (1, 0);");
    choose(Selection_Criteria.Sel_Terms, {1});
    frm_Auto_Invoice &screen = openAutoInvoice();
    // The question asks whether to cancel, so Yes stops the run here and No carries on.
    answer({ReplyYes});
    driver.click(screen, "cmd_Insert_Term");
    EXPECT_EQ(boxTexts(), QStringList({kCostQuestion}));
    EXPECT_EQ(driver.messages().boxes().back().style, MsgQuestionYesNo);
    EXPECT_EQ(status(screen), "Insert Invoices abandoned");
    // Abandoning the run stops it after the costing, so the costs already worked out stay in the
    // table for the user to look at, Jazz with its 0 among them.
    EXPECT_EQ(column("SELECT Tmp_Course_id & \"=\" & Tmp_Cost FROM Tmp_CourseCosts WHERE Tmp_Term_id = 1 ORDER BY 1;"),
              QStringList({"1=120", "2=104", "3=0"}));
    EXPECT_EQ(count("Invoices"), 0);
    EXPECT_EQ(count("Tmp_Terms"), 1);   // no activation came between

    // The costs are still 0, so the second run puts the same question again. No accepts them.
    answer({ReplyNo});
    driver.click(screen, "cmd_Insert_Term");
    EXPECT_EQ(boxTexts(), QStringList({kCostQuestion, kCostQuestion}));
    EXPECT_EQ(status(screen), "Term invoicing finished. Script successfully applied");
    // Each pupil's line appears once although the costs script has now run twice, so costs left by
    // the first run must not double the lines. Jazz is still invoiced, at 0.00.
    EXPECT_EQ(lines(), QStringList({"1: Amy's Ballet 120.00 3", "1: Andy's Tap 104.00 3", "2: Ben's Ballet 120.00 3",
                                    "3: Cara's Jazz 0.00 3"}));
}

TEST_F(InvoiceRunsTest, AScriptThatCannotBeOpenedStopsTheRunAndAMissingOneIsTheRunnersToReport)
{
    choose(Selection_Criteria.Sel_Terms, {1});
    frm_Auto_Invoice &screen = openAutoInvoice();
    // The folder does not exist, so the path cannot be opened at all and the screen reports it.
    // Further down, the folder exists and only the file is missing, which brings the runner's own
    // message instead. The paths are changed with the screen already open, as they are read when
    // the button is clicked.
    Default_Values.Course_Costs_Script = scratch.file("no folder/CrsCosts.sql");
    answer({ReplyOk});
    driver.click(screen, "cmd_Insert_Term");
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().first().startsWith("The script file could not be opened Error Occurred, "));
    EXPECT_TRUE(boxTexts().first().endsWith("\r\nPlease choose another using View Files."));
    // The name is put in the box before the file is opened, so the user can see which script
    // failed.
    EXPECT_EQ(fileName(screen), Default_Values.Course_Costs_Script);

    Default_Values.Course_Costs_Script = scratch.file("missing.sql");
    answer({ReplyOk});
    driver.click(screen, "cmd_Insert_Term");
    EXPECT_TRUE(boxTexts().last().startsWith("Cannot open file " + scratch.file("missing.sql")));
    // A script that failed must not leave a success text behind, and the invoice script must not
    // follow it, as the count below shows.
    EXPECT_EQ(status(screen), "");
    EXPECT_EQ(count("Invoices"), 0);
}

TEST_F(InvoiceRunsTest, AnActivityRunInvoicesTheFamiliesTakingPartOnTheChosenDates)
{
    // No term is chosen, and an activity run does not ask for one.
    choose(Selection_Criteria.Sel_Activity_Dates, {kExamDay});
    frm_Auto_Invoice &screen = openAutoInvoice();
    driver.click(screen, "cmd_Insert_Activities");
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join("|"));
    EXPECT_EQ(status(screen), "Activity invoicing finished. Script successfully applied");
    EXPECT_EQ(fileName(screen), Default_Values.Activity_Invoice_Script);
    EXPECT_EQ(invoices(), QStringList({"1: Invoice for Exam Day 0", "2: Invoice for Exam Day 0"}));
    // Taking part gives two lines, 25.00 of type 1 and expenses of 5.00 of type 2. Both go on the
    // family's single invoice for the day.
    EXPECT_EQ(lines(), QStringList({"1: Amy's Grade 1 Ballet 25.00 1", "1: Amy's Grade 1 Ballet Expenses 5.00 2",
                                    "2: Ben's Grade 1 Ballet 25.00 1", "2: Ben's Grade 1 Ballet Expenses 5.00 2"}));
}

TEST_F(InvoiceRunsTest, AnActivityRunAsksAboutEarlierInvoicesOnTheDates)
{
    frm_Auto_Invoice &screen = openAutoInvoice();
    answer({ReplyOk});
    driver.click(screen, "cmd_Insert_Activities");
    EXPECT_EQ(boxTexts(), QStringList({kNoDate}));

    // A costume invoice on the show's date counts as an earlier invoice, though it may be for
    // something else. That is why this run asks where a term run refuses.
    execute("INSERT INTO Invoices (Invoice_Family_Id, Invoice_Activity_Date, Invoice_Reason, Invoice_Generated) "
        "VALUES (3, #07/05/2025#, \"Costumes\", 0);");
    choose(Selection_Criteria.Sel_Activity_Dates, {kShowNight});
    Screens::hide(screen);
    Screens::show(screen);
    const QString question = "There are already 1 invoices for these dates. \r\nThey MAY be for the same activities."
                             "\r\nDo you wish to continue?";
    // Here the question is whether to continue, so No stops the run, the reverse of the question
    // about missing costs.
    answer({ReplyNo});
    driver.click(screen, "cmd_Insert_Activities");
    EXPECT_EQ(boxTexts().last(), question);
    EXPECT_EQ(driver.messages().boxes().back().style, MsgYesNo);
    EXPECT_EQ(count("Invoices"), 1);

    answer({ReplyYes});
    driver.click(screen, "cmd_Insert_Activities");
    EXPECT_EQ(status(screen), "Activity invoicing finished. Script successfully applied");
    // Family 3 now has two invoices for the same date: going on adds to the earlier invoice and
    // neither replaces nor skips it.
    EXPECT_EQ(invoices(), QStringList({"1: Invoice for Show Night 0", "3: Costumes 0", "3: Invoice for Show Night 0"}));
}

TEST_F(InvoiceRunsTest, AFailedInvoiceCountOrAFailedSetUpStopsBothRuns)
{
    // Both kinds are chosen so that each run gets past its check for a missing term or date and
    // reaches its count.
    choose(Selection_Criteria.Sel_Terms, {1});
    choose(Selection_Criteria.Sel_Activity_Dates, {kExamDay});
    frm_Auto_Invoice &screen = openAutoInvoice();
    // The counts fail once the database has gone away; each was reported.
    auto database = Main_Database;
    // Closed after the screen has opened, because opening it needs the database to build the work
    // tables.
    database->close();
    for (const char *button : {"cmd_Insert_Term", "cmd_Insert_Activities"}) {
        SCOPED_TRACE(button);
        // Cleared on each pass, or the text left by the term run would let the activity run pass
        // without setting its own.
        screen.textBox("txt_Status")->setText("");
        answer({ReplyOk});
        driver.click(screen, button);
        EXPECT_TRUE(boxTexts().last().startsWith("Unexpected error Counting ")) << qPrintable(boxTexts().last());
        EXPECT_EQ(status(screen), "Insert Invoices abandoned");
        // A count that failed must not be taken for a count of 0, which would let the run go on to
        // its script.
        EXPECT_EQ(fileName(screen), "");
    }
}

TEST_F(InvoiceRunsTest, RunsRefuseWhileAWorkTableCouldNotBeBuilt)
{
    choose(Selection_Criteria.Sel_Terms, {1});
    choose(Selection_Criteria.Sel_Activity_Dates, {kExamDay});
    choose(Selection_Criteria.Sel_Courses, {55});     // 55 is no course
    // Queued before the screen opens, because opening it builds the work tables and already
    // reports the failure in a box.
    answer({ReplyOk});
    frm_Auto_Invoice &screen = openAutoInvoice();
    EXPECT_EQ(screen.label("lbl_All", frm_Auto_Invoice::Row_Courses)->caption(), "?");
    // The term and the date are valid, so the unusable course selection alone stops these buttons.
    // The deletion is among them because it relies on the same selection.
    for (const char *button : {"cmd_Insert_Term", "cmd_Insert_Activities", "cmd_Del_Sel_Activities"}) {
        SCOPED_TRACE(button);
        answer({ReplyOk});
        driver.click(screen, button);
        EXPECT_TRUE(boxTexts().last().startsWith("The selection could not be set up")) << qPrintable(boxTexts().last());
    }
    EXPECT_EQ(count("Invoices"), 0);
    EXPECT_EQ(count("Tmp_CourseCosts"), 0);
}

TEST_F(InvoiceRunsTest, RunScriptRunsTheFileNamedAndAQuestionInsideItLeavesTheWorkTablesAlone)
{
    frm_Auto_Invoice &screen = openAutoInvoice();
    driver.click(screen, "mnu_Script");
    // A name of blanks alone is treated as no name.
    screen.textBox("txt_Filename")->setText("   ");
    answer({ReplyOk});
    driver.click(screen, "cmd_Do");
    EXPECT_EQ(boxTexts(), QStringList({"Please choose a script file"}));

    // The script has three lines: a display text, one SQL statement and a question. The display
    // text later leads the status, and the runner adds \"Continue?\" to the question.
    const QString script = writeScript("mine.sql", "display Costs by hand\r\n"
                                                   "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) "
                                                   "VALUES (1, 1, 5);\r\n"
                                                   "question Keep them?\r\n");
    screen.textBox("txt_Filename")->setText(script);
    answer({ReplyYes});
    driver.click(screen, "cmd_Do");
    EXPECT_EQ(boxTexts().last(), "Keep them?\r\nContinue?");
    EXPECT_EQ(status(screen), "Costs by hand Script successfully applied");
    EXPECT_EQ(count("Tmp_CourseCosts"), 1);   // no activation emptied it during the run
    // Level 0 means the run left no transaction open on the workspace, which later work would
    // otherwise fall into.
    EXPECT_EQ(Main_Workspace->transactionLevel(), 0);

    // A script picked in the chooser, which opens at the script folder.
    driver.whenModal([&](Screen &chooser) {
        driver.choose(chooser, "lst_File", "InActDts.sql");
        driver.click(chooser, "cmd_Select");
    });
    // The handler above has to be registered before this click, since the chooser is modal and is
    // served while the click is still in progress.
    driver.click(screen, "cmd_Script_Select");
    EXPECT_TRUE(fileName(screen).endsWith("/InActDts.sql")) << qPrintable(fileName(screen));
    EXPECT_TRUE(QFileInfo(fileName(screen)).isFile());
    // The row the script inserted was still there after its question box, so a message box does
    // not activate the screen again, whereas closing another screen does.
    EXPECT_EQ(count("Tmp_CourseCosts"), 0);   // the chooser's closing rebuilt the work tables
}
