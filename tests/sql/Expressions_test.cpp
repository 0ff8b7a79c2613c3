// The dialect's operators and functions, evaluated through translate and
// SQLite with the registered functions: one table of cases.
#include "SqlTestDatabase.h"

#include <gtest/gtest.h>

using namespace bx;

namespace {

// Two values are enough for an ordinary case, as error defaults to 0. When an error is given, the
// expected value is not looked at.
struct Case
{
    const char *expression;
    QVariant expected;      // null QVariant: Null; a number or a text otherwise
    int error = 0;          // the engine number expected instead of a value
};

// A default QVariant is null, which stands for the dialect's Null in the tables of cases.
QVariant null()
{
    return QVariant();
}

// Evaluates one expression as the single column of a SELECT and compares by the kind of the
// expected value: Null, text or number. Failures are recorded without stopping, so the remaining
// cases still run.
void check(test::SqlTestDatabase &db, const Case &c)
{
    const QString statement = QStringLiteral("SELECT ") + QString::fromUtf8(c.expression) + QStringLiteral(" AS x");
    try {
        const QVariant v = db.value(statement);
        // A value came back although the case expects an error, so the exception that should have
        // been raised is missing.
        if (c.error) {
            ADD_FAILURE() << c.expression << ": expected error " << c.error << ", got " << v.toString().toStdString();
            return;
        }
        if (c.expected.isNull()) {
            EXPECT_TRUE(v.isNull()) << c.expression << " gave " << v.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::QString) {
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.expression;
        } else {
            // A Null converts to 0.0, so without this check it would pass wherever 0 is expected.
            EXPECT_FALSE(v.isNull()) << c.expression;
            // Whole numbers, truth values and dates are all compared as doubles. The tolerance
            // allows for fractions of a day such as 5/1440, which have no exact binary form.
            EXPECT_NEAR(v.toDouble(), c.expected.toDouble(), 1e-9) << c.expression;
        }
    } catch (const DbException &e) {
        // Also catches errors nobody expected: c.error is then 0, which differs from the number
        // raised, and the description says what went wrong.
        EXPECT_EQ(e.number(), c.error) << c.expression << ": " << e.description().toStdString();
    }
}

// The cases share one database without the school schema, which is enough because none of them
// reads a table.
void checkAll(std::initializer_list<Case> cases)
{
    test::SqlTestDatabase db;
    for (const Case &c : cases)
        check(db, c);
}

} // namespace

TEST(Expressions, ConcatenationTreatsNullAsEmpty)
{
    // With & a Null counts as empty text unless both sides are Null; with + a single Null makes
    // the result Null. Between two texts + joins, so \"1\" + \"2\" is 12 and not 3. A date at
    // midnight is written without a time.
    checkAll({
        {"\"a\" & Null & \"b\"", "ab"},
        {"Null & Null", null()},
        {"5 & \"\"", "5"},
        {"0.5 & \"x\"", "0.5x"},
        {"3.0 & \"\"", "3"},
        {"#1/15/2024# & \"\"", "1/15/2024"},
        {"'single' & \" and \" & \"double\"", "single and double"},
        {"\"1\" + \"2\"", "12"},
        {"1 + 2", 3},
        {"\"a\" + Null", null()},
    });
}

