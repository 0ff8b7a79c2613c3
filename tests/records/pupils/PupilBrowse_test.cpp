// Opening the pupil screen, the pupil list and the moves, refusals while a
// change is pending, and closing.
#include "PupilsFixture.h"

#include <QPointer>

using namespace pupilstest;

namespace {

// Opens the pupil screen on a small set of pupils and families, moves through it, and checks the
// boxes, the status text, the message boxes and the stored rows. pupilMode and familyMode tell
// whether a change is pending: 0 for none, 1 for an edit and, for a pupil, 2 for an addition.
// Replies are queued with answer before the action that raises the box, and boxTexts keeps growing
// through a test. familiesOfPupils reads the family ids in pupil order, so comparing two readings
// shows whether browsing linked a pupil to another family.
class PupilBrowseTest : public PupilsTest
{
protected:
    static QStringList familiesOfPupils() { return column("SELECT Pupil_Family_Id FROM Pupils ORDER BY Pupil_id"); }
};

// An entry is the family name in capitals, the first name and the alternative surname, with a
// space between them. A pupil without an alternative surname therefore ends in a space, and the
// entries chosen in the tests below carry it too.
const QStringList kPupilList = {"ADAMS Alan ", "ADAMS Amy Adams-Jones", "BAKER Ben ", "SMITH Sam ",
                                "SMITH Sue ", "YOUNG Yan ", "YOUNG Zed "};

} // namespace

TEST_F(PupilBrowseTest, OpensOnTheFirstPupilInFamilyThenFirstNameOrder)
{
    frm_Pupil &pupil = open();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(pupil.windowTitle(), "Pupil Details");
    EXPECT_EQ(entries(*pupil.comboBox("cmb_Navigation")), kPupilList);
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->text(), "ADAMS Alan ");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Alan");
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "Adams");
    EXPECT_EQ(text(pupil, "txt_Address"), "1 High Street");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "1");
    // The first pupil in the list has id 2, so a place in the list must not be taken for a
    // Pupil_id.
    EXPECT_EQ(text(pupil, "txt_Saved_Pupil_id"), "2");
    EXPECT_EQ(text(pupil, "txt_BirthDate"), "");   // Null shows empty
    // The family-name list in name order.
    EXPECT_EQ(entries(*pupil.comboBox("cmb_Family_Names")),
              QStringList({"Adams", "Baker", "Smith", "Smith", "Taylor", "Young"}));
    EXPECT_EQ(status(pupil), "");
    EXPECT_EQ(pupilMode(pupil), 0);
    EXPECT_EQ(familyMode(pupil), 0);
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(PupilBrowseTest, AStoredPupilShowsEveryColumnAndItsDatesAsDayMonthYear)
{
    frm_Pupil &pupil = open();
    driver.click(pupil, "cmd_Next");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Amy");
    EXPECT_EQ(text(pupil, "txt_Alt_Surname"), "Adams-Jones");
    EXPECT_EQ(text(pupil, "txt_BirthDate"), "05 Mar 2015");
    EXPECT_EQ(text(pupil, "txt_StartDate"), "02 Sep 2021");
    EXPECT_EQ(text(pupil, "txt_Gender"), "F");
    EXPECT_EQ(text(pupil, "txt_Marker"), "Ballet");
    EXPECT_EQ(text(pupil, "txt_Ref"), "R-101");
    EXPECT_EQ(text(pupil, "txt_E_Mail"), "amy@example.org");
    EXPECT_EQ(text(pupil, "txt_Medical"), "Asthma");
    EXPECT_EQ(text(pupil, "txt_Post_Code"), "AB1 2CD");
    // Showing a date is no change: tabbing through starts no edit.
    driver.focus(pupil, "txt_BirthDate");
    driver.leave(pupil, "txt_BirthDate");
    driver.leave(pupil, "txt_StartDate");
    EXPECT_EQ(pupilMode(pupil), 0);
    EXPECT_FALSE(pending(pupil, "txt_BirthDate"));
}

TEST_F(PupilBrowseTest, MovesStopAtEitherEnd)
{
    frm_Pupil &pupil = open();
    driver.click(pupil, "cmd_Prev");
    // Running into the end is reported in the status text and not in a message box, so no reply is
    // queued. The pupil shown stays, and the next move that succeeds clears the text.
    EXPECT_EQ(status(pupil), "There are no more records");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Alan");
    driver.click(pupil, "cmd_Next");
    EXPECT_EQ(status(pupil), "");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Amy");
    driver.click(pupil, "cmd_Last");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Zed");
    // The list's own text has to follow the buttons, not just choices made in the list.
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->text(), "YOUNG Zed ");
    driver.click(pupil, "cmd_Next");
    EXPECT_EQ(status(pupil), "There are no more records");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Zed");
    driver.click(pupil, "cmd_First");
    EXPECT_EQ(status(pupil), "");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Alan");
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(PupilBrowseTest, ChoosingInThePupilListShowsThatPupilAndItsFamily)
{
    frm_Pupil &pupil = open();
    driver.choose(pupil, "cmb_Navigation", "SMITH Sue ");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Sue");
    EXPECT_EQ(text(pupil, "txt_Address"), "4 Elm Court");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "4");
    EXPECT_EQ(text(pupil, "txt_Saved_Pupil_id"), "5");
    // Choosing in the list also sets the place the buttons move from: the step back from Sue
    // reaches Sam, the entry before her, and brings his family's address with him.
    driver.click(pupil, "cmd_Prev");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Sam");
    EXPECT_EQ(text(pupil, "txt_Address"), "3 Oak Avenue");
}

