#include "StartupTestSupport.h"

#include "shell/Selection.h"
#include "shell/startup/MainMenu.h"
#include "shell/startup/Startup.h"

#include <QAction>
#include <QApplication>
#include <QTest>

using namespace bx::forms;
using bx::test::StandIn;
using bx::test::StartupTest;

namespace {

// These are named arrays because a string literal cannot be a template argument. Each array gives
// a separate StandIn class with its own counters and hooks. The base fixture's TearDown removes
// these registrations by the same names, so a new name here needs adding there too.
inline constexpr char kDBChange[] = "frm_DBChange";
inline constexpr char kDBControl[] = "frm_DBControl";
inline constexpr char kFamily[] = "frm_Family";
inline constexpr char kReportParams[] = "frm_Report_Params";
inline constexpr char kInvoices[] = "frm_Invoices";
inline constexpr char kReceipts[] = "frm_Receipts";
inline constexpr char kExamRegister[] = "frm_ExamRegister";
using ChangeScreen = StandIn<kDBChange>;
using ControlScreen = StandIn<kDBControl>;
using FamilyScreen = StandIn<kFamily>;
using SelectionScreen = StandIn<kReportParams>;
using InvoicesScreen = StandIn<kInvoices>;
using ReceiptsScreen = StandIn<kReceipts>;
using ExamRegisterScreen = StandIn<kExamRegister>;

class MainMenuTest : public StartupTest
{
protected:
    void SetUp() override
    {
        // The base step comes first because it resets the globals; run afterwards, it would wipe
        // the title and the database name set below.
        StartupTest::SetUp();
        App_Title = QStringLiteral("Bursalix 2.2");
        // No test here creates this file. The path only gives the menu a name to show, and its
        // last part, Demo.mdb, is what the label should say.
        Default_Values.Default_Database = QStringLiteral("/home/office/bursalix32v2/database/Demo.mdb");
    }

    // Shows the menu and returns the loaded instance. The result of the lookup is dereferenced
    // unchecked, so the menu must have loaded. Globals that affect its first appearance, such as
    // the palette flag, have to be set before the call.
    frm_Main_Menu &showMenu()
    {
        Show_Main_Menu();
        TestDriver::settle();
        return *Screens::find<frm_Main_Menu>();
    }
    // Gives null when the menu is not loaded, which hooks that run during a shutdown have to allow
    // for.
    static frm_Main_Menu *menu() { return Screens::find<frm_Main_Menu>(); }

    // A modal stand-in that does `whatToDo` and closes again.
    template <class S>
    static void closesAfter(std::function<void()> whatToDo = nullptr)
    {
        // Registration clears the hooks, so it has to precede the assignment below.
        S::standIn();
        // The action is captured by copy because the hook is stored in a static member and runs
        // after this function has returned.
        S::onActivate = [whatToDo](S &screen) {
            EXPECT_FALSE(menu() && menu()->isVisible());   // the main menu stands aside meanwhile
            if (whatToDo)
                whatToDo();
            // Unloading comes last, so the globals are already changed when the menu returns to
            // view.
            Screens::unload(screen);
        };
    }

    void copyHelpFile()
    {
        // QFile::copy neither creates folders nor overwrites a file, so the folder is made first,
        // and a second call in the same test would fail the assertion.
        QDir().mkpath(appFolder);
        ASSERT_TRUE(QFile::copy(QStringLiteral(BX_DATA_DIR "/shipped/Bursalixhelp.html"),
                                appFolder + QStringLiteral("/Bursalixhelp.html")));
    }
};

TEST_F(MainMenuTest, LooksAsDesigned)
{
    frm_Main_Menu &main = showMenu();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("BURSALIX Main Menu"));
    EXPECT_EQ(main.label("lbl_Current_DB_Name")->caption(), QStringLiteral("Demo.mdb"));
    EXPECT_EQ(main.button("cmd_Init_Pupil_List")->caption(), frm_Main_Menu::kNotStoringCaption);
    EXPECT_EQ(main.frame("Frame4")->top(), 3330);   // where lbl_hold_position marks it
    EXPECT_EQ(main.button("cmd_Select_Parameters")->caption(), QStringLiteral("Report   &Selections"));
    EXPECT_EQ(main.button("cmd_Invoices")->caption(), QStringLiteral("Manua&l  Invoices"));
    EXPECT_EQ(main.backColour(), 0x02C0FFC0u);
    // The fixture's display is 9600 by 7200 twips, so the left edge is (9600 - 9456) / 2 = 72 and
    // the top is (7200 - 6312) / 2 = 444.
    EXPECT_EQ(main.twipsGeometry(), QRect(72, 444, 9456, 6312));   // centred
    EXPECT_EQ(main.menu("mnu_View_Log")->text(), QStringLiteral("&View Log"));
    EXPECT_EQ(main.menu("mnu_Help", 4)->text(), QStringLiteral("Windows &Help on Help"));
    EXPECT_EQ(Selection_Criteria.Current_Screen, &main);
    driver.grab(main, bx::test::screensDir());
}

