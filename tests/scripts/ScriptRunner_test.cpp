// Runs of whole script files on a small school: what commits, what is undone,
// and what the user is shown and asked on the way.
#include "ScriptsFixture.h"

#include "engine/QueryDef.h"

#include <QDir>
#include <sqlite3.h>

using bx::forms::ReplyNo;
using bx::forms::ReplyOk;
using bx::forms::ReplyYes;

namespace {

// Asked after the box that reports a failure, when the on-error mode is off. Yes undoes the run;
// No skips the failed command and goes on. The blank at the end belongs to the text.
const QString kRevert = QStringLiteral("Do you wish to cancel the updates and revert to the pre-run database? ");
const QString kAbandoned = QStringLiteral("Script file abandoned and all changes undone");

} // namespace

// The final status is the last display text followed by " Script successfully applied". With no
// display line the first part is empty, which leaves the leading blank.
TEST_F(ScriptsTest, BlankAndCommentLinesCommitAnEmptyRun)
{
    EXPECT_EQ(run(script("\n   \ncomment nothing to do\nCOMMENTS too\n")), bx::kTrue16);
    EXPECT_EQ(status, " Script successfully applied");
    EXPECT_TRUE(messages->boxes().empty());
}

TEST_F(ScriptsTest, CommandsJoinedOverLinesRunAndCommitWithTheLastDisplayText)
{
    // Display and comment lines are dealt with as they are read and add nothing to a command still
    // being joined. The INSERT therefore continues across them, and its status text is already
    // "Second" when it runs. Blanks around a line make no difference.
    const QString path = script("display First\n"
                                "DELETE * FROM Tmp_Terms;\n"
                                "  INSERT INTO Tmp_Terms (Tmp_Term_id)  \n"
                                "display Second\n"
                                "SELECT Term_Id AS Tmp_Term_id\n"
                                "comment a comment inside the command adds nothing\n"
                                "FROM Term_Dates WHERE Term_Name = \"Autumn 2024\";\n"
                                "DELETE * FROM Tmp_Courses");   // never ended by ";": dropped
    EXPECT_EQ(run(path), bx::kTrue16);
    EXPECT_EQ(status, "Second Script successfully applied");
    EXPECT_EQ(bx::test::firstColumn("SELECT Tmp_Term_id FROM Tmp_Terms;"), QStringList{"2"});
    // All four courses remain, because a command that has no semicolon by the end of the file is
    // not run.
    EXPECT_EQ(count("Tmp_Courses"), 4);
}

TEST_F(ScriptsTest, AQuestionAnsweredNoUndoesEverythingAndKeepsTheDisplayText)
{
    const QString path = script("display Clearing terms\n"
                                "DELETE * FROM Tmp_Terms;\n"
                                "question Clear the courses too?\n"
                                "DELETE * FROM Tmp_Courses;\n");
    messages->answer(ReplyYes);
    EXPECT_EQ(run(path), bx::kTrue16);
    EXPECT_EQ(count("Tmp_Courses"), 0);
    ASSERT_EQ(messages->boxes().size(), 1u);
    EXPECT_EQ(messages->boxes()[0].text, "Clear the courses too?\r\nContinue?");
    EXPECT_EQ(messages->boxes()[0].style, 36);
    EXPECT_EQ(messages->boxes()[0].title, "Bursalix 2.2");

    // The first run committed and left Tmp_Terms empty. This row gives the second run something to
    // delete, so the count of 1 below shows that the delete was undone.
    execute("INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (2);");
    messages->answer(ReplyNo);
    EXPECT_EQ(run(path), bx::kFalse16);
    // A No to the script's own question undoes the run like a failure does, but the status stays
    // at the last display text instead of the abandoned message.
    EXPECT_EQ(status, "Clearing terms");
    EXPECT_EQ(count("Tmp_Terms"), 1);
    EXPECT_EQ(Msg_Reply, ReplyNo);
}

