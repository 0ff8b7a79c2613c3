/*
 * Checks query definitions from storing their text to running them. A definition is stored under a
 * name, or made as a temporary one, and comes back as a QueryDef whose declared parameters are
 * converted as they are set and must all be set before it is executed or opened. Opening a
 * definition by name through the database takes the same translation, which has to follow changes
 * to the schema and to other queries it names. The last test makes sure that these lookups hold no
 * lock and leave the caller's transaction as it was.
 */
#include "EngineTestSupport.h"
#include "engine/QueryDef.h"

namespace bx::engine::test {

using QueryDefsTest = EngineTest;

TEST_F(QueryDefsTest, DefinitionsAreKeptExactlyAndFoundWithoutRegardToCase)
{
    // The double space, the semicolon and the trailing blank are there on purpose: the text must
    // come back unchanged, not tidied or rebuilt from a parsed form.
    const QString text = "SELECT *  FROM Families WHERE Family_id > 1 ORDER BY Family_Name; ";
    db->createQueryDef("Qry_Select_Families", text);
    EXPECT_EQ(db->queryDef("QRY_select_families").sql(), text);
    // The name comes back as it was spelled at creation, not as it was asked for.
    EXPECT_EQ(db->queryDef("qry_select_families").name(), "Qry_Select_Families");
    EXPECT_EQ(db->queryDefNames(), QStringList{"Qry_Select_Families"});
    EXPECT_EQ(errorNumberOf([&] { db->createQueryDef("qry_SELECT_families", "SELECT * FROM Pupils"); }), err::ObjectExists);
    // Tables and queries share one set of names, so a query cannot take the name of a table.
    EXPECT_EQ(errorNumberOf([&] { db->createQueryDef("Families", "SELECT * FROM Pupils"); }), err::ObjectExists);

    db->deleteQueryDef("QRY_SELECT_FAMILIES");
    EXPECT_TRUE(db->queryDefNames().isEmpty());
    EXPECT_EQ(errorNumberOf([&] { db->deleteQueryDef("Qry_Select_Families"); }), err::ItemNotFound);
    EXPECT_EQ(errorNumberOf([&] { db->queryDef("Qry_Select_Families"); }), err::ItemNotFound);
}

TEST_F(QueryDefsTest, TheQueryTableIsNoUserTable)
{
    // A definition is stored first, so the table that holds it has a reason to exist when the
    // table names are listed.
    db->createQueryDef("Qry_Any", "SELECT * FROM Families");
    EXPECT_EQ(db->tableNames(), (QStringList{"Families", "Holidays", "Pupils", "Sys_tab"}));
    EXPECT_FALSE(db->tableInfo("BxQueryDefs").has_value());
}

TEST_F(QueryDefsTest, ParametersAreSetByNameAndConvertedToTheirDeclaredTypes)
{
    db->createQueryDef("Qry_Update_Fee",
                       "PARAMETERS p_Family_id LONG, par_Fee CURRENCY; "
                       "UPDATE Pupils SET Pupil_Fee = par_Fee WHERE Pupil_Family_Id = p_Family_id");
    QueryDef query = db->queryDef("Qry_Update_Fee");
    // Names are listed in the order and spelling of the PARAMETERS clause, while lookups by name
    // ignore case.
    EXPECT_EQ(query.parameterNames(), (QStringList{"p_Family_id", "par_Fee"}));
    EXPECT_EQ(query.parameterType("PAR_FEE"), DataType::Currency);
    query.setParameter("P_FAMILY_ID", "1");        // a script's text, converted to LONG
    // 12.34567 is 123456.7 units of 1/10,000, which rounds to the 123457 expected below.
    query.setParameter("par_fee", 12.34567);       // money is rounded to 1/10,000
    query.execute(160);
    // Family 1 has two pupils, Anna and Ben.
    EXPECT_EQ(query.recordsAffected(), 2);
    EXPECT_EQ(query.parameter("p_family_id"), QVariant(1));
    auto pupils = db->openRecordset("SELECT * FROM Pupils WHERE Pupil_Family_Id = 1");
    EXPECT_EQ(pupils->value("Pupil_Fee").value<Currency>(), Currency::fromUnits(123457));
}

TEST_F(QueryDefsTest, ATemporaryDefinitionRunsWithBoundValuesAndIsNeverStored)
{
    QueryDef insert = db->temporaryQueryDef("PARAMETERS p0 LONG, p1 LONG; "
                                            "UPDATE Pupils SET Pupil_Fee = 5 WHERE Pupil_Family_Id IN (p0, p1)");
    insert.setParameter("p0", 1);
    // A value, never SQL text.
    EXPECT_EQ(errorNumberOf([&] { insert.setParameter("p1", "2 OR 1=1"); }), err::TypeMismatch);
    // The refused text left p1 open to a proper value, and the same object can still be run.
    insert.setParameter("p1", 2);
    insert.execute(160);
    // Families 1 and 2 together hold all three pupils. Had the refused text been spliced into the
    // SQL, its condition would have matched every row as well, which is why the refusal itself is
    // checked above.
    EXPECT_EQ(insert.recordsAffected(), 3);

    QueryDef select = db->temporaryQueryDef("PARAMETERS p_Family LONG; "
                                            "SELECT Pupil_Fee FROM Pupils WHERE Pupil_Family_Id = p_Family");
    select.setParameter("p_Family", 2);
    auto rows = select.openRecordset(RecordsetType::Snapshot);
    ASSERT_FALSE(rows->eof());
    // The 5 written by the first definition is 5 * 10,000 = 50000 units.
    EXPECT_EQ(rows->value("Pupil_Fee").value<Currency>(), Currency::fromUnits(50000));
    EXPECT_TRUE(db->queryDefNames().isEmpty());
}

TEST_F(QueryDefsTest, ATextThatDoesNotConvertIs3464AndAnUnknownNameIs3265)
{
    // p_Born is declared but not used in the SELECT; its values are checked against the declared
    // type all the same.
    db->createQueryDef("Qry_Pupils_Of", "PARAMETERS p_Family_id LONG, p_Born DATETIME; "
                                        "SELECT * FROM Pupils WHERE Pupil_Family_Id = p_Family_id");
    QueryDef query = db->queryDef("Qry_Pupils_Of");
    EXPECT_EQ(errorNumberOf([&] { query.setParameter("p_Family_id", "one"); }), err::TypeMismatch);
    EXPECT_EQ(errorNumberOf([&] { query.setParameter("p_Born", "the day before yesterday"); }), err::TypeMismatch);
    EXPECT_EQ(errorNumberOf([&] { query.setParameter("p_Nobody", 1); }), err::ItemNotFound);
    // Dates are read month first; 25 could not be a month.
    query.setParameter("p_Born", "12/25/2003");
    EXPECT_EQ(query.parameter("p_born").toDateTime().date(), QDate(2003, 12, 25));
}

// A script hands every value over as text; each is converted to its parameter's declared type.
struct Conversion
{
    // The type name is pasted into the PARAMETERS clause, so it must be one that the SQL dialect
    // knows.
    const char *type;
    const char *text;
    QVariant expected;   // invalid: refused with expectedError
    // Zero means that the text must be accepted and the result compared with expected; any other
    // number is the error that setParameter must raise.
    int expectedError = 0;
};

// Joins the database fixture with the table of conversions, so each row runs as a test of its own
// with a newly constructed fixture.
class ParameterConversionTest : public EngineTest, public ::testing::WithParamInterface<Conversion>
{
};

TEST_P(ParameterConversionTest, TextIsConvertedToTheDeclaredType)
{
    const Conversion &c = GetParam();
    db->createQueryDef("Qry_Convert", QStringLiteral("PARAMETERS p_Value %1; SELECT * FROM Families").arg(c.type));
    QueryDef query = db->queryDef("Qry_Convert");
    // A refused conversion has no value to compare, so the test ends after checking the error
    // number.
    if (c.expectedError) {
        EXPECT_EQ(errorNumberOf([&] { query.setParameter("p_value", c.text); }), c.expectedError) << c.type << " " << c.text;
        return;
    }
    query.setParameter("p_value", c.text);
    EXPECT_EQ(query.parameter("P_VALUE"), c.expected) << c.type << " " << c.text;
}

// The rows pair accepted texts with refused ones and keep two failures apart: a number outside the
// type's range overflows (256 for BYTE, 40000 for SHORT), while text that is no such value is a
// type mismatch. 12.34565 is 123456.5 units and must give 123457, so an exact half is rounded up
// here rather than to the even neighbour. 9/1/2002 is the first of September, and blanks around a
// number are ignored.
INSTANTIATE_TEST_SUITE_P(
    Engine, ParameterConversionTest,
    ::testing::Values(Conversion{"BYTE", "200", QVariant(200)}, Conversion{"BYTE", "256", {}, err::NumericOverflow},
                      Conversion{"SHORT", "-32768", QVariant(-32768)}, Conversion{"SHORT", "40000", {}, err::NumericOverflow},
                      Conversion{"LONG", " 12 ", QVariant(12)}, Conversion{"LONG", "twelve", {}, err::TypeMismatch},
                      Conversion{"CURRENCY", "12.34565", QVariant::fromValue(Currency::fromUnits(123457))},
                      Conversion{"CURRENCY", "12,5 pounds", {}, err::TypeMismatch},
                      Conversion{"SINGLE", "1.5", QVariant(1.5)}, Conversion{"DOUBLE", "-0.25", QVariant(-0.25)},
                      Conversion{"DATETIME", "9/1/2002", QVariant(QDateTime(QDate(2002, 9, 1), QTime(0, 0), Qt::UTC))},
                      Conversion{"DATE", "2002-09-01 14:30", QVariant(QDateTime(QDate(2002, 9, 1), QTime(14, 30), Qt::UTC))},
                      Conversion{"DATE", "31/31/2002", {}, err::TypeMismatch},
                      Conversion{"TEXT", "Invoice for Spring", QVariant("Invoice for Spring")},
                      Conversion{"MEMO", "", QVariant("")}, Conversion{"BIT", "True", QVariant(true)},
                      Conversion{"BIT", "0", QVariant(false)}, Conversion{"BIT", "maybe", {}, err::TypeMismatch}));

TEST_F(QueryDefsTest, AParameterLeftUnsetIs3061NeverNull)
{
    db->createQueryDef("Qry_Delete_Pupils_Of", "PARAMETERS p_Family_id LONG, p_Name TEXT; "
                                               "DELETE FROM Pupils WHERE Pupil_Family_Id = p_Family_id OR Pupil_FirstName = p_Name");
    QueryDef query = db->queryDef("Qry_Delete_Pupils_Of");
    // Running with unset parameters must fail before any row is deleted; the count of 1 at the end
    // would be 0 if family 2's pupil had already gone.
    EXPECT_EQ(errorNumberOf([&] { query.execute(160); }), err::TooFewParameters);
    // The message counts the parameters still unset, so it goes from 2 to 1 after one of them is
    // set.
    EXPECT_EQ(workspace.errors().last().description, "Too few parameters. Expected 2.");
    query.setParameter("p_Family_id", 2);
    EXPECT_EQ(errorNumberOf([&] { query.execute(160); }), err::TooFewParameters);
    EXPECT_EQ(workspace.errors().last().description, "Too few parameters. Expected 1.");
    // A Null that was set counts as supplied. Comparing a name with Null is not true for any row,
    // so only the family condition selects, and it finds Cara alone.
    query.setParameter("p_Name", QVariant());      // set to Null on purpose
    query.execute(160);
    EXPECT_EQ(query.recordsAffected(), 1);
}

TEST_F(QueryDefsTest, AQueryOpensAsARecordsetWithItsParameters)
{
    db->createQueryDef("Qry_Select_Pupil_Names",
                       "PARAMETERS par_fid LONG; SELECT Pupil_id, Pupil_FirstName FROM Pupils WHERE Pupil_Family_Id = par_fid "
                       "ORDER BY Pupil_FirstName");
    QueryDef query = db->queryDef("Qry_Select_Pupil_Names");
    query.setParameter("PAR_FID", 1);
    auto names = query.openRecordset(RecordsetType::Dynaset);
    EXPECT_EQ(names->recordCount(), 2);
    // The recordset opens on its first row, and field names are matched without regard to case
    // here too.
    EXPECT_EQ(names->value("pupil_firstname"), QVariant("Anna"));
    names->findFirst("Pupil_FirstName = 'Ben'");
    EXPECT_FALSE(names->noMatch());
    // Running the query again must reuse the parameter value given before opening; without it the
    // two rows could not come back.
    names->requery();
    EXPECT_EQ(names->recordCount(), 2);
    // Without its parameter the query cannot be opened.
    EXPECT_EQ(errorNumberOf([&] { db->openRecordset("Qry_Select_Pupil_Names"); }), err::TooFewParameters);
}

TEST_F(QueryDefsTest, AQueryThatNamesAnotherAsItsSourceUsesIt)
{
    db->createQueryDef("Qry_Select_Paying", "SELECT * FROM Pupils WHERE Pupil_Fee > 8");
    // The first query stands in the FROM clause as if it were a table.
    db->createQueryDef("Qry_Count_Paying", "SELECT Count(*) AS Number FROM Qry_Select_Paying");
    auto counted = db->openRecordset("Qry_Count_Paying", RecordsetType::Snapshot);
    // Anna pays 10 and Ben 12.5; Cara's fee is not above 8.
    EXPECT_EQ(counted->value("Number").toInt(), 2);
}

TEST_F(QueryDefsTest, TranslationsFollowChangesToTheSchema)
{
    db->createQueryDef("Qry_All_Families", "SELECT * FROM Families");
    EXPECT_EQ(db->openRecordset("Qry_All_Families")->fieldCount(), 3);
    db->execute("ALTER TABLE Families ADD COLUMN Family_Notes TEXT(100)", 160);
    // A translation kept from before the change would still expand the star to three columns.
    EXPECT_EQ(db->openRecordset("Qry_All_Families")->fieldCount(), 4);
    // Also when the file's schema changes another way than through the engine.
    ASSERT_EQ(sqlite3_exec(db->handle(), "ALTER TABLE Families ADD COLUMN Family_Phone TEXT", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(db->queryDef("Qry_All_Families").openRecordset()->fieldCount(), 5);
    // The table description has to notice the outside change as well, not just the query
    // translation.
    EXPECT_EQ(db->tableInfo("Families")->columns.size(), 5);
}

TEST_F(QueryDefsTest, ARedefinedSourceIsUsedByTheQueriesThatNameIt)
{
    db->createQueryDef("Qry_Select_Paying", "SELECT * FROM Pupils WHERE Pupil_Fee > 8");
    db->createQueryDef("Qry_Count_Paying", "SELECT Count(*) AS Number FROM Qry_Select_Paying");
    EXPECT_EQ(db->openRecordset("Qry_Count_Paying")->value("Number").toInt(), 2);
    // Creating a definition under an existing name is refused, so a redefinition is a delete
    // followed by a create.
    db->deleteQueryDef("Qry_Select_Paying");
    db->createQueryDef("Qry_Select_Paying", "SELECT * FROM Pupils WHERE Pupil_Fee > 11");
    // Only Ben's 12.5 is above 11. The counting query itself was not touched, so a stale
    // translation of it would still answer 2.
    EXPECT_EQ(db->openRecordset("Qry_Count_Paying")->value("Number").toInt(), 1);
}

// Lookups keep prepared statements and share a read transaction; neither may
// keep the file locked after the call, nor end a transaction of the caller's.
TEST_F(QueryDefsTest, LookupsLeaveNoLockAndNoTransactionBehind)
{
    db->createQueryDef("Qry_Add_Family", "INSERT INTO Families (Family_Name, Family_Address) VALUES ('Gray', '4 Hill')");
    db->createQueryDef("Qry_Add_Pupil", "INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES ('Dan', 3)");
    db->execute("CREATE TABLE Notes (Note_id LONG)", 160);   // nothing cached survives this
    // A lookup that fails must clean up as well as one that succeeds, so both kinds run before the
    // lock is tested.
    EXPECT_EQ(errorNumberOf([&] { db->queryDef("Qry_Missing"); }), err::ItemNotFound);
    EXPECT_TRUE(db->tableInfo("Families").has_value());
    db->queryDef("Qry_Add_Family");
    // Non-zero means that the connection is in autocommit mode, with no transaction open.
    EXPECT_NE(sqlite3_get_autocommit(db->handle()), 0);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // A read lock left over from the lookups would keep this second connection from committing its
    // insert.
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO Holidays (Day_Off) VALUES (45306)", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);

    workspace.beginTransaction();
    db->execute("Qry_Add_Family", 128);
    // Changing the schema inside the transaction outdates what is cached, so the next lookup has
    // to read afresh while the caller's transaction is open.
    db->execute("DROP TABLE Notes", 160);
    db->queryDef("Qry_Add_Pupil").execute(128);
    // Still 1: the lookups neither committed the transaction nor left another level on top of it.
    EXPECT_EQ(workspace.transactionLevel(), 1);
    EXPECT_EQ(count("Families"), 4);
    EXPECT_EQ(count("Pupils"), 4);
    // If a lookup had ended the transaction early, the two inserts would survive this.
    workspace.rollbackTransaction();
    EXPECT_EQ(count("Families"), 3);
    EXPECT_EQ(count("Pupils"), 3);
    // SQLite rolls back schema changes too, so the dropped table is there again.
    EXPECT_TRUE(db->tableInfo("Notes").has_value());
}

} // namespace bx::engine::test
