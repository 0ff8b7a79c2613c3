/*
 * Opens the About screen and checks its texts, its help section, its exit and its looks. The
 * screen is not modal, so openAbout returns it while it is up and the tests read its labels and
 * click its menus directly. Expected values come from appInfo and from scratch paths that stand in
 * for the real settings and application folder.
 */
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "platform/AppInfo.h"
#include "platform/ApplicationFolder.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/screens/About.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace bx::forms;

namespace {

class AboutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Screen::setDisplaySizeTwips(QSize(9600, 7200));   // as designed: unscaled
        App_Title = QStringLiteral("Bursalix 2.2");
    }
    void TearDown() override
    {
        // The help engine is shared and outlasts a test, so a window left open here would still be
        // there for the next one.
        bx::platform::helpEngine().call(nullptr, QString(), bx::platform::HelpEngine::Quit, 0);
        Help_Open = 0;
    }

    frm_About &openAbout()
    {
        frm_About &about = Screens::get<frm_About>();
        Screens::show(about);
        TestDriver::settle();
        return about;
    }

    static QString value(frm_About &about, const char *name) { return about.label(name)->caption(); }

    // Has to be declared before settings, whose initialiser already asks it for paths; members are
    // built in the order they are declared.
    bx::test::ScratchDir scratch;
    bx::test::ScratchSettings settings{scratch.file("settings.conf"), scratch.file("app")};
    TestDriver driver;
};

TEST_F(AboutTest, ShowsWhatTheProgramIsAndWhereItKeepsItsThings)
{
    frm_About &about = openAbout();
    const bx::platform::AppInfo &app = bx::platform::appInfo();
    EXPECT_EQ(value(about, "lbl_App_Name"), QStringLiteral("Bursalix"));
    EXPECT_EQ(value(about, "lbl_company_name"), app.companyName);
    EXPECT_EQ(value(about, "lbl_copyright"), app.legalCopyright);
    EXPECT_EQ(value(about, "lbl_comments"), app.comments);
    EXPECT_EQ(value(about, "lbl_trademarks"), app.legalTrademarks);
    // The trademarks label is filled although it is hidden, along with Label6.
    EXPECT_FALSE(about.label("lbl_trademarks")->visible());
    EXPECT_FALSE(about.label("Label6")->visible());

    // Three numbers, each without leading zeros.
    const QString revision = value(about, "lbl_app_revision");
    EXPECT_EQ(revision, QStringLiteral("%1.%2.%3").arg(app.major).arg(app.minor).arg(app.revision));
    // A lone 0 passes but a padded number does not: "2.0.15" matches, "2.05.1" fails.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(0|[1-9][0-9]*)(\\.(0|[1-9][0-9]*)){2}$")).match(revision).hasMatch());

    // Where the settings and the help really are on this system.
    EXPECT_TRUE(value(about, "lbl_ini_file").startsWith(scratch.file("settings.conf")));
    EXPECT_TRUE(value(about, "lbl_ini_file").contains(QStringLiteral("Startup")));
    EXPECT_EQ(value(about, "lbl_helpfile"), scratch.file("app/Bursalixhelp.html"));
    EXPECT_TRUE(driver.messages().boxes().empty());
}

TEST_F(AboutTest, HelpShowsTheAboutSectionOfTheShippedHelpFile)
{
    // SetUp does not make this folder, and QFile::copy creates no missing folders.
    QDir().mkpath(scratch.file("app"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BX_DATA_DIR "/shipped/Bursalixhelp.html"),
                            scratch.file("app/Bursalixhelp.html")));
    frm_About &about = openAbout();
    driver.click(about, "mnu_Help");
    ASSERT_NE(bx::platform::helpEngine().window(), nullptr);
    EXPECT_EQ(bx::platform::helpEngine().currentSection(), QStringLiteral("1080"));
}

TEST_F(AboutTest, ExitUnloadsItAndChangesNothing)
{
    frm_About &about = openAbout();
    driver.click(about, "mnu_exit");
    EXPECT_FALSE(Screens::isLoaded(about));
    // The settings file never existed in this test, so finding one would mean that merely viewing
    // the screen had written settings.
    EXPECT_FALSE(QFile::exists(scratch.file("settings.conf")));
}

TEST_F(AboutTest, LooksAsDesigned)
{
    frm_About &about = openAbout();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.backColour(), 0x02C0FFC0u);
    // Half of what the display leaves over: (9600 - 9480) / 2 = 60 across and (7200 - 5172) / 2 =
    // 1014 down.
    EXPECT_EQ(about.twipsGeometry(), QRect(60, 1014, 9480, 5172));   // centred
    EXPECT_EQ(about.label("Label7")->caption(), QStringLiteral("Ini File :"));
    EXPECT_EQ(about.label("Label8")->caption(), QStringLiteral("Help File :"));
    driver.grab(about, bx::test::screensDir());
}

} // namespace
