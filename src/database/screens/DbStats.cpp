/*
 * Shows facts about the start-up database on a modal screen that only reads. The file name comes
 * from Default_Values, the size from the disk, and the dates and backup name from the global
 * Sys_Record. load only sets up the look of the form; activate fills in the values, so they are
 * fetched afresh at each activation.
 */
#include "database/screens/DbStats.h"

#include "database/DatabaseServices.h"
#include "forms/Screens.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QFileInfo>
#include <QLocale>

using namespace bx::forms;

namespace {

const ScreenSpec kScreen{.name = "frm_db_stats", .caption = "Database information", .left = 900, .top = 1800,
                         .width = 7815, .height = 2640, .controlBox = false, .minButton = false};

// Captions right-aligned, each value beside it; a line under the file facts
// and one under the backup facts.
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "Label1", .caption = "Database file name :", .left = 120, .top = 240,
     .width = 2175, .height = 255, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_dbfilename", .left = 2400, .top = 240, .width = 5295, .height = 255,
     .autoSize = true, .fontSize = 7.8, .bold = true},
    {.kind = Kind::Label, .name = "Label2", .caption = "Size (bytes) :", .left = 120, .top = 600, .width = 2175,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_filesize", .left = 2400, .top = 600, .width = 2295, .height = 255,
     .autoSize = true, .fontSize = 7.8, .bold = true},
    {.kind = Kind::Label, .name = "Label3", .caption = "Created on :", .left = 120, .top = 960, .width = 2175,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_Created", .left = 2400, .top = 960, .width = 3495, .height = 255,
     .autoSize = true, .fontSize = 7.8, .bold = true},
    {.kind = Kind::Line, .name = "Line1", .x1 = 120, .y1 = 1410, .x2 = 7680, .y2 = 1410},
    {.kind = Kind::Label, .name = "Label4", .caption = "Date of last backup :", .left = 120, .top = 1590,
     .width = 2175, .height = 255, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_BU_date", .left = 2400, .top = 1590, .width = 3495, .height = 255,
     .autoSize = true, .fontSize = 7.8, .bold = true},
    {.kind = Kind::Label, .name = "Label5", .caption = "Backup Filename :", .left = 120, .top = 1950,
     .width = 2175, .height = 255, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_BU_file", .left = 2400, .top = 1950, .width = 5295, .height = 255,
     .autoSize = true},
    {.kind = Kind::Line, .name = "Line2", .x1 = 120, .y1 = 2400, .x2 = 7680, .y2 = 2400},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_exit", .caption = "E&xit"},
    {.name = "mnu_help", .caption = "&Help"},
};

constexpr qint32 kHelpContext = 1040;

// Gives the date in the long form of the user's system settings and drops the time of day, so two
// backups made on one day look the same.
QString longDate(const QDateTime &date)
{
    return QLocale::system().toString(date.date(), QLocale::LongFormat);
}

// The file's length in bytes; blank when there is no file to measure.
QString fileSize(const QString &path)
{
    // isFile is false for a missing file, a folder and an empty name, and these give a blank
    // instead of a misleading 0. An existing empty file does show 0. The digits are not grouped:
    // one mebibyte appears as 1048576.
    const QFileInfo info(path);
    return info.isFile() ? QString::number(info.size()) : QString();
}

} // namespace

// Both menu entries are bound by the names in kMenus, so the two places must be changed together.
frm_db_stats::frm_db_stats() : Screen(kScreen, kControls, kMenus)
{
    onClick("mnu_exit", [this] { Screens::unload(*this); });
    onClick("mnu_help", [this] { Show_Help(*this, 1, kHelpContext); });
}

void frm_db_stats::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
}

// Values are set here and not in load, so that a backup made since the screen was loaded appears
// when it is activated again.
void frm_db_stats::activate()
{
    label("lbl_dbfilename")->setCaption(Default_Values.Default_Database);
    // Measured on the disk at this moment, whereas the dates below come from the record held in
    // memory.
    label("lbl_filesize")->setCaption(fileSize(Default_Values.Default_Database));
    label("lbl_Created")->setCaption(longDate(Sys_Record.Creation_Date));
    // zeroDate stands for "no backup yet" and is shown as a blank; formatted, it would look like a
    // real backup date.
    label("lbl_BU_date")->setCaption(Sys_Record.Backup_Date == bx::zeroDate() ? QString()
                                                                              : longDate(Sys_Record.Backup_Date));
    label("lbl_BU_file")->setCaption(Sys_Record.Backup_Filename);
}