// Column values of every kind joined by &, as stored: text beyond ASCII,
// money, a date with its time, Yes/No, whole and real numbers, a long memo.
TEST(Expressions, ConcatenationWritesStoredValuesAsTheDialectDoes)
{
    test::SqlTestDatabase db;
    db.run(QStringLiteral("CREATE TABLE Joined (Joined_id LONG, J_Name TEXT(50), J_Price CURRENCY, J_Small CURRENCY,"
                          " J_When DATETIME, J_Day DATETIME, J_Flag YESNO, J_Count LONG, J_Real DOUBLE, J_Memo MEMO)"));
    // Longer than the 255 characters a TEXT column can hold, so a memo cut to that length would
    // show.
    const QString memo = QString(300, u'é');
    // The memo goes in as a declared parameter, the other values as literals.
    db.run(QStringLiteral("PARAMETERS p_Memo Memo; INSERT INTO Joined (Joined_id, J_Name, J_Price, J_Small, J_When, J_Day, J_Flag, J_Count, J_Real, J_Memo)"
                          " VALUES (1, \"Zoë\", 12.5, 0.0001, #1/15/2024 6:05 PM#, #2/29/2024#, True, -42, 1E+20, p_Memo)"),
           {{QStringLiteral("p_Memo"), memo}});
    // Every column but the id is left Null, for the two checks after the loop.
    db.run(QStringLiteral("INSERT INTO Joined (Joined_id) VALUES (2)"));
    const struct
    {
        const char *expression;
        QVariant expected;
    } cases[] = {
        {"J_Name & \"'s \" & J_Name", QStringLiteral("Zoë's Zoë")},
        {"J_Price & \" / \" & J_Small", QStringLiteral("12.5 / 0.0001")},
        {"J_When & \"\"", QStringLiteral("1/15/2024 6:05:00 PM")},
        {"J_Day & \"\"", QStringLiteral("2/29/2024")},
        {"J_Flag & \" \" & J_Count & \" \" & J_Real", QStringLiteral("-1 -42 1E+20")},
        {"J_Memo & \"!\"", memo + u'!'},
    };
    for (const auto &c : cases) {
        const QString select = QStringLiteral("SELECT %1 AS x FROM Joined WHERE Joined_id = 1").arg(QString::fromUtf8(c.expression));
        EXPECT_EQ(db.value(select), c.expected) << c.expression;
    }
    // Both operands are Null, so the result is Null; the brackets in the next check are text,
    // which turns the same Nulls into nothing.
    EXPECT_TRUE(db.value(QStringLiteral("SELECT J_Name & J_Memo AS x FROM Joined WHERE Joined_id = 2")).isNull());
    EXPECT_EQ(db.value(QStringLiteral("SELECT \"[\" & J_Name & J_When & \"]\" AS x FROM Joined WHERE Joined_id = 2")),
              QStringLiteral("[]"));
}

TEST(Expressions, ArithmeticAsTheOriginal)
{
    checkAll({
        {"7 / 2", 3.5},
        {"6 / 4", 1.5},
        {"7 \\ 2", 3},
        {"-7 \\ 2", -3},
        {"7.5 \\ 2", 4},   // operands are rounded first
        {"7 Mod 3", 1},
        {"-7 Mod 3", -1},
        {"5.5 Mod 2", 0},
        {"2 ^ 3", 8},
        {"-2 ^ 2", -4},
        {"2 + 3 * 4", 14},
        {"1 / 0", null(), 11},
        {"1 \\ 0", null(), 11},
        {"Null / 2", null()},
    });
}

TEST(Expressions, TruthValuesAreMinusOneAndZero)
{
    // SQLite's comparisons yield 1 for true, so the translation has to turn that into -1. A
    // comparison with Null stays Null, and both = and In ignore the case of text.
    checkAll({
        {"True", -1},
        {"False", 0},
        {"1 = 1", -1},
        {"1 = 2", 0},
        {"Not True", 0},
        {"Not False", -1},
        {"True And False", 0},
        {"True Or False", -1},
        {"Null = 1", null()},
        {"\"ABC\" = \"abc\"", -1},
        {"3 Between 1 And 5", -1},
        {"3 Not Between 1 And 2", -1},
        {"2 In (1, 2, 3)", -1},
        {"\"b\" In (\"A\", \"B\")", -1},
        {"Null Is Null", -1},
        {"1 Is Not Null", -1},
    });
}

TEST(Expressions, DateLiteralsAreMonthDayYear)
{
    // A date is the number of days from 12/30/1899 and the time is the fraction: 18:00 on 45306 is
    // 45306.75. A time alone falls on day 0, so 12:05 AM is 5/1440. February 30 fits neither order
    // of day and month and is refused.
    checkAll({
        {"#1/15/2024#", 45306.0},
        {"#01/15/2024#", 45306.0},
        {"#15/01/2024#", 45306.0},      // no month 15: read as day/month
        {"#2024-01-15 18:00#", 45306.75},
        {"#1/15/2024 6:00 PM#", 45306.75},
        {"#12:05:00 AM#", 5.0 / 1440},
        {"#12:30 PM#", 0.5 + 30.0 / 1440},
        {"#12/30/1899#", 0.0},
        {"#15-Jan-2024#", 45306.0},
        {"#2/30/2024#", null(), 3075},
        {"#not a date#", null(), 3075},
    });
}

