#pragma once
// The school of tests/fixtures/invoicing/school.sql on a database made by the
// program's own schema creation, opened as the program opens it, with a log
// file, scripted message boxes and a stand-in for the main menu.
#include "billing/invoicing/AutoInvoice.h"
#include "database/DatabaseServices.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "shell/Selection.h"
#include "support/SchoolFixture.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>

namespace invoicingtest {

using namespace bx::forms;

inline constexpr ControlSpec kMainMenuButton = bx::test::mainMenuButton("cmd_Auto_Invoice", "A&utomated Invoices");
using frm_Main_Menu_StandIn = bx::test::MainMenuStandIn<kMainMenuButton>;

// Dates of the fixture's activities.
inline QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0), Qt::UTC);
}
inline const QDateTime kExamDay = day(2025, 6, 14);
inline const QDateTime kShowNight = day(2025, 7, 5);
inline const QDateTime kNothingOn = day(2025, 8, 2);

class InvoicingTest : public bx::test::SchoolScreenTest
{
protected:
    static void SetUpTestSuite() { makeSchool("invoicing/school.sql"); }

    void SetUp() override
    {
        openSchool("invoicing.log");
        Glob_Reset_Selection();
        Screens::show(mainMenu);
    }

    void TearDown() override
    {
        closeSchool();
        Glob_Reset_Selection();
    }

    template <class T>
    static void choose(bx::SlotList<T> &list, std::initializer_list<T> values)
    {
        list.reset();
        for (const T &value : values)
            list.append(value);
    }

    static frm_Auto_Invoice &openAutoInvoice() { return openFromMainMenu<frm_Auto_Invoice>(); }

    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();
};

} // namespace invoicingtest
