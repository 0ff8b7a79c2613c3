// Speed of the database engine on a generated school. Not run by the tests:
//   build-dir/bench/engine/engine_bench
#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "database/catalogue/Catalogue.h"
#include "engine/Database.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/Workspace.h"
#include "engine/sql/Translator.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

using namespace bx::engine;

namespace {

// Builds two generated school files in a temporary folder and times the engine on them, printing
// each figure beside its target. The first file has a small schema made here and serves the
// dynaset and long-statement timings. The second is made by DB_Create_Database, filled, and then
// copied, so that stored queries on the engine's side and hand-written SQL on the copy start from
// the same rows. Both sides roll every run back, which keeps the runs comparable. The exit status
// depends on correct results, a found row and matching sides; a missed time target is only
// printed.
constexpr int kFamilies = 2000;
constexpr int kPupils = 3000;
constexpr int kCourses = 120;
constexpr int kTerms = 3;
// Twice kPupils: fillRealSchool relies on this to give every pupil exactly two register rows.
constexpr int kRegisterRows = 6000;
constexpr int kLessons = 50000;
constexpr int kWeekdays = 7;
constexpr int kRuns = 7;               // each side of (a); the median is reported
constexpr int kTranslationPasses = 5;  // (b); the median is reported

// Takes the number out of a line such as "VmRSS:   51200 kB": the six-character label is cut off,
// the rest trimmed, and the first word, 51200, converted. Gives 0 when the file can't be opened or
// has no such line.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so the whole text is read at once and then split,
    // instead of looping until atEnd().
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Takes its own copy of the values, so sorting leaves the caller's run order alone. Seven values
// give the fourth smallest and five the third; an even count gives the upper of the two middle
// values, and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString ms(double value, int decimals = 2) { return QString::number(value, 'f', decimals); }

// Rows 1..rows of a table, added through an append-only dynaset.
void fillTable(Database &db, const QString &table, int rows, const std::function<void(Recordset &, int)> &setRow)
{
    // The tables are filled while still empty, and the rows that refer to them assume their
    // counters run 1, 2, 3 and so on in the order of adding.
    auto recordset = db.openRecordset(table, RecordsetType::Dynaset, option::AppendOnly);
    for (int i = 1; i <= rows; ++i) {
        recordset->addNew();
        // Called between addNew and update, so the callback only sets fields of the pending row
        // and must not move the recordset or save it.
        setRow(*recordset, i);
        recordset->update();
    }
}

// 2,000 families, 3,000 pupils, 120 courses, 3 terms, 6,000 register rows and
// one table of 50,000 lessons, written through the engine in one transaction.
void buildSchool(Workspace &workspace, Database &db)
{
    // Tables that others refer to come first: Families before Pupils, then Pupils and Courses
    // before Register_Courses. The fills below keep the same order, so that each foreign key finds
    // its row.
    db.execute("CREATE TABLE Families (Family_id COUNTER CONSTRAINT Family_PK PRIMARY KEY, Family_Name TEXT(50), Family_Address TEXT(50))", option::FailOnError);
    db.execute("CREATE TABLE Pupils (Pupil_id COUNTER CONSTRAINT Pupils_PK PRIMARY KEY, Pupil_FirstName TEXT(50), Pupil_Family_Id LONG CONSTRAINT FKeyP REFERENCES Families (Family_id))", option::FailOnError);
    db.execute("CREATE TABLE Courses (Course_id COUNTER CONSTRAINT Courses_PK PRIMARY KEY, Course_Title TEXT(50), Course_LessonPrice CURRENCY)", option::FailOnError);
    db.execute("CREATE TABLE Term_Dates (Term_Id COUNTER CONSTRAINT Term_PK PRIMARY KEY, Term_Name TEXT(50), Term_Start DATETIME)", option::FailOnError);
    db.execute("CREATE TABLE Register_Courses (Register_id COUNTER CONSTRAINT Register_PK PRIMARY KEY, Pupil_id LONG CONSTRAINT FKeyRCP REFERENCES Pupils (Pupil_id), Course_id LONG CONSTRAINT FKeyRCC REFERENCES Courses (Course_id))", option::FailOnError);
    db.execute("CREATE TABLE Lessons (Lesson_id COUNTER CONSTRAINT Lessons_PK PRIMARY KEY, Lesson_Course_id LONG, Lesson_Term_id LONG, Lesson_Date DATETIME, Lesson_Note TEXT(50))", option::FailOnError);

    // Opened after the tables exist, so it covers just the 61,123 added rows. Outside a
    // transaction SQLite commits every insert by itself, and those commits would dominate the
    // build time.
    ScopedTransaction transaction(workspace);
    fillTable(db, "Families", kFamilies, [](Recordset &r, int i) {
        r.setValue("Family_Name", QStringLiteral("Family %1").arg(i));
        r.setValue("Family_Address", QStringLiteral("%1 High Street").arg(i));
    });
    fillTable(db, "Pupils", kPupils, [](Recordset &r, int i) {
        r.setValue("Pupil_FirstName", QStringLiteral("Pupil %1").arg(i));
        // The remainder plus 1 stays within 1 to kFamilies: pupil 1 goes to family 2, pupil 2,000
        // to family 1.
        r.setValue("Pupil_Family_Id", 1 + i % kFamilies);
    });
    fillTable(db, "Courses", kCourses, [](Recordset &r, int i) {
        r.setValue("Course_Title", QStringLiteral("Course %1").arg(i));
        r.setValue("Course_LessonPrice", 7.5 + i % 5);
    });
    fillTable(db, "Term_Dates", kTerms, [](Recordset &r, int i) {
        r.setValue("Term_Name", QStringLiteral("Term %1").arg(i));
        // Terms start in months 1, 5 and 9. A fourth term would ask for month 13, which is no
        // valid QDate, so kTerms can't grow without changing this.
        r.setValue("Term_Start", QDate(2024, 1 + 4 * (i - 1), 8));
    });
    fillTable(db, "Register_Courses", kRegisterRows, [](Recordset &r, int i) {
        r.setValue("Pupil_id", 1 + i % kPupils);
        // kPupils is a multiple of kCourses, so row i + 3,000 holds the same pupil and course as
        // row i. fillRealSchool uses a different formula to keep the pairs distinct.
        r.setValue("Course_id", 1 + i % kCourses);
    });
    fillTable(db, "Lessons", kLessons, [](Recordset &r, int i) {
        r.setValue("Lesson_Course_id", 1 + i % kCourses);
        r.setValue("Lesson_Term_id", 1 + i % kTerms);
        // Dates cycle through 300 consecutive days from 8 January 2024, so each day is shared by
        // about 167 lessons.
        r.setValue("Lesson_Date", QDate(2024, 1, 8).addDays(i % 300));
        r.setValue("Lesson_Note", QStringLiteral("Lesson %1").arg(i));
    });
    transaction.commit();
}

// ---------------------------------------------------------------- the real schema

// Creating a file reports "has been created." in a box; any other box is a
// failure worth seeing. Nothing is ever agreed to.
class BenchMessages : public bx::forms::MessageService
{
public:
    // Answers at once, because a real box would stop the run until somebody closed it.
    int show(const QString &text, int style, const QString &) override
    {
        // Compares the whole style, so an information box with other buttons than a plain OK is
        // printed too.
        if (style != bx::forms::MsgInformation)
            std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        // The low three bits of a style hold its set of buttons, so the icon bits are masked off
        // before the test for Yes/No.
        return (style & 7) == bx::forms::MsgYesNo ? bx::forms::ReplyNo : bx::forms::ReplyOk;
    }
};

// Pupil 2,000 belongs to family 2,000, pupil 2,001 to family 1 again and pupil 3,000 to family
// 1,000.
int familyOfPupil(int pupil) { return 1 + (pupil - 1) % kFamilies; }   // families 1-1,000 have two pupils
// 119 days are 17 whole weeks, so every term starts on a Monday: 8 January, 6 May and 2 September
// 2024. The first and last lesson dates below count their weekday from that Monday.
QDate termStart(int term) { return QDate(2024, 1, 8).addDays(119 * (term - 1)); }

// The same school in the real schema of a file made by DB_Create_Database,
// with row 1 of Standard_Values and the work tables filled with every term,
// course and pupil as the automated invoicing fills them before a term run;
// all through the engine in one transaction.
void fillRealSchool(Workspace &workspace, Database &db)
{
    ScopedTransaction transaction(workspace);
    fillTable(db, "Families", kFamilies, [](Recordset &r, int i) {
        r.setValue("Family_Name", QStringLiteral("Family %1").arg(i));
        r.setValue("Family_Address", QStringLiteral("%1 High Street").arg(i));
    });
    fillTable(db, "Pupils", kPupils, [](Recordset &r, int i) {
        r.setValue("Pupil_FirstName", QStringLiteral("Pupil %1").arg(i));
        // Built from the same function as the family number, so a pupil's surname matches the name
        // of the family row.
        r.setValue("Pupil_SurName", QStringLiteral("Family %1").arg(familyOfPupil(i)));
        r.setValue("Pupil_Family_Id", familyOfPupil(i));
    });
    // Every costing the queries know: most courses have a lesson price; every
    // fourth has none (empty or 0); every third has a numeric alternative
    // costing and every third a text one; a few are suppressed or cancelled.
    fillTable(db, "Courses", kCourses, [](Recordset &r, int i) {
        r.setValue("Course_Title", QStringLiteral("Course %1").arg(i));
        r.setValue("Lesson_Duration", 30 + 15 * (i % 3));
        // Must stay within 1 to kWeekdays: the hand-written cost queries join it to
        // Number_Lessons.Day_Number, and a course on any other day would get no cost there.
        r.setValue("Day_of_Week", 1 + i % kWeekdays);
        // Courses 4, 12, 20 and so on get a price of 0, while 8, 16, 24 and so on don't have the
        // field set at all. That gives 15 of each, so both halves of the queries' "= 0 OR IS NULL"
        // test have rows to find; the other 90 cost 7.5 to 11.5 a lesson.
        if (i % 8 == 4)
            r.setValue("Course_LessonPrice", 0);
        else if (i % 8 != 0)
            r.setValue("Course_LessonPrice", 7.5 + i % 5);
        // Course 3 gets the text "63" and course 4 gets "Group"; course 5 falls through both tests
        // and has no type set. Only the first kind passes IS_NUMBER and can replace a lesson-based
        // cost.
        if (i % 3 == 0)
            r.setValue("Course_Type", QString::number(60 + i % 40));
        else if (i % 3 == 1)
            r.setValue("Course_Type", QStringLiteral("Group"));
        // Suppresses 7 of the 120 courses; the next line cancels 6 others, as no number up to 120
        // is a multiple of both 17 and 19. The 13 together check that both sides leave such
        // courses out.
        r.setValue("Course_Suppressed", i % 17 == 0);
        r.setValue("Course_Cancelled", i % 19 == 0);
    });
    fillTable(db, "Term_Dates", kTerms, [](Recordset &r, int i) {
        r.setValue("Term_Name", QStringLiteral("Term %1").arg(i));
        r.setValue("Term_Start", termStart(i));
        // 81 days after a Monday is the Friday of the twelfth week.
        r.setValue("Term_End", termStart(i).addDays(7 * 12 - 3));
    });
    // One row for each weekday of each term, 21 in all. The row number is split into the two: row
    // 7 is term 1, day 7, and row 8 is term 2, day 1.
    fillTable(db, "Number_Lessons", kTerms * kWeekdays, [](Recordset &r, int i) {
        const int term = 1 + (i - 1) / kWeekdays;
        const int day = 1 + (i - 1) % kWeekdays;
        r.setValue("Term_Id", term);
        r.setValue("Day_Number", day);
        r.setValue("Num_Lessons", 10 + i % 3);
        r.setValue("First_Date", termStart(term).addDays(day - 1));
        // Eleven weeks after the first lesson, on the same weekday: day 3 of term 1 runs from 10
        // January to 27 March 2024.
        r.setValue("Last_Date", termStart(term).addDays(day - 1 + 7 * 11));
        r.setValue("Hols_Str", QString());
    });
    // Every pupil on two different courses.
    fillTable(db, "Register_Courses", kRegisterRows, [](Recordset &r, int i) {
        r.setValue("Pupil_id", 1 + (i - 1) % kPupils);
        // The division is done first and yields 0 for the first 3,000 rows and 1 for the rest, so
        // the second half is shifted by 60 courses. As 3,000 * 7 is a multiple of 120, that shift
        // is the whole difference between a pupil's two rows: pupil 1 gets courses 1 and 61, pupil
        // 2 gets 8 and 68.
        r.setValue("Course_id", 1 + ((i - 1) * 7 + (i - 1) / kPupils * 60) % kCourses);
    });
    fillTable(db, "Standard_Values", 1, [](Recordset &r, int) {
        r.setValue("stndrd_id", 1);
        r.setValue("School_Name", QStringLiteral("Bench School"));
        // Must not be 0: the first group of steps needs a default rate to cost the courses without
        // a price. The second group sets it to 0 itself, inside the transaction that is rolled
        // back.
        r.setValue("Deflt_Course_Hourly_Rate", 12);
        r.setValue("Deflt_Exam_Hourly_Rate", 15);
        r.setValue("Show_Cost_per_Pupil", 2.5);
    });
    fillTable(db, "Tmp_Terms", kTerms, [](Recordset &r, int i) { r.setValue("Tmp_Term_id", i); });
    fillTable(db, "Tmp_Courses", kCourses, [](Recordset &r, int i) { r.setValue("Tmp_Course_id", i); });
    fillTable(db, "Tmp_Pupils", kPupils, [](Recordset &r, int i) {
        r.setValue("Tmp_Pupil_id", i);
        // Families 1 to 1,000 appear here twice, once for each pupil, which is why the invoice
        // queries need DISTINCT.
        r.setValue("Tmp_Family_id", familyOfPupil(i));
    });
    transaction.commit();
}

// ---------------------------------------------------------------- (a) the invoicing run

// SQLite's own test for the numeric alternative costings the school holds.
#define IS_NUMBER(column) "(" column " GLOB '[0-9]*' AND " column " NOT GLOB '*[^0-9.]*')"

// The same work as each stored query, written by hand in SQLite's own SQL.
const char *const kHandCourseCosts =
    "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost)"
    " SELECT C.Course_id, D.Term_Id, round(C.Course_LessonPrice * N.Num_Lessons, 4)"
    " FROM Term_Dates D JOIN Number_Lessons N ON N.Term_Id = D.Term_Id JOIN Courses C ON C.Day_of_Week = N.Day_Number"
    " WHERE C.Course_Suppressed = 0 AND C.Course_Cancelled = 0 AND C.Course_LessonPrice > 0";
// Hourly rate times minutes times lessons, over 60. Course 4 has no price, lasts 45 minutes and
// falls on day 5, which has 12 lessons in term 1: 12 * 45 * 12 / 60 = 108. Dividing by 60.0 keeps
// the division real when the other values are whole numbers, and the rounding matches the four
// decimals of a currency value.
const char *const kHandDefaultCourseCosts =
    "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost)"
    " SELECT C.Course_id, D.Term_Id, round(V.Deflt_Course_Hourly_Rate * C.Lesson_Duration * N.Num_Lessons / 60.0, 4)"
    " FROM Term_Dates D JOIN Number_Lessons N ON N.Term_Id = D.Term_Id JOIN Courses C ON C.Day_of_Week = N.Day_Number"
    " JOIN Standard_Values V ON V.stndrd_id = 1"
    " WHERE C.Course_Suppressed = 0 AND C.Course_Cancelled = 0 AND (C.Course_LessonPrice = 0 OR C.Course_LessonPrice IS NULL)"
    " AND V.Deflt_Course_Hourly_Rate <> 0";
// Doesn't look at Number_Lessons: each qualifying course is paired with every term and gets one
// row of cost 0. A course whose type is null fails the "<>" test, since a comparison with null is
// not true in SQL.
const char *const kHandDefaultZeroCourseCosts =
    "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost)"
    " SELECT C.Course_id, D.Term_Id, 0 FROM Term_Dates D, Courses C JOIN Standard_Values V ON V.stndrd_id = 1"
    " WHERE C.Course_Type <> '' AND (C.Course_LessonPrice IS NULL OR C.Course_LessonPrice = 0)"
    " AND (V.Deflt_Course_Hourly_Rate = 0 OR V.Deflt_Course_Hourly_Rate IS NULL)"
    " AND C.Course_Suppressed = 0 AND C.Course_Cancelled = 0";
// Only changes rows that are already there, so the steps that insert costs must run before it.
// There is no test on the term: course 3, with type "63", gets 63 in each of its three term rows
// in place of its price times lessons.
const char *const kHandAlternateCourseCosts =
    "UPDATE Tmp_CourseCosts SET Tmp_Cost = round(CAST(C.Course_Type AS REAL), 4) FROM Courses C"
    " WHERE C.Course_id = Tmp_CourseCosts.Tmp_Course_id AND " IS_NUMBER("C.Course_Type")
    " AND C.Course_Suppressed = 0 AND C.Course_Cancelled = 0";
// Adds the numeric alternative itself instead of updating a row: course 12 has price 0 and type
// "72", so it gets a row of 72 for each term. It needs the default rate to be 0 or null, which an
// earlier preparing step sees to.
const char *const kHandAlternateCostsInsert =
    "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost)"
    " SELECT C.Course_id, D.Term_Id, round(CAST(C.Course_Type AS REAL), 4)"
    " FROM Term_Dates D JOIN Tmp_Terms T ON T.Tmp_Term_id = D.Term_Id, Courses C JOIN Standard_Values V ON V.stndrd_id = 1"
    " WHERE C.Course_Suppressed = 0 AND C.Course_Cancelled = 0 AND (C.Course_LessonPrice = 0 OR C.Course_LessonPrice IS NULL)"
    " AND (V.Deflt_Course_Hourly_Rate = 0 OR V.Deflt_Course_Hourly_Rate IS NULL) AND " IS_NUMBER("C.Course_Type");
// DISTINCT folds the rows of a family's pupils and courses into one invoice per family and term,
// 2,000 * 3 = 6,000 rows. The date is a single bound value, equal on every row, so it doesn't keep
// duplicates apart.
const char *const kHandInvoiceTerms =   // ?1: now
    "INSERT INTO Invoices (Invoice_Family_Id, Invoice_Term_Id, Invoice_Date, Invoice_Reason, Invoice_Generated)"
    " SELECT DISTINCT P.Tmp_Family_id, T.Tmp_Term_id, ?1, 'Invoice for ' || D.Term_Name, 0"
    " FROM Register_Courses R JOIN Tmp_Pupils P ON P.Tmp_Pupil_id = R.Pupil_id,"
    " Tmp_Terms T JOIN Term_Dates D ON D.Term_Id = T.Tmp_Term_id";
// Needs the invoices and costs of the steps before it; a course without a cost row yields no line.
// Tmp_Pupils is joined by family, so in a family of two each pupil's registrations come up twice,
// and DISTINCT removes the repeats. The doubled quote makes descriptions such as "Pupil 1's Course
// 1".
const char *const kHandInvoiceCourses =
    "INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Type, Description, Amount)"
    " SELECT DISTINCT I.Invoice_id, R.Pupil_id, R.Course_id, 3, P.Pupil_FirstName || '''s ' || C.Course_Title, TCC.Tmp_Cost"
    " FROM Tmp_Pupils TP JOIN Pupils P ON P.Pupil_Family_Id = TP.Tmp_Family_id"
    " JOIN Register_Courses R ON R.Pupil_id = P.Pupil_id JOIN Courses C ON C.Course_id = R.Course_id"
    " JOIN Tmp_CourseCosts TCC ON TCC.Tmp_Course_id = C.Course_id JOIN Tmp_Terms D ON D.Tmp_Term_id = TCC.Tmp_Term_id"
    " JOIN Tmp_Courses TC ON TC.Tmp_Course_id = TCC.Tmp_Course_id"
    " JOIN Invoices I ON I.Invoice_Family_Id = TP.Tmp_Family_id AND I.Invoice_Term_Id = D.Tmp_Term_id";

// One step of a term run as its scripts make it: a stored query run with
// option 128, or a statement that prepares the next one (not timed), each
// with its hand-written twin.
struct Step
{
    // Every entry of kSteps sets exactly one of query and prepare; the runs and the report choose
    // by testing this one for null.
    const char *query;    // the stored query; null for a preparing statement
    const char *prepare;  // the preparing statement, in the engine's dialect
    // Set for both kinds of step, because the copy has to go through the same preparations to
    // reach the same state.
    const char *handSql;
};

// Reads the same in both dialects, so the one text serves both sides, unlike the DELETE
// statements.
const char *const kNoCourseRate = "UPDATE Standard_Values SET Deflt_Course_Hourly_Rate = 0 WHERE stndrd_id = 1";

// With the default course rate set: costs, then the invoices and their course
// lines. Then without it, so that the queries for that case add rows too
// (Qry_Setup_Alternate_Costs_Insert overlaps the zero costs, so it runs alone).
const Step kSteps[] = {
    {"Qry_Setup_Course_Costs", nullptr, kHandCourseCosts},
    {"Qry_Setup_Default_Course_Costs", nullptr, kHandDefaultCourseCosts},
    {"Qry_Setup_Alternate_Course_Costs", nullptr, kHandAlternateCourseCosts},
    {"Qry_Setup_Invoice_Terms", nullptr, kHandInvoiceTerms},
    {"Qry_Setup_Invoice_Courses", nullptr, kHandInvoiceCourses},
    {nullptr, kNoCourseRate, kNoCourseRate},
    {nullptr, "DELETE * FROM Tmp_CourseCosts", "DELETE FROM Tmp_CourseCosts"},
    {"Qry_Setup_Course_Costs", nullptr, kHandCourseCosts},
    {"Qry_Setup_Default_Zero_Course_Costs", nullptr, kHandDefaultZeroCourseCosts},
    {"Qry_Setup_Alternate_Course_Costs", nullptr, kHandAlternateCourseCosts},
    {nullptr, "DELETE * FROM Tmp_CourseCosts", "DELETE FROM Tmp_CourseCosts"},
    {"Qry_Setup_Alternate_Costs_Insert", nullptr, kHandAlternateCostsInsert},
};
// 12 steps, 9 of them stored queries. The vectors of a RunResult are indexed by position in
// kSteps, so each run must add exactly one entry per step, in order.
constexpr int kStepCount = int(std::size(kSteps));

// One run of every step: the rows each changed, its time, and what the work
// tables and invoices hold at the end.
struct RunResult
{
    std::vector<int> rows;
    // Holds times for the preparing steps as well, to keep the indexes aligned; timedMs leaves
    // them out.
    std::vector<double> ms;
    QString contents;

