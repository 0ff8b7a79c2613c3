/*
 * Works the reports screen as a user would, through a test driver, and checks what reaches the
 * report engine, the status line and the message boxes. All but the last test open the screen with
 * openReports(); a choice in the list or the options sets properties of the screen's engine, and
 * "cmd_Do" then runs with them. Answers to message boxes are queued before the step that raises
 * them, and a handler for a modal chooser is registered before the chooser opens. Template, script
 * and output folders come from the shared Default_Values and the criteria from the shared
 * Selection_Criteria, so a test that changes them does so before the screen reads them.
 */
#include "ReportsScreenFixture.h"

#include "engine/Database.h"
#include "platform/ApplicationFolder.h"
#include "platform/Help.h"
#include "shell/ScreenHelpers.h"
#include "shell/startup/OtherScreens.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

using namespace reportstest;

namespace {

// A line that runs with no criterion chosen, no script and no notice type, for tests that just
// need some report to be selected.
const QString kFamilies = QStringLiteral("Families");

TEST_F(ReportsScreenTest, OpensOnTheScreenOutputWithTheReportsOfTheList)
{
    frm_Reports &reports = openReports();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(entries(*reports.listBox("lst_Reports")),
              (QStringList{"Choose myself", "Family Reports", "Families", "Families by Term", "Notices",
                           "Invoices of the Script", "Broken Script", "Missing Script"}));
    // Item data of -1 marks a heading. The tests over the shipped list skip lines with negative
    // data for the same reason.
    EXPECT_EQ(reports.listBox("lst_Reports")->itemData(1), -1);
    EXPECT_EQ(reports.listBox("lst_Reports")->listIndex(), -1);
    EXPECT_FALSE(reports.frame("frame_Params")->visible());
    EXPECT_FALSE(reports.frame("frame_messages")->visible());
    // The screen is the destination at the start, so the controls for copies and for the output
    // file are all hidden.
    EXPECT_TRUE(reports.optionButton("opt_Screen")->value());
    for (const char *hidden : {"lbl_Copies", "txt_Copies", "cmd_Printer", "lbl_FileName", "txt_Filename",
                               "lst_OutputFileType", "cmd_Select"})
        EXPECT_FALSE(reports.control(hidden)->visible()) << hidden;
    // The hidden box already holds the "1" that the engine has as its number of copies, so the two
    // agree before the printer is ever chosen.
    EXPECT_EQ(reports.textBox("txt_Copies")->text(), "1");

    const bx::report::ReportEngine &engine = reports.engine();
    EXPECT_EQ(engine.destination(), bx::report::ToWindow);
    EXPECT_EQ(engine.windowTitle(), "Bursalix Report Screen");
    // One QRect compares all four numbers at once. These are the unscaled values; the test on a
    // larger display expects each of them doubled.
    EXPECT_EQ(QRect(engine.windowLeft(), engine.windowTop(), engine.windowWidth(), engine.windowHeight()),
              QRect(10, 10, 600, 400));
    EXPECT_EQ(engine.copiesToPrinter(), 1);
    EXPECT_EQ(engine.printFileType(), 0);

    // Queued first, because the box comes up during the click on the next line.
    driver.messages().answer(ReplyOk);
    driver.click(reports, "cmd_Do");
    EXPECT_EQ(driver.messages().texts(), QStringList{"Please select a report"});
    EXPECT_EQ(status(reports), "No report selected");

    driver.click(reports, "mnu_Exit");
    // Exit unloads the screen rather than hiding it: find() has nothing left to return.
    EXPECT_FALSE(Screens::find<frm_Reports>());
    EXPECT_TRUE(mainMenu.isVisible());
}

TEST_F(ReportsScreenTest, ChoosingALineAppliesItsEntry)
{
    frm_Reports &reports = openReports();
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Families"));
    // The list entry gives only the template's name; the screen puts the format folder in front of
    // it.
    EXPECT_EQ(reports.engine().reportFileName(), Default_Values.Report_Format_Dir + "/families.rpt");
    EXPECT_TRUE(reports.frame("frame_Params")->visible());
    EXPECT_TRUE(reports.button("cmd_Do")->enabled());
    // The label arrays share one index per criterion, 0 being the term. Families does not take a
    // term, so label 0 is hidden, while the criterion at 3 is offered.
    EXPECT_FALSE(reports.label("lbl_Reqmnt", 0)->visible());
    EXPECT_TRUE(reports.label("lbl_Reqmnt", 3)->visible());
    // "All" means that nothing is chosen for the criterion, so it does not narrow the report. With
    // a single term chosen the caption becomes "One", as the next test shows.
    EXPECT_EQ(reports.label("lbl_All", 3)->caption(), "All");
    EXPECT_EQ(reports.label("lbl_Optional", 3)->caption(), "Optional");
    driver.grab(reports, bx::test::screensDir() + "/frm_Reports criteria");

    // A heading cannot be chosen.
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Family Reports"));
    EXPECT_EQ(reports.listBox("lst_Reports")->listIndex(), -1);
    EXPECT_FALSE(reports.frame("frame_Params")->visible());
    // The template of Families, chosen just before, has to go too; otherwise it could still be run
    // with no line selected.
    EXPECT_EQ(reports.engine().reportFileName(), "");

    // "Choose myself" with the chooser cancelled leaves no template.
    driver.whenModal([&](Screen &chooser) {
        // This body runs while the chooser is open, that is, inside the choose() call below, so
        // the handler must be in place before that call.
        EXPECT_EQ(chooser.name(), "frm_Select_File");
        // File_Request is the shared record through which the chooser is told what to look for;
        // the screen fills it before opening the chooser.
        EXPECT_EQ(File_Request.Default_Ext, "rpt");
        driver.click(chooser, "cmd_Cancel");
    });
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Choose myself"));
    EXPECT_EQ(reports.engine().reportFileName(), "");
    driver.messages().answer(ReplyOk);
    driver.click(reports, "cmd_Do");
    // The whole list is compared, so this also shows that neither the heading nor the cancelled
    // chooser raised a box of its own.
    EXPECT_EQ(driver.messages().texts(), QStringList{"Please select a report"});
}

// The "This report needs" box is shown once: closing it does not activate the screen again.
TEST_F(ReportsScreenTest, AMandatoryCriterionIsAskedForUntilTheSelectionHasIt)
{
    frm_Reports &reports = openReports();
    driver.messages().answer(ReplyOk);
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Families by Term"));
    TestDriver::settle();
    // Comparing with a list of exactly one text is what catches a second box.
    EXPECT_EQ(driver.messages().texts(), QStringList{"This report needs a Term."});
    EXPECT_FALSE(reports.button("cmd_Do")->enabled());
    EXPECT_EQ(reports.label("lbl_Optional", 0)->caption(), "Mandatory");

    // The selection screen opened from "&Criteria" is told its caller; a term is chosen there.
    driver.click(reports, "mnu_Criteria");
    auto *selection = Screens::find<frm_Report_Params_StandIn>();
    ASSERT_TRUE(selection);
    EXPECT_TRUE(selection->isVisible());
    EXPECT_EQ(selection->checkBox("chk_calling_screen_home")->value(), 0);
    // Hiding and showing the screen activates it again, and on activation it reads the criteria
    // anew. The term is therefore added while the screen is hidden.
    Screens::hide(reports);
    Selection_Criteria.Sel_Terms.append(2);
    // A leftover row, so that the count of 0 below proves the table was emptied and not merely
    // that it had never been filled.
    Main_Database->execute("INSERT INTO Tmp_Invoices (Tmp_Invoice_id) VALUES (3);", 128);
    Screens::unload(*selection);
    Screens::show(reports);
    TestDriver::settle();

    EXPECT_EQ(tmpInvoices(), 0);   // emptied on activation
    EXPECT_TRUE(reports.button("cmd_Do")->enabled());
    // One chosen id gives one comparison in brackets: id 2 becomes "= 2". Several ids are joined
    // with OR, as the script test shows for invoices.
    EXPECT_EQ(reports.engine().selectionFormula(), "({Term_Dates.Term_id} = 2)");
    EXPECT_EQ(reports.label("lbl_All", 0)->caption(), "One");
    // Still the one box from the start: a mandatory criterion that has been met is not asked for
    // again.
    EXPECT_EQ(driver.messages().boxes().size(), 1u);
}

// On a display larger than the screens' design the preview window grows as the
// screens do, so that a page can be read without resizing it first.
TEST_F(ReportsScreenTest, ThePreviewWindowIsScaledToTheDisplayAsTheScreensAre)
{
    // Set before the screen opens, because the engine's window is placed during opening. At this
    // size 10, 10, 600, 400 becomes 20, 20, 1200, 800.
    Screen::setDisplaySizeTwips(QSize(19200, 14400));
    frm_Reports &reports = openReports();
    const bx::report::ReportEngine &engine = reports.engine();
    EXPECT_EQ(QRect(engine.windowLeft(), engine.windowTop(), engine.windowWidth(), engine.windowHeight()),
              QRect(20, 20, 1200, 800));
}

// A bare name gets the report folder and the extension of the chosen type, a full path keeps its
// folder, and a change of type swaps the extension. The text box and the engine have to hold the
// same name after each step.
TEST_F(ReportsScreenTest, TheOutputFileNameFollowsTheOutputType)
{
    frm_Reports &reports = openReports();
    driver.click(reports, "opt_File");
    for (const char *shown : {"lbl_FileName", "txt_Filename", "lst_OutputFileType", "cmd_Select"})
        EXPECT_TRUE(reports.control(shown)->visible()) << shown;
    EXPECT_FALSE(reports.textBox("txt_Copies")->visible());
    EXPECT_EQ(reports.engine().destination(), bx::report::ToFile);

    // "Record Format" is chosen as the screen opens.
    driver.type(reports, "txt_Filename", "balances");
    // The name is completed when the box loses the focus, not while it is typed: "balances"
    // becomes the report folder plus "/balances.rec".
    driver.leave(reports, "txt_Filename");
    EXPECT_EQ(reports.engine().printFileName(), Default_Values.Report_Dir + "/balances.rec");

    // A change of type rewrites a name that is already complete: "balances.rec" turns into
    // "balances.csv", with no second extension added.
    ASSERT_TRUE(driver.choose(reports, "lst_OutputFileType", "Comma separated(CSV)"));
    EXPECT_EQ(reports.engine().printFileType(), 4);
    const QString csv = Default_Values.Report_Dir + "/balances.csv";
    EXPECT_EQ(reports.textBox("txt_Filename")->text(), csv);
    EXPECT_EQ(reports.engine().printFileName(), csv);

    ASSERT_TRUE(driver.choose(reports, "lst_OutputFileType", "Data Interface Format(DIF)"));
    EXPECT_EQ(reports.engine().printFileName(), Default_Values.Report_Dir + "/balances.dif");

    // retypeBox replaces the text, where type() adds to it. The typed ".csv" disagrees with the
    // chosen DIF type, and the type wins: the folder stays and "term.csv" becomes "term.dif".
    bx::test::retypeBox(driver, reports, "txt_Filename", "/media/stick/term.csv");
    driver.leave(reports, "txt_Filename");
    EXPECT_EQ(reports.engine().printFileName(), "/media/stick/term.dif");
    driver.grab(reports, bx::test::screensDir() + "/frm_Reports file output");

    // "&View Files" cancelled empties the name; the chooser was offered the type's extension.
    driver.whenModal([&](Screen &chooser) {
        EXPECT_EQ(File_Request.Default_Ext, "dif");
        EXPECT_EQ(File_Request.New_Only, bx::kTrue16);
        driver.click(chooser, "cmd_Cancel");
    });
    driver.click(reports, "cmd_Select");
    EXPECT_EQ(reports.textBox("txt_Filename")->text(), "");
    // The engine's name is emptied along with the box, so a run cannot write to the earlier file.
    EXPECT_EQ(reports.engine().printFileName(), "");

    // With no report selected the run would stop at "Please select a report", so one is chosen to
    // reach the check of the filename.
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", kFamilies));
    driver.messages().answer(ReplyOk);
    driver.click(reports, "cmd_Do");
    EXPECT_EQ(driver.messages().texts(), QStringList{"Please enter a filename"});
}

TEST_F(ReportsScreenTest, CopiesArePositiveWholeNumbersAndStartAtOneForEachPrinterChoice)
{
    frm_Reports &reports = openReports();
    driver.click(reports, "opt_Printer");
    EXPECT_TRUE(reports.textBox("txt_Copies")->visible());
    EXPECT_TRUE(reports.button("cmd_Printer")->visible());
    EXPECT_FALSE(reports.textBox("txt_Filename")->visible());

    // Zero, a negative number and text that is no number are each refused, and each puts both the
    // box and the engine back to 1.
    for (const char *typed : {"0", "-2", "ab"}) {
        SCOPED_TRACE(typed);
        driver.messages().answer(ReplyOk);
        bx::test::retypeBox(driver, reports, "txt_Copies", typed);
        driver.leave(reports, "txt_Copies");
        // The recorded texts add up over the loop, so the newest one is looked at.
        EXPECT_EQ(driver.messages().texts().last(), "The number of copies must be a positive, whole number");
        EXPECT_EQ(reports.textBox("txt_Copies")->text(), "1");
        EXPECT_EQ(reports.engine().copiesToPrinter(), 1);
    }
    bx::test::retypeBox(driver, reports, "txt_Copies", "3");
    driver.leave(reports, "txt_Copies");
    EXPECT_EQ(reports.engine().copiesToPrinter(), 3);
    // Going to the file output and back discards the 3: each choice of the printer starts at one
    // copy.
    driver.click(reports, "opt_File");
    driver.click(reports, "opt_Printer");
    EXPECT_EQ(reports.textBox("txt_Copies")->text(), "1");
    EXPECT_EQ(reports.engine().copiesToPrinter(), 1);

    // "Options" opens the printer set-up; cancelling it says nothing.
    driver.click(reports, "cmd_Printer");
    EXPECT_EQ(printerSetups, 1);
    // The three boxes are those of the loop above, one for each refused entry.
    EXPECT_EQ(driver.messages().boxes().size(), 3u);
}

TEST_F(ReportsScreenTest, ANoticesLetterGetsTheChosenNoticeType)
{
    frm_Reports &reports = openReports();
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Notices"));
    EXPECT_TRUE(reports.frame("frame_messages")->visible());
    EXPECT_TRUE(reports.optionButton("opt_Course")->value());
    driver.click(reports, "opt_Show");
    driver.grab(reports, bx::test::screensDir() + "/frm_Reports notices");

    // Applied again on activation, the choice stays.
    Screens::hide(reports);
    Screens::show(reports);
    TestDriver::settle();
    EXPECT_TRUE(reports.optionButton("opt_Show")->value());

    driver.click(reports, "cmd_Do");
    // The notice type reaches the template as formula 0, here 2 for opt_Show. A report without
    // notices leaves that formula empty, as the script test checks.
    EXPECT_EQ(reports.engine().formulas(0), "Notice_Type= 2");
    EXPECT_EQ(status(reports), "report run successfully of " + Default_Values.Report_Format_Dir + "/notice.rpt");

    // After a report of another kind the notices start at "Course " again.
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", kFamilies));
    EXPECT_FALSE(reports.frame("frame_messages")->visible());
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Notices"));
    EXPECT_TRUE(reports.optionButton("opt_Course")->value());
}

// The script leaves invoice ids in Tmp_Invoices; the screen turns them into the selection formula
// and empties the table, so the next run does not inherit them.
TEST_F(ReportsScreenTest, TheScriptRunsFirstAndItsInvoicesBecomeTheRunsCriterion)
{
    frm_Reports &reports = openReports();
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Invoices of the Script"));
    driver.click(reports, "cmd_Do");
    // The ids 1, 2 and 7 become three comparisons joined with OR inside one pair of brackets.
    EXPECT_EQ(reports.engine().selectionFormula(),
              "({Invoices.Invoice_id} = 1 OR {Invoices.Invoice_id} = 2 OR {Invoices.Invoice_id} = 7)");
    EXPECT_EQ(tmpInvoices(), 0);
    EXPECT_EQ(reports.engine().dataFiles(0), Database_Path);
    EXPECT_EQ(reports.engine().formulas(0), "");
    const QString invoices = Default_Values.Report_Format_Dir + "/invoices.rpt";
    EXPECT_EQ(status(reports), "report run successfully of " + invoices);

    // A script that stops prints nothing and leaves the status alone.
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Broken Script"));
    // Two answers, used in order: No goes to the script's own question and stops it, OK to the
    // screen's message about it.
    driver.messages().answer(ReplyNo);
    driver.messages().answer(ReplyOk);
    driver.click(reports, "cmd_Do");
    const QString broken = Default_Values.Script_Dir + "/broken.sql";
    // The message names the script and the report that was held back, and ends with the text the
    // script stopped with on a line of its own.
    EXPECT_EQ(driver.messages().texts().last(), "Error occurred in script " + broken + " before the report " + invoices
                                                    + " could be run.\r\nStopped by the office");
    EXPECT_EQ(driver.messages().boxes().back().style, MsgInformation);
    EXPECT_EQ(tmpInvoices(), 0);
    // This is the status of the earlier, successful run: a stopped script does not overwrite it.
    EXPECT_EQ(status(reports), "report run successfully of " + invoices);

    // A missing script: the runner's own message first, then ours with an empty status line.
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Missing Script"));
    driver.messages().answer(ReplyOk);
    driver.messages().answer(ReplyOk);
    driver.click(reports, "cmd_Do");
    const QStringList texts = driver.messages().texts();
    // The last two texts belong to this run; those before them come from the broken script above.
    EXPECT_TRUE(texts.at(texts.size() - 2).startsWith("Cannot open file " + Default_Values.Script_Dir + "/missing.sql"));
    EXPECT_EQ(texts.last(), "Error occurred in script " + Default_Values.Script_Dir + "/missing.sql before the report "
                                + invoices + " could be run.\r\n");
}

// A run to each destination on the demo school.
TEST_F(ReportsScreenTest, RunsAReportToTheScreenThePrinterAndAFile)
{
    frm_Reports &reports = openReports();
    const QString families = Default_Values.Report_Format_Dir + "/families.rpt";
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", kFamilies));

    driver.click(reports, "cmd_Do");
    EXPECT_EQ(status(reports), "report run successfully of " + families);
    // An assertion that ends the test, because the window is used through this pointer on the
    // lines below.
    ASSERT_TRUE(reports.engine().previewWindow());
    EXPECT_EQ(reports.engine().previewWindow()->windowTitle(), "Bursalix Report Screen");
    // Saving a picture does not create missing folders, so the folder is made first.
    QDir().mkpath(bx::test::screensDir());
    EXPECT_TRUE(reports.engine().previewWindow()->grab().save(bx::test::screensDir() + "/frm_Reports preview.png"));
    reports.engine().previewWindow()->close();

    const QString pdf = scratch.file("printed.pdf");
    // The engine prints through this shared printer. Turned to PDF output, the run leaves a file
    // to look at and needs no real printer.
    bx::report::sharedPrinter().setOutputFormat(QPrinter::PdfFormat);
    bx::report::sharedPrinter().setOutputFileName(pdf);
    driver.click(reports, "opt_Printer");
    driver.click(reports, "cmd_Do");
    EXPECT_EQ(status(reports), "report run successfully of " + families);
    // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
    // missing and an empty file.
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    QDir().mkpath(Default_Values.Report_Dir);
    driver.click(reports, "opt_File");
    ASSERT_TRUE(driver.choose(reports, "lst_OutputFileType", "Comma separated(CSV)"));
    driver.type(reports, "txt_Filename", "families");
    driver.leave(reports, "txt_Filename");
    driver.click(reports, "cmd_Do");
    EXPECT_EQ(status(reports), "report run successfully of " + families);
    QFile csv(Default_Values.Report_Dir + "/families.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The first record stands at the very start, with no line of column names before it; texts are
    // quoted and lines end in CR LF.
    EXPECT_TRUE(csv.readAll().startsWith("\"Ashcombe\",\"3 Lantern Close\"\r\n"));
}

TEST_F(ReportsScreenTest, AFailedRunIsReportedWithTheEnginesError)
{
    Default_Values.Report_Format_Dir = scratch.path();   // the list's templates are not there
    frm_Reports &reports = openReports();
    // Choosing the line succeeds although its template does not exist; the absence shows only when
    // the report is run.
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", kFamilies));
    driver.messages().answer(ReplyOk);
    driver.click(reports, "cmd_Do");
    const QString missing = scratch.path() + "/families.rpt";
    EXPECT_EQ(status(reports), "error during report run of " + missing);
    ASSERT_EQ(driver.messages().boxes().size(), 1u);
    // Only the start is compared, up to the error number; the engine's description after it is
    // left open.
    EXPECT_TRUE(driver.messages().texts().at(0).startsWith("Error trying to print report " + missing
                                                            + " .\r\nError 20502 - "));
}

TEST_F(ReportsScreenTest, HelpOpensTheRunningReportsSection)
{
    bx::platform::setApplicationFolder(scratch.file("app"));
    ASSERT_TRUE(QDir().mkpath(scratch.file("app")));
    // QFile::copy creates no folders and does not overwrite, which is why the application folder
    // is made first and lies in the scratch area.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BX_DATA_DIR "/shipped/Bursalixhelp.html"), bx::platform::helpFilePath()));
    frm_Reports &reports = openReports();
    driver.click(reports, "mnu_Help");
    EXPECT_EQ(bx::platform::helpEngine().currentSection(), "1110");
    Show_Help(reports, 2, 0);
    bx::platform::setApplicationFolder(QString());
}

// The main menu's loaders open the screen, and the screen opens the selection screen through them.
TEST_F(ReportsScreenTest, TheProgramsLoadersOpenItAndItsSelectionScreen)
{
    // The loaders have to be registered before loadScreen() can find a screen by its name.
    bx::startup::registerProgramScreens();
    Screen *screen = bx::screens::loadScreen("frm_Reports");
    // loadScreen() returns the base type. The cast gives null both for a screen of another type
    // and for no screen at all, so either one fails here.
    ASSERT_TRUE(dynamic_cast<frm_Reports *>(screen));
    Screens::show(*screen);
    TestDriver::settle();
    driver.click(*screen, "mnu_Criteria");
    ASSERT_TRUE(Screens::find<frm_Report_Params_StandIn>());
    EXPECT_EQ(Screens::find<frm_Report_Params_StandIn>()->checkBox("chk_calling_screen_home")->value(), 0);
}

} // namespace
