#pragma once
#include "engine/sql/DbError.h"
#include "engine/sql/Values.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

struct sqlite3;

namespace bx::sql {

// A column as the engine declares it.
struct ColumnInfo
{
    QString name;
    DataType type = DataType::Unknown;
    int size = 0;          // characters for Text, 0 otherwise
    bool required = false; // NOT NULL
};

struct TableInfo
{
    QString name;          // as stored
    QList<ColumnInfo> columns;
    QStringList primaryKey;
};

// What the translator may ask of the open database. Names are matched
// without regard to case.
class Catalog
{
public:
    virtual ~Catalog() = default;
    virtual std::optional<TableInfo> table(const QString &name) const = 0;
    // The dialect text of a stored query, so that a statement naming it as a source inlines it.
    virtual std::optional<QString> storedQuery(const QString &name) const = 0;
};

// Reads one table's declaration from a connection (the declared types that
// the DDL emitter writes carry the engine's types and sizes).
std::optional<TableInfo> readTable(sqlite3 *db, const QString &name);

struct Parameter
{
    QString name;          // as declared
    DataType type = DataType::Unknown;
};

// What one "?" placeholder of the emitted SQL is bound to, in order.
struct Binding
{
    enum class Kind { Parameter, Constant, Now };
    Kind kind = Kind::Constant;
    int parameter = -1;    // index into Translation::parameters for Kind::Parameter
    QVariant constant;     // for Kind::Constant (text, number, date constants are bound, never pasted)
};

enum class StatementKind { Select, Insert, Update, Delete, DataDefinition };

struct Translation
{
    StatementKind kind = StatementKind::Select;
    // The SQLite text. For data definition it may be several statements, run
    // in order inside one savepoint; placeholders only occur in DML/select.
    QStringList statements;
    std::vector<Binding> bindings;          // for statements[0]
    std::vector<Parameter> parameters;      // declared in PARAMETERS, in order
    QStringList columnNames;                // a select's result columns, as the original names them
    std::vector<DataType> columnTypes;      // the same length, Unknown where not known
    QString targetTable;                    // insert/update/delete/DDL target, as stored
};

// Translates one statement of the engine's dialect. Throws DbException with
// the original engine's numbers (syntax errors, unknown tables or columns,
// anything outside the dialect such as ATTACH, PRAGMA or two statements).
Translation translate(const QString &text, const Catalog &catalog);

// Registers the dialect's functions and the case-insensitive text collation
// (named in kTextCollation) on a connection. Every connection gets both.
void registerDialect(sqlite3 *db);
inline constexpr const char *kTextCollation = "BX_NOCASE";

// CHECK constraints that the DDL emitter writes are named with these
// prefixes, so that the engine can number a refusal as the original did.
inline constexpr const char *kCheckTooLong = "bxlen_";      // text over its size: 3163
inline constexpr const char *kCheckRange = "bxrange_";      // number out of its type's range: 3349? chosen by the engine
inline constexpr const char *kCheckYesNo = "bxbool_";       // Yes/No other than -1/0

} // namespace bx::sql
