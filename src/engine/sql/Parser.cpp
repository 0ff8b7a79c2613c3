/*
 * Turns the tokens of one statement, or of a lone criterion, into a syntax tree by recursive
 * descent: a grammar rule is a method that reads its own part and calls the rules inside it. m_pos
 * moves forward only, so choices are made by peeking before anything is read. Statement rules call
 * parseExpression() for values and conditions, and expressions come back to parseSelect() for
 * subqueries. m_depth counts the open nesting across both, and m_expressionStart marks where
 * quoted error text begins. A throw does not put these two back, so a parser that has thrown
 * should not be used again.
 */
#include "engine/sql/Parser.h"

#include "engine/sql/DateText.h"
#include "engine/sql/Errors.h"

#include <QSet>

namespace bx::sql {

using namespace ast;

namespace {

// Nesting beyond these is refused rather than risking the stack: selects and
// parentheses, and the depth of one expression (a + b + c + ... nests too).
constexpr int kMaxDepth = 200;
// Chains such as a + b + c are built in loops that do not raise m_depth, so kMaxDepth cannot catch
// them. finish() checks this limit on the tree itself.
constexpr int kMaxExpressionDepth = 500;

// Gives a node its kind and source offset and leaves the rest at its defaults. Nodes that take
// operands go through finish() afterwards to get their depth.
ExprPtr makeExpr(ExprKind kind, int position)
{
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->position = position;
    return e;
}

} // namespace

Parser::Parser(const QString &text) : m_text(text), m_tokens(tokenize(text)) {}

// Looking past the end yields the last token, which is End, so callers may test peek(2) without
// checking how many tokens remain. This needs a list that is not empty, which tokenize() ensures
// by its closing End token.
const Token &Parser::peek(int ahead) const
{
    const size_t i = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
    return m_tokens[i];
}

// Returns the current token and steps past it, but stays on End however often it is called. The
// reference points into m_tokens, which the methods here do not change, so callers may go on using
// a token after reading further.
const Token &Parser::next()
{
    const Token &t = m_tokens[m_pos];
    if (m_pos + 1 < m_tokens.size())
        ++m_pos;
    return t;
}

// Reads the word only if it is there; on false the position is unchanged. Callers use this both
// for optional words, ignoring the result, and to choose between branches.
bool Parser::acceptKeyword(const char *word)
{
    if (!peek().isKeyword(word))
        return false;
    next();
    return true;
}

bool Parser::acceptSymbol(const char *symbol)
{
    if (!peek().isSymbol(symbol))
        return false;
    next();
    return true;
}

void Parser::expectKeyword(const char *word, int error)
{
    if (!acceptKeyword(word))
        fail(error);
}

void Parser::expectSymbol(const char *symbol, int error)
{
    if (!acceptSymbol(symbol))
        fail(error);
}

// Reads a name that may not be a bare reserved word. A bracketed one passes, so [Order] is
// accepted where Order gives the error.
QString Parser::expectName(int error)
{
    const Token &t = peek();
    if (!t.isName() || isReserved(t))
        fail(error);
    return next().text;
}

void Parser::fail(int error) const
{
    throw DbException(errors::make(error));
}

// Quotes the statement from start through the current token, so the order of reading matters: a
// token must still be unread to be the last thing quoted. For "a b" with start 0 and b as the
// current token, at offset 2 with length 1, the quoted text is "a b".
void Parser::failExpression(int start) const
{
    const Token &t = peek();
    // The larger value keeps the length from going negative when start lies beyond the current
    // token.
    const int end = std::max(start, t.position + t.length);
    throw DbException(errors::syntaxInExpression(m_text.mid(start, end - start).trimmed()));
}

bool Parser::atStatementEnd() const
{
    return peek().kind == Token::Kind::End || peek().isSymbol(";");
}

// Tells whether a bare word is barred from use as a name. The optional alias in FROM depends on
// this list: in "FROM t WHERE" the word WHERE would be taken as the alias of t if it were absent.
// Words such as PRIMARY, INDEX or COLUMN are not listed, so they still work as ordinary names in
// most places; a keyword that can follow a table or an expression has to be added here.
bool Parser::isReserved(const Token &token)
{
    if (token.kind != Token::Kind::Name)
        return false;
    static const QSet<QString> words = {
        QStringLiteral("ALL"), QStringLiteral("AND"), QStringLiteral("AS"), QStringLiteral("ASC"),
        QStringLiteral("BETWEEN"), QStringLiteral("BY"), QStringLiteral("DESC"),
        QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("EXISTS"),
        QStringLiteral("FALSE"), QStringLiteral("FROM"), QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("IN"), QStringLiteral("INNER"),
        QStringLiteral("INTO"), QStringLiteral("IS"), QStringLiteral("JOIN"), QStringLiteral("LEFT"),
        QStringLiteral("LIKE"), QStringLiteral("MOD"), QStringLiteral("NOT"), QStringLiteral("NULL"),
        QStringLiteral("ON"), QStringLiteral("OR"), QStringLiteral("ORDER"), QStringLiteral("OUTER"),
        QStringLiteral("PARAMETERS"), QStringLiteral("RIGHT"), QStringLiteral("SELECT"),
        QStringLiteral("SET"), QStringLiteral("TOP"), QStringLiteral("TRUE"), QStringLiteral("UNION"),
        QStringLiteral("VALUES"), QStringLiteral("WHERE"), QStringLiteral("WITH"),
    };
    return words.contains(token.text.toUpper());
}

// Looks the word up without regard to case and gives Unknown when it is not in the table. sized
// may be null; otherwise it is set to true for the words that map to Text, the one type that may
// carry a length in brackets.
DataType Parser::typeFromWord(const QString &word, bool *sized)
{
    static const QHash<QString, DataType> types = {
        {QStringLiteral("BIT"), DataType::Boolean}, {QStringLiteral("YESNO"), DataType::Boolean},
        {QStringLiteral("LOGICAL"), DataType::Boolean}, {QStringLiteral("LOGICAL1"), DataType::Boolean},
        {QStringLiteral("BOOLEAN"), DataType::Boolean},
        {QStringLiteral("BYTE"), DataType::Byte}, {QStringLiteral("INTEGER1"), DataType::Byte},
        {QStringLiteral("TINYINT"), DataType::Byte},
        {QStringLiteral("SHORT"), DataType::Integer}, {QStringLiteral("SMALLINT"), DataType::Integer},
        {QStringLiteral("INTEGER2"), DataType::Integer},
        {QStringLiteral("LONG"), DataType::Long}, {QStringLiteral("INT"), DataType::Long},
        {QStringLiteral("INTEGER"), DataType::Long}, {QStringLiteral("INTEGER4"), DataType::Long},
        {QStringLiteral("COUNTER"), DataType::Counter}, {QStringLiteral("AUTOINCREMENT"), DataType::Counter},
        {QStringLiteral("CURRENCY"), DataType::Currency}, {QStringLiteral("MONEY"), DataType::Currency},
        {QStringLiteral("SINGLE"), DataType::Single}, {QStringLiteral("REAL"), DataType::Single},
        {QStringLiteral("FLOAT4"), DataType::Single}, {QStringLiteral("IEEESINGLE"), DataType::Single},
        {QStringLiteral("DOUBLE"), DataType::Double}, {QStringLiteral("FLOAT"), DataType::Double},
        {QStringLiteral("FLOAT8"), DataType::Double}, {QStringLiteral("IEEEDOUBLE"), DataType::Double},
        {QStringLiteral("NUMBER"), DataType::Double},
        {QStringLiteral("DATETIME"), DataType::DateTime}, {QStringLiteral("DATE"), DataType::DateTime},
        {QStringLiteral("TIME"), DataType::DateTime}, {QStringLiteral("TIMESTAMP"), DataType::DateTime},
        {QStringLiteral("TEXT"), DataType::Text}, {QStringLiteral("CHAR"), DataType::Text},
        {QStringLiteral("VARCHAR"), DataType::Text}, {QStringLiteral("STRING"), DataType::Text},
        {QStringLiteral("ALPHANUMERIC"), DataType::Text}, {QStringLiteral("CHARACTER"), DataType::Text},
        {QStringLiteral("MEMO"), DataType::Memo}, {QStringLiteral("LONGTEXT"), DataType::Memo},
        {QStringLiteral("LONGCHAR"), DataType::Memo}, {QStringLiteral("NOTE"), DataType::Memo},
    };
    const DataType type = types.value(word.toUpper(), DataType::Unknown);
    if (sized)
        *sized = type == DataType::Text;
    return type;
}

// --- statements ---

Statement Parser::parseStatement()
{
    Statement statement;
    // The declarations come before the verb, so the verb is peeked after they have been read.
    if (peek().isKeyword("PARAMETERS"))
        parseParameters(statement);
    const Token &first = peek();
    if (first.isKeyword("SELECT")) {
        statement.kind = Statement::Kind::Select;
        statement.select = parseSelect();
    } else if (first.isKeyword("INSERT")) {
        statement.kind = Statement::Kind::Insert;
        statement.insert = parseInsert();
    } else if (first.isKeyword("UPDATE")) {
        statement.kind = Statement::Kind::Update;
        statement.update = parseUpdate();
    } else if (first.isKeyword("DELETE")) {
        statement.kind = Statement::Kind::Delete;
        // From here on the branches also require that no parameters were declared. A PARAMETERS
        // clause in front of CREATE, ALTER or DROP thus ends in InvalidStatement.
        statement.del = parseDelete();
    } else if (statement.parameters.empty() && first.isKeyword("CREATE")) {
        parseCreate(statement);
    } else if (statement.parameters.empty() && first.isKeyword("ALTER")) {
        parseAlter(statement);
    } else if (statement.parameters.empty() && first.isKeyword("DROP")) {
        parseDrop(statement);
    } else {
        fail(errors::InvalidStatement);
    }
    // One closing semicolon is allowed. A second one, or a stray ")" at which parseSelect()
    // stopped, is reported as characters after the end.
    acceptSymbol(";");
    if (peek().kind != Token::Kind::End)
        fail(errors::CharactersAfterEnd);
    return statement;
}

// Parses text that is one expression and nothing more. Empty text is an error, and so is a token
// left over, including a semicolon.
ExprPtr Parser::parseCriterion()
{
    if (peek().kind == Token::Kind::End)
        fail(errors::SyntaxInExpression);
    ExprPtr e;
    // Whatever the expression rules report, such as a quoted syntax error or a fault in a
    // subquery, becomes the one general error. Errors of tokenize() are thrown earlier, by the
    // constructor, and do not pass through here.
    try {
        e = parseExpression();
    } catch (const DbException &) {
        fail(errors::SyntaxInExpression);
    }
    if (peek().kind != Token::Kind::End)
        fail(errors::SyntaxInExpression);
    return e;
}

// Reads "PARAMETERS name type, name type;" into the statement. At least one declaration is needed,
// and the semicolon is required, since it parts the list from the statement proper.
void Parser::parseParameters(Statement &statement)
{
    next(); // PARAMETERS
    for (;;) {
        const Token &nameToken = peek();
        if (!nameToken.isName() || isReserved(nameToken))
            fail(errors::SyntaxInParameters);
        ParameterDecl decl;
        decl.position = nameToken.position;
        decl.name = next().text;
        const Token &typeToken = peek();
        if (typeToken.kind != Token::Kind::Name)
            fail(errors::SyntaxInParameters);
        bool sized = false;
        decl.type = typeFromWord(typeToken.text, &sized);
        // A counter is a column type only, so it is refused for a parameter just like an unknown
        // word.
        if (decl.type == DataType::Unknown || decl.type == DataType::Counter)
            fail(errors::SyntaxInParameters);
        next();
        // A length as in Text (50) is accepted after a text type, but the declaration keeps no
        // trace of it.
        if (sized && acceptSymbol("(")) {
            if (peek().kind != Token::Kind::Number)
                fail(errors::SyntaxInParameters);
            next();
            expectSymbol(")", errors::SyntaxInParameters);
        }
        // Names are compared without regard to case, so declaring both Id and ID is an error.
        for (const ParameterDecl &other : statement.parameters) {
            if (other.name.compare(decl.name, Qt::CaseInsensitive) == 0)
                fail(errors::SyntaxInParameters);
        }
        statement.parameters.push_back(decl);
        if (acceptSymbol(","))
            continue;
        expectSymbol(";", errors::SyntaxInParameters);
        break;
    }
}

// Reads one SELECT, at the top or nested, and stops before the end, a semicolon or a ")". An
// enclosing rule that opened a bracket has to read the closing one itself. The clauses are tried
// in their fixed order, so one out of place is left over and fails the check at the end.
std::unique_ptr<Select> Parser::parseSelect()
{
    if (++m_depth > kMaxDepth)
        fail(errors::SelectSyntax);
    auto select = std::make_unique<Select>();
    select->position = peek().position;
    expectKeyword("SELECT", errors::SelectSyntax);
    if (acceptKeyword("DISTINCT"))
        select->distinct = true;
    else if (acceptKeyword("DISTINCTROW"))
        select->distinctRow = true;
    else
        acceptKeyword("ALL");
    if (peek().isKeyword("TOP")) {
        const int start = next().position;
        if (peek().kind != Token::Kind::Number)
            failExpression(start);
        // The count is read as a single primary, because parseExpression() would take the star in
        // "TOP 5 * FROM t" for a multiplication.
        select->top = parsePrimary();
        // parsePrimary() stores a whole number as a 64-bit integer and other numbers as double.
        // TOP 10 and TOP 0 pass, while TOP 1.5 and TOP 1E3 are refused.
        if (select->top->value.typeId() != QMetaType::LongLong || select->top->value.toLongLong() < 0)
            failExpression(start);
    }
    for (;;) {
        SelectItem item;
        item.position = peek().position;
        // The star forms have to be tested before parseExpression(), which has no operand that
        // begins with or ends in a star.
        if (acceptSymbol("*")) {
            item.star = true;
        } else if (peek().isName() && peek(1).isSymbol(".") && peek(2).isSymbol("*")) {
            item.star = true;
            item.starQualifier = next().text;
            next();
            next();
        } else {
            item.expr = parseExpression();
            // AS is required here: in "a b" parseExpression() already reports a missing operator.
            // After AS a reserved word is allowed too, so "x AS Order" is accepted, unlike an
            // alias in FROM.
            if (acceptKeyword("AS")) {
                const Token &alias = peek();
                if (!alias.isName())
                    failExpression(item.position);
                item.alias = next().text;
            }
        }
        select->items.push_back(std::move(item));
        if (!acceptSymbol(","))
            break;
    }
    // FROM may be left out, as in SELECT 1, but then nothing else may follow: a WHERE without a
    // FROM is a syntax error.
    if (acceptKeyword("FROM"))
        parseFromList(select->from, errors::SyntaxInFrom);
    else if (!atStatementEnd() && !peek().isSymbol(")"))
        fail(errors::SelectSyntax);
    if (acceptKeyword("WHERE"))
        select->where = parseExpression();
    if (peek().isKeyword("GROUP")) {
        next();
        expectKeyword("BY", errors::SyntaxInGroupBy);
        do
            select->groupBy.push_back(parseExpression());
        while (acceptSymbol(","));
    }
    if (acceptKeyword("HAVING"))
        select->having = parseExpression();
    if (peek().isKeyword("ORDER")) {
        next();
        expectKeyword("BY", errors::SyntaxInOrderBy);
        do {
            OrderItem item;
            // DESC and ASC are reserved words, so the expression ends before them instead of
            // complaining of a missing operator.
            item.expr = parseExpression();
            if (acceptKeyword("DESC"))
                item.descending = true;
            else
                acceptKeyword("ASC");
            select->orderBy.push_back(std::move(item));
        } while (acceptSymbol(","));
    }
    // A ")" is allowed because this may be a subquery. UNION is singled out to get the error for
    // SELECT syntax rather than the one for trailing text.
    if (!atStatementEnd() && !peek().isSymbol(")"))
        fail(peek().isKeyword("UNION") ? errors::SelectSyntax : errors::CharactersAfterEnd);
    --m_depth;
    return select;
}

void Parser::parseFromList(std::vector<FromItemPtr> &list, int error)
{
    do
        list.push_back(parseFromTerm(error));
    while (acceptSymbol(","));
}

// Reads one entry of the FROM list with its joins. Joins group to the left: "a INNER JOIN b ON x
// LEFT JOIN c ON y" gives a left join whose left side is the inner join of a and b. The caller's
// error is used for bad tables, and SyntaxInJoin for a missing JOIN or ON.
FromItemPtr Parser::parseFromTerm(int error)
{
    if (++m_depth > kMaxDepth)
        fail(error);
    FromItemPtr left = parseFromPrimary(error);
    for (;;) {
        JoinType type;
        if (peek().isKeyword("INNER")) {
            type = JoinType::Inner;
        } else if (peek().isKeyword("LEFT")) {
            type = JoinType::Left;
        } else if (peek().isKeyword("RIGHT")) {
            type = JoinType::Right;
        } else {
            break;
        }
        const int position = next().position;
        // OUTER is optional after LEFT and RIGHT. After INNER it is not read, so the check for
        // JOIN fails on it.
        if (type != JoinType::Inner)
            acceptKeyword("OUTER");
        expectKeyword("JOIN", errors::SyntaxInJoin);
        auto join = std::make_unique<FromItem>();
        join->kind = FromItem::Kind::Join;
        join->position = position;
        join->join = type;
        // The tree so far becomes the left side of the new join, and the join then takes its place
        // in left for the next round.
        join->left = std::move(left);
        // The right side is a single table or a bracketed term, so grouping joins to the right
        // takes brackets.
        join->right = parseFromPrimary(error);
        expectKeyword("ON", errors::SyntaxInJoin);
        join->on = parseExpression();
        left = std::move(join);
    }
    --m_depth;
    return left;
}

// Reads a table name, a bracketed SELECT or a bracketed join. Brackets around a join leave no node
// of their own; the inner tree is returned as it is.
FromItemPtr Parser::parseFromPrimary(int error)
{
    auto item = std::make_unique<FromItem>();
    item->position = peek().position;
    if (acceptSymbol("(")) {
        if (peek().isKeyword("SELECT")) {
            item->kind = FromItem::Kind::Derived;
            item->derived = parseSelect();
            expectSymbol(")", error);
            item->alias = parseAlias(error);
            // A derived table must have an alias. An empty string can stand for a missing one
            // because the lexer refuses empty brackets.
            if (item->alias.isEmpty())
                fail(error);
            return item;
        }
        FromItemPtr inner = parseFromTerm(error);
        expectSymbol(")", error);
        return inner;
    }
    const Token &name = peek();
    if (!name.isName() || isReserved(name))
        fail(error);
    item->kind = FromItem::Kind::Named;
    item->name = next().text;
    if (peek().isSymbol("(")) // a function in FROM (table-valued functions are not of the dialect)
        fail(error);
    item->alias = parseAlias(error);
    return item;
}

// After AS a name is required; without AS a following name is taken if it is not reserved. The
// result is empty, with nothing read, when there is no alias, which is how "t INNER JOIN" leaves
// INNER to the join loop.
QString Parser::parseAlias(int error)
{
    if (acceptKeyword("AS"))
        return expectName(error);
    const Token &t = peek();
    if (t.isName() && !isReserved(t))
        return next().text;
    return {};
}

// Reads INSERT INTO with an optional column list, followed by either one VALUES row or a SELECT
// without brackets around it. Text left after a VALUES row is reported by parseStatement().
std::unique_ptr<Insert> Parser::parseInsert()
{
    const int error = errors::SyntaxInInsert;
    next(); // INSERT
    expectKeyword("INTO", error);
    auto insert = std::make_unique<Insert>();
    insert->position = peek().position;
    insert->table = expectName(error);
    if (acceptSymbol("(")) {
        insert->columns = parseNameList(error);
        if (insert->columns.isEmpty())
            fail(error);
    }
    if (acceptKeyword("VALUES")) {
        expectSymbol("(", error);
        do
            insert->values.push_back(parseExpression());
        while (acceptSymbol(","));
        expectSymbol(")", error);
        // Only a given column list can be checked here: (a, b) with VALUES (1) fails, as 2 differs
        // from 1. Without a list the number of values is not checked in this method.
        if (!insert->columns.isEmpty() && insert->columns.size() != qsizetype(insert->values.size()))
            fail(error);
    } else if (peek().isKeyword("SELECT")) {
        insert->select = parseSelect();
    } else {
        fail(error);
    }
    return insert;
}

// The tables and the condition go into a scope with the same from and where fields that
// parseSelect() fills. The table list goes through parseFromList(), so joins may be updated too.
std::unique_ptr<Update> Parser::parseUpdate()
{
    const int error = errors::SyntaxInUpdate;
    next(); // UPDATE
    auto update = std::make_unique<Update>();
    update->scope.position = peek().position;
    parseFromList(update->scope.from, error);
    expectKeyword("SET", error);
    do {
        Assignment assignment;
        // parseName() reads its first token without testing it, so the test has to come first.
        if (!peek().isName() || isReserved(peek()))
            fail(error);
        // The target is read as a name, not an expression, since parseExpression() would take "a =
        // 1" for a comparison. Both a and t.a are allowed; a function call or NOW comes back with
        // another kind and is refused below.
        assignment.target = parseName();
        if (assignment.target->kind != ExprKind::Name)
            fail(error);
        expectSymbol("=", error);
        assignment.value = parseExpression();
        update->assignments.push_back(std::move(assignment));
    } while (acceptSymbol(","));
    if (acceptKeyword("WHERE"))
        update->scope.where = parseExpression();
    if (!atStatementEnd())
        fail(error);
    return update;
}

// Accepts DELETE FROM, DELETE * FROM and DELETE t.* FROM. DISTINCT and DISTINCTROW are read and
// dropped, while the qualifier of the third form is kept in targetQualifier.
std::unique_ptr<Delete> Parser::parseDelete()
{
    const int error = errors::SyntaxInDelete;
    next(); // DELETE
    auto del = std::make_unique<Delete>();
    if (!acceptKeyword("DISTINCTROW"))
        acceptKeyword("DISTINCT");
    if (acceptSymbol("*")) {
        // DELETE * FROM t
    } else if (peek().isName() && !isReserved(peek()) && peek(1).isSymbol(".") && peek(2).isSymbol("*")) {
        // These three calls read the name, the dot and the star that were seen by peeking.
        del->targetQualifier = next().text;
        next();
        next();
    } else if (peek().isName() && !peek().isKeyword("FROM")) {
        fail(error);
    }
    expectKeyword("FROM", error);
    del->scope.position = peek().position;
    parseFromList(del->scope.from, errors::SyntaxInFrom);
    if (acceptKeyword("WHERE"))
        del->scope.where = parseExpression();
    if (!atStatementEnd())
        fail(error);
    return del;
}

// Reads names up to and including the ")"; the caller has already read the "(". At least one name
// is needed. With descending given, it gets one entry for each name, so the two lists stay in
// step: (a, b DESC) yields false, true. Without it a DESC is not read and fails as a missing ")".
QStringList Parser::parseNameList(int error, QList<bool> *descending)
{
    QStringList names;
    do {
        names << expectName(error);
        if (descending) {
            if (acceptKeyword("DESC"))
                descending->append(true);
            else {
                acceptKeyword("ASC");
                descending->append(false);
            }
        }
    } while (acceptSymbol(","));
    expectSymbol(")", error);
    return names;
}

// --- data definition ---

void Parser::parseCreate(Statement &statement)
{
    next(); // CREATE
    if (acceptKeyword("TABLE")) {
        const int error = errors::SyntaxInCreateTable;
        statement.kind = Statement::Kind::CreateTable;
        auto create = std::make_unique<CreateTable>();
        create->name = expectName(error);
        expectSymbol("(", error);
        do {
            ConstraintDef constraint;
            // Constraints and columns may be mixed in any order. The constraint rule is tried
            // first and reads nothing when it returns false, so a column whose name is Primary or
            // Unique has to be written in brackets.
            if (parseTableConstraint(constraint))
                create->constraints.push_back(std::move(constraint));
            else
                create->columns.push_back(parseColumnDef());
        } while (acceptSymbol(","));
        expectSymbol(")", error);
        statement.createTable = std::move(create);
        return;
    }
    const int error = errors::SyntaxInCreateIndex;
    auto index = std::make_unique<CreateIndex>();
    index->unique = acceptKeyword("UNIQUE");
    // The error depends on how far the statement got: after CREATE UNIQUE it must be an index, but
    // a word that is neither TABLE, UNIQUE nor INDEX is reported as a faulty CREATE TABLE.
    if (!acceptKeyword("INDEX"))
        fail(index->unique ? error : errors::SyntaxInCreateTable);
    statement.kind = Statement::Kind::CreateIndex;
    index->name = expectName(error);
    expectKeyword("ON", error);
    index->table = expectName(error);
    expectSymbol("(", error);
    index->columns = parseNameList(error, &index->descending);
    if (acceptKeyword("WITH")) {
        if (acceptKeyword("PRIMARY")) {
            index->with = CreateIndex::With::Primary;
        } else if (acceptKeyword("DISALLOW")) {
            expectKeyword("NULL", error);
            index->with = CreateIndex::With::DisallowNull;
        } else if (acceptKeyword("IGNORE")) {
            expectKeyword("NULL", error);
            index->with = CreateIndex::With::IgnoreNull;
        } else {
            fail(error);
        }
    }
    statement.createIndex = std::move(index);
}

// CONSTRAINT name PRIMARY KEY (...) | UNIQUE (...) | FOREIGN KEY (...) REFERENCES t [(...)],
// also without "CONSTRAINT name". False (nothing read) when a column definition follows.
bool Parser::parseTableConstraint(ConstraintDef &constraint)
{
    const int error = errors::SyntaxInConstraint;
    if (acceptKeyword("CONSTRAINT"))
        constraint.name = expectName(error);
    else if (!peek().isKeyword("PRIMARY") && !peek().isKeyword("UNIQUE") && !peek().isKeyword("FOREIGN"))
        return false;
    if (acceptKeyword("PRIMARY")) {
        expectKeyword("KEY", error);
        constraint.kind = ConstraintDef::Kind::PrimaryKey;
    } else if (acceptKeyword("UNIQUE")) {
        constraint.kind = ConstraintDef::Kind::Unique;
    } else if (acceptKeyword("FOREIGN")) {
        expectKeyword("KEY", error);
        constraint.kind = ConstraintDef::Kind::ForeignKey;
    } else {
        fail(error);
    }
    expectSymbol("(", error);
    constraint.columns = parseNameList(error);
    if (constraint.kind == ConstraintDef::Kind::ForeignKey) {
        expectKeyword("REFERENCES", error);
        constraint.referencedTable = expectName(error);
        // The referenced columns may be left out and then stay empty. If given, their number must
        // match: FOREIGN KEY (a, b) REFERENCES t (x) fails.
        if (acceptSymbol("("))
            constraint.referencedColumns = parseNameList(error);
        if (!constraint.referencedColumns.isEmpty()
            && constraint.referencedColumns.size() != constraint.columns.size())
            fail(error);
    }
    return true;
}

// Reads a name, a type and then any number of options in any order. The loop ends at the first
// token that opens no option, which is left for the caller to judge.
ColumnDef Parser::parseColumnDef()
{
    const int error = errors::SyntaxInFieldDefinition;
    ColumnDef column;
    column.name = expectName(error);
    parseColumnType(column);
    for (;;) {
        if (peek().isKeyword("NOT")) {
            next();
            expectKeyword("NULL", error);
            column.notNull = true;
            continue;
        }
        if (acceptKeyword("WITH")) { // WITH COMPRESSION: the storage is ours, nothing to do
            if (!acceptKeyword("COMPRESSION") && !acceptKeyword("COMP"))
                fail(error);
            continue;
        }
        ConstraintDef constraint;
        // The name is optional, but after CONSTRAINT and a name one of the kinds below must
        // follow. For a constraint on a column the list of its own columns stays empty, since it
        // belongs to the column that holds it.
        if (acceptKeyword("CONSTRAINT"))
            constraint.name = expectName(errors::SyntaxInConstraint);
        else if (!peek().isKeyword("PRIMARY") && !peek().isKeyword("UNIQUE")
                 && !peek().isKeyword("REFERENCES"))
            break;
        if (acceptKeyword("PRIMARY")) {
            expectKeyword("KEY", errors::SyntaxInConstraint);
            constraint.kind = ConstraintDef::Kind::PrimaryKey;
        } else if (acceptKeyword("UNIQUE")) {
            constraint.kind = ConstraintDef::Kind::Unique;
        } else if (acceptKeyword("REFERENCES")) {
            constraint.kind = ConstraintDef::Kind::ForeignKey;
            constraint.referencedTable = expectName(errors::SyntaxInConstraint);
            if (acceptSymbol("(")) {
                constraint.referencedColumns = parseNameList(errors::SyntaxInConstraint);
                // One column can refer to one column only, so a longer list is an error.
                if (constraint.referencedColumns.size() != 1)
                    fail(errors::SyntaxInConstraint);
            }
        } else if (peek().isKeyword("NOT")) {
            next();
            expectKeyword("NULL", errors::SyntaxInConstraint);
            column.notNull = true;
            continue;
        } else {
            fail(errors::SyntaxInConstraint);
        }
        column.constraints.push_back(std::move(constraint));
    }
    return column;
}

// Sets the type and, for text, the length: 255 when none is given, otherwise 1 to 255. A bracket
// after another type is not read here and so fails later as unexpected text.
void Parser::parseColumnType(ColumnDef &column)
{
    const int error = errors::SyntaxInFieldDefinition;
    const Token &typeToken = peek();
    if (typeToken.kind != Token::Kind::Name)
        fail(error);
    bool sized = false;
    column.type = typeFromWord(typeToken.text, &sized);
    if (column.type == DataType::Unknown)
        fail(error);
    next();
    if (column.type == DataType::Text) {
        column.size = 255;
        if (acceptSymbol("(")) {
            const Token &size = peek();
            bool ok = false;
            const int n = size.text.toInt(&ok);
            // The kind is tested as well as the value, because a quoted "10" would also convert to
            // a number. TEXT(10.5) fails in the conversion, and TEXT(0) and TEXT(256) on the
            // range.
            if (size.kind != Token::Kind::Number || !ok || n < 1 || n > 255)
                fail(error);
            next();
            expectSymbol(")", error);
            column.size = n;
        }
    }
}

void Parser::parseAlter(Statement &statement)
{
    const int error = errors::SyntaxInAlterTable;
    next(); // ALTER
    expectKeyword("TABLE", error);
    statement.kind = Statement::Kind::AlterTable;
    auto alter = std::make_unique<AlterTable>();
    alter->table = expectName(error);
    if (acceptKeyword("ADD")) {
        // Must be tried before COLUMN is read. It returns false with nothing read, so the column
        // branch still starts at the word after ADD.
        if (parseTableConstraint(alter->constraint)) {
            alter->action = AlterTable::Action::AddConstraint;
        } else {
            acceptKeyword("COLUMN");
            alter->action = AlterTable::Action::AddColumn;
            alter->column = parseColumnDef();
        }
    } else if (acceptKeyword("DROP")) {
        if (acceptKeyword("CONSTRAINT")) {
            alter->action = AlterTable::Action::DropConstraint;
        } else {
            // COLUMN is optional, so DROP x and DROP COLUMN x mean the same.
            acceptKeyword("COLUMN");
            alter->action = AlterTable::Action::DropColumn;
        }
        alter->name = expectName(error);
    } else {
        fail(error);
    }
    statement.alterTable = std::move(alter);
}

// Reads DROP TABLE t or DROP INDEX i ON t. For an index name holds the index and table the table
// it belongs to; for a table only name is set.
void Parser::parseDrop(Statement &statement)
{
    const int error = errors::SyntaxInDrop;
    next(); // DROP
    statement.kind = Statement::Kind::Drop;
    auto drop = std::make_unique<Drop>();
    if (acceptKeyword("TABLE")) {
        drop->name = expectName(error);
    } else if (acceptKeyword("INDEX")) {
        drop->index = true;
        drop->name = expectName(error);
        expectKeyword("ON", error);
        drop->table = expectName(error);
    } else {
        fail(error);
    }
    statement.drop = std::move(drop);
}

// --- expressions ---

ExprPtr Parser::parseExpression()
{
    const int savedStart = m_expressionStart;
    m_expressionStart = peek().position;
    if (++m_depth > kMaxDepth)
        failExpression(m_expressionStart);
    ExprPtr e = parseOr();
    // Two operands with no operator between them ("a b"): the original's "missing operator".
    const Token &t = peek();
    // These tokens could begin another operand. Commas, closing brackets and reserved words are
    // left to the caller, as they may rightly follow an expression.
    if (t.kind == Token::Kind::Number || t.kind == Token::Kind::String || t.kind == Token::Kind::Date
        || t.kind == Token::Kind::QuotedName || t.isSymbol("(")
        || (t.kind == Token::Kind::Name && !isReserved(t)))
        failExpression(m_expressionStart);
    // This is the offset of the next token, so blanks after the expression fall inside the range.
    e->end = t.position;
    --m_depth;
    m_expressionStart = savedStart;
    return e;
}

ExprPtr Parser::makeBinary(const QString &op, ExprPtr left, ExprPtr right)
{
    // The position comes from the left operand, so it has to be read before left is moved away.
    // For a + b the node points at a, not at the plus sign.
    auto e = makeExpr(ExprKind::Binary, left->position);
    e->op = op;
    e->args.push_back(std::move(left));
    e->args.push_back(std::move(right));
    return finish(std::move(e));
}

// Sets the depth to one more than that of the deepest operand and refuses a tree that is too deep.
// It looks at direct operands only, so these must have been finished before. A nested select does
// not count here; m_depth limits that.
ExprPtr Parser::finish(ExprPtr e)
{
    for (const ExprPtr &arg : e->args)
        e->depth = std::max(e->depth, arg->depth + 1);
    if (e->depth > kMaxExpressionDepth)
        failExpression(m_expressionStart);
    return e;
}

// A run of ORs (or of ANDs) is built as a balanced tree: the operators are
// associative, and a generated criterion of thousands of terms then nests
// only as deep as the logarithm of their number.
ExprPtr Parser::balanced(const QString &op, std::vector<ExprPtr> &terms, size_t first, size_t count)
{
    if (count == 1)
        return std::move(terms[first]);
    const size_t half = count / 2;
    ExprPtr left = balanced(op, terms, first, half);
    return makeBinary(op, std::move(left), balanced(op, terms, first + half, count - half));
}

ExprPtr Parser::parseOr()
{
    std::vector<ExprPtr> terms;
    terms.push_back(parseAnd());
    while (acceptKeyword("OR"))
        terms.push_back(parseAnd());
    return balanced(QStringLiteral("OR"), terms, 0, terms.size());
}

// AND binds tighter than OR: "a OR b AND c" gives parseOr() the two terms a and "b AND c".
ExprPtr Parser::parseAnd()
{
    std::vector<ExprPtr> terms;
    terms.push_back(parseNot());
    while (acceptKeyword("AND"))
        terms.push_back(parseNot());
    return balanced(QStringLiteral("AND"), terms, 0, terms.size());
}

// NOT takes in a whole comparison but stops at AND: "NOT a = b AND c" reads as (NOT (a = b)) AND
// c. It is not an operand of the tighter operators, so "a + NOT b" is an error.
ExprPtr Parser::parseNot()
{
    if (peek().isKeyword("NOT")) {
        const int position = next().position;
        // NOT NOT NOT a recurses without passing through parseExpression(), so the nesting has to
        // be counted here as well.
        if (++m_depth > kMaxDepth)
            failExpression(m_expressionStart);
        auto e = makeExpr(ExprKind::Unary, position);
        e->op = QStringLiteral("NOT");
        e->args.push_back(parseNot());
        --m_depth;
        return finish(std::move(e));
    }
    return parseComparison();
}

// Reads comparisons, LIKE, BETWEEN, IN and IS NULL, all of one rank and grouped to the left: "a =
// b = c" is (a = b) = c. After each one the result becomes the left side of the next.
ExprPtr Parser::parseComparison()
{
    ExprPtr left = parseConcat();
    for (;;) {
        const Token &t = peek();
        if (t.kind == Token::Kind::Symbol
            && (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">" || t.text == u"<="
                || t.text == u">=")) {
            const QString op = next().text;
            left = makeBinary(op, std::move(left), parseConcat());
            continue;
        }
        bool negated = false;
        // NOT is read only when LIKE, BETWEEN or IN follows directly. Any other NOT stays unread
        // and ends the comparison.
        if (t.isKeyword("NOT") && (peek(1).isKeyword("LIKE") || peek(1).isKeyword("BETWEEN")
                                   || peek(1).isKeyword("IN"))) {
            next();
            negated = true;
        }
        // Peeked anew, because reading NOT above has moved the position and t still refers to the
        // NOT token.
        const Token &k = peek();
        if (k.isKeyword("LIKE")) {
            next();
            auto e = makeExpr(ExprKind::Like, left->position);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseConcat());
            left = finish(std::move(e));
        } else if (k.isKeyword("BETWEEN")) {
            next();
            auto e = makeExpr(ExprKind::Between, left->position);
            e->negated = negated;
            e->args.push_back(std::move(left));
            // The bounds are read one rank below comparisons, so the AND between them is still
            // there to be read. "x BETWEEN 1 AND 5 AND y" takes 1 and 5 as bounds and leaves the
            // second AND to parseAnd(). The operands are stored as value, lower, upper.
            e->args.push_back(parseConcat());
            if (!acceptKeyword("AND"))
                failExpression(m_expressionStart);
            e->args.push_back(parseConcat());
            left = finish(std::move(e));
        } else if (k.isKeyword("IN")) {
            next();
            if (!acceptSymbol("("))
                failExpression(m_expressionStart);
            if (peek().isKeyword("SELECT")) {
                auto e = makeExpr(ExprKind::InSelect, left->position);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->select = parseSelect();
                left = finish(std::move(e));
            } else {
                auto e = makeExpr(ExprKind::InList, left->position);
                e->negated = negated;
                // The tested value comes first and the list after it: "a IN (1, 2)" stores a, 1,
                // 2. An empty list fails, since parseConcat() finds no operand at the bracket.
                e->args.push_back(std::move(left));
                do
                    e->args.push_back(parseConcat());
                while (acceptSymbol(","));
                left = finish(std::move(e));
            }
            if (!acceptSymbol(")"))
                failExpression(m_expressionStart);
        } else if (k.isKeyword("IS")) {
            next();
            auto e = makeExpr(ExprKind::IsNull, left->position);
            // IS NOT NULL is the same kind of node with negated set, not a NOT around it.
            e->negated = acceptKeyword("NOT");
            if (!acceptKeyword("NULL"))
                failExpression(m_expressionStart);
            e->args.push_back(std::move(left));
            left = finish(std::move(e));
        } else {
            if (negated)
                failExpression(m_expressionStart);
            return left;
        }
    }
}

