// Storing, refusing, leaving and deleting terms on the term dates screen.
#include "TermDatesFixture.h"

#include "engine/Options.h"
#include "platform/ApplicationFolder.h"
#include "platform/Help.h"
#include "shell/ScreenHelpers.h"

#include <QDir>
#include <QPointer>

using namespace termstest;

namespace {

// Notes how many transactions are open as each box is shown, then lets the
// test's scripted boxes answer.
class TransactionWatch : public MessageService
{
public:
    // Puts itself in front of the service the driver had in place, so each box passes through here
    // first. The service passed in must outlive this object, since only a reference is kept.
    explicit TransactionWatch(MessageService &answers) : m_answers(answers) { setMessageService(this); }
    // Hands the boxes back to the scripted service when the test's scope ends. Without it the
    // program would keep calling a destroyed object.
    ~TransactionWatch() override { setMessageService(&m_answers); }
    int show(const QString &text, int style, const QString &title) override
    {
        // The level is read before forwarding, so it is the one in force at the moment the box
        // would appear.
        levels << Main_Workspace->transactionLevel();
        return m_answers.show(text, style, title);
    }
    // One entry per box, in the order shown; 0 means no transaction was open.
    QList<int> levels;

private:
    MessageService &m_answers;
};

const QString kSaved = QStringLiteral("Saved successfully");
const QString kDuplicate = QStringLiteral("There is already a term with this name or start date.\r\n"
                                          "Choose a different name and try again");

// The detail is the middle of three lines. When it is empty, a blank line remains between the two
// fixed ones, as the case of a new term with only a name expects.
QString ask(const QString &detail)
{
    return "There are unsaved changes.\r\n" + detail + "\r\nDo you wish to save them now?";
}

} // namespace

// Follows a new term from the typed start date to the stored rows. 1 September to 8 December 2003
// is 99 days, or fourteen whole weeks and one more Monday, so Monday counts 15 and the other days
// 14.
TEST_F(TermDatesTest, ANewTermIsStoredWithItsSevenWeekdayRows)
{
    frm_Dates &dates = open();
    driver.click(dates, "cmd_Add");
    EXPECT_EQ(text(dates, "txt_Term_id"), "");
    EXPECT_TRUE(dates.textBox("txt_Start_Date")->hasFocus());
    // Monday 1 September 2003; the end box takes fourteen weeks later.
    driver.type(dates, "txt_Start_Date", "1 sep 2003");
    // Leaving the box is what rewrites the date in full and fills the end date and calendar, so
    // the checks below must come after it.
    driver.leave(dates, "txt_Start_Date");
    EXPECT_EQ(text(dates, "txt_Start_Date"), "01 Sep 2003");
    EXPECT_EQ(text(dates, "txt_End_Date"), "08 Dec 2003");
    EXPECT_EQ(cell(dates, 1), "01 Sep 2003");
    EXPECT_EQ(totals(dates), QStringList({"14", "15", "14", "14", "14", "14", "14"}));
    driver.type(dates, "txt_Term_Name", "Autumn 2003");

    // Created only now so that it wraps the driver's scripted boxes for the save alone.
    TransactionWatch watch(driver.messages());
    answer({ReplyOk});
    driver.click(dates, "cmd_Save");
    EXPECT_EQ(boxTexts(), QStringList({kSaved}));
    // A single 0 proves two things: one box was shown, and by then the transaction had closed.
    EXPECT_EQ(watch.levels, QList<int>({0})) << "told before the commit";

    const int id = termId("Autumn 2003");
    // The fixture's two terms already exist, so a new one must have a higher id. The test stops
    // here on failure because the queries below are built from this id.
    ASSERT_GT(id, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Format(Term_End, \"dd mmm yyyy\") FROM Term_Dates WHERE Term_Id = %1;").arg(id)),
              "08 Dec 2003");
    // Day_Number runs from 1 for Sunday, while the boxes on the screen run from 0. Row 2 is
    // therefore Monday: 15 lessons, the first on 1 September and the last on 8 December.
    EXPECT_EQ(column(QStringLiteral("SELECT Day_Number & \" \" & Num_Lessons & \" \" & Format(First_Date, \"dd-mmm\") & \" \" "
                                    "& Format(Last_Date, \"dd-mmm\") FROM Number_Lessons WHERE Term_Id = %1 ORDER BY "
                                    "Day_Number;")
                  .arg(id)),
              QStringList({"1 14 07-Sep 07-Dec", "2 15 01-Sep 08-Dec", "3 14 02-Sep 02-Dec", "4 14 03-Sep 03-Dec",
                           "5 14 04-Sep 04-Dec", "6 14 05-Sep 05-Dec", "7 14 06-Sep 06-Dec"}));
    EXPECT_EQ(text(dates, "txt_Term_id"), QString::number(id));
    // The list is refilled after the save with the latest term first, so the new one goes to the
    // top.
    EXPECT_EQ(entries(*dates.comboBox("cmb_Name")), QStringList({"Autumn 2003", kSpring, kAutumn}));
    EXPECT_EQ(dates.comboBox("cmb_Name")->text(), "Autumn 2003");
    EXPECT_EQ(dates.data().value("Term_Id").toInt(), id);
}

