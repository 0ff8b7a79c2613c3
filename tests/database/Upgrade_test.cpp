/*
 * Exercises the upgrade of older database files, first step by step and then through
 * DB_Open_Database and DB_Upgrade_Database. A test writes a file of a given version, queues the
 * replies to the message boxes it expects, runs the upgrade, and then judges the closed file
 * through a fresh connection. The steps work on the shared globals Main_Database and
 * Database_Path, so a file has to be made the main one before a step and closed after it. Failing
 * cases prepare a clashing table or index, or drop a needed table, and then check the box, the log
 * and the version left behind.
 */
#include "DatabaseTestSupport.h"

#include "database/DatabaseServices.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "shell/Globals.h"

#include <QDate>

using namespace bx;
using namespace bx::test;

namespace {

using StepFunction = qint16 (*)(quint8 &);
// Indexed by the version a step starts from, so kSteps[5] is DB_Upgrade_5_to_6. The null first
// entry keeps index and version equal, and callers must stay within 1 to 8.
const StepFunction kSteps[] = {nullptr,           DB_Upgrade_1_to_2, DB_Upgrade_2_to_3, DB_Upgrade_3_to_4,
                               DB_Upgrade_4_to_5, DB_Upgrade_5_to_6, DB_Upgrade_6_to_7, DB_Upgrade_7_to_8,
                               DB_Upgrade_8_to_9};

// Helpers that give a test one file at a time. Checks open their own connection and close it
// again, so none is left open when the next step runs on the same path.
class Upgrade : public DatabaseTest
{
protected:
    // The steps work on Main_Database, as the open and the maintenance screen leave it.
    void useAsMain(const QString &path)
    {
        // Both globals must name the same file, since a step gets nothing but the version byte as
        // argument.
        Main_Database = Main_Workspace->openDatabase(path);
        Database_Path = path;
    }
    void closeMain()
    {
        // Closing comes before any check, because the helpers below reopen the file by its path.
        DB_Close_Database();
    }
    // Runs one step on the file; the version it leaves.
    int runStep(const QString &path, int from, qint16 expected = kTrue16)
    {
        // The version travels by reference: a successful step raises it and a failed one leaves
        // it. Step 5 therefore returns 6 on success, and 5 when it was expected to fail.
        useAsMain(path);
        quint8 version = quint8(from);
        // EXPECT rather than ASSERT, so that a wrong result still reaches the close below and the
        // next step does not start with this file open.
        EXPECT_EQ(kSteps[from](version), expected) << "step from " << from;
        closeMain();
        return version;
    }
    QStringList linesOf(const QString &path)
    {
        auto db = openForCheck(path);
        const QStringList lines = schemaLines(*db);
        db->close();
        return lines;
    }
    QVariant valueIn(const QString &path, const QString &select)
    {
        auto db = openForCheck(path);
        const QVariant value = scalar(*db, select);
        db->close();
        return value;
    }
    void execute(const QString &path, const QStringList &statements)
    {
        // Prepares rows, columns or indexes outside the upgrade code, in the same SQL dialect the
        // program uses. The file must not be the open main database at this point.
        auto db = openForCheck(path);
        for (const QString &statement : statements)
            db->execute(statement, 160);
        db->close();
    }
};

TEST_F(Upgrade, EachStepTurnsItsFixtureIntoTheNextVersion)
{
    // Each version is upgraded from its own fixture instead of from the previous result, so an
    // error in one step does not spread to the following ones.
    for (int from = 1; from <= 8; ++from) {
        SCOPED_TRACE(from);
        const QString path = writeFixture(QStringLiteral("v%1.mdb").arg(from), from);
        // The suffix keeps the two files apart: the pass from 1 writes v2-made.mdb for comparison,
        // and the pass from 2 writes v2.mdb to upgrade.
        const QString next = writeFixture(QStringLiteral("v%1-made.mdb").arg(from + 1), from + 1);
        EXPECT_EQ(runStep(path, from), from + 1);
        // The upgraded file must match the fixture of the next version line by line, which catches
        // leftovers as well as omissions.
        EXPECT_EQ(linesOf(path), linesOf(next));

        // The system row: the version reached, the day of the upgrade, no backup, with dates stored as dates.
        auto db = openForCheck(path);
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT s_DB_Type FROM Sys_tab")).toInt(), from + 1);
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT s_Creation_Date FROM Sys_tab")).toDateTime(),
                  QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT s_Backup_Date FROM Sys_tab")).toDateTime(), zeroDate());
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT s_Backup_filename FROM Sys_tab")).toString(), QStringLiteral(" "));
        // typeof gives SQLite's own storage class, so a date written as text would show up as
        // "text" here even if it read back as the right day.
        EXPECT_EQ(storageClass(*db, QStringLiteral("SELECT typeof(s_Creation_Date) || ' ' || typeof(s_Backup_Date) FROM Sys_tab")),
                  QStringLiteral("real real"));
        db->close();
    }
    // Checked once for the eight steps together: a step that succeeds shows no box.
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(Upgrade, EveryOlderVersionOpensWithTheSchemaOfANewFileAfterYes)
{
    // A newly created file is the yardstick, so the upgrade path and the creation path cannot
    // drift apart unnoticed.
    const QStringList fresh = linesOf(createDatabase(QStringLiteral("Fresh.mdb")));
    for (int version = 1; version <= 8; ++version) {
        SCOPED_TRACE(version);
        const QString path = writeFixture(QStringLiteral("v%1.mdb").arg(version), version);
        // One reply for one open: the question is asked once for the whole chain, even when
        // version 1 has eight steps ahead of it.
        messages.answer(forms::ReplyYes);
        // ASSERT, because the checks that follow use Main_Database, which is null after a failed
        // open.
        ASSERT_EQ(DB_Open_Database(path), kTrue16) << boxTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Sys_Record.DB_Type, 9);
        EXPECT_EQ(Main_Database->queryDefNames().size(), 94);
        EXPECT_EQ(schemaProblems(*Main_Database, 9), QStringList());
        // The file has to be closed before linesOf opens it again, and before the next pass opens
        // another main database.
        DB_Close_Database();
        EXPECT_EQ(linesOf(path), fresh);
    }
    // The eight queued replies have been used up and no box came without one, so each open asked
    // exactly one question.
    EXPECT_EQ(messages.pendingAnswers(), 0);
    EXPECT_EQ(messages.unexpected(), 0);
}

TEST_F(Upgrade, CurrentVersionOnlyRebuildsTheQueriesAndVersionZeroIsRefused)
{
    const QString path = createDatabase(QStringLiteral("School.mdb"));
    ASSERT_EQ(DB_Open_Database(path), kTrue16);
    const QVariant created = scalar(*Main_Database, QStringLiteral("SELECT s_Creation_Date FROM Sys_tab"));
    // One standard query is removed and a foreign one added, to tell a rebuild that restores from
    // one that wipes.
    Main_Database->deleteQueryDef(QStringLiteral("Qry_Select_Terms"));
    Main_Database->createQueryDef(QStringLiteral("Qry_Of_Our_Own"), QStringLiteral("SELECT * FROM Holidays"));

    const quint8 current = 9;
    EXPECT_EQ(DB_Upgrade_Database(path, current), kTrue16);
    // The 94 standard queries are complete again and the foreign one has survived, which makes 95.
    EXPECT_EQ(Main_Database->queryDefNames().size(), 95);
    EXPECT_EQ(scalar(*Main_Database, QStringLiteral("SELECT s_Creation_Date FROM Sys_tab")), created);
    // Counted before the refusal below adds its own box.
    EXPECT_EQ(messages.boxes().size(), 1u);

    const quint8 zero = 0;
    messages.answer(forms::ReplyOk);
    // Version 0 has no step to start from. The call fails with a box and a log line, and the
    // stored version stays 9.
    EXPECT_EQ(DB_Upgrade_Database(path, zero), kFalse16);
    EXPECT_EQ(boxTexts().last(), QStringLiteral("Could not upgrade the database"));
    EXPECT_TRUE(log().contains(QStringLiteral("Could not upgrade the database : DB_Upgrade_Database .")));
    EXPECT_EQ(scalar(*Main_Database, QStringLiteral("SELECT s_DB_Type FROM Sys_tab")).toInt(), 9);
}

TEST_F(Upgrade, ExistingColumnsArePassedOverAndExistingIndexesOnlyInTheLastTwoSteps)
{
    const QString v1 = writeFixture(QStringLiteral("v1.mdb"), 1);
    // This is the column that the step from 1 adds itself. The step must notice it and carry on
    // instead of failing on a duplicate.
    execute(v1, {QStringLiteral("ALTER TABLE Pupils ADD COLUMN Pupil_Marker TEXT(10)")});
    EXPECT_EQ(runStep(v1, 1), 2);

    const QString v8 = writeFixture(QStringLiteral("v8.mdb"), 8);
    // Here the index exists beforehand, and the step from 8 still succeeds.
    execute(v8, {QStringLiteral("CREATE INDEX Results_PE ON Exam_Results (Results_Pupil_id, Results_Exam_id) WITH DISALLOW NULL")});
    EXPECT_EQ(runStep(v8, 8), 9);
    // Checked at this point because the list of boxes accumulates and the next case adds one.
    EXPECT_TRUE(messages.boxes().empty());

    const QString v5 = writeFixture(QStringLiteral("v5.mdb"), 5);
    // The same kind of clash, but in the step from 5, where an existing index is an error.
    execute(v5, {QStringLiteral("CREATE INDEX Activity_Dates ON Exam_Results (Results_Date) WITH DISALLOW NULL")});
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(runStep(v5, 5, kFalse16), 5);
    EXPECT_TRUE(boxTexts().last().startsWith(QStringLiteral("Could not upgrade the database from 5 to 6")));
    // The label and the procedure name are joined without a space, and the log is matched exactly
    // as written.
    EXPECT_TRUE(log().contains(QStringLiteral(" : Results Indexin DB_Upgrade_5_to_6 .")));
    // The version byte and the stored row have to agree after a failure, or the next open would
    // start from the wrong step.
    EXPECT_EQ(valueIn(v5, QStringLiteral("SELECT s_DB_Type FROM Sys_tab")).toInt(), 5);
}

TEST_F(Upgrade, FailureOfTheFirstStepIsLoggedWithItsLabelAndStatement)
{
    const QString v1 = writeFixture(QStringLiteral("v1.mdb"), 1);
    // The two tables that hold pupil ids go first, so nothing refers to Pupils when it is dropped.
    // The first statement of the step then has no table to alter.
    execute(v1, {QStringLiteral("DROP TABLE Exam_Results"), QStringLiteral("DROP TABLE Register_Courses"),
                 QStringLiteral("DROP TABLE Pupils")});
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(runStep(v1, 1, kFalse16), 1);
    EXPECT_TRUE(boxTexts().last().startsWith(QStringLiteral("Could not upgrade the database from 1 to 2")));
    // This log line carries the label, the procedure and the SQL text run together, so the failing
    // statement can be read from the log.
    EXPECT_TRUE(log().contains(QStringLiteral(" : Pupil_Marker in DB_Upgrade_1_to_2ALTER TABLE Pupils ADD COLUMN Pupil_Marker TEXT(10) .")))
        << log().toStdString();
}

TEST_F(Upgrade, StepFromSevenRefusesAnExistingNewTableAndStaysAtSeven)
{
    // The step creates both tables, so each gets its own file in which that table is already
    // there.
    for (const char *table : {"Teachers", "Activity_Titles"}) {
        SCOPED_TRACE(table);
        const QString path = writeFixture(QStringLiteral("%1.mdb").arg(QLatin1String(table)), 7);
        // Built from the program's own schema definition, so the clash is with the real table and
        // not with a lookalike.
        execute(path, {database::createTableStatement(database::schemaTable(QLatin1String(table)))});
        messages.answer(forms::ReplyOk);
        EXPECT_EQ(runStep(path, 7, kFalse16), 7);
        EXPECT_TRUE(log().contains(QStringLiteral("in DB_Upgrade_7_to_8 .")));
        auto db = openForCheck(path);
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT s_DB_Type FROM Sys_tab")).toInt(), 7);
        // The table made above does not belong to version 7, so just the lines on unexpected
        // columns are examined. Having none shows that the failed step left no new column behind.
        EXPECT_EQ(schemaProblems(*db, 7).filter(QStringLiteral("unexpected column")), QStringList());
        db->close();
    }
    EXPECT_TRUE(log().contains(QStringLiteral(" : Teachersin DB_Upgrade_7_to_8 .")));
    EXPECT_TRUE(log().contains(QStringLiteral(" : Activity_Titlesin DB_Upgrade_7_to_8 .")));
}

TEST_F(Upgrade, StepFromSevenSetsUpActivityTitlesAndTeachersIgnoringCase)
{
    // Course_Teacher arrives with an upgrade step, so the file is brought up
    // from version 1: a column added by an upgrade compares text as every other does.
    const QString path = writeFixture(QStringLiteral("School.mdb"), 1);
    // ASSERT stops the test at the first failing step, since the inserts below need the columns of
    // version 7.
    for (int from = 1; from <= 6; ++from)
        ASSERT_EQ(runStep(path, from), from + 1);
    // Three results fall on two days, and four courses name two teachers, one of them in two
    // spellings and one course without any. Families come before the pupils that refer to them.
    execute(path, {
        QStringLiteral("INSERT INTO Families (Family_id, Family_Name) VALUES (1, \"Ashcombe\")"),
        QStringLiteral("INSERT INTO Pupils (Pupil_id, Pupil_FirstName, Pupil_Family_Id) VALUES (1, \"Amelia\", 1)"),
        QStringLiteral("INSERT INTO Pupils (Pupil_id, Pupil_FirstName, Pupil_Family_Id) VALUES (2, \"Oscar\", 1)"),
        QStringLiteral("INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title) VALUES (1, 1, \"Grade 3\")"),
        QStringLiteral("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #11/23/2024#)"),
        QStringLiteral("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (2, 1, #11/23/2024#)"),
        QStringLiteral("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #03/15/2025#)"),
        QStringLiteral("INSERT INTO Courses (Course_Title, Day_of_Week, Course_Teacher) VALUES (\"Tap\", 2, \"Miss Odette\")"),
        QStringLiteral("INSERT INTO Courses (Course_Title, Day_of_Week, Course_Teacher) VALUES (\"Ballet\", 3, \"miss odette\")"),
        QStringLiteral("INSERT INTO Courses (Course_Title, Day_of_Week, Course_Teacher) VALUES (\"Jazz\", 4, \"Mr Lucan\")"),
        QStringLiteral("INSERT INTO Courses (Course_Title, Day_of_Week) VALUES (\"Lyrical\", 5)"),
    });

    ASSERT_EQ(runStep(path, 7), 8) << boxTexts().join(QLatin1Char('\n')).toStdString();
    auto db = openForCheck(path);
    // Pupils 1 and 2 took the exam on the same day, so the three results give two titles, one for
    // 23 November and one for 15 March.
    EXPECT_EQ(column(*db, QStringLiteral("SELECT ActT_Date FROM Activity_Titles ORDER BY ActT_Date")),
              (QVariantList{QDateTime(QDate(2024, 11, 23), QTime(0, 0), Qt::UTC),
                            QDateTime(QDate(2025, 3, 15), QTime(0, 0), Qt::UTC)}));
    // The title is a fixed word and is not taken from the exam, which is called "Grade 3".
    EXPECT_EQ(column(*db, QStringLiteral("SELECT DISTINCT ActT_Title FROM Activity_Titles")),
              QVariantList{QStringLiteral("Activity")});
    // "Miss Odette" and "miss odette" count as one, "Mr Lucan" is the second, and the course
    // without a teacher adds none.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT Count(*) FROM Teachers")).toInt(), 2);
    // The capitals in the criterion match "Mr Lucan" because text compares without case. The full
    // name goes into the nickname, and the other two name fields stay Null.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT Count(*) FROM Teachers WHERE Teacher_NickName = \"MR LUCAN\" "
                                         "AND Teacher_Name Is Null AND Teacher_SurName Is Null")).toInt(), 1);
    // The step fills Teachers but does not link the courses to it, so the new id is Null in all
    // four.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT Count(*) FROM Courses WHERE Course_Teacher_id Is Null")).toInt(), 4);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT Course_Teacher FROM Courses WHERE Course_Title = \"Ballet\"")).toString(),
              QStringLiteral("miss odette"));
    db->close();
}