TEST_F(ScriptsTest, AFailingStatementIsReportedThenRevertedOrSkipped)
{
    // The second insert breaks the key of Holidays.
    const QString path = script("INSERT INTO Holidays (Day_Off) VALUES (#02/17/2025#);\n"
                                "INSERT INTO Holidays (Day_Off) VALUES (#02/17/2025#);\n"
                                "INSERT INTO Holidays (Day_Off) VALUES (#02/18/2025#);\n");
    // With Yes the first insert is undone too, leaving 0 holidays. With No only the duplicate is
    // skipped, so 17 and 18 February are committed, which makes 2.
    struct Case { int reply; qint16 result; int holidays; };
    for (const Case c : {Case{ReplyYes, bx::kFalse16, 0}, Case{ReplyNo, bx::kTrue16, 2}}) {
        // This delete is outside the run and stays in force, so neither case meets rows left by
        // the other.
        execute("DELETE * FROM Holidays;");
        freshMessages();
        // Answers are queued in the order the boxes appear: first the error report, then the
        // question about reverting.
        messages->answer(ReplyOk);
        messages->answer(c.reply);
        EXPECT_EQ(run(path), c.result);
        EXPECT_EQ(count("Holidays"), c.holidays);
        ASSERT_EQ(messages->boxes().size(), 2u);
        EXPECT_TRUE(messages->boxes()[0].text.startsWith(
            "Error occurred while executing command while Reading command\r\n3022 : "))
            << messages->boxes()[0].text.toStdString();
        EXPECT_EQ(messages->boxes()[0].style, 0);
        EXPECT_EQ(messages->boxes()[1].text, kRevert);
        EXPECT_EQ(messages->boxes()[1].style, 36);
        EXPECT_EQ(status, c.result ? " Script successfully applied" : kAbandoned);
    }
    ASSERT_FALSE(logLines().isEmpty());
    // A log line holds the error number, its description and the command that failed, with the
    // semicolon already removed.
    EXPECT_TRUE(logLines().last().startsWith("Global_Run : 3022 : "));
    EXPECT_TRUE(logLines().last().endsWith(" : Obey_Command - INSERT INTO Holidays (Day_Off) VALUES (#02/17/2025#) ."));
}

TEST_F(ScriptsTest, OnErrorContinueSkipsFailuresButNotADuplicateAtExecution)
{
    const QString skipping = script("on error continue\n"
                                    "INSERT INTO Holidays (Day_Off) VALUES (#02/17/2025#);\n"
                                    "INSERT INTO No_Such_Table (a) VALUES (1);\n"
                                    "INSERT INTO Holidays (Day_Off) VALUES (#02/18/2025#);\n",
                                    "skipping.sql");
    // One answer is enough: with the mode on the missing table is still reported, but the question
    // about reverting is not asked.
    messages->answer(ReplyOk);
    EXPECT_EQ(run(skipping), bx::kTrue16);
    EXPECT_EQ(count("Holidays"), 2);

    // The duplicate key of a stored query ends the run whatever the mode.
    const QString duplicate = script("ON ERROR CONT\n"
                                     "DELETE * FROM Holidays;\n"
                                     "Qry_Add_Term par_Name \"Spring 2025\" par_Start_date \"2026-01-05\" "
                                     "par_End_date \"2026-03-27\";\n",
                                     "duplicate.sql");
    // The dates of this term are new, so it is the name "Spring 2025" that clashes. The script's
    // own DELETE on Holidays is undone with the run, which is why the two rows of the first script
    // are still counted.
    messages->answer(ReplyOk);
    EXPECT_EQ(run(duplicate), bx::kFalse16);
    EXPECT_EQ(status, kAbandoned);
    EXPECT_EQ(count("Holidays"), 2);
    EXPECT_EQ(messages->boxes().back().text,
              "The data cannot be inserted because there are already records there.\r\n"
              "Delete the old records first, then try again.");

    // Every run starts with the mode off, whatever the last one left.
    const QString failing = script("INSERT INTO No_Such_Table (a) VALUES (1);\n", "failing.sql");
    // Set by hand to imitate a leftover from an earlier run. The question about reverting appears
    // only with the mode off, so seeing it proves that the run cleared the flag.
    On_Error_Continue = bx::kTrue16;
    messages->answer(ReplyOk);
    messages->answer(ReplyYes);
    EXPECT_EQ(run(failing), bx::kFalse16);
    EXPECT_EQ(messages->boxes().back().text, kRevert);
}

