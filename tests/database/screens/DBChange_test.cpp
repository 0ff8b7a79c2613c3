/*
 * Drives the screen for changing the current database as a user would, and checks its boxes, its
 * two exits and the files on disk. A test usually opens a start-up database, shows the screen,
 * queues the replies to the coming boxes and then clicks. The results are read from the screen,
 * from globals such as Database_Path, Main_Database and Run_Flags, and from the scratch folder. An
 * empty Database_Path means that no database is open, so the tests follow it to see which actions
 * close the current database and which exit opens one again.
 */
#include "DbScreensFixture.h"

#include "database/screens/DBChange.h"
#include "platform/Settings.h"

#include <QPointer>

using namespace bx::forms;

namespace {

// The start of the question asked before a deletion; the full path follows it. Yes means that the
// information is needed and so cancels the deletion, while No goes ahead.
const QString kThink = QStringLiteral("THINK !! \r\nDo you need the information in ");
const QString kIsCurrent =
    QStringLiteral("This is the current database.Use the Delete Current button to try again.");
// The path follows, then a line break and the error's number and text.
const QString kDeleteError = QStringLiteral("Error trying to delete the database ");

// Keeps the screen opened last in m_screen, which the helpers read, so openScreen() has to come
// before them. The current name is a label and the new name a text box; the "new" exit is the
// button cmd_Update.
class DBChangeTest : public DbScreensTest
{
protected:
    // The screen takes its current name from the start-up setting, so a test sets up its database
    // or Default_Values before calling this.
    frm_DBChange &openScreen()
    {
        frm_DBChange &screen = Screens::get<frm_DBChange>();
        Screens::show(screen);
        TestDriver::settle();
        m_screen = &screen;
        return screen;
    }
    // The pointer is tested first because a closed screen may already have been destroyed, and
    // then must not be dereferenced.
    bool stillShown() const { return m_screen && Screens::isLoaded(*m_screen); }

    QString currentName() const { return m_screen->label("lbl_Current_DB_Name")->caption(); }
    QString newName() const { return m_screen->textBox("txt_New_DB_Name")->text(); }
    // Only replaces the text. The rule that enables the new exit runs when the box is left, so use
    // enterNewName() where that matters, or a click on a button, which leaves the box as well.
    void setNewName(const QString &name) { m_screen->textBox("txt_New_DB_Name")->setText(name); }
    // A name given as the user gives it: typed in, and the box left.
    void enterNewName(const QString &name)
    {
        setNewName(name);
        // The box must have the focus first, or there would be nothing to leave and the rule would
        // not run.
        driver->focus(*m_screen, "txt_New_DB_Name");
        driver->leave(*m_screen, "txt_New_DB_Name");
    }
    bool exitCurrentEnabled() const { return m_screen->button("cmd_Exit_Current")->enabled(); }
    bool exitNewEnabled() const { return m_screen->button("cmd_Update")->enabled(); }

    void click(const char *name) { driver->click(*m_screen, QString::fromLatin1(name)); }