TEST_F(Upgrade, YesNoColumnsAddedToExistingRowsReadNo)
{
    const QString path = writeFixture(QStringLiteral("v4.mdb"), 4);
    // The row must exist before the step, because the test is about what a new column holds in old
    // rows.
    execute(path, {QStringLiteral("INSERT INTO Courses (Course_Title, Day_of_Week) VALUES (\"Tap\", 2)")});
    ASSERT_EQ(runStep(path, 4), 5);
    auto db = openForCheck(path);
    // In SQLite a Null operand makes the whole concatenation Null, so this text also proves that
    // both flags have a value.
    EXPECT_EQ(storageClass(*db, QStringLiteral("SELECT typeof(Course_Suppressed) || ' ' || Course_Suppressed || ' ' || "
                                               "typeof(Course_Cancelled) || ' ' || Course_Cancelled FROM Courses")),
              QStringLiteral("integer 0 integer 0"));
    // Never Null afterwards either: a cleared flag is No.
    EXPECT_EQ(executeError(*db, QStringLiteral("UPDATE Courses SET Course_Suppressed = True, Course_Cancelled = Null")), 0);
    // True is stored as -1, and the Null written to the other flag comes back as integer 0.
    EXPECT_EQ(storageClass(*db, QStringLiteral("SELECT Course_Suppressed || ' ' || typeof(Course_Cancelled) || ' ' || "
                                               "Course_Cancelled FROM Courses")),
              QStringLiteral("-1 integer 0"));
    db->close();
}

