/*
 * Resolves the names in a parsed statement against the catalog and works out the type of each
 * expression, writing the results into the tree itself. bind() registers the declared parameters,
 * then walks the statement. Within a select, the FROM entries come first, because they fill the
 * source list that the later name lookups search. Names that cannot be resolved do not stop the
 * walk: they collect in m_unknown, and finish() raises one error with their count at the end.
 * Derived tables and stored queries go through the same bindSelect() and then act as sources whose
 * columns are their outputs.
 */
#include "engine/sql/Binder.h"

#include "engine/sql/Errors.h"
#include "engine/sql/Parser.h"

#include <QHash>

namespace bx::sql {

using namespace ast;

namespace types {

// Boolean and Counter count as integral, so arithmetic on them gives Long.
bool isIntegral(DataType t)
{
    switch (t) {
    case DataType::Boolean:
    case DataType::Byte:
    case DataType::Integer:
    case DataType::Long:
    case DataType::Counter:
        return true;
    default:
        return false;
    }
}

bool isNumeric(DataType t)
{
    return isIntegral(t) || t == DataType::Currency || t == DataType::Single || t == DataType::Double;
}

bool isTextual(DataType t)
{
    return t == DataType::Text || t == DataType::Memo;
}

// The wider operand decides: Single or Double beats Currency, and Currency beats the integral
// types. Currency with Single gives Double, Byte with Byte gives Long. One non-numeric operand
// makes the result Unknown.
DataType arithmetic(DataType a, DataType b)
{
    if (!isNumeric(a) || !isNumeric(b))
        return DataType::Unknown;
    if (a == DataType::Single || a == DataType::Double || b == DataType::Single || b == DataType::Double)
        return DataType::Double;
    if (a == DataType::Currency || b == DataType::Currency)
        return DataType::Currency;
    return DataType::Long;
}

// The single type that can hold either of two alternative values, as for the branches of IIf.
// Unlike arithmetic(), it keeps equal types as they are, so Byte with Byte stays Byte; only
// Counter turns into Long. Pairs with no shared type, such as DateTime with Long, give Unknown.
DataType common(DataType a, DataType b)
{
    if (a == b)
        return a == DataType::Counter ? DataType::Long : a;
    // Equal types have already returned, so this pair is one Text and one Memo.
    if (isTextual(a) && isTextual(b))
        return DataType::Memo;
    return arithmetic(a, b);
}

} // namespace types

namespace {

// The argument limits are inclusive.
struct FunctionSpec
{
    int minArgs;
    int maxArgs;
    bool aggregate;
};

// Looks a function up without regard to case; null means the dialect has no such function. The
// keys must be upper case, since the name is upper-cased before the lookup. The returned pointer
// stays valid because the table is static and constant.
const FunctionSpec *functionSpec(const QString &name)
{
    static const QHash<QString, FunctionSpec> specs = {
        {QStringLiteral("IIF"), {3, 3, false}},      {QStringLiteral("ISNULL"), {1, 1, false}},
        {QStringLiteral("NZ"), {1, 2, false}},       {QStringLiteral("LEN"), {1, 1, false}},
        {QStringLiteral("LEFT"), {2, 2, false}},     {QStringLiteral("RIGHT"), {2, 2, false}},
        {QStringLiteral("MID"), {2, 3, false}},      {QStringLiteral("TRIM"), {1, 1, false}},
        {QStringLiteral("LTRIM"), {1, 1, false}},    {QStringLiteral("RTRIM"), {1, 1, false}},
        {QStringLiteral("UCASE"), {1, 1, false}},    {QStringLiteral("LCASE"), {1, 1, false}},
        {QStringLiteral("CDATE"), {1, 1, false}},    {QStringLiteral("CDBL"), {1, 1, false}},
        {QStringLiteral("CINT"), {1, 1, false}},     {QStringLiteral("CLNG"), {1, 1, false}},
        {QStringLiteral("CSTR"), {1, 1, false}},     {QStringLiteral("CCUR"), {1, 1, false}},
        {QStringLiteral("CSNG"), {1, 1, false}},     {QStringLiteral("CBYTE"), {1, 1, false}},
        {QStringLiteral("CBOOL"), {1, 1, false}},    {QStringLiteral("DATEADD"), {3, 3, false}},
        {QStringLiteral("DATEDIFF"), {3, 5, false}}, {QStringLiteral("DATEPART"), {2, 4, false}},
        {QStringLiteral("YEAR"), {1, 1, false}},     {QStringLiteral("MONTH"), {1, 1, false}},
        {QStringLiteral("DAY"), {1, 1, false}},      {QStringLiteral("WEEKDAY"), {1, 2, false}},
        {QStringLiteral("HOUR"), {1, 1, false}},     {QStringLiteral("MINUTE"), {1, 1, false}},
        {QStringLiteral("SECOND"), {1, 1, false}},   {QStringLiteral("DATE"), {0, 0, false}},
        {QStringLiteral("TIME"), {0, 0, false}},     {QStringLiteral("FORMAT"), {1, 2, false}},
        {QStringLiteral("ISNUMERIC"), {1, 1, false}}, {QStringLiteral("ISDATE"), {1, 1, false}},
        {QStringLiteral("SUM"), {1, 1, true}},       {QStringLiteral("AVG"), {1, 1, true}},
        {QStringLiteral("MIN"), {1, 1, true}},       {QStringLiteral("MAX"), {1, 1, true}},
        {QStringLiteral("COUNT"), {1, 1, true}},
    };
    const auto it = specs.constFind(name.toUpper());
    return it == specs.constEnd() ? nullptr : &it.value();
}

// Reads the aggregate flag that bindFunction() sets, so the expression must be bound before this
// is called; on an unbound tree it would find nothing.
bool containsAggregate(const Expr &e)
{
    if (e.kind == ExprKind::Function && e.aggregate)
        return true;
    for (const ExprPtr &arg : e.args) {
        if (containsAggregate(*arg))
            return true;
    }
    return false; // a subquery's aggregates are its own
}

// An alias replaces the table name: after FROM Orders AS o, the qualifier o matches and Orders
// does not.
QString sourceName(const FromItem &item)
{
    return item.alias.isEmpty() ? item.name : item.alias;
}

bool equalNames(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Binder::Binder(const Catalog &catalog, std::vector<Parameter> &parameters)
    : m_catalog(catalog), m_parameters(parameters)
{
}

// Makes the given declarations the ones bindName() can see, and maps each to a slot in the
// statement's parameter list. A name already in that list, in whatever case, reuses its slot and
// keeps the type recorded first. With [a] in the list, declaring A and b gives the indexes 0 and
// 1, and only b is appended.
void Binder::declareParameters(const std::vector<ParameterDecl> &declared)
{
    m_declared.clear();
    for (const ParameterDecl &decl : declared) {
        int index = -1;
        for (size_t i = 0; i < m_parameters.size(); ++i) {
            if (equalNames(m_parameters[i].name, decl.name)) {
                index = int(i);
                break;
            }
        }
        if (index < 0) {
            index = int(m_parameters.size());
            m_parameters.push_back(Parameter{decl.name, decl.type});
        }
        m_declared.emplace_back(decl.name, index);
    }
}

// Statements that define data have no expressions to bind here, so they fall through to the
// default case. For the others, finish() runs last, after all parts have had the chance to report
// unknown names.
void Binder::bind(Statement &statement)
{
    declareParameters(statement.parameters);
    switch (statement.kind) {
    case Statement::Kind::Select:
        bindSelect(*statement.select, nullptr);
        break;
    case Statement::Kind::Insert: {
        Insert &insert = *statement.insert;
        // The VALUES expressions get a scope without sources, so a bare name there can only be a
        // declared parameter; a column name counts as unknown. A subquery among the values still
        // brings its own sources.
        Select empty;
        const Scope scope{&empty, nullptr};
        for (ExprPtr &value : insert.values)
            bindExpr(*value, scope);
        if (insert.select)
            bindSelect(*insert.select, nullptr);
        break;
    }
    case Statement::Kind::Update: {
        Update &update = *statement.update;
        const Scope scope{&update.scope, nullptr};
        // The sources must be in place before the assignments are bound, because both targets and
        // values are looked up in them.
        for (FromItemPtr &item : update.scope.from)
            bindFrom(*item, update.scope, scope);
        for (Assignment &assignment : update.assignments) {
            // The target goes through the usual lookup, in which declared parameters come first.
            // An unqualified target that matches a parameter is therefore refused as not
            // updatable, even if a column has the same name.
            bindName(*assignment.target, scope);
            if (assignment.target->resolution != Resolution::Column || assignment.target->scopeUp != 0) {
                if (assignment.target->resolution == Resolution::Parameter)
                    throw DbException(errors::make(errors::NotUpdatable));
                // The value can stay unbound, since finish() rejects the statement once a name has
                // been recorded.
                continue; // counted as an unknown name
            }
            bindExpr(*assignment.value, scope);
        }
        if (update.scope.where)
            bindExpr(*update.scope.where, scope, Clause::Where);
        break;
    }
    case Statement::Kind::Delete: {
        Delete &del = *statement.del;
        const Scope scope{&del.scope, nullptr};
        for (FromItemPtr &item : del.scope.from)
            bindFrom(*item, del.scope, scope);
        if (del.scope.where)
            bindExpr(*del.scope.where, scope, Clause::Where);
        break;
    }
    default:
        break;
    }
    finish();
}

// Binds a single condition against a select whose sources are already filled in; nothing is added
// to them here. There is no enclosing scope, so names resolve to declared parameters or to columns
// of that select.
void Binder::bindCriterion(Expr &criterion, Select &scope)
{
    const Scope s{&scope, nullptr};
    bindExpr(criterion, s, Clause::Where);
    finish();
}

// The message carries the number of distinct unknown names, not of their uses: Price and PRICE
// together count as one.
void Binder::finish()
{
    if (!m_unknown.isEmpty())
        throw DbException(errors::make(errors::TooFewParameters, QString::number(m_unknown.size())));
}

void Binder::unknownName(const QString &name)
{
    m_unknown.insert(name.toLower());
}

// Makes a source name unique across the whole statement, nested selects included, by adding a
// number from 2 upwards. Orders used three times becomes Orders, Orders_2 and Orders_3. Comparison
// ignores case, so orders also clashes with Orders.
QString Binder::uniqueSqlName(const QString &name)
{
    QString candidate = name;
    for (int n = 2; m_sqlNames.contains(candidate.toLower()); ++n)
        candidate = name + u'_' + QString::number(n);
    m_sqlNames.insert(candidate.toLower());
    return candidate;
}

// --- FROM ---

void Binder::bindSelect(Select &select, const Scope *parent)
{
    // The order matters: FROM fills the sources, expandOutputs() needs them for * and for names,
    // and nameOutputs() needs the select items already resolved. WHERE, GROUP BY, HAVING and ORDER
    // BY resolve names against the sources, not against the aliases of the result columns. The
    // parent scope is null except for subqueries inside expressions.
    const Scope scope{&select, parent};
    for (FromItemPtr &item : select.from)
        bindFrom(*item, select, scope);
    expandOutputs(select, scope);
    if (select.where) {
        bindExpr(*select.where, scope, Clause::Where);
        // This has to follow bindExpr(), which sets the aggregate flags. An aggregate inside a
        // subquery of the condition is allowed, because containsAggregate() does not descend into
        // selects.
        if (containsAggregate(*select.where))
            throw DbException(errors::make(errors::AggregateInWhere, QString()));
    }
    for (ExprPtr &e : select.groupBy)
        bindExpr(*e, scope);
    if (select.having)
        bindExpr(*select.having, scope, Clause::Having);
    for (OrderItem &item : select.orderBy)
        bindExpr(*item.expr, scope);
    nameOutputs(select);
}

// Adds the sources of one FROM entry to the select, from left to right. For a join, both sides are
// added before the ON condition is bound, so that the condition can name columns of either side.
void Binder::bindFrom(FromItem &item, Select &select, const Scope &scope)
{
    switch (item.kind) {
    case FromItem::Kind::Join:
        bindFrom(*item.left, select, scope);
        bindFrom(*item.right, select, scope);
        bindExpr(*item.on, scope, Clause::Where);
        return;
    case FromItem::Kind::Derived:
        // A null parent keeps the derived table from seeing the names of the select around it.
        bindSelect(*item.derived, nullptr);
        addDerivedSource(item, select);
        return;
    case FromItem::Kind::Named:
        break;
    }
    // SQLite reserves this prefix for its internal tables, so such names are reported as not found
    // without asking the catalog. For other names a table takes precedence over a stored query of
    // the same name.
    if (!item.name.startsWith(u"sqlite_", Qt::CaseInsensitive)) {
        if (const auto table = m_catalog.table(item.name)) {
            addTableSource(item, select, *table);
            return;
        }
        if (const auto text = m_catalog.storedQuery(item.name)) {
            inlineStoredQuery(item, *text);
            addDerivedSource(item, select);
            return;
        }
    }
    throw DbException(errors::make(errors::CannotFindInput, item.name));
}

// Each column of a base table is its own origin. The index stored in the FROM item is the position
// the source is about to take in the list.
void Binder::addTableSource(FromItem &item, Select &select, const TableInfo &table)
{
    Source source;
    source.name = sourceName(item);
    source.sqlName = uniqueSqlName(source.name);
    source.table = table.name;
    source.item = &item;
    source.columns.reserve(table.columns.size());
    for (const ColumnInfo &c : table.columns)
        source.columns.push_back(SourceColumn{c.name, c.type, c.size, table.name, c.name});
    item.source = int(select.sources.size());
    select.sources.push_back(std::move(source));
}

// A stored query named as a source is parsed and bound on its own (it sees
// none of the names of the statement that uses it) and stands in as a derived table.
void Binder::inlineStoredQuery(FromItem &item, const QString &text)
{
    // m_inlining holds the stored queries now being expanded, outermost first. If A reads B and B
    // reads A, the second A is found here and raises the error instead of recursing without end.
    for (const QString &open : std::as_const(m_inlining)) {
        if (equalNames(open, item.name))
            throw DbException(errors::make(errors::CircularReference, item.name));
    }
    Statement inner = Parser(text).parseStatement();
    if (inner.kind != Statement::Kind::Select)
        throw DbException(errors::make(errors::CannotFindInput, item.name));
    // The inner query sees its own parameter declarations and not those of the outer text, which
    // are put back afterwards. Parameters it introduces remain in the statement's common list, so
    // the indexes stored in its expressions stay valid.
    const auto savedDeclared = m_declared;
    declareParameters(inner.parameters);
    m_inlining << item.name;
    bindSelect(*inner.select, nullptr);
    m_inlining.removeLast();
    m_declared = savedDeclared;
    item.derived = std::move(inner.select);
}

// The select must already be bound: its named outputs become the columns offered here, and they
// carry the origin table and column through each level of nesting.
void Binder::addDerivedSource(FromItem &item, Select &select)
{
    Source source;
    source.name = sourceName(item);
    source.sqlName = uniqueSqlName(source.name);
    source.item = &item;
    for (const OutputColumn &out : item.derived->outputs)
        source.columns.push_back(SourceColumn{out.name, out.type, out.size, out.originTable, out.originColumn});
    item.source = int(select.sources.size());
    select.sources.push_back(std::move(source));
}

// --- result columns ---

void Binder::expandOutputs(Select &select, const Scope &scope)
{
    // Binds the select items and turns them into result columns, in the order written, with *
    // replaced by the columns of the sources. Outputs without an alias get their final names
    // later, in nameOutputs().
    for (SelectItem &item : select.items) {
        if (!item.star) {
            bindExpr(*item.expr, scope);
            OutputColumn out;
            // Only borrowed: the select item owns the expression and must outlive the output
            // column.
            out.expr = item.expr.get();
            out.type = item.expr->type;
            if (!item.alias.isEmpty()) {
                out.name = item.alias;
                out.explicitName = true;
            }
            select.outputs.push_back(std::move(out));
            continue;
        }
        // A plain * takes the columns of all sources, q.* those of the sources called q. A plain *
        // without any source is a syntax error, whereas an unmatched q.* is recorded as an unknown
        // name and reported by finish().
        bool found = false;
        for (size_t s = 0; s < select.sources.size(); ++s) {
            const Source &source = select.sources[s];
            if (!item.starQualifier.isEmpty() && !equalNames(source.name, item.starQualifier))
                continue;
            found = true;
            for (size_t c = 0; c < source.columns.size(); ++c) {
                const SourceColumn &column = source.columns[c];
                OutputColumn out;
                out.source = int(s);
                out.column = int(c);
                out.name = column.name;
                out.type = column.type;
                out.size = column.size;
                out.originTable = column.originTable;
                out.originColumn = column.originColumn;
                select.outputs.push_back(std::move(out));
            }
        }
        if (!found) {
            if (item.starQualifier.isEmpty())
                throw DbException(errors::make(errors::SelectSyntax));
            unknownName(item.starQualifier + QStringLiteral(".*"));
        }
    }
}

// Names as the original engine gives them: the alias; else a plain column's
// own name (qualified by its source when two result columns share it); else
// Expr1000, Expr1001, ...
void Binder::nameOutputs(Select &select)
{
    // Only outputs that need a generated name use up a number: SELECT a+1, b, c*2 yields Expr1000,
    // b and Expr1001. Parameters and columns of an enclosing select get generated names too, as
    // they belong to none of this select's sources.
    int unnamed = 0;
    for (OutputColumn &out : select.outputs) {
        if (out.explicitName || out.source >= 0)
            continue;
        const Expr &e = *out.expr;
        if (e.kind == ExprKind::Name && e.resolution == Resolution::Column && e.scopeUp == 0) {
            const SourceColumn &column = select.sources[size_t(e.source)].columns[size_t(e.column)];
            out.name = column.name;
            out.size = column.size;
            out.originTable = column.originTable;
            out.originColumn = column.originColumn;
            out.source = -1;
        } else {
            out.name = QStringLiteral("Expr") + QString::number(1000 + unnamed++);
        }
    }
    // Plain columns whose names two result columns share are qualified by their source.
    std::vector<QString> qualified(select.outputs.size());
    // The new names are gathered first and applied in a second loop. With a.ID and b.ID, renaming
    // the first at once would leave the second without a match, and it would stay plain ID.
    for (size_t i = 0; i < select.outputs.size(); ++i) {
        const OutputColumn &out = select.outputs[i];
        if (out.explicitName)
            continue;
        int source = out.source;
        if (source < 0 && out.expr && out.expr->kind == ExprKind::Name
            && out.expr->resolution == Resolution::Column && out.expr->scopeUp == 0)
            source = out.expr->source;
        if (source < 0)
            continue;
        for (size_t j = 0; j < select.outputs.size(); ++j) {
            // Aliased outputs are never renamed themselves but do count as a clash: in SELECT x AS
            // ID, b.ID the second column becomes b.ID.
            if (j != i && equalNames(select.outputs[j].name, out.name)) {
                qualified[i] = select.sources[size_t(source)].name + u'.' + out.name;
                break;
            }
        }
    }
    for (size_t i = 0; i < select.outputs.size(); ++i) {
        if (!qualified[i].isEmpty())
            select.outputs[i].name = qualified[i];
    }
}

// --- expressions ---

void Binder::bindSubquery(Select &select, const Scope &scope, bool singleColumn)
{
    // Passing the scope as parent lets the subquery refer to columns of the selects around it. IN
    // and single-value subqueries must return exactly one column; EXISTS accepts any number.
    bindSelect(select, &scope);
    if (singleColumn && select.outputs.size() != 1)
        throw DbException(errors::make(errors::SubqueryFields));
}

void Binder::bindExpr(Expr &e, const Scope &scope, Clause clause)
{
    using types::arithmetic;
    // Arguments are bound before their parent, whose type depends on theirs. Functions are left to
    // bindFunction(), which checks the name and argument count first. Binding arguments in both
    // places would append the sources and outputs of a subquery argument twice.
    for (ExprPtr &arg : e.args) {
        if (e.kind != ExprKind::Function)
            bindExpr(*arg, scope, clause);
    }
    switch (e.kind) {
    case ExprKind::Null:
        e.type = DataType::Unknown;
        break;
    case ExprKind::Number:
        // Whole numbers within 32 bits are Long, others are Double: 2147483647 is Long, 2147483648
        // is Double.
        e.type = e.value.typeId() == QMetaType::LongLong
                && e.value.toLongLong() >= std::numeric_limits<qint32>::min()
                && e.value.toLongLong() <= std::numeric_limits<qint32>::max()
            ? DataType::Long
            : DataType::Double;
        break;
    case ExprKind::String:
        e.type = DataType::Text;
        break;
    case ExprKind::Date:
    case ExprKind::Now:
        e.type = DataType::DateTime;
        break;
    case ExprKind::Boolean:
        e.type = DataType::Boolean;
        break;
    case ExprKind::Name:
        bindName(e, scope);
        break;
    case ExprKind::Unary:
        if (e.op == u"NOT")
            e.type = DataType::Boolean;
        else
            e.type = types::isIntegral(e.args[0]->type) ? DataType::Long : e.args[0]->type;
        break;
    case ExprKind::Binary: {
        const DataType a = e.args[0]->type, b = e.args[1]->type;
        const QString &op = e.op;
        // Text with Text joins, and a date with a number in either order stays a date. Other
        // mixtures go to arithmetic(), so Text with Long, or two dates, give Unknown.
        if (op == u"+") {
            if (types::isTextual(a) && types::isTextual(b))
                e.type = DataType::Text;
            else if ((a == DataType::DateTime && types::isNumeric(b))
                     || (b == DataType::DateTime && types::isNumeric(a)))
                e.type = DataType::DateTime;
            else
                e.type = arithmetic(a, b);
        } else if (op == u"-") {
            // The difference of two dates is a plain number, while a date less a number is again a
            // date. A number less a date falls to arithmetic() and gives Unknown.
            if (a == DataType::DateTime && b == DataType::DateTime)
                e.type = DataType::Double;
            else if (a == DataType::DateTime && types::isNumeric(b))
                e.type = DataType::DateTime;
            else
                e.type = arithmetic(a, b);
        } else if (op == u"*") {
            e.type = arithmetic(a, b);
        } else if (op == u"/" || op == u"^") {
            e.type = DataType::Double;
        } else if (op == u"\\" || op == u"MOD") {
            // The result is Long whatever the operand types are, even for two Doubles.
            e.type = DataType::Long;
        } else if (op == u"&") {
            e.type = DataType::Text;
        } else {
            e.type = DataType::Boolean; // comparisons, AND, OR
        }
        break;
    }
    case ExprKind::Function:
        bindFunction(e, scope, clause);
        break;
    case ExprKind::InSelect:
        bindSubquery(*e.select, scope, true);
        e.type = DataType::Boolean;
        break;
    case ExprKind::Exists:
        bindSubquery(*e.select, scope, false);
        e.type = DataType::Boolean;
        break;
    case ExprKind::Subquery:
        bindSubquery(*e.select, scope, true);
        // front() is valid because bindSubquery() has just made sure there is exactly one output.
        e.type = e.select->outputs.front().type;
        break;
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::IsNull:
    case ExprKind::Like:
        e.type = DataType::Boolean;
        break;
    }
}

void Binder::bindName(Expr &e, const Scope &scope)
{
    // A declared parameter hides a column of the same name. Writing the column with its qualifier
    // skips this check and reaches the column.
    if (e.qualifier.isEmpty()) {
        for (const auto &[name, index] : m_declared) {
            if (equalNames(name, e.name)) {
                e.resolution = Resolution::Parameter;
                e.parameter = index;
                e.type = m_parameters[size_t(index)].type;
                return;
            }
        }
    }
    int up = 0;
    // Searches from the innermost select outwards; up counts the steps and becomes scopeUp. A name
    // found in an inner select hides the same name further out, while a match in two sources of
    // one select is ambiguous. Within one source the first column of that name wins.
    for (const Scope *s = &scope; s; s = s->parent, ++up) {
        const std::vector<Source> &sources = s->select->sources;
        int foundSource = -1, foundColumn = -1;
        bool qualifierFound = false;
        for (size_t i = 0; i < sources.size(); ++i) {
            const Source &source = sources[i];
            if (!e.qualifier.isEmpty()) {
                if (!equalNames(source.name, e.qualifier))
                    continue;
                qualifierFound = true;
            }
            for (size_t c = 0; c < source.columns.size(); ++c) {
                if (!equalNames(source.columns[c].name, e.name))
                    continue;
                if (foundSource >= 0 && foundSource != int(i))
                    throw DbException(errors::make(errors::AmbiguousField, e.name));
                foundSource = int(i);
                foundColumn = int(c);
                break;
            }
        }
        if (foundSource >= 0) {
            const SourceColumn &column = sources[size_t(foundSource)].columns[size_t(foundColumn)];
            e.resolution = Resolution::Column;
            e.scopeUp = up;
            e.source = foundSource;
            e.column = foundColumn;
            e.type = column.type;
            return;
        }
        // A qualifier belongs to the nearest select that has such a source. If an inner t lacks
        // the column, an outer t is not tried.
        if (qualifierFound)
            break; // the source is there but lacks the column
    }
    // Recording instead of throwing lets binding go on, so that finish() can count all the missing
    // names. The expression stays Unresolved with type Unknown.
    unknownName(e.qualifier.isEmpty() ? e.name : e.qualifier + u'.' + e.name);
}

void Binder::bindFunction(Expr &e, const Scope &scope, Clause clause)
{
    const FunctionSpec *spec = functionSpec(e.name);
    if (!spec)
        throw DbException(errors::make(errors::UndefinedFunction, e.name));
    // Count(*) counts as one argument, which satisfies the minimum of one that COUNT has in the
    // table.
    const int argc = e.countStar ? 1 : int(e.args.size());
    if (argc < spec->minArgs || argc > spec->maxArgs)
        throw DbException(errors::wrongArgumentCount(e.name));
    e.aggregate = spec->aggregate;
    for (size_t i = 0; i < e.args.size(); ++i) {
        bindExpr(*e.args[i], scope, clause);
        // An aggregate within an aggregate, such as Sum(Count(x)), is refused with the same error
        // as one in WHERE. The check follows bindExpr() because the inner flag is set there.
        if (spec->aggregate && containsAggregate(*e.args[i]))
            throw DbException(errors::make(errors::AggregateInWhere, e.name));
    }
    const QString name = e.name.toUpper();
    auto argType = [&](size_t i) { return i < e.args.size() ? e.args[i]->type : DataType::Unknown; };
    // A literal Null has no type of its own, so the other branch decides: IIf(a, Null, 5) is Long.
    // Two Null literals leave the result Unknown, and IIf(a, 1, 2.5) is Double through common().
    auto branchType = [&](size_t a, size_t b) {
        if (e.args[a]->kind == ExprKind::Null)
            return argType(b);
        if (e.args[b]->kind == ExprKind::Null)
            return argType(a);
        return types::common(argType(a), argType(b));
    };
    // A function added to functionSpec() needs a branch here as well, or its type stays Unknown.
    // Sum keeps Currency, gives Long for integral arguments and Double otherwise; Avg of a Long is
    // Double. Min and Max keep the argument's type, except that Counter becomes Long.
    if (name == u"IIF")
        e.type = branchType(1, 2);
    else if (name == u"NZ")
        e.type = e.args.size() == 2 ? branchType(0, 1) : argType(0);
    else if (name == u"ISNULL" || name == u"ISNUMERIC" || name == u"ISDATE" || name == u"CBOOL")
        e.type = DataType::Boolean;
    else if (name == u"LEN" || name == u"CLNG" || name == u"DATEDIFF" || name == u"COUNT")
        e.type = DataType::Long;
    else if (name == u"LEFT" || name == u"RIGHT" || name == u"MID" || name == u"TRIM" || name == u"LTRIM"
             || name == u"RTRIM" || name == u"UCASE" || name == u"LCASE" || name == u"CSTR"
             || name == u"FORMAT")
        e.type = DataType::Text;
    else if (name == u"CDATE" || name == u"DATEADD" || name == u"DATE" || name == u"TIME")
        e.type = DataType::DateTime;
    else if (name == u"CDBL")
        e.type = DataType::Double;
    else if (name == u"CSNG")
        e.type = DataType::Single;
    else if (name == u"CCUR")
        e.type = DataType::Currency;
    else if (name == u"CBYTE")
        e.type = DataType::Byte;
    else if (name == u"CINT" || name == u"DATEPART" || name == u"YEAR" || name == u"MONTH" || name == u"DAY"
             || name == u"WEEKDAY" || name == u"HOUR" || name == u"MINUTE" || name == u"SECOND")
        e.type = DataType::Integer;
    else if (name == u"SUM")
        e.type = argType(0) == DataType::Currency ? DataType::Currency
            : types::isIntegral(argType(0))     ? DataType::Long
                                                : DataType::Double;
    else if (name == u"AVG")
        e.type = argType(0) == DataType::Currency ? DataType::Currency : DataType::Double;
    else if (name == u"MIN" || name == u"MAX")
        e.type = argType(0) == DataType::Counter ? DataType::Long : argType(0);
}

// Null for a parameter, an unresolved name or a column of an enclosing select, since the source
// index then does not refer to this scope. The pointer leads into scope.sources and is lost if
// that list grows.
const Source *Binder::sourceOf(const Select &scope, const Expr &name)
{
    if (name.resolution != Resolution::Column || name.scopeUp != 0)
        return nullptr;
    return &scope.sources[size_t(name.source)];
}

} // namespace bx::sql
