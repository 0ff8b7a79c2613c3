// Only the dialect gets through: SQLite's own statements, functions and
// tables, a second statement and anything the parser does not know are
// refused with the original engine's numbers.
#include "SqlTestDatabase.h"

#include <gtest/gtest.h>

using namespace bx;

namespace {

// Gives the number of the DbException that translate throws, or 0 when the text translates.
// Nothing is run, so 0 means that the translator accepted the text and says nothing about SQLite.
int translationError(const sql::Catalog &catalog, const QString &text)
{
    try {
        sql::translate(text, catalog);
    } catch (const DbException &e) {
        return e.number();
    }
    return 0;
}

} // namespace

// The schema has to exist first, so that a refusal comes from the construct being tested and not
// from Pupils or Holidays being unknown, which would have a number of its own as No_Such_Table
// does.
TEST(Refusals, StatementsOutsideTheDialect)
{
    test::SqlTestDatabase db;
    db.createSchema();
    struct Case { const char *text; int error; };
    // The number tells where translation stopped. A first word that opens no dialect statement
    // gives 3129, as does empty text; anything left over after a finished statement gives 3142, be
    // it LIMIT, a comment mark or a second semicolon; a function outside the dialect gives 3085
    // even where SQLite has it.
    const Case cases[] = {
        {"ATTACH DATABASE 'other.db' AS other", 3129},
        {"PRAGMA foreign_keys = OFF", 3129},
        {"VACUUM", 3129},
        {"BEGIN TRANSACTION", 3129},
        {"WITH x AS (SELECT 1) SELECT * FROM x", 3129},
        {"REPLACE INTO Holidays (Day_Off) VALUES (1)", 3129},
        {"", 3129},
        {"SELECT * FROM Pupils; DELETE * FROM Pupils", 3142},
        {"SELECT * FROM Pupils; ;", 3142},
        {"DELETE * FROM Pupils; SELECT 1", 3142},
        {"SELECT load_extension('evil.so')", 3085},
        {"SELECT randomblob(16) AS x", 3085},
        {"SELECT sqlite_version()", 3085},
        {"SELECT * FROM Pupils WHERE Pupil_id = abs(-1)", 3085},
        {"SELECT * FROM sqlite_schema", 3078},
        {"SELECT * FROM sqlite_master", 3078},
        {"SELECT * FROM pragma_table_info('Pupils')", 3131},
        {"SELECT * FROM No_Such_Table", 3078},
        {"SELECT 1 || 2", 3075},
        {"SELECT Pupil_id FROM Pupils LIMIT 1", 3142},
        {"SELECT Pupil_id FROM Pupils /* note */", 3142},
        {"SELECT Pupil_id FROM Pupils -- note", 3142},
        {"SELECT Pupil_id FROM Pupils UNION SELECT Family_id FROM Families", 3141},
        {"INSERT OR REPLACE INTO Holidays (Day_Off) VALUES (1)", 3134},
        {"INSERT INTO Holidays (Day_Off) VALUES (1) ON CONFLICT DO NOTHING", 3142},
        {"INSERT INTO Holidays VALUES", 3134},
        {"UPDATE Pupils SET = 1", 3144},
        {"UPDATE Pupils Pupil_id = 1", 3144},
        {"SELECT * FROM Pupils P INNER JOIN Families F", 3135},
        {"SELECT * FROM", 3131},
        {"SELECT Pupil_id Pupil_FirstName FROM Pupils", 3075},
        {"SELECT * FROM Pupils WHERE Pupil_id = = 1", 3075},
        {"SELECT * FROM Pupils WHERE \"unterminated", 3075},
        {"SELECT * FROM Pupils WHERE [open", 3075},
        {"SELECT * FROM Pupils WHERE x @ 1", 3075},
        {"SELECT * FROM Pupils ORDER Pupil_id", 3138},
        {"PARAMETERS x Blob; SELECT x AS y", 3139},
        {"PARAMETERS x Long SELECT x AS y", 3139},
        {"PARAMETERS x Long; CREATE TABLE t (a LONG)", 3129},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translationError(db, QString::fromUtf8(c.text)), c.error) << c.text;
}

