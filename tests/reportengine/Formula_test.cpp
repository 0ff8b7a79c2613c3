/*
 * Tests the formula language apart from any report or database. Record plays the engine's part:
 * formulaNames() turns names into references when a formula is compiled, and field(), formula(),
 * special() and aggregate() supply the values when it is evaluated. Tables of formulas go through
 * Record::eval(), and shown() turns the results into text for comparison. Failures are expected as
 * a ReportError whose number and text give the cause.
 */
#include "reportengine/Formula.h"
#include "reportengine/ReportEngine.h"

#include "engine/sql/Values.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace bx::report;

namespace {

// One record of named fields (lower-case names), with one list "lines"
// whose field lines.amount sums over two rows.
class Record : public FormulaContext
{
public:
    // Covers a number, a text, a Null, a date with a time and money. Keys must be in lower case,
    // because formulaNames() lowers a name before looking it up.
    QHash<QString, QVariant> values{
        {"t.id", qint64(7)},
        {"t.name", QStringLiteral("Smith")},
        {"t.empty", QVariant()},
        {"t.when", QDateTime(QDate(2001, 3, 9), QTime(14, 30), Qt::UTC)},
        {"t.fee", QVariant::fromValue(bx::Currency::fromDouble(12.5))},
    };
    // The place of a key in this list serves as the field's column. QHash promises no particular
    // order, but keeps the same one while it is unchanged, so values must not be altered between
    // compiling and evaluating.
    QStringList names() const { return values.keys(); }