// One display kind with the colours expected of the five frames: a palette value of -1 means a
// palette display and 0 means none.
struct FrameColours
{
    qint16 palette;
    quint32 frame1, frame2, frame3, frame4, frame5;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type. It makes a failing case readable in the report.
void PrintTo(const FrameColours &c, std::ostream *os) { *os << "palette " << c.palette; }

class MainMenuFrames : public MainMenuTest, public ::testing::WithParamInterface<FrameColours>
{
};

TEST_P(MainMenuFrames, TakeTheirColoursFromTheDisplay)
{
    const FrameColours &c = GetParam();
    // Set after SetUp has reset the flags and before the menu is shown, so that the menu already
    // finds it when it colours its frames.
    Run_Flags.Palette_Display = c.palette;
    frm_Main_Menu &main = showMenu();
    EXPECT_EQ(main.frame("Frame1")->backColour(), c.frame1);
    EXPECT_EQ(main.frame("Frame2")->backColour(), c.frame2);
    EXPECT_EQ(main.frame("Frame3")->backColour(), c.frame3);
    EXPECT_EQ(main.frame("Frame4")->backColour(), c.frame4);
    EXPECT_EQ(main.frame("Frame5")->backColour(), c.frame5);
}

INSTANTIATE_TEST_SUITE_P(Displays, MainMenuFrames,
                         ::testing::Values(FrameColours{-1, 0x00FF00FF, 0x0000FFFF, 0x00FF0000, 0x0000FF00, 0x00FFFF00},
                                           FrameColours{0, 0x02FFC0FF, 0x02C0FFFF, 0x02FFC0C0, 0x02008000,
                                                        0x02FFFFC0}));

// Follows one list through both directions of the toggle: 7 must vanish when collecting starts,
// and 12, added while it is on, must survive when it stops.
TEST_F(MainMenuTest, CollectingToggleEmptiesTheListOnlyWhenSwitchedOn)
{
    frm_Main_Menu &main = showMenu();
    // Without an entry to lose, the check for an empty list would pass even if the click cleared
    // nothing.
    Changed_Pupils.append(7);
    driver.click(main, "cmd_Init_Pupil_List");
    EXPECT_EQ(Run_Flags.Store_Changed_Pupils, -1);
    EXPECT_TRUE(Changed_Pupils.nothingChosen());
    EXPECT_EQ(main.button("cmd_Init_Pupil_List")->caption(), frm_Main_Menu::kStoringCaption);

    Glob_Add_Changed_Pupil(12);
    driver.click(main, "cmd_Init_Pupil_List");
    EXPECT_EQ(Run_Flags.Store_Changed_Pupils, 0);
    // Exactly 12 is expected: a remaining 7 would mean that switching on had not emptied the list,
    // and an empty list that switching off had.
    EXPECT_EQ(Changed_Pupils.chosen(), QList<qint32>{12});
    EXPECT_EQ(main.button("cmd_Init_Pupil_List")->caption(), frm_Main_Menu::kNotStoringCaption);

    // The caption follows the state whenever the main menu comes back.
    closesAfter<ChangeScreen>([] { Run_Flags.Store_Changed_Pupils = -1; });
    // The hook sets the flag without using the button, so the caption can only be right if the
    // menu reads the flag again on its return.
    driver.click(main, "mnu_Change_Database");
    EXPECT_EQ(main.button("cmd_Init_Pupil_List")->caption(), frm_Main_Menu::kStoringCaption);
}

TEST_F(MainMenuTest, ChangeDatabaseShowsTheNewFilesName)
{
    frm_Main_Menu &main = showMenu();
    closesAfter<ChangeScreen>([] { Default_Values.Default_Database = QStringLiteral("/srv/school/Other.mdb"); });
    driver.click(main, "mnu_Change_Database");
    EXPECT_EQ(ChangeScreen::activations, 1);
    EXPECT_TRUE(ChangeScreen::shownModally);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.label("lbl_Current_DB_Name")->caption(), QStringLiteral("Other.mdb"));
}

