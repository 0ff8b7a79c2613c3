/*
 * Checks how a school database file is created, refused and cleaned up, and which rows its schema
 * turns away. Several tests call DB_Create_Database on a path in the scratch folder, then look at
 * the result, the message boxes and the files left on disk. The open database is global state,
 * held in Main_Database, Database_Path and Main_Workspace, so tests also check that a call leaves
 * these as they should be. The reply to a message box is set with messages.answer before the call
 * that shows it.
 */
#include "DatabaseTestSupport.h"

#include "database/DatabaseFiles.h"
#include "database/DatabaseServices.h"
#include "database/Schema.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "shell/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace bx;
using namespace bx::test;

namespace {

class Creation : public DatabaseTest
{
};

// A file that cannot be opened gives an empty array, just as an empty file does, so the result
// alone does not tell the two apart.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failure leaves this helper but not the calling
// test. The file closes as it goes out of scope, so the bytes are written out before the caller
// goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(Creation, NewFileHoldsTheWholeSchemaTheQueriesAndOnlyTheSystemRow)
{
    const QString path = scratch.file(QStringLiteral("School.mdb"));
    messages.answer(forms::ReplyOk);
    ASSERT_EQ(DB_Create_Database(path), kTrue16);

    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("The database ") + path + QStringLiteral(" has been created."));
    EXPECT_EQ(messages.boxes()[0].style, 64);
    // The new file is left closed, and nothing was open before.
    EXPECT_EQ(Main_Database, nullptr);
    EXPECT_TRUE(Database_Path.isEmpty());
    EXPECT_TRUE(Main_Workspace->databases().isEmpty());
    EXPECT_TRUE(database::existingSideFiles(path).isEmpty());

    auto db = openForCheck(path);
    EXPECT_EQ(schemaProblems(*db, 9), QStringList());
    // Exact counts: a table or query added to the schema has to be counted here as well.
    EXPECT_EQ(db->tableNames().size(), 22);
    EXPECT_EQ(db->queryDefNames().size(), 94);
    // Table names come from the schema itself, so a new table is checked with no change to this
    // loop. Creation may write one row, in Sys_tab, and must leave every other table empty.
    for (const database::Table &table : database::schemaTables()) {
        const int expected = table.name == QLatin1String("Sys_tab") ? 1 : 0;
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT Count(*) FROM ") + table.name).toInt(), expected) << qPrintable(table.name);
    }
    db->close();

    ASSERT_EQ(DB_Open_Database(path), kTrue16);
    EXPECT_EQ(messages.boxes().size(), 1u);   // no question
    EXPECT_EQ(Sys_Record.DB_Type, 9);
    EXPECT_EQ(Sys_Record.Backup_Date, zeroDate());
    EXPECT_EQ(Sys_Record.Backup_Filename, QString());
    // Two minutes are allowed either way, since the clock moves on between the creation and this
    // line.
    EXPECT_LE(std::abs(Sys_Record.Creation_Date.secsTo(localNow())), 120);
}

// One file is no database and the other is a complete one. Both must be refused alike and keep
// their bytes.
TEST_F(Creation, IsRefusedOverAnExistingFileWhichIsLeftUntouched)
{
    const QString foreign = scratch.file(QStringLiteral("Letters.mdb"));
    writeFile(foreign, "Dear parents, ...");
    const QString existing = createDatabase(QStringLiteral("School.mdb"));
    const QByteArray before = contents(existing);

    for (const QString &path : {foreign, existing}) {
        SCOPED_TRACE(path.toStdString());
        messages.answer(forms::ReplyOk);
        EXPECT_EQ(DB_Create_Database(path), kFalse16);
        // Calling back() on an empty list is undefined, so the test stops here if no box was
        // shown.
        ASSERT_FALSE(messages.boxes().empty());
        EXPECT_TRUE(messages.boxes().back().text.startsWith(QStringLiteral("Cannot create this database ")));
        EXPECT_EQ(messages.boxes().back().style, 16);
    }
    EXPECT_EQ(contents(foreign), QByteArray("Dear parents, ..."));
    EXPECT_EQ(contents(existing), before);
    // A refused creation must not run the clean-up meant for a half-built file, since that would
    // delete a file it did not make.
    EXPECT_FALSE(log().contains(QStringLiteral("has been deleted")));
}

TEST_F(Creation, InAMissingFolderLeavesNothingBehind)
{
    const QString path = scratch.file(QStringLiteral("no-such-folder/School.mdb"));
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Create_Database(path), kFalse16);
    EXPECT_TRUE(boxTexts().last().startsWith(QStringLiteral("Cannot create this database ")));
    // The folder itself is checked, not only the file: creation must fail and not make the missing
    // folder.
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("no-such-folder"))));
}

