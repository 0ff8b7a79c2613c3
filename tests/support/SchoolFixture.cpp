/*
 * Gives each test its own copy of a school file that is built once for its suite. makeSchool has
 * to run in the suite's set-up; copySchool then copies that file into the test's scratch folder,
 * and an open method opens the copy and sets the log path and reply globals. These globals outlive
 * a test, so each open needs its own close: openSchool with closeSchool, openSchoolDatabase with
 * closeSchoolDatabase.
 */
#include "support/SchoolFixture.h"

#include "database/DatabaseServices.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Workspace.h"
#include "forms/Controls.h"
#include "shell/Globals.h"

#include <QFile>

namespace bx::test {

void SchoolTest::makeSchool(const QString &fixtureScript)
{
    Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
    App_Title = QStringLiteral("Bursalix 2.2");
    s_school = new ScratchDir;
    createSchoolDatabase(s_school->file(QStringLiteral("school.mdb")), fixtureScript);
}

void SchoolTest::TearDownTestSuite()
{
    delete s_school;
    // Null again, so that the assertion in copySchool stops a later suite that made no school.
    s_school = nullptr;
}

void SchoolTest::copySchool()
{
    ASSERT_NE(s_school, nullptr) << "the suite made no school";
    ASSERT_TRUE(QFile::copy(s_school->file(QStringLiteral("school.mdb")), schoolFile()));
}

void SchoolTest::openSchool(const QString &logName)
{
    // A fatal assertion inside copySchool returns only from copySchool. This wrapper ends
    // openSchool as well, so nothing is opened without a copy.
    ASSERT_NO_FATAL_FAILURE(copySchool());
    Log_File_Path = scratch.file(logName);
    ASSERT_EQ(DB_Open_Database(schoolFile()), bx::kTrue16);
    Form_Back_Colour = 0x02C0FFC0;
    Msg_Reply = 0;
}

void SchoolTest::closeSchool()
{
    rollBackTransactionsLeftOpen();
    DB_Close_Database();
    Log_File_Path.clear();
}

void SchoolTest::rollBackTransactionsLeftOpen()
{
    // EXPECT rather than ASSERT: the failure is recorded and the loop still runs, until the level
    // is 0, so nested transactions are undone too.
    EXPECT_EQ(Main_Workspace->transactionLevel(), 0) << "a transaction left open";
    while (Main_Workspace->transactionLevel() > 0)
        Main_Workspace->rollbackTransaction();
}

void SchoolTest::execute(const QString &sql)
{
    Main_Database->execute(sql, bx::engine::option::FailOnError);
}

int SchoolTest::count(const QString &tableAndWhere)
{
    // The argument is pasted in after FROM, so a WHERE clause can follow the table name; a bare
    // "Holidays" counts all its rows.
    return scalar("SELECT Count(*) FROM " + tableAndWhere + ";").toInt();
}

QStringList SchoolTest::logLines() const
{
    return bx::test::logLines(Log_File_Path);
}

QString SchoolScreenTest::text(forms::Screen &screen, const char *box, int index)
{
    return screen.textBox(QString::fromLatin1(box), index)->text();
}

void SchoolScreenTest::answer(std::initializer_list<int> replies)
{
    for (const int reply : replies)
        driver.messages().answer(reply);
}

void SchoolScreenTest::change(forms::Screen &screen, const QString &box, const QString &typed, int index)
{
    retype(screen, box, typed, index);
    driver.leave(screen, box, index);
}

void SchoolOperationsTest::openSchoolDatabase(const QString &logName)
{
    ASSERT_NO_FATAL_FAILURE(copySchool());
    Main_Database = Main_Workspace->openDatabase(schoolFile());
    Log_File_Path = scratch.file(logName);
    Msg_Reply = 0;
    messages = std::make_unique<forms::ScriptedMessages>();
}

void SchoolOperationsTest::closeSchoolDatabase()
{
    // The script is still null when the copy failed in openSchoolDatabase, so closing must work
    // after a start that stopped halfway.
    if (messages)
        checkMessages();
    rollBackTransactionsLeftOpen();
    messages.reset();
    if (Main_Database)
        Main_Database->close();
    Main_Database.reset();
    Log_File_Path.clear();
}

void SchoolOperationsTest::checkMessages()
{
    EXPECT_EQ(messages->unexpected(), 0) << "a box the test did not expect";
    EXPECT_EQ(messages->pendingAnswers(), 0) << "an answer left over";
}

void SchoolOperationsTest::answer(std::initializer_list<int> replies)
{
    for (const int reply : replies)
        messages->answer(reply);
}

} // namespace bx::test
