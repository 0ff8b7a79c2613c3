// "&Delete": the question, the pupil's deletion rule and its refusal, and
// the pupil shown afterwards.
#include "PupilsFixture.h"

using namespace pupilstest;

namespace {

// Each test opens the pupil screen, queues its replies with answer(), presses "&Delete", and then
// compares the boxes, the status line and the database with what the screen shows.
class PupilDeleteTest : public PupilsTest
{
protected:
    // The entry must match the list text exactly: the family name in capitals, the first name, a
    // blank, then the alternative surname. Without that surname the closing blank stays, as in
    // "BAKER Ben ".
    frm_Pupil &openOn(const QString &entry)
    {
        frm_Pupil &pupil = open();
        driver.choose(pupil, "cmb_Navigation", entry);
        return pupil;
    }
};

} // namespace

TEST_F(PupilDeleteTest, ThePupilGoesWithItsRegisterRowsAndTheNextOneByBothNamesIsShown)
{
    frm_Pupil &pupil = openOn("ADAMS Amy Adams-Jones");
    // Replies are queued before the click, because the question comes up while the click is being
    // handled.
    answer({ReplyYes});
    driver.click(pupil, "cmd_Delete");
    EXPECT_EQ(boxTexts(), QStringList({"Do you really want to delete Amy Adams"}));
    EXPECT_EQ(lastBox().style, MsgQuestionYesNo);
    EXPECT_EQ(status(pupil), "Amy Adams deleted");
    EXPECT_EQ(count("Pupils WHERE Pupil_id = 1"), 0);
    // The whole table is counted, so this also relies on the fixture giving register rows to no
    // other pupil.
    EXPECT_EQ(count("Register_Courses"), 0);
    // The first pupil whose family name is not less than "Adams" and whose
    // first name is not less than "Amy": Alan is passed over.
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Ben");
    EXPECT_EQ(text(pupil, "txt_Address"), "2 Low Road");
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->text(), "BAKER Ben ");
    EXPECT_FALSE(entries(*pupil.comboBox("cmb_Navigation")).contains("ADAMS Amy Adams-Jones"));
    // Seven pupils less the deleted one.
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->count(), 6);
}

// The cases share one database, so each starts from what the earlier ones left. The screen is
// closed and opened again between them.
TEST_F(PupilDeleteTest, ThePupilShownAfterADeletionFollowsBothNames)
{
    const struct
    {
        const char *deleted;
        const char *shown;
    } cases[] = {
        {"SMITH Sam ", "Sue"},    // a namesake family's pupil of a later first name
        {"SMITH Sue ", "Yan"},    // the next family's pupil
        {"YOUNG Zed ", "Alan"},   // no pupil is not less in both: the first pupil
        {"ADAMS Alan ", "Amy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deleted);
        frm_Pupil &pupil = openOn(QString::fromLatin1(c.deleted));
        answer({ReplyYes});
        driver.click(pupil, "cmd_Delete");
        EXPECT_EQ(text(pupil, "txt_First_Name"), c.shown);
        EXPECT_EQ(pupilMode(pupil), 0);
        driver.click(pupil, "mnu_Exit");
        TestDriver::settle();
    }
    // Four of the seven pupils are deleted, which leaves Amy, Ben and Yan.
    EXPECT_EQ(count("Pupils"), 3);
}

TEST_F(PupilDeleteTest, APupilNamedOnInvoiceLinesIsKept)
{
    frm_Pupil &pupil = openOn("BAKER Ben ");
    // Two boxes are expected: the question is answered first, then the refusal is acknowledged.
    answer({ReplyYes, ReplyOk});
    driver.click(pupil, "cmd_Delete");
    EXPECT_EQ(boxTexts(), QStringList({"Do you really want to delete Ben Baker",
                                       "There are 1 invoices that reference this pupil.\r\n"
                                       "Please delete them manually. \r\nAbandoning Deletion"}));
    EXPECT_EQ(status(pupil), "Could not delete Ben Baker");
    // The refusal comes after the Yes, so the row, the pupil shown and the list must all be as
    // they were before it.
    EXPECT_EQ(count("Pupils"), 7);
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Ben");
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->count(), 7);
}

TEST_F(PupilDeleteTest, AnsweringNoKeepsThePupil)
{
    frm_Pupil &pupil = openOn("SMITH Sam ");
    answer({ReplyNo});
    driver.click(pupil, "cmd_Delete");
    EXPECT_EQ(status(pupil), "Deletion cancelled");
    EXPECT_EQ(count("Pupils"), 7);
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Sam");
}

TEST_F(PupilDeleteTest, DeletingTheOnlyPupilLeavesAnEmptyScreen)
{
    // The rows that name pupils go first, so that none is left pointing at a pupil removed by the
    // third statement. Sam, with id 4, is the one kept.
    execute("DELETE FROM Register_Courses;");
    execute("DELETE FROM Invoice_Lines;");
    execute("DELETE FROM Pupils WHERE Pupil_id <> 4;");
    frm_Pupil &pupil = open();
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Sam");
    answer({ReplyYes});
    driver.click(pupil, "cmd_Delete");
    EXPECT_EQ(status(pupil), "No records left");
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->count(), 0);
    EXPECT_EQ(text(pupil, "txt_First_Name"), "");
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "");
    EXPECT_EQ(count("Pupils"), 0);
    EXPECT_EQ(count("Families"), 6);   // the family stays

    // With no pupil shown, the press brings a notice in place of the question, so one OK is
    // enough.
    answer({ReplyOk});
    driver.click(pupil, "cmd_Delete");
    EXPECT_EQ(boxTexts().last(), "There are no records to delete");
}
