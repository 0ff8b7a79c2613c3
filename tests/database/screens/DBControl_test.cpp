/*
 * Drives the database control screen through backup, refresh, repair and upgrade with simulated
 * clicks, and judges each job by its message boxes, status text, log lines and the bytes left on
 * disk. A typical test opens a start-up database, selects a mode through openScreen, names a
 * target file, queues the answers to expected boxes and clicks the job's button. A job closes the
 * start-up database while it works, so expectStartupReopened then checks that it is back and that
 * no other database stayed open. Page lookup, deliberate damage and integrity checks go straight
 * to SQLite or the raw file, so that the engine under test does not vouch for its own output.
 * openScreen has to come first, because setName, status and click all work on the screen it
 * stores.
 */
#include "DbScreensFixture.h"

#include "database/screens/DBControl.h"
#include "database/screens/DbStats.h"
#include "engine/sql/Translator.h"
#include "engine/sql/Values.h"
#include "forms/MessageBox.h"

#include <QLocale>
#include <QPointer>
#include <sqlite3.h>

using namespace bx::forms;

namespace {

// One job of the screen: the option button that selects it, and the heading, button and button
// caption expected to appear then.
struct ModeCase
{
    const char *option;
    const char *heading;
    const char *button;
    const char *caption;
};
// GoogleTest finds this through the namespace of ModeCase and uses it to print the parameter of a
// failing case, so it has to stay beside the struct. Without it the report would show raw bytes.
void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.option; }

// The rows serve as test parameters and also as the list of buttons that must be hidden in the
// other modes, so a new row extends both checks. The test of refused names walks them too.
const ModeCase kModes[] = {
    {"opt_backup", "Backup Database to File :", "cmd_copy", "Create &Backup"},
    {"opt_refresh", "Working Database Name :", "cmd_Refresh", "Refresh &Queries"},
    {"opt_repair", "Working Database Name :", "cmd_Repair_DB", "&Repair Database"},
    {"opt_Upgrade", "Working Database Name :", "cmd_upgrade", "&Upgrade"},
};

// SQLite's page size and the first page of a named object, read past the engine.
struct PageInfo
{
    int pageSize = 0;
    int rootPage = 0;
};
// objectQuery must give a page number in the first column of its first row. A query that fails or
// finds nothing leaves rootPage at 0, which is no valid page, so a caller can test for it. The
// file is opened read-only so that looking does not alter the bytes compared later.
PageInfo pageOf(const QString &path, const char *objectQuery)
{
    PageInfo info;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        info.pageSize = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    // The same pointer can be used again because its first statement has been finalized. A failed
    // prepare sets it to null, and finalizing null does nothing.
    if (sqlite3_prepare_v2(db, objectQuery, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        info.rootPage = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return info;
}

// Replaces bytes in place. ReadWrite does not truncate, so whatever lies outside the written range
// survives. The ASSERT macros need a function returning void, and they leave only this helper, not
// the test that called it.
void overwrite(const QString &path, qint64 at, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(data), data.size());
}

// A sound database answers the check with one row reading "ok", and a damaged one with
// descriptions of its faults, so the first row decides. A file that cannot be opened or checked
// counts as not sound.
bool integrityOk(const QString &path)
{
    sqlite3 *db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        bx::sql::registerDialect(db);   // the text collation of the indexes
        sqlite3_stmt *statement = nullptr;
        // The check compares index entries in the order of their collation, so it has to run after
        // the dialect has been registered on this connection.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            ok = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) == "ok";
        sqlite3_finalize(statement);
    }
    // Stands outside the condition because SQLite normally hands back a handle even when opening
    // fails, and that handle must be released too. Closing null does nothing.
    sqlite3_close_v2(db);
    return ok;
}

// A message service that fails in the middle of a job the first time a box
// starting with `text` is shown, as an unexpected error would, and passes
// every other box on to the test's script.
class FailingMessages : public MessageService
{
public:
    // Installs itself as the message service at once, and the destructor puts `script` back. The
    // script is held by reference, so it has to outlive this object.
    FailingMessages(MessageService &script, QString text) : m_script(script), m_text(std::move(text))
    {
        setMessageService(this);
    }
    ~FailingMessages() override { setMessageService(&m_script); }
    int show(const QString &text, int style, const QString &title) override
    {
        // The flag is set before the throw, so the failure happens once. The box that reports the
        // error, and any later box with the same beginning, reach the script as usual.
        if (!m_failed && text.startsWith(m_text)) {
            m_failed = true;
            throw std::runtime_error("unexpected failure");
        }
        return m_script.show(text, style, title);
    }

private:
    MessageService &m_script;
    QString m_text;
    bool m_failed = false;
};