// Each case clashes on one value only: the first on the name, with a free start date, and the
// second on autumn's start date, with a free name. Either clash alone must stop the save.
TEST_F(TermDatesTest, ATermWhoseNameOrStartIsTakenIsRolledBackWhole)
{
    struct Case
    {
        const char *name;
        const char *start;
    };
    // Names compare without regard to case.
    const Case cases[] = {{"AUTUMN 2002", "01 Sep 2003"}, {"Autumn 2003", "04 Sep 2002"}};
    frm_Dates &dates = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        driver.click(dates, "cmd_Add");
        answer({ReplyOk});
        dates.textBox("txt_Start_Date")->setText(c.start);
        dates.textBox("txt_Term_Name")->setText(c.name);
        driver.click(dates, "cmd_Save");
        EXPECT_EQ(boxTexts().last(), kDuplicate);
        EXPECT_EQ(count("Term_Dates"), 2);
        // Two terms of seven weekdays each. A higher count would mean that weekday rows of the
        // refused term had been left behind.
        EXPECT_EQ(count("Number_Lessons"), 14);
        // The id stays blank and the typed name stays in its box, so the user can correct the
        // entry and save it as a new term.
        EXPECT_EQ(text(dates, "txt_Term_id"), "");
        EXPECT_EQ(text(dates, "txt_Term_Name"), c.name);
        // Nothing to ask about when it is cleared for the next case.
        dates.Clear_Form();
    }

    // A stored term renamed to another's name keeps its own.
    driver.choose(dates, "cmb_Name", kAutumn);
    // Differs from the other term's name only in case, and this time the clash comes from changing
    // a stored row instead of adding one.
    dates.textBox("txt_Term_Name")->setText("spring 2003");
    answer({ReplyOk});
    driver.click(dates, "cmd_Save");
    EXPECT_EQ(boxTexts().last(), kDuplicate);
    EXPECT_EQ(termId(kAutumn), 1);
}

// Each row has one fault, and the message must name it. The last two test the order and the
// length: an end one day before the start, and an end 366 days after it.
TEST_F(TermDatesTest, UpdateRefusesWhatCannotBeStored)
{
    struct Case
    {
        const char *name, *start, *end, *message;
    };
    const Case cases[] = {
        {"  ", "01 Sep 2003", "", "Please enter a name for the term"},
        {"Autumn \"03\"", "01 Sep 2003", "", "Term Names cannot include quotes"},
        {"Autumn 2003", " ", "", "Please enter a start date"},
        {"Autumn 2003", "soon", "", "Please enter a start date"},
        {"Autumn 2003", "01 Sep 2003", "later", "Please enter an end date"},
        {"Autumn 2003", "10 Sep 2003", "09 Sep 2003", "end date is before start date"},
        {"Autumn 2003", "01 Sep 2003", "01 Sep 2004", "Sorry, I cannot handle this number of weeks per term!"},
    };
    frm_Dates &dates = open();
    // One click serves all the cases, because a refused save leaves the new term on the screen.
    driver.click(dates, "cmd_Add");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Set as a menu leaves them: no box is left before the click.
        dates.textBox("txt_Term_Name")->setText(c.name);
        dates.textBox("txt_Start_Date")->setText(c.start);
        // All three boxes are set every time, so no value from the previous case can decide the
        // result.
        dates.textBox("txt_End_Date")->setText(c.end);
        answer({ReplyOk});
        driver.click(dates, "cmd_Save");
        // The list of boxes grows through the whole test, so only the last entry belongs to this
        // case.
        EXPECT_EQ(boxTexts().last(), c.message);
        EXPECT_EQ(count("Term_Dates"), 2);
        EXPECT_EQ(count("Number_Lessons"), 14);
    }
}

