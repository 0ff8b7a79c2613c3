// The family section of the pupil screen: the family name, the family-name
// list, a new family, the address and post code, and re-linking a pupil.
#include "PupilsFixture.h"

using namespace pupilstest;

namespace {

// Family mode runs beside pupil mode with the same values: 0 for no edit, 1 for a change and 2 for
// an addition. Moving a pupil to another stored family is an edit of the pupil, while a new
// address is an edit of the family. The tests watch which of the two begins.
class PupilFamilyTest : public PupilsTest
{
protected:
    frm_Pupil &openOn(const QString &entry)
    {
        frm_Pupil &pupil = open();
        driver.choose(pupil, "cmb_Navigation", entry);
        return pupil;
    }
    // Tabs through the family-name box without typing (it unlocks the address).
    void passFamilyName(frm_Pupil &pupil)
    {
        driver.focus(pupil, "txt_Family_Name");
        driver.leave(pupil, "txt_Family_Name");
    }
    // Reads the stored link, which changes on "&Update" and not when another family is merely
    // shown.
    static QVariant familyOf(int pupilId)
    {
        return scalar("SELECT Pupil_Family_Id FROM Pupils WHERE Pupil_id = " + QString::number(pupilId) + ";");
    }
    // In order of id, so the two Smith families hold the third and fourth places and a rename
    // shows at its own position.
    static QStringList familyNames() { return column("SELECT Family_Name FROM Families ORDER BY Family_id"); }
};

} // namespace

TEST_F(PupilFamilyTest, LeavingTheFamilyNameUnchangedKeepsTheFamily)
{
    frm_Pupil &pupil = openOn("ADAMS Amy Adams-Jones");
    EXPECT_TRUE(pupil.textBox("txt_Address")->locked() == false);
    passFamilyName(pupil);
    EXPECT_EQ(status(pupil), "Changing to these family details");
    // The name box is marked although both modes stay 0. The mark alone is no edit, so "&Update"
    // finds nothing to store.
    EXPECT_TRUE(pending(pupil, "txt_Family_Name"));
    EXPECT_FALSE(pupil.textBox("txt_Address")->locked());
    EXPECT_EQ(pupilMode(pupil), 0);
    EXPECT_EQ(familyMode(pupil), 0);
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "No changes to update");
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Of two families of one name, leaving the name box of a pupil of the second
// keeps that family (also when the name is typed in other letter case).
TEST_F(PupilFamilyTest, APupilOfTheSecondOfTwoNamesakeFamiliesStaysInIt)
{
    // Sue belongs to family 4, the second Smith. A search by name that took the first match would
    // put her into family 3.
    frm_Pupil &pupil = openOn("SMITH Sue ");
    passFamilyName(pupil);
    EXPECT_EQ(status(pupil), "Changing to these family details");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "4");
    EXPECT_EQ(pupilMode(pupil), 0);
    change(pupil, "txt_Family_Name", "smith");
    EXPECT_EQ(status(pupil), "Changing to these family details");
    // The typed "smith" gives way to the stored spelling once the family is recognised.
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "Smith");
    EXPECT_EQ(text(pupil, "txt_Address"), "4 Elm Court");
    EXPECT_EQ(pupilMode(pupil), 0);
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "No changes to update");
    EXPECT_EQ(familyOf(5).toInt(), 4);
}

TEST_F(PupilFamilyTest, TypingAnotherFamilysNameMovesThePupilThere)
{
    frm_Pupil &pupil = openOn("BAKER Ben ");
    // The name is matched without regard to letter case. Taylor is not Ben's family, so this
    // begins an edit of the pupil, and the family's own details are displayed unchanged.
    change(pupil, "txt_Family_Name", "taylor");
    EXPECT_EQ(status(pupil), "Changing to these family details and editing Pupil");
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "Taylor");
    EXPECT_EQ(text(pupil, "txt_Address"), "5 Pine Way");
    EXPECT_EQ(text(pupil, "txt_Post_Code"), "TA5 5PW");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "5");
    EXPECT_EQ(pupilMode(pupil), 1);
    EXPECT_TRUE(pending(pupil, "txt_Family_Name"));
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "Pupil Ben Changed successfully");
    EXPECT_EQ(familyOf(3).toInt(), 5);
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->text(), "TAYLOR Ben ");
    EXPECT_FALSE(pending(pupil, "txt_Family_Name"));
    // The pupil was linked to a stored family, so no family was added.
    EXPECT_EQ(count("Families"), 6);
}

