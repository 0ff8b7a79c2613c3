/*
 * Runs the whole start-up against prepared settings and follows it to one of two ends: the main
 * menu on view with a database open, or every screen unloaded. A test first prepares the settings,
 * databases and hooks and queues the replies, because Start_Up shows its boxes before it returns;
 * afterwards it checks the boxes, the globals and the files. Tests that call Start_Up use the
 * StartUpTest fixture, which allows one such run per process. The library, palette and splash
 * checks use the plain StartupTest base and have no such limit.
 */
#include "StartupTestSupport.h"

#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "forms/MessageBox.h"
#include "platform/AppInfo.h"
#include "shell/startup/MainMenu.h"
#include "shell/startup/Splash.h"
#include "shell/startup/Startup.h"

using namespace bx::forms;
using bx::test::StandIn;
using bx::test::StartupTest;
using bx::test::WatchedMessages;

namespace {

inline constexpr char kDBChange[] = "frm_DBChange";
using ChangeScreen = StandIn<kDBChange>;

const QString kTitle = QStringLiteral("Bursalix 2.2");
// Compared character for character, including the blank before the line break.
const QString kRefusal = QStringLiteral("Cannot run more than one instance of this program. \r\nEnding this instance.");
const QString kNoDatabase = QStringLiteral("A database is needed but has not been given, so shutting down");

// Answers every box of a set-up step with its default, outside the test's script.
class AnswerAll : public MessageService
{
public:
    // Puts itself in place of the current message service for as long as it lives. The service
    // passed in is the one put back, so it must outlive this object.
    explicit AnswerAll(MessageService &restore) : m_restore(restore) { setMessageService(this); }
    ~AnswerAll() override { setMessageService(&m_restore); }
    // The lowest three bits of a style select the buttons: 36 & 7 leaves 4, a Yes/No box, while 16
    // & 7 leaves 0, a plain OK box.
    int show(const QString &, int style, const QString &) override { return (style & 7) == MsgYesNo ? ReplyYes : ReplyOk; }

private:
    MessageService &m_restore;
};

// Differs from its base StartupTest by one capital letter. It adds the recorded message boxes and
// the limit of one start-up per process.
class StartUpTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // The single-instance lock belongs to the process, so each start-up
        // needs a process of its own, as ctest gives every test.
        static bool startedBefore = false;
        // When several tests share a process, the first one runs and later ones are skipped in
        // SetUp, before their bodies start.
        if (startedBefore)
            GTEST_SKIP() << "start-up runs once per process: run the tests through ctest";
        startedBefore = true;
    }

    // A database of the current schema, made before start-up runs.
    QString makeDatabase(const QString &name)
    {
        const QString path = scratch.file(name);
        // Boxes raised while the database is made go to this object, so they neither use up
        // scripted replies nor count in the test's box totals. The test's own service returns when
        // the function ends.
        AnswerAll quiet(messages);
        // The workspace has to be open before a database can be created in it.
        DB_Open_Workspace();
        EXPECT_EQ(DB_Create_Database(path), -1);
        // Clears what the preparation left behind, so that start-up begins without a workspace and
        // with fresh flags. Call this function before setting any run flag, since it resets them
        // all.
        Main_Workspace = nullptr;
        Run_Flags = Run_Flags_Record();
        return path;
    }

    static bool anyScreenLoaded() { return !Screens::loadedScreens().empty(); }
    // Gives null when the menu is not loaded, so tests assert on it before using it.
    static frm_Main_Menu *mainMenu() { return Screens::find<frm_Main_Menu>(); }

    // The start-up tests script and read this object. It also notes which screens were visible at
    // each box, so a test can tell what a message appeared over.
    WatchedMessages messages;
};

TEST_F(StartUpTest, SecondInstanceIsRefusedOverTheSplashWithoutTouchingSettings)
{
    // Plays the first instance by holding the lock in the scratch runtime folder until the test
    // ends.
    bx::platform::InstanceLock other(bx::platform::runtimeFolder());
    ASSERT_TRUE(other.tryAcquire());
    messages.answer(ReplyOk);

    Start_Up();

    // Stops the test if the box is missing, since the lines below index into the list.
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, kRefusal);
    EXPECT_EQ(messages.boxes()[0].style, 16);
    EXPECT_EQ(messages.boxes()[0].title, kTitle);
    EXPECT_EQ(messages.screensOnView[0], QStringList{QStringLiteral("frm_Startup")});
    EXPECT_FALSE(anyScreenLoaded());
    EXPECT_TRUE(Screens::shuttingDown());
    // Neither the settings file nor the application folder may exist, which shows that the refusal
    // comes before anything is written.
    EXPECT_FALSE(QFile::exists(settingsFile));
    EXPECT_FALSE(QFile::exists(appFolder));
}

