/*
 * Drives the modal file and folder chooser through its controls and checks what it leaves in the
 * shared File_Request record. The tests make scratch folders, fill the request, then hand
 * runChooser an action that works the open chooser and has to close it, because the call returns
 * only then. What the chooser displays is therefore read inside the action, and its results after
 * runChooser. The flags in the record are -1 for yes and 0 for no. Where a message box is
 * expected, its answer is queued before the click that raises it.
 */
#include "ChooserFixture.h"

#include "platform/Drives.h"

using namespace bx::forms;

namespace {

class SelectFileTest : public ChooserFixture
{
};

TEST_F(SelectFileTest, ExistingFileIsChosenFromTheListOfTheStartFilesFolder)
{
    const QString data = folder("data", {"a.mdb", "B.MDB", "notes.txt"});
    // Want_File and Existing_Only are on. The start path names a file, yet the chooser is to open
    // the folder that holds it.
    request(data + "/a.mdb", -1, -1, 0);
    File_Request.Filters[0] = {"Database Files (*.mdb)", "*.mdb"};
    File_Request.Filters[1] = {"All Files (*.*)", "*.*"};
    runChooser([&](frm_Select_File &chooser) {
        EXPECT_EQ(chooser.windowTitle(), "Select an Existing File");
        EXPECT_FALSE(chooser.textBox("txt_New_File")->visible());
        EXPECT_FALSE(chooser.label("lbl_New_Name")->visible());
        EXPECT_EQ(chooser.folderList("lst_Directory")->path(), data);
        EXPECT_EQ(fileEntries(chooser), QStringList({"a.mdb", "B.MDB"}));   // the pattern ignores case
        EXPECT_TRUE(chooser.fileList("lst_File")->hasFocus());

        // Nothing is highlighted yet, although the start path names a.mdb, so Select has to ask
        // for a file and stay open. The box comes up inside the click, which is why its reply is
        // queued first.
        driver.messages().answer(ReplyOk);
        driver.click(chooser, "cmd_Select");
        EXPECT_EQ(driver.messages().texts(), QStringList{"Please select a file"});
        EXPECT_EQ(lastBox().style, 64);
        EXPECT_EQ(lastBox().title, "Bursalix 2.2");

        driver.choose(chooser, "lst_File", "B.MDB");
        driver.click(chooser, "cmd_Select");
    });
    EXPECT_EQ(File_Request.Cancelled, 0);
    EXPECT_EQ(File_Request.Chosen_Drive, "/");
    EXPECT_EQ(File_Request.Chosen_Dir, data);
    EXPECT_EQ(File_Request.Chosen_File, "B.MDB");
    EXPECT_EQ(File_Request.Chosen_Path, data + "/B.MDB");
    EXPECT_EQ(File_Request.Start_Path, data + "/a.mdb");   // only a blank start is replaced
}

TEST_F(SelectFileTest, FiltersAreFoundByTheirOwnNumber)
{
    const QString data = folder("data", {"a.mdb", "b.txt", "README"});
    request(data, -1, -1, 0);
    // request() has blanked slot 0, so rows 0 and 1 of the type list stand for slots 1 and 3. If
    // the row were used as the slot number, row 1 would pick "*.TXT" instead of "*.*" and the
    // checks below would fail.
    File_Request.Filters[1] = {"Text Files (*.txt)", "*.TXT"};
    File_Request.Filters[2] = {"   ", "*.mdb"};   // a blank description is left out
    File_Request.Filters[3] = {"All Files (*.*)", "*.*"};
    runChooser([&](frm_Select_File &chooser) {
        ComboBox &types = *chooser.comboBox("cmb_file_type");
        ASSERT_EQ(types.count(), 2);
        EXPECT_EQ(types.list(0), "Text Files (*.txt)");
        EXPECT_EQ(types.list(1), "All Files (*.*)");
        EXPECT_EQ(types.listIndex(), 0);
        EXPECT_EQ(chooser.fileList("lst_File")->pattern(), "*.TXT");
        EXPECT_EQ(fileEntries(chooser), QStringList{"b.txt"});

        driver.choose(chooser, "cmb_file_type", "All Files (*.*)");
        EXPECT_EQ(chooser.fileList("lst_File")->pattern(), "*.*");
        // README has no dot and is listed all the same: "*.*" means every file, not every name
        // with a dot.
        EXPECT_EQ(fileEntries(chooser), QStringList({"a.mdb", "b.txt", "README"}));
        driver.click(chooser, "cmd_Cancel");
    });
}

TEST_F(SelectFileTest, WithoutFiltersEveryFileIsShown)
{
    const QString data = folder("data", {"a.mdb", "README"});
    request(data, -1, -1, 0);
    runChooser([&](frm_Select_File &chooser) {
        EXPECT_EQ(chooser.comboBox("cmb_file_type")->count(), 0);
        EXPECT_EQ(fileEntries(chooser), QStringList({"a.mdb", "README"}));
        driver.click(chooser, "cmd_Cancel");
    });
}

TEST_F(SelectFileTest, NewFileRefusesABlankAndAnExistingName)
{
    const QString data = folder("data", {"fees.sql"});
    request(data, -1, 0, -1);
    // request() leaves Default_Ext alone, so a test that needs one sets it itself, and it lasts
    // through later requests until the fixture resets the record.
    File_Request.Default_Ext = "sql";
    runChooser([&](frm_Select_File &chooser) {
        EXPECT_EQ(chooser.windowTitle(), "Select a New File");
        EXPECT_TRUE(chooser.textBox("txt_New_File")->visible());
        EXPECT_EQ(chooser.label("lbl_New_Name")->caption(), "New File Name:");
        EXPECT_TRUE(chooser.textBox("txt_New_File")->hasFocus());

        driver.messages().answer(ReplyOk);
        driver.type(chooser, "txt_New_File", "   ");
        driver.click(chooser, "cmd_Select");
        EXPECT_EQ(lastBox().text, "Please enter a new file");
        EXPECT_EQ(lastBox().style, 64);

        driver.messages().answer(ReplyOk);
        // The blanks go and the extension is added before the name is looked up: " fees " becomes
        // "fees.sql", which exists in the folder. Looked up as typed, it would be accepted.
        chooser.textBox("txt_New_File")->setText(" fees ");
        driver.click(chooser, "cmd_Select");
        EXPECT_EQ(lastBox().text, "The file " + data + "/fees.sql already exists. Type another name.");
        EXPECT_EQ(lastBox().style, 0);
        EXPECT_EQ(chooser.textBox("txt_New_File")->text(), "fees.sql");   // as it was checked
        EXPECT_TRUE(chooser.textBox("txt_New_File")->hasFocus());
        // A refused choice has already cleared the results.
        EXPECT_EQ(File_Request.Cancelled, 0);
        EXPECT_EQ(File_Request.Chosen_Path, "");

        // No reply is queued this time, since "terms" becomes "terms.sql", which is not in the
        // folder, and no box is due.
        chooser.textBox("txt_New_File")->setText("terms");
        driver.click(chooser, "cmd_Select");
    });
    EXPECT_EQ(File_Request.Chosen_Dir, data);
    EXPECT_EQ(File_Request.Chosen_File, "terms.sql");
    EXPECT_EQ(File_Request.Chosen_Path, data + "/terms.sql");
    EXPECT_FALSE(QFile::exists(data + "/terms.sql"));   // choosing creates nothing
}

TEST_F(SelectFileTest, DefaultExtensionIsAddedOnlyToANameWithoutOne)
{
    const QString data = folder("data");
    // A dot at the end counts as a missing extension only when it is the sole dot: "fees." becomes
    // "fees.sql", while "a.b." already has a dot further in and stays as typed.
    const struct { const char *typed, *ext, *chosen; } cases[] = {
        {"fees", "sql", "fees.sql"},
        {"fees.", "sql", "fees.sql"},
        {"fees.txt", "sql", "fees.txt"},
        {"a.b.", "sql", "a.b."},
        {"  fees  ", "sql", "fees.sql"},
        {"fees", "", "fees"},          // a blank extension adds nothing, not a lone dot
        {"fees", "  ", "fees"},
    };
    for (const auto &c : cases) {
        request(data, -1, 0, -1);
        File_Request.Default_Ext = c.ext;
        runChooser([&](frm_Select_File &chooser) {
            chooser.textBox("txt_New_File")->setText(c.typed);
            driver.click(chooser, "cmd_Select");
        });
        EXPECT_EQ(File_Request.Chosen_File, c.chosen) << c.typed << " with \"" << c.ext << "\"";
    }
}

TEST_F(SelectFileTest, ATypedNameThatHoldsAPathIsRefused)
{
    const QString data = folder("data");
    // The subfolder exists so that "sub/fees" is refused for holding a path and not because its
    // folder is missing.
    folder("data/sub");
    request(data, -1, 0, -1);
    File_Request.Default_Ext = "sql";
    runChooser([&](frm_Select_File &chooser) {
        // "../fees" has a dot already, so it gains no extension.
        const struct { QString typed, checked; } names[] = {{"sub/fees", "sub/fees.sql"}, {"../fees", "../fees"}};
        for (const auto &name : names) {
            driver.messages().answer(ReplyOk);
            chooser.textBox("txt_New_File")->setText(name.typed);
            driver.click(chooser, "cmd_Select");
            // Had the name been accepted, the chooser would be unloaded and the next round would
            // work on a screen that is gone, so the action stops here.
            ASSERT_TRUE(Screens::isLoaded(chooser)) << name.typed.toStdString();
            const QString fullName = data + "/" + name.checked;
            EXPECT_EQ(lastBox().text, "Error Occurred, 52 : Bad file name or number - " + fullName);
            EXPECT_EQ(lastBox().style, 0);
            // The refusal goes to the log as well, with the file named once more after the
            // message; only this part of the log is compared.
            EXPECT_TRUE(readFile(Log_File_Path)
                            .contains("ffilesel   : Error Occurred, 52 : Bad file name or number - " + fullName
                                      + " : file = " + fullName + " ."));
        }
        driver.click(chooser, "cmd_Cancel");
    });
    // A refused choice sets Cancelled to 0, as the blank and existing name test shows, so Cancel
    // has to set it to -1 afterwards.
    EXPECT_EQ(File_Request.Cancelled, -1);
}

TEST_F(SelectFileTest, ExistingOrNewTakesTheTypedNameBeforeTheHighlightedFile)
{
    const QString data = folder("data", {"old.mdb"});
    // With both Existing_Only and New_Only off, either kind of file will do, and the title is the
    // one for a new file.
    request(data, -1, 0, 0);
    File_Request.Default_Ext = "mdb";
    runChooser([&](frm_Select_File &chooser) {
        EXPECT_EQ(chooser.windowTitle(), "Select a New File");
        driver.choose(chooser, "lst_File", "old.mdb");
        chooser.textBox("txt_New_File")->setText("new");
        driver.click(chooser, "cmd_Select");
    });
    EXPECT_EQ(File_Request.Chosen_Path, data + "/new.mdb");

    request(data, -1, 0, 0);
    runChooser([&](frm_Select_File &chooser) {
        // The name box has to start empty at each showing. If "new" were still in it from the
        // first one, the typed name would win again and the result would be new.mdb.
        driver.choose(chooser, "lst_File", "old.mdb");
        driver.click(chooser, "cmd_Select");
    });
    EXPECT_EQ(File_Request.Chosen_Path, data + "/old.mdb");

    // Nothing highlighted, nothing typed: the folder alone.
    request(data, -1, 0, 0);
    runChooser([&](frm_Select_File &chooser) { driver.click(chooser, "cmd_Select"); });
    EXPECT_EQ(File_Request.Chosen_File, "");
    // The path is the folder, a separator and an empty name, hence the slash at the end. The
    // existing file mode refuses the same click with a message.
    EXPECT_EQ(File_Request.Chosen_Path, data + "/");
}

TEST_F(SelectFileTest, BothExistingAndNewOnlyIsTheExistingFileMode)
{
    // When the two flags contradict each other Existing_Only wins, so the box for a new name stays
    // hidden.
    request(folder("data"), -1, -1, -1);
    runChooser([&](frm_Select_File &chooser) {
        EXPECT_EQ(chooser.windowTitle(), "Select an Existing File");
        EXPECT_FALSE(chooser.textBox("txt_New_File")->visible());
        driver.click(chooser, "cmd_Cancel");
    });
}

TEST_F(SelectFileTest, FolderModeTakesTheHighlightedFolderOnceItIsOpened)
{
    const QString data = folder("data", {"a.mdb"});
    folder("data/reports", {"r.txt"});
    // Want_File is 0, which selects the folder mode whatever the other flags say about files; the
    // file list still follows the open folder.
    request(data, 0, 0, 0);
    File_Request.Filters[0] = {"All Files (*.*)", "*.*"};
    runChooser([&](frm_Select_File &chooser) {
        EXPECT_EQ(chooser.windowTitle(), "Select a Directory");
        EXPECT_FALSE(chooser.textBox("txt_New_File")->visible());
        FolderList &folders = *chooser.folderList("lst_Directory");

        // Highlighting alone opens nothing: the files listed stay the open folder's.
        driver.choose(chooser, "lst_Directory", "reports");
        EXPECT_EQ(folders.highlighted(), data + "/reports");
        EXPECT_EQ(folders.path(), data);
        EXPECT_EQ(fileEntries(chooser), QStringList{"a.mdb"});
        // Enter opens it.
        driver.pressEnter(chooser, "lst_Directory");
        EXPECT_EQ(folders.path(), data + "/reports");
        EXPECT_EQ(fileEntries(chooser), QStringList{"r.txt"});

        // Leaving the list opens the highlighted folder too.
        driver.choose(chooser, "lst_Directory", data);
        driver.focus(chooser, "cmb_file_type");
        EXPECT_EQ(folders.path(), data);
        EXPECT_EQ(chooser.fileList("lst_File")->path(), data);

        driver.choose(chooser, "lst_Directory", "reports");
        // The open folder is still data at this point and reports is merely highlighted, so the
        // click has to open it before the results are taken.
        driver.click(chooser, "cmd_Select");
    });
    EXPECT_EQ(File_Request.Cancelled, 0);
    EXPECT_EQ(File_Request.Chosen_Dir, data + "/reports");
    EXPECT_EQ(File_Request.Chosen_File, "");
    EXPECT_EQ(File_Request.Chosen_Path, data + "/reports/");

    // The root of the drive: no doubled separator.
    request("/", 0, 0, 0);
    runChooser([&](frm_Select_File &chooser) { driver.click(chooser, "cmd_Select"); });
    EXPECT_EQ(File_Request.Chosen_Dir, "/");
    EXPECT_EQ(File_Request.Chosen_Path, "/");
}

TEST_F(SelectFileTest, CancelEscAndTheWindowsCloseReportTheFolderShown)
{
    const QString data = folder("data", {"a.mdb"});
    // Esc is sent to the file list and not to the Cancel button, so it has to work from another
    // control.
    const std::function<void(frm_Select_File &)> ways[] = {
        [&](frm_Select_File &chooser) { driver.click(chooser, "cmd_Cancel"); },
        [&](frm_Select_File &chooser) { driver.pressKey(chooser, "lst_File", Qt::Key_Escape); },
        [&](frm_Select_File &chooser) { chooser.close(); },
    };
    for (const auto &leave : ways) {
        request(data, -1, -1, 0);
        // Old results are planted here and a file is highlighted below, so the empty name and path
        // afterwards prove that leaving clears the one and ignores the other.
        File_Request.Chosen_File = "left over";
        File_Request.Chosen_Path = "left over";
        runChooser([&](frm_Select_File &chooser) {
            driver.choose(chooser, "lst_File", "a.mdb");
            leave(chooser);
        });
        EXPECT_EQ(File_Request.Cancelled, -1);
        EXPECT_EQ(File_Request.Chosen_Drive, "/");
        EXPECT_EQ(File_Request.Chosen_Dir, data);
        EXPECT_EQ(File_Request.Chosen_File, "");
        EXPECT_EQ(File_Request.Chosen_Path, "");
        // Leaving must unload the chooser and not just hide it, or the next round could meet the
        // state of this one.
        EXPECT_EQ(Screens::find<frm_Select_File>(), nullptr);
    }
}

TEST_F(SelectFileTest, StartPathOpensTheFolderItNamesOrTheNearestThatExists)
{
    const QString data = folder("data", {"a.mdb"});
    // If a dot were taken as the sign of a file name, this start would open the scratch folder
    // above it.
    const QString dotted = folder("my.data");
    const QString app = scratch.file("app");
    // In the row with "/gone/deeper/x.mdb" neither deeper nor gone exists, so data is the nearest
    // folder left to open. The blanks around a path are dropped before it is looked up.
    const struct { QString start, opens; } cases[] = {
        {"", app},                                    // blank: the application folder
        {data + "/a.mdb", data},                      // a file: its folder
        {data + "/missing.mdb", data},                // a file not there yet: its folder
        {data, data},                                 // a folder without a dot
        {dotted, dotted},                             // a folder, although its name has a dot
        {data + "/gone/deeper/x.mdb", data},          // a folder that has gone: the nearest parent
        {"  " + data + "  ", data},
        {"Demo.mdb", app},                            // not a full path: the application folder
    };
    for (const auto &c : cases) {
        request(c.start, -1, -1, 0);
        runChooser([&](frm_Select_File &chooser) {
            EXPECT_EQ(chooser.folderList("lst_Directory")->path(), c.opens) << c.start.toStdString();
            EXPECT_EQ(chooser.fileList("lst_File")->path(), c.opens) << c.start.toStdString();
            driver.click(chooser, "cmd_Cancel");
        });
        EXPECT_EQ(File_Request.Chosen_Dir, c.opens);
    }
    // The folder that replaces a blank start is written back to the request, even when the chooser
    // is cancelled.
    request("", -1, -1, 0);
    runChooser([&](frm_Select_File &chooser) { driver.click(chooser, "cmd_Cancel"); });
    EXPECT_EQ(File_Request.Start_Path, app);
}

TEST_F(SelectFileTest, RemovableFolderRuleSetsTheFolderBack)
{
    const QString data = folder("data", {"a.mdb"});
    folder("data/sub", {"s.mdb"});
    // On a removable disk the rule would allow the move and no message would come, which leaves
    // nothing to test.
    if (bx::platform::driveType(data) == bx::platform::DriveRemovable)
        GTEST_SKIP() << "the scratch folder is on a removable disk";
    request(data, -1, -1, 0);
    // This has to follow request(), which turns both removable rules off.
    File_Request.Removable_Dirs_Only = -1;
    runChooser([&](frm_Select_File &chooser) {
        driver.messages().answer(ReplyOk);
        driver.doubleClick(chooser, "lst_Directory", "sub");
        EXPECT_EQ(driver.messages().texts(),
                  QStringList{"You can only change directory to a removable disc drive, such as a floppy"});
        EXPECT_EQ(lastBox().style, 0);
        // Both lists have to go back together: the folder list to data, and the file list to a.mdb
        // instead of the s.mdb in sub.
        EXPECT_EQ(chooser.folderList("lst_Directory")->path(), data);
        EXPECT_EQ(fileEntries(chooser), QStringList{"a.mdb"});
        driver.click(chooser, "cmd_Cancel");
    });
}

TEST_F(SelectFileTest, ItPutsTheNormalPointerBackAndHasItsOwnHelp)
{
    // Help is read from the application folder, so the file has to be there before the menu is
    // clicked.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BX_DATA_DIR "/shipped/Bursalixhelp.html"),
                            scratch.file("app/Bursalixhelp.html")));
    request(folder("data"), -1, -1, 0);
    // Stands for a caller that is still busy when it opens the chooser; the pointer must be normal
    // while the user chooses.
    setHourglass(true);
    runChooser([&](frm_Select_File &chooser) {
        EXPECT_FALSE(hourglass());
        EXPECT_FALSE(chooser.menu("mnu_exit")->isEnabled());
        EXPECT_EQ(chooser.menu("mnu_exit")->text(), "Exit");
        driver.click(chooser, "mnu_Help");
        EXPECT_EQ(bx::platform::helpEngine().currentSection(), "1090");
        driver.click(chooser, "cmd_Cancel");
    });
}

