/*
 * Turns error numbers and SQLite failures into the engine's errors, each a number with its
 * finished text. makeError() fills a text template, and raise() throws the result as a
 * DbException. errorForCode() chooses a number from SQLite's result code alone and gives nothing
 * when that code is not enough. fromSqlite() builds on it and always yields an error, which
 * recording() relies on when a raw SqliteFailure leaves a public call.
 */
#include "engine/Errors.h"

#include <QHash>
#include <sqlite3.h>

namespace bx::engine {

namespace {

// The templates by error number. "|1" and "|2" mark where makeError() puts its arguments, so a
// text that gains or loses a marker must be matched by the calls that raise its number.
const QHash<int, QString> &texts()
{
    // Built on the first call and shared from then on; callers get a const reference and only read
    // it.
    static const QHash<int, QString> table = {
        {err::ReservedError, "|1"},
        {err::TableExists, "Table '|1' already exists."},
        {err::ObjectExists, "Object '|1' already exists."},
        {err::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit."},
        {err::NoCurrentRecord, "No current record."},
        {err::DuplicateKey,
         "The changes you requested to the table were not successful because they would create "
         "duplicate values in the index, primary key, or relationship. Change the data in the field "
         "or fields that contain duplicate data, remove the index, or redefine the index to permit "
         "duplicate entries and try again."},
        {err::FileNotFound, "Could not find file '|1'."},
        {err::DiskFull, "Not enough space on disk."},
        {err::ReadOnly, "Cannot update. Database or object is read-only."},
        {err::WorkspaceCannotStart, "Cannot start your application. The workgroup information file "
                                    "is missing or opened exclusively by another user."},
        {err::NoTransaction, "You tried to commit or rollback a transaction without first beginning a transaction."},
        {err::DiskError, "Disk or network error."},
        {err::InvalidPath, "'|1' isn't a valid path. Make sure that the path name is spelled correctly "
                           "and that you are connected to the server on which the file resides."},
        {err::FileInUse, "Could not use '|1'; file already in use."},
        {err::CorruptDatabase, "Cannot open database '|1'. It may not be a database that your "
                               "application recognizes, or the file may be corrupt."},
        {err::CannotOpenFile, "The database engine cannot open the file '|1'. It is already opened "
                              "exclusively by another user, or you need permission to view its data."},
        {err::NullInIndex, "Index or primary key cannot contain a Null value."},
        {err::TooFewParameters, "Too few parameters. Expected |1."},
        {err::CannotExecuteSelect, "Cannot execute a select query."},
        {err::UnknownName, "The database engine does not recognize '|1' as a valid field name or expression."},
        {err::SyntaxInExpression, "Syntax error (missing operator) in query expression '|1'."},
        {err::InputTableNotFound, "The database engine cannot find the input table or query '|1'. "
                                  "Make sure it exists and that its name is spelled correctly."},
        {err::UndefinedFunction, "Undefined function '|1' in expression."},
        {err::SyntaxInFrom, "Syntax error in FROM clause."},
        {err::InvalidBookmark, "Not a valid bookmark."},
        {err::FieldTooSmall, "The field is too small to accept the amount of data you attempted to add. "
                             "Try inserting or pasting less data."},
        {err::RecordDeleted, "Record is deleted."},
        {err::RelatedRecordsExist, "The record cannot be deleted or changed because table '|1' includes related records."},
        {err::RelatedRecordRequired, "You cannot add or change a record because a related record is required in table '|1'."},
        {err::DatabaseExists, "Database already exists."},
        {err::InvalidOperation, "Invalid operation."},
        {err::NotSupported, "Operation is not supported for this type of object."},
        {err::Locked, "Couldn't update; currently locked by another session on this machine."},
        {err::ItemNotFound, "Item not found in this collection."},
        {err::NullInRequiredField, "The field '|1' cannot contain a Null value because the Required "
                                   "property for this field is set to True. Enter a value in this field."},
        {err::ValidationRule, "One or more values are prohibited by the validation rule '|1' set for '|2'. "
                              "Enter a value that the expression for this field can accept."},
        {err::UnrecognisedFormat, "Unrecognized database format '|1'."},
        {err::NumericOverflow, "Numeric field overflow."},
        {err::IndexExists, "Table '|1' already has an index named '|2'."},
        {err::TableDoesNotExist, "Table '|1' does not exist."},
        {err::FieldExists, "Field '|1' already exists in table '|2'."},
        {err::ObjectClosed, "Object invalid or no longer set."},
        {err::ConversionError, "Data type conversion error."},
        {err::TypeMismatch, "Data type mismatch in criteria expression."},
    };
    return table;
}

} // namespace

// Builds an error from its template: 3375 with "Orders" and "ByDate" gives "Table 'Orders' already
// has an index named 'ByDate'." An argument whose marker is not in the template is ignored, and an
// omitted one leaves an empty string in its place.
DbError makeError(int number, const QString &arg1, const QString &arg2)
{
    // A number without a template falls back to "|1", so its text is simply the first argument,
    // the same as for ReservedError.
    QString text = texts().value(number, QStringLiteral("|1"));
    text.replace(QLatin1String("|1"), arg1);
    text.replace(QLatin1String("|2"), arg2);
    return DbError{number, text};
}

std::optional<DbError> errorForCode(const SqliteFailure &failure, const QString &table, const QString &file)
{
    // The low byte of an extended result code is its primary code: SQLITE_CONSTRAINT_UNIQUE, 2067,
    // masks to 19, which is SQLITE_CONSTRAINT. Without the mask the extended codes would miss
    // their cases.
    switch (failure.code & 0xff) {
    // Constraints of all kinds end here as 3317, with SQLite's message in the place of the rule. A
    // caller that wants a duplicate key or a missing related record told apart has to do so before
    // it falls back on this function.
    case SQLITE_CONSTRAINT:
        return makeError(err::ValidationRule, failure.message, table);
    // BUSY is a conflict with another connection, LOCKED one within the same connection or a
    // shared cache; callers see 3260 for both.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return makeError(err::Locked);
    case SQLITE_READONLY:
        return makeError(err::ReadOnly);
    case SQLITE_FULL:
        return makeError(err::DiskFull);
    case SQLITE_IOERR:
        return makeError(err::DiskError);
    case SQLITE_CORRUPT:
        return makeError(err::CorruptDatabase, file);
    // Kept apart from SQLITE_CORRUPT: here the file is not recognised as a database at all, there
    // a database has damaged content.
    case SQLITE_NOTADB:
        return makeError(err::UnrecognisedFormat, file);
    case SQLITE_TOOBIG:
        return makeError(err::FieldTooSmall);
    case SQLITE_MISMATCH:
        return makeError(err::TypeMismatch);
    // Covers the generic SQLITE_ERROR among others, which SQLite reports for things as different
    // as a syntax error and a missing table.
    default:
        return std::nullopt;
    }
}

// No table or file is known at this point, so the table stays empty and SQLite's message stands
// where a file name would. Codes without a number of their own become 3000 with the message as the
// whole text.
DbError fromSqlite(const SqliteFailure &failure)
{
    return errorForCode(failure, QString(), failure.message).value_or(makeError(err::ReservedError, failure.message));
}

// Does not return, and callers depend on that: they test for a bad state, call this, and go on
// without an else branch.
void raise(int number, const QString &arg1, const QString &arg2)
{
    throw DbException(makeError(number, arg1, arg2));
}

} // namespace bx::engine
