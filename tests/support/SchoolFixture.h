#pragma once
// The shared start of the tests that work on a small school of their own: the
// school is made once a suite from a fixture script by the program's own
// schema creation, and every test works on a copy of it in its scratch folder.
#include "forms/MessageBox.h"
#include "forms/Screen.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>

namespace bx::test {

// A test on its own copy of the suite's school, with reads of its rows and log.
class SchoolTest : public ::testing::Test
{
protected:
    // For SetUpTestSuite: the program's workspace and title, and the suite's
    // school made from a fixture script (tests/fixtures/...).
    static void makeSchool(const QString &fixtureScript);
    static void TearDownTestSuite();

    // The test's own copy of the suite's school, scratch/school.mdb.
    void copySchool();
    QString schoolFile() const { return scratch.file(QStringLiteral("school.mdb")); }

    // The copy opened as the program opens a database, its log in the scratch
    // folder, the office's back colour and no box reply pending.
    void openSchool(const QString &logName);
    // Fails the test when it left a transaction open (rolled back here) and
    // closes the school as the program does.
    void closeSchool();
    // Fails the test when it left a transaction open, and rolls it back.
    static void rollBackTransactionsLeftOpen();

    // Test-side statements and reads, straight on the open school; a row the
    // statement cannot change fails it.
    static void execute(const QString &sql);
    static QVariant scalar(const QString &sql) { return firstValue(sql); }
    static int count(const QString &tableAndWhere);
    static QStringList column(const QString &sql) { return firstColumn(sql); }
    // The log's lines without their date and time.
    QStringList logLines() const;

    ScratchDir scratch;

private:
    static inline ScratchDir *s_school = nullptr;
};

// Stands for the main menu, which the screens hide and show by name; it holds
// the one button that opens the screens under test.
template <const forms::ControlSpec &Button>
class MainMenuStandIn : public forms::Screen
{
public:
    MainMenuStandIn() : Screen(kScreen, std::span<const forms::ControlSpec>(&Button, 1)) {}
    static constexpr forms::ScreenSpec kScreen{.name = "frm_Main_Menu", .caption = "Main Menu", .width = 3000,
                                               .height = 1500};
};

// The main menu's button that opens the screens under test.
constexpr forms::ControlSpec mainMenuButton(const char *name, const char *caption)
{
    return {.kind = forms::Kind::CommandButton, .name = name, .caption = caption, .left = 120, .top = 120,
            .width = 1500, .height = 420};
}

// A school test that drives screens: the message boxes are scripted while the
// driver lives, and typing goes through the keyboard as the user's does.
class SchoolScreenTest : public SchoolTest
{
protected:
    // Opens a screen as the main menu's button does: loaded, shown and its
    // first events run.
    template <class T>
    static T &openFromMainMenu()
    {
        T &screen = forms::Screens::get<T>();
        forms::Screens::show(screen);
        forms::TestDriver::settle();
        return screen;
    }

    // A text box's text, and the screen's status line.
    static QString text(forms::Screen &screen, const char *box, int index = -1);
    static QString status(forms::Screen &screen) { return text(screen, "txt_Status"); }

    // Answers the next boxes, in order.
    void answer(std::initializer_list<int> replies);
    // The boxes shown so far, and forgetting them.
    QStringList boxTexts() { return driver.messages().texts(); }
    // The boxes shown since the last call.
    QStringList newBoxes()
    {
        const QStringList all = boxTexts();
        const QStringList since = all.mid(m_boxesSeen);
        m_boxesSeen = int(all.size());
        return since;
    }

    // Replaces a box's text as the user does: all of it selected and typed over.
    void retype(forms::Screen &screen, const QString &box, const QString &typed, int index = -1)
    {
        retypeBox(driver, screen, box, typed, index);
    }
    // Types over a box and leaves it with Tab.
    void change(forms::Screen &screen, const QString &box, const QString &typed, int index = -1);

    // The entries of a list or combo box.
    template <class List>
    static QStringList entries(List &box)
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.list(i);
        return texts;
    }

    forms::TestDriver driver;

private:
    int m_boxesSeen = 0;
};

// A school test of operations without screens: the copy opened straight on
// the workspace and the message boxes scripted, each to be answered by the
// test (OK boxes too), and no answer to be left over.
class SchoolOperationsTest : public SchoolTest
{
protected:
    // The copy opened as Main_Database, its log in the scratch folder, no box
    // reply pending and a fresh script of answers.
    void openSchoolDatabase(const QString &logName);
    // Checks the boxes and the transactions and closes the copy.
    void closeSchoolDatabase();
    // Fails the test on a box it did not expect or an answer left over.
    void checkMessages();
    // Answers the next boxes, in order.
    void answer(std::initializer_list<int> replies);

    std::unique_ptr<forms::ScriptedMessages> messages;
};

} // namespace bx::test
