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
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace recordstest {

using namespace bx::forms;

// Stands for the main menu and the pupil screen: the record screens hide and show them by name.
class frm_Main_Menu_StandIn : public Screen
{
public:
    frm_Main_Menu_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Main_Menu", .caption = "Main Menu", .width = 3000, .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CommandButton, .name = "cmd_Families", .caption = "&Families", .left = 120, .top = 120, .width = 1500, .height = 420},
    };
};

class frm_Pupil_StandIn : public Screen
{
public:
    frm_Pupil_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Pupil", .caption = "Pupil Details", .width = 3000, .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::TextBox, .name = "txt_Family_id", .left = 120, .top = 120, .width = 1500, .height = 315},
    };
};

class RecordsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        s_template = new bx::test::ScratchDir;
        bx::test::createSchoolDatabase(s_template->file("school.mdb"), "records/school.sql");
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
        Log_File_Path = scratch.file("records.log");
        ASSERT_EQ(DB_Open_Database(path), bx::kTrue16);
        Form_Back_Colour = 0x02C0FFC0;
        Msg_Reply = 0;
        mainMenu.show();
    }

    void TearDown() override
    {
        EXPECT_EQ(Main_Workspace->transactionLevel(), 0) << "a transaction left open";
        while (Main_Workspace->transactionLevel() > 0)
            Main_Workspace->rollbackTransaction();
        DB_Close_Database();
        Log_File_Path.clear();
    }

    // Opens a record screen as the main menu does.
    template <class T>
    T &openFromMainMenu()
    {
        T &screen = Screens::get<T>();
        Screens::show(screen);
        TestDriver::settle();
        return screen;
    }

    // Replaces a box's text as the user does: all of it selected and typed over.
    void retype(Screen &screen, const QString &box, const QString &typed) { bx::test::retypeBox(driver, screen, box, typed); }
    // Types into a box and leaves it with Tab.
    void change(Screen &screen, const QString &box, const QString &typed)
    {
        retype(screen, box, typed);
        driver.leave(screen, box);
    }

    static QVariant scalar(const QString &sql) { return bx::test::firstValue(sql); }
    static int count(const QString &tableAndWhere)
    {
        return scalar("SELECT Count(*) FROM " + tableAndWhere + ";").toInt();
    }
    static QStringList column(const QString &sql) { return bx::test::firstColumn(sql); }

    // The entries of a list or combo box.
    static QStringList entries(ComboBox &box)
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.list(i);
        return texts;
    }
    static QStringList entries(ListBox &box)
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.list(i);
        return texts;
    }

    // The log's lines without their date and time.
    QStringList logLines() const { return bx::test::logLines(Log_File_Path); }

    // The boxes shown so far, and forgetting them.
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

} // namespace recordstest