    // A QPointer becomes null by itself when the screen is destroyed, which lets stillShown() be
    // asked after an exit.
    QPointer<frm_DBChange> m_screen;
};

TEST_F(DBChangeTest, OpensOnTheStartupDatabaseWithOnlyTheCurrentExitEnabled)
{
    const QString school = openStartupDatabase();
    frm_DBChange &screen = openScreen();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Change Current Database"));
    EXPECT_EQ(currentName(), school);
    // Both names start out the same, which is why the new exit is disabled: it has nothing
    // different to open.
    EXPECT_EQ(newName(), school);
    EXPECT_TRUE(exitCurrentEnabled());
    EXPECT_FALSE(exitNewEnabled());
    // Being the cancel button is what makes Esc act as the current exit.
    EXPECT_TRUE(screen.button("cmd_Exit_Current")->isCancel());
    const QStringList captions = {screen.button("cmd_Select")->caption(), screen.button("cmd_CreateDB")->caption(),
                                  screen.button("cmd_Delete_Current_DB")->caption(),
                                  screen.button("cmd_copy")->caption(), screen.button("cmd_delete_new_DB")->caption(),
                                  screen.button("cmd_Exit_Current")->caption(), screen.button("cmd_Update")->caption()};
    EXPECT_EQ(captions, (QStringList{"Display &Files", "Create &Empty Database", "&Delete Current Database",
                                     "&Copy Current Database", "Delete Ne&w Database",
                                     "E&xit using Current database", "Exit Using &New database"}));
    EXPECT_EQ(screen.menu("mnu_Exit")->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(screen.menu("cmd_Help")->text(), QStringLiteral("&Help"));
    driver->grab(screen, bx::test::screensDir());
}

TEST_F(DBChangeTest, LeavingTheNameBoxWithAnotherNameEnablesTheNewExit)
{
    const QString school = openStartupDatabase();
    frm_DBChange &screen = openScreen();
    // Spaces around the name do not make it another database, so leaving the box with this text
    // must not enable the new exit.
    setNewName(QStringLiteral(" ") + school + QStringLiteral("  "));   // the same name once trimmed
    driver->focus(screen, "txt_New_DB_Name");
    driver->leave(screen, "txt_New_DB_Name");
    EXPECT_FALSE(exitNewEnabled());
    setNewName(scratch.file("Other.mdb"));
    driver->focus(screen, "txt_New_DB_Name");
    // The focus has to move away for the rule to run; if Enter stayed in the box, the exit would
    // remain disabled.
    driver->pressEnter(screen, "txt_New_DB_Name");   // Enter moves on as Tab does
    EXPECT_FALSE(screen.textBox("txt_New_DB_Name")->hasFocus());
    EXPECT_EQ(newName(), scratch.file("Other.mdb"));
    EXPECT_TRUE(exitNewEnabled());
}

TEST_F(DBChangeTest, AMissingStartupDatabaseCannotBeLeftThroughTheCurrentExit)
{
    const QString missing = scratch.file("Gone.mdb");
    // Only the setting is filled in. The screen must show the name although no database of that
    // name was opened.
    Default_Values.Default_Database = missing;   // start-up found no file and opened nothing
    openScreen();
    EXPECT_EQ(currentName(), missing);
    messages().answer(ReplyOk);   // the opening's own report
    messages().answer(ReplyOk);
    click("cmd_Exit_Current");
    // Two boxes in this order: the report of the failed opening and then the screen's advice. Each
    // takes one of the replies queued above.
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_TRUE(boxes().at(0).startsWith(QStringLiteral("Could not open the database\r\n") + missing));
    EXPECT_EQ(boxes().at(1), QStringLiteral("Cannot open the current database.\r\nChoose or create a new database "
                                            "and use the Exit using New button."));
    EXPECT_TRUE(stillShown());
    EXPECT_FALSE(QFileInfo::exists(missing));   // an open never makes a file
    EXPECT_TRUE(Database_Path.isEmpty());
}

TEST_F(DBChangeTest, TheCurrentExitReopensTheCurrentDatabaseAndCloses)
{
    const QString school = openStartupDatabase();
    openScreen();
    // Esc is pressed in the name box, so the cancel button must work wherever the focus is and not
    // only on the button itself.
    driver->pressKey(*m_screen, "txt_New_DB_Name", Qt::Key_Escape);   // Esc is the current exit
    EXPECT_FALSE(stillShown());
    EXPECT_EQ(Database_Path, school);
    EXPECT_TRUE(isOpen(school));
    // The program goes on running; a value of -1 here would ask it to end.
    EXPECT_EQ(Run_Flags.Quit_Requested, 0);
}

TEST_F(DBChangeTest, DisplayFilesAsksForAnExistingOrNewDatabaseAndTakesTheChoice)
{
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    openScreen();
    // File_Request is shared between the screens that ask for files, so values of an earlier
    // request remain in it. This one and the third filter must be reset by the screen before the
    // chooser appears.
    File_Request.Existing_Only = -1;   // left from an earlier request
    File_Request.Filters[2] = {QStringLiteral("Old"), QStringLiteral("*.old")};
    // The handler is registered before the click because it runs while the chooser is open and has
    // to close it.
    driver->whenModal([&](Screen &chooser) {
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Select a New File"));
        EXPECT_EQ(File_Request.Start_Path, school);
        // -1 stands for yes and 0 for no in these flags. Neither Existing_Only nor New_Only is
        // set, as the user may pick a database or name one to be created.
        EXPECT_EQ(File_Request.Want_File, -1);
        EXPECT_EQ(File_Request.Existing_Only, 0);
        EXPECT_EQ(File_Request.New_Only, 0);
        EXPECT_EQ(File_Request.Removable_Drives_Only, 0);
        EXPECT_EQ(File_Request.Removable_Dirs_Only, 0);
        EXPECT_EQ(File_Request.Filters[0].Filter_Description, QStringLiteral("Database Files (*.mdb)"));
        EXPECT_EQ(File_Request.Filters[1].Filter_Pattern, QStringLiteral("*.*"));
        EXPECT_EQ(File_Request.Filters[2].Filter_Description, QString());
        EXPECT_EQ(File_Request.Default_Ext, QStringLiteral("mdb"));
        driver->click(chooser, "cmd_Cancel");
    });
    click("cmd_Select");
    // Cancelling must leave the name as it was, and with it the new exit disabled.
    EXPECT_EQ(newName(), school);
    EXPECT_FALSE(exitNewEnabled());

    driver->whenModal([&](Screen &chooser) {
        driver->choose(chooser, "lst_File", "Other.mdb");
        driver->click(chooser, "cmd_Select");
    });
    click("cmd_Select");
    EXPECT_EQ(newName(), other);
    // A chosen file enables the exit at once, without the name box being entered and left.
    EXPECT_TRUE(exitNewEnabled());
    EXPECT_FALSE(hourglass());
    // Choosing a name opens nothing; the start-up database stays the open one until an exit is
    // used.
    EXPECT_EQ(Database_Path, school);
}

TEST_F(DBChangeTest, CreateAddsTheExtensionAndKeepsTheOpenDatabaseOpen)
{
    const QString school = openStartupDatabase();
    openScreen();
    // The spaces are trimmed before the extension is added, so "  .../Second " becomes
    // ".../Second.mdb" and not a name with a space inside.
    setNewName(QStringLiteral("  ") + scratch.file("Second") + QStringLiteral(" "));
    messages().answer(ReplyOk);
    click("cmd_CreateDB");
    const QString created = scratch.file("Second.mdb");
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("The database ") + created + QStringLiteral(" has been created.")});
    EXPECT_EQ(newName(), created);
    EXPECT_TRUE(QFileInfo(created).isFile());
    EXPECT_TRUE(exitNewEnabled());
    EXPECT_EQ(Database_Path, school);
    // Stops the test here if no database is open, as the next line uses the pointer.
    ASSERT_NE(Main_Database, nullptr);
    EXPECT_EQ(Main_Database->name(), school);
    // The new file is closed again after it is made; only the new exit opens it.
    EXPECT_FALSE(isOpen(created));
}