    // Adds up the stored-query steps only, so the updates and deletes in between don't count
    // towards the ratio on either side.
    double timedMs() const
    {
        double total = 0;
        for (int i = 0; i < kStepCount; ++i)
            if (kSteps[i].query)
                total += ms[size_t(i)];
        return total;
    }
};

// Accepts the three result codes that mean success, so it serves open, prepare, step and exec
// alike. The message is the connection's latest one, so a failed call has to be checked before
// another call is made on that connection.
void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Counts and exact money totals of what a run made (the invoice dates are the
// time of the run, so they are left out).
QString contentsOf(sqlite3 *db)
{
    // Money is summed as whole ten-thousandths, 10.5 counting as 105000, so the order in which
    // rows are added can't change the total through floating-point rounding. Family 12 with term 3
    // counts as 123, so an invoice on the wrong family or term normally shows in the sum.
    const char *sql =
        "SELECT (SELECT count(*) || ' ' || sum(CAST(round(Tmp_Cost * 10000) AS INTEGER)) FROM Tmp_CourseCosts),"
        " (SELECT count(*) || ' ' || sum(Invoice_Family_Id * 10 + Invoice_Term_Id) || ' ' || count(DISTINCT Invoice_Reason) FROM Invoices),"
        " (SELECT count(*) || ' ' || sum(CAST(round(Amount * 10000) AS INTEGER)) || ' ' || count(DISTINCT Description) FROM Invoice_Lines)";
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), "contents");
    check(db, sqlite3_step(statement), "contents");
    QStringList parts;
    for (int column = 0; column < 3; ++column)
        parts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    // The column texts belong to the statement, so they are copied into the list before it is
    // released.
    sqlite3_finalize(statement);
    return parts.join(QStringLiteral(" / "));
}