TEST_F(PupilFamilyTest, ChoosingAFamilyInTheListMovesThePupilAndCancelUndoesIt)
{
    frm_Pupil &pupil = openOn("SMITH Sam ");
    // The value 4 is the family's id. Both entries read "Smith", so Sam can be moved from family 3
    // to 4 only if the choice goes by id.
    driver.chooseData(pupil, "cmb_Family_Names", 4);
    EXPECT_EQ(status(pupil), "Changing to these family details and editing Pupil");
    EXPECT_EQ(text(pupil, "txt_Address"), "4 Elm Court");
    EXPECT_EQ(pupilMode(pupil), 1);
    driver.click(pupil, "cmd_Cancel");
    EXPECT_EQ(status(pupil), "Pupil Change cancelled");
    EXPECT_EQ(text(pupil, "txt_Address"), "3 Oak Avenue");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "3");
    EXPECT_FALSE(pending(pupil, "txt_Family_Name"));
    EXPECT_EQ(pupilMode(pupil), 0);

    // The same choice is made again after the cancel, this time to be stored.
    driver.chooseData(pupil, "cmb_Family_Names", 4);
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(familyOf(4).toInt(), 4);
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Sam");
    EXPECT_EQ(text(pupil, "txt_Address"), "4 Elm Court");
}

TEST_F(PupilFamilyTest, ANewFamilyTypedForAPupilIsStoredFirstAndTheFamilyScreenOpensOnIt)
{
    frm_Pupil &pupil = openOn("BAKER Ben ");
    // An unknown name begins a new family and empties the address and id, so that nothing of Baker
    // is carried over to Green.
    change(pupil, "txt_Family_Name", "Green");
    EXPECT_EQ(status(pupil), "Adding a new Family");
    EXPECT_EQ(familyMode(pupil), 2);
    EXPECT_EQ(text(pupil, "txt_Address"), "");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "");
    change(pupil, "txt_Address", "7 Green Lane");
    change(pupil, "txt_Post_Code", "gr7 7gl");
    EXPECT_EQ(text(pupil, "txt_Post_Code"), "GR7 7GL");
    EXPECT_TRUE(pending(pupil, "txt_Address"));
    EXPECT_TRUE(pending(pupil, "txt_Post_Code"));

    // The family has to be stored before the pupil, because the pupil's row holds the id that the
    // new family receives.
    driver.click(pupil, "cmd_Update");
    const int green = scalar("SELECT Family_id FROM Families WHERE Family_Name = 'Green';").toInt();
    // The fixture's families end at 6. A missing row would read as 0 and fail here too.
    EXPECT_GT(green, 6);
    EXPECT_EQ(scalar("SELECT Family_PostCode FROM Families WHERE Family_id = " + QString::number(green)).toString(),
              "GR7 7GL");
    // The new family by its own id (in name order it is not the last family).
    EXPECT_EQ(familyOf(3).toInt(), green);
    EXPECT_EQ(familyNames().mid(0, 2), QStringList({"Adams", "Baker"}));   // the old family keeps its name
    EXPECT_EQ(status(pupil), "Pupil Ben Changed successfully");
    frm_Family *family = Screens::find<frm_Family>();
    ASSERT_NE(family, nullptr);
    EXPECT_TRUE(family->isVisible());
    EXPECT_FALSE(pupil.isVisible());
    // The family screen learns which family to show from this box, so it must hold the new id.
    EXPECT_EQ(family->txt_Xfer_Id().text(), QString::number(green));
    EXPECT_EQ(text(*family, "txt_Family_Name"), "Green");
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(PupilFamilyTest, ANewFamilyThatClashesIsRefusedAndNothingIsStored)
{
    frm_Pupil &pupil = openOn("BAKER Ben ");
    driver.click(pupil, "cmd_Add_Family");
    EXPECT_EQ(status(pupil), "Add Family Pressed");
    EXPECT_EQ(familyMode(pupil), 2);
    EXPECT_EQ(pupilMode(pupil), 1);   // the pupil is to move to the new family
    // The button keeps the family name and asks for a new address, as a family of the same name at
    // another address is allowed.
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "Baker");
    EXPECT_EQ(focused(pupil), "txt_Address");
    change(pupil, "txt_Address", "2 Low Road");   // the name and address of family 2
    answer({ReplyOk});
    // Name and address together must differ from those of each stored family. Baker at 2 Low Road
    // is family 2, so neither the new family nor the pupil's new link is stored.
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"This family already exists"}));
    EXPECT_EQ(lastBox().style, MsgOk);
    EXPECT_EQ(count("Families"), 6);
    EXPECT_EQ(familyOf(3).toInt(), 2);
    EXPECT_EQ(familyMode(pupil), 2);   // still pending, to be corrected or cancelled
    EXPECT_EQ(Screens::find<frm_Family>(), nullptr);

    driver.click(pupil, "cmd_Cancel");
    // Both edits were pending here, and the message then names the pupil's.
    EXPECT_EQ(status(pupil), "Pupil Change cancelled");
    EXPECT_EQ(familyMode(pupil), 0);
    EXPECT_EQ(text(pupil, "txt_Family_id"), "2");
}