// Create and copy want a new file: an existing name is refused before anything is closed.
TEST_F(DBChangeTest, CreateAndCopyRefuseAnExistingFileWithTheOpenDatabaseUntouched)
{
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    const QByteArray before = bytes(other);
    openScreen();
    for (const char *button : {"cmd_CreateDB", "cmd_copy"}) {
        SCOPED_TRACE(button);
        // Clears the boxes of the previous pass, so that boxes() holds only those of this button.
        forgetReports();
        setNewName(other);
        messages().answer(ReplyOk);
        click(button);
        EXPECT_EQ(boxes(), QStringList{"This filename already exists.\r\nEnter a new filename and try again."});
        // For the copy this matters most: it has to close the current database to do its work, so
        // the check for an existing name must come before that.
        EXPECT_EQ(Database_Path, school);
        EXPECT_TRUE(isOpen(school));
        EXPECT_EQ(bytes(other), before);
        EXPECT_TRUE(exitNewEnabled());   // the click left the name box, whose rule offers the name
    }
}

// Creation never writes through a link: a name that is a link pointing
// nowhere is refused and nothing appears where it points.
TEST_F(DBChangeTest, CreateOnALinkMakesNoFile)
{
    openStartupDatabase();
    const QString link = scratch.file("Link.mdb");
    // The link is made to a file that does not exist. Qt then says that the link's own name does
    // not exist either, so a plain test for an existing file would let it through and the creation
    // itself has to refuse it.
    ASSERT_TRUE(QFile::link(scratch.file("Target.mdb"), link));
    openScreen();
    setNewName(link);
    messages().answer(ReplyOk);
    click("cmd_CreateDB");
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().at(0).startsWith(QStringLiteral("Cannot create this database ")));
    // Had the link been followed, the new database would have appeared under this name.
    EXPECT_FALSE(QFileInfo::exists(scratch.file("Target.mdb")));
    EXPECT_TRUE(exitNewEnabled());   // the click left the name box, whose rule offers the name
}

