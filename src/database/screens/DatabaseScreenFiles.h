#pragma once
#include "shell/ErrorReport.h"

#include <QString>
#include <QtGlobal>
#include <exception>

// What the database change and maintenance screens do to database files,
// in one place: opening a file only when it is one of ours, copying without
// ever touching a file that we did not make, and deleting only a database file.
namespace bx::dbscreens {

using bx::pendingError;   // the error in flight, as Report_Error takes it

// Module code of the reports that these screens show.
inline constexpr const char *kModuleScreens = "fdbcntrl";

// True when path names a file that can be read and is not a database that
// this program made (another program's file, or no database at all). A
// missing or unreadable file is not "foreign": opening it fails on its own.
bool isForeignFile(const QString &path);

// DB_Open_Database, but a foreign file is refused before anything touches
// it (the engine would otherwise write to it while finding out), with the
// report that the opening gives for a file that is no database.
qint16 openDatabaseFile(const QString &path);

// Compacts the closed file source into the new file target: written to a
// temporary file beside target, synced, and given its name without replacing
// anything. On failure only that temporary file is gone, and false comes
// back with the error in *failure.
bool compactDatabaseFile(const QString &source, const QString &target, Pending_Error *failure);

// Checks the closed file path and, when it is damaged, rebuilds it: into a
// temporary file, checked in its turn, that then takes the file's place, the
// damaged original kept beside it (its name in *damagedCopy). A foreign file,
// or one too damaged to rebuild, is left exactly as it was and false comes
// back with the reason in *failure.
bool repairDatabaseFile(const QString &path, QString *damagedCopy, Pending_Error *failure);

// Moves a database file and its side files to the Trash (DB_Delete_Database_File),
// but only an existing regular file on which nothing is open; anything else
// is reported as "Error trying to delete the database " + path. True when the
// file is gone from its folder.
bool deleteDatabaseFile(const QString &path);

// Asks the file chooser for a database file, starting at startPath: an
// existing file, a new one, or either. The chosen full path, or a null
// QString when the user cancelled.
QString chooseDatabaseFile(const QString &startPath, qint16 existingOnly, qint16 newOnly);

} // namespace bx::dbscreens
