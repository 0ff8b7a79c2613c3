#pragma once
#include <optional>
#include "engine/sql/DbError.h"

#include <QList>
#include <QString>

namespace bx::engine {

// The error numbers of the original engine that this layer raises. Callers
// test them by number (3022 duplicate key, 3265 not found, ...).
namespace err {
inline constexpr int ReservedError = 3000;        // an engine failure without a number of its own
inline constexpr int TableExists = 3010;
inline constexpr int ObjectExists = 3012;
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int DiskFull = 3026;
inline constexpr int ReadOnly = 3027;
inline constexpr int WorkspaceCannotStart = 3028;
inline constexpr int NoTransaction = 3034;
inline constexpr int DiskError = 3043;
inline constexpr int InvalidPath = 3044;
inline constexpr int FileInUse = 3045;
inline constexpr int CorruptDatabase = 3049;
inline constexpr int CannotOpenFile = 3051;
inline constexpr int NullInIndex = 3058;
inline constexpr int TooFewParameters = 3061;
inline constexpr int CannotExecuteSelect = 3065;
inline constexpr int UnknownName = 3070;
inline constexpr int SyntaxInExpression = 3075;
inline constexpr int InputTableNotFound = 3078;
inline constexpr int UndefinedFunction = 3085;
inline constexpr int SyntaxInFrom = 3131;
inline constexpr int InvalidBookmark = 3159;
inline constexpr int FieldTooSmall = 3163;
inline constexpr int RecordDeleted = 3167;
inline constexpr int RelatedRecordsExist = 3200;
inline constexpr int RelatedRecordRequired = 3201;
inline constexpr int DatabaseExists = 3204;
inline constexpr int InvalidOperation = 3219;
inline constexpr int NotSupported = 3251;
inline constexpr int Locked = 3260;
inline constexpr int ItemNotFound = 3265;
inline constexpr int NullInRequiredField = 3314;
inline constexpr int ValidationRule = 3317;
inline constexpr int UnrecognisedFormat = 3343;
inline constexpr int NumericOverflow = 3349;
inline constexpr int IndexExists = 3375;
inline constexpr int TableDoesNotExist = 3376;
inline constexpr int FieldExists = 3380;
inline constexpr int ObjectClosed = 3420;
inline constexpr int ConversionError = 3421;
inline constexpr int TypeMismatch = 3464;
} // namespace err

// The engine's own text for an error number; "|1" and "|2" in it are
// replaced by the arguments (a table, a file, a count).
DbError makeError(int number, const QString &arg1 = {}, const QString &arg2 = {});
[[noreturn]] void raise(int number, const QString &arg1 = {}, const QString &arg2 = {});

// The engine's error list as the original kept it: replaced by every failed
// call, left alone by successful ones; oldest first, the last one is the main one.
class ErrorList
{
public:
    const QList<DbError> &entries() const { return m_entries; }
    void replace(QList<DbError> entries) { m_entries = std::move(entries); }
    void clear() { m_entries.clear(); }

private:
    QList<DbError> m_entries;
};

// A failure reported by SQLite, before the engine has given it its number.
struct SqliteFailure
{
    int code = 0;        // extended result code
    QString message;
};

// The engine's number for a failure by SQLite's result code alone (the table
// and file it concerns named in the text), or nothing where only the
// failure's context can tell.
std::optional<DbError> errorForCode(const SqliteFailure &failure, const QString &table, const QString &file);
// The engine's number for a failure that no statement context explains better.
DbError fromSqlite(const SqliteFailure &failure);

// Runs one public call of the engine: an error leaving it replaces the error
// list before it goes on to the caller, always as a DbException.
template <class F>
decltype(auto) recording(ErrorList &errors, F &&call)
{
    try {
        return call();
    } catch (const DbException &e) {
        errors.replace({e.error()});
        throw;
    } catch (const SqliteFailure &failure) {
        const DbError error = fromSqlite(failure);
        errors.replace({error});
        throw DbException(error);
    }
}

} // namespace bx::engine
