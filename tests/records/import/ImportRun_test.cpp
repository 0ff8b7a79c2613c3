// The import screen's run over a file: the header question, the statuses,
// the error question, stopping, and the screen's other commands.
#include "ImportFixture.h"

#include "shell/screens/LogViewer.h"

using namespace bx::forms;

namespace {

// Runs the pupil import screen over small CSV files and checks what is left behind: stored pupils,
// the status text, message boxes, log lines and the state of the controls. Replies are queued
// before the action that uses them, through header.answer for the header question and
// driver.messages().answer for message boxes. An action meant for the middle of a run is handed to
// duringRun before run is called. Boxes and stored pupils add up within a test, so later checks
// count on from earlier ones.
const QString kProcessed = QStringLiteral("File %1 processed");

TEST_F(ImportTest, HeaderAnsweredYesIsSkippedAndTheRestImported)
{
    auto &screen = openImport();
    header.answer(ReplyYes);
    run(screen, fixture("header.csv"));

    EXPECT_EQ(header.texts, QStringList{"Is this the header record?\r\nOr Press Cancel to Stop processing"});
    // The question leaves every field of the record readable.
    ASSERT_EQ(header.keptClear.size(), 1);
    for (const char *field : {"txt_First_Name", "txt_Family_Name", "txt_BirthDate", "txt_Gender"}) {
        // mapToGlobal turns the box's own corner into screen coordinates, the ones keptClear is
        // compared in. The field name streamed after the check tells which box failed.
        const QWidget *box = screen.textBox(QString::fromLatin1(field))->widget();
        EXPECT_TRUE(header.keptClear[0].contains(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()))) << field;
    }
    // The extra parentheses keep the commas between the braces from splitting the macro's
    // arguments. Lists with one entry do without them.
    EXPECT_EQ(pupilsAndFamilies(), (QStringList{"Ann|Smith|1 High Street", "Tom|Brown|2 Low Road"}));
    EXPECT_EQ(status(screen), kProcessed.arg(fixture("header.csv")));
    EXPECT_TRUE(boxes().isEmpty());
    // The detail display is hidden again; the four boxes show the last record.
    EXPECT_FALSE(screen.textBox("txt_Gender")->visible());
    EXPECT_FALSE(screen.label("lbl_First_Name")->visible());
    EXPECT_EQ(screen.textBox("txt_First_Name")->text(), "Tom");
    EXPECT_EQ(screen.textBox("txt_Family_Name")->text(), "Brown");
    EXPECT_EQ(screen.textBox("txt_BirthDate")->text(), "01/12/2016");
    // A finished run has to leave the screen ready for the next one, with the button usable and
    // the hourglass gone.
    EXPECT_TRUE(screen.button("cmd_Add")->enabled());
    EXPECT_FALSE(hourglass());
}

TEST_F(ImportTest, HeaderAnsweredNoIsImportedLikeAnyRecord)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    driver.messages().answer(ReplyYes);   // the header's date of birth is no date
    run(screen, fixture("header.csv"));

    EXPECT_EQ(boxes(), QStringList{errorQuestion(fixture("header.csv"), 1, "invalid birthdate")});
    EXPECT_EQ(count("Pupils"), 2);
    // Yes to the error question logs the problem, and only that.
    EXPECT_EQ(logLines(), QStringList{"fpupimp    : Error detected in Import File " + fixture("header.csv")
                                      + " at line 1\r\ninvalid birthdate"});
}

