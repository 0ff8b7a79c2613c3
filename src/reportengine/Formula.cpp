/*
 * Turns the text of a report formula into a tree once and evaluates that tree against the values a
 * context supplies. Formula::compile runs the Parser, which cuts the text into tokens, resolves
 * field and formula names through FormulaNames and notes which lists and formulas are read.
 * Formula::evaluate then walks the nodes, asking the FormulaContext for fields, other formulas,
 * special values and aggregates, and leaves calculation and comparison to helpers that decide by
 * the kind of each value. Syntax errors and unknown names therefore show up at compile time,
 * unsuitable values only during evaluation, in both cases as ReportError.
 */
#include "reportengine/Formula.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ValueText.h"

#include "engine/sql/Values.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace bx::report {

// An operation added here also needs a case in Formula::evaluate; without one the node falls
// through to the end of that function and gives Null.
enum class Op {
    Literal, Field, FormulaRef, Special, Negate, Not, And, Or,
    Add, Subtract, Multiply, Divide, Concat,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    In,      // children[0] IN the children after it
    InSet,   // children[0] (a field) among the keys of a set
    Call,    // a function of the language
    Sum, Count,
};

enum class Function { IsNull, Len, Trim, ToText, IIf, Date };

// One node of the compiled tree. Which members count depends on op, as noted beside them; the
// others keep their defaults. A fresh node is a Literal, which is why literal() sets only the
// value.
struct Node
{
    Op op = Op::Literal;
    QVariant value;                 // Literal; InSet: the chain's first literal
    FieldRef field;                 // Field
    int index = -1;                 // FormulaRef; Sum/Count: the list read (-1 none)
    Special special = Special::PageNumber;
    Function function = Function::IsNull;
    std::vector<NodePtr> children;
    QSet<QString> keys;             // InSet
};

namespace {

// --- values ---

enum class Kind { Null, Bool, Whole, Currency, Double, Date, DateTime, Text };

// Sorts a variant into the kinds the calculations know. Currency is tested after the switch
// because its type id is registered at run time and cannot be a case label. A type not listed
// counts as Text.
Kind kindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Kind::Null;
    switch (v.typeId()) {
    case QMetaType::Bool: return Kind::Bool;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return Kind::Whole;
    case QMetaType::Double: case QMetaType::Float: return Kind::Double;
    case QMetaType::QDate: return Kind::Date;
    case QMetaType::QDateTime: return Kind::DateTime;
    case QMetaType::QString: return Kind::Text;
    default: break;
    }
    if (v.typeId() == qMetaTypeId<bx::Currency>())
        return Kind::Currency;
    return Kind::Text;
}

// A yes/no value counts as a number, with true as -1, so it can be compared, added up and used in
// arithmetic.
bool isNumber(Kind k) { return k == Kind::Bool || k == Kind::Whole || k == Kind::Currency || k == Kind::Double; }
bool isDate(Kind k) { return k == Kind::Date || k == Kind::DateTime; }
// Kinds of one class compare with each other; kinds of two classes never do.
enum class Class { Number, Date, Text };
Class classOf(Kind k) { return isNumber(k) ? Class::Number : isDate(k) ? Class::Date : Class::Text; }

[[noreturn]] void fail(const QString &what, const QString &message)
{
    throw ReportError{error::FormulaEvaluation, QStringLiteral("%1: %2").arg(what, message)};
}

// QVariant itself would turn true into 1; here it must be -1, as in toWhole and in the keys of
// setKey.
double toDouble(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Bool: return v.toBool() ? -1.0 : 0.0;
    case Kind::Currency: return v.value<bx::Currency>().toDouble();
    default: return v.toDouble();
    }
}

qint64 toWhole(const QVariant &v) { return kindOf(v) == Kind::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong(); }

bx::Currency toCurrency(const QVariant &v)
{
    if (kindOf(v) == Kind::Currency)
        return v.value<bx::Currency>();
    return bx::Currency::fromDouble(toDouble(v));
}

QString kindName(Kind k)
{
    switch (k) {
    case Kind::Null: return QStringLiteral("Null");
    case Kind::Bool: return QStringLiteral("a yes/no value");
    case Kind::Whole: case Kind::Currency: case Kind::Double: return QStringLiteral("a number");
    case Kind::Date: case Kind::DateTime: return QStringLiteral("a date");
    case Kind::Text: return QStringLiteral("a text");
    }
    return {};
}