TEST_F(StartUpTest, ShellLibraryThatDoesNotLoadEndsStartUp)
{
    // A loader result of 0 is one of the failure codes; the parameterised cases further down go
    // through the others.
    bx::platform::setLibraryLoader([](const QString &) { return 0; });
    messages.answer(ReplyOk);

    Start_Up();

    ASSERT_EQ(messages.boxes().size(), 1u);
    // Start-up puts its own words before the text from Check_Library, which begins with the
    // library name and "Error. " and goes on with the reason for code 0.
    EXPECT_EQ(messages.boxes()[0].text,
              QStringLiteral("Error in library file shell32.dll Error. 0: System is out of memory, executable file "
                             "is corrupt or relocations are invalid"));
    EXPECT_EQ(messages.boxes()[0].style, 16);
    EXPECT_FALSE(anyScreenLoaded());
    EXPECT_FALSE(QFile::exists(settingsFile));
}

TEST_F(StartUpTest, FirstRunAnsweredNoEndsAfterTheQuestion)
{
    messages.answer(ReplyNo);

    Start_Up();

    // No further box may follow: after the answer No, start-up must not go on to report a missing
    // database.
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Could not open the Registry, section for bursalix32v2\r\n"
                                                       "Is this the first time that you have run this program?"));
    EXPECT_EQ(messages.boxes()[0].style, 36);
    EXPECT_EQ(Run_Flags.Quit_Requested, -1);
    EXPECT_FALSE(anyScreenLoaded());
    EXPECT_EQ(bx::platform::readSetting(QStringLiteral("$DF")), QString());
}

// A fresh machine: the defaults go below the application folder, seeded from
// the shipped data, and the demo school opens when it has been shipped.
TEST_F(StartUpTest, FirstRunAnsweredYesWritesTheDefaultsAndCarriesOn)
{
    const QString demo = appFolder + QStringLiteral("/database/Demo.mdb");
    // The demo database may be absent from a build, so its presence decides both how many replies
    // are queued and which ending is expected.
    const bool demoShipped = QFile::exists(QStringLiteral(BX_BUILD_DATA_DIR "/database/Demo.mdb"));
    // Replies are used in the order they are queued, so these lines have to follow the order of
    // the boxes.
    messages.answer(ReplyYes);   // the first run
    messages.answer(ReplyOk);    // the default database set
    if (!demoShipped)
        messages.answer(ReplyOk);   // no database

    Start_Up();

    // At least two boxes are needed before indexing. Without the demo database there is a third,
    // which is checked in the else branch.
    ASSERT_GE(messages.boxes().size(), 2u);
    EXPECT_EQ(messages.boxes()[0].style, 36);
    EXPECT_EQ(messages.boxes()[1].text, QStringLiteral("The default database has been changed to ") + demo);
    EXPECT_EQ(bx::platform::readSetting(QStringLiteral("$DF")), demo);
    EXPECT_EQ(bx::platform::readSetting(QStringLiteral("$LF")), appFolder + QStringLiteral("/bursalix32v2.log"));
    EXPECT_EQ(Log_File_Path, appFolder + QStringLiteral("/bursalix32v2.log"));
    EXPECT_TRUE(QFile::exists(appFolder + QStringLiteral("/Bursalixhelp.html")));
    // Reported before the log was known: shown, not logged.
    QFile log(Log_File_Path);
    // Passes if the log is absent or cannot be opened as well as when it lacks the text, because
    // nothing may have been logged yet.
    EXPECT_FALSE(log.exists() && log.open(QIODevice::ReadOnly)
                 && log.readAll().contains("The default database has been changed"));

    if (demoShipped) {
        ASSERT_NE(mainMenu(), nullptr);
        EXPECT_TRUE(mainMenu()->isVisible());
        EXPECT_EQ(Database_Path, demo);
    } else {
        ASSERT_EQ(messages.boxes().size(), 3u);
        EXPECT_EQ(messages.boxes()[2].text, kNoDatabase);
        EXPECT_FALSE(anyScreenLoaded());
    }
}