TEST_F(ImportTest, CancelAtTheHeaderStopsTheRun)
{
    auto &screen = openImport();
    header.answer(bx::forms::ReplyCancel);
    run(screen, fixture("header.csv"));
    // Cancel discards more than the header: the records after it, which the tests above do import,
    // stay out as well.
    EXPECT_EQ(count("Pupils"), 0);
    EXPECT_EQ(status(screen), "Import Cancelled");

    // With nothing after the header, the end of the file is reached all the same.
    header.answer(bx::forms::ReplyCancel);
    run(screen, fixture("header_only.csv"));
    EXPECT_EQ(status(screen), kProcessed.arg(fixture("header_only.csv")));

    // The header question comes up again in this run and needs a reply of its own. Nothing follows
    // the header, so Yes ends with the same status as Cancel did.
    header.answer(ReplyYes);
    run(screen, fixture("header_only.csv"));
    EXPECT_EQ(status(screen), kProcessed.arg(fixture("header_only.csv")));
    EXPECT_EQ(count("Pupils"), 0);
}

TEST_F(ImportTest, LinesOfTheWrongLengthAreRefusedOneByOne)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    driver.messages().answer(ReplyYes);
    driver.messages().answer(ReplyYes);
    run(screen, fixture("lengths.csv"));

    EXPECT_EQ(boxes(), (QStringList{
                           errorQuestion(fixture("lengths.csv"), 2,
                                         "Couldn't read a full line of data in file: 26 fields instead of 27"),
                           errorQuestion(fixture("lengths.csv"), 3, "Too many fields in the line: 28 fields instead of 27"),
                       }));
    // The lines after them are read as they stand, not shifted.
    EXPECT_EQ(pupilsAndFamilies(), (QStringList{"Ann|Green|1 Elm Row", "Dan|Green|1 Elm Row"}));
    EXPECT_EQ(status(screen), kProcessed.arg(fixture("lengths.csv")));
}

TEST_F(ImportTest, NoToTheErrorQuestionEndsTheRunAfterThatLine)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    driver.messages().answer(ReplyNo);
    run(screen, fixture("lengths.csv"));
    EXPECT_EQ(boxes().size(), 1);
    // Ann's record was stored before the bad line was met, and stopping does not take it back.
    // Dan, who comes after the bad lines, is missing.
    EXPECT_EQ(pupilsAndFamilies(), QStringList{"Ann|Green|1 Elm Row"});
    EXPECT_EQ(status(screen), "Import Cancelled");
    // No leaves the log empty, whereas Yes to the same kind of question writes an entry.
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(ImportTest, BlankLinesArePassedOver)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    run(screen, fixture("blank_lines.csv"));
    // No reply is queued for a box: a blank line must not be counted as a line with too few
    // fields.
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(pupilsAndFamilies(), (QStringList{"Ann|Green|1 Elm Row", "Dan|Green|1 Elm Row"}));
    EXPECT_EQ(status(screen), kProcessed.arg(fixture("blank_lines.csv")));
}

TEST_F(ImportTest, AFileEndingInsideQuotesIsAbandonedAfterTheRecordsBeforeIt)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    // Yes lets a run go on past a line of the wrong length, but it cannot here. The open quotation
    // takes in the rest of the file, so no further record can be found and the status says
    // abandoned.
    driver.messages().answer(ReplyYes);
    run(screen, fixture("unfinished.csv"));

    EXPECT_EQ(boxes(), QStringList{errorQuestion(fixture("unfinished.csv"), 2, "Couldn't read a full line of data in file")});
    EXPECT_EQ(pupilsAndFamilies(), QStringList{"Ann|Green|1 Elm Row"});
    EXPECT_EQ(status(screen), "File " + fixture("unfinished.csv") + " abandoned");
    // The record as far as it was read, the rest still the record before.
    EXPECT_TRUE(screen.textBox("txt_Gender")->visible());
    EXPECT_EQ(screen.textBox("txt_First_Name")->text(), "Bob");
    EXPECT_EQ(screen.textBox("txt_Gender")->text(), "M");
    EXPECT_EQ(screen.textBox("txt_Address")->text(), "1 Elm Row");
    EXPECT_TRUE(screen.button("cmd_Add")->enabled());
    EXPECT_FALSE(hourglass());
}