// The rows are made current before the boxes are filled, so the family-id
// box never compares a new family with a stale row: moving never re-links.
TEST_F(PupilBrowseTest, MovingThroughEveryPupilReLinksNone)
{
    const QStringList before = familiesOfPupils();
    frm_Pupil &pupil = open();
    // Six of the seven clicks lead from Alan to Zed. The seventh runs into the end, which must not
    // start an edit either.
    for (int i = 0; i < 7; ++i) {
        driver.click(pupil, "cmd_Next");
        EXPECT_EQ(pupilMode(pupil), 0) << i;
    }
    // These choices jump about in both directions. Sue to Sam is the delicate one, since the
    // family name stays Smith while the family id changes.
    for (const QString &entry : {"YOUNG Yan ", "ADAMS Amy Adams-Jones", "SMITH Sue ", "SMITH Sam ", "BAKER Ben "}) {
        driver.choose(pupil, "cmb_Navigation", entry);
        EXPECT_EQ(pupilMode(pupil), 0) << entry.toStdString();
        EXPECT_FALSE(pending(pupil, "txt_Family_Name"));
    }
    // Update is a second witness besides the modes: with an edit pending it would have something
    // to store.
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "No changes to update");
    EXPECT_EQ(familiesOfPupils(), before);
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(PupilBrowseTest, APendingChangeRefusesMovesListChoicesAndTheFamilyScreen)
{
    frm_Pupil &pupil = open();
    retype(pupil, "txt_Medical", "Hay fever");   // not left yet: the move leaves it first
    answer({ReplyOk});
    driver.click(pupil, "cmd_Next");
    EXPECT_EQ(boxTexts(), QStringList({"There are changes outstanding - cannot move"}));
    EXPECT_EQ(lastBox().style, MsgOk);
    EXPECT_EQ(lastBox().title, "Bursalix 2.2");
    EXPECT_EQ(pupilMode(pupil), 1);
    EXPECT_TRUE(pending(pupil, "txt_Medical"));
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Alan");

    // The refused move leaves the change pending, so the actions below run into it as well. Each
    // of them raises a box of its own and needs its own reply.
    answer({ReplyOk});
    driver.choose(pupil, "cmb_Navigation", "BAKER Ben ");
    EXPECT_EQ(boxTexts().last(), "Cannot move - there are outstanding changes.");
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->text(), "");   // the list's text is emptied
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Alan");

    answer({ReplyOk});
    driver.click(pupil, "mnu_Family");
    EXPECT_EQ(boxTexts().last(), "There are changes outstanding - cannot move");
    EXPECT_EQ(Screens::find<frm_Family>(), nullptr);
    EXPECT_EQ(text(pupil, "txt_Medical"), "Hay fever");   // the changed value stays on the screen

    answer({ReplyOk});
    driver.click(pupil, "cmd_Add");
    EXPECT_EQ(boxTexts().last(), "There are changes already in progress");
    answer({ReplyOk});
    driver.click(pupil, "cmd_Delete");
    EXPECT_EQ(boxTexts().last(), "There are changes in progress - cannot delete");
    // Neither the refused Add nor the refused Delete touched the table.
    EXPECT_EQ(count("Pupils"), 7);
}

