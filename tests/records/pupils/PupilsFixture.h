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
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace pupilstest {

using namespace bx::forms;

class frm_Main_Menu_StandIn : public Screen
{
public:
    frm_Main_Menu_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Main_Menu", .caption = "Main Menu", .width = 3000, .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CommandButton, .name = "cmd_Pupils", .caption = "&Pupils", .left = 120, .top = 120,
         .width = 1500, .height = 420},
    };
};

class PupilsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        s_template = new bx::test::ScratchDir;
        bx::test::createSchoolDatabase(s_template->file("school.mdb"), "pupils/school.sql");
    }

    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));   // short dates dd/MM/yyyy
        const QString path = scratch.file("school.mdb");
        ASSERT_TRUE(QFile::copy(s_template->file("school.mdb"), path));
        Log_File_Path = scratch.file("pupils.log");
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
        QLocale::setDefault(QLocale::system());
    }

    // The pupil screen as the main menu opens it.
    frm_Pupil &open()
    {
        frm_Pupil &screen = Screens::get<frm_Pupil>();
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

    static QString text(Screen &screen, const char *box) { return screen.textBox(QString::fromLatin1(box))->text(); }
    static QString status(Screen &screen) { return text(screen, "txt_Status"); }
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

    static QVariant scalar(const QString &sql) { return bx::test::firstValue(sql); }
    static int count(const QString &tableAndWhere) { return scalar("SELECT Count(*) FROM " + tableAndWhere + ";").toInt(); }
    static QStringList column(const QString &sql) { return bx::test::firstColumn(sql); }
    static void execute(const QString &sql) { Main_Database->execute(sql, bx::engine::option::FailOnError); }

    static QStringList entries(ComboBox &box)
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.list(i);
        return texts;
    }

    // The log's lines without their date and time.
    QStringList logLines() const { return bx::test::logLines(Log_File_Path); }

    QStringList boxTexts() { return driver.messages().texts(); }
    const ScriptedMessages::Box &lastBox() { return driver.messages().boxes().back(); }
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

} // namespace pupilstest