TEST_F(DBChangeTest, CopyCompactsTheCurrentDatabaseIntoANewFileThatTheNewExitThenOpens)
{
    const QString school = openStartupDatabase();
    openScreen();
    const QString copy = scratch.file("Copy.mdb");
    // Given without an extension; the copy adds .mdb just as the creation does, and puts the full
    // name back into the box.
    setNewName(scratch.file("Copy"));
    messages().answer(ReplyOk);
    click("cmd_copy");
    EXPECT_EQ(boxes(), QStringList{"Successfully completed the copy and compress"});
    EXPECT_EQ(newName(), copy);
    EXPECT_TRUE(exitNewEnabled());
    EXPECT_TRUE(Database_Path.isEmpty());   // closed until an exit opens one
    EXPECT_FALSE(isOpen(school));
    // Exactly the two databases: the source is kept and no temporary file with .mdb in its name
    // remains.
    EXPECT_EQ(entries(scratch.path()).filter(QStringLiteral(".mdb")),
              (QStringList{"Copy.mdb", "School.mdb"}));

    forgetReports();
    messages().answer(ReplyOk);   // the start-up setting changed
    click("cmd_Update");
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("The default database has been changed to ") + copy});
    EXPECT_FALSE(stillShown());
    EXPECT_EQ(Database_Path, copy);
    EXPECT_EQ(Sys_Record.DB_Type, 9);
    // The change has to reach three places: the open database, the default held in memory and the
    // stored setting that the next start reads.
    EXPECT_EQ(Default_Values.Default_Database, copy);
    EXPECT_EQ(bx::platform::readSetting(QStringLiteral("$DF")), copy);
    EXPECT_EQ(Run_Flags.Quit_Requested, 0);
}

// A copy that fails leaves no part of itself behind and removes nothing that
// it did not make: here the new name is a link that points nowhere, and the
// lock-file name beside it belongs to someone else.
TEST_F(DBChangeTest, AFailedCopyLeavesNoFileAndRemovesNothingItDidNotMake)
{
    const QString school = openStartupDatabase();
    const QString target = scratch.file("Copy.mdb");
    ASSERT_TRUE(QFile::link(scratch.file("nowhere/x.mdb"), target));
    bx::test::touch(scratch.file("Copy.ldb"), "not ours");
    // Taken while the start-up database is open, so its lock file is in the list and has to be
    // struck out to describe the folder after the close.
    QStringList before = entries(scratch.path());
    before.removeOne(QStringLiteral("School.ldb"));   // the copy closes the current database
    openScreen();
    setNewName(target);
    messages().answer(ReplyOk);
    click("cmd_copy");
    ASSERT_EQ(boxes().size(), 1);
    // The message says that the new database will be destroyed, but that covers only what the copy
    // made itself. The link and the foreign lock file must survive, which the checks below
    // confirm.
    EXPECT_TRUE(boxes().at(0).startsWith(
        QStringLiteral("Error while copying database.\r\nThe new database will be destroyed.\r\n3204 : ")));
    EXPECT_EQ(entries(scratch.path()), before);
    EXPECT_TRUE(QFileInfo(target).isSymLink());
    EXPECT_EQ(bytes(scratch.file("Copy.ldb")), QByteArray("not ours"));
    // The focus goes back to the name so that another one can be typed straight away.
    EXPECT_TRUE(m_screen->textBox("txt_New_DB_Name")->hasFocus());
    EXPECT_TRUE(exitNewEnabled());   // the click left the name box, whose rule offers the name
    EXPECT_TRUE(QFileInfo(school).isFile());
    EXPECT_TRUE(stillShown());
}

