#pragma once
#include "engine/sql/Values.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The one description of the database schema: every table, column, key,
// constraint and index, with the schema version in which each arrived.
// Creation, the upgrade steps and the schema checks of the tests are all
// made from it, so they cannot drift apart.
namespace bx::database {

inline constexpr int kCurrentSchemaVersion = 9;

struct Column
{
    QString name;           // as the creation statement writes it
    DataType type = DataType::Text;
    int size = 0;           // characters for TEXT(n); 0 for plain TEXT and other types
    int since = 1;
};

struct Constraint
{
    enum class Kind { PrimaryKey, Unique, ForeignKey };
    Kind kind = Kind::Unique;
    QString name;
    QStringList columns;
    QString refTable;       // foreign keys only
    QStringList refColumns; // foreign keys only
    int since = 1;
};

struct Index
{
    enum class Nulls { Disallow, Ignore };
    QString name;
    QStringList columns;
    Nulls nulls = Nulls::Disallow;
    int since = 1;
    QString label;          // the statement's label, empty: the table's label
};

struct Table
{
    QString name;
    QString label;          // names the creation statement in a failure report
    int since = 1;
    bool invoiceTable = false; // made by DB_Create_Invoice_Tables (since version 4)
    QList<Column> columns;
    QList<Constraint> constraints;
    QList<Index> indexes;   // created right after the table, in this order

    const Column *column(const QString &name) const;       // ignores case
    const Constraint *constraint(const QString &name) const;
    const Index *index(const QString &name) const;
};

// Every table in creation order: tables 1 to 13, then the invoice and work
// tables in the order DB_Create_Invoice_Tables makes them.
const QList<Table> &schemaTables();
const Table &schemaTable(const QString &name);  // ignores case; the name must exist

// One labelled dialect statement.
struct LabelledStatement
{
    QString label;
    QString sql;
};

// The dialect type word of a column ("COUNTER", "TEXT(10)", "BIT", ...).
QString typeWord(const Column &column);

// CREATE TABLE for the table as it stood at the given version (columns and
// constraints that had arrived by then), constraints as named table constraints.
QString createTableStatement(const Table &table, int version = kCurrentSchemaVersion);
QString createIndexStatement(const Table &table, const Index &index);

// The table's statement followed by its indexes, for the given version; empty
// when the table had not arrived yet.
QList<LabelledStatement> tableStatements(const Table &table, int version = kCurrentSchemaVersion);

// ALTER TABLE ... ADD COLUMN for a column of the description, with its
// foreign key when one names that column alone. The column is written as
// `spelling` (an upgrade may spell a name in another letter case).
QString addColumnStatement(const Table &table, const QString &spelling);
QString addConstraintStatement(const Table &table, const Constraint &constraint);
QString dropConstraintStatement(const Table &table, const QString &constraintName);

} // namespace bx::database