// -1, 0 or 1; nullopt when either is Null. Text without regard to case; a
// calendar date against a date and time compares the dates.
std::optional<int> compareValues(const QVariant &a, const QVariant &b, const QString &what)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return std::nullopt;
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (ka == Kind::Text && kb == Kind::Text) {
        const int c = a.toString().compare(b.toString(), Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (isNumber(ka) && isNumber(kb)) {
        // Whole numbers are compared as 64-bit integers, because a double cannot tell neighbouring
        // values beyond 2^53 apart. Money against money or a whole number is compared as Currency;
        // only when a Double takes part does the comparison go through double.
        if ((ka == Kind::Whole || ka == Kind::Bool) && (kb == Kind::Whole || kb == Kind::Bool))
            return sign(toWhole(a), toWhole(b));
        if (ka != Kind::Double && kb != Kind::Double)
            return sign(toCurrency(a), toCurrency(b));
        return sign(toDouble(a), toDouble(b));
    }
    if (isDate(ka) && isDate(kb)) {
        // The time is dropped as soon as one side is a plain date, so 1 March 2024 equals 1 March
        // 2024 14:30. Two values with a time are compared in full.
        if (ka == Kind::Date || kb == Kind::Date) {
            const QDate da = ka == Kind::Date ? a.toDate() : a.toDateTime().date();
            const QDate db = kb == Kind::Date ? b.toDate() : b.toDateTime().date();
            return sign(da, db);
        }
        return sign(a.toDateTime(), b.toDateTime());
    }
    // Reached only by two values of different classes, such as a text and a number. Null has
    // already returned above, so it does not fail here.
    fail(what, QStringLiteral("cannot compare %1 with %2").arg(kindName(ka), kindName(kb)));
}

// The key under which a value is found in a set test; empty for Null.
// Keys match as "=" compares: numbers by value, texts without regard to
// case, dates by the calendar day (the literals of a set are dates).
QString setKey(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Null: return {};
    case Kind::Text: return u't' + v.toString().toLower();
    case Kind::Date: return u'd' + QString::number(v.toDate().toJulianDay());
    case Kind::DateTime: return u'd' + QString::number(v.toDateTime().date().toJulianDay());
    default: return u'n' + QString::number(toDouble(v), 'g', 17);
    }
}

// Calculates with two values, and the kinds choose the result: Null with anything gives Null, two
// texts are joined by "+", and dates take days. The order of the tests matters, as the number
// rules further down assume that Null, text and dates have been dealt with.
QVariant arithmetic(Op op, const QVariant &a, const QVariant &b, const QString &what)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return {};
    if (op == Op::Add && ka == Kind::Text && kb == Kind::Text)
        return a.toString() + b.toString();
    // The date must stand on the left; a number plus a date fails below.
    if (isDate(ka) && isNumber(kb) && (op == Op::Add || op == Op::Subtract)) {
        const double days = toDouble(b) * (op == Op::Add ? 1 : -1);
        if (ka == Kind::Date)
            return a.toDate().addDays(qint64(std::floor(days)));
        return bx::fromSerialDate(serialDate(a) + days);
    }
    // The difference is a number of days, with a fraction when a time is involved.
    if (isDate(ka) && isDate(kb) && op == Op::Subtract)
        return serialDate(a) - serialDate(b);
    if (!isNumber(ka) || !isNumber(kb))
        fail(what, QStringLiteral("cannot calculate with %1 and %2").arg(kindName(ka), kindName(kb)));
    // Division gives a double for whole numbers and money too, so 7 / 2 is 3.5 and not 3.
    if (op == Op::Divide) {
        const double divisor = toDouble(b);
        if (divisor == 0)
            fail(what, QStringLiteral("division by zero"));
        return toDouble(a) / divisor;
    }
    const bool whole = (ka == Kind::Whole || ka == Kind::Bool) && (kb == Kind::Whole || kb == Kind::Bool);
    if (whole) {
        const qint64 x = toWhole(a), y = toWhole(b);
        return op == Op::Add ? x + y : op == Op::Subtract ? x - y : x * y;
    }
    // Money with any number stays money (exact to 1/10,000).
    if (ka == Kind::Currency || kb == Kind::Currency) {
        // Multiplied as doubles and only then made money. Converting the factors first would cut
        // them to four decimals: 10 times 0.12345 is 1.2345, but the factor alone would already
        // have lost its last digit.
        if (op == Op::Multiply)
            return QVariant::fromValue(bx::Currency::fromDouble(toDouble(a) * toDouble(b)));
        const bx::Currency x = toCurrency(a), y = toCurrency(b);
        return QVariant::fromValue(op == Op::Add ? x + y : x - y);
    }
    const double x = toDouble(a), y = toDouble(b);
    return op == Op::Add ? x + y : op == Op::Subtract ? x - y : x * y;
}

