/*
 * Checks that the Help command of three database screens leads to the right section of the shipped
 * help file. SetUp() puts that file where the program looks for it, and helpOf() shows one screen,
 * clicks its help item and reports the section reached.
 */
#include "DbScreensFixture.h"

#include "database/screens/DBChange.h"
#include "database/screens/DBControl.h"
#include "database/screens/DbStats.h"
#include "platform/Help.h"
#include "shell/ScreenHelpers.h"

using namespace bx::forms;

namespace {

class DbScreensHelp : public DbScreensTest
{
protected:
    void SetUp() override
    {
        DbScreensTest::SetUp();
        // QFile::copy makes no folders, so the application folder has to exist first.
        ASSERT_TRUE(QDir().mkpath(scratch.file("app")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BX_DATA_DIR "/shipped/Bursalixhelp.html"), bx::platform::helpFilePath()));
    }

    // The help section that the screen's Help menu opens.
    template <class S>
    QString helpOf(const char *menu)
    {
        S &screen = Screens::get<S>();
        Screens::show(screen);
        TestDriver::settle();
        driver->click(screen, menu);
        // Read while the help window is still open, before the next call closes it.
        const QString section = bx::platform::helpEngine().currentSection();
        Show_Help(screen, 2, 0);   // closes the help window again
        Screens::unload(screen);
        return section;
    }
};

TEST_F(DbScreensHelp, EachScreenOpensItsOwnHelpSection)
{
    EXPECT_EQ(helpOf<frm_DBChange>("cmd_Help"), QStringLiteral("1020"));
    EXPECT_EQ(helpOf<frm_DBControl>("cmd_Help"), QStringLiteral("1030"));
    EXPECT_EQ(helpOf<frm_db_stats>("mnu_help"), QStringLiteral("1040"));
}

} // namespace
