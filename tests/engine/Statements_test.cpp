#include "EngineTestSupport.h"
#include "engine/sql/Errors.h"

namespace bx::engine::test {

class StatementsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Four rows to copy, one of which clashes with the unique key of Families.
        db->execute("CREATE TABLE Incoming (Name TEXT(50), Address TEXT(50), Family LONG)", 160);
        db->execute("INSERT INTO Incoming (Name, Address, Family) VALUES ('Green', '4 Park Road', 1)", 160);
        db->execute("INSERT INTO Incoming (Name, Address, Family) VALUES ('SMITH', '1 high street', 9)", 160);
        db->execute("INSERT INTO Incoming (Name, Address, Family) VALUES ('White', '5 Hill Top', 2)", 160);
        db->execute("INSERT INTO Incoming (Name, Address, Family) VALUES ('Black', '6 Dale End', 3)", 160);
    }
};

TEST_F(StatementsTest, FailOnErrorChangesNothingWhenOneRowClashes)
{
    for (int options : {128, 160}) {
        EXPECT_EQ(errorNumberOf([&] {
                      db->execute("INSERT INTO Families (Family_Name, Family_Address) "
                                  "SELECT Name AS Family_Name, Address AS Family_Address FROM Incoming",
                                  options);
                  }),
                  err::DuplicateKey);
        EXPECT_EQ(count("Families"), 3);
    }
}

TEST_F(StatementsTest, ConsistentAloneSkipsTheRowsThatCannotBeChanged)
{
    db->execute("INSERT INTO Families (Family_Name, Family_Address) "
                "SELECT Name AS Family_Name, Address AS Family_Address FROM Incoming",
                32);
    EXPECT_EQ(db->recordsAffected(), 3);
    EXPECT_EQ(count("Families"), 6);
    EXPECT_TRUE(workspace.errors().isEmpty());

    // Pupils for a family that does not exist (9) are skipped, the others go in.
    db->execute("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) SELECT Name AS Pupil_FirstName, "
                "Family AS Pupil_Family_Id FROM Incoming",
                32);
    EXPECT_EQ(db->recordsAffected(), 3);

    // An update that would make two families equal skips that row only:
    // Jones of 2 Low Road cannot become a second Smith of 2 Low Road.
    db->execute("INSERT INTO Families (Family_Name, Family_Address) VALUES ('Smith', '2 Low Road')", 160);
    db->execute("UPDATE Families SET Family_Name = 'Smith' WHERE Family_Address IN ('2 Low Road', '4 Park Road')", 32);
    EXPECT_EQ(db->recordsAffected(), 2);
    EXPECT_EQ(count("Families WHERE Family_Name = 'Jones'"), 1);

    // Families with pupils (1, 2 and 3) stay; the other four go.
    db->execute("DELETE FROM Families", 32);
    EXPECT_EQ(db->recordsAffected(), 4);
    EXPECT_EQ(count("Families"), 3);
    EXPECT_EQ(count("sqlite_temp_schema"), 0);   // the skipping triggers are gone
}

TEST_F(StatementsTest, RecordsAffectedCountsChangedRowsAndIsZeroAfterDataDefinition)
{
    db->execute("UPDATE Pupils SET Pupil_Fee = 11 WHERE Pupil_Family_Id = 1", 160);
    EXPECT_EQ(db->recordsAffected(), 2);
    db->execute("CREATE INDEX Pupil_Names ON Pupils (Pupil_FirstName)", 160);
    EXPECT_EQ(db->recordsAffected(), 0);
}

TEST_F(StatementsTest, ASelectCannotBeExecuted)
{
    EXPECT_EQ(errorNumberOf([&] { db->execute("SELECT * FROM Families", 160); }), err::CannotExecuteSelect);
}

TEST_F(StatementsTest, AStoredQueryRunsByItsName)
{
    db->createQueryDef("Qry_Delete_Incoming", "DELETE FROM Incoming");
    db->execute("qry_delete_incoming", 160);
    EXPECT_EQ(db->recordsAffected(), 4);
}

TEST_F(StatementsTest, TextComparesWithoutRegardToCase)
{
    db->execute("UPDATE Families SET Family_Address = 'moved' WHERE Family_Name = 'SMITH'", 160);
    EXPECT_EQ(db->recordsAffected(), 1);
}

} // namespace bx::engine::test