// Adds to the screen fixture the steps the jobs share: opening the screen in a mode, filling in
// the name, clicking, and checking the state afterwards.
class DBControlTest : public DbScreensTest
{
protected:
    frm_DBControl &openScreen(const char *option)
    {
        frm_DBControl &screen = Screens::get<frm_DBControl>();
        screen.optionButton(QString::fromLatin1(option))->setValue(true);   // as the main menu does
        Screens::show(screen);
        TestDriver::settle();
        m_screen = &screen;
        return screen;
    }
    // Writes straight into the box, bypassing the chooser, so a test can enter names that the
    // chooser would not offer.
    void setName(const QString &name) { m_screen->textBox("txt_New_DB_Name")->setText(name); }
    QString status() const { return m_screen->textBox("txt_Status")->text(); }
    void click(const QString &name) { driver->click(*m_screen, name); }

    // The system row as the file holds it now.
    Sys_Record_Type sysRowOfOpenDatabase()
    {
        Sys_Record_Type row;
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. After a failed read the test is marked as failed and goes on with whatever the
        // row holds.
        EXPECT_TRUE(DB_Read_Sys_Table(row));
        return row;
    }
    // The start-up database is open again, exactly as at the start.
    void expectStartupReopened(const QString &school)
    {
        EXPECT_EQ(Database_Path, school);
        // Ends this helper on null, because the next line dereferences the pointer.
        ASSERT_NE(Main_Database, nullptr);
        EXPECT_EQ(Main_Database->name(), school);
        // One means the start-up database alone. A job that forgot to close its target would leave
        // two.
        EXPECT_EQ(Main_Workspace->databases().size(), 1);
        EXPECT_EQ(Run_Flags.Quit_Requested, 0);
    }
    // Opens the file a second time through the workspace and closes it before returning, so that a
    // later count of open databases is not disturbed.
    int schemaVersion(const QString &path)
    {
        auto db = Main_Workspace->openDatabase(path);
        const int version = db->openRecordset("SELECT s_DB_Type FROM Sys_tab")->value("s_DB_Type").toInt();
        db->close();
        return version;
    }
    // Makes a file pass for an older one by changing its version number alone; its tables stay as
    // they were created. A test that compares bytes must call this before taking its snapshot.
    void setSchemaVersion(const QString &path, int version)
    {
        auto db = Main_Workspace->openDatabase(path);
        db->execute(QStringLiteral("UPDATE Sys_tab SET s_DB_Type = %1").arg(version));
        db->close();
    }

    // Turns null when the screen object is destroyed, so a test can still ask about the screen
    // after it has been closed.
    QPointer<frm_DBControl> m_screen;
};

// Joins the fixture to the parameter interface, so that parameterized tests can use the same
// helpers as the plain ones.
class DBControlModes : public DBControlTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(DBControlModes, ShowsTheHeadingAndTheOneButtonOfItsMode)
{
    const ModeCase &mode = GetParam();
    const QString school = openStartupDatabase();
    frm_DBControl &screen = openScreen(mode.option);
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Database Control"));
    EXPECT_EQ(screen.label("lbl_posn")->caption(), QString::fromLatin1(mode.heading));
    // With opt_repair as the mode, cmd_Repair_DB must be visible and the other three buttons
    // hidden. The option buttons stay hidden in every mode, since the choice was made before the
    // screen appeared.
    for (const ModeCase &other : kModes) {
        EXPECT_EQ(screen.button(other.button)->visible(), QString(other.button) == mode.button) << other.button;
        EXPECT_FALSE(screen.optionButton(other.option)->visible());
    }
    EXPECT_EQ(screen.button(mode.button)->caption(), QString::fromLatin1(mode.caption));
    EXPECT_EQ(screen.label("lbl_Current_DB_Name")->caption(), school);
    // The name box starts out with the start-up path. The test of a backup onto the start-up
    // database relies on this and clicks without entering a name.
    EXPECT_EQ(screen.textBox("txt_New_DB_Name")->text(), school);
    EXPECT_TRUE(screen.textBox("txt_New_DB_Name")->hasFocus());
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(screen.textBox("txt_Status")->locked());
    EXPECT_EQ(screen.frame("frame_status")->caption(), QStringLiteral("Status Message"));
    EXPECT_EQ(screen.frame("frame_status")->backColour(), Form_Back_Colour);
}