// The & binds more loosely than + and -, so "a & b + c" joins a with the sum of b and c.
ExprPtr Parser::parseConcat()
{
    ExprPtr left = parseAdditive();
    while (acceptSymbol("&"))
        left = makeBinary(QStringLiteral("&"), std::move(left), parseAdditive());
    return left;
}

// Builds to the left, which matters for minus: 9 - 4 - 2 is (9 - 4) - 2 = 3.
ExprPtr Parser::parseAdditive()
{
    ExprPtr left = parseMod();
    for (;;) {
        if (acceptSymbol("+"))
            left = makeBinary(QStringLiteral("+"), std::move(left), parseMod());
        else if (acceptSymbol("-"))
            left = makeBinary(QStringLiteral("-"), std::move(left), parseMod());
        else
            return left;
    }
}

// MOD sits between the additive operators and \, so 10 MOD 4 + 1 is (10 MOD 4) + 1 = 3.
ExprPtr Parser::parseMod()
{
    ExprPtr left = parseIntDiv();
    while (acceptKeyword("MOD"))
        left = makeBinary(QStringLiteral("MOD"), std::move(left), parseIntDiv());
    return left;
}

ExprPtr Parser::parseIntDiv()
{
    ExprPtr left = parseMultiplicative();
    while (acceptSymbol("\\"))
        left = makeBinary(QStringLiteral("\\"), std::move(left), parseMultiplicative());
    return left;
}

