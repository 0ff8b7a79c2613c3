// Importing one record: what each field becomes, how a stored pupil or
// family is found, the refusals, and the failures that stop a run.
#include "ImportFixture.h"

#include <sqlite3.h>

using namespace bx::forms;
using F = frm_Pupil_Import;

namespace {

const QString kFamilyColumns = QStringLiteral(
    "SELECT Family_Name, Family_Address, Family_Address2, Family_Address3, Family_Address4, Family_PostCode, "
    "Family_Phone_1, Family_Phone_2, Family_Notes, Family_Marker, Family_Correspondence FROM Families "
    "ORDER BY Family_Name, Family_Address");
const QString kPupilColumns = QStringLiteral(
    "SELECT Pupil_FirstName, Pupil_SurName, Pupil_Birthdate, Pupil_Startdate, Pupil_Gender, Pupil_Marker, "
    "Pupil_Ref_Num, Pupil_Ref_Num2, Pupil_Ref_Num3, Pupil_Ref_Num4, Pupil_Medical, Pupil_E_Mail, "
    "Pupil_Special_Needs, Pupil_Notes, Pupil_Regn_Fee, Pupil_Ethnicity FROM Pupils ORDER BY Pupil_FirstName");

QString joined(const QStringList &fields) { return fields.join(QLatin1Char('|')); }

// Two families named Smith, at "1 High Street" and "2 Low Road", each with an Ann.
void storeTwoSmithsWithAnAnnEach()
{
    for (const char *address : {"1 High Street", "2 Low Road"}) {
        Main_Database->execute(QStringLiteral("INSERT INTO Families (Family_Name, Family_Address) VALUES (\"Smith\", \"%1\")")
                                     .arg(QLatin1String(address)),
                                 bx::engine::option::FailOnError);
        Main_Database->execute(QStringLiteral("INSERT INTO Pupils (Pupil_FirstName, Pupil_Gender, Pupil_Family_Id) "
                                        "SELECT \"Ann\", \"F\", Family_id FROM Families WHERE Family_Address = \"%1\"")
                                     .arg(QLatin1String(address)),
                                 bx::engine::option::FailOnError);
    }
}

TEST_F(ImportTest, EveryFieldIsStoredWhereItBelongs)
{
    auto &screen = openImport();
    header.answer(ReplyYes);
    run(screen, fixture("header.csv"));

    EXPECT_EQ(rows(kFamilyColumns),
              (QStringList{joined({"Brown", "2 Low Road", "", "", "", "UP3 4CD", "01234 111222", "", "", "", ""}),
                           joined({"Smith", "1 High Street", "Upton", "Westshire", "UK", "UP1 2AB", "01234 567890",
                                   "07700 900123", "Pays termly", "Gold", "Mrs J Smith"})}));
    // The ethnicity is read but never stored; blank text is stored empty, a blank date as no date.
    EXPECT_EQ(rows(kPupilColumns),
              (QStringList{joined({"Ann", "", "2015-03-14", "2021-09-06", "F", "Grade 2", "R1", "R2", "R3", "R4",
                                   "Asthma", "ann@example.org", "None", "Likes tap", "Paid", "Null"}),
                           joined({"Tom", "Green", "2016-12-01", "Null", "M", "", "", "", "", "", "", "", "", "", "",
                                   "Null"})}));
    EXPECT_EQ(pupilsAndFamilies(), (QStringList{"Ann|Smith|1 High Street", "Tom|Brown|2 Low Road"}));
}

TEST_F(ImportTest, ASecondChildJoinsTheStoredFamilyAsItStands)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    run(screen, fixture("second_child.csv"));   // LF line ends, no break after the last line

    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(pupilsAndFamilies(), (QStringList{"Ann|Smith|1 High Street", "Ben|Smith|1 High Street",
                                                "Cal|Smith|2 Low Road", "Dee|Jones| ", "Eve|Jones| "}));
    // Ben's family is Ann's, its phone and notes as Ann's record left them;
    // another first address line made a second Smith family, and a blank one a single blank.
    EXPECT_EQ(rows("SELECT Family_Name, Family_Address, Family_Phone_1, Family_Notes FROM Families ORDER BY Family_id"),
              (QStringList{"Smith|1 High Street|111|First", "Smith|2 Low Road|333|", "Jones| ||"}));
}

