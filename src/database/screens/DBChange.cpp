/*
 * Lets the user create, copy, delete or choose a database and then leave with either the current
 * or the new one open. The two names on the screen are the working state: the handlers read them
 * afresh through Current_Name and New_Name. The enabled state of the two exit buttons records
 * which ways out are available. Copying and deleting the current database close it, and only the
 * two exits open one again. On leaving, unload checks Database_Path and asks the program to quit
 * when it is empty.
 */
#include "database/screens/DBChange.h"

#include "database/DatabaseFiles.h"
#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "database/screens/DatabaseScreenFiles.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "platform/AppInfo.h"
#include "shell/DefaultValues.h"
#include "shell/ErrorReport.h"
#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

using namespace bx::forms;
using namespace bx::dbscreens;
using bx::showBox;

namespace {

// No control box, so the screen is left through its own buttons or the Exit menu, whose handlers
// decide which database is open afterwards.
const ScreenSpec kScreen{.name = "frm_DBChange", .caption = "Change Current Database", .left = 900, .top = 1500,
                         .width = 7815, .height = 4245, .controlBox = false, .minButton = false};

// The two names at the top; the four working buttons in two rows (create and
// delete-current, copy and delete-new); a line; the two ways out at the foot.
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "Label1", .caption = "Current Database Name :", .left = 120, .top = 300,
     .width = 2400, .height = 255, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_Current_DB_Name", .left = 2640, .top = 240, .width = 5055, .height = 375,
     .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "Label2", .caption = "New Database Name :", .left = 120, .top = 855,
     .width = 2400, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_New_DB_Name", .left = 2640, .top = 795, .width = 5055, .height = 375,
     .tabIndex = 0},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .caption = "Display &Files", .left = 6015, .top = 1290,
     .width = 1680, .height = 420, .tabIndex = 1},
    {.kind = Kind::CommandButton, .name = "cmd_CreateDB", .caption = "Create &Empty Database", .left = 480,
     .top = 1935, .width = 3135, .height = 495, .tabIndex = 2},
    {.kind = Kind::CommandButton, .name = "cmd_Delete_Current_DB", .caption = "&Delete Current Database",
     .left = 4200, .top = 1935, .width = 3135, .height = 495, .tabIndex = 3},
    {.kind = Kind::CommandButton, .name = "cmd_copy", .caption = "&Copy Current Database", .left = 480,
     .top = 2610, .width = 3135, .height = 495, .tabIndex = 4},
    {.kind = Kind::CommandButton, .name = "cmd_delete_new_DB", .caption = "Delete Ne&w Database", .left = 4200,
     .top = 2610, .width = 3135, .height = 495, .tabIndex = 5},
    {.kind = Kind::Line, .name = "Line1", .x1 = 120, .y1 = 3345, .x2 = 7680, .y2 = 3345},
    {.kind = Kind::CommandButton, .name = "cmd_Exit_Current", .caption = "E&xit using Current database",
     .left = 480, .top = 3540, .width = 3135, .height = 495, .tabIndex = 6, .isCancel = true},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "Exit Using &New database", .left = 4200,
     .top = 3540, .width = 3135, .height = 495, .tabIndex = 7, .enabled = false},
};

// Menu entries are wired by name with onClick in the constructor, just like the buttons, so a name
// changed here must be changed there too.
const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "cmd_Help", .caption = "&Help"},
};

constexpr qint32 kHelpContext = 1020;

} // namespace