// --- lexer and parser ---

struct Token
{
    enum Type { End, Number, Text, Field, FormulaName, Name, Symbol } type = End;
    QString text;
    int position = 0;   // 1-based character position in the formula
};

// A recursive-descent parser in which each level calls the next tighter one: OR, AND, NOT,
// comparison and IN, "&", "+" and "-", "*" and "/", signs, and finally single values. It keeps a
// reference to the names, so these must outlive it; compile uses it only within its own call.
class Parser
{
public:
    Parser(const QString &text, const FormulaNames &names, const QString &what)
        : m_text(text), m_names(names), m_what(what)
    {
        tokenize();
    }

    NodePtr parseAll()
    {
        NodePtr root = parseOr();
        // A complete expression must use up the text: in "1 2" the 2 is left over and is reported
        // at position 3.
        if (peek().type != Token::End)
            syntax(QStringLiteral("unexpected \"%1\"").arg(peek().text), peek().position);
        return root;
    }

    // Lists whose fields are read outside Sum and Count. A field inside an aggregate is not
    // entered here; its list goes into the index of the aggregate's node instead. Formula
    // references are entered in formulasRead in both places.
    QSet<int> listsRead;
    QSet<int> formulasRead;

private:
    [[noreturn]] void syntax(const QString &message, int position) const
    {
        throw ReportError{error::FormulaSyntax, QStringLiteral("Error in %1 at position %2: %3 (formula: %4)")
                                                    .arg(m_what).arg(position).arg(message, m_text)};
    }

