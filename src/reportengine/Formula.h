#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bx::report {

// A failure of a run, with its number (ReportEngine.h) and text.
struct ReportError
{
    int number;
    QString text;
};

// Values in formulas are QVariants: Null (invalid), bool, qint64, double,
// bx::Currency, QDate (a calendar date, as Date(y,m,d) gives), QDateTime
// (a date and time, as the database gives) and QString.

// The values a formula may use besides fields.
enum class Special { PageNumber, PrintDate, PrintTime };

// Where a field of a formula comes from, as the names of the template's
// data resolve it: a column of the main record, of a lookup row or of a
// row of one of the lists.
struct FieldRef
{
    enum class Source { Main, Lookup, List };
    Source source = Source::Main;
    int sourceIndex = 0;  // which lookup or list
    int column = 0;
};

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// What a formula's evaluation reads: fields, formula fields, the special
// values and the sums and counts of the band's scope.
class FormulaContext
{
public:
    virtual ~FormulaContext() = default;
    virtual QVariant field(const FieldRef &ref) const = 0;
    virtual QVariant formula(int index) const = 0;
    virtual QVariant special(Special which) const = 0;
    // Sum (count false) or Count (count true) of argument over the scope;
    // listIndex is the list whose fields the argument reads, or -1.
    virtual QVariant aggregate(bool count, const Node &argument, int listIndex) const = 0;
};

// The names a formula may use: a field name ("Table.Column", any case)
// gives its place or nothing; a formula name its index or -1.
struct FormulaNames
{
    std::function<std::optional<FieldRef>(const QString &)> field;
    std::function<int(const QString &)> formula;
};

// One parsed and resolved formula. Parsing and resolving fail with
// FormulaSyntax (the formula, its text and the position) or UnknownField;
// evaluating with FormulaEvaluation.
class Formula
{
public:
    Formula() = default;
    // what: how messages name the formula ("the record selection formula").
    static Formula compile(const QString &text, const FormulaNames &names, const QString &what);

    bool isEmpty() const { return !m_root; }
    const QString &text() const { return m_text; }
    QVariant evaluate(const FormulaContext &context) const;
    // The formula as a condition: true only for a true value (Null is false).
    bool holds(const FormulaContext &context) const;
    // The lists whose fields the formula reads outside Sum and Count.
    const QSet<int> &listsRead() const { return m_listsRead; }
    // The formula fields it refers to.
    const QSet<int> &formulasRead() const { return m_formulasRead; }

    static QVariant evaluate(const Node &node, const FormulaContext &context, const QString &what);

private:
    NodePtr m_root;
    QString m_text;
    QString m_what;
    QSet<int> m_listsRead;
    QSet<int> m_formulasRead;
};

// A value as a condition: Null false, numbers not 0; a text is a mismatch.
bool truthOf(const QVariant &value, const QString &what);
// Whether two values are equal as a formula's "=" compares them (Null: false).
bool formulaEquals(const QVariant &a, const QVariant &b, const QString &what);

// The order of two values for sorting: Null first, then as "<" compares;
// values that do not compare sort by their kind.
int sortCompare(const QVariant &a, const QVariant &b);

// A running Sum with one more value (Null values are left out).
QVariant addToSum(const QVariant &sum, const QVariant &value, const QString &what);

} // namespace bx::report