TEST_F(PupilFamilyTest, ChoosingInTheFamilyListWhileAFamilyChangeIsPendingIsRefused)
{
    frm_Pupil &pupil = openOn("ADAMS Alan ");
    passFamilyName(pupil);
    change(pupil, "txt_Address", "9 New Road");
    EXPECT_EQ(familyMode(pupil), 1);
    answer({ReplyOk});
    // Showing Taylor would replace the address just typed, so the choice is refused and family 1
    // stays with its unsaved text.
    driver.chooseData(pupil, "cmb_Family_Names", 5);
    EXPECT_EQ(boxTexts(), QStringList({"There are outstanding changes."}));
    EXPECT_EQ(text(pupil, "txt_Family_id"), "1");
    EXPECT_EQ(text(pupil, "txt_Address"), "9 New Road");
    EXPECT_EQ(familyMode(pupil), 1);
}

TEST_F(PupilFamilyTest, ANewAddressIsTheFamilysForEveryOneOfItsPupils)
{
    frm_Pupil &pupil = openOn("ADAMS Alan ");
    passFamilyName(pupil);
    change(pupil, "txt_Address", "9 New Road");
    EXPECT_EQ(familyMode(pupil), 1);
    EXPECT_TRUE(pending(pupil, "txt_Address"));
    change(pupil, "txt_Post_Code", "ab9 9nr");
    driver.click(pupil, "cmd_Update");
    // Only the family was edited, so the message names the family and not the pupil.
    EXPECT_EQ(status(pupil), "Family Adams Changed successfully");
    EXPECT_FALSE(pending(pupil, "txt_Address"));
    EXPECT_EQ(familyMode(pupil), 0);
    EXPECT_EQ(scalar("SELECT Family_PostCode FROM Families WHERE Family_id = 1;").toString(), "AB9 9NR");
    // Amy is next after Alan and in the same family. Seeing the new address with her shows that it
    // is kept once, in the family's row.
    driver.click(pupil, "cmd_Next");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Amy");
    EXPECT_EQ(text(pupil, "txt_Address"), "9 New Road");
    EXPECT_EQ(text(pupil, "txt_Post_Code"), "AB9 9NR");
}

// The import stores a blank first address line as one blank, by which it
// finds the family again: a change of the post code alone keeps it so.
TEST_F(PupilFamilyTest, AChangedPostCodeKeepsABlankAddressAsItStands)
{
    execute("UPDATE Families SET Family_Address = ' ' WHERE Family_id = 2;");
    frm_Pupil &pupil = openOn("BAKER Ben ");
    passFamilyName(pupil);
    change(pupil, "txt_Post_Code", "ba2 2kr");
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "Family Baker Changed successfully");
    // Compared as a value with exactly one blank, so an address trimmed to empty or turned into
    // null would fail.
    EXPECT_EQ(scalar("SELECT Family_Address FROM Families WHERE Family_id = 2;"), QVariant(QStringLiteral(" ")));
    EXPECT_EQ(scalar("SELECT Family_PostCode FROM Families WHERE Family_id = 2;").toString(), "BA2 2KR");
}