    void tokenize()
    {
        int i = 0;
        const int n = int(m_text.size());
        while (i < n) {
            const QChar c = m_text[i];
            if (c.isSpace()) { ++i; continue; }
            Token t;
            t.position = i + 1;
            if (c == u'{') {
                // The first closing brace ends the name, so a name cannot contain one. Blanks just
                // inside the braces and after the "@" are dropped.
                const int close = int(m_text.indexOf(u'}', i));
                if (close < 0)
                    syntax(QStringLiteral("a \"{\" without its \"}\""), i + 1);
                QString inner = m_text.mid(i + 1, close - i - 1).trimmed();
                if (inner.startsWith(u'@')) {
                    t.type = Token::FormulaName;
                    inner = inner.mid(1).trimmed();
                } else {
                    t.type = Token::Field;
                }
                t.text = inner;
                i = close + 1;
            } else if (c == u'\'' || c == u'"') {
                QString value;
                int j = i + 1;
                for (;;) {
                    if (j >= n)
                        syntax(QStringLiteral("a text without its closing quote"), i + 1);
                    if (m_text[j] == c) {
                        // A doubled quote stands for one quote inside the text: 'it''s' gives
                        // it's. The other kind of quote needs no doubling.
                        if (j + 1 < n && m_text[j + 1] == c) { value += c; j += 2; continue; }
                        break;
                    }
                    value += m_text[j++];
                }
                t.type = Token::Text;
                t.text = value;
                i = j + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && m_text[i + 1].isDigit())) {
                int j = i;
                // Digits and points are taken greedily, so "1.2.3" becomes one token that
                // parsePrimary rejects as no number. A sign is never part of the token; parseUnary
                // handles it.
                while (j < n && (m_text[j].isDigit() || m_text[j] == u'.'))
                    ++j;
                t.type = Token::Number;
                t.text = m_text.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == u'_') {
                int j = i;
                while (j < n && (m_text[j].isLetterOrNumber() || m_text[j] == u'_'))
                    ++j;
                t.type = Token::Name;
                t.text = m_text.mid(i, j - i);
                i = j;
            } else {
                static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
                const QString two = m_text.mid(i, 2);
                t.type = Token::Symbol;
                // Tested before the single characters, otherwise "<=" would be split into "<" and
                // "=".
                if (twoChar.contains(two)) {
                    t.text = two;
                    i += 2;
                } else if (QStringLiteral("=<>+-*/&()[],").contains(c)) {
                    t.text = c;
                    ++i;
                } else {
                    syntax(QStringLiteral("unexpected \"%1\"").arg(c), i + 1);
                }
            }
            m_tokens.push_back(t);
        }
        // The closing End token lets peek() work without a bounds check and gives errors at the
        // end of the text a position, one past the last character.
        Token end;
        end.position = n + 1;
        m_tokens.push_back(end);
    }

    const Token &peek() const { return m_tokens[m_pos]; }
    // Taking the End token would leave m_pos past the last token. That happens only in
    // parsePrimary, which throws at once; the other callers take a token after having checked that
    // it is a symbol.
    Token take() { return m_tokens[m_pos++]; }
    bool isSymbol(const char *s) const { return peek().type == Token::Symbol && peek().text == QLatin1String(s); }
    bool isWord(const char *w) const
    {
        return peek().type == Token::Name && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void expect(const char *s)
    {
        if (!isSymbol(s))
            syntax(QStringLiteral("\"%1\" expected").arg(QLatin1String(s)), peek().position);
        ++m_pos;
    }

    static NodePtr make(Op op, std::vector<NodePtr> children)
    {
        auto node = std::make_shared<Node>();
        node->op = op;
        node->children = std::move(children);
        return node;
    }

    // Collects the whole chain into one node with many children instead of nesting pairs, which
    // lets asSetTest look at all its terms together.
    NodePtr parseOr()
    {
        std::vector<NodePtr> terms{parseAnd()};
        while (isWord("OR")) {
            ++m_pos;
            terms.push_back(parseAnd());
        }
        if (terms.size() == 1)
            return terms.front();
        if (NodePtr set = asSetTest(terms))
            return set;
        return make(Op::Or, std::move(terms));
    }

    // A chain "{F} = a OR {F} = b OR ..." over one field and literals of one
    // class becomes one set test.
    static NodePtr asSetTest(const std::vector<NodePtr> &terms)
    {
        // Shorter chains stay ordinary OR nodes. For longer ones a single hash lookup replaces a
        // comparison per term.
        if (terms.size() < 3)
            return nullptr;
        const Node *field = nullptr;
        const Node *firstValue = nullptr;
        QSet<QString> keys;
        for (const NodePtr &term : terms) {
            if (term->op != Op::Equal)
                return nullptr;
            const Node *f = term->children[0].get(), *v = term->children[1].get();
            // The literal may stand on either side, so 5 = {F} counts like {F} = 5.
            if (f->op == Op::Literal)
                std::swap(f, v);
            if (f->op != Op::Field || v->op != Op::Literal || kindOf(v->value) == Kind::Null)
                return nullptr;
            if (field && (field->field.source != f->field.source || field->field.sourceIndex != f->field.sourceIndex
                          || field->field.column != f->field.column))
                return nullptr;
            // With mixed classes the terms must stay separate, because one of them fails when
            // compared while an earlier one may already hold. One set test could not reproduce
            // that order.
            if (firstValue && classOf(kindOf(v->value)) != classOf(kindOf(firstValue->value)))
                return nullptr;
            field = f;
            if (!firstValue)
                firstValue = v;
            keys.insert(setKey(v->value));
        }
        auto node = std::make_shared<Node>();
        node->op = Op::InSet;
        // The field node is copied, and the first literal is kept so that evaluation can check the
        // class of the field's value against it.
        node->children = {std::make_shared<Node>(*field)};
        node->value = firstValue->value;
        node->keys = keys;
        return node;
    }

    NodePtr parseAnd()
    {
        std::vector<NodePtr> terms{parseNot()};
        while (isWord("AND")) {
            ++m_pos;
            terms.push_back(parseNot());
        }
        return terms.size() == 1 ? terms.front() : make(Op::And, std::move(terms));
    }

    NodePtr parseNot()
    {
        // NOT takes in the whole comparison that follows, so NOT {A} = 1 means NOT ({A} = 1). The
        // recursion allows NOT NOT.
        if (isWord("NOT")) {
            ++m_pos;
            return make(Op::Not, {parseNot()});
        }
        return parseComparison();
    }

    // Takes at most one comparison, without chaining: in a = b = c the second "=" is left over and
    // ends in a syntax error.
    NodePtr parseComparison()
    {
        NodePtr left = parseConcat();
        static const QHash<QString, Op> ops = {
            {QStringLiteral("="), Op::Equal}, {QStringLiteral("<>"), Op::NotEqual},
            {QStringLiteral("<"), Op::Less}, {QStringLiteral("<="), Op::LessEqual},
            {QStringLiteral(">"), Op::Greater}, {QStringLiteral(">="), Op::GreaterEqual},
        };
        if (peek().type == Token::Symbol && ops.contains(peek().text)) {
            const Op op = ops.value(take().text);
            return make(op, {left, parseConcat()});
        }
        if (isWord("IN")) {
            ++m_pos;
            expect("[");
            std::vector<NodePtr> items{left};
            // An empty list is accepted; the test then holds for no value.
            if (!isSymbol("]")) {
                items.push_back(parseConcat());
                while (isSymbol(",")) {
                    ++m_pos;
                    items.push_back(parseConcat());
                }
            }
            expect("]");
            return make(Op::In, std::move(items));
        }
        return left;
    }

    NodePtr parseConcat()
    {
        NodePtr left = parseAdditive();
        while (isSymbol("&")) {
            ++m_pos;
            left = make(Op::Concat, {left, parseAdditive()});
        }
        return left;
    }

    // Looping rather than recursing on the right groups from the left: 10 - 4 - 3 is (10 - 4) - 3
    // = 3. The "&" and "*" levels work the same way.
    NodePtr parseAdditive()
    {
        NodePtr left = parseMultiplicative();
        while (isSymbol("+") || isSymbol("-")) {
            const Op op = take().text == u"+" ? Op::Add : Op::Subtract;
            left = make(op, {left, parseMultiplicative()});
        }
        return left;
    }

    NodePtr parseMultiplicative()
    {
        NodePtr left = parseUnary();
        while (isSymbol("*") || isSymbol("/")) {
            const Op op = take().text == u"*" ? Op::Multiply : Op::Divide;
            left = make(op, {left, parseUnary()});
        }
        return left;
    }

    // A sign binds tighter than "*", so -2 * 3 is (-2) * 3. A leading "+" leaves no node behind,
    // so its operand is not checked to be a number.
    NodePtr parseUnary()
    {
        if (isSymbol("-")) {
            ++m_pos;
            return make(Op::Negate, {parseUnary()});
        }
        if (isSymbol("+")) {
            ++m_pos;
            return parseUnary();
        }
        return parsePrimary();
    }

    NodePtr literal(const QVariant &value)
    {
        auto node = std::make_shared<Node>();
        node->value = value;
        return node;
    }

    NodePtr parsePrimary()
    {
        const Token t = take();
        switch (t.type) {
        case Token::End:
            syntax(QStringLiteral("the formula ends too soon"), t.position);
        case Token::Number: {
            bool ok = false;
            // Digits without a point become a 64-bit whole number, so 12 is whole and 12.0 is a
            // double. Digits too long for 64 bits fall through and become a double.
            if (!t.text.contains(u'.')) {
                const qint64 whole = t.text.toLongLong(&ok);
                if (ok)
                    return literal(whole);
            }
            const double number = t.text.toDouble(&ok);
            if (!ok)
                syntax(QStringLiteral("\"%1\" is no number").arg(t.text), t.position);
            return literal(number);
        }
        case Token::Text:
            return literal(t.text);
        case Token::Field: {
            // Names are resolved here, once, and the node keeps the reference, so evaluation needs
            // no lookup by name. Without a resolver the field counts as unknown.
            const std::optional<FieldRef> ref = m_names.field ? m_names.field(t.text) : std::nullopt;
            if (!ref)
                throw ReportError{error::UnknownField,
                                  QStringLiteral("The field {%1} in %2 at position %3 is not in the report's data")
                                      .arg(t.text, m_what).arg(t.position)};
            auto node = std::make_shared<Node>();
            node->op = Op::Field;
            node->field = *ref;
            if (ref->source == FieldRef::Source::List) {
                // An aggregate runs over one list. The first list field inside it sets
                // m_aggregateList, and a field of another list is refused. Fields from other
                // sources may be mixed in freely.
                if (m_aggregateDepth > 0) {
                    if (m_aggregateList >= 0 && m_aggregateList != ref->sourceIndex)
                        syntax(QStringLiteral("Sum or Count reads fields of two lists"), t.position);
                    m_aggregateList = ref->sourceIndex;
                } else {
                    listsRead.insert(ref->sourceIndex);
                }
            }
            return node;
        }
        case Token::FormulaName: {
            const int index = m_names.formula ? m_names.formula(t.text) : -1;
            if (index < 0)
                throw ReportError{error::UnknownField,
                                  QStringLiteral("The formula field {@%1} in %2 at position %3 is not in the report")
                                      .arg(t.text, m_what).arg(t.position)};
            auto node = std::make_shared<Node>();
            node->op = Op::FormulaRef;
            node->index = index;
            formulasRead.insert(index);
            return node;
        }
        case Token::Symbol:
            if (t.text == u"(") {
                // Parentheses start again at the loosest level, so any expression can stand inside
                // them.
                NodePtr inner = parseOr();
                expect(")");
                return inner;
            }
            syntax(QStringLiteral("unexpected \"%1\"").arg(t.text), t.position);
        case Token::Name:
            return parseName(t);
        }
        syntax(QStringLiteral("unexpected \"%1\"").arg(t.text), t.position);
    }

    // Handles a bare word where a value is expected: true and false, the special values, then
    // functions and aggregates, which need a parenthesis. Names are compared in lower case. AND,
    // OR, NOT and IN were looked for by the levels above, so one in the wrong place is reported
    // here as an unknown name.
    NodePtr parseName(const Token &t)
    {
        const QString name = t.text.toLower();
        if (name == u"true" || name == u"false")
            return literal(name == u"true");
        static const QHash<QString, Special> specials = {
            {QStringLiteral("pagenumber"), Special::PageNumber},
            {QStringLiteral("printdate"), Special::PrintDate},
            {QStringLiteral("printtime"), Special::PrintTime},
        };
        if (specials.contains(name)) {
            auto node = std::make_shared<Node>();
            node->op = Op::Special;
            node->special = specials.value(name);
            return node;
        }
        // The argument counts are checked after parsing, which lets Formula::evaluate index the
        // children without testing them, except for the optional second value of ToText.
        struct Signature { Function function; int minArgs, maxArgs; };
        static const QHash<QString, Signature> functions = {
            {QStringLiteral("isnull"), {Function::IsNull, 1, 1}},
            {QStringLiteral("len"), {Function::Len, 1, 1}},
            {QStringLiteral("trim"), {Function::Trim, 1, 1}},
            {QStringLiteral("totext"), {Function::ToText, 1, 2}},
            {QStringLiteral("iif"), {Function::IIf, 3, 3}},
            {QStringLiteral("date"), {Function::Date, 3, 3}},
        };
        const bool aggregate = name == u"sum" || name == u"count";
        if (!aggregate && !functions.contains(name))
            syntax(QStringLiteral("unknown name \"%1\"").arg(t.text), t.position);
        expect("(");
        std::vector<NodePtr> args;
        // The list of a surrounding aggregate is put aside and restored afterwards, so that an
        // inner Sum or Count finds its own list and does not clash with the outer one. An error in
        // between throws and ends the whole parse, so nothing needs restoring then.
        const int outerList = m_aggregateList;
        if (aggregate) {
            ++m_aggregateDepth;
            m_aggregateList = -1;
        }
        if (!isSymbol(")")) {
            args.push_back(parseOr());
            while (isSymbol(",")) {
                ++m_pos;
                args.push_back(parseOr());
            }
        }
        expect(")");
        auto node = std::make_shared<Node>();
        if (aggregate) {
            --m_aggregateDepth;
            if (args.size() != 1)
                syntax(QStringLiteral("%1 takes one value").arg(t.text), t.position);
            node->op = name == u"sum" ? Op::Sum : Op::Count;
            // Stays -1 when the argument reads no list field, as in Count(1).
            node->index = m_aggregateList;
            m_aggregateList = outerList;
        } else {
            const Signature s = functions.value(name);
            if (int(args.size()) < s.minArgs || int(args.size()) > s.maxArgs)
                syntax(QStringLiteral("wrong number of values for %1").arg(t.text), t.position);
            node->op = Op::Call;
            node->function = s.function;
        }
        node->children = std::move(args);
        return node;
    }

    QString m_text;
    const FormulaNames &m_names;
    QString m_what;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_aggregateDepth = 0;
    int m_aggregateList = -1;
};