TEST(Expressions, LikeUsesTheOriginalWildcards)
{
    // The star matches any run of characters, ? one character, # one digit, and brackets one
    // character from a set, or outside it after an exclamation mark. A star in brackets is an
    // ordinary star. The pattern must cover the whole text, so *b does not match abc. A number is
    // matched by its text.
    checkAll({
        {"\"abc\" Like \"a*\"", -1},
        {"\"ABC\" Like \"a?c\"", -1},
        {"\"a1c\" Like \"a#c\"", -1},
        {"\"abc\" Like \"a#c\"", 0},
        {"\"b\" Like \"[a-c]\"", -1},
        {"\"d\" Like \"[!a-c]\"", -1},
        {"\"a*c\" Like \"a[*]c\"", -1},
        {"\"abcd\" Like \"a*d\"", -1},
        {"\"abc\" Like \"*b\"", 0},
        {"\"Émile\" Like \"é*\"", -1},
        {"\"abc\" Not Like \"a*\"", 0},
        {"Null Like \"a\"", null()},
        {"123 Like \"1#3\"", -1},
    });
}

TEST(Expressions, ChoicesAndNulls)
{
    // A Null condition counts as not true, so IIf takes its last argument. Empty text is not Null.
    checkAll({
        {"IIf(1 > 2, \"x\", \"y\")", "y"},
        {"IIf(Null, 1, 2)", 2},
        {"IIf(\"a\" = \"A\", 1, 2)", 1},
        {"IsNull(Null)", -1},
        {"IsNull(\"\")", 0},
        {"Nz(Null, 5)", 5},
        {"Nz(3, 5)", 3},
        {"Nz(Null)", ""},
    });
}

TEST(Expressions, ConversionsGiveNullForNullOrBlankAndRefuseBadText)
{
    // Halves round to the even number, so CInt(2.5) is 2 and CInt(3.5) is 4. CCur keeps four
    // decimals. Before day 0 the time still counts away from zero: 6:00 AM on 12/29/1899 is day -1
    // with a quarter, so -1.25 and not -0.75. Text that cannot be converted is 3464, a number out
    // of range 3349.
    checkAll({
        {"CDbl(\"12.5\")", 12.5},
        {"CDbl(\"1,234.5\")", 1234.5},
        {"CDbl(Null)", null()},
        {"CDbl(\"\")", null()},
        {"CDbl(\"  \")", null()},
        {"CDbl(\"abc\")", null(), 3464},
        {"CDate(\"10:30\")", 0.4375},
        {"CDate(\"1/15/2024\")", 45306.0},
        {"CDate(\"15 Jan 2024\")", 45306.0},
        {"CDate(\"Jan 15, 2024\")", 45306.0},
        {"CDate(\"\")", null()},
        {"CDate(Null)", null()},
        {"CDate(\"xyz\")", null(), 3464},
        {"CDbl(CDate(\"12/29/1899 6:00 AM\"))", -1.25},
        {"CInt(2.5)", 2},
        {"CInt(3.5)", 4},
        {"CInt(\"1,234\")", 1234},
        {"CInt(40000)", null(), 3349},
        {"CLng(2147483648)", null(), 3349},
        {"CByte(-1)", null(), 3349},
        {"CCur(1.00005)", 1.0001},
        {"CCur(\"12.34567\")", 12.3457},
        {"CCur(\"x\")", null(), 3464},
        {"CSng(0.5)", 0.5},
        {"CStr(2.5)", "2.5"},
        {"CStr(#1/15/2024 10:30#)", "1/15/2024 10:30:00 AM"},
        {"CStr(#10:30#)", "10:30:00 AM"},
        {"CBool(\"True\")", -1},
        {"CBool(0)", 0},
        {"CBool(\"x\")", null(), 3464},
        {"IsNumeric(\"12.5\")", -1},
        {"IsNumeric(\" 1,234.5 \")", -1},
        {"IsNumeric(\"1e3\")", -1},
        {"IsNumeric(\"abc\")", 0},
        {"IsNumeric(\"\")", 0},
        {"IsNumeric(Null)", 0},
        {"IsNumeric(5)", -1},
        {"IsDate(\"1/15/2024\")", -1},
        {"IsDate(\"abc\")", 0},
    });
}