// The chooser asks for an existing file, or for a new one when backing up,
// starting at the start-up database; its answer goes into the name box, and
// the status is blanked as the screen becomes active again.
TEST_P(DBControlModes, DisplayFilesAsksForTheFileOfItsModeAndTakesTheChoice)
{
    const ModeCase &mode = GetParam();
    const bool backup = QString(mode.option) == "opt_backup";
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    frm_DBControl &screen = openScreen(mode.option);
    // Old text is put in on purpose; an already empty status would prove nothing about the
    // blanking.
    screen.textBox("txt_Status")->setText(QStringLiteral("Successfully Repaired. "));
    File_Request.Filters[3] = {QStringLiteral("Old"), QStringLiteral("*.old")};   // left from an earlier request
    File_Request.Default_Ext = QStringLiteral("csv");
    // Has to be registered before the click, because the chooser opens and closes while that click
    // is being handled. The expectations inside run while the request is still filled in.
    driver->whenModal([&](Screen &chooser) {
        EXPECT_EQ(chooser.name(), QStringLiteral("frm_Select_File"));
        EXPECT_EQ(chooser.windowTitle(), backup ? QStringLiteral("Select a New File") : QStringLiteral("Select an Existing File"));
        EXPECT_EQ(File_Request.Start_Path, school);
        // These flags hold -1 for true and 0 for false, so a comparison with 1 would fail.
        EXPECT_EQ(File_Request.Want_File, -1);
        EXPECT_EQ(File_Request.Existing_Only, backup ? 0 : -1);
        EXPECT_EQ(File_Request.New_Only, backup ? -1 : 0);
        EXPECT_EQ(File_Request.Removable_Drives_Only, 0);
        EXPECT_EQ(File_Request.Removable_Dirs_Only, 0);
        EXPECT_EQ(File_Request.Filters[0].Filter_Description, QStringLiteral("Database Files (*.mdb)"));
        EXPECT_EQ(File_Request.Filters[0].Filter_Pattern, QStringLiteral("*.mdb"));
        EXPECT_EQ(File_Request.Filters[1].Filter_Description, QStringLiteral("All Files (*.*)"));
        EXPECT_EQ(File_Request.Filters[1].Filter_Pattern, QStringLiteral("*.*"));
        // The filter planted in this slot must be gone, which shows that the request is cleared
        // and not merely filled in over the old one.
        EXPECT_EQ(File_Request.Filters[3].Filter_Description, QString());
        EXPECT_EQ(File_Request.Default_Ext, QStringLiteral("mdb"));
        // The typed name has no folder or extension. "Tuesday" is expected back as Tuesday.mdb in
        // the scratch folder, completed from the start path and the default extension.
        if (backup)
            driver->type(chooser, "txt_New_File", "Tuesday");
        else
            driver->choose(chooser, "lst_File", "Other.mdb");
        driver->click(chooser, "cmd_Select");
    });
    click("cmd_Select");
    EXPECT_EQ(screen.textBox("txt_New_DB_Name")->text(), backup ? scratch.file("Tuesday.mdb") : other);
    EXPECT_EQ(status(), QString());
    expectStartupReopened(school);   // choosing closes nothing

    // Cancelling must leave the earlier choice in the name box rather than blank it.
    driver->whenModal([&](Screen &chooser) { driver->click(chooser, "cmd_Cancel"); });
    click("cmd_Select");
    EXPECT_EQ(screen.textBox("txt_New_DB_Name")->text(), backup ? scratch.file("Tuesday.mdb") : other);
}

// Two parameterized tests over four modes give eight cases.
INSTANTIATE_TEST_SUITE_P(EachMode, DBControlModes, ::testing::ValuesIn(kModes));

// With no database open there is no path to offer, so the name box starts empty and is still empty
// after the cancel.
TEST_F(DBControlTest, WithoutAStartupDatabaseTheChooserStartsAtTheApplicationFolder)
{
    ASSERT_TRUE(QDir().mkpath(scratch.file("app")));
    openScreen("opt_repair");
    driver->whenModal([&](Screen &chooser) {
        EXPECT_EQ(File_Request.Start_Path, scratch.file("app"));
        driver->click(chooser, "cmd_Cancel");
    });
    click("cmd_Select");
    EXPECT_EQ(m_screen->textBox("txt_New_DB_Name")->text(), QString());
}