ExprPtr Parser::parseMultiplicative()
{
    ExprPtr left = parseUnary();
    for (;;) {
        if (acceptSymbol("*"))
            left = makeBinary(QStringLiteral("*"), std::move(left), parseUnary());
        else if (acceptSymbol("/"))
            left = makeBinary(QStringLiteral("/"), std::move(left), parseUnary());
        else
            return left;
    }
}

// A sign binds more loosely than ^ but tighter than *, so -2 ^ 2 is -(2 ^ 2) = -4, while -a * b is
// (-a) * b. A plus sign gets a node too. Signs in a row recurse, hence the count in m_depth.
ExprPtr Parser::parseUnary()
{
    if (peek().isSymbol("-") || peek().isSymbol("+")) {
        const Token &t = next();
        if (++m_depth > kMaxDepth)
            failExpression(m_expressionStart);
        auto e = makeExpr(ExprKind::Unary, t.position);
        e->op = t.text;
        e->args.push_back(parseUnary());
        --m_depth;
        return finish(std::move(e));
    }
    return parsePower();
}

// Powers group to the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
ExprPtr Parser::parsePower()
{
    ExprPtr left = parsePrimary();
    while (acceptSymbol("^")) {
        ExprPtr right;
        // An exponent may carry a sign, as in 2 ^ -1. The sign rule then takes the powers after it
        // as well, so 2 ^ -3 ^ 2 is 2 ^ (-(3 ^ 2)), unlike the grouping without a sign.
        if (peek().isSymbol("-") || peek().isSymbol("+"))
            right = parseUnary();
        else
            right = parsePrimary();
        left = makeBinary(QStringLiteral("^"), std::move(left), std::move(right));
    }
    return left;
}