    QVariant field(const FieldRef &ref) const override
    {
        // A list field depends on the row that aggregate() has reached: 1.25 on the first, 2.5 on
        // the second.
        if (ref.source == FieldRef::Source::List)
            return QVariant::fromValue(bx::Currency::fromDouble(m_line == 0 ? 1.25 : 2.5));
        return values.value(names().at(ref.column));
    }
    // With every formula field 40 and every special value 3, {@total} + PageNumber must give 43.
    QVariant formula(int) const override { return qint64(40); }
    QVariant special(Special) const override { return qint64(3); }
    QVariant aggregate(bool count, const Node &argument, int) const override
    {
        QVariant sum;
        qint64 n = 0;
        // Moves m_line, which is mutable for this purpose, and evaluates the argument once per
        // row, so Sum({lines.amount}) is 1.25 + 2.5 = 3.75. A Null arrives as an invalid variant
        // and is not counted: Count({t.empty}) is 0 although there are two rows.
        for (m_line = 0; m_line < 2; ++m_line) {
            const QVariant v = Formula::evaluate(argument, *this, "test");
            sum = addToSum(sum, v, "test");
            n += v.isValid();
        }
        return count ? QVariant(n) : sum;
    }
    FormulaNames formulaNames() const
    {
        FormulaNames names;
        names.field = [this](const QString &name) -> std::optional<FieldRef> {
            if (name.compare("lines.amount", Qt::CaseInsensitive) == 0)
                return FieldRef{FieldRef::Source::List, 0, 0};
            const int i = int(this->names().indexOf(name.toLower()));
            // Without a reference the formula must fail to compile with UnknownField; the -1 for
            // formula names below has the same effect.
            if (i < 0)
                return std::nullopt;
            return FieldRef{FieldRef::Source::Main, 0, i};
        };
        names.formula = [](const QString &name) { return name.compare("Total", Qt::CaseInsensitive) == 0 ? 0 : -1; };
        return names;
    }
    QVariant eval(const QString &text) const { return Formula::compile(text, formulaNames(), "the test formula").evaluate(*this); }

private:
    mutable int m_line = 0;
};

QString shown(const QVariant &v)
{
    if (!v.isValid())
        return "Null";
    // The C marks exact money, so that a result which slipped into a plain number, 25 in place of
    // C25, fails the comparison.
    if (v.typeId() == qMetaTypeId<bx::Currency>())
        return "C" + v.value<bx::Currency>().toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? "true" : "false";
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

TEST(Formula, EvaluatesTheLanguage)
{
    const Record record;
    // As AND binds tighter, the first formula is true OR false; read from left to right it would
    // be false. IIf must leave its unused branch alone, since 1 / 0 is an error. The "25" before
    // the date is a length of 2 joined to the text of 5.
    const struct { const char *formula, *expected; } cases[] = {
        // precedence: AND before OR, NOT before AND, * before +
        {"1 = 1 OR 1 = 2 AND 1 = 2", "true"},
        {"(1 = 1 OR 1 = 2) AND 1 = 2", "false"},
        {"NOT 1 = 2 AND 2 = 2", "true"},
        {"2 + 3 * 4", "14"},
        {"(2 + 3) * 4 - -1", "21"},
        {"7 / 2", "3.5"},
        // names in any case, blanks anywhere, keywords in any case
        {"{T.ID}=7 and {t.Name} = 'smith'", "true"},
        {"  { t.id }   =   7   ", "true"},
        // text: both quotes, doubled quotes, joins, case-blind comparison
        {"\"it's\" & ' ''x'''", "it's 'x'"},
        {"'abc' < 'ABD'", "true"},
        {"{t.name} & {t.empty} & '!'", "Smith!"},
        // Null: every comparison is false, arithmetic gives Null
        {"{t.empty} = 1", "false"},
        {"{t.empty} <> 1", "false"},
        {"NOT ({t.empty} = 1)", "true"},
        {"{t.empty} + 1", "Null"},
        {"IsNull({t.empty}) AND NOT IsNull({t.id})", "true"},
        // dates: Date() against a date with a time compares the day
        {"{t.when} = Date(2001,3,9)", "true"},
        {"{t.when} = Date( 2001 , 3 , 10 )", "false"},
        {"{t.when} < Date(2001,3,10) AND {t.when} >= Date(2001,3,9)", "true"},
        {"Date(2001,3,9) + 1", "2001-03-10"},
        // money stays exact
        {"{t.fee} + 0.1 + 0.2", "C12.8"},
        {"{t.fee} * 2", "C25"},
        {"{t.fee} - 2.5", "C10"},
        // IN, functions, formula fields, specials, aggregates over a list
        {"{t.id} IN [1, 7, 9]", "true"},
        {"'x' IN ['a', 'X']", "true"},
        {"{t.empty} IN [1]", "false"},
        {"Len(Trim('  ab  ')) & ToText(5) & ToText(Date(2001,3,9), 'dd mmm yyyy')", "25" "09 Mar 2001"},
        {"IIf({t.id} > 5, 'big', 1 / 0)", "big"},
        {"ToText({t.when}, 'hh:mm') & ' ' & ToText({t.fee}, '#,##0.00') & ' ' & ToText(1234.5, '#,##0.00')", "14:30 12.50 1,234.50"},
        {"{@total} + PageNumber", "43"},
        {"Sum({lines.amount})", "C3.75"},
        {"Count({lines.amount}) + Count({t.empty})", "2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(record.eval(c.formula)).toStdString(), c.expected) << c.formula;
}

TEST(Formula, AnOrChainOfOneFieldIsASetTest)
{
    const Record record;
    QStringList terms;
    // 1009 is prime, so i * 7 % 1009 gives 1000 different values, in no sorted order. The 7 that
    // matches t.id comes only from i = 1, the last term, so a chain cut short would give false.
    for (int i = 1000; i >= 1; --i)
        terms << QStringLiteral("{t.id} = %1").arg(i * 7 % 1009);
    const QString chain = "(" + terms.join(" OR ") + ")";
    EXPECT_EQ(shown(record.eval(chain)), "true");
    EXPECT_EQ(shown(record.eval("({t.id} = 1 OR {t.id} = 2 OR {t.id} = 3)")), "false");
    // dates by the day, texts without regard to case, Null never
    EXPECT_EQ(shown(record.eval("({t.when} = Date(2001,3,8) OR {t.when} = Date(2001,3,9) OR {t.when} = Date(2001,3,10))")), "true");
    EXPECT_EQ(shown(record.eval("({t.name} = 'a' OR {t.name} = 'SMITH' OR {t.name} = 'b')")), "true");
    EXPECT_EQ(shown(record.eval("({t.empty} = 1 OR {t.empty} = 2 OR {t.empty} = 3)")), "false");
    // the chain still ANDs with what follows it
    EXPECT_EQ(shown(record.eval(chain + " AND {t.name} = 'Jones'")), "false");
}

TEST(Formula, FailuresNameTheirCause)
{
    const Record record;
    // Positions count from 1: "{t.id} = " has 9 characters, so the missing operand is at 10, while
    // an unclosed brace is reported where it opens. In the chain with 'x' the last term would
    // match t.id, but the comparison with a text comes before it and must fail.
    const struct { const char *formula; int number; const char *inText; } cases[] = {
        {"{t.id} = ", error::FormulaSyntax, "position 10"},
        {"{t.id = 1", error::FormulaSyntax, "position 1"},
        {"'open", error::FormulaSyntax, "closing quote"},
        {"1 = 1 1", error::FormulaSyntax, "position 7"},
        {"Frobnicate(1)", error::FormulaSyntax, "Frobnicate"},
        {"Date(2001,3)", error::FormulaSyntax, "Date"},
        {"{t.id} IN [1, 2", error::FormulaSyntax, "\"]\" expected"},
        {"{Pupils.Pupil_id} = 3", error::UnknownField, "{Pupils.Pupil_id}"},
        {"{@Nothing} = 3", error::UnknownField, "{@Nothing}"},
        {"{t.name} = 3", error::FormulaEvaluation, "compare a text with a number"},
        // a chain made one set test still fails where its first "=" fails
        {"({t.name} = 1 OR {t.name} = 2 OR {t.name} = 3)", error::FormulaEvaluation, "compare a text with a number"},
        {"({t.id} = 1 OR {t.id} = 'x' OR {t.id} = 7)", error::FormulaEvaluation, "compare a number with a text"},
        {"1 / 0", error::FormulaEvaluation, "division by zero"},
        {"{t.name} * 2", error::FormulaEvaluation, "calculate"},
        {"Date(2001,2,30)", error::FormulaEvaluation, "no date"},
    };
    for (const auto &c : cases) {
        try {
            record.eval(c.formula);
            // Reached only when nothing was thrown; without it a formula that wrongly succeeds
            // would pass unnoticed.
            ADD_FAILURE() << c.formula << " did not fail";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number, c.number) << c.formula;
            EXPECT_TRUE(e.text.contains(c.inText)) << c.formula << ": " << e.text.toStdString();
            EXPECT_TRUE(e.text.contains("the test formula")) << e.text.toStdString();
        }
    }
}

TEST(Formula, RecordsWhichListsItReadsOutsideAggregates)
{
    const Record record;
    EXPECT_TRUE(Formula::compile("Sum({lines.amount}) > 1", record.formulaNames(), "f").listsRead().isEmpty());
    // Outside an aggregate the value hangs on the current row, so the list must be named, by the 0
    // that formulaNames() gives it. A sum goes through the rows by itself and names none.
    EXPECT_EQ(Formula::compile("{lines.amount} > 1", record.formulaNames(), "f").listsRead(), QSet<int>{0});
    EXPECT_TRUE(Formula::compile("   ", record.formulaNames(), "f").isEmpty());
}

} // namespace