TEST_F(DBControlTest, ExitClosesTheScreen)
{
    openStartupDatabase();
    frm_DBControl &screen = openScreen("opt_backup");
    driver->grab(screen, bx::test::screensDir());
    click("mnu_Exit");
    // Passes whether closing destroyed the screen object or merely unloaded it; the null check
    // comes first so that a destroyed screen is not dereferenced.
    EXPECT_FALSE(m_screen && Screens::isLoaded(*m_screen));
}

// The name box is left as the screen filled it, with the path of the start-up database, so the
// backup would overwrite its own source.
TEST_F(DBControlTest, BackupToTheStartupDatabaseItselfIsRefusedWithNothingClosed)
{
    const QString school = openStartupDatabase();
    const QByteArray before = bytes(school);
    openScreen("opt_backup");
    messages().answer(ReplyOk);
    click("cmd_copy");
    EXPECT_EQ(boxes(), QStringList{"This filename already exists.\r\nEnter a new filename and try again."});
    expectStartupReopened(school);
    EXPECT_EQ(bytes(school), before);
    EXPECT_EQ(status(), QString());
}

TEST_F(DBControlTest, BackupWritesANewFileAndRecordsItsDateAndTimeInTheStartupDatabase)
{
    const QString school = openStartupDatabase();
    openScreen("opt_backup");
    // Entered without an extension; the job is expected to add .mdb, put the full name back into
    // the box and record that form.
    setName(scratch.file("backup/Monday"));
    ASSERT_TRUE(QDir().mkpath(scratch.file("backup")));
    const QString backup = scratch.file("backup/Monday.mdb");
    // The margin of a second on both sides allows for a stored time that has lost its fraction:
    // 10:00:00.7 saved as 10:00:00 still lies after 09:59:59.7.
    const QDateTime before = bx::localNow().addSecs(-1);
    click("cmd_copy");
    const QDateTime after = bx::localNow().addSecs(1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Successfully Copied. Please keep it in a safe place!"));
    EXPECT_EQ(m_screen->textBox("txt_New_DB_Name")->text(), backup);
    EXPECT_EQ(entries(scratch.file("backup")), QStringList{"Monday.mdb"});
    EXPECT_TRUE(integrityOk(backup));
    expectStartupReopened(school);

    // The row is read again from the file and then compared with the global Sys_Record, because
    // the job has to update both.
    const Sys_Record_Type row = sysRowOfOpenDatabase();
    EXPECT_EQ(row.Backup_Filename, backup);
    EXPECT_GE(row.Backup_Date, before);
    EXPECT_LE(row.Backup_Date, after);
    EXPECT_EQ(Sys_Record.Backup_Filename, backup);
    EXPECT_EQ(Sys_Record.Backup_Date, row.Backup_Date);
    EXPECT_TRUE(logLines().isEmpty());   // a backup that worked is not logged

    // The statistics screen shows it at once.
    click("mnu_Exit");
    frm_db_stats &stats = Screens::get<frm_db_stats>();
    Screens::show(stats);
    TestDriver::settle();
    // The expected text is built with the system locale, so the test does not depend on the
    // language of the machine.
    EXPECT_EQ(stats.label("lbl_BU_date")->caption(), QLocale::system().toString(row.Backup_Date.date(), QLocale::LongFormat));
    EXPECT_EQ(stats.label("lbl_BU_file")->caption(), backup);
}

// A backup that fails leaves nothing of its own and removes nothing that it
// did not make: the name is a link that points nowhere, and the lock-file
// name beside it belongs to someone else.
TEST_F(DBControlTest, AFailedBackupLeavesNoFileRemovesNothingAndReopensTheStartupDatabase)
{
    const QString school = openStartupDatabase();
    const QString target = scratch.file("Backup.mdb");
    // Qt reports a link to a missing target as not existing, so the name gets past the check for
    // existing files and the failure comes later, in the copying itself.
    ASSERT_TRUE(QFile::link(scratch.file("nowhere/x.mdb"), target));
    bx::test::touch(scratch.file("Backup.ldb"), "not ours");
    const QStringList before = entries(scratch.path());
    const Sys_Record_Type rowBefore = Sys_Record;
    openScreen("opt_backup");
    setName(target);
    messages().answer(ReplyOk);
    click("cmd_copy");
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().at(0).startsWith(
        QStringLiteral("Error while copying databases.\r\nThe backup will be destroyed.\r\n3204 : ")));
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(entries(scratch.path()), before);
    EXPECT_EQ(bytes(scratch.file("Backup.ldb")), QByteArray("not ours"));
    expectStartupReopened(school);
    EXPECT_EQ(sysRowOfOpenDatabase().Backup_Filename, rowBefore.Backup_Filename);
    // value(0) gives an empty string when nothing was logged, so a missing line fails the
    // expectation instead of reading past the end of the list.
    EXPECT_TRUE(logLines().value(0).startsWith(QStringLiteral("fdbcntrl   : 3204 : ")));
}