TEST_F(ImportTest, NoFileAndAFileThatCannotBeOpened)
{
    auto &screen = openImport();
    driver.messages().answer(ReplyOk);
    // Blanks alone count as no file name, so the screen asks for a file instead of trying to open
    // one.
    run(screen, "   ");
    EXPECT_EQ(boxes(), QStringList{"Please choose a file to read pupils from"});

    const QString missing = scratch.file("missing.csv");
    driver.messages().answer(ReplyOk);
    run(screen, missing);
    EXPECT_EQ(boxes().last(), "Cannot open file " + missing + "\r\n53 : File not found");
    // The failed open is the one entry; the request to choose a file was not logged. The log puts
    // the error number and its text first, the box puts them last.
    EXPECT_EQ(logLines(), QStringList{"fpupimp    : 53 : File not found : Cannot open file " + missing});
    EXPECT_TRUE(screen.button("cmd_Add")->enabled());
    EXPECT_EQ(status(screen), "");
}

TEST_F(ImportTest, CancelDuringARunEndsItAfterTheRecordBeingImported)
{
    auto &screen = openImport();
    // The screen hears the user after the first record (and then a few
    // times a second). Exit is refused while the file is read; No to Cancel
    // changes nothing.
    header.answer(ReplyNo);
    duringRun(screen, "Ann", [&] {
        // Replies are used in the order they are queued: Ok belongs to the refusal of Exit, No to
        // the question Cancel asks.
        driver.messages().answer(ReplyOk);
        driver.click(screen, "mnu_Exit");
        driver.messages().answer(ReplyNo);
        driver.click(screen, "cmd_Cancel");
    });
    run(screen, fixture("four.csv"));
    EXPECT_EQ(boxes(), (QStringList{"Cannot exit yet, still processing a file\r\nPress Cancel to stop",
                                    "Do you wish to stop processing?"}));
    EXPECT_EQ(driver.messages().boxes().at(1).style, MsgQuestionYesNo);
    // All four records are in, so neither the refused Exit nor the No cost the run a record.
    EXPECT_EQ(count("Pupils"), 4);
    EXPECT_EQ(status(screen), kProcessed.arg(fixture("four.csv")));

    // Yes stops the run after the record being imported.
    header.answer(ReplyNo);
    duringRun(screen, "Ann", [&] {
        driver.messages().answer(ReplyYes);
        driver.click(screen, "cmd_Cancel");
    });
    run(screen, fixture("second_child.csv"));
    // Two boxes from the first run and one from this run make 3. In the same way the 4 pupils
    // stored before and the one being imported when Yes was given make 5.
    EXPECT_EQ(boxes().size(), 3);
    EXPECT_EQ(boxes().last(), "Do you wish to stop processing?");
    EXPECT_EQ(count("Pupils"), 5);
    EXPECT_EQ(status(screen), "Import Cancelled");
    // Stopping the run leaves the screen itself open.
    EXPECT_TRUE(Screens::isLoaded(screen));

    // Outside a run Exit closes the screen.
    driver.click(screen, "mnu_Exit");
    EXPECT_EQ(Screens::find<frm_Pupil_Import>(), nullptr);
}

TEST_F(ImportTest, TheProgramsShutdownEndsARun)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    duringRun(screen, "Ann", [] { Screens::shutdown(); });
    run(screen, fixture("four.csv"));
    // Ann's record was already stored when the shutdown came, and the other three are not
    // imported. Unlike Exit and Cancel during a run, the shutdown raises no box.
    EXPECT_EQ(count("Pupils"), 1);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ImportTest, MessagesNameTheFileTheRunStartedWith)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    // Another file named in the box meanwhile, as choosing one during the run does.
    duringRun(screen, "Ann", [&] { screen.textBox("txt_File_Name")->setText(fixture("header.csv")); });
    driver.messages().answer(ReplyYes);
    driver.messages().answer(ReplyYes);
    run(screen, fixture("lengths.csv"));
    // By now the box on the screen names header.csv, but the error question and the final status
    // must still name lengths.csv.
    EXPECT_EQ(boxes().at(0), errorQuestion(fixture("lengths.csv"), 2,
                                           "Couldn't read a full line of data in file: 26 fields instead of 27"));
    EXPECT_EQ(status(screen), kProcessed.arg(fixture("lengths.csv")));
}

