// Speed of a whole "Term Dates" run of automated invoicing (the course-cost
// script, the cost check and the term-invoice script, through the script
// runner and the default scripts) on a generated school, against the same
// statements written by hand in SQLite's own SQL and run through its C API,
// one transaction for each script. Not run by the tests:
//   build-dir/bench/invoicing/invoicing_bench
#include "billing/invoicing/AutoInvoice.h"
#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/Workspace.h"
#include "engine/sql/Translator.h"
#include "engine/sql/Values.h"
#include "forms/Controls.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"
#include "shell/Selection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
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

// Fills one school file, copies it once the invoicing screen has been shown, and then times the
// same work in turn on the engine's file and on the copy. The fill functions go through the
// engine's recordsets; the hand-written side works on a bare sqlite3 handle, and its helpers throw
// on failure so that main() can report it. After each timed half the results are summed up as text
// and the invoices deleted, so both sides start the next run from the same state. The exit code is
// 0 when the two texts agree and the ratio of the medians is within kTarget.
constexpr int kFamilies = 2000;
constexpr int kPupils = 3000;
constexpr int kCourses = 120;
constexpr int kWeekdays = 7;
constexpr int kRuns = 5;   // each side; the median is reported
constexpr double kTarget = 1.5;

double median(std::vector<double> values)
{
    // The vector is taken by value, so sorting leaves the caller's timings in run order. With five
    // runs the result is element 2, the third smallest; an even count would give the upper of the
    // two middle values.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString ms(double value) { return QString::number(value, 'f', 2); }

// Boxes the run shows: none is expected (every live course is costed); any
// other than the file's creation is printed, and nothing is agreed to.
class BenchMessages : public bx::forms::MessageService
{
public:
    int show(const QString &text, int style, const QString &) override
    {
        if (style != bx::forms::MsgInformation)
            std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        // The low three bits of the style hold the button set, so a Yes/No box is recognised
        // whatever icon bits are added to it. It is answered No, and the others OK.
        return (style & 7) == bx::forms::MsgYesNo ? bx::forms::ReplyNo : bx::forms::ReplyOk;
    }
};

// Rows are numbered from 1, and the setter runs between addNew() and update(), so it only sets
// fields. The later tables use these row numbers as ids of families, pupils, courses and the term,
// which needs each table to start out empty.
void fillTable(Database &db, const QString &table, int rows, const std::function<void(Recordset &, int)> &setRow)
{
    auto recordset = db.openRecordset(table, RecordsetType::Dynaset, option::AppendOnly);
    for (int i = 1; i <= rows; ++i) {
        recordset->addNew();
        setRow(*recordset, i);
        recordset->update();
    }
}

// Pupil 2000 belongs to family 2000 and pupil 2001 wraps round to family 1.
int familyOfPupil(int pupil) { return 1 + (pupil - 1) % kFamilies; }   // families 1-1,000 have two pupils

// 2,000 families, 3,000 pupils each on two of 120 courses (a lesson price on
// most; the default hourly rate costs the rest), and one term with its
// weekday lesson counts.
void fillSchool(Database &db)
{
    // One transaction spans all the tables. They are filled parents first: pupils name families,
    // lesson counts name the term, and register rows name pupils and courses.
    ScopedTransaction transaction(*Main_Workspace);
    fillTable(db, "Families", kFamilies, [](Recordset &r, int i) {
        r.setValue("Family_Name", QStringLiteral("Family %1").arg(i));
        r.setValue("Family_Address", QStringLiteral("%1 High Street").arg(i));
    });
    fillTable(db, "Pupils", kPupils, [](Recordset &r, int i) {
        r.setValue("Pupil_FirstName", QStringLiteral("Pupil %1").arg(i));
        r.setValue("Pupil_SurName", QStringLiteral("Family %1").arg(familyOfPupil(i)));
        r.setValue("Pupil_Family_Id", familyOfPupil(i));
    });
    fillTable(db, "Courses", kCourses, [](Recordset &r, int i) {
        r.setValue("Course_Title", QStringLiteral("Course %1").arg(i));
        r.setValue("Lesson_Duration", 30 + 15 * (i % 3));
        r.setValue("Day_of_Week", 1 + i % kWeekdays);
        // Every sixth course is left without a price and is costed from the hourly rate instead.
        // Course 6 lasts 30 minutes on day 7, which has 13 lessons: 12 * 30 * 13 / 60 = 78.
        if (i % 6 != 0)
            r.setValue("Course_LessonPrice", 7.5 + i % 5);
        // A number in Course_Type replaces whatever cost was worked out before. Course 18 has no
        // price and first gets 12 * 30 * 14 / 60 = 84, then 78 from its type, 60 + 18.
        if (i % 9 == 0)
            r.setValue("Course_Type", QString::number(60 + i % 40));
    });
    fillTable(db, "Term_Dates", 1, [](Recordset &r, int) {
        r.setValue("Term_Name", QStringLiteral("Autumn 2024"));
        r.setValue("Term_Start", QDate(2024, 9, 2));
        r.setValue("Term_End", QDate(2024, 12, 13));
    });
    fillTable(db, "Number_Lessons", kWeekdays, [](Recordset &r, int day) {
        r.setValue("Term_Id", 1);
        r.setValue("Day_Number", day);
        // Gives 13, 14, 12, 13, 14, 12 and 13 lessons for days 1 to 7.
        r.setValue("Num_Lessons", 12 + day % 3);
        // 1 September and 8 December 2024 are both Sundays, so day 1 is a Sunday and day 7 a
        // Saturday.
        r.setValue("First_Date", QDate(2024, 9, 1).addDays(day - 1));
        r.setValue("Last_Date", QDate(2024, 12, 8).addDays(day - 1));
        r.setValue("Hols_Str", QString());
    });
    fillTable(db, "Register_Courses", 2 * kPupils, [](Recordset &r, int i) {
        r.setValue("Pupil_id", 1 + (i - 1) % kPupils);
        // Steps of 7 visit all 120 courses before repeating. The 60 is added on the second pass
        // only: 3,000 * 7 is a multiple of 120, so without it each pupil would get the same course
        // twice. Pupil 1 gets courses 1 and 61, pupil 2 gets 8 and 68. Changing kPupils or
        // kCourses means checking this again.
        r.setValue("Course_id", 1 + ((i - 1) * 7 + (i - 1) / kPupils * 60) % kCourses);
    });
    fillTable(db, "Standard_Values", 1, [](Recordset &r, int) {
        r.setValue("stndrd_id", 1);
        r.setValue("School_Name", QStringLiteral("Bench School"));
        // Not zero, so the unpriced courses are costed by the hourly-rate insert and the insert of
        // zero costs finds no rows.
        r.setValue("Deflt_Course_Hourly_Rate", 12);
    });
    transaction.commit();
}

// ---------------------------------------------------------------- by hand

#define IS_NUMBER(column) "(" column " GLOB '[0-9]*' AND " column " NOT GLOB '*[^0-9.]*')"

// CrsCosts.sql, statement by statement.
const char *const kHandCourseCosts[] = {
    "DELETE FROM Tmp_CourseCosts",
    "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost)"
    " SELECT C.Course_id, D.Term_Id, round(C.Course_LessonPrice * N.Num_Lessons, 4)"
    " FROM Term_Dates D JOIN Number_Lessons N ON N.Term_Id = D.Term_Id JOIN Courses C ON C.Day_of_Week = N.Day_Number"
    " WHERE C.Course_Suppressed = 0 AND C.Course_Cancelled = 0 AND C.Course_LessonPrice > 0",
    "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost)"
    " SELECT C.Course_id, D.Term_Id, round(V.Deflt_Course_Hourly_Rate * C.Lesson_Duration * N.Num_Lessons / 60.0, 4)"
    " FROM Term_Dates D JOIN Number_Lessons N ON N.Term_Id = D.Term_Id JOIN Courses C ON C.Day_of_Week = N.Day_Number"
    " JOIN Standard_Values V ON V.stndrd_id = 1"
    " WHERE C.Course_Suppressed = 0 AND C.Course_Cancelled = 0 AND (C.Course_LessonPrice = 0 OR C.Course_LessonPrice IS NULL)"
    " AND V.Deflt_Course_Hourly_Rate <> 0",
    "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost)"
    " SELECT C.Course_id, D.Term_Id, 0 FROM Term_Dates D, Courses C JOIN Standard_Values V ON V.stndrd_id = 1"
    " WHERE C.Course_Type <> '' AND (C.Course_LessonPrice IS NULL OR C.Course_LessonPrice = 0)"
    " AND (V.Deflt_Course_Hourly_Rate = 0 OR V.Deflt_Course_Hourly_Rate IS NULL)"
    " AND C.Course_Suppressed = 0 AND C.Course_Cancelled = 0",
    "UPDATE Tmp_CourseCosts SET Tmp_Cost = round(CAST(C.Course_Type AS REAL), 4) FROM Courses C"
    " WHERE C.Course_id = Tmp_CourseCosts.Tmp_Course_id AND " IS_NUMBER("C.Course_Type")
    " AND C.Course_Suppressed = 0 AND C.Course_Cancelled = 0",
};

// The cost check's question: the live courses without a cost.
const char *const kHandCostCheck =
    "SELECT DISTINCT C.Course_Title FROM Courses C LEFT JOIN Tmp_CourseCosts T ON C.Course_id = T.Tmp_Course_id"
    " WHERE (T.Tmp_Cost IS NULL OR T.Tmp_Cost = 0) AND C.Course_Suppressed = 0 AND C.Course_Cancelled = 0";

// InTerms.sql, statement by statement (?1: now).
const char *const kHandTermInvoices[] = {
    "UPDATE Invoices SET Invoice_Generated = 0 WHERE Invoice_Generated = 2",
    "INSERT INTO Invoices (Invoice_Family_Id, Invoice_Term_Id, Invoice_Date, Invoice_Reason, Invoice_Generated)"
    " SELECT DISTINCT P.Tmp_Family_id, T.Tmp_Term_id, ?1, 'Invoice for ' || D.Term_Name, 2"
    " FROM Register_Courses R JOIN Tmp_Pupils P ON P.Tmp_Pupil_id = R.Pupil_id,"
    " Tmp_Terms T JOIN Term_Dates D ON D.Term_Id = T.Tmp_Term_id",
    "INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Type, Description, Amount)"
    " SELECT DISTINCT I.Invoice_id, R.Pupil_id, R.Course_id, 3, P.Pupil_FirstName || '''s ' || C.Course_Title, TCC.Tmp_Cost"
    " FROM Invoices I JOIN Tmp_Terms TT ON I.Invoice_Term_Id = TT.Tmp_Term_id"
    " JOIN Tmp_Pupils TP ON I.Invoice_Family_Id = TP.Tmp_Family_id"
    " JOIN Pupils P ON P.Pupil_Family_Id = TP.Tmp_Family_id JOIN Register_Courses R ON R.Pupil_id = P.Pupil_id"
    " JOIN Courses C ON C.Course_id = R.Course_id JOIN Tmp_Courses TC ON TC.Tmp_Course_id = C.Course_id"
    " JOIN Tmp_CourseCosts TCC ON TCC.Tmp_Course_id = C.Course_id AND TCC.Tmp_Term_id = TT.Tmp_Term_id"
    " WHERE I.Invoice_Generated = 2",
    "DELETE FROM Invoices WHERE Invoice_Generated = 2 AND Invoice_id NOT IN (SELECT Inv_Line_Inv_id FROM Invoice_Lines)",
    "UPDATE Invoices SET Invoice_Generated = 0 WHERE Invoice_Generated = 2",
};

// Accepts the three codes that mean success for the calls made here. The message is read from the
// connection, so the check has to come before another call on it replaces the error.
void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

void runHand(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), sql);
    // Only the statement that inserts invoices has a parameter, the invoice date, bound as a
    // serial number; the others skip this.
    if (sqlite3_bind_parameter_count(statement) > 0)
        sqlite3_bind_double(statement, 1, bx::toSerialDate(bx::localNow()));
    int rc = SQLITE_ROW;
    // A statement that changes data finishes in one step. The cost check's rows are fetched to the
    // end and dropped, so its time covers finding all of them.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    // Finalised before the check, so the statement is released even when a step failed; rc still
    // holds the step's own result.
    sqlite3_finalize(statement);
    check(db, rc, sql);
}