namespace bx::engine::test {

// 0.1 + 0.2 is not 0.3 in floating point; in money it is.
TEST_F(StatementsTest, MoneyArithmeticIsExactWhereverItIsComparedOrStored)
{
    db->execute("CREATE TABLE Amounts (A CURRENCY, B CURRENCY, C CURRENCY)", 160);
    db->execute("INSERT INTO Amounts (A, B) VALUES (0.1, 0.2)", 160);
    for (const char *where : {"A + B = 0.3", "A * 3 = 0.3", "B - A = 0.1", "A + B - 0.3 = 0", "A + A + A = B + A",
                              "(A + B) * 10 = 3"})
        EXPECT_EQ(db->openRecordset(QStringLiteral("SELECT * FROM Amounts WHERE ") + QLatin1String(where))->recordCount(),
                  1)
            << where;
    db->execute("UPDATE Amounts SET C = A + B", 160);
    EXPECT_EQ(db->openRecordset("SELECT * FROM Amounts WHERE C = 0.3")->recordCount(), 1);
    EXPECT_EQ(db->openRecordset("SELECT Sum(A * 3) AS s FROM Amounts HAVING Sum(A * 3) = 0.3")->recordCount(), 1);
}

TEST_F(StatementsTest, StatementsRunAgainAreKeptWithoutHoldingTheFile)
{
    const QString add = "INSERT INTO Families (Family_Name, Family_Address) VALUES ('Green', '4 Park Road')";
    db->execute(add, 128);
    EXPECT_EQ(errorNumberOf([&] { db->execute(add, 128); }), err::DuplicateKey);   // the kept one fails
    db->execute("INSERT INTO Families (Family_Name, Family_Address) VALUES ('Green', '5 Park Road')", 128);
    EXPECT_TRUE(anotherConnectionCanWrite());

    // Two recordsets of one source, each on its own rows, while the file stays free.
    auto first = db->openRecordset("SELECT * FROM Families ORDER BY Family_Name", RecordsetType::Dynaset);
    auto second = db->openRecordset("SELECT * FROM Families ORDER BY Family_Name", RecordsetType::Dynaset);
    first->moveNext();
    second->moveLast();
    EXPECT_EQ(first->value("Family_Name"), QVariant("Green"));
    EXPECT_EQ(second->value("Family_Name"), QVariant("Smith"));
    first->findFirst("Family_Address = '5 Park Road'");
    second->findFirst("Family_Address = '5 Park Road'");
    EXPECT_EQ(first->value("Family_Address"), second->value("Family_Address"));
    EXPECT_TRUE(anotherConnectionCanWrite());
    first.reset();
    second->moveFirst();
    EXPECT_EQ(second->value("Family_Name"), QVariant("Brown"));
    EXPECT_TRUE(anotherConnectionCanWrite());

    // Rows named by a key that is not the row id: each key is looked up, the last left on its row.
    db->execute("INSERT INTO Holidays (Day_Off) VALUES (#10/28/2026#)", 128);
    auto holidays = db->openRecordset("SELECT * FROM Holidays", RecordsetType::Dynaset);
    EXPECT_EQ(holidays->recordCount(), 1);
    EXPECT_TRUE(anotherConnectionCanWrite());
}

TEST_F(StatementsTest, KeptStatementsFollowATableThatChangesOrGoes)
{
    const QString add = "INSERT INTO Sys_tab (s_DB_Type, s_Backup_filename) VALUES (1, 'a.bak')";
    db->execute(add, 128);
    auto rows = db->openRecordset("Sys_tab", RecordsetType::Dynaset);
    db->execute("ALTER TABLE Sys_tab ADD COLUMN s_Note TEXT(20)", 128);
    db->execute(add, 128);
    EXPECT_EQ(db->openRecordset("Sys_tab", RecordsetType::Dynaset)->fieldCount(), 3);
    EXPECT_EQ(count("Sys_tab"), 3);

    rows.reset();
    db->execute("DROP TABLE Sys_tab", 128);   // nothing kept stands in its way
    EXPECT_EQ(errorNumberOf([&] { db->execute(add, 128); }), bx::sql::errors::CannotFindOutputTable);
    EXPECT_TRUE(anotherConnectionCanWrite());
}

} // namespace bx::engine::test