TEST_F(DBControlTest, RefreshRewritesTheQueriesOfTheChosenDatabaseAndLogsIt)
{
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    {
        // The missing query must come back, while the added one, which the program does not
        // define, must survive the refresh. Both changes are closed before the job opens the file.
        auto db = Main_Workspace->openDatabase(other);
        db->deleteQueryDef(QStringLiteral("Qry_Select_Terms"));
        db->createQueryDef(QStringLiteral("My_Own_Query"), QStringLiteral("SELECT * FROM Families;"));
        db->close();
    }
    openScreen("opt_refresh");
    setName(other);
    click("cmd_Refresh");
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("The Queries have been refreshed."));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("frm_DBCont : The Queries on database ") + other
                                      + QStringLiteral(" have been refreshed. .")});
    expectStartupReopened(school);
    auto db = Main_Workspace->openDatabase(other);
    EXPECT_TRUE(db->queryDefNames().contains(QStringLiteral("Qry_Select_Terms")));
    EXPECT_TRUE(db->queryDefNames().contains(QStringLiteral("My_Own_Query")));
    db->close();
}

// Refresh, repair and upgrade open or rewrite only the program's own
// databases: another file, or another program's SQLite file, is refused
// before anything touches it, and the start-up database is open again after.
TEST_F(DBControlTest, JobsOnAFileThatIsNoneOfOurDatabasesLeaveItByteForByteUntouched)
{
    const QString school = openStartupDatabase();
    const QString text = scratch.file("Letter.mdb");
    bx::test::touch(text, "Dear parents, the concert is on Friday.");
    const QString foreign = scratch.file("Other program.mdb");
    writeForeignSqliteFile(foreign);
    // Makes sure the foreign file was really written; otherwise the passes below would be testing
    // a missing file.
    ASSERT_TRUE(QFileInfo::exists(foreign));
    for (const QString &file : {text, foreign}) {
        const QByteArray before = bytes(file);
        // Two files and three jobs make six passes. The folder listing is taken anew in each, so a
        // leftover is blamed on the job that made it.
        for (const char *option : {"opt_refresh", "opt_repair", "opt_Upgrade"}) {
            SCOPED_TRACE((file + " " + option).toStdString());
            const QStringList folderBefore = entries(scratch.path());
            openScreen(option);
            setName(file);
            // The count of boxes below is for this pass alone, so the reports of the previous pass
            // are dropped first.
            forgetReports();
            messages().answer(ReplyOk);
            click(QString(option) == "opt_refresh"  ? "cmd_Refresh"
                  : QString(option) == "opt_repair" ? "cmd_Repair_DB"
                                                    : "cmd_upgrade");
            ASSERT_EQ(boxes().size(), 1);
            // Repair reports the failure in its own words without the file name, while refresh and
            // upgrade both fail at opening the file and name it. Error 3343 follows in either
            // case.
            const QString expected = QString(option) == "opt_repair"
                ? QStringLiteral("Could not repair this database.\r\n3343 : ")
                : QStringLiteral("Could not open the database\r\n") + file + QStringLiteral("\r\n3343 : ");
            EXPECT_TRUE(boxes().at(0).startsWith(expected)) << boxes().at(0).toStdString();
            EXPECT_EQ(status(), QString());
            EXPECT_EQ(bytes(file), before);
            EXPECT_EQ(entries(scratch.path()), folderBefore);
            expectStartupReopened(school);
            click("mnu_Exit");
        }
    }
    // The last pass was an upgrade of the foreign file, so its log line is the one still to be
    // found here.
    EXPECT_TRUE(logLines().contains(QStringLiteral("frm_DBCont : The database ") + foreign
                                    + QStringLiteral(" could NOT be initialised, so the upgrade failed. .")));
}