TEST_F(ScriptsTest, StoredQueryCallsSetTypedParametersByName)
{
    // Parameter names match without regard to case, and each text is converted to the type its
    // parameter declares. Both "2025-04-22" and "18 Jul 2025" therefore arrive as dates.
    const QString path = script("Qry_Add_Term par_Name \"Summer 2025\" PAR_START_DATE \"2025-04-22\" par_End_date \"18 Jul 2025\";\n"
                                "Qry_Insert_Invoice_Line par_Invoice_id \"1\" par_Pupil_id \"3\" par_Course_id \"1\" "
                                "par_Activity_id \"\" par_Type \"7\" par_Amount \"12.3456\" par_Description \"Ben's extra\";\n"
                                "Qry_Setup_Invoice_Terms_Temp;\n");
    // An empty text is no number: the line is refused, and skipped on No.
    messages->answer(ReplyOk);
    // No skips just the refused invoice line. The term added before it is kept, and the last
    // command still runs, as the three marked invoices show.
    messages->answer(ReplyNo);
    EXPECT_EQ(run(path), bx::kTrue16);
    EXPECT_EQ(bx::test::firstColumn("SELECT Format(Term_Start, \"yyyy-mm-dd\") & \" \" & Format(Term_End, \"yyyy-mm-dd\") "
                                    "FROM Term_Dates WHERE Term_Name = \"Summer 2025\";"),
              QStringList{"2025-04-22 2025-07-18"});
    EXPECT_TRUE(messages->boxes()[0].text.startsWith(
        "Error occurred while executing command while setting up parameter called par_Activity_id\r\n3464 : "))
        << messages->boxes()[0].text.toStdString();
    EXPECT_EQ(count("Invoices WHERE Invoice_Generated = 2"), 3);
    EXPECT_EQ(status, " Script successfully applied");

    // Set well, the line stores the money exactly.
    QString call = "Qry_Insert_Invoice_Line par_Invoice_id \"1\" par_Pupil_id \"3\" par_Course_id \"1\" "
                   "par_Activity_id \"1\" par_Type \"7\" par_Amount \"12.3456\" par_Description \"Ben's extra\"";
    // Called directly, a command needs no semicolon, since it is the reading of the file that
    // splits at one. The amount 12.3456 is 123456 ten-thousandths, so nothing is lost to rounding.
    EXPECT_EQ(Obey_Command(call), bx::kTrue16);
    EXPECT_EQ(bx::test::firstValue("SELECT Amount FROM Invoice_Lines WHERE Description = \"Ben's extra\";")
                  .value<bx::Currency>().units(),
              123456);
}

TEST_F(ScriptsTest, EachStoredQueryFailureNamesItsStage)
{
    // A call goes through three stages: finding the query, setting its parameters one by one, and
    // executing it. Number 3265 comes from both of the first two, so only the wording tells an
    // unknown query from an unknown parameter. In the p="x" row the parser takes p="x" as the
    // name, and that is what the box shows.
    struct Case { const char *call; const char *firstBox; bool revertAsked; };
    const Case cases[] = {
        {"Qry_No_Such_Query", "Error occurred while executing command while setting up querydef\r\n3265 : ", true},
        {"Qry_Add_Term par_Nom \"x\"", "Error occurred while executing command while setting up parameter called par_Nom\r\n3265 : ", true},
        {"Qry_Add_Term par_Start_date \"31 Feb 2025\"", "Error occurred while executing command while setting up parameter called par_Start_date\r\n3464 : ", true},
        {"Qry_Add_Term p=\"x\" par_Name \"y\"", "Error occurred while executing command while setting up parameter called p=\"x\"\r\n3265 : ", true},
        // A parameter left unset and a select fail at execution.
        {"Qry_Add_Term par_Name \"Winter\"", "Error occurred while executing script file. \r\n3061 : ", true},
        {"Qry_Select_Terms", "Error occurred while executing script file. \r\n3065 : ", true},
    };
    for (const Case &c : cases) {
        freshMessages();
        messages->answer(ReplyOk);
        if (c.revertAsked)
            messages->answer(ReplyYes);
        QString command = QString::fromUtf8(c.call);
        EXPECT_EQ(Obey_Command(command), bx::kFalse16) << c.call;
        ASSERT_FALSE(messages->boxes().empty()) << c.call;
        EXPECT_TRUE(messages->boxes()[0].text.startsWith(QString::fromUtf8(c.firstBox)))
            << c.call << "\n" << messages->boxes()[0].text.toStdString();
        EXPECT_EQ(messages->boxes().size(), c.revertAsked ? 2u : 1u) << c.call;
    }
    // None of the calls may leave a row behind, so the school still has its two terms.
    EXPECT_EQ(count("Term_Dates"), 2);
}

