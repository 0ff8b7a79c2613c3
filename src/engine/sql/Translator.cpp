/*
 * Turns one statement of the dialect into SQLite text with its bindings. translate() parses the
 * text, hands data definition to translateDataDefinition(), and otherwise binds the statement,
 * emits it and puts the bindings in text order. translateCriterion() takes the same parse, bind
 * and emit path for a lone condition over given columns, but keeps numbered placeholders.
 * dialectError() works in the other direction, reading an engine error number out of an SQLite
 * message.
 */
#include "engine/sql/Translator.h"

#include "engine/sql/Binder.h"
#include "engine/sql/DataDefinition.h"
#include "engine/sql/Emitter.h"
#include "engine/sql/Errors.h"
#include "engine/sql/Parser.h"

namespace bx::sql {

using namespace ast;

namespace {

bool equalNames(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Refuses names beginning "sqlite_" before asking the catalog, so SQLite's own tables are never a
// target. The caller picks the error number, because a missing output table and a missing input
// are reported differently.
TableInfo baseTable(const Catalog &catalog, const QString &name, int error)
{
    if (!name.startsWith(u"sqlite_", Qt::CaseInsensitive)) {
        if (auto table = catalog.table(name))
            return *table;
    }
    throw DbException(errors::make(error, name));
}

// Fills three lists in step, so one index serves a result column's name, type and origin.
void describeOutputs(const Select &select, Translation &t)
{
    for (const OutputColumn &out : select.outputs) {
        t.columnNames << out.name;
        t.columnTypes.push_back(out.type);
        t.columnOrigins.push_back(ColumnOrigin{out.originTable, out.originColumn});
    }
}

// The table an UPDATE changes: the one its SET columns belong to (one only).
const Source &updateTarget(const Update &update)
{
    const Source *target = nullptr;
    for (const Assignment &a : update.assignments) {
        const Source *source = Binder::sourceOf(update.scope, *a.target);
        // Sources are compared by address, so two uses of the same table in a join count as
        // different targets. A source with an empty table name has no base table to write to.
        if (!source || source->table.isEmpty() || (target && target != source))
            throw DbException(errors::make(errors::NotUpdatable));
        target = source;
    }
    // Dereferencing is valid only if the UPDATE has at least one assignment.
    return *target;
}

// The table a DELETE empties: the one named by DELETE t.*, else its only source.
const Source &deleteTarget(const Delete &del)
{
    const std::vector<Source> &sources = del.scope.sources;
    const Source *target = nullptr;
    if (!del.targetQualifier.isEmpty()) {
        for (const Source &source : sources) {
            if (equalNames(source.name, del.targetQualifier))
                target = &source;
        }
        if (!target)
            throw DbException(errors::make(errors::SpecifyDeleteTable));
    } else {
        // With several sources and no qualifier, the table to delete from would be ambiguous.
        if (sources.size() != 1)
            throw DbException(errors::make(errors::SpecifyDeleteTable));
        target = &sources.front();
    }
    if (target->table.isEmpty())
        throw DbException(errors::make(errors::CouldNotDelete));
    return *target;
}

// The emitter numbers its placeholders ("?7") in the order it binds them,
// which is not always the order they stand in the text. SQLite prepares
// thousands of numbered placeholders in a time that grows with their square,
// so the text gets plain "?" and the bindings the order of the text.
QString inTextOrder(const QString &sql, std::vector<Binding> &bindings)
{
    // For a = ?2 AND b = ?1 with bindings x, y the text becomes a = ? AND b = ? and the bindings
    // y, x. Bindings are copied, not moved, so a number that occurs twice gets its value twice.
    std::vector<Binding> ordered;
    ordered.reserve(bindings.size());
    QString text;
    text.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Inside quotes a question mark is part of a name or string and must be copied as it is.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();   // a doubled quote closes and opens again
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'?' && i + 1 < sql.size() && sql.at(i + 1).isDigit()) {
            qsizetype end = i + 1;
            while (end < sql.size() && sql.at(end).isDigit())
                ++end;
            ordered.push_back(bindings.at(size_t(sql.mid(i + 1, end - i - 1).toLongLong() - 1)));
            text += u'?';
            // The loop's own ++i then lands on the first character after the digits.
            i = end - 1;
            continue;
        }
        text += c;
    }
    bindings = std::move(ordered);
    return text;
}

} // namespace