// A modal screen asks for the end by setting the quit flag to -1. The menu acts on it once that
// screen has closed, without the question that its exit button puts.
TEST_F(MainMenuTest, QuitAskedForByAModalScreenEndsTheProgramWithoutAQuestion)
{
    frm_Main_Menu &main = showMenu();
    closesAfter<ChangeScreen>([] { Run_Flags.Quit_Requested = -1; });
    driver.click(main, "mnu_Change_Database");
    EXPECT_TRUE(driver.messages().boxes().empty());
    // The menu itself has been unloaded by now, so the checks go through Screens and no longer
    // touch the reference.
    EXPECT_TRUE(Screens::loadedScreens().empty());
    EXPECT_TRUE(Screens::shuttingDown());
}

struct HandOver
{
    const char *button;
    bool invoices;
};
void PrintTo(const HandOver &c, std::ostream *os) { *os << c.button; }

class MainMenuHandOver : public MainMenuTest, public ::testing::WithParamInterface<HandOver>
{
};

TEST_P(MainMenuHandOver, StartsWithNoInvoiceAndNoFamily)
{
    InvoicesScreen::standIn();
    ReceiptsScreen::standIn();
    // The starting values differ from the expected -1, so the checks fail if the hook does not
    // run.
    qint32 invoice = 0, family = 0;
    Screen *opener = nullptr;
    // The selection is copied at the moment of activation, which shows that the menu had set it
    // before the opened screen could read it.
    const auto record = [&](Screen &) {
        invoice = Selection_Criteria.Sel_Invoice_id;
        family = Selection_Criteria.Sel_Family_id;
        opener = Selection_Criteria.Current_Screen;
    };
    InvoicesScreen::onActivate = record;
    ReceiptsScreen::onActivate = record;
    frm_Main_Menu &main = showMenu();
    // These leftovers are planted after the menu is shown, because showing it sets the current
    // screen itself. The values recorded later must therefore come from the click.
    Selection_Criteria.Sel_Invoice_id = 5;
    Selection_Criteria.Sel_Family_id = 9;
    Selection_Criteria.Current_Screen = nullptr;

    driver.click(main, QString::fromLatin1(GetParam().button));

    EXPECT_EQ((GetParam().invoices ? InvoicesScreen::activations : ReceiptsScreen::activations), 1);
    // Unlike the database screens, these two open without blocking the menu.
    EXPECT_EQ((GetParam().invoices ? InvoicesScreen::shownModally : ReceiptsScreen::shownModally), false);
    EXPECT_EQ(invoice, -1);
    EXPECT_EQ(family, -1);
    EXPECT_EQ(opener, &main);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MainMenuHandOver,
                         ::testing::Values(HandOver{"cmd_Invoices", true}, HandOver{"cmd_Receipts", false}));

TEST_F(MainMenuTest, SetsWhatTheScreensItOpensRelyOn)
{
    FamilyScreen::standIn();
    SelectionScreen::standIn();
    frm_Main_Menu &main = showMenu();

    driver.click(main, "cmd_Families");
    ASSERT_NE(Screens::find<FamilyScreen>(), nullptr);
    EXPECT_EQ(Screens::find<FamilyScreen>()->textBox("txt_Xfer_Id")->text(), QString());
    EXPECT_FALSE(FamilyScreen::shownModally);

    driver.click(main, "cmd_Select_Parameters");
    ASSERT_NE(Screens::find<SelectionScreen>(), nullptr);
    EXPECT_EQ(Screens::find<SelectionScreen>()->checkBox("chk_calling_screen_home")->value(), 1);
    EXPECT_FALSE(SelectionScreen::shownModally);
}

// Pairs a menu entry with the option button that it should have selected on the shared maintenance
// screen.
struct MaintenanceCase
{
    const char *menu;
    const char *option;
};
void PrintTo(const MaintenanceCase &c, std::ostream *os) { *os << c.menu; }

class MainMenuMaintenance : public MainMenuTest, public ::testing::WithParamInterface<MaintenanceCase>
{
};

