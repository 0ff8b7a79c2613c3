#pragma once
#include "engine/Transaction.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

// What every data operation does the same way: counts, statements and stored
// queries on Main_Database, and the boxes and reports it shows. Private to the
// data operations.
namespace bx::dataops {

using bx::pendingError;   // the error in flight, as Report_Error takes it

inline constexpr const char *kModule = "gendbde";
using bx::kCrLf;

// The first row's value of the column (a "count(*) AS count" statement read
// forward only), Null counting 0; nullopt when the statement yields no row.
std::optional<qint32> readCount(const QString &sql, const QString &column = QStringLiteral("count"));
// The same, a statement that yields no row being an error (3021, no current record).
qint32 requireCount(const QString &sql, const QString &column = QStringLiteral("count"));

// Runs one statement with fail-on-error (or the options given); the number of rows it affected.
int runSql(const QString &sql, int options);
int runSql(const QString &sql);

// Runs a stored query with its parameters set by name; the number of rows it affected.
using Parameters = std::vector<std::pair<QString, QVariant>>;
int runStoredQuery(const QString &name, const Parameters &parameters, int options);

// Rolls back the level an operation opened, when it got that far, after its
// failure has been reported: errors of this rollback are passed over.
void rollBackQuietly(std::optional<engine::ScopedTransaction> &transaction);

// A date as the dialect's fixed literal, "#mm/dd/yyyy#", whatever the locale.
QString dateLiteral(const QDate &date);

// A Yes/No question with the question icon; true on Yes.
bool askYesNo(const QString &text);

} // namespace bx::dataops
