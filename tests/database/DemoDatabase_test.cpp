/*
 * Opens a copy of the demo file made by the build and checks that it needs no upgrade, matches the
 * schema description and holds the expected school. The fixture supplies the scratch folder and
 * the boxes, and DB_Open_Database fills Main_Database, which the later checks read.
 */
#include "DatabaseTestSupport.h"

#include "database/DatabaseServices.h"
#include "engine/Database.h"
#include "shell/Globals.h"

#include <QFile>
#include <QFileInfo>

using namespace bx;
using namespace bx::test;

namespace {

class DemoDatabase : public DatabaseTest
{
};

// The demo school that the build makes: a current file with the whole
// catalogue and a small school in every table the office uses.
TEST_F(DemoDatabase, BuiltDemoOpensAtTheCurrentVersionWithItsSchool)
{
    const QString built = QStringLiteral(BX_BUILD_DATA_DIR) + QStringLiteral("/database/Demo.mdb");
    ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString();
    const QString path = scratch.file(QStringLiteral("Demo.mdb"));
    // The test works on a copy, so whatever opening the file does to it leaves the build's own
    // file as it was.
    ASSERT_TRUE(QFile::copy(built, path));

    ASSERT_EQ(DB_Open_Database(path), kTrue16) << boxTexts().join(QLatin1Char('\n')).toStdString();
    // No file was created through the fixture, so the count starts at none, and an upgrade
    // question would show up here.
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(Sys_Record.DB_Type, 9);
    engine::Database &db = *Main_Database;
    EXPECT_EQ(db.queryDefNames().size(), 94);
    // Comparing with an empty list, not just testing for emptiness, prints each problem when it
    // fails.
    EXPECT_EQ(schemaProblems(db, 9), QStringList());

    // These tables must hold exactly the given number of rows; the ones in the loop after them
    // need just one row or more.
    const struct { const char *table; int rows; } counts[] = {
        {"Sys_tab", 1},      {"Families", 12},      {"Pupils", 20},         {"Teachers", 5},
        {"Courses", 8},      {"Term_Dates", 2},     {"Number_Lessons", 14}, {"Exams", 3},
        {"Activity_Titles", 3}, {"Standard_Values", 1},
    };
    for (const auto &c : counts)
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT Count(*) FROM ") + QLatin1String(c.table)).toInt(), c.rows) << c.table;
    for (const char *table : {"Register_Courses", "Exam_Results", "Holidays", "Invoices", "Invoice_Lines", "Receipts"})
        EXPECT_GT(scalar(db, QStringLiteral("SELECT Count(*) FROM ") + QLatin1String(table)).toInt(), 0) << table;
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT School_Name FROM Standard_Values WHERE stndrd_id = 1")).toString(),
              QStringLiteral("Marrowfield School of Dance"));
    // The stored queries work on it: every pupil has a family.
    EXPECT_EQ(column(db, QStringLiteral("Qry_Select_Pupils")).size(), 20);
}

} // namespace
