// The hand-over to the family screen through txt_Xfer_Id, and the refresh
// when the pupil screen is shown again.
#include "PupilsFixture.h"

using namespace pupilstest;

namespace {

// "mnu_Family" leads from the pupil to the family screen, and "mnu_Exit" leads back. One screen is
// visible at a time.
class PupilHandOverTest : public PupilsTest
{
protected:
    // The reference holds while the family screen is open. After "mnu_Exit" and settle() the
    // screen is gone and must not be used through it.
    frm_Family &openFamilyOf(frm_Pupil &pupil, const QString &entry)
    {
        driver.choose(pupil, "cmb_Navigation", entry);
        driver.click(pupil, "mnu_Family");
        frm_Family *family = Screens::find<frm_Family>();
        EXPECT_NE(family, nullptr);
        return *family;
    }
};

} // namespace

TEST_F(PupilHandOverTest, TheFamilyScreenOpensOnThePupilsFamilyAndTheSamePupilIsShownAfterIt)
{
    frm_Pupil &pupil = open();
    frm_Family &family = openFamilyOf(pupil, "SMITH Sue ");
    EXPECT_TRUE(family.isVisible());
    EXPECT_FALSE(pupil.isVisible());
    EXPECT_FALSE(mainMenu.isVisible());
    // Family 4 is the second Smith, so the hand-over goes by id and not by name.
    EXPECT_EQ(family.txt_Xfer_Id().text(), "4");
    EXPECT_EQ(text(family, "txt_Address"), "4 Elm Court");

    // What the family screen changes shows on the pupil screen afterwards.
    change(family, "txt_Address", "40 Elm Court");
    driver.click(family, "cmd_Update");
    driver.click(family, "mnu_Exit");
    TestDriver::settle();
    EXPECT_TRUE(pupil.isVisible());
    // Leaving the family screen returns to the screen that opened it, so the main menu stays
    // hidden.
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(Screens::find<frm_Family>(), nullptr);
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Sue");
    EXPECT_EQ(text(pupil, "txt_Address"), "40 Elm Court");
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->text(), "SMITH Sue ");
    EXPECT_EQ(status(pupil), "");
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(PupilHandOverTest, APupilGoneMeanwhileLeavesTheFirstPupilShown)
{
    frm_Pupil &pupil = open();
    frm_Family &family = openFamilyOf(pupil, "YOUNG Yan ");
    EXPECT_EQ(text(family, "txt_Family_Name"), "Young");
    answer({ReplyYes});   // the family goes, with its pupils
    // Removes Yan and Zed with their family, so the pupil to return to no longer exists.
    driver.click(family, "cmd_Delete");
    EXPECT_EQ(count("Pupils WHERE Pupil_Family_Id = 6"), 0);
    driver.click(family, "mnu_Exit");
    TestDriver::settle();
    EXPECT_TRUE(pupil.isVisible());
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Alan");
    // Both lists are filled again on return: five pupils without the Youngs, and five families
    // below.
    EXPECT_EQ(entries(*pupil.comboBox("cmb_Navigation")),
              QStringList({"ADAMS Alan ", "ADAMS Amy Adams-Jones", "BAKER Ben ", "SMITH Sam ", "SMITH Sue "}));
    EXPECT_EQ(entries(*pupil.comboBox("cmb_Family_Names")), QStringList({"Adams", "Baker", "Smith", "Smith", "Taylor"}));
}

TEST_F(PupilHandOverTest, ThePupilScreenClosesAfterTheFamilyScreenAndShowsTheMainMenu)
{
    frm_Pupil &pupil = open();
    frm_Family &family = openFamilyOf(pupil, "ADAMS Amy Adams-Jones");
    driver.click(family, "mnu_Exit");
    TestDriver::settle();
    // After the detour, the pupil screen's own exit must still lead to the main menu.
    driver.click(pupil, "mnu_Exit");
    TestDriver::settle();
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_TRUE(boxTexts().isEmpty());
}
