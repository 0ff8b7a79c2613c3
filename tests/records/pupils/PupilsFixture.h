#pragma once
// The small school of tests/fixtures/pupils/school.sql on a database made by
// the program's own schema creation and opened as the program opens it, with
// a log file, scripted message boxes, a day-first locale and a stand-in for
// the main menu, which the pupil screen hides and shows by name.
#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "records/FamilyScreen.h"
#include "records/RecordPattern.h"
#include "records/pupils/PupilScreen.h"
#include "shell/Globals.h"
#include "support/SchoolFixture.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>

namespace pupilstest {

using namespace bx::forms;

inline constexpr ControlSpec kMainMenuButton = bx::test::mainMenuButton("cmd_Pupils", "&Pupils");
using frm_Main_Menu_StandIn = bx::test::MainMenuStandIn<kMainMenuButton>;

class PupilsTest : public bx::test::SchoolScreenTest
{
protected:
    static void SetUpTestSuite() { makeSchool("pupils/school.sql"); }

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));   // short dates dd/MM/yyyy
        openSchool("pupils.log");
        mainMenu.show();
    }

    void TearDown() override
    {
        closeSchool();
        QLocale::setDefault(QLocale::system());
    }

    // The pupil screen as the main menu opens it.
    frm_Pupil &open() { return openFromMainMenu<frm_Pupil>(); }

    static bool pending(Screen &screen, const char *box)
    {
        return bx::records::isMarkedPending(*screen.control(QString::fromLatin1(box)));
    }
    static int pupilMode(frm_Pupil &pupil) { return pupil.data_Pupils().editMode(); }
    static int familyMode(frm_Pupil &pupil) { return pupil.data_Families().editMode(); }
    static QString focused(Screen &screen)
    {
        for (Control *c : screen.controls())
            if (c->hasFocus())
                return c->name();
        return {};
    }


    const ScriptedMessages::Box &lastBox() { return driver.messages().boxes().back(); }
    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();
};

} // namespace pupilstest
