// The dialect's data definition: the declared types read back, lengths,
// ranges and Yes/No enforced, keys and constraints added and dropped
// without losing rows, and the original's errors.
#include "SqlTestDatabase.h"

#include <gtest/gtest.h>

using namespace bx;

namespace {

// GoogleTest makes a new fixture object for each test, so each gets its own SqlTestDatabase and
// nothing one test writes reaches the next. The tests rely on that: they name rows by literal ids
// such as 1 or 2, which hold only while the counters start afresh.
class DataDefinition : public ::testing::Test
{
protected:
    // Runs before the test body. The school tables must exist before seedPupils or a statement
    // under test can name them.
    void SetUp() override { db.createSchema(); }

    test::SqlTestDatabase::Result run(const QString &text) { return db.run(text); }
    QList<QVariantList> rows(const QString &sql) { return db.rawRows(sql); }
    // Gives the engine number of the DbException a statement raises, or 0 when it is accepted. An
    // accepted statement keeps its effect, so later calls see what it changed. Exceptions of
    // another kind pass through and fail the test.
    int errorOf(const QString &text)
    {
        try {
            run(text);
        } catch (const DbException &e) {
            return e.number();
        }
        return 0;
    }
    // Leaves one family, three pupils (Ann 1, Bob 2, Cy 3) and one course, with Bob and Cy
    // registered for it. Ann has no registration, so she can be deleted, while the foreign key
    // guards the other two.
    void seedPupils()
    {
        // The family comes first because the pupils refer to it as family 1; FKeyP refuses a pupil
        // whose family is missing.
        run("INSERT INTO Families (Family_Name, Family_Address) VALUES (\"Smith\", \"1 High St\")");
        for (const char *name : {"Ann", "Bob", "Cy"})
            run(QStringLiteral("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES (\"%1\", 1)").arg(name));
        run("INSERT INTO Courses (Course_Title, Day_of_Week) VALUES (\"Ballet\", 2)");
        run("INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (2, 1)");
        run("INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (3, 1)");
    }
    // SQLite lists one row for each broken reference, over the whole database and whether or not
    // enforcement is switched on, so an empty result means that all references hold. This can
    // therefore find damage a rebuild left behind without raising an error.
    bool foreignKeysHold() { return rows("PRAGMA foreign_key_check").isEmpty(); }

    test::SqlTestDatabase db;
};

} // namespace