// Ties each control to its handler by name; the names must match those in kControls and kMenus.
frm_DBChange::frm_DBChange() : Screen(kScreen, kControls, kMenus)
{
    onKeyPress("txt_New_DB_Name", [](int &key) { Glob_Enter_To_Tab(key); });
    onLostFocus("txt_New_DB_Name", [this] { txt_New_DB_Name_LostFocus(); });
    onClick("cmd_Select", [this] { cmd_Select_Click(); });
    onClick("cmd_CreateDB", [this] { cmd_CreateDB_Click(); });
    onClick("cmd_copy", [this] { cmd_copy_Click(); });
    onClick("cmd_Delete_Current_DB", [this] { cmd_Delete_Current_DB_Click(); });
    onClick("cmd_delete_new_DB", [this] { cmd_delete_new_DB_Click(); });
    onClick("cmd_Exit_Current", [this] { cmd_Exit_Current_Click(); });
    onClick("cmd_Update", [this] { cmd_Update_Click(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("cmd_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

void frm_DBChange::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    // Both names start as the default database, so there is nothing new to switch to and the exit
    // with the new database stays disabled.
    label("lbl_Current_DB_Name")->setCaption(Default_Values.Default_Database);
    textBox("txt_New_DB_Name")->setText(Default_Values.Default_Database);
    button("cmd_Update")->setEnabled(false);
}

// The parameter is left alone, so this handler does not refuse the closing; it only decides
// whether the program goes on afterwards.
void frm_DBChange::unload(bool &)
{
    // The screen's promise: it is left with a database open, or the program ends.
    if (bx::trimBlanks(Database_Path).isEmpty())
        Run_Flags.Quit_Requested = bx::kTrue16;
}

// The label is where the current name is kept, and cmd_Delete_Current_DB_Click empties it; an
// empty result therefore means that there is no current database.
QString frm_DBChange::Current_Name() const
{
    return bx::trimBlanks(label("lbl_Current_DB_Name")->caption());
}

QString frm_DBChange::New_Name() const
{
    return bx::trimBlanks(textBox("txt_New_DB_Name")->text());
}

// The question asks whether the information is still needed, so No is the answer that allows the
// deletion and Yes cancels it.
bool frm_DBChange::Confirm_Deletion(const QString &path)
{
    return showBox(QStringLiteral("THINK !! \r\nDo you need the information in ") + path, MsgQuestionYesNo)
        == ReplyNo;
}

// Only ever switches the button on. Whether the name typed can be used is checked later, in
// cmd_Update_Click.
void frm_DBChange::txt_New_DB_Name_LostFocus()
{
    if (New_Name() != Current_Name())
        button("cmd_Update")->setEnabled(true);
}

void frm_DBChange::cmd_Select_Click()
{
    setHourglass(true);
    const QString chosen = chooseDatabaseFile(Default_Values.Default_Database, bx::kFalse16, bx::kFalse16);
    setHourglass(false);
    // A null result means that no file was chosen; the name and the buttons stay as they were.
    if (chosen.isNull())
        return;
    textBox("txt_New_DB_Name")->setText(chosen);
    button("cmd_Update")->setEnabled(true);
}

void frm_DBChange::cmd_CreateDB_Click()
{
    // Called with kTrue16 here and for the copy, where the name is for a file still to be made,
    // and with kFalse16 in cmd_Update_Click, where the file is to be opened.
    if (!Check_New_Database_Name(*textBox("txt_New_DB_Name"), bx::kTrue16))
        return;
    setHourglass(true);
    // The database open before stays open, so that both ways out still work.
    if (DB_Create_Database(New_Name()))
        button("cmd_Update")->setEnabled(true);
    setHourglass(false);
}

void frm_DBChange::cmd_copy_Click()
{
    // This button's state doubles as the sign that a current database exists:
    // cmd_Delete_Current_DB_Click disables it after a successful deletion.
    if (!button("cmd_Exit_Current")->enabled()) {
        showBox(QStringLiteral("There is no current database to compress."), MsgInformation);
        return;
    }
    TextBox &box = *textBox("txt_New_DB_Name");
    if (!Check_New_Database_Name(box, bx::kTrue16))
        return;
    // Writes both names back without their surrounding blanks, so the screen shows exactly the
    // names used for the copy.
    label("lbl_Current_DB_Name")->setCaption(Current_Name());
    box.setText(New_Name());
    setHourglass(true);
    // The copy works on the file itself, so the database is closed first. It is not opened again
    // here, whether the copy succeeds or fails; one of the two exits does that.
    DB_Close_Database();
    // A failed copy leaves nothing behind of its own and touches no other file.
    Pending_Error failure;
    if (compactDatabaseFile(Current_Name(), New_Name(), &failure)) {
        showBox(QStringLiteral("Successfully completed the copy and compress"), MsgInformation);
        button("cmd_Update")->setEnabled(true);
    } else {
        Report_Error(0, QStringLiteral("Error while copying database.\r\nThe new database will be destroyed."),
                     MsgInformation, QString::fromLatin1(kModuleScreens), QString(), failure);
        // The user can correct the name and try again, or go back with the exit for the current
        // database, which is still enabled.
        box.setFocus();
    }
    setHourglass(false);
}

void frm_DBChange::cmd_Delete_Current_DB_Click()
{
    // Kept in a variable because the label is emptied further down, once the file is gone.
    const QString current = Current_Name();
    if (current.isEmpty()) {
        showBox(QStringLiteral("Enter a Current database name and try again."), MsgInformation);
        return;
    }
    if (!Confirm_Deletion(current)) {
        showBox(QStringLiteral("Deletion cancelled"), MsgInformation);
        return;
    }
    // Comes after the confirmation, so a cancelled deletion leaves the database open, and before
    // the deletion, so the file is no longer in use by this program.
    DB_Close_Database();
    // If the deletion fails, the name and the exit button stay, and the current database can still
    // be opened again from here.
    if (deleteDatabaseFile(current)) {
        label("lbl_Current_DB_Name")->setCaption(QString());
        button("cmd_Exit_Current")->setEnabled(false);
    }
}

void frm_DBChange::cmd_delete_new_DB_Click()
{
    TextBox &box = *textBox("txt_New_DB_Name");
    const QString name = New_Name();
    if (name.isEmpty()) {
        showBox(QStringLiteral("Enter a new database name and try again."), MsgInformation);
        box.setFocus();
        return;
    }
    // The current or the open database under any spelling of its name: this
    // button never deletes it (and never deletes an open file).
    const bool current = name == Current_Name() || bx::database::sameDatabaseFile(name, Current_Name())
        || bx::database::sameDatabaseFile(name, Database_Path) || (Main_Workspace && Main_Workspace->database(name));
    // Comparing the text alone would miss a second spelling of the same path, hence the file
    // comparisons and the look into the open workspace. Deleting the current database has its own
    // button, which closes it first.
    if (current) {
        showBox(QStringLiteral("This is the current database.") + QStringLiteral("Use the Delete Current button to try again."),
                MsgInformation);
        box.setFocus();
        return;
    }
    if (!Confirm_Deletion(name)) {
        showBox(QStringLiteral("Deletion cancelled"), MsgInformation);
        return;
    }
    // With the file gone there is no new database to change to, so the name is cleared and the
    // exit that would open it is disabled. After a failure both stay.
    if (deleteDatabaseFile(name)) {
        box.setText(QString());
        button("cmd_Update")->setEnabled(false);
    }
}

// Closes and reopens the database by name, which gives the same result whether it was still open
// or had been closed by a copy. If it cannot be opened, the screen stays up.
void frm_DBChange::cmd_Exit_Current_Click()
{
    const QString current = Current_Name();
    if (!current.isEmpty()) {
        DB_Close_Database();
        if (openDatabaseFile(current)) {
            Screens::unload(*this);
            return;
        }
        showBox(QStringLiteral("Cannot open the current database.\r\n")
                    + QStringLiteral("Choose or create a new database and use the Exit using New button."),
                MsgInformation);
        return;
    }
    // Reached only when the current database has been deleted. After Yes, unload makes the program
    // quit if no database path is set.
    if (showBox(QStringLiteral("Cannot have a blank database.\r\nDo you still wish to exit?"), MsgQuestionYesNo)
        == ReplyYes)
        Screens::unload(*this);
}

// The new database must open before its name is saved as the default; a file that cannot be opened
// therefore never becomes the startup database.
void frm_DBChange::cmd_Update_Click()
{
    TextBox &box = *textBox("txt_New_DB_Name");
    if (!Check_New_Database_Name(box, bx::kFalse16))
        return;
    const QString name = New_Name();
    setHourglass(true);
    DB_Close_Database();
    if (openDatabaseFile(name)) {
        // Failing to save the name does not stop the change: the new database is already open, so
        // the name is kept in memory and the user is told that it holds for this session only.
        if (!Save_Default_Database(name)) {
            Default_Values.Default_Database = name;
            showBox(QStringLiteral("The database name used at startup could not be changed.")
                        + QStringLiteral("so the change will only affect this session"),
                    MsgOk);
        }
        setHourglass(false);
        Screens::unload(*this);
        return;
    }
    // The earlier database is closed by now, so the screen stays up with none open, and the user
    // must choose another name or take the exit for the current one.
    box.setFocus();
    showBox(QStringLiteral("Couldn't open this file as a database."), MsgInformation);
    setHourglass(false);
}

void frm_DBChange::mnu_Exit_Click()
{
    const QString question =
        QStringLiteral("This exit should only be used when you cannot create a database or use the current database. ")
        + QStringLiteral("\r\nDo you wish to quit from ") + bx::platform::appInfo().title;
    if (showBox(question, MsgQuestionYesNo) != ReplyYes)
        return;
    // The open database, if any, is left to the shutdown to close.
    Database_Path.clear();
    // unload would set this as well, since the path has just been cleared; setting it here keeps
    // the user's decision to quit independent of that check.
    Run_Flags.Quit_Requested = bx::kTrue16;
    Screens::unload(*this);
}