TEST_F(StartUpTest, DefaultDatabaseOpensAndTheMainMenuTakesOverFromTheSplash)
{
    // Made before the settings are written because they need its path, and before start-up because
    // making it resets the flags.
    const QString path = makeDatabase(QStringLiteral("School.mdb"));
    writeSettings(path);
    // Overrides the fixture's default of false, so the palette flag has to turn from 0 to -1.
    bx::platform::setPaletteTest([] { return true; });

    Start_Up();

    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(App_Title, kTitle);
    EXPECT_EQ(Log_File_Path, logFile());
    EXPECT_EQ(Run_Flags.Palette_Display, -1);
    EXPECT_EQ(Database_Path, path);
    ASSERT_NE(mainMenu(), nullptr);
    EXPECT_TRUE(mainMenu()->isVisible());
    // The splash must be unloaded and not just hidden, or it would still count as a loaded screen.
    EXPECT_EQ(Screens::find<frm_Startup>(), nullptr);
    EXPECT_EQ(mainMenu()->label("lbl_Current_DB_Name")->caption(), QStringLiteral("School.mdb"));
    EXPECT_EQ(Selection_Criteria.Current_Screen, mainMenu());

    // "E&xit" answered No: everything stays as it was.
    messages.answer(ReplyNo);
    driver.click(*mainMenu(), "cmd_exit");
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Have you finished working with BURSALIX?"));
    EXPECT_EQ(messages.boxes()[0].style, 36);
    EXPECT_EQ(messages.boxes()[0].title, kTitle);
    ASSERT_NE(mainMenu(), nullptr);
    EXPECT_TRUE(mainMenu()->isVisible());
    EXPECT_EQ(Database_Path, path);

    // Answered Yes: every screen, the database and the workspace closed.
    messages.answer(ReplyYes);
    driver.click(*mainMenu(), "cmd_exit");
    // The total counts both questions, so the shutdown itself added no box.
    EXPECT_EQ(messages.boxes().size(), 2u);
    EXPECT_FALSE(anyScreenLoaded());
    EXPECT_TRUE(Screens::shuttingDown());
    EXPECT_EQ(Database_Path, QString());
    EXPECT_EQ(Main_Workspace, nullptr);
    // With the shutdown already under way, the event loop must return at once; if it waited for
    // events, the test would hang here.
    EXPECT_EQ(Screens::exec(), 0);   // the program ends at once
}

TEST_F(StartUpTest, EmptyDefaultDatabaseGoesStraightToTheChangeScreenWithTheSplashOutOfTheWay)
{
    const QString chosen = makeDatabase(QStringLiteral("Chosen.mdb"));
    writeSettings(QString());
    ChangeScreen::standIn();
    // Starts as true, so the check below fails if the hook is not run.
    bool splashOnView = true;
    ChangeScreen::onActivate = [&](ChangeScreen &change) {
        splashOnView = Screens::find<frm_Startup>() && Screens::find<frm_Startup>()->isVisible();
        // Does the user's work by opening a database before the screen closes, because start-up
        // goes on according to whether one is open. The result -1 means success.
        EXPECT_EQ(DB_Open_Database(chosen), -1);
        Screens::unload(change);
    };

    Start_Up();

    EXPECT_EQ(ChangeScreen::activations, 1);
    EXPECT_TRUE(ChangeScreen::shownModally);
    EXPECT_FALSE(splashOnView);
    EXPECT_TRUE(messages.boxes().empty());
    ASSERT_NE(mainMenu(), nullptr);
    EXPECT_TRUE(mainMenu()->isVisible());
    EXPECT_EQ(Screens::find<frm_Startup>(), nullptr);
    EXPECT_EQ(Database_Path, chosen);
}

