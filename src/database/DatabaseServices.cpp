/*
 * Opens, checks, upgrades, closes and deletes the program's single database file, and reads and
 * writes the system row that records its schema version. DB_Open_Workspace has to succeed first,
 * because DB_Open_Database takes the workspace from Main_Workspace and stores the opened file in
 * Main_Database, from which the system row procedures run their stored queries. Database_Path is
 * set only once an open has passed its checks, and DB_Close_Database depends on it to find what to
 * close. Failures are caught inside the DB_ procedures and turned into a message and, where there
 * is a result, False.
 */
#include "database/DatabaseServices.h"

#include "database/DatabaseFiles.h"
#include "database/DatabaseSupport.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "shell/ErrorReport.h"
#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/Selection.h"

#include <QFile>
#include <QFileInfo>

// DB_Open_Database fills this before it applies the version rule, so after a refused open it still
// holds the row of the refused file.
Sys_Record_Type Sys_Record;

using namespace bx::database;

namespace {

using bx::kCrLf;

// Closes Main_Database after a failed or refused open; a second failure adds nothing to report.
void closeMainQuietly()
{
    // The pointer is dropped even when close throws, so later code sees no open database rather
    // than one half closed.
    if (Main_Database) {
        try {
            Main_Database->close();
        } catch (...) {
        }
    }
    Main_Database.reset();
}

// The program's run-time error numbers for what reading the system row can meet.
constexpr long kInvalidUseOfNull = 94;
constexpr long kOverflow = 6;
constexpr long kTypeMismatch = 13;
// A file the system could not remove (Path/File access error).
constexpr long kPathFileAccessError = 75;

// The version column converted to a byte: Null, a value that is no number
// and one outside 0..255 are run-time errors.
bool toVersionByte(const QVariant &value, quint8 *version, Pending_Error *error)
{
    // Null has to be tested before the conversion: toLongLong also fails on an invalid value,
    // which would then be reported as a type mismatch (13) instead of a Null error (94).
    if (!value.isValid() || value.isNull()) {
        *error = {kInvalidUseOfNull, QStringLiteral("Invalid use of Null")};
        return false;
    }
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok) {
        *error = {kTypeMismatch, QStringLiteral("Type mismatch")};
        return false;
    }
    // The range is checked before narrowing because quint8(256) would wrap to 0 and pass for a
    // very old schema version. On failure version keeps its previous value and only error is
    // filled.
    if (number < 0 || number > 255) {
        *error = {kOverflow, QStringLiteral("Overflow")};
        return false;
    }
    *version = quint8(number);
    return true;
}

// The zero date stands in for Null, so the record's dates need no separate Null flag.
QDateTime dateOrZero(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toDateTime() : bx::zeroDate();
}

// Deletes one file for good; a missing file is no failure.
bool removeFile(const QString &path, Pending_Error *error)
{
    QFile file(path);
    // QFile::exists follows links, so a link whose target is gone looks missing. The second test
    // catches it, and the link itself is then removed.
    if (!file.exists() && !QFileInfo(path).isSymLink())
        return true;
    if (file.remove())
        return true;
    *error = {kPathFileAccessError, file.errorString()};
    return false;
}

} // namespace

namespace bx::database {

// Call this inside a try block: the raised engine error then reaches the caller's handler and is
// reported there, instead of a null pointer being dereferenced.
engine::Database &mainDatabaseOrRaise()
{
    if (!Main_Database)
        engine::raise(engine::err::ObjectClosed);
    return *Main_Database;
}

engine::Workspace &mainWorkspaceOrRaise()
{
    if (!Main_Workspace)
        engine::raise(engine::err::WorkspaceCannotStart);
    return *Main_Workspace;
}

// Does nothing without a workspace. Exceptions are swallowed so that a failing rollback can't
// replace the error the caller is already handling.
void rollbackQuietly()
{
    try {
        if (Main_Workspace)
            Main_Workspace->rollbackTransaction();
    } catch (...) {
    }
}


} // namespace bx::database

void DB_Open_Workspace()
{
    // Only WorkspaceCannotStart on the first attempt leads to a second one. Any other error, or a
    // second failure of the same kind, goes straight to the stop box and requests the quit.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
            return;
        } catch (const std::exception &error) {
            const Pending_Error pending = pendingError(error);
            if (pending.number == bx::engine::err::WorkspaceCannotStart && attempt == 1)
                continue;
            Run_Flags.Quit_Requested = bx::kTrue16;
            // Shown directly under the platform's own title, and not logged: it ends the program at once.
            bx::forms::messageBox(QStringLiteral("Couldnot create a workspace - aborting") + kCrLf
                                      + QString::number(pending.number) + QLatin1Char(' ')
                                      + pending.description,
                                  bx::forms::MsgStop, QString());
            return;
        }
    }
}