// Both scripts, each in one transaction, with the check between them.
void termRunByHand(sqlite3 *db)
{
    exec(db, "BEGIN");
    // The order counts: the delete removes the previous run's costs, the inserts add the new ones,
    // and the update can only replace costs that are already there.
    for (const char *sql : kHandCourseCosts)
        runHand(db, sql);
    exec(db, "COMMIT");
    // The answer is not used: a course without a cost would not stop the run by hand.
    runHand(db, kHandCostCheck);
    exec(db, "BEGIN");
    // Invoice_Generated = 2 marks the invoices of the current run. The first statement clears old
    // marks, the insert sets new ones, the line insert and the delete of invoices without lines
    // select by them, and the last clears them. In another order, lines could be added to earlier
    // invoices or to none.
    for (const char *sql : kHandTermInvoices)
        runHand(db, sql);
    exec(db, "COMMIT");
}

// Counts and exact money totals of what a run made.
QString contentsOf(sqlite3 *db)
{
    // Amounts are scaled by 10,000 and rounded to integers before summing, so the totals do not
    // depend on the order of the rows: 78.5 counts as 785000. Invoice ids are left out, so the two
    // sides may number their invoices differently. On an empty table sum() is NULL, which makes
    // that part of the text empty.
    const char *sql =
        "SELECT (SELECT count(*) || ' ' || sum(CAST(round(Tmp_Cost * 10000) AS INTEGER)) FROM Tmp_CourseCosts),"
        " (SELECT count(*) || ' ' || sum(Invoice_Family_Id) || ' ' || sum(Invoice_Generated) FROM Invoices),"
        " (SELECT count(*) || ' ' || sum(CAST(round(Amount * 10000) AS INTEGER)) || ' ' || count(DISTINCT Description) FROM Invoice_Lines)";
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), "contents");
    check(db, sqlite3_step(statement), "contents");
    QStringList parts;
    // The column texts belong to the statement, so they are copied into strings before it is
    // finalised.
    for (int column = 0; column < 3; ++column)
        parts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    sqlite3_finalize(statement);
    return parts.join(QStringLiteral(" / "));
}