TEST_F(ScriptsTest, AFailedExecutionIsHandledByItsNumber)
{
    const QString notRecognised = QStringLiteral(
        "The query in the Script file has not been recognised.\r\n"
        "Try doing a Refresh on the database (from the main menu, select 'Options', 'Refresh Database'), "
        "then try again.\r\nOtherwise, contact Support");
    const QString duplicate = QStringLiteral("The data cannot be inserted because there are already records there.\r\n"
                                             "Delete the old records first, then try again.");
    // With the mode on most failures would be passed over with True. An unrecognised query and a
    // duplicate key return False all the same, because they are handled before the mode counts.
    On_Error_Continue = bx::kTrue16;   // applies to neither box
    messages->answer(ReplyOk);
    EXPECT_EQ(bx::scripts::executionFailure("Qry_X", {3265, "Item not found in this collection."}), bx::kFalse16);
    EXPECT_EQ(messages->boxes().back().text, notRecognised);
    EXPECT_EQ(messages->boxes().back().style, 0);

    // Without a pending number, the engine's last error counts.
    try {
        // This insert is meant to fail. It leaves 3022, a duplicate key, as the engine's last
        // error, which the call with an empty pending error then falls back on.
        execute("INSERT INTO Term_Dates (Term_Name, Term_Start) VALUES (\"Spring 2025\", #01/01/2030#);");
    } catch (const bx::DbException &) {
    }
    messages->answer(ReplyOk);
    EXPECT_EQ(bx::scripts::executionFailure("Qry_X", {}), bx::kFalse16);
    EXPECT_EQ(messages->boxes().back().text, duplicate);
    EXPECT_TRUE(logLines().isEmpty()) << "neither box is logged";

    messages->answer(ReplyOk);
    // Any other number follows the mode, so the result is True after a single box. The log line
    // carries two numbers: the pending 3061 in front, and behind "Num:" the 3022 still standing as
    // the engine's last error from the insert above.
    EXPECT_EQ(bx::scripts::executionFailure("Qry_X", {3061, "Too few parameters. Expected 1."}), bx::kTrue16);
    EXPECT_EQ(logLines(), QStringList{"Global_Run : 3061 : Too few parameters. Expected 1. : Error occurred while executing "
                                 "script file.  Num:3022 Descr: " + Main_Workspace->errors().last().description
                                 + " : Obey_Command - Qry_X ."});
    // The flag is a global that outlives this function, so the test takes back its own change.
    On_Error_Continue = bx::kFalse16;
}

TEST_F(ScriptsTest, UnknownCommandsAreSkippedOnYesAndEndTheRunOnNo)
{
    // The carried text after a second ";" on a line makes a command that starts with a blank.
    const QString path = script("DELETE * FROM Tmp_Terms; DELETE * FROM Tmp_Courses;\n"
                                ";\n"
                                "SELECT * FROM Pupils;\n");
    // The second line's semicolon completes the carried text, which keeps its own semicolon and
    // starts with a blank, so it is unknown and is skipped on Yes. The SELECT is unknown too, and
    // No ends the run. The first DELETE had already run and is undone, leaving the one term.
    messages->answer(ReplyYes);
    messages->answer(ReplyNo);
    EXPECT_EQ(run(path), bx::kFalse16);
    EXPECT_EQ(status, kAbandoned);
    EXPECT_EQ(count("Tmp_Terms"), 1);
    EXPECT_EQ(count("Tmp_Courses"), 4);
    ASSERT_EQ(messages->boxes().size(), 2u);
    EXPECT_EQ(messages->boxes()[0].text,
              "Unknown Command in file. \r\nContinue reading the file? \r\n\r\n DELETE * FROM Tmp_Courses;");
    EXPECT_EQ(messages->boxes()[1].text, "Unknown Command in file. \r\nContinue reading the file? \r\n\r\nSELECT * FROM Pupils");
    // Only the command that ended the run is logged; the one skipped on Yes leaves no line.
    EXPECT_EQ(logLines(), QStringList{"Global_Run : Error occurred while executing command  : Obey_Command - SELECT * FROM Pupils ."});
}