Translation translate(const QString &text, const Catalog &catalog)
{
    Statement statement = Parser(text).parseStatement();
    // Data definition leaves here, before any binding, and returns its own Translation.
    switch (statement.kind) {
    case Statement::Kind::CreateTable:
    case Statement::Kind::CreateIndex:
    case Statement::Kind::AlterTable:
    case Statement::Kind::Drop:
        return translateDataDefinition(statement, catalog);
    default:
        break;
    }

    Translation t;
    Binder binder(catalog, t.parameters);
    // Target lookup, output description and emission all work on the statement bound here, so this
    // must come first.
    binder.bind(statement);
    Emitter emitter;
    QString sql;
    switch (statement.kind) {
    case Statement::Kind::Select:
        t.kind = StatementKind::Select;
        sql = emitter.select(*statement.select);
        describeOutputs(*statement.select, t);
        break;
    case Statement::Kind::Insert: {
        t.kind = StatementKind::Insert;
        const TableInfo target = baseTable(catalog, statement.insert->table, errors::CannotFindOutputTable);
        sql = emitter.insert(*statement.insert, target);
        // Takes the catalog's spelling of the name, not the one written in the statement.
        t.targetTable = target.name;
        break;
    }
    case Statement::Kind::Update: {
        t.kind = StatementKind::Update;
        const Source &source = updateTarget(*statement.update);
        const TableInfo target = baseTable(catalog, source.table, errors::CannotFindInput);
        sql = emitter.update(*statement.update, target, source);
        t.targetTable = target.name;
        break;
    }
    case Statement::Kind::Delete: {
        t.kind = StatementKind::Delete;
        const Source &source = deleteTarget(*statement.del);
        const TableInfo target = baseTable(catalog, source.table, errors::CannotFindInput);
        sql = emitter.del(*statement.del, target, source);
        t.targetTable = target.name;
        break;
    }
    default:
        break;
    }
    // The bindings are complete only once the emitter has run. They are moved into t first,
    // because inTextOrder() reorders them in place.
    t.bindings = std::move(emitter.bindings());
    t.statements << inTextOrder(sql, t.bindings);
    return t;
}

Criterion translateCriterion(const QString &criterion, const QList<ColumnInfo> &columns, int firstPlaceholder)
{
    ExprPtr e = Parser(criterion).parseCriterion();
    // The row is presented as a Select with a single unnamed source, so that names in the
    // criterion resolve as they would in a query.
    Select scope;
    Source row;
    for (const ColumnInfo &c : columns)
        row.columns.push_back(SourceColumn{c.name, c.type, c.size, {}, {}});
    scope.sources.push_back(std::move(row));

    // A criterion names only the row's columns: no table is in reach.
    class NoTables final : public Catalog
    {
    public:
        std::optional<TableInfo> table(const QString &) const override { return std::nullopt; }
        std::optional<QString> storedQuery(const QString &) const override { return std::nullopt; }
    } noTables;
    std::vector<Parameter> parameters;
    Binder binder(noTables, parameters);
    binder.bindCriterion(*e, scope);
    // The numbers are kept in the text, unlike in translate(), so a caller can place the condition
    // beside placeholders of its own that end before firstPlaceholder.
    Emitter emitter(firstPlaceholder);
    Criterion result;
    result.sql = emitter.criterion(*e, scope);
    result.bindings = std::move(emitter.bindings());
    return result;
}

std::optional<DbError> dialectError(const QString &sqliteMessage)
{
    // "bx<number>: <text>", as the dialect's functions raise them.
    if (!sqliteMessage.startsWith(u"bx"))
        return std::nullopt;
    const int colon = int(sqliteMessage.indexOf(u':'));
    // Position 3 is the earliest that leaves a digit between "bx" and the colon; a missing colon
    // gives -1 and fails here too. For "bx3163: too long" the colon is at 6 and the number is the
    // four characters from position 2.
    if (colon < 3)
        return std::nullopt;
    bool ok = false;
    const int number = sqliteMessage.mid(2, colon - 2).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return DbError{number, sqliteMessage.mid(colon + 1).trimmed()};
}

} // namespace bx::sql
