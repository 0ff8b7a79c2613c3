/*
 * Drives the editor of the default settings through its boxes, buttons and menus, and compares
 * four things: what the rows show, what the settings store holds, the program's copy in
 * Default_Values, and the log. SetUp builds the folders, files and settings before an editor is
 * opened, because the rows are read on opening. The table kRows links each row's controls to its
 * key in the store. Answers to message boxes and the steps inside the chooser are queued before
 * the click that needs them.
 */
#include "ChooserFixture.h"

#include "shell/DefaultValues.h"
#include "shell/screens/ChangeDefaults.h"

#include <QLabel>

using namespace bx::forms;
using bx::platform::readSetting;
using bx::platform::writeSetting;

namespace {

using Row_Id = frm_Change_Defaults::Row_Id;

// Each row: its caption label, current-value label, box, chooser button and key.
struct Row
{
    const char *captionName, *caption, *current, *box;
    // Index into the cmd_Select buttons. It does not follow the order of the rows: the report
    // listing row is the fourth in the table but has button 7.
    int button;
    const char *buttonCaption, *key;
};
// The entries must stay in the order of the Row_Id values, because row() uses the id as the index
// here. The layout test also walks this table from top to bottom of the screen.
const Row kRows[] = {
    {"lbl_logfile", "Log File Name :", "lbl_old_logfile", "txt_logfile", 0, "&Display Files", "$LF"},
    {"lbl_Report_dir", "Directory Name for Report Output :", "lbl_old_report_dir", "txt_Report_dir", 2,
     "Di&splay Files", "$GD"},
    {"lbl_Repfmt_dir", "Directory Name for Report Format Files :", "lbl_old_Repfmt_dir", "txt_Repfmt_dir", 3,
     "Dis&play Files", "$XD"},
    {"lbl_RepLst_File", "Report Listing File :", "lbl_old_RepLst_File", "txt_RepLst_File", 7, "Disp&lay Files",
     "$RL"},
    {"lbl_user_dir", "Directory Name for Script files :", "lbl_old_user_dir", "txt_user_dir", 4, "Disp&lay Files",
     "$UD"},
    {"lbl_CrTermInv_File", "File to Create Invoices for Terms:", "lbl_old_CrTermInv_File", "txt_CrTermInv_File", 1,
     "D&isplay Files", "$CT"},
    {"lbl_CrActInv_File", "File to Create Invoices for Activities :", "lbl_old_CrActInv_File", "txt_CrActInv_File",
     6, "D&isplay Files", "$CA"},
    {"lbl_CrCosts_File", "File to Calculate the Course Costs :", "lbl_Old_CrCosts_File", "txt_CrCosts_File", 5,
     "D&isplay Files", "$CC"},
};
const Row &row(Row_Id id) { return kRows[id]; }

// Gives the editor a program folder in which the log, folders and files named by the eight rows
// really exist. Accepting therefore finds nothing to refuse until a test changes a row or removes
// a file.
class ChangeDefaultsTest : public ChooserFixture
{
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        app = scratch.file("app");
        folder("app/reports");
        folder("app/repfmts", {"zrepfmt.lst"});
        folder("app/scripts", {"InTerms.sql", "InActDts.sql", "CrsCosts.sql"});
        bx::test::touch(Log_File_Path, "");
        // Nine keys for eight rows: $DF has no row in the table, and the test of a full save
        // checks that its value comes through as it was.
        stored = {
            {"$DF", app + "/database/Demo.mdb"},
            {"$LF", Log_File_Path},
            {"$GD", app + "/reports"},
            {"$XD", app + "/repfmts"},
            {"$RL", app + "/repfmts/zrepfmt.lst"},
            {"$UD", app + "/scripts"},
            {"$CT", app + "/scripts/InTerms.sql"},
            {"$CA", app + "/scripts/InActDts.sql"},
            {"$CC", app + "/scripts/CrsCosts.sql"},
        };
        for (const auto &[key, value] : stored)
            ASSERT_TRUE(writeSetting(key, value));
        // Fills the program's own copy of the settings. The editor does not depend on this call
        // for its rows: it reads the store when it opens, as the test with an empty store shows.
        Glob_Read_Defaults(Default_Values);
    }

    // Settling lets pending events run, so that the rows are filled and the focus is set before a
    // test looks at them. The reference is good only until the editor is closed or unloaded.
    frm_Change_Defaults &openEditor()
    {
        frm_Change_Defaults &editor = Screens::get<frm_Change_Defaults>();
        Screens::show(editor);
        TestDriver::settle();
        return editor;
    }

