// Speed of the database engine on a generated school. Not run by the tests:
//   build-dir/bench/engine/engine_bench
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/Workspace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace bx::engine;

namespace {

constexpr int kFamilies = 2000;
constexpr int kPupils = 3000;
constexpr int kCourses = 120;
constexpr int kTerms = 3;
constexpr int kRegisterRows = 6000;
constexpr int kLessons = 50000;

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}


// 2,000 families, 3,000 pupils, 120 courses, 3 terms, 6,000 register rows and
// one table of 50,000 lessons, written through the engine in one transaction.
void buildSchool(Workspace &workspace, Database &db)
{
    db.execute("CREATE TABLE Families (Family_id COUNTER CONSTRAINT Family_PK PRIMARY KEY, Family_Name TEXT(50), Family_Address TEXT(50))", option::FailOnError);
    db.execute("CREATE TABLE Pupils (Pupil_id COUNTER CONSTRAINT Pupils_PK PRIMARY KEY, Pupil_FirstName TEXT(50), Pupil_Family_Id LONG CONSTRAINT FKeyP REFERENCES Families (Family_id))", option::FailOnError);
    db.execute("CREATE TABLE Courses (Course_id COUNTER CONSTRAINT Courses_PK PRIMARY KEY, Course_Title TEXT(50), Course_LessonPrice CURRENCY)", option::FailOnError);
    db.execute("CREATE TABLE Term_Dates (Term_Id COUNTER CONSTRAINT Term_PK PRIMARY KEY, Term_Name TEXT(50), Term_Start DATETIME)", option::FailOnError);
    db.execute("CREATE TABLE Register_Courses (Register_id COUNTER CONSTRAINT Register_PK PRIMARY KEY, Pupil_id LONG CONSTRAINT FKeyRCP REFERENCES Pupils (Pupil_id), Course_id LONG CONSTRAINT FKeyRCC REFERENCES Courses (Course_id))", option::FailOnError);
    db.execute("CREATE TABLE Lessons (Lesson_id COUNTER CONSTRAINT Lessons_PK PRIMARY KEY, Lesson_Course_id LONG, Lesson_Term_id LONG, Lesson_Date DATETIME, Lesson_Note TEXT(50))", option::FailOnError);

    ScopedTransaction transaction(workspace);
    auto fill = [&](const QString &table, int rows, const std::function<void(Recordset &, int)> &setRow) {
        auto recordset = db.openRecordset(table, RecordsetType::Dynaset, option::AppendOnly);
        for (int i = 1; i <= rows; ++i) {
            recordset->addNew();
            setRow(*recordset, i);
            recordset->update();
        }
    };
    fill("Families", kFamilies, [](Recordset &r, int i) {
        r.setValue("Family_Name", QStringLiteral("Family %1").arg(i));
        r.setValue("Family_Address", QStringLiteral("%1 High Street").arg(i));
    });
    fill("Pupils", kPupils, [](Recordset &r, int i) {
        r.setValue("Pupil_FirstName", QStringLiteral("Pupil %1").arg(i));
        r.setValue("Pupil_Family_Id", 1 + i % kFamilies);
    });
    fill("Courses", kCourses, [](Recordset &r, int i) {
        r.setValue("Course_Title", QStringLiteral("Course %1").arg(i));
        r.setValue("Course_LessonPrice", 7.5 + i % 5);
    });
    fill("Term_Dates", kTerms, [](Recordset &r, int i) {
        r.setValue("Term_Name", QStringLiteral("Term %1").arg(i));
        r.setValue("Term_Start", QDate(2024, 1 + 4 * (i - 1), 8));
    });
    fill("Register_Courses", kRegisterRows, [](Recordset &r, int i) {
        r.setValue("Pupil_id", 1 + i % kPupils);
        r.setValue("Course_id", 1 + i % kCourses);
    });
    fill("Lessons", kLessons, [](Recordset &r, int i) {
        r.setValue("Lesson_Course_id", 1 + i % kCourses);
        r.setValue("Lesson_Term_id", 1 + i % kTerms);
        r.setValue("Lesson_Date", QDate(2024, 1, 8).addDays(i % 300));
        r.setValue("Lesson_Note", QStringLiteral("Lesson %1").arg(i));
    });
    transaction.commit();
}

} // namespace

int main()
{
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

    // (a) and (b) need the stored-query catalogue and the translator's full
    // dialect; they are added here once both are there.

    // (c) a dynaset over the 50,000-row table: open under 100 ms, find a row
    // by id under 5 ms, keyset under 10 MB.
    const long before = residentKiB();
    timer.restart();
    auto lessons = db->openRecordset(QStringLiteral("Lessons"), RecordsetType::Dynaset);
    const double openMs = timer.nsecsElapsed() / 1e6;
    const long after = residentKiB();

    timer.restart();
    lessons->findFirst(QStringLiteral("Lesson_id = 37123"));
    const double findMs = timer.nsecsElapsed() / 1e6;
    const bool found = !lessons->noMatch() && lessons->value(QStringLiteral("Lesson_id")).toInt() == 37123;

    timer.restart();
    lessons->findFirst(QStringLiteral("Lesson_id"), 41234);
    const double typedFindMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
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
    return found ? 0 : 1;
}
