/*
 * Runs four maintenance jobs on a database file from one modal screen, with hidden option buttons
 * holding the mode. activate turns the mode into the one visible job button. Each job's click
 * handler first has Begin_Job vet the name, then hands its work as a lambda to Run_Job, which
 * reports what the work throws and afterwards opens the start-up database again. The lambdas close
 * the open database before they touch a file, because the copy and the repair work on closed files
 * and the other two open the chosen file in its place.
 */
#include "database/screens/DBControl.h"

#include "database/DatabaseServices.h"
#include "database/SchemaUpgrade.h"
#include "database/catalogue/Catalogue.h"
#include "database/screens/DatabaseScreenFiles.h"
#include "engine/Errors.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "platform/ApplicationFolder.h"
#include "shell/ErrorReport.h"
#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

using namespace bx::forms;
using namespace bx::dbscreens;

namespace {

const ScreenSpec kScreen{.name = "frm_DBControl", .caption = "Database Control", .left = 900, .top = 1500,
                         .width = 7815, .height = 3960, .controlBox = false, .minButton = false};

// The four job buttons stand in one place; activation shows the one of the mode.
const ControlSpec kControls[] = {
    {.kind = Kind::OptionButton, .name = "opt_backup", .caption = "backup", .left = 120, .top = 3600,
     .width = 1095, .height = 255, .visible = false},
    {.kind = Kind::OptionButton, .name = "opt_refresh", .caption = "Refresh", .left = 1320, .top = 3600,
     .width = 1095, .height = 255, .visible = false},
    {.kind = Kind::OptionButton, .name = "opt_repair", .caption = "Repair", .left = 2520, .top = 3600,
     .width = 1095, .height = 255, .visible = false},
    {.kind = Kind::OptionButton, .name = "opt_Upgrade", .caption = "Upgrade", .left = 3720, .top = 3600,
     .width = 1095, .height = 255, .visible = false, .value = 1},
    {.kind = Kind::Label, .name = "lbl_backup", .caption = "Backup Database to File :", .left = 4920,
     .top = 3600, .width = 2295, .height = 255, .visible = false},
    {.kind = Kind::Label, .name = "lbl_working", .caption = "Working Database Name :", .left = 4920, .top = 3600,
     .width = 2295, .height = 255, .visible = false},
    {.kind = Kind::Label, .name = "Label1", .caption = "Current Database Name :", .left = 120, .top = 300,
     .width = 2400, .height = 255, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_Current_DB_Name", .left = 2640, .top = 240, .width = 5055, .height = 375,
     .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "lbl_posn", .left = 120, .top = 840, .width = 3255, .height = 255},
    {.kind = Kind::TextBox, .name = "txt_New_DB_Name", .left = 120, .top = 1110, .width = 7575, .height = 375,
     .tabIndex = 0},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .caption = "Display &Files", .left = 6015, .top = 1620,
     .width = 1680, .height = 420, .tabIndex = 1},
    {.kind = Kind::CommandButton, .name = "cmd_copy", .caption = "Create &Backup", .left = 2640, .top = 2175,
     .width = 2535, .height = 495, .tabIndex = 2},
    {.kind = Kind::CommandButton, .name = "cmd_Refresh", .caption = "Refresh &Queries", .left = 2640,
     .top = 2175, .width = 2535, .height = 495, .tabIndex = 3},
    {.kind = Kind::CommandButton, .name = "cmd_Repair_DB", .caption = "&Repair Database", .left = 2640,
     .top = 2175, .width = 2535, .height = 495, .tabIndex = 4},
    {.kind = Kind::CommandButton, .name = "cmd_upgrade", .caption = "&Upgrade", .left = 2640, .top = 2175,
     .width = 2535, .height = 495, .tabIndex = 5},
    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 2850,
     .width = 7575, .height = 735},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 255, .width = 7335, .height = 375,
     .container = "frame_status", .tabIndex = 6, .tabStop = false, .locked = true},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "cmd_Help", .caption = "&Help"},
};

constexpr qint32 kHelpContext = 1030;

// Reports that are only logged carry the screen's name; those also shown, its short code.
const QString kLogModule = QStringLiteral("frm_DBControl");

void logOnly(const QString &message)
{
    Report_Error(200000, message, 0, kLogModule, QString());
}

} // namespace