    static TextBox &box(frm_Change_Defaults &editor, Row_Id id) { return *editor.textBox(row(id).box); }
    static QString current(frm_Change_Defaults &editor, Row_Id id) { return editor.label(row(id).current)->caption(); }
    // Compares addresses and does not touch the editor itself, so it can be asked after a click
    // that may have closed it.
    static bool isOpen(frm_Change_Defaults &editor) { return Screens::find<frm_Change_Defaults>() == &editor; }

    // The store is as the fixture wrote it.
    void expectStoreUnchanged()
    {
        for (const auto &[key, value] : stored)
            EXPECT_EQ(readSetting(key), value) << key.toStdString();
    }

    // Path of the program folder without a slash at the end; tests add parts such as "/scripts" to
    // it.
    QString app;
    // Keys and values as first written. expectStoreUnchanged compares against these, so it does
    // not suit a test that writes other settings or saves a change.
    std::vector<std::pair<QString, QString>> stored;
};

TEST_F(ChangeDefaultsTest, RowsShowTheStoredSettings)
{
    frm_Change_Defaults &editor = openEditor();
    EXPECT_EQ(editor.windowTitle(), "Change Defaults");
    for (const Row &r : kRows) {
        // Label and box both start with the stored value. That is what makes a newly opened row
        // count as unchanged.
        const QString value = readSetting(r.key);
        EXPECT_EQ(editor.label(r.captionName)->caption(), r.caption);
        EXPECT_EQ(editor.label(r.current)->caption(), value);
        EXPECT_EQ(editor.textBox(r.box)->text(), value);
        EXPECT_EQ(editor.button("cmd_Select", r.button)->caption(), r.buttonCaption);
    }
    EXPECT_TRUE(box(editor, frm_Change_Defaults::Log_Row).hasFocus());
}

// A current value too long for its label shows its end (the file name), with
// the whole path as the label's tool tip; one that fits is shown whole.
TEST_F(ChangeDefaultsTest, ALongCurrentPathShowsItsEndWithTheWholePathAsToolTip)
{
    const QString deep = app + "/scripts/a folder with a long name/and another one below it/InTerms.sql";
    folder("app/scripts/a folder with a long name/and another one below it", {"InTerms.sql"});
    ASSERT_TRUE(writeSetting("$CT", deep));
    // This file need not exist, because opening the editor shows the paths without testing them.
    // The path is short enough to fit its label, in contrast to the deep one.
    ASSERT_TRUE(writeSetting("$CC", "/s/CrsCosts.sql"));
    Glob_Read_Defaults(Default_Values);
    frm_Change_Defaults &editor = openEditor();

    QLabel &longOne = *editor.label(row(frm_Change_Defaults::Term_Script_Row).current)->label();
    EXPECT_EQ(current(editor, frm_Change_Defaults::Term_Script_Row), deep);   // the caption stays whole
    EXPECT_TRUE(longOne.text().endsWith("/InTerms.sql")) << longOne.text().toStdString();
    EXPECT_NE(longOne.text(), deep);
    // Measured with the label's own font, so the check holds whatever font the machine supplies.
    EXPECT_LE(longOne.fontMetrics().horizontalAdvance(longOne.text()), longOne.contentsRect().width());
    EXPECT_EQ(longOne.toolTip(), deep);

    QLabel &shortOne = *editor.label(row(frm_Change_Defaults::Costs_Script_Row).current)->label();
    EXPECT_EQ(shortOne.text(), "/s/CrsCosts.sql");
    EXPECT_EQ(shortOne.toolTip(), "");
    driver.grab(editor, bx::test::screensDir());
}

TEST_F(ChangeDefaultsTest, AStoreWithoutSettingsIsReadWithoutTheFirstRunQuestion)
{
    // The name has to be switched before the editor opens, since the rows are read at that moment.
    // The file does not exist, and reading must not create it.
    bx::platform::setSettingsFileName(scratch.file("empty.conf"));
    frm_Change_Defaults &editor = openEditor();
    // No question was asked (an unexpected box fails the test) and nothing written.
    EXPECT_TRUE(driver.messages().boxes().empty());
    EXPECT_FALSE(QFile::exists(scratch.file("empty.conf")));
    // With nothing stored, the script and report listing rows show a default file name behind an
    // empty folder part, while the log row stays blank.
    EXPECT_EQ(current(editor, frm_Change_Defaults::Term_Script_Row), "/InTerms.sql");
    EXPECT_EQ(current(editor, frm_Change_Defaults::Report_List_Row), "/zrepfmt.lst");
    EXPECT_EQ(current(editor, frm_Change_Defaults::Log_Row), "");
}