TEST_F(DBControlTest, RepairOfASoundFileChangesNothingAndReportsSuccess)
{
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    const QByteArray before = bytes(other);
    openScreen("opt_repair");
    setName(other);
    click("cmd_Repair_DB");
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Successfully Repaired. "));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("frm_DBCont : Successfully repaired database ") + other
                                      + QStringLiteral(" . .")});
    // A sound file must not even be rewritten with equal contents in another layout, hence the
    // comparison of bytes rather than of data.
    EXPECT_EQ(bytes(other), before);
    expectStartupReopened(school);
}

// A damaged file is rebuilt into a new file that takes its place only once it
// is sound; the damaged original is kept beside it, byte for byte.
TEST_F(DBControlTest, RepairRebuildsADamagedFileAndKeepsTheOriginalBesideIt)
{
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    // An index is chosen because its contents can be derived again from the table, so the damage
    // costs no rows. Whichever index of Families comes first will do.
    const PageInfo index = pageOf(other, "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Families'");
    // Rules out 0, the mark of a failed lookup, and page 1, which holds the schema and would make
    // this a different kind of damage.
    ASSERT_GT(index.rootPage, 1);
    // SQLite numbers pages from 1, so page 5 of a file with 4096-byte pages starts at 4 * 4096 =
    // 16384. Exactly one page is overwritten.
    overwrite(other, qint64(index.rootPage - 1) * index.pageSize, QByteArray(index.pageSize, '\xEE'));
    // Confirms that the damage is one the integrity check notices; without that, a repair that did
    // nothing would pass.
    ASSERT_FALSE(integrityOk(other));
    const QByteArray damaged = bytes(other);

    openScreen("opt_repair");
    setName(other);
    click("cmd_Repair_DB");
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Successfully Repaired. "));
    EXPECT_TRUE(integrityOk(other));
    // The kept file is looked up by the start of its name because the rest is not known in
    // advance. Exactly one may exist.
    const QStringList kept = entries(scratch.path()).filter(QStringLiteral("Other-damaged-"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytes(scratch.file(kept.at(0))), damaged);
    ASSERT_EQ(logLines().size(), 2);
    EXPECT_EQ(logLines().at(1), QStringLiteral("frm_DBCont : The damaged database was kept as ") + scratch.file(kept.at(0))
                                    + QStringLiteral(" ."));
    EXPECT_EQ(entries(scratch.path()).filter(QStringLiteral(".Other")), QStringList());   // no temporary file left
    expectStartupReopened(school);
    auto db = Main_Workspace->openDatabase(other);
    EXPECT_EQ(db->queryDefNames().size(), 94);
    db->close();
}

TEST_F(DBControlTest, AFileTooDamagedToRebuildIsLeftByteForByteUntouched)
{
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    // The page size is what matters here; "SELECT 1" merely gives the helper a valid second query.
    const PageInfo first = pageOf(other, "SELECT 1");
    // The first 100 bytes are SQLite's file header and are kept, so the file still looks like a
    // database. With 4096-byte pages, 3996 bytes are written, ending exactly at the edge of page
    // 1.
    overwrite(other, 100, QByteArray(first.pageSize - 100, '\xEE'));   // the schema page
    const QByteArray damaged = bytes(other);
    const QStringList folderBefore = entries(scratch.path());

    openScreen("opt_repair");
    setName(other);
    messages().answer(ReplyOk);
    click("cmd_Repair_DB");
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().at(0).startsWith(QStringLiteral("Could not repair this database.\r\n3049 : ")));
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(bytes(other), damaged);
    // Besides the untouched original, no half-built copy and no kept duplicate may remain in the
    // folder.
    EXPECT_EQ(entries(scratch.path()), folderBefore);
    expectStartupReopened(school);
}

TEST_F(DBControlTest, UpgradeOfACurrentFileRebuildsItsQueriesAndReportsTheUpgrade)
{
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    {
        auto db = Main_Workspace->openDatabase(other);
        // A current file needs no change of version, so the return of this query is the visible
        // proof that the upgrade did its work. No question is asked on this path.
        db->deleteQueryDef(QStringLiteral("Qry_Select_Terms"));
        db->close();
    }
    openScreen("opt_Upgrade");
    setName(other);
    click("cmd_upgrade");
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("The database has been upgraded."));
    EXPECT_EQ(logLines(), QStringList{"frm_DBCont : The database has been upgraded. ."});
    expectStartupReopened(school);
    auto db = Main_Workspace->openDatabase(other);
    EXPECT_TRUE(db->queryDefNames().contains(QStringLiteral("Qry_Select_Terms")));
    db->close();
}