// Creation is tried twice while another database is open, once with success and once refused
// because New.mdb now exists. Either way the globals must still point at Current.mdb.
TEST_F(Creation, LeavesTheDatabaseOpenBeforeAsTheOpenDatabase)
{
    const QString current = createDatabase(QStringLiteral("Current.mdb"));
    ASSERT_EQ(DB_Open_Database(current), kTrue16);
    const auto before = Main_Database;

    createDatabase(QStringLiteral("New.mdb"));
    EXPECT_EQ(Main_Database, before);
    EXPECT_EQ(Database_Path, current);
    EXPECT_TRUE(Main_Database->isOpen());

    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Create_Database(scratch.file(QStringLiteral("New.mdb"))), kFalse16);
    EXPECT_EQ(Main_Database, before);
    EXPECT_EQ(Database_Path, current);
    EXPECT_EQ(Main_Workspace->databases().size(), 1);
}

// The file already has the whole schema, so the run meets tables that exist. It passes over an
// existing table, but an existing index stops it, and the return value names that step.
TEST_F(Creation, InvoiceTablesPassOverAnExistingTableButStopAtItsIndex)
{
    ASSERT_EQ(DB_Open_Database(createDatabase(QStringLiteral("School.mdb"))), kTrue16);
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Create_Invoice_Tables(), QStringLiteral("Invoice table index"));
    // Box 0 comes from createDatabase, so the failure is box 1.
    ASSERT_EQ(messages.boxes().size(), 2u);
    EXPECT_TRUE(messages.boxes()[1].text.startsWith(QStringLiteral("Cannot create invoice tables ")));
    EXPECT_TRUE(messages.boxes()[1].text.contains(QStringLiteral("3375")));
}

TEST_F(Creation, HalfBuiltFileIsRemovedWithOnlyTheSideFilesItMade)
{
    // The clean-up after a failed creation: the side files that were there
    // before the creation began belong to someone else and stay.
    const QString path = scratch.file(QStringLiteral("my.school.mdb"));
    writeFile(path, "half built");
    writeFile(path + QStringLiteral("-journal"), "made by the creation");
    writeFile(scratch.file(QStringLiteral("my.school.ldb")), "there before");
    writeFile(scratch.file(QStringLiteral("my.ldb")), "another file");

    messages.answer(forms::ReplyOk);
    // The second argument lists the side files found before the creation. The journal is not in
    // it, so it goes together with the database file.
    DB_Delete_Database(path, {scratch.file(QStringLiteral("my.school.ldb"))});

    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("my.school.ldb"))));
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("my.ldb"))));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("The database ") + path + QStringLiteral(" has been deleted.")});
}