TEST_F(ChangeDefaultsTest, UseNewValuesWithoutAChangeClosesSilently)
{
    frm_Change_Defaults &editor = openEditor();
    // Blanks around a value are no change.
    box(editor, frm_Change_Defaults::Report_Dir_Row).setText("  " + app + "/reports ");
    // No answer is queued, so a message box would fail the test. The padded folder equals the
    // stored one once the blanks are taken off, which leaves nothing to save.
    driver.click(editor, "cmd_Accept");
    EXPECT_FALSE(isOpen(editor));
    EXPECT_TRUE(driver.messages().boxes().empty());
    EXPECT_EQ(readFile(Log_File_Path), "");
    expectStoreUnchanged();
}

TEST_F(ChangeDefaultsTest, EveryRowAsksTheChooserAndTakesItsAnswer)
{
    // The chooser lists what is really on disk, so each pick below needs a folder or file that
    // exists. The log row is the exception: it asks for a new file, and new.log is not made here.
    folder("app/reports/spring");
    folder("app/repfmts/old");
    folder("app/scripts/tests");
    bx::test::touch(app + "/repfmts/other.lst");
    bx::test::touch(app + "/scripts/Other.sql");
    using F = frm_Change_Defaults;
    // The request each row makes, and what the test does in the chooser.
    const struct
    {
        Row_Id row;
        QString caption, start;
        // -1 sets a flag and 0 clears it. -9 marks the folder rows and is read in two ways: their
        // request must reset Existing_Only to 0, but must leave New_Only at the -9 put there
        // beforehand.
        qint16 existingOnly, newOnly;
        QStringList filters;   // description, pattern, ...
        QString defaultExt;
        // Runs while the chooser is open and only makes the choice; the click that confirms it
        // follows in the loop.
        std::function<void(TestDriver &, frm_Select_File &)> choose;
        QString answer;
    } cases[] = {
        {F::Log_Row, "Select a New File", scratch.path(), 0, -1,
         {"Log Files (*.log)", "*.log", "All Files (*.*)", "*.*"}, "log",
         [](TestDriver &, frm_Select_File &c) { c.textBox("txt_New_File")->setText("new"); },
         scratch.file("new.log")},
        {F::Report_Dir_Row, "Select a Directory", app + "/reports", -9, -9, {"All Files (*.*)", "*.*"}, "unchanged",
         [](TestDriver &d, frm_Select_File &c) { d.choose(c, "lst_Directory", "spring"); }, app + "/reports/spring"},
        {F::Report_Format_Row, "Select a Directory", app + "/repfmts", -9, -9,
         {"Report Files (*.rpt)", "*.rpt", "All Files (*.*)", "*.*"}, "unchanged",
         [](TestDriver &d, frm_Select_File &c) { d.choose(c, "lst_Directory", "old"); }, app + "/repfmts/old"},
        {F::Report_List_Row, "Select an Existing File", app + "/repfmts/zrepfmt.lst", -1, 0,
         {"list Files (*.lst)", "*.lst", "All Files (*.*)", "*.*"}, "lst",
         [](TestDriver &d, frm_Select_File &c) { d.choose(c, "lst_File", "other.lst"); }, app + "/repfmts/other.lst"},
        {F::Script_Dir_Row, "Select a Directory", app + "/scripts", -9, -9,
         {"Script Files (*.sql)", "*.sql", "All Files (*.*)", "*.*"}, "unchanged",
         [](TestDriver &d, frm_Select_File &c) { d.choose(c, "lst_Directory", "tests"); }, app + "/scripts/tests"},
        {F::Term_Script_Row, "Select an Existing File", app + "/scripts/InTerms.sql", -1, 0,
         {"Script Files (*.sql)", "*.sql", "All Files (*.*)", "*.*"}, "sql",
         [](TestDriver &d, frm_Select_File &c) { d.choose(c, "lst_File", "Other.sql"); }, app + "/scripts/Other.sql"},
        {F::Activity_Script_Row, "Select an Existing File", app + "/scripts/InActDts.sql", -1, 0,
         {"Script Files (*.sql)", "*.sql", "All Files (*.*)", "*.*"}, "sql",
         [](TestDriver &d, frm_Select_File &c) { d.choose(c, "lst_File", "Other.sql"); }, app + "/scripts/Other.sql"},
        {F::Costs_Script_Row, "Select an Existing File", app + "/scripts/CrsCosts.sql", -1, 0,
         {"Script Files (*.sql)", "*.sql", "All Files (*.*)", "*.*"}, "sql",
         [](TestDriver &d, frm_Select_File &c) { d.choose(c, "lst_File", "Other.sql"); }, app + "/scripts/Other.sql"},
    };
    frm_Change_Defaults &editor = openEditor();
    for (const auto &c : cases) {
        SCOPED_TRACE(row(c.row).box);
        // Left overs of an earlier request: a folder request keeps New_Only and Default_Ext.
        File_Request.Existing_Only = -9;
        // The values are ones that no request sets itself, so a field that was left alone can be
        // told from one that was written.
        File_Request.New_Only = -9;
        File_Request.Removable_Drives_Only = -1;
        File_Request.Removable_Dirs_Only = -1;
        File_Request.Default_Ext = "unchanged";
        File_Request.Filters.fill({"left over", "*.x"});
        // The chooser starts at the setting in force, not at the box.
        box(editor, c.row).setText("/typed/elsewhere");
        // Has to be set up before the click, which comes back only when the chooser has closed.
        // The request can be checked only from inside this callback.
        driver.whenModal([&](Screen &screen) {
            auto &chooser = static_cast<frm_Select_File &>(screen);
            EXPECT_EQ(chooser.windowTitle(), c.caption);
            EXPECT_EQ(File_Request.Start_Path, c.start);
            // For a folder row the table holds -9, but the left over -9 must have been replaced by
            // 0 here.
            EXPECT_EQ(File_Request.Existing_Only, c.existingOnly == -9 ? 0 : c.existingOnly);
            EXPECT_EQ(File_Request.New_Only, c.newOnly);
            EXPECT_EQ(File_Request.Removable_Drives_Only, 0);
            EXPECT_EQ(File_Request.Removable_Dirs_Only, 0);
            EXPECT_EQ(File_Request.Default_Ext, c.defaultExt);
            QStringList filters;
            // Slots that a request does not use must be blank. The log row fills two, giving four
            // strings; a slot still holding "left over" would make the list longer and fail the
            // comparison.
            for (const File_Filter &filter : File_Request.Filters) {
                if (!filter.Filter_Description.isEmpty() || !filter.Filter_Pattern.isEmpty())
                    filters << filter.Filter_Description << filter.Filter_Pattern;
            }
            EXPECT_EQ(filters, c.filters);
            c.choose(driver, chooser);
            driver.click(chooser, "cmd_Select");
        });
        driver.click(editor, "cmd_Select", row(c.row).button);
        EXPECT_EQ(box(editor, c.row).text(), c.answer);
        EXPECT_EQ(current(editor, c.row), readSetting(row(c.row).key));   // back from the chooser: not reloaded
    }
    // A cancelled chooser leaves the box alone.
    box(editor, F::Term_Script_Row).setText("kept");
    // Nothing is chosen before the cancel, so "kept" can survive only if the editor takes no
    // answer from a cancelled chooser.
    driver.whenModal([&](Screen &chooser) { driver.click(chooser, "cmd_Cancel"); });
    driver.click(editor, "cmd_Select", row(F::Term_Script_Row).button);
    EXPECT_EQ(box(editor, F::Term_Script_Row).text(), "kept");
}