// Runs all steps in one transaction, since later steps read what earlier ones wrote, and collects
// the contents before undoing everything, including the default rate set to 0.
RunResult runThroughEngine(Workspace &workspace, Database &db)
{
    RunResult result;
    // Rolled back, so that every run starts from the same rows.
    ScopedTransaction transaction(workspace);
    QElapsedTimer timer;
    for (const Step &step : kSteps) {
        timer.start();
        int rows = 0;
        if (step.query) {
            // Looking the query up lies inside the timing, so the first run also pays for its
            // translation; the report therefore shows that run separately.
            QueryDef query = db.queryDef(QString::fromLatin1(step.query));
            query.execute(option::FailOnError);
            rows = query.recordsAffected();
        } else {
            db.execute(QString::fromLatin1(step.prepare), option::FailOnError);
            rows = db.recordsAffected();
        }
        result.ms.push_back(timer.nsecsElapsed() / 1e6);
        result.rows.push_back(rows);
    }
    // Read through the engine's own connection, the only one that sees rows not yet committed, and
    // so before the rollback.
    result.contents = contentsOf(db.handle());
    transaction.rollback();
    return result;
}

// Prepares the statement anew on each call, so parsing and planning are part of the hand-written
// side's time in every run.
int runHandSql(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), sql);
    // Only the invoice step has a parameter; the others skip the binding. The date is given as a
    // serial number in a double.
    if (sqlite3_bind_parameter_count(statement) > 0)   // the invoice date: now
        sqlite3_bind_double(statement, 1, bx::toSerialDate(bx::localNow()));
    // These statements return no rows, so a single step carries them out completely and ends with
    // SQLITE_DONE.
    const int rc = sqlite3_step(statement);
    // Released before the result is checked, so the statement isn't left open when check throws.
    sqlite3_finalize(statement);
    check(db, rc, sql);
    return sqlite3_changes(db);
}