TEST_F(DataDefinition, TablesReadBackWithTheirTypesKeysAndIndexes)
{
    // Asked for in lower case and read back as Pupils: the lookup ignores case but keeps the
    // declared spelling.
    const auto pupils = db.table("pupils");
    // An assertion, not an expectation, because the lines below dereference the result.
    ASSERT_TRUE(pupils);
    EXPECT_EQ(pupils->name, "Pupils");
    EXPECT_EQ(pupils->columns.size(), 18);
    EXPECT_EQ(pupils->column("Pupil_id")->type, DataType::Counter);
    EXPECT_EQ(pupils->column("Pupil_Birthdate")->type, DataType::DateTime);
    EXPECT_EQ(pupils->column("Pupil_Gender")->type, DataType::Text);
    EXPECT_EQ(pupils->column("Pupil_Gender")->size, 1);
    EXPECT_EQ(pupils->column("Pupil_Marker")->size, 10);
    EXPECT_EQ(pupils->column("Pupil_Notes")->size, 255);
    EXPECT_EQ(pupils->column("Pupil_Family_Id")->type, DataType::Long);
    EXPECT_EQ(pupils->primaryKey, QStringList{"Pupil_id"});
    EXPECT_EQ(pupils->primaryKeyName, "Pupils_PK");
    ASSERT_EQ(pupils->foreignKeys.size(), 1);
    EXPECT_EQ(pupils->foreignKeys[0].name, "FKeyP");
    EXPECT_EQ(pupils->foreignKeys[0].columns, QStringList{"Pupil_Family_Id"});
    EXPECT_EQ(pupils->foreignKeys[0].referencedTable, "Families");
    ASSERT_TRUE(pupils->index("Pupil_Uniq"));
    EXPECT_TRUE(pupils->index("Pupil_Uniq")->unique);
    EXPECT_EQ(pupils->index("Pupil_Uniq")->columns, (QStringList{"Pupil_Family_Id", "Pupil_FirstName"}));
    // The primary key is listed among the indexes too, which is why later counts of indexes
    // include it.
    EXPECT_TRUE(pupils->index("Pupils_PK")->primary);

    const auto courses = db.table("Courses");
    EXPECT_EQ(courses->column("Course_Suppressed")->type, DataType::Boolean);
    // Not required, because the dialect accepts Null for a Yes/No column and stores it as 0.
    EXPECT_FALSE(courses->column("Course_Suppressed")->required);
    EXPECT_EQ(courses->column("Course_Time")->type, DataType::DateTime);
    EXPECT_EQ(courses->column("Course_LessonPrice")->type, DataType::Single);
    EXPECT_EQ(courses->column("Day_of_Week")->type, DataType::Integer);
    // DISALLOW NULL, IGNORE NULL and uniqueness are separate properties of an index: this one
    // refuses Null yet allows many courses on the same day.
    EXPECT_TRUE(courses->index("Courses_Day")->disallowNulls);
    EXPECT_FALSE(courses->index("Courses_Day")->unique);
    EXPECT_EQ(courses->foreignKeys[0].name, "FKeyCourseT");
    EXPECT_EQ(db.table("Teachers")->primaryKeyName, "Teacher_PK");
    EXPECT_TRUE(db.table("Invoices")->index("Invoices_Act_Date")->ignoreNulls);
    EXPECT_EQ(db.table("Invoice_Lines")->column("Amount")->type, DataType::Currency);
    EXPECT_EQ(db.table("Sys_tab")->column("s_DB_Type")->type, DataType::Byte);
    const auto costs = db.table("Tmp_CourseCosts");
    // The order of the columns in a compound key is part of what must read back, so the list is
    // compared as a whole.
    EXPECT_EQ(costs->primaryKey, (QStringList{"Tmp_Course_id", "Tmp_Term_id"}));
    EXPECT_EQ(costs->primaryKeyName, "TCC_Primary");
    EXPECT_EQ(costs->foreignKeys.size(), 2);
    EXPECT_EQ(db.table("Holidays")->column("Day_Off")->type, DataType::DateTime);
    // SQLite's own schema table is not reported as a table of the dialect.
    EXPECT_FALSE(db.table("sqlite_schema"));

    // The affinity SQLite gives the declared types: text stays text, numbers stay numbers.
    run("INSERT INTO Families (Family_Name, Family_Address, Family_Phone_1) VALUES (\"007\", \"x\", 123)");
    // The phone was given as the number 123 and must come back as text; the name 007 would lose
    // its zeros if the column took it for a number.
    EXPECT_EQ(rows("SELECT typeof(Family_Name), typeof(Family_Phone_1) FROM Families"),
              (QList<QVariantList>{{"text", "text"}}));
    // The opposite direction: the quoted 2 becomes an integer and the quoted 1.5 a real, as their
    // columns are numeric.
    run("INSERT INTO Exams (Exam_Title, Exam_Type, Exam_Price) VALUES (\"x\", \"2\", \"1.5\")");
    EXPECT_EQ(rows("SELECT typeof(Exam_Type), typeof(Exam_Price) FROM Exams"),
              (QList<QVariantList>{{"integer", "real"}}));
}