TEST_F(ScriptsTest, StatementsOutsideTheDialectFailLikeAnyOther)
{
    // Each would end, start or nest a transaction, attach a file, change a
    // setting or load code, or runs a second statement after the first.
    const QStringList refused = {
        "COMMIT",
        "COMMIT TRANSACTION",
        "DETACH DATABASE other",
        "ATTACH DATABASE 'other.db' AS other",
        "ANALYZE",
        "CREATE TEMP TRIGGER t AFTER INSERT ON Holidays BEGIN DELETE FROM Holidays",
        "CREATE VIEW v AS SELECT * FROM Pupils",
        "DROP TRIGGER t",
        "INSERT INTO Holidays (Day_Off) SELECT load_extension('x') AS Day_Off",
        "UPDATE Pupils SET Pupil_Notes = sqlite_version()",
        "DELETE * FROM Tmp_Terms DELETE * FROM Tmp_Courses",
        "DELETE * FROM Tmp_Terms WHERE 1 = 1 -- and the rest",
    };
    // The mode is on so that every refusal costs one box and the run carries on to the next
    // statement.
    QByteArray text = "on error cont\nDELETE * FROM Holidays;\n";
    for (const QString &statement : refused)
        text += statement.toUtf8() + ";\n";
    // This insert comes last to show that the run's transaction is still open and usable after all
    // the refusals.
    text += "INSERT INTO Holidays (Day_Off) VALUES (#02/18/2025#);\n";
    for (int i = 0; i < refused.size(); ++i)
        messages->answer(ReplyOk);
    EXPECT_EQ(run(script(text)), bx::kTrue16);
    ASSERT_EQ(messages->boxes().size(), size_t(refused.size()));
    for (int i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(messages->boxes()[size_t(i)].text.startsWith("Error occurred while executing command while Reading command\r\n"))
            << refused[i].toStdString();
    // The two statements that begin with a valid DELETE on Tmp_Terms must be refused whole. Had
    // the first part been run, this count would be 0.
    EXPECT_EQ(count("Tmp_Terms"), 1);
    EXPECT_EQ(count("Holidays"), 1);
}

TEST_F(ScriptsTest, ARunWhoseTransactionSQLiteEndedIsAbandonedNotSkipped)
{
    // Stored before the run starts, so finding it afterwards shows that the script's DELETE was
    // undone.
    execute("INSERT INTO Holidays (Day_Off) VALUES (#02/17/2025#);");
    // RAISE(ROLLBACK) makes SQLite end the whole transaction, not just the failing statement. The
    // trigger is created through the raw handle because a script's CREATE TEMP TRIGGER is refused.
    ASSERT_EQ(sqlite3_exec(Main_Database->handle(),
                           "CREATE TEMP TRIGGER end_all BEFORE INSERT ON Tmp_Courses "
                           "BEGIN SELECT RAISE(ROLLBACK, 'ended'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString path = script("on error cont\n"
                                "DELETE * FROM Holidays;\n"
                                "INSERT INTO Tmp_Courses (Tmp_Course_id) VALUES (1);\n"
                                "DELETE * FROM Tmp_Terms;\n");
    // Only the error box is expected. Going on is not an option here even with the mode on:
    // outside a transaction the last DELETE would take effect at once and could not be undone. The
    // count of Tmp_Terms shows that it was not reached.
    messages->answer(ReplyOk);
    EXPECT_EQ(run(path), bx::kFalse16);
    EXPECT_EQ(status, kAbandoned);
    EXPECT_EQ(count("Holidays"), 1);
    EXPECT_EQ(count("Tmp_Terms"), 1);
}

TEST_F(ScriptsTest, ACommitThatFailsIsReportedAsAFailure)
{
    // A second program reading the file keeps the commit from taking place.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.file("school.mdb").toUtf8().constData(), &reader), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM Pupils", -1, &statement, nullptr), SQLITE_OK);
    // A statement that has returned a row and is not yet finalized keeps its read lock on the
    // file, and that lock is what blocks the commit.
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);

    messages->answer(ReplyOk);
    EXPECT_EQ(run(script("comment one\nDELETE * FROM Tmp_Terms;\n")), bx::kFalse16);
    // Finalized before the connection is closed, since sqlite3_close refuses while a statement is
    // open. Both come before the ASSERT below, which could leave the function early.
    sqlite3_finalize(statement);
    sqlite3_close(reader);

    ASSERT_EQ(messages->boxes().size(), 1u);
    EXPECT_TRUE(messages->boxes()[0].text.startsWith("Invalid line in file on line 2\r\n"))
        << messages->boxes()[0].text.toStdString();
    // The script displays nothing, and a failed commit sets neither the success text nor the
    // abandoned one.
    EXPECT_EQ(status, "") << "the status stands as the run left it";
    EXPECT_EQ(count("Tmp_Terms"), 1);
}

TEST_F(ScriptsTest, AFileThatIsNotThereOrNotAFileCannotBeOpened)
{
    QDir(scratch.path()).mkdir("folder.sql");
    struct Case { QString path; const char *error; };
    for (const Case &c : {Case{scratch.file("missing.sql"), "53 : File not found"},
                          Case{scratch.file("folder.sql"), "75 : Path/File access error"}}) {
        freshMessages();
        messages->answer(ReplyOk);
        // Turned on beforehand to show that the mode is cleared even when the file cannot be
        // opened. The status, in contrast, keeps the text it had before the call.
        On_Error_Continue = bx::kTrue16;
        EXPECT_EQ(run(c.path), bx::kFalse16);
        EXPECT_EQ(On_Error_Continue, bx::kFalse16);
        EXPECT_EQ(status, "(before)");
        ASSERT_EQ(messages->boxes().size(), 1u);
        EXPECT_EQ(messages->boxes()[0].text, "Cannot open file " + c.path + "\r\n" + c.error);
        EXPECT_EQ(messages->boxes()[0].style, 0);
    }
}

TEST_F(ScriptsTest, LinesEndAtCrLfCrOrLfAfterAByteOrderMark)
{
    // The byte order mark has to be removed first, or the line would not begin with "display". The
    // literal is split after it because the d of "display" is a hex digit and would be drawn into
    // the escape.
    const QString path = script("\xEF\xBB\xBF" "display Caf\xC3\xA9 run\n"
                                "DELETE * FROM Tmp_Terms;\r"
                                "DELETE * FROM Tmp_Courses\r\n"
                                "WHERE Tmp_Course_id = 4;\n"
                                "INSERT INTO Holidays (Day_Off) VALUES (#02/17/2025#);");
    // A lone carriage return ends a line as well. The DELETE split by CR LF is joined with its
    // WHERE and removes one course of four. The last line has no line end, but its semicolon
    // completes the command, so it runs.
    EXPECT_EQ(run(path), bx::kTrue16);
    EXPECT_EQ(status, QStringLiteral("Caf\u00E9 run Script successfully applied"));
    EXPECT_EQ(count("Tmp_Terms"), 0);
    EXPECT_EQ(count("Tmp_Courses"), 3);
    EXPECT_EQ(count("Holidays"), 1);

    // A file in the old Windows code page.
    EXPECT_EQ(run(script("display Caf\xE9 \x80\r\n", "old.sql")), bx::kTrue16);
    EXPECT_EQ(status, QStringLiteral("Caf\u00E9 \u20AC Script successfully applied"));
}