TEST_F(DBChangeTest, DeletingTheCurrentDatabaseMovesItToTheTrashAndLeavesOnlyTheNewExit)
{
    const QString school = openStartupDatabase();
    // Read before the deletion, to prove later that the file in the Trash is the same database
    // byte for byte.
    const QByteArray before = bytes(school);
    openScreen();

    // Replies are used up in the order of the boxes: the first answers the question and the second
    // closes the message that follows.
    messages().answer(ReplyYes);   // "Do you need the information?" Yes: kept
    messages().answer(ReplyOk);
    click("cmd_Delete_Current_DB");
    EXPECT_EQ(boxes(), (QStringList{kThink + school, "Deletion cancelled"}));
    EXPECT_TRUE(QFileInfo(school).isFile());
    // A cancelled deletion leaves the database open, so it must not be closed before the question
    // is answered.
    EXPECT_EQ(Database_Path, school);

    forgetReports();
    messages().answer(ReplyNo);
    messages().answer(ReplyOk);
    click("cmd_Delete_Current_DB");
    EXPECT_EQ(boxes(), (QStringList{kThink + school, QStringLiteral("The database ") + school + " has been deleted."}));
    EXPECT_FALSE(QFileInfo::exists(school));
    EXPECT_EQ(trashed(), QStringList{"School.mdb"});
    EXPECT_EQ(bytes(scratch.file("share/Trash/files/School.mdb")), before);
    EXPECT_FALSE(QFileInfo::exists(scratch.file("School.ldb")));   // the lock file went with the close
    EXPECT_TRUE(Database_Path.isEmpty());
    // With no current name left there is nothing for the current exit to reopen, so it is disabled
    // and only the new exit or the menu remains.
    EXPECT_EQ(currentName(), QString());
    EXPECT_FALSE(exitCurrentEnabled());

    // After the deletion the copy and a second deletion find no current name. Each shows one
    // message and asks no question, so a single reply is enough.
    forgetReports();
    messages().answer(ReplyOk);
    click("cmd_copy");
    EXPECT_EQ(boxes(), QStringList{"There is no current database to compress."});

    forgetReports();
    messages().answer(ReplyOk);
    click("cmd_Delete_Current_DB");
    EXPECT_EQ(boxes(), QStringList{"Enter a Current database name and try again."});
}

// Only an existing regular file on which nothing is open is deleted; a
// folder, a link or a missing file is an error and nothing moves.
TEST_F(DBChangeTest, DeleteCurrentDeletesOnlyAnExistingRegularFile)
{
    const QString target = createDatabase("Real.mdb");
    const QString folder = scratch.file("Folder.mdb");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = scratch.file("Link.mdb");
    ASSERT_TRUE(QFile::link(target, link));
    // The three cases are a folder, a link to a real database and a name without a file. For the
    // link neither the link nor the file behind it may move.
    for (const QString &path : {folder, link, scratch.file("Missing.mdb")}) {
        SCOPED_TRACE(path.toStdString());
        // Set before the screen is opened, because the screen reads its current name from here.
        Default_Values.Default_Database = path;
        openScreen();
        forgetReports();
        messages().answer(ReplyNo);
        messages().answer(ReplyOk);
        click("cmd_Delete_Current_DB");
        ASSERT_EQ(boxes().size(), 2);
        EXPECT_TRUE(boxes().at(1).startsWith(kDeleteError + path + QStringLiteral("\r\n")));
        // The name stays after a failure and the current exit stays enabled, unlike after a
        // deletion that worked.
        EXPECT_EQ(currentName(), path);
        EXPECT_TRUE(exitCurrentEnabled());
        // Discards the screen so that the next pass gets a new one, which reads the next path.
        Screens::resetForTests();
    }
    EXPECT_TRUE(trashed().isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(target).isFile());
}

// A file still open (here by a connection of another screen) is not deleted.
TEST_F(DBChangeTest, DeleteCurrentRefusesAFileThatIsStillOpen)
{
    openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    // This second connection keeps the file open for the whole test. It is not the program's
    // current database, so closing the current one before deleting does not free it.
    const auto bound = Main_Workspace->openDatabase(other);
    openScreen();
    // The screen opened on the start-up database; the label is changed directly because the
    // deletion takes its name from it.
    m_screen->label("lbl_Current_DB_Name")->setCaption(other);
    messages().answer(ReplyNo);
    messages().answer(ReplyOk);
    click("cmd_Delete_Current_DB");
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes().at(1), kDeleteError + other + QStringLiteral("\r\n55 : File already open"));
    EXPECT_TRUE(QFileInfo(other).isFile());
    EXPECT_TRUE(trashed().isEmpty());
    EXPECT_EQ(currentName(), other);
    // Closed only after the last check, since the refusal depends on the file still being open.
    bound->close();
}