TEST_F(DBControlTest, UpgradeOfAnOlderFileAsksFirstAndNoChangesNothing)
{
    const QString school = openStartupDatabase();
    const QString old = createDatabase("Old.mdb");
    // One below the 9 that the file must carry after the upgrade, which is enough to bring up the
    // question.
    setSchemaVersion(old, 8);
    const QByteArray before = bytes(old);
    openScreen("opt_Upgrade");
    setName(old);
    messages().answer(ReplyNo);
    click("cmd_upgrade");
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().at(0).startsWith(QStringLiteral("This database is an old version. ")));
    EXPECT_EQ(status(), QString());
    // Answering no is logged in the same way as a database that could not be opened, although the
    // user sees no further box.
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("frm_DBCont : The database ") + old
                                      + QStringLiteral(" could NOT be initialised, so the upgrade failed. .")});
    EXPECT_EQ(bytes(old), before);
    expectStartupReopened(school);

    // The second attempt runs on the same open screen with the same name, which also shows that a
    // declined upgrade leaves the screen usable.
    forgetReports();
    messages().answer(ReplyYes);
    click("cmd_upgrade");
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(status(), QStringLiteral("The database has been upgraded."));
    expectStartupReopened(school);
    EXPECT_EQ(schemaVersion(old), 9);
}

TEST_F(DBControlTest, ANameRefusedByTheCheckStopsEveryJobBeforeAnythingIsClosed)
{
    const QString school = openStartupDatabase();
    for (const ModeCase &mode : kModes) {
        SCOPED_TRACE(mode.option);
        openScreen(mode.option);
        // A name without a folder is refused by all four jobs with the same message, so one
        // expectation serves every mode.
        setName(QStringLiteral("Relative.mdb"));
        forgetReports();
        messages().answer(ReplyOk);
        click(mode.button);
        EXPECT_EQ(boxes(), QStringList{"Error: This must be a full file name,  including the drive."});
        expectStartupReopened(school);
        click("mnu_Exit");
    }
}

TEST_F(DBControlTest, AStartupDatabaseThatCannotBeReopenedAsksTheProgramToEnd)
{
    openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    openScreen("opt_refresh");
    // Changed after the start-up database was opened, so the job itself runs normally and the
    // failure comes when the path is used for reopening.
    Default_Values.Default_Database = scratch.file("Vanished.mdb");   // gone while the job ran
    setName(other);
    messages().answer(ReplyOk);   // the reopening's report
    click("cmd_Refresh");
    EXPECT_EQ(boxes().size(), 1);
    // The job finished before the reopening failed, so its success message must still stand.
    EXPECT_EQ(status(), QStringLiteral("The Queries have been refreshed."));
    EXPECT_EQ(Run_Flags.Quit_Requested, -1);
    EXPECT_TRUE(Database_Path.isEmpty());
    // Nothing may be left half open: the path is empty and the workspace holds no database when
    // the program is asked to end.
    EXPECT_TRUE(Main_Workspace->databases().isEmpty());
}

// An unexpected error in the middle of a job is reported, and the start-up
// database is opened again all the same.
TEST_F(DBControlTest, AnUnexpectedErrorInTheMiddleOfAJobStillReopensTheStartupDatabase)
{
    const QString school = openStartupDatabase();
    const QString text = scratch.file("Letter.mdb");
    bx::test::touch(text, "not a database");
    openScreen("opt_Upgrade");
    setName(text);
    // The text matches the box that an upgrade shows for a file that is not a database, so the
    // exception is thrown from inside the job. The object goes out of scope at the end of the test
    // and restores the script.
    FailingMessages failing(messages(), QStringLiteral("Could not open the database"));
    // One answer is enough: the first box throws before it reaches the script, and the report of
    // the error is the first one the script sees.
    messages().answer(ReplyOk);
    click("cmd_upgrade");
    // The box that failed is absent because the script did not receive it. What remains is the
    // report, made of the number 3000 and the text of the exception.
    EXPECT_EQ(boxes(), QStringList{"Unexpected error \r\n3000 : unexpected failure"});
    expectStartupReopened(school);
}

} // namespace