// A value as "&" and ToText join it (Null is "").
QString textOf(const QVariant &v) { return displayText(v, QString()); }

} // namespace

// Null is false, a number is true unless it is 0, and a text or a date fails rather than being
// guessed at.
bool truthOf(const QVariant &value, const QString &what)
{
    const Kind k = kindOf(value);
    if (k == Kind::Null)
        return false;
    if (k == Kind::Bool)
        return value.toBool();
    if (isNumber(k))
        return toDouble(value) != 0;
    fail(what, QStringLiteral("%1 is not a condition").arg(kindName(k)));
}

// Null equals nothing, not even another Null, since compareValues then has no result.
bool formulaEquals(const QVariant &a, const QVariant &b, const QString &what)
{
    const std::optional<int> c = compareValues(a, b, what);
    return c && *c == 0;
}

// An ordering that gives a result even where a comparison in a formula would fail. Null comes
// before everything else and equals Null. The dereference is sound because Null has been handled
// before it.
int sortCompare(const QVariant &a, const QVariant &b)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return ka == kb ? 0 : (ka == Kind::Null ? -1 : 1);
    try {
        return *compareValues(a, b, QString());
    } catch (const ReportError &) {
        // Values of different classes are ordered by their place in Kind, which lists numbers
        // before dates and dates before text. Since each class is one unbroken run there, the
        // order stays consistent: 5 comes before a date, and a date before "a".
        return int(ka) < int(kb) ? -1 : 1;
    }
}