// "Delete Ne&w Database" never deletes the current or the open database,
// however its name is written.
TEST_F(DBChangeTest, DeleteNewRefusesTheCurrentOrOpenDatabaseUnderAnySpelling)
{
    const QString school = openStartupDatabase();
    ASSERT_TRUE(QFile::link(school, scratch.file("Alias.mdb")));
    ASSERT_TRUE(QDir().mkpath(scratch.file("sub")));
    openScreen();
    // The names differ as text but lead to the same file: a relative path, a detour through a
    // subfolder, a link and added spaces. Comparing the strings would miss all but the first, so
    // the files themselves must be compared.
    for (const QString &spelling : {school, QStringLiteral("./School.mdb"), scratch.file("sub/../School.mdb"),
                                    scratch.file("Alias.mdb"), QStringLiteral(" ") + school + QStringLiteral(" ")}) {
        SCOPED_TRACE(spelling.toStdString());
        forgetReports();
        setNewName(spelling);
        // One reply is enough, because the refusal comes before the question about needing the
        // information.
        messages().answer(ReplyOk);
        click("cmd_delete_new_DB");
        EXPECT_EQ(boxes(), QStringList{kIsCurrent});
        EXPECT_TRUE(m_screen->textBox("txt_New_DB_Name")->hasFocus());
    }
    // The open database is refused even when the current name is another one.
    m_screen->label("lbl_Current_DB_Name")->setCaption(scratch.file("Elsewhere.mdb"));
    // The label now names another file, so the refusal can no longer come from comparing with it
    // and must come from the database that is really open.
    forgetReports();
    setNewName(QStringLiteral("./School.mdb"));
    messages().answer(ReplyOk);
    click("cmd_delete_new_DB");
    EXPECT_EQ(boxes(), QStringList{kIsCurrent});

    EXPECT_TRUE(QFileInfo(school).isFile());
    EXPECT_EQ(Database_Path, school);
    EXPECT_TRUE(trashed().isEmpty());

    forgetReports();
    // Spaces alone count as no name after trimming and give the request to enter one, not the
    // message about the current database.
    setNewName(QStringLiteral("   "));
    messages().answer(ReplyOk);
    click("cmd_delete_new_DB");
    EXPECT_EQ(boxes(), QStringList{"Enter a new database name and try again."});
}

TEST_F(DBChangeTest, DeleteNewMovesAnotherDatabaseToTheTrashWithTheOpenOneKeptOpen)
{
    const QString school = openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    // A journal belongs to its database by name and must go to the Trash with it. The .bak file
    // also begins with the database's name but is no part of it and must stay.
    bx::test::touch(other + QStringLiteral("-journal"), "side file");
    bx::test::touch(scratch.file("Other.mdb.bak"), "not a side file");
    openScreen();
    setNewName(other);
    messages().answer(ReplyYes);
    messages().answer(ReplyOk);
    click("cmd_delete_new_DB");
    EXPECT_EQ(boxes(), (QStringList{kThink + other, "Deletion cancelled"}));
    EXPECT_TRUE(QFileInfo(other).isFile());

    forgetReports();
    driver->focus(*m_screen, "txt_New_DB_Name");
    driver->leave(*m_screen, "txt_New_DB_Name");
    // Makes sure that the exit is enabled before the deletion, so that finding it disabled
    // afterwards shows a real change.
    ASSERT_TRUE(exitNewEnabled());
    messages().answer(ReplyNo);
    messages().answer(ReplyOk);
    click("cmd_delete_new_DB");
    EXPECT_EQ(boxes(), (QStringList{kThink + other, QStringLiteral("The database ") + other + " has been deleted."}));
    EXPECT_EQ(trashed(), (QStringList{"Other.mdb", "Other.mdb-journal"}));
    EXPECT_TRUE(QFileInfo::exists(scratch.file("Other.mdb.bak")));
    // The name of a deleted database is cleared, which also disables the exit that would have
    // opened it.
    EXPECT_EQ(newName(), QString());
    EXPECT_FALSE(exitNewEnabled());
    EXPECT_EQ(Database_Path, school);   // not closed for this deletion
    EXPECT_TRUE(isOpen(school));
}