TEST_P(MainMenuMaintenance, OpensTheMaintenanceScreenOnItsJob)
{
    const MaintenanceCase &c = GetParam();
    bool chosen = false;
    closesAfter<ControlScreen>();
    // Wraps the closing hook installed just above. The capture copies the old hook before the
    // assignment replaces it, and the option is read before that hook unloads the screen.
    ControlScreen::onActivate = [&, previous = ControlScreen::onActivate](ControlScreen &screen) {
        chosen = screen.optionButton(QString::fromLatin1(c.option))->value();
        previous(screen);
    };
    frm_Main_Menu &main = showMenu();
    driver.click(main, QString::fromLatin1(c.menu));
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(ControlScreen::shownModally);
    EXPECT_TRUE(main.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Jobs, MainMenuMaintenance,
                         ::testing::Values(MaintenanceCase{"mnu_Refresh_Database", "opt_refresh"},
                                           MaintenanceCase{"mnu_Repair_Database", "opt_repair"},
                                           MaintenanceCase{"mnu_Backup_Database", "opt_backup"},
                                           MaintenanceCase{"mnu_Upgrade_Database", "opt_Upgrade"}));

// The buttons and menu entries of screens that are not part of the program
// yet stay in place and do nothing.
TEST_F(MainMenuTest, ScreensNotInTheProgramYetAreLeftAlone)
{
    // A loader that returns null stands for a screen that cannot be opened. There are 20 names for
    // the 23 controls below, because four maintenance entries share frm_DBControl.
    const char *screens[] = {"frm_Pupil", "frm_Family", "frm_Pupil_Import", "frm_Teachers", "frm_Courses",
                             "frm_Register", "frm_Dates", "frm_Exam", "frm_ExamRegister", "frm_ExamTimes",
                             "frm_Standard_Text", "frm_Report_Params", "frm_Reports", "frm_Receipts",
                             "frm_Invoices", "frm_Auto_Invoice", "frm_Change_Defaults", "frm_DBChange",
                             "frm_DBControl", "frm_db_stats"};
    for (const char *name : screens)
        bx::screens::setStandIn(QString::fromLatin1(name), [] { return nullptr; });
    frm_Main_Menu &main = showMenu();
    for (const char *button : {"cmd_Pupils", "cmd_Families", "cmd_Import", "cmd_Teachers", "cmd_Courses",
                               "cmd_Reg_Course", "cmd_Dates", "cmd_Exam", "cmd_Exam_Register", "cmd_Exam_Times",
                               "cmd_Standard_Text", "cmd_Select_Parameters", "cmd_Reports", "cmd_Receipts",
                               "cmd_Invoices", "cmd_Auto_Invoice", "mnu_Change_Defaults", "mnu_Change_Database",
                               "mnu_Refresh_Database", "mnu_Repair_Database", "mnu_Backup_Database",
                               "mnu_Upgrade_Database", "mnu_Database_Statistics"}) {
        driver.click(main, QString::fromLatin1(button));
        EXPECT_TRUE(main.isVisible()) << button;
        // One loaded screen is the menu itself, so a click must neither load another nor close
        // this one.
        EXPECT_EQ(Screens::loadedScreens().size(), 1u) << button;
    }
    EXPECT_TRUE(driver.messages().boxes().empty());
    // The fixture's TearDown clears only some of these names, so the test removes its own
    // registrations.
    for (const char *name : screens)
        bx::screens::setStandIn(QString::fromLatin1(name), nullptr);
}

// "&View Log" and "Register for Acti&vities" share Alt+V: the menu entry has it.
TEST_F(MainMenuTest, AltVOpensTheLogAndTheButtonKeepsItsCaption)
{
    Log_File_Path = logFile();
    QFile log(logFile());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("21/12/2024 10:00:00 -- globals    : one line .\r\n");
    log.close();
    // Registered although the key must not open it: its activation count is the proof that Alt+V
    // went to the menu entry alone.
    closesAfter<ExamRegisterScreen>();
    frm_Main_Menu &main = showMenu();
    EXPECT_EQ(main.button("cmd_Exam_Register")->caption(), QStringLiteral("Register for Acti&vities"));

    QString modal;
    // The handler must be in place before the key press, since a modal screen has to be closed
    // from within its own showing.
    driver.whenModal([&](Screen &screen) {
        modal = screen.name();
        EXPECT_FALSE(main.isVisible());
        driver.click(screen, "mnu_exit");
    });
    // Qt delivers a shortcut only to the active window, so the menu is made active before the key
    // is sent.
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    QTest::keyClick(&main, Qt::Key_V, Qt::AltModifier);
    TestDriver::settle();
    EXPECT_EQ(modal, QStringLiteral("frm_auditlog"));
    EXPECT_EQ(ExamRegisterScreen::activations, 0);
    EXPECT_TRUE(main.isVisible());

    // The button itself still opens its screen, modally.
    driver.click(main, "cmd_Exam_Register");
    EXPECT_EQ(ExamRegisterScreen::activations, 1);
    EXPECT_TRUE(ExamRegisterScreen::shownModally);
}

TEST_F(MainMenuTest, AboutOpensModally)
{
    frm_Main_Menu &main = showMenu();
    // Stays empty if no modal screen appears, so the name check below also proves that one came.
    QString modal;
    driver.whenModal([&](Screen &screen) {
        modal = screen.name();
        driver.click(screen, "mnu_exit");
    });
    driver.click(main, "mnu_About");
    EXPECT_EQ(modal, QStringLiteral("frm_About"));
    EXPECT_TRUE(main.isVisible());
}

TEST_F(MainMenuTest, HelpMenuShowsItsSectionsAndExitClosesTheHelpEvenWhenStaying)
{
    // The help is read from the scratch application folder, which does not contain the file until
    // it is copied.
    copyHelpFile();
    frm_Main_Menu &main = showMenu();
    const auto &help = bx::platform::helpEngine();
    const struct { int item; const char *section; } items[] = {
        {1, "1000"}, {2, "1070"}, {3, ""}, {4, "help-on-help"}};
    for (const auto &item : items) {
        driver.click(main, "mnu_Help", item.item);
        EXPECT_NE(help.window(), nullptr) << item.item;
        EXPECT_EQ(help.currentSection(), QString::fromLatin1(item.section)) << item.item;
    }
    // Answering No keeps the program running, yet the help window must already be gone and its
    // flag back at 0.
    driver.messages().answer(ReplyNo);
    driver.click(main, "cmd_exit");
    EXPECT_EQ(help.window(), nullptr);
    EXPECT_EQ(Help_Open, 0);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(Screens::shuttingDown());
}

// No reply is scripted, because closing the window must lead straight to the shutdown, whereas the
// exit button asks first.
TEST_F(MainMenuTest, CloseBoxEndsTheProgramWithoutAsking)
{
    frm_Main_Menu &main = showMenu();
    main.close();
    TestDriver::settle();
    EXPECT_TRUE(driver.messages().boxes().empty());
    EXPECT_TRUE(Screens::loadedScreens().empty());
    EXPECT_TRUE(Screens::shuttingDown());
}

// After an invoice and money-received hand-over screens can be loaded and
// hidden; the shutdown unloads every one without showing the main menu again.
TEST_F(MainMenuTest, ExitUnloadsHiddenScreensWithoutShowingTheMainMenuAgain)
{
    InvoicesScreen::standIn();
    ReceiptsScreen::standIn();
    ControlScreen::standIn();
    frm_Main_Menu &main = showMenu();
    int unloads = 0;
    bool menuActivatedAgain = false;
    const auto unload = [&](auto &) {
        ++unloads;
        // The menu may already be unloaded when a hook runs, so the order of unloading does not
        // matter here.
        if (menu()) {
            Screens::show(*menu());   // as a screen's unload shows the main menu again
            // An activation would have shown the database named now.
            menuActivatedAgain = menuActivatedAgain
                                 || menu()->label("lbl_Current_DB_Name")->caption() != QStringLiteral("Demo.mdb");
        }
    };
    InvoicesScreen::onUnload = unload;
    ReceiptsScreen::onUnload = unload;
    ControlScreen::onUnload = unload;
    // Getting a screen loads it without showing it, which produces the hidden screens this test
    // needs.
    Screens::get<InvoicesScreen>();
    Screens::get<ReceiptsScreen>();
    Screens::get<ControlScreen>();

    // Changed only after the menu has shown Demo.mdb. Any later activation would put Changed.mdb
    // in the label, and the unload hooks look for exactly that difference.
    Default_Values.Default_Database = QStringLiteral("/srv/school/Changed.mdb");
    driver.messages().answer(ReplyYes);
    driver.click(main, "cmd_exit");

    EXPECT_EQ(driver.messages().boxes().size(), 1u);   // the question, and nothing more
    EXPECT_EQ(unloads, 3);
    EXPECT_FALSE(menuActivatedAgain);
    EXPECT_TRUE(Screens::loadedScreens().empty());
}

} // namespace
