#pragma once
#include "engine/sql/Values.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The one workspace and the one open database file of the run, and the
// system row (Sys_tab) that tells a file's schema version. Every procedure
// reports its own failures through Report_Error and lets no error escape:
// a failure shows as False (0) or as a state left unchanged. Truth values
// are the program's 16-bit ones (-1 true, 0 false).

// The system row of the open file as read when it was opened.
struct Sys_Record_Type
{
    quint8 DB_Type = 0;                       // schema version (s_DB_Type)
    QDateTime Creation_Date = bx::zeroDate(); // s_Creation_Date; the zero date when Null
    QDateTime Backup_Date = bx::zeroDate();   // s_Backup_Date; the zero date when Null
    QString Backup_Filename;                  // s_Backup_filename; empty when Null
};
extern Sys_Record_Type Sys_Record;

// Main_Workspace := the engine's default workspace (tried twice when it
// cannot start); a failure shows a stop box and sets Quit_Requested.
void DB_Open_Workspace();

// Opens the file at path as Main_Database, reads its system row and applies
// the version rule: 9 opens, 10 and above are refused, older ones are
// upgraded after the user agrees. On success Database_Path := path and the
// shared selection is reset. The file already open (the same real file)
// gives True at once; another open file refuses the call.
qint16 DB_Open_Database(const QString &path);

// Closes Main_Database and every other connection to the same file (the
// bound data controls'), then empties Database_Path. Nothing open: nothing done.
void DB_Close_Database();

// Reads the first row of Sys_tab (through Qry_Select_Sys) into record.
qint16 DB_Read_Sys_Table(Sys_Record_Type &record);

// Writes record's backup date and file name into every row of Sys_tab.
qint16 DB_Update_Sys_Backup(const Sys_Record_Type &record);

// Inserts the system row of a new file: version 9, created now, no backup.
qint16 DB_Setup_Sys_Table();

// Removes a half-built new file: closes Main_Database (Database_Path is left
// alone), deletes the file at path and its side files permanently, except
// the side files listed in keep (those that were there before the file was
// made), and reports the outcome.
void DB_Delete_Database(const QString &path, const QStringList &keep = {});

// Moves a database file that is no longer open, and then its side files, to
// the Trash, and reports the outcome. A missing file counts as deleted; a
// move that did not happen is reported as an error.
void DB_Delete_Database_File(const QString &path);

namespace bx::database {

// Module codes under which these procedures report.
inline constexpr const char *kModuleOpen = "gendbdf";
inline constexpr const char *kModuleServices = "gendbs";
inline constexpr const char *kModuleErrors = "gendbde";
inline constexpr const char *kModuleDelete = "gendbdef";

} // namespace bx::database