TEST_F(DBChangeTest, DeleteNewRefusesAFolder)
{
    openStartupDatabase();
    const QString folder = scratch.file("Folder.mdb");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder with something in it, so that a removal with all its contents would be noticed.
    bx::test::touch(folder + QStringLiteral("/inside"));
    openScreen();
    setNewName(folder);
    // No lets the deletion go ahead; the folder is refused only after the question, with an error
    // in the second box.
    messages().answer(ReplyNo);
    messages().answer(ReplyOk);
    click("cmd_delete_new_DB");
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes().at(1), kDeleteError + folder + QStringLiteral("\r\n75 : Path/File access error"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/inside")));
    EXPECT_TRUE(trashed().isEmpty());
    // The name is kept after a failure, so that the user can see and correct it.
    EXPECT_EQ(newName(), folder);
}

// A move to the Trash that fails is reported as such; nothing is deleted in its place.
TEST_F(DBChangeTest, AFailedMoveToTheTrashIsReportedAndTheFileStays)
{
    openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    // A plain file takes the place of the folder that should hold the Trash, so the Trash cannot
    // be made below it and the move has to fail.
    bx::test::touch(scratch.file("share"), "a file where the Trash folder would be");
    openScreen();
    setNewName(other);
    messages().answer(ReplyNo);
    messages().answer(ReplyOk);
    click("cmd_delete_new_DB");
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_TRUE(boxes().at(1).startsWith(kDeleteError + other + QStringLiteral("\r\n")));
    EXPECT_TRUE(QFileInfo(other).isFile());
    EXPECT_EQ(newName(), other);
}

// The new exit opens only one of our databases: another file, or another
// program's SQLite file, is refused and left exactly as it was.
TEST_F(DBChangeTest, TheNewExitRefusesAFileThatIsNoDatabaseAndLeavesItUntouched)
{
    openStartupDatabase();
    const QString text = scratch.file("Notes.mdb");
    bx::test::touch(text, "Dear parents, ...");
    const QString foreign = scratch.file("Other program.mdb");
    writeForeignSqliteFile(foreign);
    // The second case is a valid SQLite file, so recognising the format is not enough: the opening
    // must also tell that the file is not one of the program's own databases.
    for (const QString &file : {text, foreign}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = bytes(file);
        openScreen();
        forgetReports();
        enterNewName(file);
        // Taken after the name is entered and just before the click, so a difference can come only
        // from the exit.
        const QStringList folderBefore = entries(scratch.path());
        messages().answer(ReplyOk);   // the opening's report
        messages().answer(ReplyOk);
        click("cmd_Update");
        ASSERT_EQ(boxes().size(), 2);
        EXPECT_TRUE(boxes().at(0).startsWith(QStringLiteral("Could not open the database\r\n") + file + "\r\n3343 : "));
        EXPECT_EQ(boxes().at(1), QStringLiteral("Couldn't open this file as a database."));
        EXPECT_TRUE(stillShown());
        EXPECT_TRUE(Database_Path.isEmpty());
        EXPECT_TRUE(Main_Workspace->databases().isEmpty());
        EXPECT_EQ(bytes(file), before);
        QStringList expected = folderBefore;
        // If the lock file is not in the list, as when a pass starts with the database already
        // closed, removeOne changes nothing and the comparison still holds.
        expected.removeOne(QStringLiteral("School.ldb"));   // the current database was closed
        // An opening that is refused may not leave a lock file or a journal beside the refused
        // file.
        EXPECT_EQ(entries(scratch.path()), expected);
        EXPECT_TRUE(m_screen->textBox("txt_New_DB_Name")->hasFocus());
        // The stored setting is written only after the new database has opened, so here it must
        // still be empty.
        EXPECT_EQ(bx::platform::readSetting(QStringLiteral("$DF")), QString());
        Screens::resetForTests();
    }
}

TEST_F(DBChangeTest, TheNewExitOnAMissingFileMakesNoFile)
{
    openStartupDatabase();
    openScreen();
    // The exit adds the extension too, so the file it looks for is Nothing.mdb.
    enterNewName(scratch.file("Nothing"));
    messages().answer(ReplyOk);
    messages().answer(ReplyOk);
    click("cmd_Update");
    // value(1) gives an empty string when there is no second box, so the comparison fails instead
    // of reading past the end of the list.
    EXPECT_EQ(boxes().value(1), QStringLiteral("Couldn't open this file as a database."));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("Nothing.mdb")));
    // Filtering on the bare name also catches a lock file or journal left by the attempt.
    EXPECT_EQ(entries(scratch.path()).filter(QStringLiteral("Nothing")), QStringList());
}