TEST_F(PupilFamilyTest, ALockedAddressStartsNoFamilyChange)
{
    frm_Pupil &pupil = openOn("ADAMS Alan ");
    // Adding a pupil locks the address until a family is chosen. Cancelling at once is a way to
    // have a stored family on the screen with its address still locked.
    driver.click(pupil, "cmd_Add");
    driver.click(pupil, "cmd_Cancel");
    EXPECT_TRUE(pupil.textBox("txt_Address")->locked());   // "&Cancel" leaves the lock as it is
    driver.focus(pupil, "txt_Address");
    driver.type(pupil, "txt_Address", "x");
    driver.leave(pupil, "txt_Address");
    // The typed letter was not taken, so leaving the box has nothing to begin a family change
    // with.
    EXPECT_EQ(text(pupil, "txt_Address"), "1 High Street");
    EXPECT_EQ(familyMode(pupil), 0);
}

// While a family change is pending, the family name box searches without
// dropping that change, and another name never renames the family.
TEST_F(PupilFamilyTest, WhileAFamilyIsChangedTheNameBoxNeitherDropsNorRenamesIt)
{
    frm_Pupil &pupil = openOn("ADAMS Alan ");
    passFamilyName(pupil);
    change(pupil, "txt_Address", "9 New Road");
    // Baker is a stored family, but with a change pending the pupil is not moved there and the
    // address just typed is not replaced.
    change(pupil, "txt_Family_Name", "Baker");
    EXPECT_EQ(status(pupil), "Still changing the family details");
    EXPECT_EQ(familyMode(pupil), 1);
    // No family has this name. With family mode at 1 it begins no addition, unlike an unknown name
    // typed when nothing is pending.
    change(pupil, "txt_Family_Name", "Jones");
    EXPECT_EQ(status(pupil), "Still Adding or Updating the family");
    EXPECT_EQ(familyMode(pupil), 1);
    EXPECT_EQ(text(pupil, "txt_Address"), "9 New Road");

    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "Family Adams Changed successfully");
    EXPECT_EQ(familyNames(), QStringList({"Adams", "Baker", "Smith", "Smith", "Taylor", "Young"}));
    EXPECT_EQ(scalar("SELECT Family_Address FROM Families WHERE Family_id = 1;").toString(), "9 New Road");
    // Alan, pupil 2, stays in family 1 whatever names were tried in the box.
    EXPECT_EQ(familyOf(2).toInt(), 1);
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "Adams");
}

TEST_F(PupilFamilyTest, WhileAFamilyIsAddedItsNameMayBeAnyName)
{
    frm_Pupil &pupil = openOn("ADAMS Alan ");
    change(pupil, "txt_Family_Name", "Green");
    EXPECT_EQ(status(pupil), "Adding a new Family");
    // Young is stored already, yet the addition goes on: the pupil is not moved to that family,
    // and a second one of the same name may be added.
    change(pupil, "txt_Family_Name", "Young");
    EXPECT_EQ(status(pupil), "Adding another family with the same name");
    EXPECT_EQ(familyMode(pupil), 2);
    change(pupil, "txt_Family_Name", "Grey");
    EXPECT_EQ(status(pupil), "Still Adding or Updating the family");
    change(pupil, "txt_Address", "8 Grey Street");
    driver.click(pupil, "cmd_Update");
    // The name in the box at "&Update" is the one stored. The earlier Green and Young were passing
    // values.
    EXPECT_EQ(count("Families WHERE Family_Name = 'Grey' AND Family_Address = '8 Grey Street'"), 1);
    EXPECT_EQ(count("Families WHERE Family_Name = 'Green'"), 0);
    ASSERT_NE(Screens::find<frm_Family>(), nullptr);
    EXPECT_EQ(text(*Screens::find<frm_Family>(), "txt_Family_Name"), "Grey");
}

