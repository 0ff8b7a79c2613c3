/*
 * Checks that failing statements give the expected error number, both in the exception thrown and
 * in the workspace's error list. Most cases are rows of a table run through one parameterised
 * test; two further tests cover cases that need a table or index made first. The cases depend on
 * the rows and field sizes that EngineTest::SetUp() creates.
 */
#include "EngineTestSupport.h"

namespace bx::engine::test {

// Each statement fails with the original engine's number (and a text that names the table where it should).
struct FailingStatement
{
    // A label for the failure message only; it plays no part in the check.
    const char *what;
    const char *statement;
    int number;
    // A part of the description is enough to match, and the comparison minds upper and lower case.
    const char *textContains;
};

// Each row of the table gets its own freshly built school, so no case sees what another one did.
class ErrorNumbersTest : public EngineTest, public ::testing::WithParamInterface<FailingStatement>
{
};

TEST_P(ErrorNumbersTest, StatementFailsWithTheOriginalNumber)
{
    const FailingStatement &c = GetParam();
    EXPECT_EQ(errorNumberOf([&] { db->execute(c.statement, 160); }), c.number) << c.what;
    // The exception alone is not enough: the same error must also stand last in the workspace's
    // list, where its text is read.
    ASSERT_FALSE(workspace.errors().isEmpty());
    EXPECT_EQ(workspace.errors().last().number, c.number);
    EXPECT_TRUE(workspace.errors().last().description.contains(c.textContains))
        << c.what << ": " << workspace.errors().last().description.toStdString();
}

// The values are chosen against the fixture's data. 'SMITH' clashes with 'Smith' because the
// unique index ignores case. No family has number 99; family 1 still has Anna and Ben, and family
// 2 has Cara. The long name has 60 characters for a field of 50, and 300 is over the 255 that a
// BYTE holds. An unknown column is taken for a parameter without a value, hence "Expected 1."
INSTANTIATE_TEST_SUITE_P(
    Engine, ErrorNumbersTest,
    ::testing::Values(
        FailingStatement{"duplicate key", "INSERT INTO Families (Family_Name, Family_Address) VALUES ('SMITH', '1 High Street')",
                         3022, "would create duplicate values in the index, primary key, or relationship"},
        FailingStatement{"related record required", "INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES ('Dan', 99)",
                         3201, "a related record is required in table 'Families'"},
        FailingStatement{"related records exist", "DELETE FROM Families WHERE Family_id = 1", 3200,
                         "table 'Pupils' includes related records"},
        FailingStatement{"key changed under related records", "UPDATE Families SET Family_id = 7 WHERE Family_id = 2", 3200,
                         "table 'Pupils' includes related records"},
        FailingStatement{"null key", "INSERT INTO Holidays (Day_Off) VALUES (NULL)", 3058,
                         "Index or primary key cannot contain a Null value."},
        FailingStatement{"text too long",
                         "INSERT INTO Families (Family_Name) VALUES ('A name of sixty characters, which is more than fifty allowed')",
                         3163, "The field is too small"},
        FailingStatement{"number out of range", "UPDATE Pupils SET Pupil_Level = 300", 3349, "Numeric field overflow."},
        FailingStatement{"table exists", "CREATE TABLE Families (Family_id LONG)", 3010, "Families"},
        FailingStatement{"field exists", "ALTER TABLE Families ADD COLUMN Family_Name TEXT(20)", 3380, "Family_Name"},
        FailingStatement{"undefined function", "UPDATE Families SET Family_Name = NoSuchFunction(Family_Name)", 3085,
                         "NoSuchFunction"},
        FailingStatement{"unknown table", "DELETE FROM NoSuchTable", 3078, "NoSuchTable"},
        FailingStatement{"unknown name", "UPDATE Pupils SET Pupil_Fee = No_Such_Column", 3061, "Expected 1."},
        FailingStatement{"conversion while running", "UPDATE Pupils SET Pupil_Fee = CDbl('abc')", 3464,
                         "Data type mismatch"},
        FailingStatement{"syntax", "UPDATE Pupils SET Pupil_Fee = 1 WHERE", 3075, "Syntax error"}));

TEST_F(EngineTest, AnIndexThatExistsIs3375)
{
    // The first creation must succeed; an exception here would fail the test before the repeat is
    // tried.
    db->execute("CREATE INDEX Pupil_Names ON Pupils (Pupil_FirstName)", 160);
    EXPECT_EQ(errorNumberOf([&] { db->execute("CREATE INDEX Pupil_Names ON Pupils (Pupil_FirstName)", 160); }),
              err::IndexExists);
}

TEST_F(EngineTest, NullInARequiredFieldIs3314AndYesNoIsNeverNull)
{
    db->execute("CREATE TABLE Notes (Note_Text TEXT(20) NOT NULL)", 160);
    // A NOT NULL field has a number of its own, unlike the Null in a primary key, which gives 3058
    // in the table above.
    EXPECT_EQ(errorNumberOf([&] { db->execute("INSERT INTO Notes (Note_Text) VALUES (NULL)", 160); }),
              err::NullInRequiredField);
    ASSERT_FALSE(workspace.errors().isEmpty());
    EXPECT_TRUE(workspace.errors().last().description.contains("Note_Text"));

    auto pupils = db->openRecordset("Pupils");
    pupils->addNew();
    pupils->setValue("Pupil_FirstName", "Dora");
    // An invalid QVariant stands for Null; the yes/no field must store it as false instead of
    // refusing it.
    pupils->setValue("Pupil_Active", QVariant());
    pupils->update();
    // Reads through a new recordset, so the stored row is checked and not the values still held by
    // the one that wrote it.
    EXPECT_EQ(db->openRecordset("SELECT * FROM Pupils WHERE Pupil_FirstName = 'Dora'")->value("Pupil_Active"),
              QVariant(false));
}

} // namespace bx::engine::test
