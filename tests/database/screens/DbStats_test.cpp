/*
 * Checks the database information screen against a file on disk and the global Sys_Record. Each
 * test points Default_Values.Default_Database at a path and has Sys_Record filled, by a real open
 * or by hand, before openScreen() shows the screen; value() then reads the captions back. The
 * second test also changes the record while the screen is hidden, to see that the labels follow.
 */
#include "DbScreensFixture.h"

#include "database/screens/DbStats.h"
#include "engine/sql/Values.h"

#include <QLocale>

using namespace bx::forms;

namespace {

// Goes through the system locale, so the expected text varies with the machine the tests run on;
// the time of day is dropped.
QString longDate(const QDateTime &date)
{
    return QLocale::system().toString(date.date(), QLocale::LongFormat);
}

class DbStatsTest : public DbScreensTest
{
protected:
    // The screen belongs to Screens, so the returned reference is good only until the screen is
    // unloaded.
    frm_db_stats &openScreen()
    {
        frm_db_stats &screen = Screens::get<frm_db_stats>();
        Screens::show(screen);
        TestDriver::settle();
        return screen;
    }
    static QString value(frm_db_stats &screen, const char *name) { return screen.label(name)->caption(); }
};

TEST_F(DbStatsTest, ShowsTheDemoSchoolsFileSizeAndDates)
{
    const QString demo = scratch.file("Demo.mdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(BX_BUILD_DATA_DIR "/database/Demo.mdb"), demo));
    Default_Values.Default_Database = demo;
    ASSERT_TRUE(DB_Open_Database(demo));
    // SetUp() cleared Sys_Record, so a date past the zero date shows that the open filled it from
    // the file.
    ASSERT_GT(Sys_Record.Creation_Date, bx::zeroDate());

    frm_db_stats &screen = openScreen();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Database information"));
    EXPECT_EQ(value(screen, "lbl_dbfilename"), demo);
    EXPECT_EQ(value(screen, "lbl_filesize"), QString::number(QFileInfo(demo).size()));
    EXPECT_EQ(value(screen, "lbl_Created"), longDate(Sys_Record.Creation_Date));
    EXPECT_EQ(value(screen, "lbl_BU_date"), QString());   // never backed up: the zero date
    EXPECT_EQ(value(screen, "lbl_BU_file"), Sys_Record.Backup_Filename);
    for (const char *bold : {"lbl_dbfilename", "lbl_filesize", "lbl_Created", "lbl_BU_date"})
        EXPECT_TRUE(screen.label(bold)->widget()->font().bold()) << bold;
    EXPECT_FALSE(screen.label("lbl_BU_file")->widget()->font().bold());
    EXPECT_EQ(screen.menu("mnu_exit")->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(screen.menu("mnu_help")->text(), QStringLiteral("&Help"));
    driver->grab(screen, bx::test::screensDir());

    // Leaving by the menu must unload the screen, not just hide it; the reference held here may
    // not be used after this click.
    driver->click(screen, "mnu_exit");
    EXPECT_EQ(Screens::find<frm_db_stats>(), nullptr);
}

// The dates are those of the system row as read at the last open (an
// upgraded file's row holds a zero backup date and one blank as its file).
TEST_F(DbStatsTest, ShowsTheSystemRowAsReadAndABlankSizeForAMissingFile)
{
    // No database is opened in this test, so the values put into Sys_Record by hand are what the
    // screen finds.
    Default_Values.Default_Database = scratch.file("Gone.mdb");
    Sys_Record.Creation_Date = QDateTime(QDate(2024, 9, 2), QTime(0, 0), Qt::UTC);
    Sys_Record.Backup_Date = bx::zeroDate();
    Sys_Record.Backup_Filename = QStringLiteral(" ");
    frm_db_stats &screen = openScreen();
    EXPECT_EQ(value(screen, "lbl_filesize"), QString());
    EXPECT_EQ(value(screen, "lbl_Created"), longDate(Sys_Record.Creation_Date));
    EXPECT_EQ(value(screen, "lbl_BU_date"), QString());
    EXPECT_EQ(value(screen, "lbl_BU_file"), QStringLiteral(" "));

    // Each activation fills the labels afresh.
    Sys_Record.Backup_Date = QDateTime(QDate(2025, 1, 15), QTime(16, 30), Qt::UTC);
    Sys_Record.Backup_Filename = scratch.file("Backup.mdb");
    // Hiding keeps the screen object alive, so the same reference sees the backup date go from
    // empty to 15 January 2025.
    Screens::hide(screen);
    Screens::show(screen);
    TestDriver::settle();
    EXPECT_EQ(value(screen, "lbl_BU_date"), longDate(Sys_Record.Backup_Date));
    EXPECT_EQ(value(screen, "lbl_BU_file"), scratch.file("Backup.mdb"));
}

} // namespace