TEST(Expressions, TextFunctions)
{
    // Positions start at 1, so Mid from 0 is error 5, as is a negative length. Asking for more
    // characters than there are gives the whole text. Len of a number counts its written form, so
    // 12.5 has 4.
    checkAll({
        {"Len(\"abc\")", 3},
        {"Len(Null)", null()},
        {"Len(12.5)", 4},
        {"Left(\"abcdef\", 2)", "ab"},
        {"Right(\"abcdef\", 2)", "ef"},
        {"Right(\"ab\", 5)", "ab"},
        {"Right(\"ab\", 0)", ""},
        {"Mid(\"abcdef\", 2, 3)", "bcd"},
        {"Mid(\"abcdef\", 3)", "cdef"},
        {"Left(\"abc\", -1)", null(), 5},
        {"Mid(\"abc\", 0)", null(), 5},
        {"Trim(\"  a b  \")", "a b"},
        {"LTrim(\"  a \")", "a "},
        {"UCase(\"éa\")", "ÉA"},
        {"LCase(\"ÀB\")", "àb"},
    });
}

TEST(Expressions, FormatGivesTheOriginalsTexts)
{
    // Sections split by semicolons serve positive, negative and zero values; the negative section
    // supplies its own sign, so -3 becomes (3.0). 2.675 lies slightly below that value in binary,
    // yet must round to 2.68 as the decimal would. Text that reads as a time is formatted as one,
    // and other text comes back unchanged.
    checkAll({
        {"Format(#1/5/2024#, \"dd mmm yyyy\")", "05 Jan 2024"},
        {"Format(#1/5/2024#, \"mm/dd/yyyy\")", "01/05/2024"},
        {"Format(#1/5/2024#, \"dd-mmm\")", "05-Jan"},
        {"Format(#1/5/2024#, \"dddd d mmmm\")", "Friday 5 January"},
        {"Format(#9:05:00 PM#, \"hh:nn\")", "21:05"},
        {"Format(#9:05:00 PM#, \"h:nn am/pm\")", "9:05 pm"},
        {"Format(#9:05:00 AM#, \"h:nn AM/PM\")", "9:05 AM"},
        {"Format(#12:05:00 AM#, \"h:nn AM/PM\")", "12:05 AM"},
        {"Format(#9:05:00 PM#, \"Short Time\")", "21:05"},
        {"Format(#10:30#, \"hh:mm\")", "10:30"},      // m after h is the minute
        {"Format(#1/15/2024#, \"Short Date\")", "1/15/2024"},
        {"Format(#1/15/2024#, \"Medium Date\")", "15-Jan-24"},
        {"Format(CDate(\"10:30\"), \"hh:mm\")", "10:30"},
        {"Format(\"10:30\", \"hh:nn\")", "10:30"},
        {"Format(1234.5, \"Currency\")", "$1,234.50"},
        {"Format(1234.5, \"Standard\")", "1,234.50"},
        {"Format(1234.5, \"Fixed\")", "1234.50"},
        {"Format(1234.5, \"#,##0.00\")", "1,234.50"},
        {"Format(0.5, \"0%\")", "50%"},
        {"Format(2.675, \"0.00\")", "2.68"},
        {"Format(-3, \"0.0\")", "-3.0"},
        {"Format(-3, \"0.0;(0.0)\")", "(3.0)"},
        {"Format(0, \"0;-0;\"\"zero\"\"\")", "zero"},
        {"Format(7, \"000\")", "007"},
        {"Format(0.25, \"#.##\")", ".25"},
        {"Format(5, \"Yes/No\")", "Yes"},
        {"Format(0, \"True/False\")", "False"},
        {"Format(1234.5)", "1234.5"},
        {"Format(\"abc\", \"dd mmm\")", "abc"},
        {"Format(Null, \"0\")", null()},
    });
}