TEST_F(ImportTest, TheSameChildAgainUpdatesItAndItsFamily)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    run(screen, fixture("same_child.csv"));

    EXPECT_TRUE(boxes().isEmpty());
    // Found whatever the letter case and the address: fields that are not
    // blank replace the stored ones; names, surname and ethnicity stay; the
    // last record, blank but for the names and the gender, set the gender only.
    EXPECT_EQ(rows(kFamilyColumns), QStringList{joined({"Smith", "9 New Street", "Upton", "", "Eastshire", "UP1 2AB",
                                                        "555", "999", "Old notes", "Blue", "Mrs Smith"})});
    EXPECT_EQ(rows(kPupilColumns), QStringList{joined({"Ann", "Jones", "2014-05-06", "2019-09-06", "M", "New", "A1", "B2",
                                                       "", "", "None", "", "", "First notes", "Due", "Null"})});
}

TEST_F(ImportTest, DatesFollowTheSystemsDayMonthFormAndMayNotLieAhead)
{
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    const QString tomorrow = QDate::currentDate().addDays(1).toString("dd/MM/yyyy");
    const QString path = writeFile("dates.csv", {
        importLine({{F::First_Name, "Amy"}, {F::Family_Name, "Day"}, {F::BirthDate, today}, {F::Gender, "F"}}),
        importLine({{F::First_Name, "Bea"}, {F::Family_Name, "Day"}, {F::BirthDate, tomorrow}, {F::Gender, "F"}}),
        importLine({{F::First_Name, "Cy"}, {F::Family_Name, "Day"}, {F::BirthDate, "5/4/15"}, {F::Gender, "M"}}),
        importLine({{F::First_Name, "Cy"}, {F::Family_Name, "Day"}, {F::StartDate, "05/04/2016"}, {F::Gender, "M"}}),
    });
    auto &screen = openImport();
    header.answer(ReplyNo);
    driver.messages().answer(ReplyYes);
    run(screen, path);

    EXPECT_EQ(boxes(), QStringList{errorQuestion(path, 2, "birthdate is in the future")});
    EXPECT_EQ(rows("SELECT Pupil_FirstName, Pupil_Birthdate, Pupil_Startdate FROM Pupils ORDER BY Pupil_FirstName"),
              (QStringList{"Amy|" + QDate::currentDate().toString(Qt::ISODate) + "|Null", "Cy|2015-04-05|2016-04-05"}));
}

TEST_F(ImportTest, EachRefusalOfValidationAsksWhetherToGoOn)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    for (int i = 0; i < 6; ++i)
        driver.messages().answer(ReplyYes);
    run(screen, fixture("refusals.csv"));

    const QString file = fixture("refusals.csv");
    EXPECT_EQ(boxes(), (QStringList{errorQuestion(file, 1, "Invalid family name"),
                                    errorQuestion(file, 2, "invalid birthdate"),
                                    errorQuestion(file, 3, "birthdate is in the future"),
                                    errorQuestion(file, 4, "invalid start date"),
                                    errorQuestion(file, 5, "invalid gender"),
                                    errorQuestion(file, 6, "invalid gender")}));
    EXPECT_EQ(driver.messages().boxes().front().style, MsgExclamationYesNo);
    EXPECT_EQ(pupilsAndFamilies(), QStringList{"Gus|Hill| "});
    EXPECT_EQ(logLines().size(), 6);
    EXPECT_EQ(status(screen), "File " + file + " processed");
}

