/*
 * Tests the family screen against the stored rows of the small school, from opening through moves,
 * edits, additions and deletions to exit. The screen has two ways in, the main menu or the pupil
 * screen with a family id as text, and the way in decides which screen returns at exit. A changed
 * box makes the record pending when it is left; until Update or Cancel, moves, Add and Delete are
 * refused. Two families are called Smith, ids 3 and 4, so several tests show that a family is
 * tracked by id and not by name.
 */
#include "records/RecordsFixture.h"

#include "records/FamilyScreen.h"
#include "records/RecordPattern.h"

#include <QPointer>

using namespace recordstest;
using bx::records::kPendingColour;
using bx::records::kStoredColour;

namespace {

class FamilyScreenTest : public RecordsTest
{
protected:
    frm_Family &open() { return openFromMainMenu<frm_Family>(); }

    // The family screen as the pupil screen opens it, on the family id text given.
    frm_Family &openFromPupilScreen(const QString &familyId)
    {
        // Sets the scene before the screen opens: the pupil screen has to be visible for a test to
        // see it being hidden, and the menu hidden for a test to see it come back.
        pupil.show();
        mainMenu.hide();
        frm_Family &family = frm_Family::openModeless(familyId);
        // Lets the waiting events run, so that opening is complete before a test looks at the
        // screen.
        TestDriver::settle();
        return family;
    }

    // 0 with nothing pending, 1 while editing a stored family, 2 while adding one.
    static int mode(frm_Family &family) { return family.data().editMode(); }
    // A family without pupils gives the single entry (None), while a family still being added
    // gives an empty list.
    static QStringList members(frm_Family &family) { return entries(*family.listBox("lst_Members")); }
    static quint32 colour(frm_Family &family, const char *box) { return family.control(QString::fromLatin1(box))->backColour(); }
    // In id order, unlike the list of names on the screen, which is in name order.
    static QStringList familyNames() { return column("SELECT Family_Name FROM Families ORDER BY Family_id"); }

    frm_Pupil_StandIn &pupil = Screens::get<frm_Pupil_StandIn>();
};

} // namespace

