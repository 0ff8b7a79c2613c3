/*
 * Base for tests that drive the reports screen against a private copy of the demo database. SetUp
 * first points the global settings at the fixture folders, then opens the copy, shows the main
 * menu and installs the replacements for the selection screen and the printer setup. A test then
 * calls openReports and reads the screen through the small helpers. TearDown takes the
 * replacements out again before it closes the database, because they are global and would outlast
 * the test.
 */
#pragma once
// The demo school opened as the program opens it, the report list, templates
// and scripts of tests/fixtures/reports, a scratch output folder, scripted
// message boxes, and stand-ins for the main menu and the selection screen.
#include "billing/reports/screen/ReportsScreen.h"
#include "database/DatabaseServices.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "reportengine/PreviewWindow.h"
#include "reportengine/ReportEngine.h"
#include "shell/Globals.h"
#include "shell/ScreenLoaders.h"
#include "shell/Selection.h"
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

// Lets GoogleTest print a QString as readable text in failure messages; inline, as a header may be
// included by several sources.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace reportstest {

using namespace bx::forms;

// Gives the reports screen a caller to return to. Its button has no handler here; openReports
// performs that step itself.
class frm_Main_Menu_StandIn : public Screen
{
public:
    frm_Main_Menu_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Main_Menu", .caption = "Main Menu", .width = 3000, .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CommandButton, .name = "cmd_Reports", .caption = "&Run Reports", .left = 120, .top = 120,
         .width = 1500, .height = 420},
    };
};

// Hides its caller while open, as the selection screen does, and remembers its caller code.
class frm_Report_Params_StandIn : public Screen
{
public:
    frm_Report_Params_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Report_Params", .caption = "Selection", .width = 3000,
                                        .height = 1500};
    // The hidden check box holds the caller code as its value, which starts at 2 and can be read
    // by a test.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CheckBox, .name = "chk_calling_screen_home", .caption = "called by", .left = 120, .top = 120,
         .width = 1500, .height = 300, .visible = false, .value = 2},
    };
};

class ReportsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        Log_File_Path = scratch.file("reports.log");
        Form_Back_Colour = 0x02C0FFC0;
        Run_Flags = {};
        Default_Values = {};
        Default_Values.Report_Format_Dir = bx::test::fixturePath("reports/formats");
        // Built from the folder set just above, so these two lines must keep their order.
        Default_Values.Report_List_File = Default_Values.Report_Format_Dir + "/zrepfmt.lst";
        Default_Values.Script_Dir = bx::test::fixturePath("reports/scripts");
        // Only the path is set; the folder itself is not created here.
        Default_Values.Report_Dir = scratch.file("out");
        // A fixed size keeps the layout independent of the real display; at 15 twips to the pixel
        // it is 640 by 480.
        Screen::setDisplaySizeTwips(QSize(9600, 7200));
        const QString path = scratch.file("Demo.mdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(BX_BUILD_DATA_DIR "/database/Demo.mdb"), path));
        // QFile::copy carries the permissions over, so a read-only source would give a copy that
        // cannot be written to.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(DB_Open_Database(path), bx::kTrue16);
        mainMenu.show();
        bx::screens::setStandIn("frm_Report_Params", [] { return &Screens::get<frm_Report_Params_StandIn>(); });
        // Counts the request and returns false without touching the printer, so no dialog opens.
        // The function captures this and must be removed before the fixture goes.
        frm_Reports::setPrinterSetup([this](QPrinter &, QWidget *) {
            ++printerSetups;
            return false;
        });
    }
    void TearDown() override
    {
        bx::screens::setStandIn("frm_Report_Params", nullptr);
        frm_Reports::setPrinterSetup(nullptr);
        // Checked while the database is still open, and with EXPECT, so that the cleanup below
        // runs even when it fails.
        EXPECT_EQ(Main_Workspace->transactionLevel(), 0) << "a transaction left open";
        DB_Close_Database();
        Log_File_Path.clear();
        // An empty size takes back the fixed one from SetUp.
        Screen::setDisplaySizeTwips(QSize());
    }

    // Opens the screen as the main menu's "&Run Reports" does.
    frm_Reports &openReports()
    {
        frm_Reports &screen = Screens::get<frm_Reports>();
        Screens::show(screen);
        TestDriver::settle();
        return screen;
    }

    static QStringList entries(ListBox &box)
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.list(i);
        return texts;
    }
    static QString status(frm_Reports &screen) { return screen.textBox("txt_Status")->text(); }
    // Number of invoices still waiting in the table; 0 once a run has taken them over and emptied
    // it.
    static int tmpInvoices() { return bx::test::firstValue("SELECT Count(*) FROM Tmp_Invoices;").toInt(); }

    bx::test::ScratchDir scratch;
    TestDriver driver;
    // Fetched while the fixture is constructed, so before SetUp has set any of the globals.
    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();
    // How often the printer setup was asked for in this test.
    int printerSetups = 0;
};

} // namespace reportstest