TEST_F(ImportTest, QuotedFieldsAreStoredAsRead)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    run(screen, fixture("quoted.csv"));

    EXPECT_TRUE(boxes().isEmpty());
    // The third record is the first child again ("ann", "o'brien"): its phone replaces the stored one.
    EXPECT_EQ(rows("SELECT Family_Name, Family_Address, Family_Address2, Family_Phone_1, Family_Correspondence "
                   "FROM Families ORDER BY Family_id"),
              (QStringList{"O'Brien|1, High Street|Flat 2\r\nBack door|777|Mr \"Jo\" O'Brien",
                           "The \"Best\" Family|Main Road|||"}));
    EXPECT_EQ(rows("SELECT Pupil_FirstName, Pupil_Birthdate, Pupil_Gender, Pupil_Medical, Pupil_Notes FROM Pupils "
                   "ORDER BY Pupil_id"),
              (QStringList{"Ann|2015-02-02|F|Nuts, eggs|Says \"hi\" a lot", "Ben|Null|M||"}));
}

TEST_F(ImportTest, AccentedNamesReadAlikeInWindows1252AndUtf8)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    run(screen, fixture("cp1252.csv"));
    const QStringList stored = rows("SELECT P.Pupil_FirstName, F.Family_Name, P.Pupil_Notes, F.Family_Address, "
                                    "F.Family_Notes, F.Family_Correspondence FROM Pupils P, Families F "
                                    "WHERE P.Pupil_Family_Id = F.Family_id ORDER BY P.Pupil_id");
    EXPECT_EQ(stored, (QStringList{"Zoë|Müller|Café – “Ballet”|3 Straße|Paid €20|Mme Renée Müller",
                                   "Œdipe|Façade||Rue Š||"}));

    // The same records in UTF-8 with a byte-order mark are the same children again.
    header.answer(ReplyNo);
    run(screen, fixture("utf8_bom.csv"));
    EXPECT_EQ(rows("SELECT P.Pupil_FirstName, F.Family_Name, P.Pupil_Notes, F.Family_Address, F.Family_Notes, "
                   "F.Family_Correspondence FROM Pupils P, Families F WHERE P.Pupil_Family_Id = F.Family_id "
                   "ORDER BY P.Pupil_id"),
              stored);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ImportTest, SeveralMatchingPupilsAreToldApartByTheAddress)
{
    storeTwoSmithsWithAnAnnEach();
    auto &screen = openImport();
    header.answer(ReplyNo);
    driver.messages().answer(ReplyYes);
    run(screen, fixture("ambiguous.csv"));

    // "2 Low Road" names the second family; "3 Far Lane" names neither.
    EXPECT_EQ(boxes(), QStringList{errorQuestion(fixture("ambiguous.csv"), 2, "Pupil matches more than one family")});
    EXPECT_EQ(rows("SELECT Family_Address, Family_Phone_1 FROM Families ORDER BY Family_id"),
              (QStringList{"1 High Street|Null", "2 Low Road|222"}));
    EXPECT_EQ(count("Pupils"), 2);
}

TEST_F(ImportTest, AFailedExistenceCheckRollsTheRecordBackAndStops)
{
    execute("INSERT INTO Families (Family_Name, Family_Address) VALUES (\"Adams\", \"9 Old Road\")");
    // The pupils cannot be read: the check fails after it has found the family name.
    ASSERT_EQ(sqlite3_exec(Main_Database->handle(), "DROP TABLE Pupils", nullptr, nullptr, nullptr), SQLITE_OK);
    auto &screen = openImport();
    header.answer(ReplyNo);
    driver.messages().answer(ReplyOk);
    run(screen, fixture("four.csv"));

    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().startsWith("Unexpected error\r\n")) << boxes().first().toStdString();
    EXPECT_EQ(driver.messages().boxes().front().style, MsgInformation);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().first().startsWith("fpupimp    : ")) << logLines().first().toStdString();
    EXPECT_TRUE(logLines().first().endsWith(" : Does_Pupil_Already_Exist")) << logLines().first().toStdString();
    EXPECT_EQ(rows("SELECT Family_Name FROM Families"), QStringList{"Adams"});
    EXPECT_EQ(status(screen), "Import Cancelled");
}