TEST_F(ChangeDefaultsTest, NewValuesAreSavedAndTheLogFileSwitched)
{
    frm_Change_Defaults &editor = openEditor();
    const QString newLog = scratch.file("new.log");
    // The new folder and the new script must exist before the save, or the editor refuses them and
    // stays open. The new log file must not exist yet.
    folder("app/output");
    bx::test::touch(app + "/scripts/Terms2.sql");
    // The blanks around the values are there to be dropped: the store, Default_Values and
    // Log_File_Path are all expected to hold the bare paths.
    box(editor, frm_Change_Defaults::Log_Row).setText(" " + newLog + " ");
    box(editor, frm_Change_Defaults::Report_Dir_Row).setText(app + "/output  ");
    box(editor, frm_Change_Defaults::Term_Script_Row).setText(app + "/scripts/Terms2.sql");
    // One answer for each of the two boxes, in the order they appear: first the change of log
    // file, then the replaced values.
    driver.messages().answer(ReplyOk);
    driver.messages().answer(ReplyOk);
    driver.click(editor, "cmd_Accept");

    EXPECT_FALSE(isOpen(editor));
    EXPECT_EQ(driver.messages().texts(), QStringList({"Logfile changed to " + newLog, "Default values replaced"}));
    EXPECT_EQ(driver.messages().boxes()[0].style, 64);
    EXPECT_EQ(driver.messages().boxes()[1].style, 64);
    // The change is told to the old log; the new one starts with the replacement.
    EXPECT_TRUE(readFile(scratch.file("old.log")).contains("fchdflt    : Logfile changed to " + newLog + " .\r\n"));
    EXPECT_FALSE(readFile(scratch.file("old.log")).contains("Default values replaced"));
    const QStringList newLines = readFile(newLog).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(newLines.size(), 1);
    EXPECT_TRUE(newLines[0].endsWith(" -- fchdflt    : Default values replaced ."));
    EXPECT_EQ(Log_File_Path, newLog);

    EXPECT_EQ(readSetting("$LF"), newLog);
    EXPECT_EQ(readSetting("$GD"), app + "/output");
    EXPECT_EQ(readSetting("$CT"), app + "/scripts/Terms2.sql");
    EXPECT_EQ(readSetting("$XD"), app + "/repfmts");
    EXPECT_EQ(Default_Values.Log_File, newLog);
    EXPECT_EQ(Default_Values.Report_Dir, app + "/output");
    EXPECT_EQ(Default_Values.Term_Invoice_Script, app + "/scripts/Terms2.sql");
    // A save refreshes the whole record, so rows that were not changed, and the database that has
    // no row, must keep their values.
    EXPECT_EQ(Default_Values.Course_Costs_Script, app + "/scripts/CrsCosts.sql");
    EXPECT_EQ(Default_Values.Default_Database, app + "/database/Demo.mdb");
}

