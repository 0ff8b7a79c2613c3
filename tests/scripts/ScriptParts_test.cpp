// The pieces of a run on their own: line kinds, command joining, command
// kinds, reading a stored-query call and converting its values.
#include "billing/scripts/ScriptRunner.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace bx::scripts;
using bx::DataType;

// The first word decides and later words are not looked at, so "comment display question" is a
// comment. A keyword matches as a prefix in either case: "comments" and "displaying" count, and
// "on error cont" is enough to turn the mode on. A bare "on error" names neither mode and falls
// through to command text.
TEST(ScriptLines, KindsAreTestedInOrderOnTheFirstCharacters)
{
    struct Case { const char *line; LineKind kind; };
    const Case cases[] = {
        {"", LineKind::Blank},
        {"comment anything", LineKind::Comment},
        {"COMMENT in capitals", LineKind::Comment},
        {"comments are comments too", LineKind::Comment},
        {"Display Working", LineKind::Display},
        {"displaying", LineKind::Display},
        {"on error continue", LineKind::ErrorModeOn},
        {"ON ERROR CONT", LineKind::ErrorModeOn},
        {"On Error End", LineKind::ErrorModeOff},
        {"on error", LineKind::CommandText},
        {"question Go on?", LineKind::Question},
        {"comment display question", LineKind::Comment},
        {"DELETE * FROM Tmp_Terms;", LineKind::CommandText},
        {"-- not a comment", LineKind::CommandText},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lineKind(QString::fromUtf8(c.line)), c.kind) << c.line;
}

// Exactly one character after the keyword is dropped, whatever it is. In "display: Term invoicing"
// that is the colon, so the blank stays in front of the text.
TEST(ScriptLines, DisplayAndQuestionKeepTheTextAfterOneSeparator)
{
    EXPECT_EQ(displayText("display Term invoicing"), "Term invoicing");
    EXPECT_EQ(displayText("display: Term invoicing"), " Term invoicing");
    EXPECT_EQ(displayText("display"), "");
    EXPECT_EQ(questionText("question Ready to invoice?"), "Ready to invoice?");
    EXPECT_EQ(questionText("QUESTION"), "");
}

TEST(ScriptCommands, LinesJoinUpToTheFirstSemicolonAndCarryTheRest)
{
    CommandAssembly assembly;
    // No value comes back until a line brings a semicolon. An unfinished line is joined to the
    // next by one blank, and the finished command is returned without its semicolon.
    EXPECT_FALSE(assembly.addLine("INSERT INTO Tmp_Terms (Tmp_Term_id)"));
    EXPECT_FALSE(assembly.addLine("SELECT Term_Id AS Tmp_Term_id"));
    EXPECT_EQ(assembly.addLine("FROM Term_Dates;"), "INSERT INTO Tmp_Terms (Tmp_Term_id) SELECT Term_Id AS Tmp_Term_id FROM Term_Dates");
    EXPECT_EQ(assembly.pending(), "");

    // Two statements on a line: the second is carried on, starting with its blank.
    EXPECT_EQ(assembly.addLine("DELETE * FROM A; DELETE * FROM B;"), "DELETE * FROM A");
    EXPECT_EQ(assembly.pending(), " DELETE * FROM B;");
    // Only the newly added line is searched for a semicolon. The carried text keeps its own, and
    // "x" is appended to it without a blank.
    EXPECT_EQ(assembly.addLine("x;"), " DELETE * FROM B;x");

    CommandAssembly lone;
    // An empty command is still a finished one: the value is present but empty, unlike the missing
    // value after an unfinished line.
    EXPECT_EQ(lone.addLine(";"), "");
    // Quotes do not protect a semicolon, so the command is cut inside the quoted value and the
    // rest waits for the next line.
    EXPECT_EQ(lone.addLine("UPDATE T SET a = \"x;y\";"), "UPDATE T SET a = \"x");
    EXPECT_EQ(lone.pending(), "y\";");
}

// A leading blank is enough to make a command unrecognised, even when a valid statement follows
// it. That is the fate of a second statement carried on from the same line.
TEST(ScriptCommands, KindByTheFirstCharacter)
{
    struct Case { const char *command; CommandKind kind; };
    const Case cases[] = {
        {"alter table x add y long", CommandKind::Sql},
        {"CREATE TABLE T (a LONG)", CommandKind::Sql},
        {"delete * from T", CommandKind::Sql},
        {"Insert into T", CommandKind::Sql},
        {"update T set a = 1", CommandKind::Sql},
        {"qry_Setup_Invoice_Terms", CommandKind::StoredQuery},
        {"SELECT * FROM T", CommandKind::Unrecognised},
        {" DELETE * FROM T", CommandKind::Unrecognised},
        {"", CommandKind::Unrecognised},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commandKind(QString::fromUtf8(c.command)), c.kind) << c.command;
}