qint16 DB_Open_Database(const QString &path)
{
    bool opened = false;
    try {
        // Fetching the workspace inside the try block turns a missing one into a reported failure,
        // and lets the later openDatabase call use Main_Workspace directly.
        const auto open = mainWorkspaceOrRaise().databases();
        if (!open.isEmpty()) {
            const QString openName = open.first()->name();
            // The file is already in use, so this returns without rereading Sys_Record or
            // resetting the selection.
            if (sameDatabaseFile(openName, path))
                return bx::kTrue16;
            Report_Error(300007,
                         QStringLiteral("There is already a database open - ") + openName + kCrLf
                             + QStringLiteral("Couldn't open ") + path,
                         bx::forms::MsgStop, kModuleOpen, QString());
            return bx::kFalse16;
        }

        Main_Database = Main_Workspace->openDatabase(path);
        // Set only after openDatabase has returned, so the handler below closes Main_Database only
        // if this call opened it.
        opened = true;

        // Main_Database must be assigned by now, since the read goes through it. The read has
        // already reported its own failure, so only the closing is left to do.
        if (!DB_Read_Sys_Table(Sys_Record)) {
            closeMainQuietly();
            return bx::kFalse16;
        }

        // With schema version 9 as the current one, a file marked 10 is refused here, one marked 8
        // goes on to the upgrade question below, and one marked 9 skips both branches.
        if (Sys_Record.DB_Type > kCurrentSchemaVersion) {
            Report_Error(300007,
                         QStringLiteral("This program cannot use this database version. ") + kCrLf
                             + QStringLiteral("Please contact your Supplier for a more ")
                             + QStringLiteral(" recent version of the software.") + kCrLf
                             + QStringLiteral("Couldn't open ") + path,
                         bx::forms::MsgStop, kModuleOpen, QString());
            closeMainQuietly();
            return bx::kFalse16;
        }

        if (Sys_Record.DB_Type < kCurrentSchemaVersion) {
            bx::showBox(
                QStringLiteral("This database is an old version. ") + kCrLf + kCrLf
                    + QStringLiteral("It can be upgraded, but you should ")
                    + QStringLiteral("take a backup of it first, just in case!") + kCrLf
                    + QStringLiteral("Do you want it upgraded?"),
                bx::forms::MsgQuestionYesNo);
            // showBox leaves the answer in the shared Msg_Reply, so it must be read before another
            // box is shown. Any answer but Yes closes the file without upgrading it.
            if (Msg_Reply != bx::forms::ReplyYes) {
                closeMainQuietly();
                return bx::kFalse16;
            }
            if (DB_Upgrade_Database(path, Sys_Record.DB_Type) != bx::kTrue16) {
                closeMainQuietly();
                return bx::kFalse16;
            }
            // The row was read before the upgrade, so the copy in memory is brought into line here
            // without a second read.
            Sys_Record.DB_Type = kCurrentSchemaVersion;
        }

        // Set last, after every check. The failure paths above use closeMainQuietly because
        // DB_Close_Database returns at once while this path is empty.
        Database_Path = path;
        Glob_Reset_Selection();
        return bx::kTrue16;
    } catch (const std::exception &error) {
        // Whatever failed after the file was opened, it does not stay open.
        if (opened)
            closeMainQuietly();
        Report_Error(0, QStringLiteral("Could not open the database") + kCrLf + path, bx::forms::MsgStop,
                     kModuleServices, QString(), pendingError(error));
        return bx::kFalse16;
    }
}

void DB_Close_Database()
{
    if (Database_Path.isEmpty() || !Main_Workspace)
        return;
    try {
        if (Main_Workspace->databases().isEmpty())
            return;
        Main_Workspace->idle();
        if (Main_Database)
            Main_Database->close();
        Main_Database.reset();
        // The bound data controls' own connections to the same file.
        const auto remaining = Main_Workspace->databases();
        // The loop runs over a list taken before any of these closes, last entry first.
        // Database_Path must still be set here, as it decides which connections belong to the
        // file.
        for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
            if (sameDatabaseFile(remaining.at(i)->name(), Database_Path))
                remaining.at(i)->close();
        }
        Main_Workspace->idle();
        // Cleared only when every close succeeded. After an exception the path stays, so a later
        // call isn't turned away by the empty-path test.
        Database_Path.clear();
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Could not close the database"), bx::forms::MsgOk, kModuleServices,
                     QString(), pendingError(error));
    }
}

