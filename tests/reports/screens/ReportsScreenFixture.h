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
#include "support/SchoolFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace reportstest {

using namespace bx::forms;

inline constexpr ControlSpec kMainMenuButton = bx::test::mainMenuButton("cmd_Reports", "&Run Reports");
using frm_Main_Menu_StandIn = bx::test::MainMenuStandIn<kMainMenuButton>;

// Hides its caller while open, as the selection screen does, and remembers its caller code.
class frm_Report_Params_StandIn : public Screen
{
public:
    frm_Report_Params_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Report_Params", .caption = "Selection", .width = 3000,
                                        .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CheckBox, .name = "chk_calling_screen_home", .caption = "called by", .left = 120, .top = 120,
         .width = 1500, .height = 300, .visible = false, .value = 2},
    };
};

// The demo school stands in for a suite's own: each test opens a copy of it.
class ReportsScreenTest : public bx::test::SchoolScreenTest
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
        Default_Values.Report_List_File = Default_Values.Report_Format_Dir + "/zrepfmt.lst";
        Default_Values.Script_Dir = bx::test::fixturePath("reports/scripts");
        Default_Values.Report_Dir = scratch.file("out");
        Screen::setDisplaySizeTwips(QSize(9600, 7200));
        const QString path = scratch.file("Demo.mdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(BX_BUILD_DATA_DIR "/database/Demo.mdb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(DB_Open_Database(path), bx::kTrue16);
        mainMenu.show();
        bx::screens::setStandIn("frm_Report_Params", [] { return &Screens::get<frm_Report_Params_StandIn>(); });
        frm_Reports::setPrinterSetup([this](QPrinter &, QWidget *) {
            ++printerSetups;
            return false;
        });
    }
    void TearDown() override
    {
        bx::screens::setStandIn("frm_Report_Params", nullptr);
        frm_Reports::setPrinterSetup(nullptr);
        closeSchool();
        Screen::setDisplaySizeTwips(QSize());
    }

    // Opens the screen as the main menu's "&Run Reports" does.
    frm_Reports &openReports() { return openFromMainMenu<frm_Reports>(); }

    static int tmpInvoices() { return count("Tmp_Invoices"); }

    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();
    int printerSetups = 0;
};

} // namespace reportstest
