/*
 * Writes SQLite SQL from statement trees whose names and types are already resolved. Literals,
 * parameters and the clock become numbered placeholders, and their bindings gather in m_bindings
 * in the same order. A statement pushes its scope on m_scopes before it emits expressions and pops
 * it afterwards, because columns are found by their distance from the top of that stack.
 * Expressions run through raw(), reached by value() where -1/0 is wanted and by condition() where
 * SQLite's own truth will do. The SQL relies on the bx_ functions and the BX_NOCASE collation
 * being registered on the connection.
 */
#include "engine/sql/Emitter.h"

#include "engine/sql/Binder.h"
#include "engine/sql/Errors.h"

#include <set>

namespace bx::sql {

using namespace ast;

namespace {

// The leading space lets this be appended straight to an operand.
const QString kCollate = QStringLiteral(" COLLATE \"BX_NOCASE\"");
// The copy of the target table that an UPDATE or DELETE over joins reads, with its rowid.
const QString kRowId = QStringLiteral("\"bx_rowid\"");
// Alias of the table being changed in a joined UPDATE. The copy in the FROM list keeps the
// source's own alias, so the two need different names.
const QString kTarget = QStringLiteral("\"bx_target\"");

// Walks the arguments but not e.select, so an aggregate inside a subquery does not make the
// enclosing select an aggregated one.
bool hasAggregate(const Expr &e)
{
    if (e.kind == ExprKind::Function && e.aggregate)
        return true;
    for (const ExprPtr &arg : e.args) {
        if (hasAggregate(*arg))
            return true;
    }
    return false;
}

// The sources of this select whose columns an expression names.
void namedSources(const Expr &e, std::set<int> &sources)
{
    // A scopeUp above 0 means a column of an enclosing select, whose source index would be
    // meaningless here.
    if (e.kind == ExprKind::Name && e.resolution == Resolution::Column && e.scopeUp == 0)
        sources.insert(e.source);
    for (const ExprPtr &arg : e.args)
        namedSources(*arg, sources);
}

// + of numbers (or dates), or -: the arithmetic that a flat chain writes.
bool isNumberSum(const Expr &e)
{
    if (e.kind != ExprKind::Binary)
        return false;
    // A minus counts whatever its operand types are, but a plus may also join text. The ones
    // refused here end in binary() as || or bx_add.
    if (e.op == u"-")
        return true;
    const auto number = [](DataType t) { return types::isNumeric(t) || t == DataType::DateTime; };
    return e.op == u"+" && number(e.args[0]->type) && number(e.args[1]->type);
}

// A stored column already has its collation and its stored form, so callers can skip steps that a
// computed value needs.
bool isPlainColumn(const Expr &e)
{
    return e.kind == ExprKind::Name && e.resolution == Resolution::Column;
}

bool hasOuterJoin(const FromItem &item)
{
    if (item.kind != FromItem::Kind::Join)
        return false;
    return item.join != JoinType::Inner || hasOuterJoin(*item.left) || hasOuterJoin(*item.right);
}

} // namespace

// Doubling the inner quotes keeps the name one identifier: a"b becomes "a""b".
QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Same doubling for a text literal: it's becomes 'it''s'.
QString quoteText(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// The number is written out, so placeholders may stand in the SQL in another order than they were
// made. With m_first at 1, the third binding gets ?3 wherever its text lands. selectBody() needs
// this: it emits the sort keys after the FROM part but may place them before it.
QString Emitter::bind(Binding binding)
{
    m_bindings.push_back(std::move(binding));
    return u'?' + QString::number(m_first + int(m_bindings.size()) - 1);
}

QString Emitter::constant(const QVariant &value)
{
    Binding b;
    b.kind = Binding::Kind::Constant;
    b.constant = value;
    return bind(std::move(b));
}

// --- statements ---

QString Emitter::select(const Select &select)
{
    return selectBody(select, nullptr);
}

// When targets is given it must hold one type for each output, in output order, and the items are
// converted for those columns. Without it the values go out as they are. The scope stays pushed
// until the whole text is built, since the list, the clauses and the sort keys name the same
// sources.
QString Emitter::selectBody(const Select &select, const std::vector<DataType> *targets)
{
    m_scopes.push_back(&select);
    // DISTINCTROW: one row for each combination of rows of the tables whose
    // fields are selected (a join to another table adds no duplicates). A
    // source that is no table has no row identity: its rows count by value.
    bool aggregated = !select.groupBy.empty() || (select.having && hasAggregate(*select.having));
    std::set<int> fieldSources;
    for (const OutputColumn &out : select.outputs) {
        if (out.expr) {
            aggregated = aggregated || hasAggregate(*out.expr);
            namedSources(*out.expr, fieldSources);
        } else {
            fieldSources.insert(out.source);
        }
    }
    QStringList rowGroups;
    bool distinct = select.distinct;
    // An aggregated select already has one row for each group, and outputs that name no source, as
    // in SELECT DISTINCTROW 1, have no rowid to group by.
    if (select.distinctRow && !aggregated && !fieldSources.empty()) {
        for (int index : fieldSources) {
            const Source &source = select.sources[size_t(index)];
            if (source.table.isEmpty()) {
                // One source without a table switches the whole select to plain DISTINCT, so the
                // rowids gathered so far must go or a GROUP BY would be written as well.
                rowGroups.clear();
                distinct = true;
                break;
            }
            // Grouping by rowid fixes the row of each named source, so its fields are the same
            // throughout a group. A customer joined to three orders comes out once when the list
            // names customer fields only.
            rowGroups << quoteName(source.sqlName) + QStringLiteral(".rowid");
        }
    }
    // TOP n of an ordered select keeps every row equal to the n-th in that
    // order: the rows are ranked, and the outer select keeps ranks up to n.
    const bool topWithTies = select.top && !select.orderBy.empty() && !distinct;
    // With keys 10, 9, 9, 8 the ranks are 1, 2, 2, 4, so TOP 2 keeps three rows. DISTINCT is left
    // out because the rank would sit in the inner list and take part in the comparison; such a
    // select gets a LIMIT instead.
    QString list;
    for (size_t i = 0; i < select.outputs.size(); ++i) {
        const OutputColumn &out = select.outputs[i];
        if (i > 0)
            list += QStringLiteral(", ");
        QString item;
        if (out.expr) {
            item = value(*out.expr);
            // A computed text keeps the text collation, so DISTINCT and an enclosing
            // query compare it without regard to case as they would a column.
            if (!isPlainColumn(*out.expr) && types::mayBeText(out.type))
                item += kCollate;
        } else {
            // An output without an expression is a source column given by its two indexes.
            const Source &source = select.sources[size_t(out.source)];
            item = quoteName(source.sqlName) + u'.' + quoteName(source.columns[size_t(out.column)].name);
        }
        if (targets)
            item = convertForColumn(item, out.expr, out.type, (*targets)[i]);
        // The name is needed further out: the ranked form below and enclosing queries refer to the
        // item by it.
        list += item + QStringLiteral(" AS ") + quoteName(out.name);
    }
    QString rest;
    if (!select.from.empty())
        rest += QStringLiteral(" FROM ") + fromList(select.from, select);
    if (select.where)
        rest += QStringLiteral(" WHERE ") + condition(*select.where);
    if (!select.groupBy.empty()) {
        rest += QStringLiteral(" GROUP BY ");
        for (size_t i = 0; i < select.groupBy.size(); ++i) {
            if (i > 0)
                rest += QStringLiteral(", ");
            rest += collated(*select.groupBy[i]);
        }
    } else if (!rowGroups.isEmpty()) {
        // Reached only without a GROUP BY of the select's own, as rowGroups stays empty for
        // aggregated selects.
        rest += QStringLiteral(" GROUP BY ") + rowGroups.join(QStringLiteral(", "));
    }
    if (select.having)
        rest += QStringLiteral(" HAVING ") + condition(*select.having);
    QString keys;
    for (size_t i = 0; i < select.orderBy.size(); ++i) {
        if (i > 0)
            keys += QStringLiteral(", ");
        const Expr &key = *select.orderBy[i].expr;
        // ORDER BY 2: the second result column, written out again.
        const qint64 position = key.kind == ExprKind::Number && key.value.typeId() == QMetaType::LongLong
            ? key.value.toLongLong()
            : 0;
        // Emitting the number itself would give a bound constant, which SQLite sorts by as an
        // equal value for every row and not as a column position. A number outside the list, such
        // as 0, takes the other branch and so has no effect on the order.
        if (position >= 1 && position <= qint64(select.outputs.size())) {
            const OutputColumn &out = select.outputs[size_t(position - 1)];
            if (out.expr) {
                keys += collated(*out.expr);
            } else {
                const Source &source = select.sources[size_t(out.source)];
                keys += quoteName(source.sqlName) + u'.' + quoteName(source.columns[size_t(out.column)].name);
                if (types::mayBeText(out.type))
                    keys += kCollate;
            }
        } else {
            keys += collated(key);
        }
        if (select.orderBy[i].descending)
            keys += QStringLiteral(" DESC");
    }
    const QString head = distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    QString sql;
    if (topWithTies) {
        // The outer select lists the output names one by one so that bx_rank does not show up in
        // the result. Ordering by the rank restores the order of the keys, since the rank grows
        // along them.
        QStringList names;
        for (const OutputColumn &out : select.outputs)
            names << quoteName(out.name);
        sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + head + list
            + QStringLiteral(", rank() OVER (ORDER BY ") + keys + QStringLiteral(") AS bx_rank") + rest
            + QStringLiteral(") WHERE bx_rank <= ") + constant(select.top->value) + QStringLiteral(" ORDER BY bx_rank");
    } else {
        sql = head + list + rest;
        if (!keys.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + keys;
        // Serves TOP without ORDER BY and TOP with DISTINCT; here exactly n rows are the most that
        // come back, ties or not.
        if (select.top)
            sql += QStringLiteral(" LIMIT ") + constant(select.top->value);
    }
    m_scopes.pop_back();
    return sql;
}

QString Emitter::fromList(const std::vector<FromItemPtr> &from, const Select &select)
{
    QString sql;
    for (size_t i = 0; i < from.size(); ++i) {
        // The first item has nothing before it and needs no parentheses. In A, B LEFT JOIN C the
        // second item is written as (B LEFT JOIN C), so that A is not drawn into the left side of
        // the join.
        if (i == 0) {
            sql += fromItem(*from[i], select);
            continue;
        }
        // After a comma SQLite would join an outer join to everything before it.
        const bool group = hasOuterJoin(*from[i]);
        sql += QStringLiteral(", ");
        sql += group ? u'(' + fromItem(*from[i], select) + u')' : fromItem(*from[i], select);
    }
    return sql;
}

QString Emitter::fromItem(const FromItem &item, const Select &select)
{
    if (item.kind == FromItem::Kind::Join) {
        // Indexed by the value of JoinType, so the words must keep the order of its enumerators.
        static const char *const words[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN "};
        QString sql = fromItem(*item.left, select);
        sql += QLatin1String(words[int(item.join)]);
        // SQLite joins from left to right, so a join on the left can be written flat, while one on
        // the right needs parentheses to keep its grouping.
        if (item.right->kind == FromItem::Kind::Join)
            sql += u'(' + fromItem(*item.right, select) + u')';
        else
            sql += fromItem(*item.right, select);
        sql += QStringLiteral(" ON ") + condition(*item.on);
        return sql;
    }
    const Source &source = select.sources[size_t(item.source)];
    // Compares addresses, not names. The same table may appear twice in the join, and only the
    // source that is being changed gets the wrapper. The Source handed to update() or del() must
    // therefore be the element of the scope's own list and not a copy. The wrapper hands the rowid
    // out under a name that the outer statement can use.
    if (&source == m_wrapRowId) {
        return QStringLiteral("(SELECT rowid AS ") + kRowId + QStringLiteral(", * FROM ")
            + quoteName(source.table) + QStringLiteral(") AS ") + quoteName(source.sqlName);
    }
    if (item.derived)
        return subquery(*item.derived) + QStringLiteral(" AS ") + quoteName(source.sqlName);
    return quoteName(source.table) + QStringLiteral(" AS ") + quoteName(source.sqlName);
}

// The rowid wrapper belongs to the FROM list of the statement being changed, so it is switched off
// for the nested select and put back afterwards, as the rest of that list may still need it.
QString Emitter::subquery(const Select &select)
{
    const auto saved = m_wrapRowId;
    m_wrapRowId = nullptr;
    const QString sql = u'(' + selectBody(select, nullptr) + u')';
    m_wrapRowId = saved;
    return sql;
}

QString Emitter::insert(const Insert &insert, const TableInfo &target)
{
    // The target columns: as listed, else matched to the select's result names
    // (or, when the select names none itself, taken in order).
    QStringList columns;
    std::vector<DataType> types;
    // Grows columns and types together, so types[i] is the type of columns[i]. It stores the
    // table's own spelling of the name and refuses unknown names and a name that comes twice in
    // any case.
    auto addColumn = [&](const QString &name) {
        const ColumnInfo *column = target.column(name);
        if (!column)
            throw DbException(errors::make(errors::UnknownInsertField, name));
        for (const QString &c : std::as_const(columns)) {
            if (c.compare(column->name, Qt::CaseInsensitive) == 0)
                throw DbException(errors::make(errors::SyntaxInInsert));
        }
        columns << column->name;
        types.push_back(column->type);
    };
    const size_t count = insert.select ? insert.select->outputs.size() : insert.values.size();
    if (!insert.columns.isEmpty()) {
        if (size_t(insert.columns.size()) != count)
            throw DbException(errors::make(errors::SyntaxInInsert));
        for (const QString &name : insert.columns)
            addColumn(name);
    } else if (insert.select) {
        bool allMatch = true, anyAlias = false;
        for (const OutputColumn &out : insert.select->outputs) {
            allMatch = allMatch && target.column(out.name);
            anyAlias = anyAlias || out.explicitName;
        }
        // Matching by name lets SELECT b, a fill b and a whatever their order in the table. One
        // explicit alias is enough to choose this way, and then an output name that the table
        // lacks is an error. Otherwise the outputs fill the table's first columns by position.
        if (allMatch || anyAlias) {
            for (const OutputColumn &out : insert.select->outputs)
                addColumn(out.name);
        } else {
            if (count > size_t(target.columns.size()))
                throw DbException(errors::make(errors::SyntaxInInsert));
            for (size_t i = 0; i < count; ++i)
                addColumn(target.columns[qsizetype(i)].name);
        }
    } else {
        // Fewer values than columns are accepted: the columns left over are not named in the
        // INSERT, so SQLite gives them their defaults.
        if (count > size_t(target.columns.size()))
            throw DbException(errors::make(errors::SyntaxInInsert));
        for (size_t i = 0; i < count; ++i)
            addColumn(target.columns[qsizetype(i)].name);
    }

    QString sql = QStringLiteral("INSERT INTO ") + quoteName(target.name) + QStringLiteral(" (");
    for (qsizetype i = 0; i < columns.size(); ++i)
        sql += (i > 0 ? QStringLiteral(", ") : QString()) + quoteName(columns[i]);
    sql += QStringLiteral(") ");
    if (insert.select)
        return sql + selectBody(*insert.select, &types);
    // VALUES has no sources of its own, but its expressions still get a level on the scope stack.
    // The stack holds a pointer to this local, so it has to be popped before the return.
    Select empty;
    m_scopes.push_back(&empty);
    sql += QStringLiteral("VALUES (");
    for (size_t i = 0; i < insert.values.size(); ++i) {
        const Expr &v = *insert.values[i];
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += convertForColumn(value(v), &v, v.type, types[i]);
    }
    m_scopes.pop_back();
    return sql + u')';
}

// UPDATE over one table changes it in place; over joins it changes the rows
// of its target that the join (with a copy of the target carrying its rowid) yields.
QString Emitter::update(const Update &update, const TableInfo &target, const Source &targetSource)
{
    // Reads the first FROM item unchecked, so the scope must have at least one.
    const bool joined = update.scope.from.size() > 1 || update.scope.from.front()->kind != FromItem::Kind::Named;
    m_scopes.push_back(&update.scope);
    QString sql = QStringLiteral("UPDATE ") + quoteName(target.name) + QStringLiteral(" AS ")
        + (joined ? kTarget : quoteName(targetSource.sqlName)) + QStringLiteral(" SET ");
    for (size_t i = 0; i < update.assignments.size(); ++i) {
        const Assignment &a = update.assignments[i];
        // The assignment gives an index into the source's columns; the table is then asked by
        // name, because the stored type decides the conversion.
        const ColumnInfo *column = target.column(targetSource.columns[size_t(a.target->column)].name);
        if (i > 0)
            sql += QStringLiteral(", ");
        // SQLite wants the column on the left of the assignment unqualified. In the joined form
        // the value on the right reads the target's fields from the copy, which carries the
        // source's alias.
        sql += quoteName(column->name) + QStringLiteral(" = ")
            + convertForColumn(value(*a.value), a.value.get(), a.value->type, column->type);
    }
    if (joined) {
        // Set just while the FROM list is written, so that fromItem() wraps the target there and
        // nowhere else.
        m_wrapRowId = &targetSource;
        sql += QStringLiteral(" FROM ") + fromList(update.scope.from, update.scope);
        m_wrapRowId = nullptr;
        // Ties the row being changed to its copy in the join. When the join yields several rows
        // for one target row, SQLite applies only one of them.
        sql += QStringLiteral(" WHERE ") + kTarget + QStringLiteral(".rowid = ")
            + quoteName(targetSource.sqlName) + u'.' + kRowId;
        // condition() puts AND and OR in parentheses, so the user's filter can follow this AND
        // without changing its meaning.
        if (update.scope.where)
            sql += QStringLiteral(" AND ") + condition(*update.scope.where);
    } else if (update.scope.where) {
        sql += QStringLiteral(" WHERE ") + condition(*update.scope.where);
    }
    m_scopes.pop_back();
    return sql;
}

QString Emitter::del(const Delete &del, const TableInfo &target, const Source &targetSource)
{
    const bool joined = del.scope.from.size() > 1 || del.scope.from.front()->kind != FromItem::Kind::Named;
    m_scopes.push_back(&del.scope);
    QString sql = QStringLiteral("DELETE FROM ") + quoteName(target.name);
    if (joined) {
        m_wrapRowId = &targetSource;
        // SQLite's DELETE takes no join, so the joined rows are reduced to a list of target
        // rowids. A rowid that the join yields more than once does no harm in an IN list.
        sql += QStringLiteral(" WHERE rowid IN (SELECT ") + quoteName(targetSource.sqlName) + u'.' + kRowId
            + QStringLiteral(" FROM ") + fromList(del.scope.from, del.scope);
        m_wrapRowId = nullptr;
        if (del.scope.where)
            sql += QStringLiteral(" WHERE ") + condition(*del.scope.where);
        sql += u')';
    } else {
        sql += QStringLiteral(" AS ") + quoteName(targetSource.sqlName);
        if (del.scope.where)
            sql += QStringLiteral(" WHERE ") + condition(*del.scope.where);
    }
    m_scopes.pop_back();
    return sql;
}

// Emits a lone condition against a scope of the caller's. Sources with an empty sqlName give bare
// column names, see columnRef().
QString Emitter::criterion(const Expr &criterion, const Select &scope)
{
    m_scopes.push_back(&scope);
    const QString sql = condition(criterion);
    m_scopes.pop_back();
    return sql;
}

// Wraps SQL that is already emitted in the conversion its target column needs. A null value
// pointer is allowed and means that only the types are known, so the shortcuts for plain columns
// do not apply.
QString Emitter::convertForColumn(const QString &sql, const Expr *value, DataType valueType, DataType target)
{
    const bool column = value && isPlainColumn(*value);
    const bool null = value && value->kind == ExprKind::Null;
    // A Null bound for a Boolean column is stored as 0; elsewhere it stays NULL.
    if (null)
        return target == DataType::Boolean ? QStringLiteral("0") : sql;
    switch (target) {
    case DataType::Currency:
        // Only a stored column is taken as rounded already; a computed amount or a parameter is
        // rounded again even when its type says Currency.
        if (column && valueType == DataType::Currency)
            return sql;
        return QStringLiteral("bx_curround(") + sql + u')';
    case DataType::DateTime:
        // Dates are serial numbers, so a number can be stored unchanged while text has to be
        // parsed.
        if (valueType == DataType::DateTime || types::isNumeric(valueType))
            return sql;
        return QStringLiteral("bx_todate(") + sql + u')';
    case DataType::Boolean:
        if (column && valueType == DataType::Boolean)
            return sql;
        return QStringLiteral("bx_tobool(") + sql + u')';
    case DataType::Byte:
    case DataType::Integer:
    case DataType::Long:
    case DataType::Counter:
        if (types::isIntegral(valueType))
            return sql;
        return QStringLiteral("bx_toint(") + sql + u')';
    case DataType::Single:
    case DataType::Double:
        if (types::isNumeric(valueType) || valueType == DataType::DateTime)
            return sql;
        return QStringLiteral("bx_todbl(") + sql + u')';
    case DataType::Text:
    case DataType::Memo:
        // The stored value of a date is a plain number, so the 'd' has to tell bx_cstr to write it
        // as a date.
        if (valueType == DataType::DateTime)
            return QStringLiteral("bx_cstr(") + sql + QStringLiteral(", 'd')");
        if (valueType == DataType::Single || valueType == DataType::Double || valueType == DataType::Currency)
            return QStringLiteral("bx_cstr(") + sql + u')';
        return sql;
    case DataType::Unknown:
        break;
    }
    return sql;
}

// --- expressions ---

// As a value: a comparison or other condition gives -1/0 as the original's do.
QString Emitter::value(const Expr &e)
{
    // SQLite's conditions give 1, 0 or Null. The minus makes 1 into -1 and leaves the other two as
    // they are.
    bool predicate = false;
    const QString sql = raw(e, &predicate);
    return predicate ? QStringLiteral("(-") + sql + u')' : sql;
}

QString Emitter::condition(const Expr &e)
{
    // The flag is dropped on purpose: SQLite takes any nonzero number as true, so 1 and -1 serve
    // equally well here.
    bool predicate = false;
    return raw(e, &predicate);
}

// Text as the & operator and the text functions see it.
QString Emitter::text(const Expr &e)
{
    const QString sql = value(e);
    if (types::isTextual(e.type))
        return sql;
    if (e.type == DataType::DateTime)
        return QStringLiteral("bx_cstr(") + sql + QStringLiteral(", 'd')");
    return QStringLiteral("bx_cstr(") + sql + u')';
}

// For ORDER BY and GROUP BY: text without regard to case.
QString Emitter::collated(const Expr &e)
{
    const QString sql = value(e);
    // Also used for the left operand of BETWEEN and IN, where SQLite takes the collation for the
    // comparison from that side.
    return types::mayBeText(e.type) ? sql + kCollate : sql;
}

QString Emitter::columnRef(const Expr &e) const
{
    // scopeUp counts outward from the innermost select: with three scopes on the stack, 0 picks
    // index 2 and 1 picks index 1, the enclosing select.
    const Select &scope = *m_scopes[m_scopes.size() - 1 - size_t(e.scopeUp)];
    const Source &source = scope.sources[size_t(e.source)];
    const QString column = quoteName(source.columns[size_t(e.column)].name);
    if (source.sqlName.isEmpty())
        return column;
    return quoteName(source.sqlName) + u'.' + column;
}

QString Emitter::raw(const Expr &e, bool *predicate)
{
    *predicate = false;
    // A case sets predicate when its SQL yields SQLite's 1/0, and value() relies on that to add
    // the minus. Forms that already yield -1/0 must leave it false, or their sign would flip.
    switch (e.kind) {
    case ExprKind::Null:
        return QStringLiteral("NULL");
    case ExprKind::Number:
    case ExprKind::String:
    case ExprKind::Date:
        return constant(e.value);
    case ExprKind::Boolean:
        return e.value.toInt() ? QStringLiteral("-1") : QStringLiteral("0");
    case ExprKind::Now: {
        Binding b;
        b.kind = Binding::Kind::Now;
        return bind(std::move(b));
    }
    case ExprKind::Name:
        if (e.resolution == Resolution::Parameter) {
            Binding b;
            b.kind = Binding::Kind::Parameter;
            b.parameter = e.parameter;
            return bind(std::move(b));
        }
        return columnRef(e);
    case ExprKind::Unary:
        if (e.op == u"NOT") {
            *predicate = true;
            // NOT works on truth and not on bits: it makes -1 into 0 and 0 into 1, which value()
            // then turns into -1.
            return QStringLiteral("(NOT ") + condition(*e.args[0]) + u')';
        }
        if (e.op == u"+")
            return value(*e.args[0]);
        return QStringLiteral("(-") + value(*e.args[0]) + u')';
    case ExprKind::Binary:
        return binary(e, predicate);
    case ExprKind::Function:
        return function(e, predicate);
    case ExprKind::Between: {
        *predicate = true;
        // The collation on the operand covers both bounds, so they need none of their own.
        const QString operand = collated(*e.args[0]);
        const QString low = value(*e.args[1]);
        const QString high = value(*e.args[2]);
        return u'(' + operand + (e.negated ? QStringLiteral(" NOT") : QString()) + QStringLiteral(" BETWEEN ") + low
            + QStringLiteral(" AND ") + high + u')';
    }
    case ExprKind::InList: {
        *predicate = true;
        QString sql = u'(' + collated(*e.args[0]) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("));
        // Item 0 is the operand, so the list starts at 1.
        for (size_t i = 1; i < e.args.size(); ++i)
            sql += (i > 1 ? QStringLiteral(", ") : QString()) + value(*e.args[i]);
        return sql + QStringLiteral("))");
    }
    case ExprKind::InSelect: {
        *predicate = true;
        const QString operand = collated(*e.args[0]);
        return u'(' + operand + (e.negated ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN "))
            + subquery(*e.select) + u')';
    }
    case ExprKind::Exists:
        *predicate = true;
        return QStringLiteral("(EXISTS ") + subquery(*e.select) + u')';
    case ExprKind::Subquery:
        return subquery(*e.select);
    case ExprKind::IsNull:
        *predicate = true;
        return u'(' + value(*e.args[0]) + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
    case ExprKind::Like: {
        const QString operand = text(*e.args[0]);
        const QString like = QStringLiteral("bx_like(") + operand + QStringLiteral(", ") + text(*e.args[1]) + u')';
        // NOT changes the -1/0 of bx_like into 1/0, so this form is a predicate: no match gives 0,
        // NOT makes it 1, and value() makes it -1.
        if (!e.negated)
            return like; // already -1/0
        *predicate = true;
        return QStringLiteral("(NOT ") + like + u')';
    }
    }
    return QStringLiteral("NULL");
}

QString Emitter::binary(const Expr &e, bool *predicate)
{
    const QString &op = e.op;
    const Expr &l = *e.args[0];
    const Expr &r = *e.args[1];
    if (op == u"AND" || op == u"OR") {
        *predicate = true;
        const QString left = condition(l);
        return u'(' + left + u' ' + op + u' ' + condition(r) + u')';
    }
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
        *predicate = true;
        // One side that may be text is enough. The explicit collation on the left operand governs
        // the whole comparison, and it has no effect when two numbers meet.
        const bool collate = types::mayBeText(l.type) || types::mayBeText(r.type);
        const QString left = value(l);
        return u'(' + left + (collate ? kCollate : QString()) + u' ' + op + u' ' + value(r) + u')';
    }
    if (op == u"&") {
        // a & b & c: one call, Null counting as empty text (Null only when all are Null).
        std::vector<const Expr *> operands;
        const Expr *left = &e;
        // The tree leans left, so the walk meets the operands from the last to the first: a & b &
        // c is gathered as c, b, a, and the loop below reads it backwards.
        while (left->kind == ExprKind::Binary && left->op == u"&") {
            operands.push_back(left->args[1].get());
            left = left->args[0].get();
        }
        operands.push_back(left);
        // Each operand travels with its kind; SQLite takes at most 127
        // arguments a call, so a long chain is joined in parts, and parts of parts.
        QStringList pieces;
        for (size_t i = operands.size(); i-- > 0;) {
            const Expr &operand = *operands[i];
            const char *kind = operand.type == DataType::DateTime ? ", 'd'"
                : types::isTextual(operand.type)                   ? ", 't'"
                                                                   : ", ''";
            pieces << value(operand) + QLatin1String(kind);
        }
        // Each operand takes two arguments, its value and its kind, so a full call has 120, within
        // the limit of 127.
        constexpr qsizetype kOperandsPerCall = 60;
        // Each round turns up to 60 pieces into one: 130 operands make three calls of 60, 60 and
        // 10, and a second round joins those three. The parts are text by then, hence the 't'.
        do {
            QStringList joined;
            for (qsizetype at = 0; at < pieces.size(); at += kOperandsPerCall)
                joined << QStringLiteral("bx_concat(") + pieces.mid(at, kOperandsPerCall).join(QStringLiteral(", ")) + u')';
            if (joined.size() == 1)
                return joined.front();
            pieces.clear();
            for (const QString &part : joined)
                pieces << part + QStringLiteral(", 't'");
        } while (true);
    }
    // Money stays exact to 1/10,000: a result of money is rounded there, so
    // that it compares, sums and stores as the exact amount it stands for.
    const auto exact = [&](const QString &sql) {
        // The function name is put directly in front, so the SQL passed in must bring its own
        // parentheses: (a * b) becomes bx_curround(a * b).
        return e.type == DataType::Currency ? QStringLiteral("bx_curround") + sql : sql;
    };
    if (isNumberSum(e)) {
        // a + b - c + ...: written flat, as SQLite nests parentheses only so deep.
        // A link of another type (money inside a sum of reals) is a term of
        // its own, rounded where it ends.
        std::vector<const Expr *> terms;
        const Expr *left = &e;
        // For a + b - c this gathers the minus, then the plus, and stops at a; read backwards it
        // gives (a + b - c). A right operand that is itself a sum goes through value() and keeps
        // its parentheses, so a - (b - c) is not flattened. Money is rounded once, at the end of
        // the chain.
        while (isNumberSum(*left) && left->type == e.type) {
            terms.push_back(left);
            left = left->args[0].get();
        }
        QString sql = u'(' + value(*left);
        for (size_t i = terms.size(); i-- > 0;)
            sql += u' ' + terms[i]->op + u' ' + value(*terms[i]->args[1]);
        return exact(sql + u')');
    }
    const QString left = value(l);
    const QString right = value(r);
    if (op == u"+") {
        // Unlike &, this gives Null when either side is Null. If the types do not settle between
        // joining and adding, bx_add gets both values and decides at run time.
        if (types::isTextual(l.type) && types::isTextual(r.type))
            return u'(' + left + QStringLiteral(" || ") + right + u')';
        return QStringLiteral("bx_add(") + left + QStringLiteral(", ") + right + u')';
    }
    if (op == u"*")
        return exact(u'(' + left + QStringLiteral(" * ") + right + u')');
    // The entries end with the opening parenthesis, as the return below adds only the closing one.
    static const QHash<QString, QString> functions = {
        {QStringLiteral("/"), QStringLiteral("bx_div(")},
        {QStringLiteral("\\"), QStringLiteral("bx_intdiv(")},
        {QStringLiteral("MOD"), QStringLiteral("bx_mod(")},
        {QStringLiteral("^"), QStringLiteral("bx_pow(")},
    };
    return functions.value(op) + left + QStringLiteral(", ") + right + u')';
}

QString Emitter::function(const Expr &e, bool *predicate)
{
    // The match ignores case. Arguments are read by index without a check, so their number must be
    // right before this is called.
    const QString name = e.name.toUpper();
    auto arg = [&](size_t i) { return value(*e.args[i]); };
    auto call = [&](const char *sqlName) {
        QString sql = QLatin1String(sqlName) + u'(';
        for (size_t i = 0; i < e.args.size(); ++i)
            sql += (i > 0 ? QStringLiteral(", ") : QString()) + arg(i);
        return sql + u')';
    };
    auto datePart = [&](const char *interval) {
        // A second argument is passed on when there is one: WEEKDAY(d, 2) becomes bx_datepart('w',
        // d, 2).
        QString sql = QStringLiteral("bx_datepart('") + QLatin1String(interval) + QStringLiteral("', ");
        sql += arg(0);
        if (e.args.size() > 1)
            sql += QStringLiteral(", ") + arg(1);
        return sql + u')';
    };
    auto now = [&]() {
        Binding b;
        b.kind = Binding::Kind::Now;
        return bind(std::move(b));
    };

    if (name == u"IIF") {
        // A test that is Null falls to ELSE, and CASE evaluates only the branch it chooses.
        const QString test = condition(*e.args[0]);
        const QString yes = arg(1);
        return QStringLiteral("(CASE WHEN ") + test + QStringLiteral(" THEN ") + yes + QStringLiteral(" ELSE ")
            + arg(2) + QStringLiteral(" END)");
    }
    if (name == u"ISNULL") {
        *predicate = true;
        return u'(' + arg(0) + QStringLiteral(" IS NULL)");
    }
    if (name == u"NZ") {
        const QString first = arg(0);
        QString fallback;
        if (e.args.size() > 1)
            fallback = arg(1);
        else
            fallback = types::isNumeric(e.args[0]->type) ? QStringLiteral("0") : QStringLiteral("''");
        return QStringLiteral("COALESCE(") + first + QStringLiteral(", ") + fallback + u')';
    }
    // Measures the value as text, so LEN(123) gives 3.
    if (name == u"LEN")
        return QStringLiteral("length(") + text(*e.args[0]) + u')';
    if (name == u"LEFT" || name == u"RIGHT" || name == u"MID") {
        QString sql = QStringLiteral("bx_") + name.toLower() + u'(' + text(*e.args[0]);
        for (size_t i = 1; i < e.args.size(); ++i)
            sql += QStringLiteral(", ") + arg(i);
        return sql + u')';
    }
    if (name == u"TRIM")
        return QStringLiteral("trim(") + text(*e.args[0]) + QStringLiteral(", ' ')");
    if (name == u"LTRIM")
        return QStringLiteral("ltrim(") + text(*e.args[0]) + QStringLiteral(", ' ')");
    if (name == u"RTRIM")
        return QStringLiteral("rtrim(") + text(*e.args[0]) + QStringLiteral(", ' ')");
    if (name == u"UCASE")
        return QStringLiteral("bx_ucase(") + text(*e.args[0]) + u')';
    if (name == u"LCASE")
        return QStringLiteral("bx_lcase(") + text(*e.args[0]) + u')';
    if (name == u"CSTR")
        return types::isTextual(e.args[0]->type) ? arg(0) : text(*e.args[0]);
    if (name == u"CDATE")
        return call("bx_cdate");
    if (name == u"CDBL")
        return call("bx_cdbl");
    if (name == u"CINT")
        return call("bx_cint");
    if (name == u"CLNG")
        return call("bx_clng");
    if (name == u"CSNG")
        return call("bx_csng");
    if (name == u"CBYTE")
        return call("bx_cbyte");
    if (name == u"CCUR")
        return call("bx_ccur");
    if (name == u"CBOOL")
        return call("bx_cbool");
    if (name == u"DATEADD")
        return call("bx_dateadd");
    if (name == u"DATEDIFF")
        return call("bx_datediff");
    if (name == u"DATEPART")
        return call("bx_datepart");
    if (name == u"YEAR")
        return datePart("yyyy");
    if (name == u"MONTH")
        return datePart("m");
    if (name == u"DAY")
        return datePart("d");
    if (name == u"WEEKDAY")
        return datePart("w");
    if (name == u"HOUR")
        return datePart("h");
    if (name == u"MINUTE")
        return datePart("n");
    if (name == u"SECOND")
        return datePart("s");
    if (name == u"DATE")
        return QStringLiteral("bx_dateonly(") + now() + u')';
    if (name == u"TIME")
        return QStringLiteral("bx_timeonly(") + now() + u')';
    if (name == u"FORMAT") {
        const DataType t = e.args[0]->type;
        // A date and a Boolean both reach SQLite as numbers, so the kind goes along to tell
        // bx_format which one it has. A missing pattern is passed as NULL.
        const char *kind = t == DataType::DateTime ? "'d'" : t == DataType::Boolean ? "'b'" : "''";
        const QString formatted = arg(0);
        return QStringLiteral("bx_format(") + formatted + QStringLiteral(", ")
            + (e.args.size() > 1 ? arg(1) : QStringLiteral("NULL")) + QStringLiteral(", ") + QLatin1String(kind)
            + u')';
    }
    // A date is held as a number and would pass for one, so its type answers here without a look
    // at the value. ISDATE does the reverse: a value of date type counts as a date unless it is
    // Null.
    if (name == u"ISNUMERIC")
        return e.args[0]->type == DataType::DateTime ? QStringLiteral("0") : call("bx_isnumeric");
    if (name == u"ISDATE")
        return e.args[0]->type == DataType::DateTime
            ? QStringLiteral("(CASE WHEN ") + arg(0) + QStringLiteral(" IS NULL THEN 0 ELSE -1 END)")
            : call("bx_isdate");
    if (name == u"COUNT")
        return e.countStar ? QStringLiteral("count(*)") : call("count");
    // Money has its own sum, which keeps the total to the exact steps of the type; AVG below
    // rounds the finished average instead.
    if (name == u"SUM")
        return e.args[0]->type == DataType::Currency ? call("bx_cursum") : call("sum");
    if (name == u"AVG")
        return e.args[0]->type == DataType::Currency ? QStringLiteral("bx_curround(avg(") + arg(0) + QStringLiteral("))")
                                                      : call("avg");
    // With one argument SQLite's min and max are aggregates; with two or more they would compare
    // the arguments of a single row.
    if (name == u"MIN")
        return call("min");
    if (name == u"MAX")
        return call("max");
    // Reports the name as the user wrote it, not the upper-case form used for matching.
    throw DbException(errors::make(errors::UndefinedFunction, e.name));
}

} // namespace bx::sql