TEST_F(Upgrade, FailingThirdStepLeavesTheFileAtTheVersionTheSecondReached)
{
    const QString path = writeFixture(QStringLiteral("v3.mdb"), 3);
    // The steps from 3 and from 4 do not touch this index name, so the chain gets through them and
    // stops at the step from 5.
    execute(path, {QStringLiteral("CREATE INDEX Activity_Dates ON Exam_Results (Results_Date) WITH DISALLOW NULL")});
    // The first reply agrees to the upgrade, the second acknowledges the failure.
    messages.answer(forms::ReplyYes);
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Open_Database(path), kFalse16);
    EXPECT_TRUE(boxTexts().last().startsWith(QStringLiteral("Could not upgrade the database from 5 to 6")));
    EXPECT_TRUE(log().contains(QStringLiteral("Results Indexin DB_Upgrade_5_to_6")));
    // A failed open must leave neither the global nor the workspace holding the file.
    EXPECT_EQ(Main_Database, nullptr);
    EXPECT_TRUE(Main_Workspace->databases().isEmpty());

    auto db = openForCheck(path);
    // Each finished step is kept on its own: the file began at 3, and the failure in the third
    // step does not take back the first two.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT s_DB_Type FROM Sys_tab")).toInt(), 5);
    // A full match with version 5 shows that the failed step left nothing half done.
    EXPECT_EQ(schemaProblems(*db, 5), QStringList());
    EXPECT_EQ(db->queryDefNames(), QStringList{QStringLiteral("Qry_Select_Sys")});   // not rebuilt
    db->close();
}

} // namespace
