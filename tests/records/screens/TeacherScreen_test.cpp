/*
 * These tests drive the teacher form through clicks and typed text, then check its boxes, status
 * line, message boxes and the Teachers table. Each test opens the form from the main menu and
 * starts from the teachers that the records fixture provides. Replies to message boxes are queued
 * with answer() before the step that raises them. The texts of those boxes pile up in boxTexts()
 * over the whole test, so a full comparison covers the earlier steps too.
 */
#include "records/RecordsFixture.h"

#include "records/RecordPattern.h"
#include "records/TeacherScreen.h"

#include <QPointer>

using namespace recordstest;
using bx::records::kPendingColour;
using bx::records::kStoredColour;

namespace {

class TeacherScreenTest : public RecordsTest
{
protected:
    frm_Teachers &open() { return openFromMainMenu<frm_Teachers>(); }

    // The tests meet three values: 0 while nothing is being edited, 1 once a stored teacher has
    // been changed, and 2 while a new teacher is being added.
    static int mode(frm_Teachers &teachers) { return teachers.data().editMode(); }
    static quint32 colour(frm_Teachers &teachers, const char *box)
    {
        return teachers.control(QString::fromLatin1(box))->backColour();
    }
};

} // namespace

TEST_F(TeacherScreenTest, ItListsTeachingNamesAndShowsTheFirst)
{
    frm_Teachers &teachers = open();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(teachers.windowTitle(), "Teachers");
    // Dora has no teaching name: she is not listed, but the moves reach her.
    EXPECT_EQ(entries(*teachers.comboBox("cmb_Names")), QStringList({"Miss Ann", "Mr Bob", "Mr Nameless", "Mrs Cole"}));
    EXPECT_EQ(text(teachers, "txt_Nickname"), "Miss Ann");
    EXPECT_EQ(text(teachers, "txt_Name"), "Ann");
    EXPECT_EQ(text(teachers, "txt_Description"), "Ballet and tap");
    // The moves walk the records, not the list. Dora, who has no teaching name, comes before Miss
    // Ann, so First lands on her with the combo box blank and Next returns to Miss Ann.
    driver.click(teachers, "cmd_First");
    EXPECT_EQ(text(teachers, "txt_Name"), "Dora");
    EXPECT_EQ(teachers.comboBox("cmb_Names")->text(), "");
    driver.click(teachers, "cmd_Next");
    EXPECT_EQ(text(teachers, "txt_Nickname"), "Miss Ann");
    driver.choose(teachers, "cmb_Names", "Mr Bob");
    EXPECT_EQ(text(teachers, "txt_Exam_Ref_No"), "12");

    // The form may be destroyed by the exit or merely unloaded. QPointer turns null when its
    // object is deleted, so the check below holds either way, whereas the plain reference could
    // dangle.
    const QPointer<frm_Teachers> guard = &teachers;
    driver.click(teachers, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Clearing the teaching name alone does not begin an edit, so the first Update finds nothing to
// store. Once another box has begun one, the blank name is refused at Update.
TEST_F(TeacherScreenTest, ABlankTeachingNameStartsNothingAndAQuotedOneIsRefused)
{
    frm_Teachers &teachers = open();
    change(teachers, "txt_Nickname", "");
    EXPECT_EQ(mode(teachers), 0);
    EXPECT_NE(colour(teachers, "txt_Nickname"), kPendingColour);
    driver.click(teachers, "cmd_Update");
    EXPECT_EQ(status(teachers), "No changes to update");

    // Four replies for four boxes: one for the blank name at the first Update, one when the quoted
    // name is entered, and two for the last click, which refuses it on leaving the box and again
    // in Update.
    answer({ReplyOk, ReplyOk, ReplyOk, ReplyOk});
    change(teachers, "txt_Address", "1 Studio Lane");   // another box starts the edit
    EXPECT_EQ(mode(teachers), 1);
    driver.click(teachers, "cmd_Update");
    EXPECT_TRUE(teachers.control("txt_Nickname")->hasFocus());
    change(teachers, "txt_Nickname", "Ann \"Toes\"");
    EXPECT_TRUE(teachers.control("txt_Nickname")->hasFocus());   // back into the box
    driver.click(teachers, "cmd_Update");   // leaving the box refuses it again, and so does "&Update"
    EXPECT_EQ(boxTexts(), QStringList({"There must be a Teaching name", "The teaching name cannot include quotes",
                                       "The teaching name cannot include quotes",
                                       "The teaching name cannot include quotes"}));
    EXPECT_EQ(mode(teachers), 1);
    // The refused texts never reached the table, although the edit is still open.
    EXPECT_EQ(scalar("SELECT Teacher_NickName FROM Teachers WHERE Teacher_id = 1").toString(), "Miss Ann");
}

TEST_F(TeacherScreenTest, TheExamReferenceNumberIsASixteenBitNumberOrBlank)
{
    frm_Teachers &teachers = open();
    driver.choose(teachers, "cmb_Names", "Mr Bob");
    // The three cases fail differently: "12a" has a letter after digits, "40000" is all digits but
    // above 32767, the largest signed sixteen-bit value, and "-4x" starts like a negative number.
    // The edit stays open after each refusal, so the next pass types over the last text.
    for (const char *refused : {"12a", "40000", "-4x"}) {
        SCOPED_TRACE(refused);
        answer({ReplyOk});
        change(teachers, "txt_Exam_Ref_No", QString::fromLatin1(refused));
        driver.click(teachers, "cmd_Update");
        EXPECT_EQ(boxTexts().back(), "The latest exam reference number must be a number");
        EXPECT_TRUE(teachers.control("txt_Exam_Ref_No")->hasFocus());
        EXPECT_EQ(mode(teachers), 1);
    }
    // A blank box is accepted and stored as Null, not as zero or an empty string.
    change(teachers, "txt_Exam_Ref_No", "");
    driver.click(teachers, "cmd_Update");
    EXPECT_EQ(status(teachers), "Mr Bob updated successfully");
    EXPECT_TRUE(scalar("SELECT Teacher_Exam_No FROM Teachers WHERE Teacher_id = 2").isNull());
    // The upper limit itself must be accepted.
    change(teachers, "txt_Exam_Ref_No", "32767");
    driver.click(teachers, "cmd_Update");
    EXPECT_EQ(scalar("SELECT Teacher_Exam_No FROM Teachers WHERE Teacher_id = 2").toInt(), 32767);
    EXPECT_EQ(text(teachers, "txt_Nickname"), "Mr Bob");
}

// Two rules share one message: the pair of first name and surname must be unique, and so must the
// teaching name. The test breaks them one at a time.
TEST_F(TeacherScreenTest, ATakenTeachingNameOrPairOfNamesIsRefusedAsNotUnique)
{
    frm_Teachers &teachers = open();
    driver.click(teachers, "cmd_Add");
    EXPECT_EQ(status(teachers), "Adding a new Teacher");
    EXPECT_TRUE(teachers.control("txt_Name")->hasFocus());
    change(teachers, "txt_Name", "Bob");
    change(teachers, "txt_Surname", "Brook");
    change(teachers, "txt_Nickname", "Bobby");
    answer({ReplyOk, ReplyOk});
    driver.click(teachers, "cmd_Update");   // Bob Brook is Mr Bob already
    EXPECT_TRUE(teachers.control("txt_Nickname")->hasFocus());
    // Brooks makes the pair of names free, so the second refusal can come only from the teaching
    // name.
    change(teachers, "txt_Surname", "Brooks");
    change(teachers, "txt_Nickname", "mr bob");   // the teaching name is taken, whatever its case
    driver.click(teachers, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"The Teaching Name must be unique", "The Teaching Name must be unique"}));
    // Both refusals leave the new record unsaved and still open, so the count stays at the five
    // teachers of the fixture and the next Update can finish the same addition.
    EXPECT_EQ(mode(teachers), 2);
    EXPECT_EQ(count("Teachers"), 5);

    change(teachers, "txt_Nickname", "Bobby");
    driver.click(teachers, "cmd_Update");
    EXPECT_EQ(status(teachers), "Bobby added successfully");
    EXPECT_EQ(text(teachers, "txt_Surname"), "Brooks");
    EXPECT_EQ(teachers.comboBox("cmb_Names")->text(), "Bobby");
}

