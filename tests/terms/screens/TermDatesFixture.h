#pragma once
// The two terms of tests/fixtures/terms/school.sql on a database made by the
// program's own schema creation, opened as the program opens it, with a log
// file, scripted message boxes and a stand-in for the main menu.
#include "activities/terms/TermDates.h"
#include "database/DatabaseServices.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "support/SchoolFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace termstest {

using namespace bx::forms;

inline constexpr ControlSpec kMainMenuButton = bx::test::mainMenuButton("cmd_Dates", "Term &Dates");
using frm_Main_Menu_StandIn = bx::test::MainMenuStandIn<kMainMenuButton>;

// Cells of the autumn term 2002 (Wednesday 4 September is cell 3).
inline constexpr int kFirstAutumnCell = 3;
inline constexpr int kHalfTermMonday = 57;   // Monday 28 October 2002
inline const QString kAutumn = QStringLiteral("Autumn 2002");
inline const QString kSpring = QStringLiteral("Spring 2003");

class TermDatesTest : public bx::test::SchoolScreenTest
{
protected:
    static void SetUpTestSuite() { makeSchool("terms/school.sql"); }

    void SetUp() override
    {
        openSchool("terms.log");
        Screens::show(mainMenu);
    }

    void TearDown() override { closeSchool(); }

    // Opens the screen as the main menu does; it shows the latest term.
    frm_Dates &open() { return openFromMainMenu<frm_Dates>(); }
    frm_Dates &openOn(const QString &term)
    {
        frm_Dates &dates = open();
        driver.choose(dates, "cmb_Name", term);
        return dates;
    }

    static QString cell(frm_Dates &dates, int index) { return dates.textBox("txg_Element", index)->text(); }
    static bool isHoliday(frm_Dates &dates, int index)
    {
        return dates.textBox("txg_Element", index)->backColour() == frm_Dates::kHolidayColour;
    }
    static QStringList totals(frm_Dates &dates)
    {
        QStringList texts;
        for (int day = 0; day < 7; ++day)
            texts << dates.textBox("txt_Total", day)->text();
        return texts;
    }
    // The weekdays whose totals are painted out of date.
    static QList<int> redTotals(frm_Dates &dates)
    {
        QList<int> days;
        for (int day = 0; day < 7; ++day) {
            if (dates.textBox("txt_Total", day)->backColour() == frm_Dates::kTotalOutOfDateColour)
                days << day;
        }
        return days;
    }
    // A term's stored weekday counts, Sunday first.
    static QStringList storedLessons(int termId)
    {
        return column(QStringLiteral("SELECT Num_Lessons FROM Number_Lessons WHERE Term_Id = %1 ORDER BY Day_Number;")
                          .arg(termId));
    }
    static int termId(const QString &name)
    {
        return scalar(QStringLiteral("SELECT Term_Id FROM Term_Dates WHERE Term_Name = \"%1\";").arg(name)).toInt();
    }

    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();
};

} // namespace termstest