// Reads one operand: a literal, a bracketed expression or select, EXISTS, or whatever parseName()
// covers. A token that can begin none of these, including the end after "a +", is an error.
ExprPtr Parser::parsePrimary()
{
    const Token &t = peek();
    switch (t.kind) {
    case Token::Kind::Number: {
        next();
        auto e = makeExpr(ExprKind::Number, t.position);
        bool ok = false;
        // 12 becomes a 64-bit integer. Text that does not convert, such as 1.5, 1E3 or a number
        // beyond 64 bits, becomes a double.
        const qint64 whole = t.text.toLongLong(&ok);
        if (ok)
            e->value = whole;
        else
            e->value = t.text.toDouble();
        return e;
    }
    case Token::Kind::String: {
        next();
        auto e = makeExpr(ExprKind::String, t.position);
        e->value = t.text;
        return e;
    }
    case Token::Kind::Date: {
        // The date is checked before it is read past, so that the error text still includes it.
        const auto serial = parseDateText(t.text);
        if (!serial)
            failExpression(m_expressionStart);
        next();
        auto e = makeExpr(ExprKind::Date, t.position);
        e->value = *serial;
        return e;
    }
    case Token::Kind::QuotedName:
        return parseName();
    case Token::Kind::Symbol:
        if (t.isSymbol("(")) {
            const int position = next().position;
            // A bracket may hold a subquery or a plain expression, and the word after it decides.
            // A plain one comes back without a node for the brackets; the grouping lives on in the
            // shape of the tree.
            if (peek().isKeyword("SELECT")) {
                auto e = makeExpr(ExprKind::Subquery, position);
                e->select = parseSelect();
                if (!acceptSymbol(")"))
                    failExpression(m_expressionStart);
                return e;
            }
            const int savedStart = m_expressionStart;
            ExprPtr inner = parseExpression();
            m_expressionStart = savedStart;
            if (!acceptSymbol(")"))
                failExpression(m_expressionStart);
            return inner;
        }
        failExpression(m_expressionStart);
    case Token::Kind::Name:
        if (t.isKeyword("NULL")) {
            next();
            return makeExpr(ExprKind::Null, t.position);
        }
        if (t.isKeyword("TRUE") || t.isKeyword("FALSE")) {
            next();
            auto e = makeExpr(ExprKind::Boolean, t.position);
            // True is stored as -1 and false as 0, so code that uses the value as a number must
            // not expect 1.
            e->value = t.isKeyword("TRUE") ? -1 : 0;
            return e;
        }
        if (t.isKeyword("EXISTS")) {
            next();
            auto e = makeExpr(ExprKind::Exists, t.position);
            if (!acceptSymbol("(") || !peek().isKeyword("SELECT"))
                failExpression(m_expressionStart);
            e->select = parseSelect();
            if (!acceptSymbol(")"))
                failExpression(m_expressionStart);
            return e;
        }
        // Left( and Right( are the text functions, not joins.
        if (isReserved(t) && !((t.isKeyword("LEFT") || t.isKeyword("RIGHT")) && peek(1).isSymbol("(")))
            failExpression(m_expressionStart);
        return parseName();
    case Token::Kind::End:
        break;
    }
    failExpression(m_expressionStart);
}

