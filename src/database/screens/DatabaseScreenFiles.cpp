/*
 * Puts checks around the engine's and the program's file operations for the database screens.
 * Opening and repairing first ask isForeignFile, so another program's file is turned away by its
 * header alone. Copying and repairing turn engine exceptions into a false result with the reason
 * in *failure, while opening and deleting report their own refusals. The file chooser is driven
 * through the global File_Request, filled before the modal screen and read after it.
 */
#include "database/screens/DatabaseScreenFiles.h"

#include "database/DatabaseServices.h"
#include "engine/Errors.h"
#include "engine/sql/DbError.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "shell/Globals.h"
#include "shell/screens/SelectFile.h"

#include <QFile>
#include <QFileInfo>

namespace bx::dbscreens {

namespace {

// The run-time's numbers for the failures of a deletion that is refused.
constexpr long kFileNotFound = 53;
constexpr long kFileAlreadyOpen = 55;
constexpr long kPathFileAccessError = 75;

// The engine's own report of an error about a file.
Pending_Error engineError(int number, const QString &path)
{
    const bx::DbError error = bx::engine::makeError(number, path);
    return {error.number, error.description};
}

void reportDeleteFailure(const QString &path, const Pending_Error &reason)
{
    Report_Error(0, QStringLiteral("Error trying to delete the database ") + path, 0,
                 QString::fromLatin1(bx::database::kModuleDelete), QString(), reason);
}

} // namespace


bool isForeignFile(const QString &path)
{
    // An empty file or a 40-byte text file is foreign, being readable but too short for a database
    // header. A missing file fails isFile and gives false.
    const QFileInfo info(path);
    return info.isFile() && info.isReadable() && !bx::engine::isProgramDatabase(path);
}

qint16 openDatabaseFile(const QString &path)
{
    if (isForeignFile(path)) {
        Report_Error(0, QStringLiteral("Could not open the database\r\n") + path, 16,
                     QString::fromLatin1(bx::database::kModuleServices), QString(),
                     engineError(bx::engine::err::UnrecognisedFormat, path));
        return bx::kFalse16;
    }
    // Missing and unreadable files arrive here too, and DB_Open_Database deals with them.
    return DB_Open_Database(path);
}

bool compactDatabaseFile(const QString &source, const QString &target, Pending_Error *failure)
{
    // The check for a workspace stands inside the try, so that its absence reaches the caller
    // through *failure like an error of the copying itself.
    try {
        if (!Main_Workspace)
            bx::engine::raise(bx::engine::err::WorkspaceCannotStart);
        Main_Workspace->compactDatabase(source, target);
        return true;
    } catch (const std::exception &error) {
        *failure = pendingError(error);
        return false;
    }
}

bool repairDatabaseFile(const QString &path, QString *damagedCopy, Pending_Error *failure)
{
    if (isForeignFile(path)) {
        *failure = engineError(bx::engine::err::UnrecognisedFormat, path);
        return false;
    }
    try {
        if (!Main_Workspace)
            bx::engine::raise(bx::engine::err::WorkspaceCannotStart);
        const bx::engine::RepairResult result = Main_Workspace->repairDatabase(path);
        // Damage that cannot be mended comes back as an outcome and not as an exception, so it is
        // turned into an error here. On failure *damagedCopy keeps its earlier value.
        if (result.outcome == bx::engine::RepairOutcome::BeyondRepair) {
            *failure = engineError(bx::engine::err::CorruptDatabase, path);
            return false;
        }
        *damagedCopy = result.damagedCopy;
        return true;
    } catch (const std::exception &error) {
        *failure = pendingError(error);
        return false;
    }
}

bool deleteDatabaseFile(const QString &path)
{
    const QFileInfo info(path);
    // exists follows links, so a link whose target is gone looks missing. Testing isSymLink as
    // well sends it to the access error below instead of "File not found".
    if (!info.exists() && !info.isSymLink()) {
        reportDeleteFailure(path, {kFileNotFound, QStringLiteral("File not found")});
        return false;
    }
    // A link, a folder or a device is no database file: moving it away would
    // take something else, or leave the database where it is.
    if (info.isSymLink() || !info.isFile()) {
        reportDeleteFailure(path, {kPathFileAccessError, QStringLiteral("Path/File access error")});
        return false;
    }
    // The caller must have closed the database first; one still open in the workspace is refused.
    if (Main_Workspace && Main_Workspace->database(path)) {
        reportDeleteFailure(path, {kFileAlreadyOpen, QStringLiteral("File already open")});
        return false;
    }
    DB_Delete_Database_File(path);
    // The answer comes from looking at the folder again, not from the deletion call.
    return !QFileInfo::exists(path);
}

QString chooseDatabaseFile(const QString &startPath, qint16 existingOnly, qint16 newOnly)
{
    // File_Request is shared by all askers, so the filters are cleared and each option used here
    // is set anew; otherwise choices of an earlier request would remain.
    File_Request.Filters.fill(File_Filter());
    File_Request.Start_Path = startPath;
    File_Request.Want_File = bx::kTrue16;
    File_Request.Existing_Only = existingOnly;
    File_Request.New_Only = newOnly;
    File_Request.Removable_Drives_Only = bx::kFalse16;
    File_Request.Removable_Dirs_Only = bx::kFalse16;
    File_Request.Filters[0] = {QStringLiteral("Database Files (*.mdb)"), QStringLiteral("*.mdb")};
    File_Request.Filters[1] = {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")};
    File_Request.Default_Ext = QStringLiteral("mdb");
    bx::forms::Screens::showModal(bx::forms::Screens::get<frm_Select_File>());
    if (File_Request.Cancelled == bx::kTrue16)
        return QString();
    return File_Request.Chosen_Path;
}

} // namespace bx::dbscreens