TEST_F(DataDefinition, LengthsRangesAndYesNoAreEnforced)
{
    seedPupils();
    // The error is the engine number expected, with 0 for a statement that must be accepted.
    struct Case { const char *statement; int error; };
    // The cases run in this order on the same rows, and the accepted ones stay in force. The
    // limits are tried at their edges: 11 characters for a size of 10, 256 and -1 for a byte,
    // 32768 against -32768 for 16 bits, and 2147483648, one more than a LONG holds.
    const Case cases[] = {
        {"UPDATE Pupils SET Pupil_Gender = \"MF\"", 3163},
        {"UPDATE Pupils SET Pupil_Gender = \"F\"", 0},
        {"UPDATE Pupils SET Pupil_Marker = \"12345678901\"", 3163},
        {"INSERT INTO Exams (Exam_Title, Exam_Type) VALUES (\"a\", 256)", 3349},
        {"INSERT INTO Exams (Exam_Title, Exam_Type) VALUES (\"b\", -1)", 3349},
        {"INSERT INTO Exams (Exam_Title, Exam_Type, Exam_Level) VALUES (\"c\", 1, 32768)", 3349},
        {"INSERT INTO Exams (Exam_Title, Exam_Type, Exam_Level) VALUES (\"d\", 1, -32768)", 0},
        {"UPDATE Pupils SET Pupil_Family_Id = 2147483648", 3349},
        {"UPDATE Courses SET Course_Cancelled = 5", 0},       // any truth is stored as -1
        {"UPDATE Courses SET Course_Cancelled = Null", 0},    // and Null as 0
        {"INSERT INTO Courses (Course_Title) VALUES (\"No day\")", 3058},     // WITH DISALLOW NULL
        {"INSERT INTO Holidays (Day_Off) VALUES (Null)", 3058},               // a key is never Null
        {"INSERT INTO Invoices (Invoice_Family_Id) VALUES (1)", 0},          // IGNORE NULL accepts it
        {"INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES (\"Dee\", 9)", 3201},
    };
    // The statement is added to the message so that a failure names its case, and the loop goes on
    // with the rest.
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(QString::fromUtf8(c.statement)), c.error) << c.statement;
    // One row, because the course without a day was refused, and 0, because the update to Null
    // came after the update to 5.
    EXPECT_EQ(rows("SELECT Course_Cancelled FROM Courses"), (QList<QVariantList>{{0}}));
    // SQLite itself is held to the same rules.
    EXPECT_THROW(db.raw("UPDATE Courses SET Course_Cancelled = 1"), DbException);
    // Raw SQL has no step that turns a truth into -1 or Null into 0, so here the table itself must
    // refuse both values.
    EXPECT_THROW(db.raw("UPDATE Courses SET Course_Cancelled = NULL"), DbException);
}

TEST_F(DataDefinition, TextKeysIgnoreCaseBeyondAscii)
{
    // SQLite's built-in NOCASE folds ASCII letters alone, so É and é would count as different
    // under it. The refusals below need a comparison that knows the wider alphabet.
    run("INSERT INTO Teachers (Teacher_NickName) VALUES (\"Émile\")");
    EXPECT_EQ(errorOf("INSERT INTO Teachers (Teacher_NickName) VALUES (\"ÉMILE\")"), 3022);
    EXPECT_EQ(errorOf("INSERT INTO Teachers (Teacher_NickName) VALUES (\"émile\")"), 3022);
    EXPECT_EQ(errorOf("INSERT INTO Teachers (Teacher_NickName) VALUES (\"Emile\")"), 0);   // accents count
    EXPECT_EQ(errorOf("INSERT INTO Teachers (Teacher_NickName) VALUES (\"ann\")"), 0);
    EXPECT_EQ(errorOf("INSERT INTO Teachers (Teacher_NickName) VALUES (\"ANN\")"), 3022);
    for (const char *name : {"f", "E", "éa", "d"})
        run(QStringLiteral("INSERT INTO Teachers (Teacher_NickName) VALUES (\"%1\")").arg(QString::fromUtf8(name)));
    // Sorting must use the same rules as the key. Letters are compared first and accents decide
    // ties: éa precedes Emile because a comes before m, and Emile precedes Émile because they
    // differ in the accent alone.
    const auto sorted = run("SELECT Teacher_NickName FROM Teachers ORDER BY Teacher_NickName").rows;
    QStringList names;
    for (const auto &row : sorted)
        names << row[0].toString();
    EXPECT_EQ(names, (QStringList{"ann", "d", "E", "éa", "Emile", "Émile", "f"}));
    // A comparison in WHERE follows the key as well: it finds Émile in another case but not Emile.
    EXPECT_EQ(run("SELECT Teacher_id FROM Teachers WHERE Teacher_NickName = \"ÉMILE\"").rows.size(), 1);
    // The seven names begin with É, E, A, F, E, É and D once in capitals, which leaves five
    // distinct values, E and É counting as two.
    EXPECT_EQ(run("SELECT DISTINCT UCase(Left(Teacher_NickName, 1)) & \"\" FROM Teachers").rows.size(), 5);
}