Formula Formula::compile(const QString &text, const FormulaNames &names, const QString &what)
{
    Formula f;
    f.m_text = text;
    f.m_what = what;
    // A blank text leaves the formula without a tree: evaluate then gives Null, and holds gives
    // false.
    if (text.trimmed().isEmpty())
        return f;
    Parser parser(text, names, what);
    f.m_root = parser.parseAll();
    f.m_listsRead = parser.listsRead;
    f.m_formulasRead = parser.formulasRead;
    return f;
}

QVariant Formula::evaluate(const FormulaContext &context) const
{
    return m_root ? evaluate(*m_root, context, m_what) : QVariant();
}

bool Formula::holds(const FormulaContext &context) const
{
    return truthOf(evaluate(context), m_what);
}

// Works down the tree recursively. The two lambdas evaluate a child only when called, which is
// what lets AND, OR and IIf leave children untouched.
QVariant Formula::evaluate(const Node &node, const FormulaContext &context, const QString &what)
{
    auto eval = [&](size_t i) { return evaluate(*node.children[i], context, what); };
    auto truth = [&](size_t i) { return truthOf(eval(i), what); };
    switch (node.op) {
    case Op::Literal: return node.value;
    case Op::Field: return context.field(node.field);
    case Op::FormulaRef: return context.formula(node.index);
    case Op::Special: return context.special(node.special);
    case Op::Negate: {
        const QVariant v = eval(0);
        if (kindOf(v) == Kind::Null)
            return {};
        // Negation is subtraction from a whole 0, so money stays money and a whole number stays
        // whole; -true becomes 1. A text or a date fails in arithmetic.
        return arithmetic(Op::Subtract, qint64(0), v, what);
    }
    // Null counts as false, so NOT turns it into true. For a Null field, NOT ({F} = 1) holds
    // although {F} <> 1 does not.
    case Op::Not: return !truth(0);
    // Stops at the first false term, so a test placed in front can shield a later one that would
    // fail, such as a division by zero. OR stops likewise at the first true term.
    case Op::And:
        for (size_t i = 0; i < node.children.size(); ++i)
            if (!truth(i))
                return false;
        return true;
    case Op::Or:
        for (size_t i = 0; i < node.children.size(); ++i)
            if (truth(i))
                return true;
        return false;
    case Op::Add: case Op::Subtract: case Op::Multiply: case Op::Divide:
        return arithmetic(node.op, eval(0), eval(1), what);
    // Null joins as an empty text, unlike "+", where a Null operand makes the result Null.
    case Op::Concat: return textOf(eval(0)) + textOf(eval(1));
    case Op::Equal: case Op::NotEqual: case Op::Less: case Op::LessEqual: case Op::Greater: case Op::GreaterEqual: {
        const std::optional<int> c = compareValues(eval(0), eval(1), what);
        // With Null on either side each of the six comparisons is false, "<>" included.
        if (!c)
            return false;
        switch (node.op) {
        case Op::Equal: return *c == 0;
        case Op::NotEqual: return *c != 0;
        case Op::Less: return *c < 0;
        case Op::LessEqual: return *c <= 0;
        case Op::Greater: return *c > 0;
        default: return *c >= 0;
        }
    }
    case Op::In: {
        const QVariant v = eval(0);
        // Items are evaluated one by one up to the first match, so an item of another class fails
        // only if it is reached.
        for (size_t i = 1; i < node.children.size(); ++i)
            if (formulaEquals(v, eval(i), what))
                return true;
        return false;
    }
    case Op::InSet: {
        const QVariant v = eval(0);
        // Null leaves early, as an ordinary "=" would give false for it, and must not get as far
        // as the class check.
        if (kindOf(v) == Kind::Null)
            return false;
        compareValues(v, node.value, what);   // a value of another class fails as the chain's first "=" does
        return node.keys.contains(setKey(v));
    }
    case Op::Call:
        switch (node.function) {
        case Function::IsNull: return kindOf(eval(0)) == Kind::Null;
        // Counts the UTF-16 units of the value as shown, so a number can be measured too; Null has
        // length 0.
        case Function::Len: return qint64(textOf(eval(0)).size());
        case Function::Trim: {
            const QVariant v = eval(0);
            // Null stays Null instead of becoming an empty text, so IsNull still recognises it
            // after trimming. Other values come back as text.
            return kindOf(v) == Kind::Null ? QVariant() : QVariant(textOf(v).trimmed());
        }
        case Function::ToText:
            // The second value, taken as text, is handed to displayText together with the value;
            // without it the value is shown as "&" would join it.
            return node.children.size() > 1 ? displayText(eval(0), textOf(eval(1))) : textOf(eval(0));
        // Only the chosen branch is evaluated, so IIf({F} = 0, 0, 1 / {F}) does not divide when
        // the field is 0.
        case Function::IIf: return truth(0) ? eval(1) : eval(2);
        case Function::Date: {
            const QVariant y = eval(0), m = eval(1), d = eval(2);
            // A Null part fails here too, so this function does not pass Null on as arithmetic
            // does.
            if (!isNumber(kindOf(y)) || !isNumber(kindOf(m)) || !isNumber(kindOf(d)))
                fail(what, QStringLiteral("Date needs three numbers"));
            const QDate date(int(toWhole(y)), int(toWhole(m)), int(toWhole(d)));
            // Days are not carried over into the next month: Date(2024,2,30) fails instead of
            // becoming 1 March.
            if (!date.isValid())
                fail(what, QStringLiteral("Date(%1,%2,%3) is no date").arg(toWhole(y)).arg(toWhole(m)).arg(toWhole(d)));
            return date;
        }
        }
        break;
    case Op::Sum: case Op::Count:
        // The argument goes to the context unevaluated, together with the list's index, because
        // its value belongs to the single rows and not to this place in the formula.
        return context.aggregate(node.op == Op::Count, *node.children[0], node.index);
    }
    return {};
}

// Adds one value to a running sum that starts as Null. Null values are skipped, so 2, Null, 3
// gives 5, and a sum that met only Nulls remains Null rather than 0.
QVariant addToSum(const QVariant &sum, const QVariant &value, const QString &what)
{
    if (kindOf(value) == Kind::Null)
        return sum;
    if (kindOf(sum) == Kind::Null) {
        // The first value must be checked here, because arithmetic would happily join two texts.
        // Once the sum is a number, arithmetic itself refuses a text or a date.
        if (!isNumber(kindOf(value)))
            fail(what, QStringLiteral("Sum of %1").arg(kindName(kindOf(value))));
        // A yes/no value starts the sum as a whole number, so a single true gives -1 and not a
        // yes/no value.
        return kindOf(value) == Kind::Bool ? QVariant(toWhole(value)) : value;
    }
    return arithmetic(Op::Add, sum, value, what);
}

} // namespace bx::report