// The end date must be worked out from the start in the box, not the stored one. From 2 September
// 2002 fourteen weeks lead to 9 December; from the stored 4 September they would lead to 11
// December.
TEST_F(TermDatesTest, ABlankEndIsFourteenWeeksFromTheStartNowInTheBox)
{
    frm_Dates &dates = openOn(kAutumn);
    // Typed over without leaving the boxes, as before a menu is chosen.
    dates.textBox("txt_End_Date")->setText("");
    dates.textBox("txt_Start_Date")->setText("02 Sep 2002");
    answer({ReplyOk});
    driver.click(dates, "cmd_Save");
    EXPECT_EQ(boxTexts(), QStringList({kSaved}));
    EXPECT_EQ(text(dates, "txt_End_Date"), "09 Dec 2002");
    EXPECT_EQ(cell(dates, 1), "02 Sep 2002");
    EXPECT_EQ(scalar("SELECT Format(Term_End, \"dd mmm yyyy\") FROM Term_Dates WHERE Term_Id = 1;"), "09 Dec 2002");
    // The stored counts follow the new dates too: 99 days from a Monday give Monday the extra
    // lesson.
    EXPECT_EQ(storedLessons(1), QStringList({"14", "15", "14", "14", "14", "14", "14"}));
    EXPECT_EQ(scalar("SELECT Format(First_Date, \"dd-mmm\") FROM Number_Lessons WHERE Term_Id = 1 AND Day_Number = 2;"),
              "02-Sep");
}

TEST_F(TermDatesTest, ExitWithTheFocusInAChangedEndBoxSavesTheNewCalendar)
{
    frm_Dates &dates = openOn(kAutumn);
    retype(dates, "txt_End_Date", "20 Dec 2002");
    // Yes answers the question and OK closes the message that follows the save.
    answer({ReplyYes, ReplyOk});
    driver.click(dates, "mnu_Exit");
    EXPECT_EQ(boxTexts(), QStringList({ask(" The End Date has changed."), kSaved}));
    EXPECT_TRUE(dates.isVisible()) << "a second E&xit closes the screen";
    // 4 September to 20 December is 108 days, fifteen weeks and three days, so Wednesday, Thursday
    // and Friday reach 16.
    EXPECT_EQ(storedLessons(1), QStringList({"15", "15", "15", "16", "16", "16", "15"}));
    EXPECT_EQ(scalar("SELECT Format(Last_Date, \"dd-mmm\") FROM Number_Lessons WHERE Term_Id = 1 AND Day_Number = 6;"),
              "20-Dec");
    // The start is in cell 3 and the new end is 107 days later, which makes cell 110.
    EXPECT_EQ(cell(dates, 110), "20 Dec 2002");

    // Closing may destroy the screen, which would leave the plain reference dangling. The guarded
    // pointer turns null in that case, so the check below accepts a screen that is either gone or
    // hidden.
    QPointer<frm_Dates> screen(&dates);
    driver.click(dates, "mnu_Exit");
    TestDriver::settle();
    EXPECT_FALSE(screen && screen->isVisible());
    EXPECT_TRUE(mainMenu.isVisible());
}