TEST_F(DataDefinition, YesNoColumnsAddedLaterAreNoOnExistingRows)
{
    // A row is inserted before the columns are added, so that the test sees what an existing row
    // receives and not just what a new one gets.
    run("CREATE TABLE Notes (Note_id COUNTER CONSTRAINT Notes_PK PRIMARY KEY, Note_Text MEMO)");
    run("INSERT INTO Notes (Note_Text) VALUES (\"first\")");
    run("ALTER TABLE Notes ADD COLUMN Note_Done BIT");
    // The word COLUMN may be left out.
    run("ALTER TABLE Notes ADD Note_Due DATETIME");
    run("INSERT INTO Notes (Note_Text) VALUES (\"second\")");
    // The row that was there before and the one added after read alike: 0 for the Yes/No column
    // and Null for the date, which has no such default.
    EXPECT_EQ(rows("SELECT Note_Text, Note_Done, Note_Due FROM Notes ORDER BY Note_id"),
              (QList<QVariantList>{{"first", 0, QVariant()}, {"second", 0, QVariant()}}));
    const auto notes = db.table("Notes");
    EXPECT_EQ(notes->column("Note_Text")->type, DataType::Memo);
    EXPECT_EQ(notes->column("Note_Done")->type, DataType::Boolean);
    EXPECT_EQ(notes->column("Note_Due")->type, DataType::DateTime);
}

TEST_F(DataDefinition, UpgradeStatementsAddColumnsConstraintsAndIndexes)
{
    seedPupils();
    // The update of Exam_Mentor further down needs a row to act on; with an empty table it would
    // succeed without testing the key.
    run("INSERT INTO Exams (Exam_Title, Exam_Type) VALUES (\"Grade 1\", 1)");
    // An added column with a foreign key, in place.
    const sql::Translation add = sql::translate(
        "ALTER TABLE Exams ADD COLUMN Exam_Mentor LONG CONSTRAINT FKeyExamM REFERENCES Teachers (Teacher_Id)", db);
    // Translating does not run the statement, so the plan can be examined first and the same text
    // executed afterwards.
    EXPECT_FALSE(add.rebuildsTable);
    run("ALTER TABLE Exams ADD COLUMN Exam_Mentor LONG CONSTRAINT FKeyExamM REFERENCES Teachers (Teacher_Id)");
    const auto exams = db.table("Exams");
    // Both positions are read on the next line, so the test must stop here if there are fewer than
    // two keys.
    ASSERT_EQ(exams->foreignKeys.size(), 2);
    // The new key is accepted in either position, as the order in which the keys are listed is not
    // part of the test.
    const bool mentorKey = exams->foreignKeys[0].name == "FKeyExamM" || exams->foreignKeys[1].name == "FKeyExamM";
    EXPECT_TRUE(mentorKey);
    // No teacher has been inserted, so 5 refers to nothing and the added key must refuse it.
    EXPECT_EQ(errorOf("UPDATE Exams SET Exam_Mentor = 5"), 3201);
    run("ALTER TABLE Standard_Values ADD COLUMN Discount_9 TEXT");
    // TEXT without a length gets the size 255.
    EXPECT_EQ(db.table("Standard_Values")->column("Discount_9")->size, 255);

    // Dropping and adding back a unique constraint keeps the rows.
    run("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #1/15/2024#)");
    run("ALTER TABLE Exam_Results DROP CONSTRAINT Results_Uniq");
    // The same pupil, exam and date again: accepted while the constraint is gone, and the reason
    // why adding it back fails with 3022.
    run("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #1/15/2024#)");
    EXPECT_EQ(errorOf("ALTER TABLE Exam_Results ADD CONSTRAINT Results_Uniq UNIQUE (Results_Pupil_id, Results_Exam_id, Results_Date)"),
              3022);
    // The duplicate received id 2. Once it is gone the remaining row satisfies the constraint, and
    // the same statement succeeds.
    run("DELETE FROM Exam_Results WHERE Results_id = 2");
    run("ALTER TABLE Exam_Results ADD CONSTRAINT Results_Uniq UNIQUE (Results_Pupil_id, Results_Exam_id, Results_Date)");
    EXPECT_TRUE(db.table("Exam_Results")->index("Results_Uniq")->unique);

    // An index WITH DISALLOW NULL on a table with rows: made anew, rows kept; Null refused from then on.
    run("DROP INDEX Activity_Dates ON Exam_Results");
    EXPECT_FALSE(db.table("Exam_Results")->index("Activity_Dates"));
    // The old index had to be dropped first, since creating one under an existing name is error
    // 3375.
    const sql::Translation index = sql::translate("CREATE INDEX Activity_Dates ON Exam_Results (Results_Date) WITH DISALLOW NULL", db);
    EXPECT_TRUE(index.rebuildsTable);
    run("CREATE INDEX Activity_Dates ON Exam_Results (Results_Date) WITH DISALLOW NULL");
    // Dates are stored as days counted from 12/30/1899, so #1/15/2024# reads back raw as 45306.0.
    EXPECT_EQ(rows("SELECT Results_id, Results_Pupil_id, Results_Date FROM Exam_Results"),
              (QList<QVariantList>{{1, 1, 45306.0}}));
    EXPECT_TRUE(db.table("Exam_Results")->index("Activity_Dates")->disallowNulls);
    // The rebuild replaces the whole table, so the constraint added earlier must have been carried
    // over with it.
    EXPECT_TRUE(db.table("Exam_Results")->index("Results_Uniq"));
    EXPECT_EQ(errorOf("UPDATE Exam_Results SET Results_Date = Null"), 3058);
    EXPECT_TRUE(foreignKeysHold());
}

