#pragma once
// The small school of tests/fixtures/records/school.sql on a database made by
// the program's own schema creation, opened as the program opens it, with a
// log file and scripted message boxes, and stand-ins for the screens that
// open the record screens.
#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "support/SchoolFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace recordstest {

using namespace bx::forms;

// Stands for the main menu and the pupil screen: the record screens hide and show them by name.
inline constexpr ControlSpec kMainMenuButton = bx::test::mainMenuButton("cmd_Families", "&Families");
using frm_Main_Menu_StandIn = bx::test::MainMenuStandIn<kMainMenuButton>;

class frm_Pupil_StandIn : public Screen
{
public:
    frm_Pupil_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Pupil", .caption = "Pupil Details", .width = 3000, .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::TextBox, .name = "txt_Family_id", .left = 120, .top = 120, .width = 1500, .height = 315},
    };
};

class RecordsTest : public bx::test::SchoolScreenTest
{
protected:
    static void SetUpTestSuite() { makeSchool("records/school.sql"); }

    void SetUp() override
    {
        openSchool("records.log");
        mainMenu.show();
    }

    void TearDown() override { closeSchool(); }

    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();
};

} // namespace recordstest