// The invoices a run made go again before the next run (not timed).
void clearInvoices(sqlite3 *db)
{
    exec(db, "BEGIN");
    // Lines go before the invoices they point to. Tmp_CourseCosts is left alone, as the
    // course-cost statements empty it themselves.
    exec(db, "DELETE FROM Invoice_Lines");
    exec(db, "DELETE FROM Invoices");
    exec(db, "COMMIT");
}

// A copy of the file (work tables as the screen's activation built them),
// opened as the engine opens its own.
sqlite3 *copyForHandSql(sqlite3 *from, const QString &path)
{
    sqlite3 *copy = nullptr;
    check(copy, sqlite3_open_v2(path.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          "open the copy");
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", from, "main");
    if (!backup)
        throw std::runtime_error(std::string("copy: ") + sqlite3_errmsg(copy));
    // -1 copies all the pages in one call.
    sqlite3_backup_step(backup, -1);
    check(copy, sqlite3_backup_finish(backup), "copy");
    // Functions, collations and the foreign-key setting belong to a connection, not to the file,
    // so the backup does not bring them along. They are set here before any statement uses the
    // copied tables. The caller owns the returned connection and has to close it.
    bx::sql::registerDialect(copy);
    exec(copy, "PRAGMA foreign_keys = ON");
    return copy;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    QTextStream out(stdout);
    BenchMessages messages;
    // In place before the school file is created, since that already shows a box.
    bx::forms::setMessageService(&messages);
    App_Title = QStringLiteral("Bursalix 2.2");
    const QString scripts = QStringLiteral(BX_DATA_DIR "/shipped/scripts/");
    Default_Values.Script_Dir = scripts;
    // The hand-written statements mirror this script and InTerms.sql; a change to either script
    // needs the same change in the arrays above, or the two sides no longer do the same work.
    Default_Values.Course_Costs_Script = scripts + "CrsCosts.sql";
    Default_Values.Term_Invoice_Script = scripts + "InTerms.sql";
    Default_Values.Activity_Invoice_Script = scripts + "InActDts.sql";

    // These starting values make the exit code 1 when an exception ends the run early.
    bool same = false;
    double ratio = 0;
    try {
        DB_Open_Workspace();
        const QString path = folder.filePath(QStringLiteral("school.mdb"));
        QElapsedTimer timer;
        timer.start();
        if (!Main_Workspace || DB_Create_Database(path) != bx::kTrue16 || DB_Open_Database(path) != bx::kTrue16)
            throw std::runtime_error("the school file could not be made");
        fillSchool(*Main_Database);
        out << "school built: " << kFamilies << " families, " << kPupils << " pupils, " << kCourses
            << " courses, one term, " << 2 * kPupils << " register rows in " << timer.elapsed() << " ms\n";

        // The id of the only row in Term_Dates. It is selected before the screen is shown, because
        // activation builds the work tables.
        Selection_Criteria.Sel_Terms.append(1);
        frm_Auto_Invoice &screen = bx::forms::Screens::get<frm_Auto_Invoice>();
        bx::forms::Screens::show(screen);
        // Lets the screen's pending events run before the copy is taken. The hand-written SQL
        // reads Tmp_Terms, Tmp_Pupils and Tmp_Courses but never fills them, so it depends on what
        // the copy contains.
        QApplication::processEvents();
        // Closed on leaving the try block, normally or by an exception, while the temporary folder
        // still exists.
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> hand(
            copyForHandSql(Main_Database->handle(), folder.filePath(QStringLiteral("by-hand.mdb"))), &sqlite3_close);

        std::vector<double> engineMs, handMs;
        QString engineContents, handContents, status;
        // The sides take turns within each run, so a slow spell of the machine tends to affect
        // both rather than one.
        for (int run = 0; run < kRuns; ++run) {
            timer.restart();
            // click() emits its signal before returning, so the handler's work falls inside the
            // timed span; reading the status and contents comes after the time is taken.
            screen.button(QStringLiteral("cmd_Insert_Term"))->button()->click();
            // Nanoseconds divided by 1e6 keep the fraction of a millisecond that elapsed() would
            // drop.
            engineMs.push_back(timer.nsecsElapsed() / 1e6);
            status = screen.textBox(QStringLiteral("txt_Status"))->text();
            engineContents = contentsOf(Main_Database->handle());
            clearInvoices(Main_Database->handle());

            timer.restart();
            termRunByHand(hand.get());
            handMs.push_back(timer.nsecsElapsed() / 1e6);
            handContents = contentsOf(hand.get());
            clearInvoices(hand.get());
        }
        // Each run overwrites both texts, so this compares the results of the last run.
        same = engineContents == handContents;
        const double engine = median(engineMs);
        const double byHand = median(handMs);
        // Above 1 the engine is slower: 30 ms against 20 ms gives 1.5, which still meets the
        // target.
        ratio = engine / byHand;
        out << "\"Term Dates\" run (course costs, check, term invoices), median of " << kRuns
            << " runs: through the screen, the runner and the default scripts " << ms(engine)
            << " ms; hand-written SQLite " << ms(byHand) << " ms; ratio " << ms(ratio) << " (target <= "
            << ms(kTarget) << (ratio <= kTarget ? "" : ", MISSED") << ")\n";
        out << "    status: " << status << "\n";
        out << "    costs / invoices / lines: " << engineContents
            << (same ? " (the same by hand)" : QStringLiteral(" DIFFER by hand: ") + handContents) << "\n";
        // The screens go before the database they work on is closed.
        bx::forms::Screens::shutdown();
        DB_Close_Database();
    } catch (const std::exception &error) {
        out << "FAILED: " << error.what() << "\n";
    }
    // Reached after success and failure alike; the service is withdrawn before the local messages
    // object goes out of scope.
    bx::forms::setMessageService(nullptr);
    out.flush();
    return same && ratio <= kTarget ? 0 : 1;
}