// What the schema refuses, each case on the same small file: every refused
// statement changes nothing, so the next case finds the same rows.
TEST_F(Creation, KeysIndexesAndForeignKeysRefuseWhatTheSchemaForbids)
{
    ASSERT_EQ(DB_Open_Database(createDatabase(QStringLiteral("School.mdb"))), kTrue16);
    engine::Database &db = *Main_Database;
    // Parents come before their children, as the foreign keys demand: the family before its pupil,
    // the invoice before its lines. Ids are given outright where later statements refer to them.
    const QStringList rows{
        "INSERT INTO Families (Family_id, Family_Name, Family_Address) VALUES (1, \"Ashcombe\", \"3 Lantern Close\")",
        "INSERT INTO Pupils (Pupil_id, Pupil_FirstName, Pupil_Family_Id) VALUES (1, \"Amelia\", 1)",
        "INSERT INTO Teachers (Teacher_id, Teacher_Name, Teacher_SurName, Teacher_NickName) VALUES (1, \"Odette\", \"Farrance\", \"Miss Odette\")",
        "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance, Exam_Level) VALUES (1, 1, \"Grade 3\", \"Ballet\", 3)",
        "INSERT INTO Courses (Course_id, Course_Title, Day_of_Week) VALUES (1, \"Junior Tap\", 3)",
        "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (1, 1)",
        "INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #11/23/2024#)",
        "INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#11/23/2024#, \"Exam day\")",
        "INSERT INTO Term_Dates (Term_Id, Term_Name, Term_Start, Term_End) VALUES (1, \"Autumn\", #09/02/2024#, #12/13/2024#)",
        "INSERT INTO Number_Lessons (Term_Id, Day_Number, Num_Lessons) VALUES (1, 2, 14)",
        "INSERT INTO Holidays (Day_Off) VALUES (#10/28/2024#)",
        "INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, Invoice_Term_Id, Invoice_Reason) VALUES (1, 1, 1, \"Fees\")",
        "INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, Invoice_Activity_Date, Invoice_Reason) VALUES (2, 1, #11/23/2024#, \"Exam\")",
        "INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Amount) VALUES (1, 10)",
        "INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Amount) VALUES (1, 10)",
        "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (1, 1, 98)",
    };
    for (const QString &row : rows)
        ASSERT_EQ(executeError(db, row), 0) << row.toStdString();

    // The error is the number the statement must fail with, or 0 if it must be accepted.
    struct Case { const char *statement; int error; };
    // Where a table has two unique keys, each case hits one and avoids the other. For Exams, the
    // first repeats the title with another type, dance and level; the second repeats type 1,
    // ballet and level 3 under a new title. The accepted statements stand last because they do add
    // rows.
    const Case cases[] = {
        // Unique keys, which ignore letter case as all text does.
        {"INSERT INTO Families (Family_Name, Family_Address) VALUES (\"ASHCOMBE\", \"3 lantern close\")", 3022},
        {"INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES (\"amelia\", 1)", 3022},
        {"INSERT INTO Teachers (Teacher_Name, Teacher_SurName, Teacher_NickName) VALUES (\"Nell\", \"Quarrie\", \"MISS ODETTE\")", 3022},
        {"INSERT INTO Teachers (Teacher_Name, Teacher_SurName, Teacher_NickName) VALUES (\"odette\", \"farrance\", \"Odie\")", 3022},
        {"INSERT INTO Exams (Exam_Type, Exam_Title, Exam_Dance, Exam_Level) VALUES (2, \"grade 3\", \"Tap\", 1)", 3022},
        {"INSERT INTO Exams (Exam_Type, Exam_Title, Exam_Dance, Exam_Level) VALUES (1, \"Another\", \"ballet\", 3)", 3022},
        {"INSERT INTO Courses (Course_Title, Day_of_Week) VALUES (\"junior tap\", 4)", 3022},
        {"INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (1, 1)", 3022},
        {"INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #11/23/2024#)", 3022},
        {"INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#11/23/2024#, \"Again\")", 3022},
        {"INSERT INTO Term_Dates (Term_Name, Term_Start) VALUES (\"AUTUMN\", #01/06/2025#)", 3022},
        {"INSERT INTO Term_Dates (Term_Name, Term_Start) VALUES (\"Spring\", #09/02/2024#)", 3022},
        {"INSERT INTO Number_Lessons (Term_Id, Day_Number, Num_Lessons) VALUES (1, 2, 13)", 3022},
        {"INSERT INTO Holidays (Day_Off) VALUES (#10/28/2024#)", 3022},
        {"INSERT INTO Invoices (Invoice_Family_Id, Invoice_Term_Id, Invoice_Reason) VALUES (1, 1, \"fees\")", 3022},
        {"INSERT INTO Invoices (Invoice_Family_Id, Invoice_Activity_Date, Invoice_Reason) VALUES (1, #11/23/2024#, \"EXAM\")", 3022},
        {"INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (1, 1, 50)", 3022},
        // Indexes WITH DISALLOW NULL and primary keys refuse Null.
        {"INSERT INTO Courses (Course_Title) VALUES (\"No weekday\")", 3058},
        {"INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id) VALUES (1, 1)", 3058},
        {"INSERT INTO Holidays (Day_Off) VALUES (Null)", 3058},
        {"INSERT INTO Activity_Titles (ActT_Title) VALUES (\"No date\")", 3058},
        {"INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Cost) VALUES (1, 5)", 3058},
        // Foreign keys: no unknown parent, no deletion of a parent with children.
        {"INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES (\"Oscar\", 99)", 3201},
        {"DELETE * FROM Families WHERE Family_id = 1", 3200},
        {"DELETE * FROM Pupils WHERE Pupil_id = 1", 3200},
        {"DELETE * FROM Term_Dates WHERE Term_Id = 1", 3200},
        {"DELETE * FROM Invoices WHERE Invoice_id = 1", 3200},
        // Accepted: an invoice without an activity date (its index ignores Null), a pupil without a family.
        {"INSERT INTO Invoices (Invoice_Family_Id, Invoice_Reason) VALUES (1, \"Hand made\")", 0},
        {"INSERT INTO Pupils (Pupil_FirstName) VALUES (\"Ivo\")", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(executeError(db, QString::fromUtf8(c.statement)), c.error);
    }
    // Yes/No holds -1 or 0 and never Null: a cleared flag is No.
    EXPECT_EQ(executeError(db, QStringLiteral("UPDATE Courses SET Course_Suppressed = True, Course_Cancelled = Null")), 0);
    // Reads the stored form as one string: True is -1, and the Null has become an integer 0.
    // Joining with || gives Null if any part is Null, so a flag left Null could not pass. Only one
    // course exists, as the other two inserts were refused, so a single row is read.
    EXPECT_EQ(storageClass(db, QStringLiteral("SELECT Course_Suppressed || ' ' || typeof(Course_Cancelled) || ' ' || "
                                              "Course_Cancelled FROM Courses")),
              QStringLiteral("-1 integer 0"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Count(*) FROM Families")).toInt(), 1);
}

} // namespace