TEST_F(PupilBrowseTest, WithoutPupilsTheScreenStartsAddingOne)
{
    // The families are left in place, which is why the family-name list still has its six entries
    // when the pupil list is empty.
    execute("DELETE FROM Register_Courses;");
    execute("DELETE FROM Invoice_Lines;");
    execute("DELETE FROM Pupils;");
    frm_Pupil &pupil = open();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->count(), 0);
    EXPECT_EQ(pupil.comboBox("cmb_Family_Names")->count(), 6);
    EXPECT_EQ(status(pupil), "Adding a new Pupil");
    EXPECT_EQ(pupilMode(pupil), 2);
    EXPECT_EQ(text(pupil, "txt_Gender"), "F");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "");
    // The address is stored with the family, and the new pupil has none yet, as the empty family
    // id shows.
    EXPECT_TRUE(pupil.textBox("txt_Address")->locked());
    EXPECT_EQ(focused(pupil), "txt_First_Name");

    // With the addition cancelled there is no pupil to edit: typing goes.
    driver.click(pupil, "cmd_Cancel");
    EXPECT_EQ(status(pupil), "Pupil Addition cancelled");
    // The first reply is for the surname typed here, the second for leaving the birth date a few
    // lines below.
    answer({ReplyOk, ReplyOk});
    change(pupil, "txt_Alt_Surname", "Brown");
    EXPECT_EQ(boxTexts(), QStringList({"There is no record to edit. \r\nChoose a Pupil to edit, or press Add New"}));
    EXPECT_EQ(text(pupil, "txt_Alt_Surname"), "");
    driver.leave(pupil, "txt_BirthDate");   // also when nothing was typed
    EXPECT_EQ(boxTexts().size(), 2);
    answer({ReplyOk, ReplyOk});   // leaving the start date, then the move
    driver.click(pupil, "cmd_Next");
    // mid(2) passes over the two boxes checked before. Of the two new ones, the first repeats the
    // text about having no record to edit, and the second is the move's own refusal.
    EXPECT_EQ(boxTexts().mid(2), QStringList({boxTexts()[0], "There are no records"}));
}

TEST_F(PupilBrowseTest, ExitClosesTheScreenAndShowsTheMainMenu)
{
    frm_Pupil &pupil = open();
    // A QPointer turns null when its object is deleted. The check below tests it first, so
    // isLoaded is not called on a screen that is already gone. It has to be taken before the click
    // that closes the screen.
    const QPointer<frm_Pupil> guard = &pupil;
    driver.click(pupil, "mnu_Exit");
    TestDriver::settle();
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(PupilBrowseTest, ExitWithAPendingChangeAsksWhetherToSaveIt)
{
    const QString question = "You have made changes that have not been stored in the database.\r\n"
                             "Do you wish to save the changes?";
    frm_Pupil &pupil = open();
    retype(pupil, "txt_Medical", "Hay fever");
    answer({ReplyYes});
    driver.click(pupil, "mnu_Exit");
    EXPECT_EQ(boxTexts(), QStringList({question}));
    EXPECT_EQ(lastBox().style, MsgQuestionYesNo);
    EXPECT_TRUE(Screens::isLoaded(pupil));   // stored, and the screen stays open
    EXPECT_EQ(status(pupil), "Pupil Alan Changed successfully");
    EXPECT_EQ(scalar("SELECT Pupil_Medical FROM Pupils WHERE Pupil_id = 2;").toString(), "Hay fever");

    // A second edit on the screen that stayed open, this time to be thrown away.
    change(pupil, "txt_Medical", "None");
    answer({ReplyNo});
    const QPointer<frm_Pupil> guard = &pupil;
    driver.click(pupil, "mnu_Exit");
    TestDriver::settle();
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    // This is still the value stored by the earlier Yes, so answering No dropped None without
    // undoing the save before it.
    EXPECT_EQ(scalar("SELECT Pupil_Medical FROM Pupils WHERE Pupil_id = 2;").toString(), "Hay fever");
}

TEST_F(PupilBrowseTest, ExitWithOnlyAFamilyChangeAnsweredNoClosesQuietly)
{
    frm_Pupil &pupil = open();
    driver.focus(pupil, "txt_Family_Name");
    driver.leave(pupil, "txt_Family_Name");   // unlocks the address
    change(pupil, "txt_Address", "9 New Road");
    // The address belongs to the family's row, so changing it puts the family in edit mode and
    // leaves the pupil's mode at 0. Exit must ask its question for that alone.
    EXPECT_EQ(familyMode(pupil), 1);
    EXPECT_EQ(pupilMode(pupil), 0);
    answer({ReplyNo});
    const QPointer<frm_Pupil> guard = &pupil;
    driver.click(pupil, "mnu_Exit");
    TestDriver::settle();
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_EQ(boxTexts().size(), 1);   // the question only, no error report
    // The typed 9 New Road was not stored.
    EXPECT_EQ(scalar("SELECT Family_Address FROM Families WHERE Family_id = 1;").toString(), "1 High Street");
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(PupilBrowseTest, ShownForALook)
{
    // Nothing is checked here; the test brings the screen into a well-filled state and saves a
    // picture of it.
    frm_Pupil &pupil = open();
    driver.click(pupil, "cmd_Next");   // Amy, with most of her details
    // Passing through the family name unlocks the address, so the picture shows that state
    // together with a pending change.
    driver.focus(pupil, "txt_Family_Name");
    driver.leave(pupil, "txt_Family_Name");
    change(pupil, "txt_Medical", "Asthma, hay fever");
    driver.grab(pupil, bx::test::screensDir());
    // The medical change is still pending, so Exit asks whether to save it. No lets the screen
    // close without storing it.
    answer({ReplyNo});
    driver.click(pupil, "mnu_Exit");
}