// Handlers are tied to controls by name, so a name changed in kControls or kMenus must be changed
// here as well. The job buttons share one position, and only the visible one can be clicked.
frm_DBControl::frm_DBControl() : Screen(kScreen, kControls, kMenus)
{
    onClick("cmd_Select", [this] { cmd_Select_Click(); });
    onClick("cmd_copy", [this] { cmd_copy_Click(); });
    onClick("cmd_Refresh", [this] { cmd_Refresh_Click(); });
    onClick("cmd_Repair_DB", [this] { cmd_Repair_DB_Click(); });
    onClick("cmd_upgrade", [this] { cmd_upgrade_Click(); });
    onClick("mnu_Exit", [this] { Screens::unload(*this); });
    onClick("cmd_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

// Does not look at the mode, because the opener sets the option button only after the screen has
// been loaded. Three job buttons are hidden here; activate then sets the visibility of all four.
void frm_DBControl::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    frame("frame_status")->setBackColour(Form_Back_Colour);
    label("lbl_Current_DB_Name")->setCaption(Default_Values.Default_Database);
    // The start-up database is proposed in every mode. A backup needs a new name, so there the
    // user has to change it before the job can begin.
    textBox("txt_New_DB_Name")->setText(Default_Values.Default_Database);
    button("cmd_Refresh")->setVisible(false);
    button("cmd_Repair_DB")->setVisible(false);
    button("cmd_copy")->setVisible(false);
}

// Comes after the opener has chosen the mode, which makes this the first place where the mode can
// be read. A repeated activation also blanks the status left by an earlier job.
void frm_DBControl::activate()
{
    const Mode mode = Current_Mode();
    // The heading is borrowed from one of two hidden labels: Backup shows "Backup Database to File
    // :", and the three other modes show "Working Database Name :".
    label("lbl_posn")->setCaption(label(mode == Mode::Backup ? "lbl_backup" : "lbl_working")->caption());
    button("cmd_copy")->setVisible(mode == Mode::Backup);
    button("cmd_Refresh")->setVisible(mode == Mode::Refresh);
    button("cmd_Repair_DB")->setVisible(mode == Mode::Repair);
    button("cmd_upgrade")->setVisible(mode == Mode::Upgrade);
    textBox("txt_New_DB_Name")->setFocus();
    Set_Status(QString());
}

// Tests three buttons in turn and takes Upgrade when none of them is set. The value of opt_Upgrade
// is therefore not read, and a screen opened without a choice runs as an upgrade.
frm_DBControl::Mode frm_DBControl::Current_Mode() const
{
    if (optionButton("opt_backup")->value())
        return Mode::Backup;
    if (optionButton("opt_refresh")->value())
        return Mode::Refresh;
    if (optionButton("opt_repair")->value())
        return Mode::Repair;
    return Mode::Upgrade;
}

QString frm_DBControl::Working_Name() const
{
    return bx::trimBlanks(textBox("txt_New_DB_Name")->text());
}

void frm_DBControl::Set_Status(const QString &text)
{
    textBox("txt_Status")->setText(text);
}

void frm_DBControl::cmd_Select_Click()
{
    // Decides which files the chooser accepts: a backup asks for new files only, the other modes
    // for existing files only. The two flags passed below are opposites in both cases.
    const bool backup = Current_Mode() == Mode::Backup;
    // With no start-up database name to start from, the chooser begins in the program's own
    // folder.
    const QString start = bx::trimBlanks(Default_Values.Default_Database).isEmpty()
        ? bx::platform::applicationFolder()
        : Default_Values.Default_Database;
    const QString chosen = chooseDatabaseFile(start, backup ? bx::kFalse16 : bx::kTrue16,
                                              backup ? bx::kTrue16 : bx::kFalse16);
    // A null string means that the user cancelled, and the name already typed then stays.
    if (!chosen.isNull())
        textBox("txt_New_DB_Name")->setText(chosen);
}

// Must come before Run_Job, since a refusal here leaves the open database open. Only kTrue16
// itself counts as acceptance; any other result stops the job.
bool frm_DBControl::Begin_Job(qint16 mustBeNew)
{
    Set_Status(QString());
    return Check_New_Database_Name(*textBox("txt_New_DB_Name"), mustBeNew) == bx::kTrue16;
}

// The result tells only whether the start-up database is open again, not whether work succeeded. A
// caller that needs the latter keeps its own flag, as cmd_copy_Click does with copied.
bool frm_DBControl::Run_Job(const char *where, const std::function<void()> &work)
{
    setHourglass(true);
    try {
        work();
    } catch (const std::exception &error) {
        // The error ends here as a report. If it travelled on, the reopening below would be
        // skipped and the hourglass would stay up.
        Report_Error(0, QStringLiteral("Unexpected error "), MsgStop, QString::fromLatin1(kModuleScreens),
                     QString::fromLatin1(where), pendingError(error));
    } catch (...) {
        // Something not derived from std::exception offers no text to read, so it is reported
        // under ReservedError with a null description.
        Report_Error(0, QStringLiteral("Unexpected error "), MsgStop, QString::fromLatin1(kModuleScreens),
                     QString::fromLatin1(where), Pending_Error{bx::engine::err::ReservedError, QString()});
    }
    const bool reopened = Reopen_Startup_Database();
    setHourglass(false);
    return reopened;
}

// A refusal and an exception end the same way: both fall through to Quit_Requested, so nothing
// thrown by the opening reaches the click handlers.
bool frm_DBControl::Reopen_Startup_Database()
{
    try {
        if (openDatabaseFile(Default_Values.Default_Database))
            return true;
    } catch (...) {
    }
    Run_Flags.Quit_Requested = bx::kTrue16;
    return false;
}

void frm_DBControl::cmd_copy_Click()
{
    if (!Begin_Job(bx::kTrue16))
        return;
    // The source is the name that load put in the label, the start-up database, whatever the user
    // types in the text box.
    const QString source = bx::trimBlanks(label("lbl_Current_DB_Name")->caption());
    const QString target = Working_Name();
    bool copied = false;
    const bool reopened = Run_Job("cmd_copy_Click", [&] {
        DB_Close_Database();
        // Written to a temporary file that becomes the backup only once it is
        // complete and on disk; a failure leaves no part of it and touches no other file.
        Pending_Error failure;
        copied = compactDatabaseFile(source, target, &failure);
        if (copied) {
            Set_Status(QStringLiteral("Successfully Copied. Please keep it in a safe place!"));
        } else {
            Report_Error(0, QStringLiteral("Error while copying databases.\r\nThe backup will be destroyed."),
                         MsgInformation, QString::fromLatin1(kModuleScreens), QString(), failure);
            // Puts the user back on the file name, ready for another attempt.
            textBox("txt_New_DB_Name")->setFocus();
        }
    });
    // The backup is recorded in the start-up database, so this needs both a finished copy and that
    // database open again.
    if (!reopened || !copied)
        return;
    // Filled in after Run_Job because opening a database reads its system row into Sys_Record;
    // values set earlier would be overwritten by the reopening.
    Sys_Record.Backup_Filename = target;
    Sys_Record.Backup_Date = bx::localNow();
    // A failure here replaces the success message, although the backup file itself has been
    // written.
    if (!DB_Update_Sys_Backup(Sys_Record))
        Set_Status(QStringLiteral("Couldn't update the backup info in the current database."));
}

void frm_DBControl::cmd_Refresh_Click()
{
    if (!Begin_Job(bx::kFalse16))
        return;
    const QString name = Working_Name();
    Run_Job("cmd_Refresh_Click", [&] {
        DB_Close_Database();
        // The order matters: DB_Create_Queries takes no name and works on the database that the
        // opening has just made current. If either fails, the status stays blank as Begin_Job left
        // it.
        if (openDatabaseFile(name) && DB_Create_Queries()) {
            setHourglass(false);
            Set_Status(QStringLiteral("The Queries have been refreshed."));
            logOnly(QStringLiteral("The Queries on database ") + name + QStringLiteral(" have been refreshed."));
        }
        // Closes the chosen file on success and failure alike, so that Run_Job opens the start-up
        // database from a closed state even when both are the same file.
        DB_Close_Database();
    });
}

void frm_DBControl::cmd_Repair_DB_Click()
{
    if (!Begin_Job(bx::kFalse16))
        return;
    const QString name = Working_Name();
    Run_Job("cmd_Repair_DB_Click", [&] {
        DB_Close_Database();
        QString damagedCopy;
        Pending_Error failure;
        if (!repairDatabaseFile(name, &damagedCopy, &failure)) {
            Report_Error(0, QStringLiteral("Could not repair this database."), MsgInformation,
                         QString::fromLatin1(kModuleScreens), QString(), failure);
            // Leaves only the lambda; Run_Job still opens the start-up database again.
            return;
        }
        // Also shown when the check found nothing to rebuild. A name in damagedCopy is what tells
        // that a rebuild took place, and it is then logged below.
        Set_Status(QStringLiteral("Successfully Repaired. "));
        logOnly(QStringLiteral("Successfully repaired database ") + name + QStringLiteral(" ."));
        if (!damagedCopy.isEmpty())
            logOnly(QStringLiteral("The damaged database was kept as ") + damagedCopy);
    });
}

void frm_DBControl::cmd_upgrade_Click()
{
    if (!Begin_Job(bx::kFalse16))
        return;
    const QString name = Working_Name();
    Run_Job("cmd_upgrade_Click", [&] {
        DB_Close_Database();
        // The opening also refills Sys_Record, so the DB_Type passed to DB_Upgrade_Database
        // further down belongs to the chosen file and not to the start-up database.
        if (!openDatabaseFile(name)) {
            logOnly(QStringLiteral("The database ") + name
                    + QStringLiteral(" could NOT be initialised, so the upgrade failed."));
            return;
        }
        // The opening has already upgraded an older file (after asking), so
        // this rebuilds the stored queries of a file at the current version.
        if (DB_Upgrade_Database(name, Sys_Record.DB_Type)) {
            Set_Status(QStringLiteral("The database has been upgraded."));
            logOnly(QStringLiteral("The database has been upgraded."));
        } else {
            Set_Status(QStringLiteral("Unsuccessful"));
        }
        DB_Close_Database();
    });
}
