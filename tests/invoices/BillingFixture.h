#pragma once
// The small school of tests/fixtures/billing/school.sql on a database made by
// the program's own schema creation, opened as the program opens it, with a
// log file, scripted message boxes, British money and a stand-in for the main
// menu, which the invoice and receipt screens hide and show.
#include "database/DatabaseServices.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "forms/Controls.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "support/SchoolFixture.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>

namespace billingtest {

using namespace bx::forms;

inline constexpr ControlSpec kMainMenuButton = bx::test::mainMenuButton("cmd_Invoices", "Manua&l  Invoices");
using frm_Main_Menu_StandIn = bx::test::MainMenuStandIn<kMainMenuButton>;

class BillingTest : public bx::test::SchoolScreenTest
{
protected:
    static void SetUpTestSuite() { makeSchool("billing/school.sql"); }

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));   // "£1,234.56", dates dd/MM/yyyy
        openSchool("billing.log");
        Run_Flags.Palette_Display = bx::kFalse16;
        mainMenu.show();
        Selection_Criteria.Sel_Family_id = -1;
        Selection_Criteria.Sel_Invoice_id = -1;
        Selection_Criteria.Current_Screen = &mainMenu;
    }

    void TearDown() override
    {
        closeSchool();
        Run_Flags.Palette_Display = bx::kFalse16;
        QLocale::setDefault(QLocale::system());
    }

    // Opens a screen as the main menu's button does: both ids -1, the menu the current screen.
    template <class T>
    T &openFromMainMenu()
    {
        Selection_Criteria.Sel_Family_id = -1;
        Selection_Criteria.Sel_Invoice_id = -1;
        Selection_Criteria.Current_Screen = &mainMenu;
        return SchoolScreenTest::openFromMainMenu<T>();
    }

    // Chooses a family in the navigator's names box, an invoice in its invoice list, by id.
    void chooseFamily(Screen &screen, qint64 id) { ASSERT_TRUE(driver.chooseData(screen, "cmb_Names", id)); }
    void chooseInvoice(Screen &screen, qint64 id) { ASSERT_TRUE(driver.chooseData(screen, "lst_Invoices", id)); }

    static quint32 colour(Screen &screen, const char *control, int index = -1)
    {
        return screen.control(QString::fromLatin1(control), index)->backColour();
    }

    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();
};

} // namespace billingtest