// Enter tests the log box by making an empty file. A log file that was there before is refused, as
// the next test shows, but the one that Enter has just made must pass when the values are
// accepted.
TEST_F(ChangeDefaultsTest, EnterInTheLogBoxMakesTheFileWhichThenSaves)
{
    frm_Change_Defaults &editor = openEditor();
    const QString newLog = scratch.file("entered.log");
    box(editor, frm_Change_Defaults::Log_Row).setText(newLog);
    driver.pressEnter(editor, "txt_logfile");
    EXPECT_TRUE(QFile::exists(newLog));
    EXPECT_EQ(QFileInfo(newLog).size(), 0);
    EXPECT_TRUE(editor.button("cmd_Select", 0)->hasFocus());   // moved on as Tab does
    EXPECT_EQ(readSetting("$LF"), Log_File_Path);               // nothing saved yet

    driver.messages().answer(ReplyOk);
    driver.messages().answer(ReplyOk);
    driver.click(editor, "cmd_Accept");
    EXPECT_EQ(driver.messages().texts(), QStringList({"Logfile changed to " + newLog, "Default values replaced"}));
    EXPECT_EQ(readSetting("$LF"), newLog);
    EXPECT_EQ(Log_File_Path, newLog);
    EXPECT_FALSE(isOpen(editor));
}

TEST_F(ChangeDefaultsTest, ALogFileThatExistsOrCannotBeMadeIsRefused)
{
    bx::test::touch(scratch.file("taken.log"), "someone's lines\r\n");
    const struct { QString typed, message; } cases[] = {
        {scratch.file("taken.log"), "This file already exists."},
        {scratch.file("no/such/folder/x.log"), "This file cannot be opened."},
        {"", "This file cannot be opened."},
    };
    for (const auto &c : cases) {
        frm_Change_Defaults &editor = openEditor();
        // An empty name differs from the stored one, so it is tested as a new log file and refused
        // in the same way as a file in a missing folder.
        box(editor, frm_Change_Defaults::Log_Row).setText(c.typed);
        driver.messages().answer(ReplyOk);
        driver.click(editor, "cmd_Accept");
        EXPECT_EQ(lastBox().text, c.message) << c.typed.toStdString();
        EXPECT_EQ(lastBox().style, 16);
        EXPECT_TRUE(box(editor, frm_Change_Defaults::Log_Row).hasFocus());
        EXPECT_TRUE(isOpen(editor));
        // The box still differs from the stored value, so an ordinary close would ask about
        // unsaved changes. Unloading skips that question and lets the next round start from the
        // stored settings.
        Screens::unload(editor);
    }
    EXPECT_EQ(readFile(scratch.file("taken.log")), "someone's lines\r\n");
    // Trying to make the log file must not create the missing folders on the way to it.
    EXPECT_FALSE(QFileInfo::exists(scratch.file("no")));
    EXPECT_EQ(readFile(Log_File_Path), "");   // a refusal logs nothing
    expectStoreUnchanged();
}