TEST(Expressions, DateArithmetic)
{
    // Adding months or years stops at the last day of the month: January 31 plus a month is 45351,
    // February 29, and a year after that is 45716, February 28. DateDiff counts boundaries
    // crossed, not full periods, so one day from December 31 to January 1 is already a year.
    checkAll({
        {"DateAdd(\"n\", 90, #10:30#)", 0.5},
        {"DateAdd(\"n\", 5, CDate(\"9:58\"))", 10.0 / 24 + 3.0 / 1440},
        {"DateAdd(\"m\", 1, #1/31/2024#)", 45351.0},
        {"DateAdd(\"d\", -1, #1/1/2024#)", 45291.0},
        {"DateAdd(\"yyyy\", 1, #2/29/2024#)", 45716.0},
        {"DateAdd(\"ww\", 2, #1/1/2024#)", 45306.0},
        {"DateAdd(\"h\", 6, #1/15/2024 18:00#)", 45307.0},
        {"DateAdd(\"x\", 1, #1/1/2024#)", null(), 5},
        {"DateAdd(\"d\", 1, Null)", null()},
        {"DateDiff(\"d\", #1/1/2024#, #1/15/2024#)", 14},
        {"DateDiff(\"m\", #1/31/2024#, #2/1/2024#)", 1},
        {"DateDiff(\"yyyy\", #12/31/2023#, #1/1/2024#)", 1},
        {"DateDiff(\"n\", #10:00#, #11:30#)", 90},
        {"Year(#1/15/2024#)", 2024},
        {"Month(#1/15/2024#)", 1},
        {"Day(#1/15/2024#)", 15},
        {"Weekday(#1/14/2024#)", 1},   // a Sunday
        {"Weekday(#1/15/2024#)", 2},
        {"DatePart(\"q\", #5/1/2024#)", 2},
        {"Hour(#6:45 PM#)", 18},
        {"Minute(#6:45 PM#)", 45},
        {"#1/15/2024# + 1", 45307.0},
        {"#1/15/2024# - #1/1/2024#", 14.0},
    });
}

TEST(Expressions, NowIsBoundOncePerStatement)
{
    test::SqlTestDatabase db;
    const sql::Translation t = sql::translate(QStringLiteral("SELECT Now AS a, Now() AS b, Date() AS c, Time() AS d"), db);
    int nows = 0;
    // Adds 1 for each binding of the kind Now. Date() and Time() use that kind too, so four are
    // expected.
    for (const sql::Binding &b : t.bindings)
        nows += b.kind == sql::Binding::Kind::Now;
    EXPECT_EQ(nows, 4);
    // Set after the translation above and before the run, so the moment is known: the whole number
    // 45306 must come back as the date and 0.75 as the time.
    db.now = 45306.75;
    const auto row = db.run(QStringLiteral("SELECT Now AS a, Now() AS b, Date() AS c, Time() AS d")).rows.front();
    EXPECT_DOUBLE_EQ(row[0].toDouble(), 45306.75);
    EXPECT_DOUBLE_EQ(row[1].toDouble(), 45306.75);
    EXPECT_DOUBLE_EQ(row[2].toDouble(), 45306.0);
    EXPECT_DOUBLE_EQ(row[3].toDouble(), 0.75);
}

TEST(Expressions, ConstantsAreBoundNeverPasted)
{
    test::SqlTestDatabase db;
    const sql::Translation t = sql::translate(
        QStringLiteral("SELECT \"it''s\" AS a, 'x\"y' AS b, 42 AS c, 2.5 AS d, #1/15/2024# AS e"), db);
    const QString sql = t.statements.front();
    // The constants are searched for in the SQL text itself; finding one would mean it was written
    // into the statement instead of bound.
    EXPECT_FALSE(sql.contains(QStringLiteral("it")));
    EXPECT_FALSE(sql.contains(QStringLiteral("42")));
    EXPECT_FALSE(sql.contains(QStringLiteral("2.5")));
    EXPECT_FALSE(sql.contains(QStringLiteral("2024")));
    // The bindings are read by position below, in the order the constants appear in the statement.
    ASSERT_EQ(t.bindings.size(), 5u);
    // Inside double quotes a pair of single quotes is just two characters, so both are kept.
    EXPECT_EQ(t.bindings[0].constant.toString(), "it''s");
    EXPECT_EQ(t.bindings[1].constant.toString(), "x\"y");
    EXPECT_EQ(t.bindings[2].constant.toLongLong(), 42);
    // The date literal is already a day number when it is bound, not text for SQLite to interpret.
    EXPECT_DOUBLE_EQ(t.bindings[4].constant.toDouble(), 45306.0);
    // The second half runs the statement, to show that both kinds of quote come back from SQLite
    // unchanged.
    const auto row = db.run(QStringLiteral("SELECT \"it's\" AS a, 'x\"y' AS b")).rows.front();
    EXPECT_EQ(row[0].toString(), "it's");
    EXPECT_EQ(row[1].toString(), "x\"y");
}
