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

struct ForeignKeyInfo
{
    QString name;                  // the constraint's name
    QStringList columns;
    QString referencedTable;
    QStringList referencedColumns; // empty: the referenced table's primary key
};

// An index as the original engine lists it: unique constraints are unique
// indexes named as the constraint, and the primary key is listed too.
struct IndexInfo
{
    QString name;
    QStringList columns;
    QList<bool> descending;        // per column
    bool primary = false;          // the primary key (named as its constraint)
    bool unique = false;
    bool ignoreNulls = false;      // WITH IGNORE NULL: rows with Null are left out
    bool disallowNulls = false;    // WITH DISALLOW NULL (and every primary key): Null refused
};

struct TableInfo
{
    QString name;          // as stored
    QList<ColumnInfo> columns;
    QStringList primaryKey;
    QString primaryKeyName;            // empty when the key was declared without a name
    QList<ForeignKeyInfo> foreignKeys;
    QList<IndexInfo> indexes;          // the primary key's included

    const ColumnInfo *column(const QString &name) const;    // without regard to case
    const IndexInfo *index(const QString &name) const;
};

// What the translator may ask of the open database. Names are matched
// without regard to case. table() should give what readTable() reads (the
// indexes and foreign keys included): data definition that SQLite cannot do
// in place rebuilds the table from it. After data definition has run, the
// engine must forget what it cached of that table.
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
// Tables whose names begin "sqlite_" are never found.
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
    QVariant constant;     // for Kind::Constant (text, number, date constants are bound, never pasted):
                           // QString, qlonglong or double; a date constant is its serial (double)
};

enum class StatementKind { Select, Insert, Update, Delete, DataDefinition };

// The base-table column that a result column shows unchanged; empty for an
// expression. A dynaset writes a changed value back through it.
struct ColumnOrigin
{
    QString table;         // as stored
    QString column;        // as stored
};

struct Translation
{
    StatementKind kind = StatementKind::Select;
    // The SQLite text. For data definition it may be several statements, run
    // in order inside one savepoint, each stepped until SQLITE_DONE (a check
    // among them fails with a dialect error, see dialectError()); placeholders
    // only occur in DML/select.
    QStringList statements;
    // Placeholders are plain "?": bindings[i] is bound to the (i+1)-th of statements[0].
    // Every Kind::Now binding of one statement gets the same value.
    std::vector<Binding> bindings;          // for statements[0]
    std::vector<Parameter> parameters;      // declared in PARAMETERS, in order (then those of
                                            // stored queries inlined as sources)
    QStringList columnNames;                // a select's result columns, as the original names them
    std::vector<DataType> columnTypes;      // the same length, Unknown where not known
    std::vector<ColumnOrigin> columnOrigins;    // the same length
    QString targetTable;                    // insert/update/delete/DDL target, as stored
                                            // (CREATE TABLE: the new name as written)
    // DDL that SQLite cannot do in place: targetTable is made anew and its rows
    // copied back, with foreign keys deferred meanwhile (the statements switch
    // them on and off again). When one of these statements fails, roll the
    // savepoint back and then run "PRAGMA defer_foreign_keys = OFF": the pragma
    // is not undone by a rollback inside an outer transaction.
    bool rebuildsTable = false;
};

// Translates one statement of the engine's dialect. Throws DbException with
// the original engine's numbers (syntax errors, unknown tables or columns,
// anything outside the dialect such as ATTACH, PRAGMA or two statements).
// Data definition is checked against the catalog: 3010 table exists, 3375
// index exists (on that table), 3380 field exists, 3265 / 3371 / 3376 not found.
Translation translate(const QString &text, const Catalog &catalog);

// A criterion of the dialect (a find-first or filter text such as
// "day_off = #01/15/2024#") translated into an SQLite condition over a row
// with the given columns, each written as its quoted name ("Day_Off").
// Placeholders are numbered from firstPlaceholder on; constants are bound.
// Throws DbException 3077 for a syntax error, 3061 for an unknown name.
struct Criterion
{
    QString sql;
    std::vector<Binding> bindings;          // bindings[i] is "?<firstPlaceholder + i>"
};
Criterion translateCriterion(const QString &criterion, const QList<ColumnInfo> &columns,
                             int firstPlaceholder = 1);

// Registers the dialect's functions and the case-insensitive text collation
// (named in kTextCollation) on a connection. Every connection gets both.
// It also turns off SQLite's reading of "text" as a string where a name is
// expected, since the emitted SQL quotes every name.
void registerDialect(sqlite3 *db);
inline constexpr const char *kTextCollation = "BX_NOCASE";

// A failure raised by one of the dialect's functions while a statement runs
// (a text that cannot be converted, division by zero, a rebuild's check)
// carries its engine number in SQLite's error text; this reads it back.
// Nullopt for any other SQLite error text.
std::optional<DbError> dialectError(const QString &sqliteMessage);

// CHECK constraints that the DDL emitter writes are named with these
// prefixes, so that the engine can number a refusal as the original did.
inline constexpr const char *kCheckTooLong = "bxlen_";      // text over its size: 3163
inline constexpr const char *kCheckRange = "bxrange_";      // number out of its type's range: 3349? chosen by the engine
inline constexpr const char *kCheckYesNo = "bxbool_";       // Yes/No other than -1/0
inline constexpr const char *kCheckNotNull = "bxnn_";       // Null in a primary key or an index
                                                            // WITH DISALLOW NULL: 3058

} // namespace bx::sql