TEST_F(ChangeDefaultsTest, AMissingOrBlankScriptFileBlocksEverySaveWithoutAMessage)
{
    using F = frm_Change_Defaults;
    for (const QString &typed : {app + "/scripts/missing.sql", QStringLiteral("  ")}) {
        frm_Change_Defaults &editor = openEditor();
        // Only a folder row changed: the file rows are tested all the same.
        folder("app/output");
        box(editor, F::Report_Dir_Row).setText(app + "/output");
        // This row's text is unchanged, but its file is gone. The save must stop here although the
        // changed report folder is valid.
        QFile::remove(app + "/scripts/CrsCosts.sql");
        driver.click(editor, "cmd_Accept");
        EXPECT_TRUE(box(editor, F::Costs_Script_Row).hasFocus());
        // Put back so that the activity script is the only file that fails in the second half.
        bx::test::touch(app + "/scripts/CrsCosts.sql");

        // The first file row that fails takes the focus.
        box(editor, F::Activity_Script_Row).setText(typed);
        // Enter is pressed in the report listing box, whose own file exists, yet the focus goes to
        // the activity row: Enter in this box tests the other file rows too.
        driver.pressEnter(editor, row(F::Report_List_Row).box);
        EXPECT_TRUE(box(editor, F::Activity_Script_Row).hasFocus());
        EXPECT_TRUE(isOpen(editor));
        Screens::unload(editor);
    }
    EXPECT_TRUE(driver.messages().boxes().empty());
    expectStoreUnchanged();
}

TEST_F(ChangeDefaultsTest, AFileRowThatCannotBeTestedShowsItsOwnText)
{
    using F = frm_Change_Defaults;
    // The texts are compared exactly, including the blank before the colon in the one for the
    // costs file.
    const struct { Row_Id row; QString text; } cases[] = {
        {F::Term_Script_Row, "Unexpected error on term file:"},
        {F::Activity_Script_Row, "Unexpected error on activity file:"},
        {F::Costs_Script_Row, "Unexpected error on costs file :"},
        {F::Report_List_Row, "Unexpected error on report list file:"},
    };
    for (const auto &c : cases) {
        frm_Change_Defaults &editor = openEditor();
        box(editor, c.row).setText(app + "/scripts");   // a folder is no file
        driver.messages().answer(ReplyOk);
        driver.click(editor, "cmd_Accept");
        // The box joins the row's own text and the general error text with nothing between them,
        // as in "Unexpected error on term file:Error Occurred, 75 : Path/File access error".
        EXPECT_EQ(lastBox().text, c.text + "Error Occurred, 75 : Path/File access error");
        EXPECT_EQ(lastBox().style, 16);
        EXPECT_TRUE(isOpen(editor));
        Screens::unload(editor);
    }
    expectStoreUnchanged();
}

TEST_F(ChangeDefaultsTest, AChangedFolderMustExist)
{
    using F = frm_Change_Defaults;
    for (const Row_Id id : {F::Report_Dir_Row, F::Report_Format_Row, F::Script_Dir_Row}) {
        SCOPED_TRACE(row(id).box);
        frm_Change_Defaults &editor = openEditor();
        // Three ways to fail: a path that is not there, a path that is a file, and an empty box.
        // Each is refused as soon as Enter is pressed.
        for (const QString &typed : {app + "/missing", app + "/scripts/InTerms.sql", QStringLiteral("")}) {
            box(editor, id).setText(typed);
            driver.messages().answer(ReplyOk);
            driver.pressEnter(editor, row(id).box);
            EXPECT_EQ(lastBox().text, "This is not a valid directory.");
            EXPECT_EQ(lastBox().style, 16);
            EXPECT_TRUE(box(editor, id).hasFocus());
        }
        // Every check runs and shows its refusal; the last one that fails keeps the focus.
        box(editor, F::Costs_Script_Row).setText(app + "/scripts/missing.sql");
        // The missing script shows no box, while the three folders show one each, hence the three
        // answers below. The rows are filled in another order than they are checked: the focus
        // ends on the script folder, so that check comes last.
        box(editor, F::Report_Format_Row).setText(app + "/gone");
        box(editor, F::Script_Dir_Row).setText(app + "/gone too");
        box(editor, F::Report_Dir_Row).setText(app + "/gone as well");
        // The driver keeps the boxes of the whole test, so only the difference counts. In the
        // first round there are 3 before the click and 6 after it.
        const std::size_t before = driver.messages().boxes().size();
        for (int i = 0; i < 3; ++i)
            driver.messages().answer(ReplyOk);
        driver.click(editor, "cmd_Accept");
        EXPECT_EQ(driver.messages().boxes().size(), before + 3);
        EXPECT_TRUE(box(editor, F::Script_Dir_Row).hasFocus());

        // This folder exists, so it passes in any of the three rows: as the stored value in the
        // report folder row, and as a valid change in the other two.
        box(editor, id).setText(app + "/reports");
        // The label still shows the stored value, so copying it back makes a row unchanged again.
        // After this only the row under test can decide what Enter does.
        box(editor, F::Costs_Script_Row).setText(current(editor, F::Costs_Script_Row));
        for (const Row_Id other : {F::Report_Dir_Row, F::Report_Format_Row, F::Script_Dir_Row}) {
            if (other != id)
                box(editor, other).setText(current(editor, other));
        }
        driver.pressEnter(editor, row(id).box);
        EXPECT_TRUE(editor.button("cmd_Select", row(id).button)->hasFocus());
        Screens::unload(editor);
    }
    expectStoreUnchanged();
}

