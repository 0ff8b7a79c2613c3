#pragma once
#include "engine/sql/Values.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// The parsed form of one statement of the dialect. The parser fills the
// syntax; the binder fills the members marked "bound" (names resolved
// against the catalog, types), which the emitter then reads.
namespace bx::sql::ast {

struct Select;

enum class ExprKind {
    Null,
    Number,     // value: qint64 or double
    String,     // value: QString
    Date,       // value: double serial
    Boolean,    // True / False: value -1 / 0
    Now,        // NOW, Now()
    Name,       // a column or parameter: qualifier.name or name
    Unary,      // op "-", "+" or "NOT"
    Binary,     // op: + - * / \ MOD ^ & = <> < > <= >= AND OR
    Function,   // name(args), aggregates included; countStar for Count(*)
    Between,    // args: value, low, high
    InList,     // args: value, items...
    InSelect,   // args: value; select
    Exists,     // select
    Subquery,   // select (a single value)
    IsNull,     // args: value (negated: IS NOT NULL)
    Like,       // args: value, pattern
};

// How a Name was resolved.
enum class Resolution { Unresolved, Column, Parameter };

struct Expr
{
    ExprKind kind = ExprKind::Null;
    int position = 0;          // span in the statement text, for messages
    int end = 0;
    QString op;                // Unary/Binary operator, upper case
    QString name;              // Name: the name; Function: as written
    QString qualifier;         // Name: table or alias as written, empty when none
    QVariant value;
    bool negated = false;      // NOT BETWEEN, NOT IN, IS NOT NULL, NOT LIKE
    bool countStar = false;
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Select> select;
    int depth = 1;             // of the tree below, against runaway recursion

    // bound
    DataType type = DataType::Unknown;
    Resolution resolution = Resolution::Unresolved;
    int scopeUp = 0;           // Column: 0 its own select, 1 the enclosing one, ...
    int source = -1;           // Column: index into that select's sources
    int column = -1;           // Column: index into the source's columns
    int parameter = -1;        // Parameter: index into the statement's parameters
    bool aggregate = false;    // Function: Sum, Count, ...
};
using ExprPtr = std::unique_ptr<Expr>;

enum class JoinType { Inner, Left, Right };

// One entry of a FROM list: a table or stored query, a derived table
// "(SELECT ...) AS x", or a join of two entries.
struct FromItem
{
    enum class Kind { Named, Derived, Join };
    Kind kind = Kind::Named;
    int position = 0;
    QString name;              // Named: as written
    QString alias;             // as written, empty when none
    std::unique_ptr<Select> derived;   // Derived; also a stored query once bound
    JoinType join = JoinType::Inner;
    std::unique_ptr<FromItem> left, right;
    ExprPtr on;

    // bound
    int source = -1;           // Named/Derived: index into the select's sources
};
using FromItemPtr = std::unique_ptr<FromItem>;

// A column that a source offers.
struct SourceColumn
{
    QString name;
    DataType type = DataType::Unknown;
    int size = 0;
    QString originTable;       // base table and column it shows, empty for an expression
    QString originColumn;
};

// A table, stored query or derived table named in a FROM list (bound).
struct Source
{
    QString name;              // how the statement refers to it: the alias, else the name as written
    QString sqlName;           // its alias in the emitted SQL, unique in the statement
    QString table;             // the stored table name for a base table, else empty
    std::vector<SourceColumn> columns;
    FromItem *item = nullptr;
};

struct SelectItem
{
    ExprPtr expr;              // null for * and q.*
    QString alias;             // as written after AS, empty when none
    bool star = false;
    QString starQualifier;     // q of q.*
    int position = 0;
};

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
};

// One result column after * is expanded (bound).
struct OutputColumn
{
    Expr *expr = nullptr;      // the select item's expression, or null for a column of *
    int source = -1;           // a column of *: the source and its column
    int column = -1;
    QString name;              // the name the original engine gives it
    bool explicitName = false; // given by AS
    DataType type = DataType::Unknown;
    int size = 0;
    QString originTable, originColumn;
};

struct Select
{
    int position = 0;
    bool distinct = false;
    bool distinctRow = false;  // DISTINCTROW: distinct rows of the tables whose fields are selected
    ExprPtr top;               // TOP n
    std::vector<SelectItem> items;
    std::vector<FromItemPtr> from;     // comma-separated entries
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::vector<OrderItem> orderBy;

    // bound
    std::vector<Source> sources;
    std::vector<OutputColumn> outputs;
};

struct ParameterDecl
{
    QString name;
    DataType type = DataType::Unknown;
    int position = 0;
};

struct Insert
{
    QString table;             // as written
    int position = 0;
    QStringList columns;       // as written; empty when no column list
    std::vector<ExprPtr> values;       // VALUES (...)
    std::unique_ptr<Select> select;    // or INSERT INTO t SELECT ...
};

struct Assignment
{
    ExprPtr target;            // a Name
    ExprPtr value;
};

struct Update
{
    Select scope;              // its from and where; no items
    std::vector<Assignment> assignments;
};

struct Delete
{
    QString targetQualifier;   // t of DELETE t.*, empty otherwise
    Select scope;              // its from and where
};

// --- data definition ---

struct ConstraintDef
{
    enum class Kind { PrimaryKey, Unique, ForeignKey, NotNull };
    Kind kind = Kind::PrimaryKey;
    QString name;              // empty when not named
    QStringList columns;       // empty for a constraint of one column definition
    QString referencedTable;
    QStringList referencedColumns;
};

struct ColumnDef
{
    QString name;
    DataType type = DataType::Unknown;
    int size = 0;
    bool notNull = false;
    std::vector<ConstraintDef> constraints;
};

struct CreateTable
{
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<ConstraintDef> constraints;
};

struct CreateIndex
{
    enum class With { None, Primary, DisallowNull, IgnoreNull };
    QString name;
    QString table;
    bool unique = false;
    QStringList columns;
    QList<bool> descending;
    With with = With::None;
};

struct AlterTable
{
    enum class Action { AddColumn, AddConstraint, DropConstraint, DropColumn };
    QString table;
    Action action = Action::AddColumn;
    ColumnDef column;          // AddColumn
    ConstraintDef constraint;  // AddConstraint
    QString name;              // DropConstraint, DropColumn
};

struct Drop
{
    bool index = false;        // DROP INDEX name ON table, else DROP TABLE name
    QString name;
    QString table;
};

struct Statement
{
    enum class Kind { Select, Insert, Update, Delete, CreateTable, CreateIndex, AlterTable, Drop };
    Kind kind = Kind::Select;
    std::vector<ParameterDecl> parameters;
    std::unique_ptr<Select> select;
    std::unique_ptr<Insert> insert;
    std::unique_ptr<Update> update;
    std::unique_ptr<Delete> del;
    std::unique_ptr<CreateTable> createTable;
    std::unique_ptr<CreateIndex> createIndex;
    std::unique_ptr<AlterTable> alterTable;
    std::unique_ptr<Drop> drop;
};

} // namespace bx::sql::ast