// A column or parameter name (qualified or not), a function call, or NOW.
ExprPtr Parser::parseName()
{
    const Token &first = next();
    if (first.kind == Token::Kind::Name && peek().isSymbol("(")) {
        next();
        auto e = makeExpr(ExprKind::Function, first.position);
        e->name = first.text;
        // The star is an argument for Count alone. With another function it goes to
        // parseExpression() and fails there.
        if (first.text.compare(u"Count", Qt::CaseInsensitive) == 0 && peek().isSymbol("*")) {
            next();
            e->countStar = true;
        } else if (!peek().isSymbol(")")) {
            const int savedStart = m_expressionStart;
            do {
                e->args.push_back(parseExpression());
                m_expressionStart = savedStart;
            } while (acceptSymbol(","));
        }
        if (!acceptSymbol(")"))
            failExpression(m_expressionStart);
        // Now() with no arguments becomes the same kind of node as the bare word NOW, and the name
        // is cleared to match. With an argument it stays a function call.
        if (first.text.compare(u"Now", Qt::CaseInsensitive) == 0 && e->args.empty()) {
            e->kind = ExprKind::Now;
            e->name.clear();
        }
        return finish(std::move(e));
    }
    // A dot after Now means a table of that name, as in Now.x, and [Now] is a plain name because
    // isKeyword() refuses bracketed ones.
    if (first.isKeyword("NOW") && !peek().isSymbol("."))
        return makeExpr(ExprKind::Now, first.position);
    auto e = makeExpr(ExprKind::Name, first.position);
    e->name = first.text;
    if (peek().isSymbol(".") || peek().isSymbol("!")) {
        next();
        const Token &column = peek();
        // After the dot or the ! a reserved word is allowed too, so t.Order needs no brackets.
        if (!column.isName())
            failExpression(m_expressionStart);
        // The first name turns out to be the qualifier, so it moves over before the column takes
        // its place: t.a ends with qualifier t and name a.
        e->qualifier = e->name;
        e->name = next().text;
        if (peek().isSymbol(".") || peek().isSymbol("!")) // a.b.c names nothing in the dialect
            failExpression(m_expressionStart);
    }
    return e;
}

} // namespace bx::sql