TEST(Refusals, UnknownNamesCountAsMissingParameters)
{
    test::SqlTestDatabase db;
    db.createSchema();
    try {
        // Three different names are unknown: Nothing, Enter a date and P.Nothing. The second
        // Nothing repeats the first and is not counted again, so the message expects 3 and not 4.
        sql::translate("SELECT Nothing, [Enter a date], P.Nothing, Nothing FROM Pupils P", db);
        FAIL();
    } catch (const DbException &e) {
        EXPECT_EQ(e.number(), 3061);
        EXPECT_EQ(e.description(), "Too few parameters. Expected 3.");
    }
    struct Case { const char *text; int error; };
    // These texts parse but clash with the schema or with each other. Pupil_id stands in both
    // Pupils and Register_Courses, so the bare name stays ambiguous (3079) even where the WHERE
    // clause makes the two equal.
    const Case cases[] = {
        {"SELECT Pupil_id FROM Pupils WHERE Nobody.Pupil_id = 1", 3061},
        {"UPDATE Pupils SET No_Column = 1", 3061},
        {"SELECT Pupil_id FROM Pupils, Register_Courses", 3079},
        {"SELECT Pupil_id FROM Pupils P, Register_Courses R WHERE P.Pupil_id = R.Pupil_id", 3079},
        {"SELECT Count(*) FROM Pupils WHERE Count(*) > 1", 3096},
        {"SELECT Left(\"a\") AS x", 3075},
        {"SELECT (SELECT Pupil_id, Pupil_FirstName FROM Pupils) AS x", 3306},
        {"INSERT INTO No_Such_Table (a) VALUES (1)", 3192},
        {"INSERT INTO Holidays (No_Column) VALUES (1)", 3127},
        {"INSERT INTO Holidays (Day_Off, Day_Off) VALUES (1, 2)", 3134},
        {"INSERT INTO Holidays (Day_Off) VALUES (1, 2)", 3134},
        {"UPDATE Pupils INNER JOIN Families ON Pupils.Pupil_Family_Id = Families.Family_id "
         "SET Pupils.Pupil_Notes = 1, Families.Family_Notes = 2", 3073},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translationError(db, QString::fromUtf8(c.text)), c.error) << c.text;
}

TEST(Refusals, NamesAreQuotedSoTheyCannotBreakOut)
{
    // The names hold a double quote, a semicolon and a comment mark. A quote that was not doubled
    // in the generated SQL would end the name early and leave the rest to be read as SQL.
    test::SqlTestDatabase db;
    db.run("CREATE TABLE [Odd \"name] (x LONG)");
    db.run("INSERT INTO [Odd \"name] (x) VALUES (1)");
    db.run("CREATE TABLE [a\"; DROP TABLE b; --] ([c\" INT] LONG)");
    db.run("INSERT INTO [a\"; DROP TABLE b; --] ([c\" INT]) VALUES (5)");
    // The table is joined to itself, one row by one row, so a single row comes back. The column
    // needs its T qualifier because both sides have it.
    const auto r = db.run("SELECT T.[c\" INT] AS [v\"] FROM [a\"; DROP TABLE b; --] AS [T\"x] , [a\"; DROP TABLE b; --] T");
    EXPECT_EQ(r.columns, QStringList{"v\""});
    EXPECT_EQ(r.rows, (QList<QVariantList>{{5}}));
}

TEST(Refusals, RunawayNestingIsRefusedNotFollowed)
{
    // Each text nests about 100000 levels, by operators, parentheses or Not. Translation must end
    // in 3075 before recursion uses up the call stack.
    test::SqlTestDatabase db;
    const QString chain = QStringLiteral("SELECT 1") + QStringLiteral(" + 1").repeated(100000) + QStringLiteral(" AS x");
    EXPECT_EQ(translationError(db, chain), 3075);
    const QString parentheses = QStringLiteral("SELECT ") + QString(100000, u'(') + u'1' + QString(100000, u')');
    EXPECT_EQ(translationError(db, parentheses), 3075);
    const QString nots = QStringLiteral("SELECT ") + QStringLiteral("Not ").repeated(100000) + QStringLiteral("1 AS x");
    EXPECT_EQ(translationError(db, nots), 3075);
    // A long but flat list is fine.
    QStringList items;
    for (int i = 0; i < 2000; ++i)
        items << QString::number(i);
    // The list runs from 0 to 1999 and so contains 5; the statement below yields -1, the dialect's
    // True.
    EXPECT_EQ(translationError(db, QStringLiteral("SELECT 5 In (") + items.join(u',') + QStringLiteral(") AS x")), 0);
    EXPECT_EQ(db.value(QStringLiteral("SELECT 5 In (") + items.join(u',') + QStringLiteral(") AS x")).toInt(), -1);
}