TEST_F(TermDatesTest, LeavingATermWithChangesAsksWhatChanged)
{
    struct Case
    {
        const char *what;
        std::function<void(frm_Dates &)> edit;
        QString detail;
    };
    // Each edit is paired with the middle line it should put in the question.
    const Case cases[] = {
        {"a new term with only a name",
         [this](frm_Dates &dates) {
             driver.click(dates, "cmd_Add");
             driver.type(dates, "txt_Term_Name", "Summer");
         },
         ""},
        {"a holiday marked", [this](frm_Dates &dates) { driver.click(dates, "txg_Element", kHalfTermMonday); },
         "You have changed holidays, which have changed the Totals. The Totals are VITAL.  If you dont SAVE, the "
         "database will be out of step and your invoices will be calculated incorrectly!"},
        {"the name", [this](frm_Dates &dates) { change(dates, "txt_Term_Name", "Autumn Two"); }, " The name has changed."},
        {"both dates a week later, which keeps the totals",
         [this](frm_Dates &dates) {
             // Both dates move by seven days, so the term still runs 101 days from a Wednesday and
             // each weekday keeps its count. The question therefore names the two dates and says
             // nothing of totals.
             change(dates, "txt_Start_Date", "11 Sep 2002");
             change(dates, "txt_End_Date", "20 Dec 2002");
         },
         " The Start Date has changed. The End Date has changed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Opened inside the loop because each case ends by unloading the screen.
        frm_Dates &dates = openOn(kAutumn);
        c.edit(dates);
        // No: the picked term is shown and the edits are gone.
        const int before = int(boxTexts().size());
        answer({ReplyNo});
        driver.choose(dates, "cmb_Name", kSpring);
        // Skips the boxes of earlier cases; what remains must be this one question, with no
        // message of a save after it.
        EXPECT_EQ(boxTexts().mid(before), QStringList({ask(c.detail)}));
        EXPECT_EQ(text(dates, "txt_Term_Name"), kSpring);
        EXPECT_EQ(termId(kAutumn), 1);
        // All cases share one database, so a day marked as a holiday in one must not reach the
        // next.
        Main_Database->execute(QStringLiteral("DELETE * FROM Holidays;"), bx::engine::option::FailOnError);
        Screens::unload(dates);
        TestDriver::settle();
    }
}

// Yes saves but cancels the move: the pick of another term is dropped, and the list goes back to
// the term being edited, under its new name.
TEST_F(TermDatesTest, YesToTheQuestionSavesAndStaysOnTheTerm)
{
    frm_Dates &dates = openOn(kAutumn);
    change(dates, "txt_Term_Name", "Autumn Two");
    answer({ReplyYes, ReplyOk});
    driver.choose(dates, "cmb_Name", kSpring);
    EXPECT_EQ(boxTexts(), QStringList({ask(" The name has changed."), kSaved}));
    EXPECT_EQ(termId("Autumn Two"), 1);
    EXPECT_EQ(text(dates, "txt_Term_Name"), "Autumn Two");
    EXPECT_EQ(dates.comboBox("cmb_Name")->text(), "Autumn Two");
    // Only the name changed, so the counts are still those of 4 September to 13 December: 101
    // days, with the three extra on Wednesday, Thursday and Friday.
    EXPECT_EQ(storedLessons(1), QStringList({"14", "14", "14", "15", "15", "15", "14"}));

    // Nothing left to ask: the picked term is shown at the second pick.
    driver.choose(dates, "cmb_Name", kSpring);
    EXPECT_EQ(text(dates, "txt_Term_Name"), kSpring);
    // Still the two boxes of the first pick, so the second one asked nothing.
    EXPECT_EQ(boxTexts().size(), 2);
}

// Goes through the outcomes in turn: refused because of an invoice, declined by the user, carried
// out, refused for an unsaved term, and finally the last term removed.
TEST_F(TermDatesTest, DeletingATerm)
{
    frm_Dates &dates = open();
    // Spring 2003 has an invoice.
    answer({ReplyYes, ReplyOk});
    driver.click(dates, "cmd_Delete");
    // The confirmation comes first and the invoices are reported only after a Yes, which is why
    // two answers are scripted.
    EXPECT_EQ(boxTexts(), QStringList({"Do you wish to DELETE term Spring 2003 from the database?",
                                       "There are 1 invoices that reference this term.\r\nSo the term cannot be deleted."}));
    EXPECT_EQ(count("Term_Dates"), 2);
    EXPECT_EQ(text(dates, "txt_Term_Name"), kSpring);

    driver.choose(dates, "cmb_Name", kAutumn);
    answer({ReplyNo});
    driver.click(dates, "cmd_Delete");
    EXPECT_EQ(count("Term_Dates"), 2);
    answer({ReplyYes, ReplyOk});
    driver.click(dates, "cmd_Delete");
    EXPECT_EQ(boxTexts().last(), "Term Autumn 2002 successfully deleted");
    EXPECT_EQ(driver.messages().boxes().back().style, MsgInformation);
    EXPECT_EQ(count("Term_Dates WHERE Term_Id = 1"), 0);
    // The weekday rows must go with their term.
    EXPECT_EQ(count("Number_Lessons WHERE Term_Id = 1"), 0);
    EXPECT_EQ(entries(*dates.comboBox("cmb_Name")), QStringList({kSpring}));
    // With autumn gone, the screen moves to the term that is left.
    EXPECT_EQ(text(dates, "txt_Term_Name"), kSpring);

    // A new term cannot be deleted; with no term left there is nothing to delete.
    driver.click(dates, "cmd_Add");
    answer({ReplyOk});
    driver.click(dates, "cmd_Delete");
    EXPECT_EQ(boxTexts().last(), "These dates have not yet been saved to the database, so cannot be deleted.");
    // Removes the invoice that blocked the first attempt, so that the last term can now be
    // deleted.
    Main_Database->execute(QStringLiteral("DELETE * FROM Invoices;"), bx::engine::option::FailOnError);
    driver.choose(dates, "cmb_Name", kSpring);
    // Three answers for two clicks: Yes and OK for the deletion, then OK for the message that no
    // terms remain.
    answer({ReplyYes, ReplyOk, ReplyOk});
    driver.click(dates, "cmd_Delete");
    driver.click(dates, "cmd_Delete");
    EXPECT_EQ(boxTexts().last(), "There are no more term dates");
    EXPECT_EQ(count("Term_Dates"), 0);
    EXPECT_EQ(entries(*dates.comboBox("cmb_Name")), QStringList());
    for (const char *box : {"txt_Start_Date", "txt_End_Date", "txt_Term_Name", "txt_Num_Invoices", "txt_Term_id"})
        EXPECT_EQ(text(dates, box), "") << box;
    // With no term to show, the totals read 0 instead of going blank like the other boxes.
    EXPECT_EQ(totals(dates), QStringList(7, "0"));
    EXPECT_EQ(cell(dates, 3), "");
}

// Hiding and showing the screen activates it again, which reloads the list and drops the earlier
// choice of autumn.
TEST_F(TermDatesTest, EachActivationShowsTheLatestTermAgain)
{
    frm_Dates &dates = openOn(kAutumn);
    Screens::hide(dates);
    Screens::show(dates);
    TestDriver::settle();
    EXPECT_EQ(entries(*dates.comboBox("cmb_Name")), QStringList({kSpring, kAutumn}));
    EXPECT_EQ(text(dates, "txt_Term_Name"), kSpring);
    EXPECT_EQ(totals(dates), QStringList({"12", "13", "13", "13", "13", "13", "12"}));
    EXPECT_FALSE(mainMenu.isVisible());
}

TEST_F(TermDatesTest, HelpOpensTheTermDatesSection)
{
    // Points the program at a scratch folder, so the help file is looked for there. This must come
    // before helpFilePath() is used as the target of the copy.
    bx::platform::setApplicationFolder(scratch.file("app"));
    // The folder has to exist first, as QFile::copy does not create missing folders.
    ASSERT_TRUE(QDir().mkpath(scratch.file("app")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BX_DATA_DIR "/shipped/Bursalixhelp.html"), bx::platform::helpFilePath()));
    frm_Dates &dates = open();
    driver.click(dates, "mnu_Help");
    EXPECT_EQ(bx::platform::helpEngine().currentSection(), "1220");
    Show_Help(dates, 2, 0);
    // The folder setting outlives this test's objects, so it is put back for the tests that
    // follow.
    bx::platform::setApplicationFolder(QString());
}
