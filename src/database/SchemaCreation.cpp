/*
 * Runs the statements of the schema description against a newly made file. The general tables come
 * first and the invoice tables after them, all inside one transaction; the stored queries and the
 * system row follow once it is committed. Main_Database is shared state: it points to the new file
 * during the work and is set back to the earlier database at each return.
 */
#include "database/SchemaCreation.h"

#include "database/DatabaseFiles.h"
#include "database/DatabaseServices.h"
#include "database/DatabaseSupport.h"
#include "database/Schema.h"
#include "database/catalogue/Catalogue.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

using namespace bx::database;

namespace {

// The general sort order files are created with (English, code page 1252); our engine
// compares text without regard to case whatever the setting.
const QString kCollatingOrder = QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0");

} // namespace

// Walks the shared table list in order and uses the current schema version, even when an upgrade
// step to version 4 calls it. It begins and ends no transaction, so the caller has to roll back
// when a label comes back.
QString DB_Create_Invoice_Tables()
{
    for (const Table &table : schemaTables()) {
        if (!table.invoiceTable)
            continue;
        for (const LabelledStatement &statement : tableStatements(table)) {
            try {
                mainDatabaseOrRaise().execute(statement.sql, kFailOnErrorConsistent);
            } catch (const std::exception &error) {
                const Pending_Error pending = pendingError(error);
                // Moves on to the next statement of the same table, not to the next table, so the
                // indexes of a table that exists are still attempted.
                if (pending.number == bx::engine::err::TableExists)
                    continue;
                Report_Error(0, QStringLiteral("Cannot create invoice tables "), bx::forms::MsgStop, kModuleErrors,
                             QString(), pending);
                return statement.label;
            }
        }
    }
    return {};
}

qint16 DB_Create_Database(const QString &path)
{
    // The database open before the call, given back at every way out.
    const std::shared_ptr<bx::engine::Database> previous = Main_Database;
    // Side files already there belong to someone else: a clean-up leaves them.
    const QStringList sideFilesBefore = existingSideFiles(path);

    // Kept apart from the later failures: no file has been made by this call yet, so nothing is
    // deleted here.
    try {
        Main_Database = mainWorkspaceOrRaise().createDatabase(path, kCollatingOrder);
    } catch (const std::exception &error) {
        Main_Database = previous;
        Report_Error(0, QStringLiteral("Cannot create this database "), bx::forms::MsgStop, kModuleErrors, QString(),
                     pendingError(error));
        return bx::kFalse16;
    }

    // Used once the new file exists. The list taken at the start tells the deletion which side
    // files were there before.
    auto giveUp = [&] {
        DB_Delete_Database(path, sideFilesBefore);
        Main_Database = previous;
        return bx::kFalse16;
    };

    // Declared outside the try block so that the handler can still name the statement that failed.
    QString label;
    try {
        Main_Workspace->beginTransaction();
        for (const Table &table : schemaTables()) {
            if (table.invoiceTable)
                continue;
            for (const LabelledStatement &statement : tableStatements(table)) {
                label = statement.label;
                mainDatabaseOrRaise().execute(statement.sql, kFailOnErrorConsistent);
            }
        }
        // Runs within the open transaction, after the general tables its foreign keys refer to. On
        // failure it returns a label instead of throwing, so the rollback has to be done here.
        label = DB_Create_Invoice_Tables();
        if (!label.isEmpty()) {
            Report_Error(0, QStringLiteral("Cannot create database table ") + label, bx::forms::MsgStop,
                         kModuleErrors, QString());
            rollbackQuietly();
            return giveUp();
        }
        Main_Workspace->commitTransaction();
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Cannot create database table ") + label, bx::forms::MsgStop, kModuleErrors,
                     QString(), pendingError(error));
        rollbackQuietly();
        return giveUp();
    }

    // The tables are committed by now, so a rollback could not undo them; giving up removes the
    // whole file.
    if (DB_Create_Queries() != bx::kTrue16 || DB_Setup_Sys_Table() != bx::kTrue16) {
        Report_Error(0, QStringLiteral("Cannot create database ") + path, bx::forms::MsgStop, kModuleErrors,
                     QString());
        return giveUp();
    }

    try {
        Main_Database->close();
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Cannot create database ") + path, bx::forms::MsgStop, kModuleErrors,
                     QString(), pendingError(error));
        return giveUp();
    }
    Main_Database = previous;
    Report_Error(300000, QStringLiteral("The database ") + path + QStringLiteral(" has been created."),
                 bx::forms::MsgInformation, kModuleDelete, QString());
    return bx::kTrue16;
}
