/*
 * Checks how recordsets move, read, search and write. A dynaset takes its keys when opened and
 * reads the rows afterwards, so it shows later changes, while a snapshot keeps the values it was
 * opened with and refuses edits. Writing follows a fixed order: edit or addNew, then setValue,
 * then update or cancelUpdate, with the edit mode telling which stage is reached. Most tests
 * compare the recordset's view with the table itself, since the two may differ until an update or
 * a requery. The expected rows come from three families and three pupils supplied by the fixture.
 */
#include "EngineTestSupport.h"

namespace bx::engine::test {

using RecordsetsTest = EngineTest;

// Restarts from the first row wherever rs stood and leaves it at the end, so callers must move
// before reading again. It needs at least one row, because moveFirst raises NoCurrentRecord on an
// empty recordset.
QStringList namesForward(Recordset &rs, const char *field)
{
    QStringList names;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names << rs.value(field).toString();
    return names;
}

TEST_F(RecordsetsTest, MovesAndTheStartAndEndFlags)
{
    for (RecordsetType type : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto families = db->openRecordset("SELECT * FROM Families ORDER BY Family_Name", type);
        // Opening already places the recordset on its first row; no move is needed before reading.
        EXPECT_FALSE(families->bof());
        EXPECT_EQ(families->value("family_name"), QVariant("Brown"));
        EXPECT_EQ(namesForward(*families, "Family_Name"), (QStringList{"Brown", "Jones", "Smith"}));
        EXPECT_TRUE(families->eof());
        // Reaching the end is allowed, but a further step from there is an error, and so is
        // reading a value.
        EXPECT_EQ(errorNumberOf([&] { families->moveNext(); }), err::NoCurrentRecord);
        EXPECT_EQ(errorNumberOf([&] { families->value("Family_Name"); }), err::NoCurrentRecord);
        // The end position is not final: moveLast brings back a current row, here Smith, and one
        // step back is Jones.
        families->moveLast();
        families->movePrevious();
        EXPECT_EQ(families->value("Family_Name"), QVariant("Jones"));
        // The first step goes from Jones to Brown, the second to the place before the first row.
        families->movePrevious();
        families->movePrevious();
        EXPECT_TRUE(families->bof());
        EXPECT_EQ(families->recordCount(), 3);
        // There is no current row here, yet the error is about the field: the name is checked
        // before the position.
        EXPECT_EQ(errorNumberOf([&] { families->value("No_Such_Field"); }), err::ItemNotFound);
    }
    auto none = db->openRecordset("SELECT * FROM Families WHERE Family_id = 0");
    // Both flags set at once is the sign of an empty recordset.
    EXPECT_TRUE(none->bof());
    EXPECT_TRUE(none->eof());
    EXPECT_EQ(none->recordCount(), 0);
    EXPECT_EQ(errorNumberOf([&] { none->moveFirst(); }), err::NoCurrentRecord);
}

TEST_F(RecordsetsTest, ValuesComeTyped)
{
    // Date literals in SQL are month first; this one is a leap day.
    db->execute("UPDATE Pupils SET Pupil_Birthdate = #2/29/2004#, Pupil_Level = 3 WHERE Pupil_FirstName = 'Anna'", 160);
    auto anna = db->openRecordset("SELECT * FROM Pupils WHERE Pupil_FirstName = 'Anna'");
    EXPECT_EQ(anna->value("Pupil_id").typeId(), QMetaType::Int);
    EXPECT_EQ(anna->value("Pupil_Fee").value<Currency>(), Currency::fromUnits(100000));
    // The update above does not set this field; it reads as false, not as Null.
    EXPECT_EQ(anna->value("Pupil_Active"), QVariant(false));
    EXPECT_EQ(anna->value("Pupil_Birthdate").toDateTime(), QDateTime(QDate(2004, 2, 29), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(anna->value("Pupil_Level"), QVariant(3));
    EXPECT_EQ(anna->fieldType("Pupil_FirstName"), DataType::Text);
}

TEST_F(RecordsetsTest, FieldNamesAreMatchedWithoutRegardToCaseAndTheFirstOfTwoAlikeWins)
{
    for (RecordsetType type : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        // The two titles differ only in case. Taking the second would return Brown's id instead of
        // the name.
        auto families = db->openRecordset("SELECT Family_Name AS Title, Family_id AS TITLE FROM Families ORDER BY Family_Name", type);
        for (const char *name : {"Title", "TITLE", "title", "tItLe"})
            EXPECT_EQ(families->value(name), QVariant("Brown")) << name;
        // The whole name must match; one that merely begins with a field's name is unknown.
        EXPECT_EQ(errorNumberOf([&] { families->value("Titles"); }), err::ItemNotFound);
    }
}

TEST_F(RecordsetsTest, FindsByCriteriaAndByValue)
{
    // Sorted by name the rows are Anna, Ben, Cara, with Anna and Ben in family 1; the searches
    // below depend on that order.
    auto pupils = db->openRecordset("SELECT * FROM Pupils ORDER BY Pupil_FirstName");
    pupils->findFirst("Pupil_Family_Id = 1");
    EXPECT_EQ(pupils->value("Pupil_FirstName"), QVariant("Anna"));
    // Starts after the current row, otherwise it would find Anna again.
    pupils->findNext("Pupil_Family_Id = 1");
    EXPECT_EQ(pupils->value("Pupil_FirstName"), QVariant("Ben"));
    pupils->findNext("Pupil_Family_Id = 1");
    EXPECT_TRUE(pupils->noMatch());
    EXPECT_EQ(pupils->value("Pupil_FirstName"), QVariant("Ben"));   // stays where it was
    pupils->findLast("Pupil_Fee > 0");
    EXPECT_EQ(pupils->value("Pupil_FirstName"), QVariant("Cara"));
    // Searches backwards from Cara, so it meets Ben before Anna.
    pupils->findPrevious("Pupil_Family_Id = 1");
    EXPECT_EQ(pupils->value("Pupil_FirstName"), QVariant("Ben"));
    pupils->findFirst("Pupil_FirstName = \"ben\"");                // the record screens' criteria
    EXPECT_EQ(pupils->value("Pupil_id"), QVariant(2));
    pupils->findFirst("Pupil_FirstName", "CARA");                  // without regard to case
    EXPECT_FALSE(pupils->noMatch());
    EXPECT_EQ(pupils->value("Pupil_id"), QVariant(3));
    // A typed value can be searched for directly: 125000 units are 12.5, which is Ben's fee.
    pupils->findFirst("Pupil_Fee", QVariant::fromValue(Currency::fromUnits(125000)));
    EXPECT_EQ(pupils->value("Pupil_FirstName"), QVariant("Ben"));

    auto snapshot = db->openRecordset("Pupils", RecordsetType::Snapshot);
    // Compared by character code, "Ben" would sort before "b" and no row would match; finding Ben
    // shows that snapshot criteria ignore case in ordering as well.
    snapshot->findFirst("Pupil_FirstName > 'b'");
    EXPECT_EQ(snapshot->value("Pupil_FirstName"), QVariant("Ben"));
    snapshot->findFirst("Pupil_FirstName", "anna");
    EXPECT_EQ(snapshot->value("Pupil_id"), QVariant(1));
    snapshot->findFirst("Pupil_id = 99");
    EXPECT_TRUE(snapshot->noMatch());
}

TEST_F(RecordsetsTest, BookmarksAndClones)
{
    auto families = db->openRecordset("Families");
    families->moveNext();
    const QByteArray jones = families->bookmark();
    auto other = families->clone();
    // A clone starts without a current record, so it must be moved or given a bookmark before it
    // is read.
    EXPECT_EQ(errorNumberOf([&] { other->value("Family_Name"); }), err::NoCurrentRecord);
    other->moveFirst();
    EXPECT_EQ(other->value("Family_Name"), QVariant("Smith"));
    EXPECT_EQ(families->value("Family_Name"), QVariant("Jones"));   // moves independently
    EXPECT_NE(other->bookmark(), jones);
    // A bookmark taken from the original is valid in its clone and identifies the same row there.
    other->setBookmark(jones);
    EXPECT_EQ(other->value("Family_Name"), QVariant("Jones"));
    EXPECT_EQ(other->bookmark(), jones);
    EXPECT_EQ(errorNumberOf([&] { other->setBookmark("nonsense"); }), err::InvalidBookmark);
}

TEST_F(RecordsetsTest, EditAddCancelAndDeleteWithTheirEditModes)
{
    auto families = db->openRecordset("SELECT * FROM Families ORDER BY Family_Name", RecordsetType::Dynaset, 544);
    // The options are handed back exactly as they were given at opening.
    EXPECT_EQ(families->options(), 544);
    EXPECT_EQ(errorNumberOf([&] { families->setValue("Family_Name", "x"); }), err::UpdateWithoutEdit);
    EXPECT_EQ(errorNumberOf([&] { families->update(); }), err::UpdateWithoutEdit);

    families->edit();
    EXPECT_EQ(families->editMode(), EditInProgress);
    families->setValue("Family_Address", "9 New Street");
    // A pending value is readable from the recordset before update; cancelUpdate below brings the
    // stored address back.
    EXPECT_EQ(families->value("Family_Address"), QVariant("9 New Street"));
    families->cancelUpdate();
    EXPECT_EQ(families->editMode(), EditNone);
    EXPECT_EQ(families->value("Family_Address"), QVariant("3 Mill Lane"));

    families->edit();
    families->setValue("Family_Address", "9 New Street");
    families->update();
    EXPECT_EQ(count("Families WHERE Family_Address = '9 New Street'"), 1);

    families->addNew();
    EXPECT_EQ(families->editMode(), EditAdd);
    families->setValue("Family_Name", "Green");
    families->setValue("Family_Address", "4 Park Road");
    families->update();
    EXPECT_EQ(families->editMode(), EditNone);
    // Three families exist, so the new row gets id 4.
    EXPECT_EQ(families->lastInsertId(), QVariant(4));
    EXPECT_EQ(families->value("Family_Name"), QVariant("Brown"));   // back on the row current before
    // Adding does not move to the new row, so lastModified is the way to reach it.
    families->setBookmark(families->lastModified());
    EXPECT_EQ(families->value("Family_Name"), QVariant("Green"));
    // A row added through the dynaset joins its count without a requery.
    EXPECT_EQ(families->recordCount(), 4);

    families->addNew();
    families->setValue("Family_Name", "Lost");
    families->cancelUpdate();
    EXPECT_EQ(count("Families"), 4);

    // The cancelled addNew left Green current, so Green is the row deleted here.
    families->deleteRecord();
    // The recordset stays on the deleted row, whose values can no longer be read, until it is
    // moved.
    EXPECT_TRUE(families->isDeleted());
    EXPECT_EQ(errorNumberOf([&] { families->value("Family_Name"); }), err::RecordDeleted);
    families->moveFirst();
    EXPECT_EQ(families->recordCount(), 3);
    EXPECT_EQ(count("Families WHERE Family_Name = 'Green'"), 0);
}

TEST_F(RecordsetsTest, AFailedUpdateKeepsThePendingRecord)
{
    auto families = db->openRecordset("Families");
    families->addNew();
    // Differs from the existing Smith at that address only in case, so the unique key must ignore
    // case to refuse it.
    families->setValue("Family_Name", "smith");
    families->setValue("Family_Address", "1 HIGH STREET");
    EXPECT_EQ(errorNumberOf([&] { families->update(); }), err::DuplicateKey);
    // The failed update leaves the new record open with its values, so only the address has to be
    // corrected. That the name then passes shows it is not unique by itself.
    EXPECT_EQ(families->editMode(), EditAdd);
    families->setValue("Family_Address", "1 Other Street");
    families->update();
    EXPECT_EQ(count("Families"), 4);

    families->moveFirst();
    // The first family is Smith, which Anna and Ben refer to, so the delete is refused and the row
    // remains usable.
    EXPECT_EQ(errorNumberOf([&] { families->deleteRecord(); }), err::RelatedRecordsExist);
    EXPECT_FALSE(families->isDeleted());
}

TEST_F(RecordsetsTest, MoneyIsRoundedAndYesNoIsNeverNullThroughARecordset)
{
    auto pupils = db->openRecordset("Pupils");
    pupils->edit();
    // 10.123456 is 101234.56 units, stored as 101235.
    pupils->setValue("Pupil_Fee", 10.123456);
    pupils->setValue("Pupil_Active", true);
    // Unsuitable values are refused as they are set, not at update. The edit stays open, and the
    // fee and flag set before are still saved.
    EXPECT_EQ(errorNumberOf([&] { pupils->setValue("Pupil_Level", "high"); }), err::ConversionError);
    EXPECT_EQ(errorNumberOf([&] { pupils->setValue("Pupil_FirstName", QString(31, 'x')); }), err::FieldTooSmall);
    pupils->update();
    EXPECT_EQ(pupils->value("Pupil_Fee").value<Currency>(), Currency::fromUnits(101235));
    EXPECT_EQ(pupils->value("Pupil_Active"), QVariant(true));
    sqlite3_stmt *statement = nullptr;
    // Read past the recordset to see the stored form: true is kept as -1 and turned back into a
    // boolean on reading.
    sqlite3_prepare_v2(db->handle(), "SELECT Pupil_Active FROM Pupils WHERE Pupil_id = 1", -1, &statement, nullptr);
    sqlite3_step(statement);
    EXPECT_EQ(sqlite3_column_int(statement, 0), -1);
    sqlite3_finalize(statement);
}

TEST_F(RecordsetsTest, AKeylessTableIsEditedByRowId)
{
    // A second row is added so that the edit and the delete below can be seen to hit one row and
    // spare the other.
    db->execute("INSERT INTO Sys_tab (s_DB_Type, s_Backup_filename) VALUES (9, '')", 160);
    auto system = db->openRecordset("Sys_tab");
    EXPECT_TRUE(system->updatable());
    system->moveLast();
    system->edit();
    system->setValue("s_Backup_filename", "/backups/school.mdb");
    system->update();
    EXPECT_EQ(count("Sys_tab WHERE s_Backup_filename = '/backups/school.mdb'"), 1);
    system->findFirst("s_Backup_filename = '/backups/school.mdb'");
    EXPECT_FALSE(system->noMatch());
    system->deleteRecord();
    EXPECT_EQ(count("Sys_tab"), 1);
}

TEST_F(RecordsetsTest, ADynasetSeesChangesAndDeletionsMadeElsewhere)
{
    auto families = db->openRecordset("SELECT * FROM Families ORDER BY Family_Name");
    db->execute("UPDATE Families SET Family_Address = 'changed' WHERE Family_Name = 'Jones'", 160);
    // Brown can go because no pupil belongs to that family.
    db->execute("DELETE FROM Families WHERE Family_Name = 'Brown'", 160);
    db->execute("INSERT INTO Families (Family_Name, Family_Address) VALUES ('Adams', 'new')", 160);
    // The keys were taken as Brown, Jones, Smith, so one step leads to Jones, whose row is read
    // now and shows the new address.
    families->moveNext();
    EXPECT_EQ(families->value("Family_Address"), QVariant("changed"));
    families->movePrevious();
    // Brown's key keeps its place although the row is gone; moving onto it is allowed, reading it
    // is not.
    EXPECT_TRUE(families->isDeleted());
    EXPECT_EQ(errorNumberOf([&] { families->value("Family_Name"); }), err::RecordDeleted);
    EXPECT_EQ(families->recordCount(), 3);     // the keys taken at open
    families->requery();
    // Three again, but other rows: Adams has come in and Brown has dropped out. The requery also
    // returns to the first row.
    EXPECT_EQ(families->recordCount(), 3);
    EXPECT_EQ(families->value("Family_Name"), QVariant("Adams"));

    auto snapshot = db->openRecordset("Families", RecordsetType::Snapshot);
    db->execute("UPDATE Families SET Family_Address = 'again' WHERE Family_Name = 'Jones'", 160);
    snapshot->findFirst("Family_Name", "Jones");
    // The snapshot was opened between the two updates, so it holds the first new address and not
    // the second.
    EXPECT_EQ(snapshot->value("Family_Address"), QVariant("changed"));
}

TEST_F(RecordsetsTest, SnapshotsAndNonUpdatableQueriesAreReadOnly)
{
    auto snapshot = db->openRecordset("Families", RecordsetType::Snapshot);
    EXPECT_EQ(errorNumberOf([&] { snapshot->edit(); }), err::ReadOnly);
    EXPECT_EQ(workspace.errors().last().description, "Cannot update. Database or object is read-only.");
    auto joined = db->openRecordset("SELECT P.Pupil_FirstName, F.Family_Name FROM Pupils P, Families F "
                                    "WHERE P.Pupil_Family_Id = F.Family_id");
    // A join of two tables can be read but not written, even though it is opened without asking
    // for read-only.
    EXPECT_FALSE(joined->updatable());
    EXPECT_EQ(errorNumberOf([&] { joined->addNew(); }), err::ReadOnly);
    EXPECT_EQ(errorNumberOf([&] { joined->deleteRecord(); }), err::ReadOnly);
    // This query could be edited otherwise; the option alone makes it read-only.
    auto readOnly = db->openRecordset("Families", RecordsetType::Dynaset, option::ReadOnly);
    EXPECT_EQ(errorNumberOf([&] { readOnly->edit(); }), err::ReadOnly);
}

TEST_F(RecordsetsTest, AForwardOnlyRecordsetOnlyMovesOn)
{
    auto rows = db->openRecordset("SELECT * FROM Sys_tab", RecordsetType::Snapshot, option::ForwardOnly);
    EXPECT_EQ(rows->value("s_DB_Type"), QVariant(9));
    rows->moveNext();
    // One step reaches the end, as the table has a single row here.
    EXPECT_TRUE(rows->eof());
    EXPECT_EQ(errorNumberOf([&] { rows->movePrevious(); }), err::NotSupported);
    // Cloning is refused along with moving back.
    EXPECT_EQ(errorNumberOf([&] { rows->clone(); }), err::NotSupported);
}

TEST_F(RecordsetsTest, AWalkUnderOneReadingHoldsTheFileOnlyWhileItLivesAndLeavesATransactionAlone)
{
    auto families = db->openRecordset("SELECT * FROM Families ORDER BY Family_Name", RecordsetType::Dynaset);
    {
        // The object's lifetime is the extent of the reading, so the inner braces decide when the
        // lock is released. The walk has already reached its end when the lock is tested, which
        // shows that the lock belongs to the object and not to the moves.
        const Recordset::Reading reading(*families);
        EXPECT_EQ(namesForward(*families, "Family_Name"), (QStringList{"Brown", "Jones", "Smith"}));
        EXPECT_FALSE(anotherConnectionCanWrite());   // the file is read under one lock
    }
    EXPECT_TRUE(anotherConnectionCanWrite());        // and let go with the reading

    workspace.beginTransaction();
    db->execute("DELETE FROM Families WHERE Family_Name = 'Jones'", 0);
    {
        // Here a transaction is already open, so the reading must work within it and leave it open
        // when it goes out of scope; otherwise the rollback below would have nothing to end.
        const Recordset::Reading reading(*families);
        families->moveFirst();
    }
    workspace.rollbackTransaction();   // the reading neither ended nor kept the transaction
    EXPECT_EQ(count("Families"), 3);
}

} // namespace bx::engine::test