TEST_F(ChangeDefaultsTest, AnUnchangedFolderPaddedWithBlanksIsNoNewFolder)
{
    using F = frm_Change_Defaults;
    frm_Change_Defaults &editor = openEditor();
    // The stored folder has gone; the row still shows it, only with blanks around.
    QDir(app + "/reports").removeRecursively();
    // The blanks must be dropped before the comparison. Compared as typed, the row would count as
    // changed, and the folder that has just been removed would be refused.
    box(editor, F::Report_Dir_Row).setText(" " + app + "/reports ");
    bx::test::touch(app + "/scripts/Terms2.sql");
    // A real change is needed to reach the save; with the padded folder alone the editor would
    // close without writing.
    box(editor, F::Term_Script_Row).setText(app + "/scripts/Terms2.sql");
    driver.messages().answer(ReplyOk);
    driver.click(editor, "cmd_Accept");
    // Just one box: the log row is unchanged, so no change of log file is announced.
    EXPECT_EQ(driver.messages().texts(), QStringList{"Default values replaced"});
    EXPECT_EQ(readSetting("$GD"), app + "/reports");
    EXPECT_EQ(readSetting("$CT"), app + "/scripts/Terms2.sql");
}

TEST_F(ChangeDefaultsTest, AFailedSaveReloadsTheRowsAndChangesNothingInTheProgram)
{
    using F = frm_Change_Defaults;
    frm_Change_Defaults &editor = openEditor();
    const Default_Values_Record before = Default_Values;
    const QString logBefore = Log_File_Path;
    box(editor, F::Log_Row).setText(scratch.file("new.log"));
    // The store cannot be written (its folder is a file).
    bx::test::touch(scratch.file("blocked"));
    // Switched after the editor has opened, so the rows were filled from the good store and only
    // the save, and the reload after it, meet the blocked one.
    bx::platform::setSettingsFileName(scratch.file("blocked/settings.conf"));
    // A single answer is enough because the save fails before the log file is switched; a box
    // announcing the new log would have no answer and fail the test.
    driver.messages().answer(ReplyOk);
    driver.click(editor, "cmd_Accept");
    EXPECT_EQ(driver.messages().texts().size(), 1u);
    EXPECT_TRUE(lastBox().text.startsWith("Could NOT replace default values \r\n"));
    EXPECT_EQ(lastBox().style, 16);
    EXPECT_TRUE(isOpen(editor));
    // The rows show what the store holds now.
    EXPECT_EQ(box(editor, F::Log_Row).text(), "");
    // The blocked store gives no values, so the reloaded rows are blank, although Default_Values
    // and the log path still hold the earlier settings.
    EXPECT_EQ(current(editor, F::Report_Dir_Row), "");
    EXPECT_EQ(Log_File_Path, logBefore);
    EXPECT_EQ(Default_Values.Log_File, before.Log_File);
    EXPECT_EQ(Default_Values.Report_Dir, before.Report_Dir);
}