TEST_F(TeacherScreenTest, TeachersWithoutNamesCanBeAddedAndEdited)
{
    frm_Teachers &teachers = open();
    // Two more teachers known by their teaching names only: their empty names
    // are stored as Null and never clash with Mr Nameless's.
    for (const char *nickname : {"Mrs Zed", "Mr Why"}) {
        driver.click(teachers, "cmd_Add");
        change(teachers, "txt_Nickname", QString::fromLatin1(nickname));
        driver.click(teachers, "cmd_Update");
        EXPECT_EQ(status(teachers), QString::fromLatin1(nickname) + " added successfully");
    }
    driver.choose(teachers, "cmb_Names", "Mr Nameless");
    // Typing and then clearing leaves the box empty after an edit. That must still be stored as
    // Null: an empty string would make the count below 2 instead of 3, which is Mr Nameless and
    // the two added teachers.
    change(teachers, "txt_Name", "x");
    change(teachers, "txt_Name", "");
    change(teachers, "txt_Notes", "Upgraded without names");
    driver.click(teachers, "cmd_Update");
    EXPECT_EQ(status(teachers), "Mr Nameless updated successfully");
    EXPECT_EQ(scalar("SELECT Teacher_Notes FROM Teachers WHERE Teacher_id = 5").toString(), "Upgraded without names");
    EXPECT_EQ(count("Teachers WHERE Teacher_Name Is Null AND Teacher_SurName Is Null"), 3);
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(TeacherScreenTest, AddNewBlanksEveryBoxTheDescriptionIncluded)
{
    frm_Teachers &teachers = open();
    // Without text here beforehand, finding the box blank after Add would prove nothing.
    ASSERT_EQ(text(teachers, "txt_Description"), "Ballet and tap");
    driver.click(teachers, "cmd_Add");
    for (const char *box : {"txt_Name", "txt_Surname", "txt_Nickname", "txt_Address", "txt_Phone_1", "txt_Phone_2",
                            "txt_Reference_1", "txt_Reference_2", "txt_Exam_Ref_No", "txt_Description", "txt_Notes"})
        EXPECT_EQ(text(teachers, box), "") << box;
    // Cancel drops the new record and shows the teacher who was on screen before it.
    driver.click(teachers, "cmd_Cancel");
    EXPECT_EQ(text(teachers, "txt_Description"), "Ballet and tap");
}

TEST_F(TeacherScreenTest, DeletingRunsTheTeachersRule)
{
    frm_Teachers &teachers = open();
    // Yes answers the confirmation and Ok the refusal that follows, because the course rule is
    // checked only after the user has confirmed.
    answer({ReplyYes, ReplyOk});
    driver.click(teachers, "cmd_Delete");   // Miss Ann teaches Ballet
    EXPECT_EQ(boxTexts(), QStringList({"Do you really want to delete Miss Ann",
                                       "This teacher is teaching 1 courses so cannot be deleted."}));
    EXPECT_EQ(status(teachers), "Deletion abandoned");
    EXPECT_EQ(count("Teachers WHERE Teacher_id = 1"), 1);

    // The last teaching name goes; the first teacher of the record source follows.
    driver.choose(teachers, "cmb_Names", "Mrs Cole");
    answer({ReplyYes});
    driver.click(teachers, "cmd_Delete");
    EXPECT_EQ(status(teachers), "Mrs Cole deleted");
    EXPECT_EQ(entries(*teachers.comboBox("cmb_Names")), QStringList({"Miss Ann", "Mr Bob", "Mr Nameless"}));
    EXPECT_EQ(text(teachers, "txt_Name"), "Dora");
    EXPECT_EQ(count("Teachers WHERE Teacher_id = 3"), 0);
}

TEST_F(TeacherScreenTest, WithNoTeachingNamesAtAllTheFirstTeacherIsShown)
{
    // The names are cleared before the form opens, so it has to load with an empty list and still
    // find a current record.
    Main_Database->execute("UPDATE Teachers SET Teacher_NickName = Null", bx::engine::option::FailOnError);
    frm_Teachers &teachers = open();
    EXPECT_EQ(teachers.comboBox("cmb_Names")->count(), 0);
    EXPECT_TRUE(teachers.data().hasCurrentRecord());
    EXPECT_EQ(mode(teachers), 0);
    EXPECT_EQ(text(teachers, "txt_Nickname"), "");
    // Which teacher comes first is left open here; it is enough that a real one is shown.
    EXPECT_FALSE(text(teachers, "txt_Name").isEmpty());
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(TeacherScreenTest, ShownWithAPendingChange)
{
    frm_Teachers &teachers = open();
    // The change is left unsaved so that the box still has its pending colour when the form is
    // grabbed.
    change(teachers, "txt_Phone_1", "01234 765432");
    EXPECT_EQ(colour(teachers, "txt_Phone_1"), kPendingColour);
    driver.grab(teachers, bx::test::screensDir());
}

// The click must take in the text of the address box before saving. Mode 0 together with the
// stored address shows that the text was neither lost nor left pending.
TEST_F(TeacherScreenTest, AQuickClickOnUpdateStoresTheBoxBeingLeft)
{
    frm_Teachers &teachers = open();
    retype(teachers, "txt_Address", "1 Studio Lane");
    driver.click(teachers, "cmd_Update");
    EXPECT_EQ(mode(teachers), 0);
    EXPECT_EQ(scalar("SELECT Teacher_Address FROM Teachers WHERE Teacher_id = 1").toString(), "1 Studio Lane");
}