TEST_F(DataDefinition, RebuildingAReferencedTableKeepsItsRowsIdsAndReferences)
{
    seedPupils();
    run("DELETE FROM Pupils WHERE Pupil_id = 1");
    // Dee takes id 4 and is deleted again, so the highest id ever given is 4 while the highest
    // still present is 3. A rebuild that restarted the counter from the rows would give 4 out
    // twice; the next pupil must get 5.
    run("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES (\"Dee\", 1)");   // id 4
    run("DELETE FROM Pupils WHERE Pupil_id = 4");
    const sql::Translation drop = sql::translate("ALTER TABLE Pupils DROP CONSTRAINT FKeyP", db);
    EXPECT_TRUE(drop.rebuildsTable);
    EXPECT_EQ(drop.targetTable, "Pupils");
    db.raw("BEGIN");
    run("ALTER TABLE Pupils DROP CONSTRAINT FKeyP");
    db.raw("COMMIT");
    EXPECT_TRUE(db.table("Pupils")->foreignKeys.isEmpty());
    EXPECT_EQ(rows("SELECT Pupil_id, Pupil_FirstName FROM Pupils ORDER BY 1"), (QList<QVariantList>{{2, "Bob"}, {3, "Cy"}}));
    EXPECT_TRUE(foreignKeysHold());
    // The rows that refer to the pupils still do, and still guard them.
    EXPECT_EQ(errorOf("DELETE FROM Pupils WHERE Pupil_id = 2"), 3201);
    // The counter goes on after the highest number it ever gave.
    run("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES (\"Eve\", 7)");
    EXPECT_EQ(rows("SELECT max(Pupil_id) FROM Pupils"), (QList<QVariantList>{{5}}));
    // Adding the key back checks the rows: the pupil of family 7 has none.
    EXPECT_EQ(errorOf("ALTER TABLE Pupils ADD CONSTRAINT FKeyP FOREIGN KEY (Pupil_Family_Id) REFERENCES Families (Family_Id)"),
              3201);
    // The refused statement must leave the three pupils 2, 3 and 5 in place.
    EXPECT_EQ(rows("SELECT count(*) FROM Pupils"), (QList<QVariantList>{{3}}));
    // Moving Eve to the existing family 1 removes the one broken reference, so the key can be
    // added.
    run("UPDATE Pupils SET Pupil_Family_Id = 1 WHERE Pupil_id = 5");
    run("ALTER TABLE Pupils ADD CONSTRAINT FKeyP FOREIGN KEY (Pupil_Family_Id) REFERENCES Families (Family_Id)");
    EXPECT_EQ(db.table("Pupils")->foreignKeys.size(), 1);
    EXPECT_EQ(db.table("Pupils")->indexes.size(), 2);    // the key and Pupil_Uniq, made again
    EXPECT_EQ(errorOf("UPDATE Pupils SET Pupil_Family_Id = 8"), 3201);
    EXPECT_TRUE(foreignKeysHold());
}