TEST_F(ChangeDefaultsTest, ExitAsksWhenARowIsChanged)
{
    using F = frm_Change_Defaults;
    // Both ways out must lead to the same question, so the same steps are run once through the
    // menu and once through the window's own close.
    const std::function<void(TestDriver &, frm_Change_Defaults &)> exits[] = {
        [](TestDriver &d, frm_Change_Defaults &e) { d.click(e, "mnu_Exit"); },
        [](TestDriver &, frm_Change_Defaults &e) { e.close(); },   // the window manager's close
    };
    for (const auto &exit : exits) {
        frm_Change_Defaults &editor = openEditor();
        EXPECT_EQ(editor.menu("mnu_Exit")->text(), "E&xit");
        box(editor, F::Script_Dir_Row).setText(app + "/reports");
        // The answer is queued before the exit that asks for it. No keeps the editor open with its
        // change, so the second exit asks again and takes the Yes.
        driver.messages().answer(ReplyNo);
        exit(driver, editor);
        EXPECT_EQ(lastBox().text, "There are unsaved changes.\r\nDo you still wish to Exit?");
        EXPECT_EQ(lastBox().style, 68);
        EXPECT_TRUE(isOpen(editor));
        driver.messages().answer(ReplyYes);
        exit(driver, editor);
        EXPECT_FALSE(isOpen(editor));

        // Without a change it closes at once.
        frm_Change_Defaults &again = openEditor();
        // Boxes add up over the test: 2 after the first way out and 4 after the second. The count
        // must not grow when an unchanged editor closes.
        const std::size_t boxes = driver.messages().boxes().size();
        exit(driver, again);
        EXPECT_FALSE(isOpen(again));
        EXPECT_EQ(driver.messages().boxes().size(), boxes);
    }
    expectStoreUnchanged();
}

TEST_F(ChangeDefaultsTest, UseCurrentValuesNeverAsks)
{
    frm_Change_Defaults &editor = openEditor();
    EXPECT_TRUE(editor.button("cmd_Reject")->isDefault());
    // The same kind of change makes Exit ask. Here the text is dropped without a question and
    // without a test of whether the folder exists.
    box(editor, frm_Change_Defaults::Script_Dir_Row).setText("/somewhere");
    driver.click(editor, "cmd_Reject");
    EXPECT_FALSE(isOpen(editor));
    EXPECT_TRUE(driver.messages().boxes().empty());
    expectStoreUnchanged();
}

TEST_F(ChangeDefaultsTest, HelpShowsItsOwnSection)
{
    // The help page has to be in the program folder before the menu is clicked. QFile::copy does
    // not overwrite, so the target must not be there yet.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BX_DATA_DIR "/shipped/Bursalixhelp.html"),
                            scratch.file("app/Bursalixhelp.html")));
    frm_Change_Defaults &editor = openEditor();
    driver.click(editor, "mnu_Help");
    EXPECT_EQ(bx::platform::helpEngine().currentSection(), "1050");
}

TEST_F(ChangeDefaultsTest, LooksAsDesigned)
{
    frm_Change_Defaults &editor = openEditor();
    EXPECT_EQ(editor.backColour(), 0x02C0FFC0u);
    EXPECT_EQ(editor.label("lbl_Current_Values")->caption(), "Current Values");
    EXPECT_EQ(editor.label("lbl_New_Values")->caption(), "New Values");
    EXPECT_EQ(editor.label("lbl_New_Values")->widget()->font().pointSizeF(), 12);
    EXPECT_EQ(editor.button("cmd_Reject")->caption(), "Use Current &Values");
    EXPECT_EQ(editor.button("cmd_Accept")->caption(), "Use &New Values");
    EXPECT_FALSE(editor.button("cmd_Exit")->visible());
    EXPECT_EQ(editor.menu("mnu_Help")->text(), "&Help");
    // Rows top to bottom; the current value left of the new one, the button at the right.
    int lastTop = 0;
    // Each row must start strictly below the one before it, and the first below 0, so the order of
    // the table is also the order on the screen.
    for (const Row &r : kRows) {
        const Control &value = *editor.label(r.current);
        const Control &newValue = *editor.textBox(r.box);
        const Control &button = *editor.button("cmd_Select", r.button);
        EXPECT_GT(value.top(), lastTop);
        EXPECT_EQ(newValue.top(), value.top());
        EXPECT_LT(value.left() + value.width(), newValue.left());
        EXPECT_LT(newValue.left() + newValue.width(), button.left());
        lastTop = value.top();
    }
    // Only for the picture: a changed path with a blank in its name, which is not accepted
    // afterwards.
    box(editor, frm_Change_Defaults::Log_Row).setText(scratch.file("school office.log"));
    driver.grab(editor, bx::test::screensDir());
}

} // namespace