// A parameter name runs up to the next blank, and its value lies between the next two quotes. In
// p1="one" p2 "two" the first blank comes after "one", so p1="one" becomes the name, p2 is passed
// over on the way to the next quote, and two is the value.
TEST(ScriptCommands, StoredQueryCallsAreReadNameBlankQuotedValue)
{
    struct Case
    {
        const char *command;
        const char *name;
        std::vector<std::pair<const char *, const char *>> settings;
    };
    const Case cases[] = {
        {"Qry_Setup_Invoice_Terms", "Qry_Setup_Invoice_Terms", {}},
        {"Qry_Setup_Invoice_Terms ", "Qry_Setup_Invoice_Terms", {}},
        {"Qry_Add_Term par_Name \"Spring Term\" par_Start_date \"2025-01-06\"",
         "Qry_Add_Term", {{"par_Name", "Spring Term"}, {"par_Start_date", "2025-01-06"}}},
        // Two blanks after the name: the first parameter's name is empty.
        {"Qry_X  \"one\" p2 \"two\"", "Qry_X", {{"", "one"}, {"p2", "two"}}},
        // Text between the blank and the opening quote is skipped.
        {"Qry_X p1 =\"one\"", "Qry_X", {{"p1", "one"}}},
        // No blank between name and value: alone it is not read at all ...
        {"Qry_X p1=\"one\"", "Qry_X", {}},
        // ... and with more after it, name and value are taken as the name.
        {"Qry_X p1=\"one\" p2 \"two\"", "Qry_X", {{"p1=\"one\"", "two"}}},
        // An unclosed value stops the reading.
        {"Qry_X p1 \"one\" p2 \"two", "Qry_X", {{"p1", "one"}}},
        {"Qry_X p1 \"\" p2 \"a b\"", "Qry_X", {{"p1", ""}, {"p2", "a b"}}},
    };
    for (const Case &c : cases) {
        const QueryCall call = parseQueryCall(QString::fromUtf8(c.command));
        EXPECT_EQ(call.name, c.name) << c.command;
        // A mismatch must end the test here, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(call.settings.size(), c.settings.size()) << c.command;
        for (size_t i = 0; i < c.settings.size(); ++i) {
            EXPECT_EQ(call.settings[i].name, c.settings[i].first) << c.command;
            EXPECT_EQ(call.settings[i].value, c.settings[i].second) << c.command;
        }
    }
}

TEST(ScriptValues, ConvertedToTheDeclaredTypeOrRefused)
{
    // QDateTime compares moments, so the converted date has to be midnight in UTC. Local midnight
    // would differ on a machine in another time zone.
    const QDateTime sixthJanuary(QDate(2025, 1, 6), QTime(0, 0), Qt::UTC);
    struct Case { const char *text; DataType type; QVariant value; };   // Null: refused
    // Several rows sit on either side of a limit, such as 255 and 256 for Byte or 32767 and 32768
    // for Integer; 1e39 is above the roughly 3.4e38 that a Single can hold. A day that is not in
    // the calendar and a two-digit year after a month name are refused, not adjusted.
    const Case cases[] = {
        {"2025-01-06", DataType::DateTime, sixthJanuary},
        {"06 Jan 2025", DataType::DateTime, sixthJanuary},
        {"6 january 2025", DataType::DateTime, sixthJanuary},
        {"2025-02-30", DataType::DateTime, {}},
        {"13 Foo 2025", DataType::DateTime, {}},
        {"06 Jan 25", DataType::DateTime, {}},
        {"next week", DataType::DateTime, {}},
        {"255", DataType::Byte, 255},
        {"256", DataType::Byte, {}},
        {"-1", DataType::Byte, {}},
        {"32767", DataType::Integer, 32767},
        {"32768", DataType::Integer, {}},
        {"2147483647", DataType::Long, 2147483647},
        {"2147483648", DataType::Long, {}},
        {"12abc", DataType::Long, {}},
        {"", DataType::Long, {}},
        {"True", DataType::Boolean, true},
        {"no", DataType::Boolean, false},
        {"-1", DataType::Boolean, true},
        {"maybe", DataType::Boolean, {}},
        {"1.5", DataType::Double, 1.5},
        {"1e39", DataType::Single, {}},
        {"text \"kept\" as is ", DataType::Text, "text \"kept\" as is "},
    };
    for (const Case &c : cases) {
        const std::optional<QVariant> value = parameterValue(QString::fromUtf8(c.text), c.type);
        if (c.value.isNull()) {
            EXPECT_FALSE(value.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
    const auto money = parameterValue("1,234.5678", DataType::Currency);
    ASSERT_TRUE(money);
    // Currency counts ten-thousandths, so 1,234.5678 is 12345678 units; the grouping comma is
    // accepted.
    EXPECT_EQ(money->value<bx::Currency>().units(), 12345678);
    // Times 10,000 this is 9223372036854780000, just over the largest signed 64-bit integer,
    // 9223372036854775807.
    EXPECT_FALSE(parameterValue("922337203685478", DataType::Currency));
    EXPECT_FALSE(parameterValue("12 pounds", DataType::Currency));
}

TEST(ScriptValues, TheLocalesShortDateNeverSwapsDayAndMonth)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));   // d/M/yy as dd/MM/yyyy
    const auto british = parameterValue("06/01/2025", DataType::DateTime);
    const auto impossible = parameterValue("01/13/2025", DataType::DateTime);
    // The default locale belongs to the whole process. It is put back before the first ASSERT,
    // which would leave the function and keep the British one for later tests.
    QLocale::setDefault(previous);
    ASSERT_TRUE(british);
    EXPECT_EQ(british->toDateTime().date(), QDate(2025, 1, 6));
    EXPECT_FALSE(impossible) << "a 13th month is refused, not read as the 13th day";
}

TEST(ScriptLines, LinesAreUtf8WhenValidElseWindows1252)
{
    EXPECT_EQ(decodeLine("Caf\xC3\xA9"), QStringLiteral("Caf\u00E9"));
    // E9 followed by a blank is not valid UTF-8, so the whole line is read as Windows-1252, where
    // 80 is the euro sign. The literal is split so that the 5 does not become part of the hex
    // escape.
    EXPECT_EQ(decodeLine("Caf\xE9 \x80" "5"), QStringLiteral("Caf\u00E9 \u20AC5"));
    EXPECT_EQ(decodeLine(""), "");
}
