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
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace billingtest {

using namespace bx::forms;

class frm_Main_Menu_StandIn : public Screen
{
public:
    frm_Main_Menu_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Main_Menu", .caption = "Main Menu", .width = 3000, .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CommandButton, .name = "cmd_Invoices", .caption = "Manua&l  Invoices", .left = 120, .top = 120,
         .width = 1500, .height = 420},
    };
};

class BillingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        s_template = new bx::test::ScratchDir;
        bx::test::createSchoolDatabase(s_template->file("school.mdb"), "billing/school.sql");
    }

    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));   // "£1,234.56", dates dd/MM/yyyy
        const QString path = scratch.file("school.mdb");
        ASSERT_TRUE(QFile::copy(s_template->file("school.mdb"), path));
        Log_File_Path = scratch.file("billing.log");
        ASSERT_EQ(DB_Open_Database(path), bx::kTrue16);
        Form_Back_Colour = 0x02C0FFC0;
        Run_Flags.Palette_Display = bx::kFalse16;
        Msg_Reply = 0;
        mainMenu.show();
        Selection_Criteria.Sel_Family_id = -1;
        Selection_Criteria.Sel_Invoice_id = -1;
        Selection_Criteria.Current_Screen = &mainMenu;
    }

    void TearDown() override
    {
        EXPECT_EQ(Main_Workspace->transactionLevel(), 0) << "a transaction left open";
        while (Main_Workspace->transactionLevel() > 0)
            Main_Workspace->rollbackTransaction();
        DB_Close_Database();
        Log_File_Path.clear();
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
        T &screen = Screens::get<T>();
        Screens::show(screen);
        TestDriver::settle();
        return screen;
    }

    void retype(Screen &screen, const QString &box, const QString &typed, int index = -1)
    {
        driver.focus(screen, box, index);
        if (TextBox *text = screen.textBox(box, index))
            text->selectAll();
        if (typed.isEmpty())
            driver.pressKey(screen, box, Qt::Key_Backspace, index);
        else
            driver.type(screen, box, typed, index);
    }
    // Types over a box and leaves it with Tab.
    void change(Screen &screen, const QString &box, const QString &typed, int index = -1)
    {
        retype(screen, box, typed, index);
        driver.leave(screen, box, index);
    }

    static QVariant scalar(const QString &sql) { return bx::test::firstValue(sql); }
    static int count(const QString &tableAndWhere) { return scalar("SELECT Count(*) FROM " + tableAndWhere + ";").toInt(); }
    static QStringList column(const QString &sql) { return bx::test::firstColumn(sql); }
    static void run(const QString &sql) { Main_Database->execute(sql, 128); }

    template <class List>
    static QStringList entries(List &box)
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.list(i);
        return texts;
    }
    static QString text(Screen &screen, const char *box, int index = -1)
    {
        return screen.textBox(QString::fromLatin1(box), index)->text();
    }
    static quint32 colour(Screen &screen, const char *control, int index = -1)
    {
        return screen.control(QString::fromLatin1(control), index)->backColour();
    }

    QStringList logLines() const { return bx::test::logLines(Log_File_Path); }
    QStringList boxTexts() { return driver.messages().texts(); }
    void answer(std::initializer_list<int> replies)
    {
        for (const int reply : replies)
            driver.messages().answer(reply);
    }

    bx::test::ScratchDir scratch;
    TestDriver driver;
    frm_Main_Menu_StandIn &mainMenu = Screens::get<frm_Main_Menu_StandIn>();

private:
    static inline bx::test::ScratchDir *s_template = nullptr;
};

} // namespace billingtest