TEST_F(ImportTest, TheLogViewerOpensFromTheMenuAlsoDuringARun)
{
    auto &screen = openImport();
    // Puts a known line in the log, so there is something to recognise in the viewer.
    Report_Error(200000, "an earlier line", 0, "globals", QString());
    QString shown;
    // The viewer is modal, so this has to be registered before the menu click that opens it, and
    // it must close the viewer itself for that click to return. The text is copied to shown
    // because the check comes after the viewer has closed.
    const auto readLog = [&](Screen &viewer) {
        EXPECT_EQ(viewer.name(), "frm_auditlog");
        shown = viewer.textBox("txt_Audit")->text();
        driver.click(viewer, "mnu_exit");
    };
    driver.whenModal(readLog);
    driver.click(screen, "mnu_view_log");
    EXPECT_TRUE(shown.contains("an earlier line"));

    header.answer(ReplyNo);
    duringRun(screen, "Ben", [&] {
        driver.whenModal(readLog);
        driver.click(screen, "mnu_view_log");
    });
    run(screen, fixture("four.csv"));
    // Opening and closing the viewer in the middle of the run neither stops it nor loses one of
    // the four records.
    EXPECT_EQ(count("Pupils"), 4);
}

TEST_F(ImportTest, DisplayFilesAsksTheChooserForAnExistingCsvFile)
{
    auto &screen = openImport();
    Default_Values.Default_Database = fixture("school.mdb");   // the chooser opens in its folder
    // A leftover from an earlier request, in a slot the import screen does not fill. Finding it
    // empty further down proves that old filters are cleared, not just overwritten from the front.
    File_Request.Filters[3] = {"left from before", "*.old"};
    driver.whenModal([&](Screen &chooser) {
        driver.choose(chooser, "lst_File", "four.csv");
        driver.click(chooser, "cmd_Select");
    });
    driver.click(screen, "cmd_Select");

    // The start path is the database file's full path, not just its folder.
    EXPECT_EQ(File_Request.Start_Path, fixture("school.mdb"));
    EXPECT_EQ(File_Request.Want_File, bx::kTrue16);
    EXPECT_EQ(File_Request.Existing_Only, bx::kTrue16);
    EXPECT_EQ(File_Request.New_Only, bx::kFalse16);
    EXPECT_EQ(File_Request.Removable_Drives_Only, bx::kFalse16);
    EXPECT_EQ(File_Request.Removable_Dirs_Only, bx::kFalse16);
    EXPECT_EQ(File_Request.Filters[0].Filter_Description, "Pupil Import Files (*.csv)");
    EXPECT_EQ(File_Request.Filters[0].Filter_Pattern, "*.csv");
    EXPECT_EQ(File_Request.Filters[1].Filter_Description, "All Files (*.*)");
    EXPECT_EQ(File_Request.Filters[1].Filter_Pattern, "*.*");
    EXPECT_EQ(File_Request.Filters[3].Filter_Description, "");
    EXPECT_EQ(File_Request.Default_Ext, "csv");
    // The chosen entry was the bare name four.csv, but the box receives it with its folder.
    EXPECT_EQ(screen.textBox("txt_File_Name")->text(), fixture("four.csv"));

    // Cancelling the chooser empties the box, and Add Pupils then asks for a file.
    driver.whenModal([&](Screen &chooser) { driver.click(chooser, "cmd_Cancel"); });
    // The box still holds four.csv at this point, so finding it empty afterwards shows that
    // cancelling clears the earlier choice.
    driver.click(screen, "cmd_Select");
    EXPECT_EQ(screen.textBox("txt_File_Name")->text(), "");
    driver.messages().answer(ReplyOk);
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(boxes(), QStringList{"Please choose a file to read pupils from"});
}

} // namespace