// Mirrors runThroughEngine step for step on the copy, with the same timing points and the same
// order of contents before rollback, so the two results can be compared index by index.
RunResult runByHand(sqlite3 *db)
{
    RunResult result;
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
    QElapsedTimer timer;
    for (const Step &step : kSteps) {
        timer.start();
        result.rows.push_back(runHandSql(db, step.handSql));
        result.ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    result.contents = contentsOf(db);
    check(db, sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), "ROLLBACK");
    return result;
}

// A copy of the file for the hand-written side, opened as the engine opens
// its own: foreign keys on, and the text collation that the columns declare.
sqlite3 *copyForHandSql(Database &db, const QString &path)
{
    sqlite3 *copy = nullptr;
    check(copy, sqlite3_open_v2(path.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          "open the copy");
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", db.handle(), "main");
    // A backup that can't start leaves its error on the destination connection, hence the message
    // from copy.
    if (!backup)
        throw std::runtime_error(std::string("copy: ") + sqlite3_errmsg(copy));
    // -1 copies all remaining pages in one call, including the schema and the counters, so that
    // ids given to new invoices start alike on both sides.
    sqlite3_backup_step(backup, -1);
    check(copy, sqlite3_backup_finish(backup), "copy");
    bx::sql::registerDialect(copy);
    // This setting belongs to the connection and not to the file, so the backup doesn't bring it
    // along. Without it the copy could skip key checks that the engine's side pays for.
    check(copy, sqlite3_exec(copy, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), "foreign keys");
    // The caller owns the connection and has to close it.
    return copy;
}

// The engine and hand-written SQLite take turns, run after run.
bool benchInvoicing(QTextStream &out, Workspace &workspace, Database &db, sqlite3 *hand)
{
    std::vector<RunResult> engineRuns;
    std::vector<RunResult> handRuns;
    for (int run = 0; run < kRuns; ++run) {
        // Alternating the sides spreads slow changes in the machine's load over both, instead of
        // letting them fall on one.
        engineRuns.push_back(runThroughEngine(workspace, db));
        handRuns.push_back(runByHand(hand));
    }

    bool same = engineRuns.front().contents == handRuns.front().contents;
    // Row counts are compared in every run, with the other side and with the first engine run; the
    // latter would reveal a rollback that left something behind. Contents are compared for the
    // first run only.
    for (int run = 0; run < kRuns; ++run)
        same = same && engineRuns[size_t(run)].rows == handRuns[size_t(run)].rows
               && engineRuns[size_t(run)].rows == engineRuns.front().rows;
    auto totals = [](const std::vector<RunResult> &runs) {
        std::vector<double> values;
        for (const RunResult &run : runs)
            values.push_back(run.timedMs());
        return values;
    };
    auto stepTimes = [](const std::vector<RunResult> &runs, int step) {
        std::vector<double> values;
        for (const RunResult &run : runs)
            values.push_back(run.ms[size_t(step)]);
        return values;
    };
    const double engineMs = median(totals(engineRuns));
    const double handMs = median(totals(handRuns));
    // A ratio of two medians, so one slow run on either side barely moves it.
    const double ratio = engineMs / handMs;
    const int queryRuns = int(std::count_if(std::begin(kSteps), std::end(kSteps), [](const Step &s) { return s.query; }));
    out << "(a) course costs and term invoices (" << queryRuns << " stored-query runs with option 128), median of "
        << kRuns << " runs: engine " << ms(engineMs) << " ms, hand-written SQLite " << ms(handMs) << " ms, ratio "
        << ms(ratio) << " (target <= 1.3" << (ratio <= 1.3 ? "" : ", MISSED") << "); first engine run "
        << ms(engineRuns.front().timedMs()) << " ms (translations made); rows and contents "
        << (same ? "the same" : "DIFFER") << "\n";
    // Row counts come from the first run and times are medians over all runs. A difference that
    // arises only in a later run shows as DIFFER above, not in these lines.
    for (int step = 0; step < kStepCount; ++step) {
        const Step &s = kSteps[step];
        out << "    " << (s.query ? s.query : s.prepare) << ": " << engineRuns.front().rows[size_t(step)];
        if (handRuns.front().rows[size_t(step)] != engineRuns.front().rows[size_t(step)])
            out << " rows (by hand " << handRuns.front().rows[size_t(step)] << ")";
        else
            out << " rows";
        if (s.query)
            out << ", engine " << ms(median(stepTimes(engineRuns, step)), 3) << " ms, SQLite "
                << ms(median(stepTimes(handRuns, step)), 3) << " ms";
        else
            out << " (prepares the next steps, not timed)";
        out << "\n";
    }
    if (engineRuns.front().contents != handRuns.front().contents)
        out << "    contents: engine " << engineRuns.front().contents << "; by hand " << handRuns.front().contents << "\n";
    // Only the agreement of the results is returned; a ratio over the target doesn't make the
    // benchmark fail.
    return same;
}

// ---------------------------------------------------------------- (b) translation

// The open file's catalogue as the translator sees it: every table's
// declaration and every stored query's text, read from the file once.
class FileCatalog : public bx::sql::Catalog
{
public:
    // Reads everything up front, so the passes timed against this catalogue do no file access.
    // Names are stored in lower case and looked up the same way, which makes the lookups ignore
    // case.
    explicit FileCatalog(Database &db)
    {
        for (const QString &name : db.tableNames())
            m_tables.insert(name.toLower(), bx::sql::readTable(db.handle(), name));
        for (const QString &name : db.queryDefNames())
            m_queries.insert(name.toLower(), db.queryDef(name).sql());
    }
    std::optional<bx::sql::TableInfo> table(const QString &name) const override
    {
        // For an unknown name value() gives a default-constructed optional, which is empty, so no
        // separate test is needed.
        return m_tables.value(name.toLower());
    }
    std::optional<QString> storedQuery(const QString &name) const override
    {
        // Uses constFind because value() would turn an unknown name into an empty text, which the
        // caller couldn't tell from a stored query.
        const auto found = m_queries.constFind(name.toLower());
        return found == m_queries.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

private:
    QHash<QString, std::optional<bx::sql::TableInfo>> m_tables;
    QHash<QString, QString> m_queries;
};

void benchTranslation(QTextStream &out, Database &db)
{
    const auto catalogue = bx::database::storedQueryCatalogue();
    // Built before the timer starts, to keep reading the file out of the translation time.
    const FileCatalog catalog(db);
    QElapsedTimer timer;

    std::vector<double> translateMs;
    for (int pass = 0; pass < kTranslationPasses; ++pass) {
        timer.start();
        // The translations are thrown away; only the time to make them matters here.
        for (const auto &query : catalogue)
            bx::sql::translate(QString::fromUtf8(query.text), catalog);
        translateMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    // The engine forgets its translations and tables whenever the schema
    // changes; each query definition is then read and translated anew.
    std::vector<double> engineMs;
    for (int pass = 0; pass < kTranslationPasses; ++pass) {
        // Creating and dropping a table changes the schema twice but leaves it as it was, so every
        // pass starts alike. Both statements run before the timer starts.
        db.execute(QStringLiteral("CREATE TABLE Bench_Cache_Reset (Reset_id LONG)"), option::FailOnError);
        db.execute(QStringLiteral("DROP TABLE Bench_Cache_Reset"), option::FailOnError);
        timer.start();
        // Only fetches the definitions and runs none of them, so the data stays untouched.
        for (const auto &query : catalogue)
            db.queryDef(QString::fromUtf8(query.name));
        engineMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double translateMedian = median(translateMs);
    const double engineMedian = median(engineMs);
    out << "(b) translating the " << catalogue.size() << " stored queries, median of " << kTranslationPasses
        << " passes: translate() against the file's catalogue " << ms(translateMedian) << " ms (target < 20"
        << (translateMedian < 20 ? "" : ", MISSED") << "), through the engine with its caches cleared "
        << ms(engineMedian) << " ms (target < 20" << (engineMedian < 20 ? "" : ", MISSED")
        << "; reads each text and table from the file)\n";
}

// (d) long generated statements: the time to translate, prepare and run a
// chain of OR terms and an IN list grows with their length, not its square.
void benchLongStatements(QTextStream &out, Database &db)
{
    // The statement's text is complete before this is called, so building a long string doesn't
    // count towards the time.
    const auto timed = [&](const QString &sql) {
        QElapsedTimer timer;
        timer.start();
        db.openRecordset(sql, RecordsetType::Snapshot)->recordCount();
        return timer.nsecsElapsed() / 1e6;
    };
    // Yields multiples of 7 from 0 up: 1,000 terms end at 6,993 and 100,000 at 699,993. Ids that
    // are 0 or above 50,000 match no lesson, so the rows found don't grow in step with the list.
    const auto terms = [](int n, const char *pattern, const char *separator) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << QString::fromLatin1(pattern).arg(i * 7);
        return list.join(QLatin1String(separator));
    };
    const double or1k = timed("SELECT Lesson_id FROM Lessons WHERE " + terms(1000, "Lesson_id = %1", " OR "));
    const double or10k = timed("SELECT Lesson_id FROM Lessons WHERE " + terms(10000, "Lesson_id = %1", " OR "));
    const double in20k = timed("SELECT Lesson_id FROM Lessons WHERE Lesson_id IN (" + terms(20000, "%1", ", ") + ")");
    const double in100k = timed("SELECT Lesson_id FROM Lessons WHERE Lesson_id IN (" + terms(100000, "%1", ", ") + ")");
    // With ten times the terms, quadratic growth would show a ratio near 100 instead of 10; with
    // five times the ids, near 25 instead of 5.
    out << "(d) long statements: 1,000 OR terms " << ms(or1k) << " ms, 10,000 " << ms(or10k) << " ms (ratio "
        << QString::number(or10k / or1k, 'f', 1) << ", linear 10); IN list of 20,000 ids " << ms(in20k)
        << " ms, 100,000 " << ms(in100k) << " ms (ratio " << QString::number(in100k / in20k, 'f', 1)
        << ", linear 5)\n";
}

} // namespace

int main()
{
    // Declared first and so destroyed last, after the workspace and the databases declared below
    // it; the folder with its files is removed then.
    QTemporaryDir folder;
    QTextStream out(stdout);
    Workspace workspace;
    const QString path = folder.filePath(QStringLiteral("bench.mdb"));
    QElapsedTimer timer;
    timer.start();
    auto db = workspace.createDatabase(path);
    buildSchool(workspace, *db);
    out << "school built: " << kFamilies << " families, " << kPupils << " pupils, " << kCourses << " courses, "
        << kTerms << " terms, " << kRegisterRows << " register rows, " << kLessons << " lessons in "
        << timer.elapsed() << " ms\n";

    // (c) a dynaset over the 50,000-row table: open under 100 ms, find a row
    // by id under 5 ms, keyset under 10 MB.
    const long before = residentKiB();
    // Restarted after the first memory reading, and the second is taken after the time is noted,
    // so reading /proc isn't part of the opening time.
    timer.restart();
    auto lessons = db->openRecordset(QStringLiteral("Lessons"), RecordsetType::Dynaset);
    const double openMs = timer.nsecsElapsed() / 1e6;
    const long after = residentKiB();

    timer.restart();
    lessons->findFirst(QStringLiteral("Lesson_id = 37123"));
    const double findMs = timer.nsecsElapsed() / 1e6;
    // Checks the value as well as noMatch, so stopping on a wrong row counts as not found. The
    // result goes into the exit status.
    const bool found = !lessons->noMatch() && lessons->value(QStringLiteral("Lesson_id")).toInt() == 37123;

    timer.restart();
    // Passes the field and value separately, for comparison with the criteria text above. Only its
    // time is reported.
    lessons->findFirst(QStringLiteral("Lesson_id"), 41234);
    const double typedFindMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    // Remembers the found row, moves away to the first one and returns, so that setting the
    // bookmark really has to change the position.
    const QByteArray mark = lessons->bookmark();
    lessons->moveFirst();
    lessons->setBookmark(mark);
    const double bookmarkMs = timer.nsecsElapsed() / 1e6;

    // The keyset holds one 64-bit row id and one deleted flag per row.
    const double keysetMb = lessons->recordCount() * (sizeof(qint64) + 1) / 1e6;
    out << "(c) dynaset over " << lessons->recordCount() << " rows: open " << QString::number(openMs, 'f', 2)
        << " ms (target < 100), find by id " << QString::number(findMs, 'f', 3) << " ms (target < 5)"
        << (found ? "" : " NOT FOUND") << ", typed find " << QString::number(typedFindMs, 'f', 3)
        << " ms, bookmark round trip " << QString::number(bookmarkMs, 'f', 3) << " ms, keyset "
        << QString::number(keysetMb, 'f', 2) << " MB (target < 10; resident memory grew "
        << QString::number((after - before) / 1024.0, 'f', 2) << " MB while opening)\n";
    benchLongStatements(out, *db);

    // (a) and (b) run on a file of the real schema with its catalogue.
    BenchMessages messages;
    // Installed before the school file is created, since that reports through a message box.
    bx::forms::setMessageService(&messages);
    // Stays false if anything below throws, so a failure in (a) or (b) also gives exit status 1.
    bool same = false;
    try {
        DB_Open_Workspace();
        const QString schoolPath = folder.filePath(QStringLiteral("school.mdb"));
        timer.restart();
        // Main_Workspace is tested first, so without a workspace no file is created and the run
        // goes to the handler below.
        if (!Main_Workspace || DB_Create_Database(schoolPath) != bx::kTrue16)
            throw std::runtime_error("the school file could not be created");
        auto school = Main_Workspace->openDatabase(schoolPath);
        fillRealSchool(*Main_Workspace, *school);
        out << "real-schema school built (with its " << bx::database::kCatalogueSize << " stored queries): "
            << kFamilies << " families, " << kPupils << " pupils, " << kCourses << " courses, " << kTerms
            << " terms with " << kTerms * kWeekdays << " lesson counts, " << kRegisterRows << " register rows in "
            << timer.elapsed() << " ms\n";

        // Copied once the school is filled and committed, so both sides begin with the same rows.
        // The pointer closes the connection when the block ends, also when a benchmark throws.
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> hand(
            copyForHandSql(*school, folder.filePath(QStringLiteral("school-by-hand.mdb"))), &sqlite3_close);
        // Runs before the translation benchmark, which fetches every stored query; that way the
        // first engine run still has its translations to make.
        same = benchInvoicing(out, *Main_Workspace, *school, hand.get());
        out.flush();

        benchTranslation(out, *school);
        school->close();
    } catch (const std::exception &error) {
        out << "(a), (b) FAILED: " << error.what() << "\n";
    }
    // The service is a local object of main, so the pointer to it is withdrawn before it goes out
    // of scope, after a failure too.
    bx::forms::setMessageService(nullptr);
    out.flush();

    return found && same ? 0 : 1;
}
