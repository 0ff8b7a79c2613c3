#pragma once
// The school of tests/fixtures/invoicing/school.sql on a database made by the
// program's own schema creation, opened as the program opens it, with a log
// file, scripted message boxes and a stand-in for the main menu.
#include "database/DatabaseServices.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "shell/Selection.h"
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace invoicingtest {

using namespace bx::forms;

class frm_Main_Menu_StandIn : public Screen
{
public:
    frm_Main_Menu_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Main_Menu", .caption = "Main Menu", .width = 3000, .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CommandButton, .name = "cmd_Auto_Invoice", .caption = "A&utomated Invoices", .left = 120,
         .top = 120, .width = 1500, .height = 420},
    };
};

// Dates of the fixture's activities.
inline QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0), Qt::UTC);
}
inline const QDateTime kExamDay = day(2025, 6, 14);
inline const QDateTime kShowNight = day(2025, 7, 5);
inline const QDateTime kNothingOn = day(2025, 8, 2);

class InvoicingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        s_template = new bx::test::ScratchDir;
        bx::test::createSchoolDatabase(s_template->file("school.mdb"), "invoicing/school.sql");
    }

    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    void SetUp() override
    {
        const QString path = scratch.file("school.mdb");
        ASSERT_TRUE(QFile::copy(s_template->file("school.mdb"), path));
        Log_File_Path = scratch.file("invoicing.log");
        ASSERT_EQ(DB_Open_Database(path), bx::kTrue16);
        Glob_Reset_Selection();
        Form_Back_Colour = 0x02C0FFC0;
        Msg_Reply = 0;
        Screens::show(mainMenu);
    }

    void TearDown() override
    {
        EXPECT_EQ(Main_Workspace->transactionLevel(), 0) << "a transaction left open";
        while (Main_Workspace->transactionLevel() > 0)
            Main_Workspace->rollbackTransaction();
        DB_Close_Database();
        Glob_Reset_Selection();
        Log_File_Path.clear();
    }

    template <class T>
    static void choose(bx::SlotList<T> &list, std::initializer_list<T> values)
    {
        list.reset();
        for (const T &value : values)
            list.append(value);
    }

    static QVariant scalar(const QString &sql) { return bx::test::firstValue(sql); }
    static int count(const QString &tableAndWhere) { return scalar("SELECT Count(*) FROM " + tableAndWhere + ";").toInt(); }
    static QStringList column(const QString &sql) { return bx::test::firstColumn(sql); }
    static void run(const QString &sql) { Main_Database->execute(sql, 128); }

    void answer(std::initializer_list<int> replies)
    {
        for (const int reply : replies)
            driver.messages().answer(reply);
    }
    QStringList boxTexts() { return driver.messages().texts(); }
    QStringList logLines() const { return bx::test::logLines(Log_File_Path); }

    bx::test::ScratchDir scratch;
    TestDriver driver;
    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();

private:
    static inline bx::test::ScratchDir *s_template = nullptr;
};

} // namespace invoicingtest