TEST_F(DataDefinition, KeysAddedAndDroppedByRebuilding)
{
    // Starts without any key, so the statements below add and remove the first one on a table that
    // already holds rows.
    run("CREATE TABLE Pairs (A LONG, B TEXT(5))");
    run("INSERT INTO Pairs (A, B) VALUES (1, \"x\")");
    run("INSERT INTO Pairs (A, B) VALUES (2, \"x\")");
    // Both rows have x in B, so a unique index cannot be built over them.
    EXPECT_EQ(errorOf("CREATE UNIQUE INDEX Pairs_B ON Pairs (B)"), 3022);
    run("ALTER TABLE Pairs ADD CONSTRAINT Pairs_PK PRIMARY KEY (A)");
    EXPECT_EQ(db.table("Pairs")->primaryKeyName, "Pairs_PK");
    EXPECT_EQ(errorOf("INSERT INTO Pairs (A, B) VALUES (1, \"y\")"), 3022);
    EXPECT_EQ(errorOf("INSERT INTO Pairs (B) VALUES (\"y\")"), 3058);
    // B holds x twice, yet the error is 3283 and not 3022: that a primary key exists already is
    // found before the rows are checked.
    EXPECT_EQ(errorOf("ALTER TABLE Pairs ADD CONSTRAINT Other_PK PRIMARY KEY (B)"), 3283);
    run("ALTER TABLE Pairs DROP CONSTRAINT Pairs_PK");
    EXPECT_TRUE(db.table("Pairs")->primaryKey.isEmpty());
    // A second row with A = 1, possible once the key is gone, so A alone can no longer serve as
    // the key.
    run("INSERT INTO Pairs (A, B) VALUES (1, \"y\")");
    // The rows are (1, x), (2, x) and (1, y): neither column is unique, but the pairs are, so a
    // key over both succeeds.
    run("CREATE INDEX Pairs_Key ON Pairs (A DESC, B) WITH PRIMARY");
    // Here the index name is already taken as well as the primary key, and the name is what gets
    // reported.
    EXPECT_EQ(errorOf("CREATE INDEX Pairs_Key ON Pairs (A DESC, B) WITH PRIMARY"), 3375);
    EXPECT_EQ(db.table("Pairs")->primaryKey, (QStringList{"A", "B"}));
    // A primary key made by CREATE INDEX is removed by DROP INDEX under the same name.
    run("DROP INDEX Pairs_Key ON Pairs");
    run("CREATE INDEX Pairs_B ON Pairs (B DESC) WITH IGNORE NULL");
    const auto index = db.table("Pairs")->index("Pairs_B");
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->ignoreNulls);
    EXPECT_EQ(index->descending, QList<bool>{true});
    // The three rows have come through all the changes of keys and indexes above.
    EXPECT_EQ(rows("SELECT count(*) FROM Pairs"), (QList<QVariantList>{{3}}));
    // A column that an index uses cannot be dropped, so the index has to go first.
    EXPECT_EQ(errorOf("ALTER TABLE Pairs DROP COLUMN B"), 3280);
    run("DROP INDEX Pairs_B ON Pairs");
    run("ALTER TABLE Pairs DROP COLUMN B");
    EXPECT_EQ(db.table("Pairs")->columns.size(), 1);
    run("DROP TABLE Pairs");
    EXPECT_FALSE(db.table("Pairs"));
}