TEST_F(SelectFileTest, LooksAsDesigned)
{
    const QString data = folder("database", {"Demo.mdb", "Spring 2024.mdb", "notes.txt"});
    folder("database/backups");
    folder("database/old");
    // In this mode the file list and the box for a new name are both in use, so one picture covers
    // them.
    request(data + "/Demo.mdb", -1, 0, 0);
    File_Request.Filters[0] = {"Database Files (*.mdb)", "*.mdb"};
    File_Request.Filters[1] = {"All Files (*.*)", "*.*"};
    runChooser([&](frm_Select_File &chooser) {
        EXPECT_EQ(chooser.backColour(), 0x02C0FFC0u);
        EXPECT_EQ(chooser.label("lbl_Existing_Files")->caption(), "Existing Files :");
        EXPECT_EQ(chooser.label("lbl_File_Type")->caption(), "Files of Type :");
        EXPECT_EQ(chooser.button("cmd_Select")->caption(), "&Select");
        EXPECT_EQ(chooser.button("cmd_Cancel")->caption(), "&Cancel");
        EXPECT_TRUE(chooser.button("cmd_Cancel")->isCancel());
        EXPECT_EQ(chooser.menu("mnu_Help")->text(), "&Help");
        EXPECT_EQ(chooser.driveList("lst_Drive")->list(0), "/");
        // The file list at the left, the drive list above the folder list at the right.
        const Control &files = *chooser.fileList("lst_File");
        const Control &drives = *chooser.driveList("lst_Drive");
        const Control &folders = *chooser.folderList("lst_Directory");
        // Edges are compared instead of exact positions: the right edge of the file list has to
        // lie left of the drive list.
        EXPECT_LT(files.left() + files.width(), drives.left());
        EXPECT_EQ(drives.left(), folders.left());
        EXPECT_LT(drives.top() + drives.height(), folders.top());
        EXPECT_GT(chooser.comboBox("cmb_file_type")->top(), files.top() + files.height());
        EXPECT_GT(chooser.button("cmd_Select")->top(), chooser.textBox("txt_New_File")->top());

        // This text only fills the box for the picture, which has to be taken before Cancel closes
        // the chooser.
        chooser.textBox("txt_New_File")->setText("Autumn 2024");
        driver.grab(chooser, bx::test::screensDir());
        driver.click(chooser, "cmd_Cancel");
    });
}

} // namespace