TEST_F(StartUpTest, RefusedDefaultDatabaseLeadsToTheChangeScreen)
{
    // The file exists but holds plain text, so the open itself fails and reports it. A missing
    // file, as in the next test, leads to the change screen without that report.
    const QString notADatabase = scratch.file("Notes.mdb");
    QFile notes(notADatabase);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a database\r\n");
    // Closing writes the buffered text to disk before start-up tries to open the file.
    notes.close();
    const QString chosen = makeDatabase(QStringLiteral("Chosen.mdb"));
    writeSettings(notADatabase);
    ChangeScreen::standIn();
    ChangeScreen::onActivate = [&](ChangeScreen &change) {
        DB_Open_Database(chosen);
        Screens::unload(change);
    };
    messages.answer(ReplyOk);   // the open's own report

    Start_Up();

    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_TRUE(messages.boxes()[0].text.startsWith(QStringLiteral("Could not open the database")));
    EXPECT_EQ(messages.screensOnView[0], QStringList{QStringLiteral("frm_Startup")});   // the box above it
    EXPECT_EQ(ChangeScreen::activations, 1);
    ASSERT_NE(mainMenu(), nullptr);
    EXPECT_EQ(Database_Path, chosen);
    // The report came after the log was set.
    EXPECT_TRUE(logText().contains(QStringLiteral("Could not open the database")));
}

TEST_F(StartUpTest, LeavingTheChangeScreenWithoutADatabaseEndsTheProgram)
{
    // No such file is created, so start-up has nothing to open and turns to the change screen.
    writeSettings(scratch.file("Missing.mdb"));
    ChangeScreen::standIn();
    // Closes without opening anything, which leaves start-up with no database and no further
    // choice to offer.
    ChangeScreen::onActivate = [](ChangeScreen &change) { Screens::unload(change); };
    messages.answer(ReplyOk);

    Start_Up();

    EXPECT_EQ(ChangeScreen::activations, 1);
    // The single box is the final message; the missing default file gets no report of its own.
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, kNoDatabase);
    EXPECT_EQ(messages.boxes()[0].style, 16);
    EXPECT_EQ(Run_Flags.Quit_Requested, -1);
    EXPECT_FALSE(anyScreenLoaded());
    EXPECT_EQ(Main_Workspace, nullptr);
    // The messages of start-up are shown only.
    EXPECT_FALSE(logText().contains(QStringLiteral("shutting down")));
}

// The real change screen: quitting it without a database ends the program.
TEST_F(StartUpTest, LeavingTheRealChangeScreenWithoutADatabaseEndsTheProgram)
{
    writeSettings(scratch.file("Missing.mdb"));
    bool changeScreenShown = false;
    driver.whenModal([&](bx::forms::Screen &screen) {
        changeScreenShown = screen.name() == QLatin1String("frm_DBChange");
        driver.click(screen, "mnu_Exit");
    });
    messages.answer(ReplyYes);   // "... Do you wish to quit from Bursalix"
    messages.answer(ReplyOk);    // the no-database message

    Start_Up();

    EXPECT_TRUE(changeScreenShown);
    // Two boxes are expected: the change screen's question, then the message that ends the
    // program.
    ASSERT_EQ(messages.boxes().size(), 2u);
    EXPECT_EQ(messages.boxes()[1].text, kNoDatabase);
    EXPECT_FALSE(anyScreenLoaded());
}

// A loader result with the text that should follow "shell32.dll Error. " in the message.
struct LibraryCase
{
    int code;
    const char *reason;
};
void PrintTo(const LibraryCase &c, std::ostream *os) { *os << c.code; }

class CheckLibrary : public StartupTest, public ::testing::WithParamInterface<LibraryCase>
{
};

TEST_P(CheckLibrary, SaysWhyTheLibraryDidNotLoad)
{
    const LibraryCase &c = GetParam();
    // The code is captured by value because the loader is stored outside the test body.
    bx::platform::setLibraryLoader([code = c.code](const QString &) { return code; });
    QString message = QStringLiteral("untouched");
    EXPECT_EQ(Check_Library(QStringLiteral("shell32.dll"), message), 0);
    EXPECT_EQ(message, QStringLiteral("shell32.dll Error. ") + QString::fromUtf8(c.reason));
}