TEST_F(ImportTest, ANewFamilysIdComesFromItsInsert)
{
    // A look-up of the family by name and address that finds nothing.
    Main_Database->deleteQueryDef("Qry_Select_Family_id");
    Main_Database->createQueryDef("Qry_Select_Family_id",
                                  "PARAMETERS F_Name TEXT, F_Address TEXT;  SELECT Family_id FROM Families  "
                                  "WHERE Family_Name = F_Name  AND Family_Address = F_Address AND Family_id < 0;");
    auto &screen = openImport();
    header.answer(ReplyNo);
    run(screen, fixture("four.csv"));
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(pupilsAndFamilies(), (QStringList{"Ann|Adams|1 A Street", "Ben|Baker|2 B Street", "Cal|Clark|3 C Street",
                                                "Dee|Dixon|4 D Street"}));

    // A stored family that cannot be found again is reported, never dropped in silence.
    header.answer(ReplyNo);
    driver.messages().answer(ReplyOk);
    run(screen, fixture("second_child.csv"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().startsWith("Unexpected error on re-reading record\r\n")) << boxes().first().toStdString();
    EXPECT_EQ(count("Pupils"), 5);   // Ann Smith added, Ben Smith not
    EXPECT_EQ(status(screen), "Import Cancelled");
}

TEST_F(ImportTest, ValuesThatDoNotFitAreRefusedAndStopTheRun)
{
    auto &screen = openImport();
    header.answer(ReplyNo);
    driver.messages().answer(ReplyOk);
    run(screen, fixture("too_long.csv"));
    // A marker of 13 characters: the pupil's insert is refused, and the family's undone with it.
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().startsWith("Unexpected error at execute query for pupil Ann \r\n3163 : "))
        << boxes().first().toStdString();
    EXPECT_TRUE(logLines().first().endsWith(" : Add_New_Pupil")) << logLines().first().toStdString();
    EXPECT_EQ(count("Families"), 0);
    EXPECT_EQ(status(screen), "Import Cancelled");

    // The same marker for a stored pupil; then a first address line that
    // would make two families of the same name and address.
    storeTwoSmithsWithAnAnnEach();
    execute("DELETE FROM Pupils WHERE Pupil_Family_Id IN (SELECT Family_id FROM Families WHERE Family_Address = \"2 Low Road\")");
    const QString marker = writeFile("marker.csv", {
        importLine({{F::First_Name, "Ann"}, {F::Family_Name, "Smith"}, {F::Gender, "F"}, {F::P_Marker, "Much too long"}})});
    header.answer(ReplyNo);
    driver.messages().answer(ReplyOk);
    run(screen, marker);
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_TRUE(boxes().last().startsWith("Unexpected error at Pupil Marker for pupil Ann \r\n3163 : "))
        << boxes().last().toStdString();
    EXPECT_TRUE(logLines().last().endsWith(" : Update_Old_Pupil :UPDATE Pupils SET Pupil_Marker = ?, Pupil_Gender = ? "
                                           "WHERE Pupil_id = 1"))
        << logLines().last().toStdString();

    const QString address = writeFile("address.csv", {
        importLine({{F::First_Name, "Ann"}, {F::Family_Name, "Smith"}, {F::Gender, "F"}, {F::Address, "2 Low Road"}})});
    header.answer(ReplyNo);
    driver.messages().answer(ReplyOk);
    run(screen, address);
    ASSERT_EQ(boxes().size(), 3);
    EXPECT_TRUE(boxes().last().startsWith("Unexpected error on Family Correspondence\r\n3022 : "))
        << boxes().last().toStdString();
    EXPECT_EQ(rows("SELECT Family_Address FROM Families ORDER BY Family_id"), (QStringList{"1 High Street", "2 Low Road"}));
    EXPECT_EQ(rows("SELECT Pupil_Marker FROM Pupils"), QStringList{"Null"});
}

} // namespace