TEST_F(PupilFamilyTest, AddNewFamilyWhileAFamilyIsChangedOffersToCancelTheChange)
{
    frm_Pupil &pupil = openOn("ADAMS Alan ");
    passFamilyName(pupil);
    change(pupil, "txt_Address", "9 New Road");
    answer({ReplyNo});
    driver.click(pupil, "cmd_Add_Family");
    EXPECT_EQ(boxTexts(), QStringList({"There are changes already in progress\r\nDo you wish to cancel them? "}));
    EXPECT_EQ(lastBox().style, MsgQuestionYesNo);
    EXPECT_EQ(familyMode(pupil), 1);
    answer({ReplyYes});
    // The Yes cancels the change and clears the family section, and nothing more. A further press
    // would be needed to begin a family.
    driver.click(pupil, "cmd_Add_Family");
    EXPECT_EQ(status(pupil), "Change Family cancelled");
    EXPECT_EQ(familyMode(pupil), 0);   // and no new family is begun by this press
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "");
    EXPECT_EQ(scalar("SELECT Family_Address FROM Families WHERE Family_id = 1;").toString(), "1 High Street");

    // No family shown now: an address typed has no family to go to.
    answer({ReplyOk});
    // The refusal comes on leaving the address box and empties it again.
    change(pupil, "txt_Address", "10 Nowhere");
    EXPECT_EQ(boxTexts().last(), "There is no record to edit. \r\nChoose a Family to edit, or press Add New Family");
    EXPECT_EQ(text(pupil, "txt_Address"), "");
    EXPECT_EQ(familyMode(pupil), 0);
}

TEST_F(PupilFamilyTest, CancelWithOnlyAFamilyChangeSaysSo)
{
    frm_Pupil &pupil = openOn("ADAMS Alan ");
    passFamilyName(pupil);
    change(pupil, "txt_Address", "9 New Road");
    driver.click(pupil, "cmd_Cancel");
    // With no pupil edit pending the message names the family, whereas a pupil edit alongside it
    // would give "Pupil Change cancelled".
    EXPECT_EQ(status(pupil), "Change Family cancelled");
    EXPECT_EQ(text(pupil, "txt_Address"), "1 High Street");
    EXPECT_FALSE(pending(pupil, "txt_Address"));
    EXPECT_FALSE(pending(pupil, "txt_Family_Name"));
    driver.click(pupil, "cmd_Cancel");
    EXPECT_EQ(status(pupil), "Nothing to cancel");
}

// The quote does not stop the search or the start of an addition. It is refused on "&Update",
// before anything is stored.
TEST_F(PupilFamilyTest, AFamilyNameWithAQuoteIsRefused)
{
    frm_Pupil &pupil = openOn("ADAMS Alan ");
    change(pupil, "txt_Family_Name", "O\"Brien");   // found by value: no family has it
    EXPECT_EQ(status(pupil), "Adding a new Family");
    answer({ReplyOk});
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"The family name cannot include quotes"}));
    EXPECT_EQ(lastBox().style, MsgOk);
    EXPECT_EQ(focused(pupil), "txt_Family_Name");
    EXPECT_EQ(count("Families"), 6);
}

// Families are looked for by the name as typed, quotes and all.
TEST_F(PupilFamilyTest, AFamilyIsFoundByTheNameAsTyped)
{
    execute("INSERT INTO Families (Family_id, Family_Name, Family_Address) VALUES (7, 'O\"Neil', '7 Quote Row');");
    frm_Pupil &pupil = openOn("BAKER Ben ");
    // Found although the name holds a quote and is typed in small letters.
    change(pupil, "txt_Family_Name", "o\"neil");
    EXPECT_EQ(status(pupil), "Changing to these family details and editing Pupil");
    EXPECT_EQ(text(pupil, "txt_Address"), "7 Quote Row");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "7");
    // Brings Ben back to his own family, so the next name is tried with no edit pending.
    driver.click(pupil, "cmd_Cancel");
    // The quotes and the OR are part of one long name. If they were read as a condition, Baker or
    // Adams would be found; instead no family matches and an addition begins.
    change(pupil, "txt_Family_Name", "Baker\" OR Family_Name = \"Adams");
    EXPECT_EQ(status(pupil), "Adding a new Family");
    EXPECT_EQ(familyMode(pupil), 2);
}