// Code 32 is the highest failure tried, and the next test shows that 33 counts as loaded. Codes
// such as 7, which have no text of their own, fall back to a general sentence ending in the
// number. The trailing blanks for 5 and 10 belong to the expected text.
INSTANTIATE_TEST_SUITE_P(
    Codes, CheckLibrary,
    ::testing::Values(
        LibraryCase{0, "0: System is out of memory, executable file is corrupt or relocations are invalid"},
        LibraryCase{2, "2: File not found"}, LibraryCase{3, "3: Path not found"},
        LibraryCase{5, "5: Sharing or network protection error on file "}, LibraryCase{8, "8: Insufficient Memory"},
        LibraryCase{10, "10: Incorrect Windows Version of file "},
        LibraryCase{12, "12: File was designed for a different operating system"},
        LibraryCase{13, "13: File was designed for MS Dos 4.0"},
        LibraryCase{15, "15: File was designed for an earlier version of Windows"},
        LibraryCase{20, "20: File or one called by it is corrupt"},
        LibraryCase{21, "21: File requires Windows 32-bit extensions."},
        // two blanks after the point of " Error. "
        LibraryCase{7, " The reason it would not load is unclear. Error Number: 7"},
        LibraryCase{32, " The reason it would not load is unclear. Error Number: 32"}));

TEST_F(StartupTest, LibraryThatLoadsLeavesTheMessageAlone)
{
    // Just above the last failing code, 32, so this pins the boundary from the other side.
    bx::platform::setLibraryLoader([](const QString &) { return 33; });
    QString message = QStringLiteral("untouched");
    EXPECT_EQ(Check_Library(QStringLiteral("shell32.dll"), message), -1);
    EXPECT_EQ(message, QStringLiteral("untouched"));
    // The check of all libraries goes through the same replaced loader, so it succeeds too.
    EXPECT_EQ(Check_Libraries(), -1);
}

TEST_F(StartupTest, PaletteTestGivesTheProgramsTruthValues)
{
    // The test function returns a C++ bool, while the program's flags use -1 for true and 0 for
    // false; the conversion is what is checked.
    bx::platform::setPaletteTest([] { return true; });
    EXPECT_EQ(Has_Palette_Display(), -1);
    bx::platform::setPaletteTest([] { return false; });
    EXPECT_EQ(Has_Palette_Display(), 0);
}

TEST_F(StartupTest, SplashLooksAsDesigned)
{
    // Neither scaled nor centred, whatever the display.
    Screen::setDisplaySizeTwips(QSize(19200, 14400));
    // Created while the display is set to twice the usual size. Scaling or centring would change
    // the position or the size of 5460 by 1440, so the exact rectangle rules out both.
    frm_Startup &splash = Screens::get<frm_Startup>();
    EXPECT_EQ(splash.twipsGeometry(), QRect(1296, 1692, 5460, 1440));
    // Back to the fixture's usual size before the splash is shown and its picture is taken.
    Screen::setDisplaySizeTwips(QSize(9600, 7200));
    Screens::show(splash);
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Startup"));
    EXPECT_EQ(splash.label("Label1")->caption(), QStringLiteral("Starting up"));
    EXPECT_EQ(splash.label("Label2")->caption(), QStringLiteral("Bursalix"));   // the title alone
    EXPECT_EQ(splash.backColour(), 0x02FFFFC0u);
    driver.grab(splash, bx::test::screensDir());
}

// The help file has a short section for every screen's help context.
TEST(HelpFile, HasASectionForEveryContextId)
{
    // Reads the shipped file directly, so this test needs neither the fixture nor a copy in the
    // scratch folder.
    const QStringList sections = bx::platform::helpSections(QStringLiteral(BX_DATA_DIR "/shipped/Bursalixhelp.html"));
    // A new help context number used by a screen has to be added here as well as to the help file;
    // on failure the message names the number that is absent.
    for (int id : {1000, 1010, 1020, 1030, 1040, 1050, 1070, 1080, 1090, 1110, 1210, 1220, 1230, 1240, 1250, 1260,
                   1270, 1280, 1290, 1300, 1310, 1320, 1330, 1340, 1360, 1370})
        EXPECT_TRUE(sections.contains(QString::number(id))) << id;
    EXPECT_TRUE(sections.contains(QStringLiteral("help-on-help")));
    // Named as the program names its help file, with the extension of its format.
    EXPECT_EQ(QFileInfo(bx::platform::helpFilePath()).fileName(), QStringLiteral("Bursalixhelp.html"));
}

} // namespace