// Adams comes first by name. The members are listed by first name as well: Alan stands before Amy,
// although Amy has the lower pupil id.
TEST_F(FamilyScreenTest, FromTheMainMenuItShowsTheFirstFamilyAndExitShowsTheMenuAgain)
{
    frm_Family &family = open();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(family.windowTitle(), "Families");
    EXPECT_EQ(entries(*family.comboBox("cmb_Names")), QStringList({"Adams", "Baker", "Smith", "Smith", "Taylor", "Young"}));
    EXPECT_EQ(family.comboBox("cmb_Names")->text(), "Adams");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");
    EXPECT_EQ(text(family, "txt_Address3"), "Oldtown");
    EXPECT_EQ(text(family, "txt_Post_Code"), "AB1 2CD");
    EXPECT_EQ(members(family), QStringList({"Alan", "Amy"}));
    EXPECT_EQ(status(family), "");
    EXPECT_EQ(mode(family), 0);

    // The screen may be gone after Exit, so it is watched through a pointer that turns null with
    // it.
    const QPointer<frm_Family> guard = &family;
    driver.click(family, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Id 4 is the second Smith, so the address and the member Sue show that the id was followed and
// not the first matching name.
TEST_F(FamilyScreenTest, FromThePupilScreenItShowsThatFamilyAndExitShowsThePupilScreenAgain)
{
    frm_Family &family = openFromPupilScreen(QStringLiteral("4"));
    EXPECT_FALSE(pupil.isVisible());
    EXPECT_EQ(text(family, "txt_Family_id"), "4");
    EXPECT_EQ(text(family, "txt_Address"), "4 Elm Court");
    EXPECT_EQ(members(family), QStringList({"Sue"}));
    driver.click(family, "mnu_Exit");
    EXPECT_TRUE(pupil.isVisible());
    EXPECT_FALSE(mainMenu.isVisible());
}

// The whole text must be a number: 4x is not read as 4. Without a usable id the screen behaves as
// if opened from the main menu, so it shows the first family and its Exit brings the menu back.
TEST_F(FamilyScreenTest, AHandOverThatIsBlankOrNoNumberCountsAsNone)
{
    for (const char *handedOver : {"", "  ", "abc", "4x"}) {
        SCOPED_TRACE(handedOver);
        frm_Family &family = openFromPupilScreen(QString::fromLatin1(handedOver));
        EXPECT_TRUE(pupil.isVisible());   // the main menu was hidden, as from the menu
        EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");
        driver.click(family, "mnu_Exit");
        EXPECT_TRUE(mainMenu.isVisible());
        // Lets the exit finish before the next round opens the same screen again.
        TestDriver::settle();
    }
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Unlike text that is no number, a proper number without a row is an error: it is shown to the
// user and logged.
TEST_F(FamilyScreenTest, AHandedOverFamilyThatNoRowHasIsReported)
{
    // Queued before opening, because the box comes up while the screen is still opening.
    answer({ReplyOk});
    frm_Family &family = openFromPupilScreen(QStringLiteral("99"));
    EXPECT_EQ(boxTexts(), QStringList({"Unexpected error - selected title could not be found"}));
    EXPECT_EQ(driver.messages().boxes()[0].style, MsgInformation);
    EXPECT_EQ(driver.messages().boxes()[0].title, "Bursalix 2.2");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");   // the first row stays current
    // This message is logged under ffamilies, while the error event further down is logged under
    // ffamily, so the two prefixes are not interchangeable.
    EXPECT_TRUE(logLines().last().startsWith("ffamilies  : Unexpected error - selected title could not be found : Move_Selected ."));
}

// Moving past either end keeps the current family and says so in the status line, without a
// message box. The next successful move clears that line.
TEST_F(FamilyScreenTest, MovesStopAtEitherEnd)
{
    frm_Family &family = open();
    driver.click(family, "cmd_Next");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Baker");
    EXPECT_EQ(family.comboBox("cmb_Names")->text(), "Baker");
    EXPECT_EQ(members(family), QStringList({"Ben"}));
    driver.click(family, "cmd_Last");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Young");
    EXPECT_EQ(members(family), QStringList({"(None)"}));
    driver.click(family, "cmd_Next");
    EXPECT_EQ(status(family), "There are no more records");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Young");
    driver.click(family, "cmd_Prev");
    EXPECT_EQ(status(family), "");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Taylor");
    driver.click(family, "cmd_First");
    driver.click(family, "cmd_Prev");
    EXPECT_EQ(status(family), "There are no more records");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");

    // Choosing the second of two namesakes shows that very family.
    driver.chooseData(family, "cmb_Names", 4);
    EXPECT_EQ(text(family, "txt_Address"), "4 Elm Court");
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Once an edit is open, four different actions are tried and refused, each with its own message.
// The family, the typed text and the edit itself must survive them all.
TEST_F(FamilyScreenTest, LeavingAChangedBoxStartsAnEditThatRefusesEveryOtherMove)
{
    frm_Family &family = open();
    driver.leave(family, "txt_Family_Name");   // unchanged: nothing starts
    EXPECT_EQ(mode(family), 0);
    EXPECT_NE(colour(family, "txt_Family_Name"), kPendingColour);

    // Typed but not yet left, so no edit is open until the click on Next makes the box lose the
    // focus.
    retype(family, "txt_Phone_1", "01234 999999");
    // One reply for each of the four refusals, in the order of the steps below.
    answer({ReplyOk, ReplyOk, ReplyOk, ReplyOk});
    driver.click(family, "cmd_Next");   // the box is left first, so the move is refused
    EXPECT_EQ(mode(family), 1);
    EXPECT_EQ(colour(family, "txt_Phone_1"), kPendingColour);
    EXPECT_NE(colour(family, "txt_Address"), kPendingColour);
    driver.choose(family, "cmb_Names", "Baker");
    // The refused choice is taken back, so the list names the family that is still shown.
    EXPECT_EQ(family.comboBox("cmb_Names")->text(), "Adams");
    driver.click(family, "cmd_Add");
    driver.click(family, "cmd_Delete");
    EXPECT_EQ(boxTexts(), QStringList({"There are changes outstanding - cannot move", "There are outstanding changes.",
                                       "There are changes already in progress",
                                       "There are changes in progress - cannot delete"}));
    EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");
    EXPECT_EQ(text(family, "txt_Phone_1"), "01234 999999");

    // A button pressed from the keyboard leaves the box first too.
    driver.click(family, "cmd_Cancel");
    retype(family, "txt_Phone_2", "01234 888888");
    answer({ReplyOk});
    // Pressed on the button itself and not through the driver, so the events have to be settled
    // here before the result is looked at.
    family.button("cmd_Last")->click();
    TestDriver::settle();
    EXPECT_EQ(boxTexts().back(), "There are changes outstanding - cannot move");
    EXPECT_EQ(mode(family), 1);
    EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");

    // Another box left while editing is marked when it changed.
    change(family, "txt_Notes", "Call after six");
    EXPECT_EQ(colour(family, "txt_Notes"), kPendingColour);

    driver.click(family, "cmd_Cancel");
    EXPECT_EQ(status(family), "Change cancelled");
    EXPECT_EQ(mode(family), 0);
    // Cancel fills the boxes from the stored row, which was not written to while the edit was
    // pending.
    EXPECT_EQ(text(family, "txt_Phone_1"), "01234 111111");
    EXPECT_EQ(text(family, "txt_Notes"), "");
    EXPECT_EQ(colour(family, "txt_Phone_1"), kStoredColour);
    EXPECT_EQ(colour(family, "txt_Notes"), kStoredColour);
    EXPECT_EQ(scalar("SELECT Family_Phone_1 FROM Families WHERE Family_id = 1").toString(), "01234 111111");
}

// Two boxes changed in one edit are stored together. The post code is turned into capitals when
// its box is left, so the screen already shows them before Update, and the row gets the same text.
TEST_F(FamilyScreenTest, UpdateStoresAnEditAndShowsItAgain)
{
    frm_Family &family = open();
    change(family, "txt_Phone_2", "07700 900123");
    change(family, "txt_Post_Code", "ab9 9zz");   // in capitals once left
    EXPECT_EQ(text(family, "txt_Post_Code"), "AB9 9ZZ");
    driver.click(family, "cmd_Update");
    EXPECT_EQ(status(family), "Adams updated successfully");
    EXPECT_EQ(mode(family), 0);
    EXPECT_EQ(colour(family, "txt_Phone_2"), kStoredColour);
    EXPECT_EQ(text(family, "txt_Family_id"), "1");
    EXPECT_EQ(scalar("SELECT Family_Phone_2 FROM Families WHERE Family_id = 1").toString(), "07700 900123");
    EXPECT_EQ(scalar("SELECT Family_PostCode FROM Families WHERE Family_id = 1").toString(), "AB9 9ZZ");
    // A box nobody touched keeps its stored value through the update.
    EXPECT_EQ(scalar("SELECT Family_Address3 FROM Families WHERE Family_id = 1").toString(), "Oldtown");

    // Nothing pending: nothing to update, nothing to cancel, and the boxes show the row again.
    driver.click(family, "cmd_Update");
    EXPECT_EQ(status(family), "No changes to update");
    // Set directly without leaving the box, so no edit starts. Cancel has nothing to undo, yet it
    // still reads the row again and removes this text.
    family.textBox("txt_Notes")->setText(QStringLiteral("not left"));
    driver.click(family, "cmd_Cancel");
    EXPECT_EQ(status(family), "Nothing to cancel");
    EXPECT_EQ(text(family, "txt_Notes"), "");
    EXPECT_TRUE(boxTexts().isEmpty());
}

// After storing, the screen has to find its record again. Looking it up by name would land on
// family 3, the other Smith, so the id, address and members of family 4 are checked.
TEST_F(FamilyScreenTest, AfterUpdateTheStoredNamesakeIsShownNotTheFirstOfItsName)
{
    frm_Family &family = open();
    driver.chooseData(family, "cmb_Names", 4);
    change(family, "txt_Phone_1", "01999 444444");
    driver.click(family, "cmd_Update");
    EXPECT_EQ(status(family), "Smith updated successfully");
    EXPECT_EQ(text(family, "txt_Family_id"), "4");
    EXPECT_EQ(text(family, "txt_Address"), "4 Elm Court");
    EXPECT_EQ(members(family), QStringList({"Sue"}));
    EXPECT_EQ(scalar("SELECT Family_Phone_1 FROM Families WHERE Family_id = 4").toString(), "01999 444444");
    // The namesake's phone is still Null, so the update went to one row.
    EXPECT_TRUE(scalar("SELECT Family_Phone_1 FROM Families WHERE Family_id = 3").isNull());
}

// Adding starts from empty boxes with the cursor in the name. Boxes that were typed in are marked,
// those left empty are not, and after Update the new family is current and stands in its place by
// name, between Baker and Smith.
TEST_F(FamilyScreenTest, AddingAFamilyStoresItAndShowsTheNewFamily)
{
    frm_Family &family = open();
    driver.click(family, "cmd_Add");
    EXPECT_EQ(mode(family), 2);
    EXPECT_EQ(status(family), "Adding a new Family");
    EXPECT_TRUE(family.control("txt_Family_Name")->hasFocus());
    EXPECT_EQ(text(family, "txt_Family_Name"), "");
    EXPECT_EQ(text(family, "txt_Address3"), "");
    EXPECT_TRUE(members(family).isEmpty());   // while adding the members list is empty

    driver.leave(family, "txt_Family_Name");   // nothing typed: not marked
    EXPECT_EQ(colour(family, "txt_Family_Name"), kStoredColour);
    change(family, "txt_Family_Name", "Carter");
    change(family, "txt_Address", "7 New Road");
    change(family, "txt_Post_Code", "cd3 4ef");
    EXPECT_EQ(colour(family, "txt_Family_Name"), kPendingColour);
    EXPECT_EQ(colour(family, "txt_Post_Code"), kPendingColour);
    EXPECT_EQ(colour(family, "txt_Phone_1"), kStoredColour);
    driver.click(family, "cmd_Update");

    EXPECT_EQ(status(family), "Carter added successfully");
    EXPECT_EQ(mode(family), 0);
    EXPECT_EQ(text(family, "txt_Family_Name"), "Carter");
    EXPECT_EQ(family.comboBox("cmb_Names")->text(), "Carter");
    EXPECT_EQ(entries(*family.comboBox("cmb_Names")),
              QStringList({"Adams", "Baker", "Carter", "Smith", "Smith", "Taylor", "Young"}));
    EXPECT_EQ(members(family), QStringList({"(None)"}));
    EXPECT_EQ(colour(family, "txt_Family_Name"), kStoredColour);
    // The screen shows the id given by the database, which the queries below need to find the new
    // row.
    const QString id = text(family, "txt_Family_id");
    EXPECT_EQ(scalar("SELECT Family_PostCode FROM Families WHERE Family_id = " + id).toString(), "CD3 4EF");
    EXPECT_TRUE(scalar("SELECT Family_Phone_1 FROM Families WHERE Family_id = " + id).isNull());   // an empty box stores Null
}

// A record that fails stays pending as typed, so one addition can be refused four times, corrected
// and then stored. The checks come in the order blank name, quote in the name, then name and
// address taken together.
TEST_F(FamilyScreenTest, UpdateRefusesABlankOrQuotedNameAndADuplicateFamily)
{
    frm_Family &family = open();
    driver.click(family, "cmd_Add");
    // Three replies for three presses of Update. The quoted name is not refused when the box is
    // left, unlike a course title, or the replies would run out.
    answer({ReplyOk, ReplyOk, ReplyOk});
    driver.click(family, "cmd_Update");
    EXPECT_TRUE(family.control("txt_Family_Name")->hasFocus());
    change(family, "txt_Family_Name", "O\"Hara");
    driver.click(family, "cmd_Update");
    change(family, "txt_Family_Name", "baker");   // names compare without regard to case
    // It is the pair that must be unique. Two Smiths exist side by side because their addresses
    // differ, but baker at 2 Low Road repeats the stored Baker.
    change(family, "txt_Address", "2 Low Road");
    driver.click(family, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"There must be a Family Name", "The name cannot include quotes",
                                       "The Family Name and Address must be unique"}));
    EXPECT_TRUE(family.control("txt_Family_Name")->hasFocus());
    EXPECT_EQ(mode(family), 2);   // still pending, as typed
    EXPECT_EQ(text(family, "txt_Address"), "2 Low Road");
    EXPECT_EQ(colour(family, "txt_Address"), kPendingColour);
    EXPECT_EQ(count("Families"), 6);

    // Any other failure of the store is reported, and the record stays pending.
    family.textBox("txt_Notes")->setText(QString(300, QLatin1Char('x')));   // longer than the column
    answer({ReplyOk});
    // The long text was set without leaving its box, and still Update tries to store it, so the
    // values come from the boxes as they stand and not just from those marked.
    driver.click(family, "cmd_Update");
    EXPECT_TRUE(boxTexts().back().startsWith("Unexpected error \r\n3163 : ")) << boxTexts().back().toStdString();
    EXPECT_TRUE(logLines().last().endsWith(": cmd_Update ."));
    EXPECT_EQ(mode(family), 2);
    // Removed again, since the next Update would otherwise fail on it too.
    family.textBox("txt_Notes")->setText(QString());

    // Corrected, it goes in.
    change(family, "txt_Address", "22 Low Road");
    driver.click(family, "cmd_Update");
    EXPECT_EQ(status(family), "baker added successfully");
    EXPECT_EQ(count("Families"), 7);
}

TEST_F(FamilyScreenTest, ACancelledAdditionShowsTheFamilyThatWasShownBefore)
{
    frm_Family &family = open();
    // Moves off the first family, so that coming back to Baker differs from simply showing the
    // first record.
    driver.click(family, "cmd_Next");
    driver.click(family, "cmd_Add");
    change(family, "txt_Family_Name", "Nobody");
    driver.click(family, "cmd_Cancel");
    EXPECT_EQ(status(family), "Addition cancelled");
    EXPECT_EQ(mode(family), 0);
    EXPECT_EQ(text(family, "txt_Family_Name"), "Baker");
    EXPECT_EQ(members(family), QStringList({"Ben"}));
    EXPECT_EQ(colour(family, "txt_Family_Name"), kStoredColour);
    EXPECT_EQ(count("Families"), 6);
}

// Goes through the outcomes of Delete in turn: the user says No, the rule refuses because of
// invoices, the family goes, and the last in name order goes. The steps build on one another, so
// their order matters.
TEST_F(FamilyScreenTest, DeletingAsksRunsTheRuleAndShowsTheFamilyThatFollows)
{
    frm_Family &family = open();
    // No: nothing happens.
    answer({ReplyNo});
    driver.click(family, "cmd_Delete");
    EXPECT_EQ(status(family), "Deletion cancelled");
    EXPECT_EQ(driver.messages().boxes().back().style, MsgQuestionYesNo);
    EXPECT_EQ(boxTexts().back(), "Do you really want to delete Adams");

    // Invoices name Baker: the rule refuses with its own message.
    driver.click(family, "cmd_Next");
    // Yes to the question, then OK to the refusal.
    answer({ReplyYes, ReplyOk});
    driver.click(family, "cmd_Delete");
    EXPECT_TRUE(boxTexts().back().startsWith("There are 1 invoices that reference this Family."));
    EXPECT_EQ(status(family), "Deletion Abandoned");
    EXPECT_EQ(count("Families WHERE Family_id = 2"), 1);
    // The refusal comes before anything is deleted for good, so Baker's pupil is still there as
    // well.
    EXPECT_EQ(count("Pupils WHERE Pupil_Family_Id = 2"), 1);

    // The first Smith goes with its pupil; the next family in name order
    // that is not a namesake is shown.
    driver.chooseData(family, "cmb_Names", 3);
    // A single reply is enough, as no invoice stands in the way of this family.
    answer({ReplyYes});
    driver.click(family, "cmd_Delete");
    EXPECT_EQ(status(family), "Smith deleted");
    // After a deleted Smith the other Smith is passed over and Taylor is shown, though the list
    // below still contains the namesake.
    EXPECT_EQ(text(family, "txt_Family_Name"), "Taylor");
    EXPECT_EQ(entries(*family.comboBox("cmb_Names")), QStringList({"Adams", "Baker", "Smith", "Taylor", "Young"}));
    EXPECT_EQ(count("Families WHERE Family_id = 3"), 0);
    EXPECT_EQ(count("Pupils WHERE Pupil_id = 4"), 0);

    // After the last name comes the first.
    driver.click(family, "cmd_Last");
    answer({ReplyYes});
    driver.click(family, "cmd_Delete");
    EXPECT_EQ(status(family), "Young deleted");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");
    EXPECT_EQ(family.comboBox("cmb_Names")->text(), "Adams");
    // Listed by id, this confirms that the Smith with id 4 is the one that stayed.
    EXPECT_EQ(familyNames(), QStringList({"Adams", "Baker", "Smith", "Taylor"}));
}

TEST_F(FamilyScreenTest, AFamilyRowThatCannotBeDeletedKeepsItsPupils)
{
    // A work-table row still names Adams (with Baker's pupil), so the family
    // row itself cannot go once the rule has deleted its pupils.
    Main_Database->execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (3, 1)", bx::engine::option::FailOnError);
    frm_Family &family = open();
    answer({ReplyYes, ReplyOk});
    driver.click(family, "cmd_Delete");
    // Both boxes must exist before the second is looked at.
    ASSERT_EQ(driver.messages().boxes().size(), 2u);
    EXPECT_TRUE(boxTexts()[1].startsWith("Unexpected error \r\n"));
    EXPECT_TRUE(logLines().last().endsWith(": cmd_Delete ."));
    // The rule had already deleted these two when the family row was refused. Their return shows
    // that pupils and family are deleted together or not at all.
    EXPECT_EQ(column("SELECT Pupil_FirstName FROM Pupils WHERE Pupil_Family_Id = 1 ORDER BY Pupil_id"),
              QStringList({"Amy", "Alan"}));
    EXPECT_EQ(count("Families WHERE Family_id = 1"), 1);
    EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");
    EXPECT_EQ(mode(family), 0);
}

TEST_F(FamilyScreenTest, DeletingTheOnlyFamilyLeavesAnEmptySet)
{
    // Invoices and pupils name families, so they are cleared before the families they refer to.
    Main_Database->execute("DELETE * FROM Invoices", bx::engine::option::FailOnError);
    Main_Database->execute("DELETE * FROM Pupils", bx::engine::option::FailOnError);
    Main_Database->execute("DELETE * FROM Families WHERE Family_id > 1", bx::engine::option::FailOnError);
    frm_Family &family = open();
    // Yes to the deletion, then OK to the notice that the set is now empty.
    answer({ReplyYes, ReplyOk});
    driver.click(family, "cmd_Delete");
    EXPECT_EQ(boxTexts().back(), "There are no more records");
    // The status line still reports the successful deletion, although the notice came up as well.
    EXPECT_EQ(status(family), "Adams deleted");
    EXPECT_EQ(family.comboBox("cmb_Names")->count(), 0);
    EXPECT_EQ(text(family, "txt_Family_Name"), "");
    EXPECT_EQ(count("Families"), 0);
}

// With no family at all the screen opens ready to add one. Once that is cancelled there is no
// current record, and moving, editing and deleting each answer with a message box instead of
// failing.
TEST_F(FamilyScreenTest, AnEmptyTableOpensAddingAndHasNoRecordToEditOrMove)
{
    Main_Database->execute("DELETE * FROM Invoices", bx::engine::option::FailOnError);
    Main_Database->execute("DELETE * FROM Pupils", bx::engine::option::FailOnError);
    Main_Database->execute("DELETE * FROM Families", bx::engine::option::FailOnError);
    frm_Family &family = open();
    EXPECT_EQ(mode(family), 2);
    EXPECT_EQ(status(family), "Adding a new Family");
    EXPECT_TRUE(family.control("txt_Family_Name")->hasFocus());

    driver.click(family, "cmd_Cancel");
    EXPECT_EQ(status(family), "Addition cancelled");
    // For Next, for leaving the changed address and for Delete, in that order. Next on an empty
    // set raises a box, while Next at the last family just sets the status line.
    answer({ReplyOk, ReplyOk, ReplyOk});
    driver.click(family, "cmd_Next");
    change(family, "txt_Address", "lost");
    driver.click(family, "cmd_Delete");
    EXPECT_EQ(boxTexts(), QStringList({"There are no records",
                                       "There is no record to edit. \r\nChoose a Family Name to edit, or press Add New",
                                       "There are no records"}));
    EXPECT_EQ(text(family, "txt_Address"), "");   // what was typed is thrown away
    EXPECT_EQ(mode(family), 0);

    // Add is the way out of the empty state, and it works after the refusals above.
    driver.click(family, "cmd_Add");
    change(family, "txt_Family_Name", "First");
    driver.click(family, "cmd_Update");
    EXPECT_EQ(status(family), "First added successfully");
    EXPECT_EQ(entries(*family.comboBox("cmb_Names")), QStringList({"First"}));
    EXPECT_EQ(text(family, "txt_Family_Name"), "First");
}

// Exit with something pending has three outcomes: saved and still open, refused and still open, or
// thrown away and closed. Saying Yes does not close the screen, so the user has to press Exit
// again.
TEST_F(FamilyScreenTest, ExitWithAPendingRecordAsksWhetherToSaveIt)
{
    frm_Family &family = open();
    // Taken at the start because the last Exit may destroy the screen, after which the reference
    // must not be used.
    const QPointer<frm_Family> guard = &family;

    // Yes: stored as "&Update" stores it, and the screen stays open. The box
    // still being typed in is left first.
    retype(family, "txt_Phone_1", "01234 222222");
    answer({ReplyYes});
    driver.click(family, "mnu_Exit");
    EXPECT_EQ(boxTexts().back(),
              "You have made changes that have not been stored in the database.\r\nDo you wish to save the changes?");
    EXPECT_EQ(driver.messages().boxes().back().style, MsgQuestionYesNo);
    EXPECT_EQ(status(family), "Adams updated successfully");
    EXPECT_TRUE(family.isVisible());
    EXPECT_EQ(scalar("SELECT Family_Phone_1 FROM Families WHERE Family_id = 1").toString(), "01234 222222");

    // Yes, but a field rule refuses: still open, still pending.
    driver.click(family, "cmd_Add");
    // Yes to saving, then OK to the rule that refuses the blank name.
    answer({ReplyYes, ReplyOk});
    driver.click(family, "mnu_Exit");
    EXPECT_EQ(boxTexts().back(), "There must be a Family Name");
    EXPECT_TRUE(family.isVisible());
    EXPECT_EQ(mode(family), 2);

    // No: the pending record goes, and so does the screen.
    change(family, "txt_Family_Name", "Discarded");
    answer({ReplyNo});
    driver.click(family, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    // The discarded name has not reached the table.
    EXPECT_EQ(count("Families WHERE Family_Name = 'Discarded'"), 0);
}

// The error signal is raised by hand. Its second argument is passed by reference and serves as the
// answer, so the handler must change it before emit returns.
TEST_F(FamilyScreenTest, TheRecordSourcesErrorEventIsReportedAndKeptQuiet)
{
    frm_Family &family = open();
    answer({ReplyOk});
    // Starts from the value for showing the standard message, so that the change to Continue can
    // be seen to come from the handler.
    int response = bx::forms::DataErrDisplay;
    emit family.data().error(3167, response);
    EXPECT_EQ(response, bx::forms::DataErrContinue);
    EXPECT_EQ(boxTexts(), QStringList({"Error accessing Family Control Number = 3167"}));
    EXPECT_EQ(driver.messages().boxes()[0].style, MsgOk);
    EXPECT_TRUE(logLines().last().startsWith("ffamily    : Error accessing Family Control Number = 3167"));
    EXPECT_TRUE(logLines().last().endsWith(" ."));
}

// Puts two changed boxes on the screen and saves a picture of it. The picture is for looking at;
// the test checks the colour of the phone box.
TEST_F(FamilyScreenTest, ShownWithAPendingChange)
{
    frm_Family &family = open();
    change(family, "txt_Phone_1", "01234 567890");
    change(family, "txt_Notes", "Prefers e-mail");
    EXPECT_EQ(colour(family, "txt_Phone_1"), kPendingColour);
    driver.grab(family, bx::test::screensDir());
}

// The test driver's clicks come as a tap does, press and release together:
// the box being left is handled before the button acts all the same.
TEST_F(FamilyScreenTest, AQuickClickHandlesTheBoxBeingLeftFirst)
{
    frm_Family &family = open();
    retype(family, "txt_Phone_1", "01234 999999");
    // One reply is enough: the leave opens the edit without a box, and the move is then refused
    // with one.
    answer({ReplyOk});
    driver.click(family, "cmd_Next");
    EXPECT_EQ(boxTexts(), QStringList({"There are changes outstanding - cannot move"}));
    EXPECT_EQ(text(family, "txt_Family_Name"), "Adams");
    // The typed number is still there, so the refused move did not read the row again over it.
    EXPECT_EQ(text(family, "txt_Phone_1"), "01234 999999");

    driver.click(family, "cmd_Cancel");
    retype(family, "txt_Phone_2", "07700 900123");
    driver.click(family, "cmd_Update");
    EXPECT_EQ(status(family), "Adams updated successfully");
    // Had the button acted first, Update would have found nothing pending and the row would still
    // hold the old number.
    EXPECT_EQ(scalar("SELECT Family_Phone_2 FROM Families WHERE Family_id = 1").toString(), "07700 900123");
}