TEST_F(DataDefinition, TheOriginalsErrors)
{
    // Stored queries and tables share one set of names, so a table called Qry_Some must be
    // refused.
    db.addQuery("Qry_Some", "SELECT * FROM Pupils");
    struct Case { const char *statement; int error; };
    // All of these must fail and so leave the schema unchanged. The name Bad is used again and
    // again for that reason: had one of its statements succeeded, the next would report 3010
    // instead of its own error. A missing object has no single number: a missing column or index
    // is 3265, a missing table or constraint 3371, and dropping a missing table 3376.
    const Case cases[] = {
        {"CREATE TABLE pupils (x TEXT)", 3010},
        {"CREATE TABLE Qry_Some (x TEXT)", 3010},
        {"CREATE TABLE Twice (x TEXT, X LONG)", 3191},
        {"CREATE TABLE Bad (x BLOBBY)", 3292},
        {"CREATE TABLE Bad (x TEXT(300))", 3292},
        {"CREATE TABLE Bad (x LONG CONSTRAINT k REFERENCES Nowhere (y))", 3371},
        {"CREATE TABLE Bad (a COUNTER, b COUNTER)", 3292},
        {"CREATE TABLE Bad (a LONG, CONSTRAINT k PRIMARY KEY (zz))", 3265},
        {"CREATE INDEX Courses_Day ON Courses (Day_of_Week) WITH DISALLOW NULL", 3375},
        {"CREATE INDEX Pupils_PK ON Pupils (Pupil_Notes)", 3375},
        {"CREATE INDEX New_Index ON Courses (No_Such_Column)", 3265},
        {"CREATE INDEX New_Index ON No_Such_Table (x)", 3371},
        {"ALTER TABLE Pupils ADD COLUMN Pupil_Marker TEXT(10)", 3380},
        {"ALTER TABLE Pupils ADD COLUMN pupil_marker TEXT", 3380},
        {"ALTER TABLE No_Such_Table ADD COLUMN x TEXT", 3371},
        {"ALTER TABLE Pupils DROP CONSTRAINT No_Such_Constraint", 3371},
        {"ALTER TABLE Pupils DROP COLUMN No_Such_Column", 3265},
        {"ALTER TABLE Pupils DROP COLUMN Pupil_Family_Id", 3280},
        {"ALTER TABLE Pupils DROP CONSTRAINT Pupils_PK", 3280},
        {"DROP INDEX No_Such_Index ON Pupils", 3265},
        {"DROP TABLE No_Such_Table", 3376},
        {"CREATE TABLE sqlite_x (a LONG)", 3290},
        {"CREATE TABLE (a LONG)", 3290},
        {"CREATE VIEW v AS SELECT 1", 3290},
        {"ALTER TABLE Pupils RENAME TO Kids", 3293},
        {"DROP VIEW v", 3295},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(QString::fromUtf8(c.statement)), c.error) << c.statement;
    // Creating the invoice tables again: an existing table is 3010, but its index is not passed over.
    EXPECT_EQ(errorOf("CREATE TABLE Invoices (Invoice_id COUNTER CONSTRAINT Invoices_PK PRIMARY KEY)"), 3010);
    EXPECT_EQ(errorOf("CREATE INDEX Invoices_Act_Date ON Invoices (Invoice_Activity_Date) WITH IGNORE NULL"), 3375);
}

TEST_F(DataDefinition, AFailedRebuildLeavesTheTableAsItWas)
{
    // The day is needed here because Courses_Day still refuses Null; it can be cleared only after
    // that index is dropped.
    run("INSERT INTO Courses (Course_Title, Day_of_Week) VALUES (\"Ballet\", 2)");
    run("DROP INDEX Courses_Day ON Courses");
    run("UPDATE Courses SET Day_of_Week = Null");
    // The row now holds Null in the indexed column, so the rebuild fails on data it has to copy,
    // and what it had done so far must be undone.
    EXPECT_EQ(errorOf("CREATE INDEX Courses_Day ON Courses (Day_of_Week) WITH DISALLOW NULL"), 3058);
    EXPECT_EQ(rows("SELECT Course_id, Course_Title, Day_of_Week FROM Courses"),
              (QList<QVariantList>{{1, "Ballet", QVariant()}}));
    EXPECT_FALSE(db.table("Courses")->index("Courses_Day"));
    EXPECT_EQ(db.table("Courses")->indexes.size(), 2);    // the key and Courses_Tile
}