// The fields are written straight into the caller's record one after another, so its contents
// count as a complete row only when the result is True.
qint16 DB_Read_Sys_Table(Sys_Record_Type &record)
{
    try {
        auto rows = mainDatabaseOrRaise().openRecordset(
            QStringLiteral("Qry_Select_Sys"), bx::engine::RecordsetType::Snapshot, bx::engine::option::ForwardOnly);
        // An empty table resets record to its defaults, so no values from an earlier file remain
        // in it.
        if (rows->eof()) {
            record = Sys_Record_Type{};
            rows->close();
            Report_Error(300007,
                         QStringLiteral("The System Table has been deleted, so this ")
                             + QStringLiteral("database cannot be used. "),
                         bx::forms::MsgStop, kModuleOpen, QString());
            return bx::kFalse16;
        }
        Pending_Error conversion;
        if (!toVersionByte(rows->value(QStringLiteral("s_DB_Type")), &record.DB_Type, &conversion)) {
            rows->close();
            Report_Error(0, QStringLiteral("Unexpected error reading Sys table."), bx::forms::MsgStop,
                         kModuleErrors, QString(), conversion);
            return bx::kFalse16;
        }
        record.Creation_Date = dateOrZero(rows->value(QStringLiteral("s_Creation_Date")));
        record.Backup_Date = dateOrZero(rows->value(QStringLiteral("s_Backup_Date")));
        const QVariant file = rows->value(QStringLiteral("s_Backup_filename"));
        record.Backup_Filename = file.isNull() ? QString() : file.toString();
        rows->close();
        return bx::kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error reading Sys table."), bx::forms::MsgStop, kModuleErrors,
                     QString(), pendingError(error));
        return bx::kFalse16;
    }
}

// Only the two backup values are passed to the stored query; the version and creation date in
// record are not used.
qint16 DB_Update_Sys_Backup(const Sys_Record_Type &record)
{
    try {
        bx::engine::QueryDef query = mainDatabaseOrRaise().queryDef(QStringLiteral("Qry_Update_Sys"));
        query.setParameter(QStringLiteral("ss_Backup_Date"), record.Backup_Date);
        query.setParameter(QStringLiteral("ss_Backup_Filename"), record.Backup_Filename);
        query.execute(bx::engine::option::FailOnError | bx::engine::option::Consistent);
        return bx::kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Could not update sys table"), bx::forms::MsgStop, kModuleOpen, QString(),
                     pendingError(error));
        return bx::kFalse16;
    }
}

// Main_Database must already be open and contain Qry_Insert_Sys, because the row is inserted
// through that stored query.
qint16 DB_Setup_Sys_Table()
{
    try {
        bx::engine::QueryDef query = mainDatabaseOrRaise().queryDef(QStringLiteral("Qry_Insert_Sys"));
        query.setParameter(QStringLiteral("ss_DB_Type"), kCurrentSchemaVersion);
        query.setParameter(QStringLiteral("ss_Creation_Date"), bx::localNow());
        query.setParameter(QStringLiteral("ss_Backup_Date"), bx::zeroDate());
        query.setParameter(QStringLiteral("ss_Backup_Filename"), QString(""));
        query.execute(bx::engine::option::FailOnError | bx::engine::option::Consistent);
        return bx::kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Could not set up sys table"), bx::forms::MsgStop, kModuleOpen, QString(),
                     pendingError(error));
        return bx::kFalse16;
    }
}

void DB_Delete_Database(const QString &path, const QStringList &keep)
{
    // The connection is closed before its file and side files are removed.
    closeMainQuietly();

    bool failed = false;
    Pending_Error error;
    if (!removeFile(path, &error)) {
        failed = true;
        Report_Error(0, QStringLiteral("Error trying to delete the database ") + path, bx::forms::MsgOk,
                     kModuleDelete, QString(), error);
    }

    bool sideFailed = false;
    Pending_Error sideError;
    for (const QString &file : existingSideFiles(path)) {
        // Paths are compared as exact strings, so the entries of keep must be spelled as
        // existingSideFiles gives them for the same path.
        if (keep.contains(file))
            continue;
        Pending_Error thisError;
        // A failure doesn't stop the loop, and only the first error is kept. If the second and
        // third files both fail, both are tried but the box shows the second one's error.
        if (!removeFile(file, &thisError) && !sideFailed) {
            sideFailed = true;
            sideError = thisError;
        }
    }
    if (sideFailed) {
        failed = true;
        Report_Error(0, QStringLiteral("Error trying to delete the database ldb ") + path, bx::forms::MsgOk,
                     kModuleDelete, QString(), sideError);
    }

    // The success message needs both steps to have worked; a leftover side file alone suppresses
    // it.
    if (!failed)
        Report_Error(0, QStringLiteral("The database ") + path + QStringLiteral(" has been deleted."),
                     bx::forms::MsgInformation, kModuleDelete, QString());
}

void DB_Delete_Database_File(const QString &path)
{
    Pending_Error error;
    if (Shell_Delete_Files({path}, &error) == bx::kTrue16)
        Report_Error(0, QStringLiteral("The database ") + path + QStringLiteral(" has been deleted."),
                     bx::forms::MsgInformation, kModuleDelete, QString());
    else
        Report_Error(0, QStringLiteral("Error trying to delete the database ") + path, bx::forms::MsgOk,
                     kModuleDelete, QString(), error);

    // Side files are handled whatever happened to the main file, so a success message for the
    // database can be followed by an error about its side files.
    Pending_Error sideError;
    if (Shell_Delete_Files(existingSideFiles(path), &sideError) != bx::kTrue16)
        Report_Error(0, QStringLiteral("Error trying to delete the database ldb ") + path, bx::forms::MsgOk,
                     kModuleDelete, QString(), sideError);
}