TEST_F(DBChangeTest, TheNewExitKeepsTheNewDatabaseForTheSessionWhenTheSettingCannotBeSaved)
{
    openStartupDatabase();
    const QString other = createDatabase("Other.mdb");
    // A plain file stands where the settings path needs a folder, so the settings file below it
    // cannot be written.
    bx::test::touch(scratch.file("blocked"));
    bx::platform::setSettingsFileName(scratch.file("blocked/bursalix32v2.conf"));
    openScreen();
    enterNewName(other);
    messages().answer(ReplyOk);   // the setting's own report
    messages().answer(ReplyOk);
    click("cmd_Update");
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_TRUE(boxes().at(0).startsWith(QStringLiteral("Could NOT replace database key ")));
    EXPECT_EQ(boxes().at(1), QStringLiteral("The database name used at startup could not be changed.so the change "
                                            "will only affect this session"));
    EXPECT_FALSE(stillShown());
    // The database is open and is the default in memory although the setting failed: the change
    // holds for this session, and the screen closes as after a full success.
    EXPECT_EQ(Database_Path, other);
    EXPECT_EQ(Default_Values.Default_Database, other);
    EXPECT_EQ(Run_Flags.Quit_Requested, 0);
}

TEST_F(DBChangeTest, TheBlankCurrentExitAsksAndLeavesWithoutADatabaseAskingToEnd)
{
    openScreen();   // no start-up database at all
    EXPECT_EQ(currentName(), QString());
    // No keeps the user on the screen, and the request to end the program is not set.
    messages().answer(ReplyNo);
    click("cmd_Exit_Current");
    EXPECT_EQ(boxes(), QStringList{"Cannot have a blank database.\r\nDo you still wish to exit?"});
    EXPECT_TRUE(stillShown());
    EXPECT_EQ(Run_Flags.Quit_Requested, 0);

    messages().answer(ReplyYes);
    click("cmd_Exit_Current");
    EXPECT_FALSE(stillShown());
    // Leaving without a database is allowed only together with this flag, which asks the program
    // to end.
    EXPECT_EQ(Run_Flags.Quit_Requested, -1);
}

TEST_F(DBChangeTest, TheExitMenuEndsTheProgramWithoutWritingTheStartupSetting)
{
    const QString school = openStartupDatabase();
    openScreen();
    const QString question = QStringLiteral("This exit should only be used when you cannot create a database or use "
                                            "the current database. \r\nDo you wish to quit from Bursalix");
    messages().answer(ReplyNo);
    click("mnu_Exit");
    EXPECT_EQ(boxes(), QStringList{question});
    EXPECT_TRUE(stillShown());
    // The question comes before anything is closed, so after No the database is still open.
    EXPECT_EQ(Database_Path, school);

    messages().answer(ReplyYes);
    click("mnu_Exit");
    EXPECT_FALSE(stillShown());
    EXPECT_TRUE(Database_Path.isEmpty());
    EXPECT_EQ(Run_Flags.Quit_Requested, -1);
    // Quitting by the menu closes the database but stores no name, so the next start is not
    // affected.
    EXPECT_EQ(bx::platform::readSetting(QStringLiteral("$DF")), QString());
}

// Whatever closed the database on the way, the screen is never left without
// one open unless the program is asked to end.
TEST_F(DBChangeTest, LeavingAfterAFailedNewExitWithTheCurrentOneReopensIt)
{
    const QString school = openStartupDatabase();
    openScreen();
    enterNewName(scratch.file("Nothing.mdb"));
    messages().answer(ReplyOk);
    messages().answer(ReplyOk);
    click("cmd_Update");
    // The failed new exit has closed the current database. That is the starting point of this
    // test, so it stops here if it is not so.
    ASSERT_TRUE(Database_Path.isEmpty());
    // No reply is queued, as the reopening must succeed without a box.
    click("cmd_Exit_Current");
    EXPECT_FALSE(stillShown());
    EXPECT_EQ(Database_Path, school);
    EXPECT_EQ(Run_Flags.Quit_Requested, 0);
}

} // namespace
