// Editing a pupil: adding one, the field rules in their order, the
// future-date questions, the stored values, the duplicate key, "&Cancel".
#include "PupilsFixture.h"

#include "records/pupils/PupilDates.h"

using namespace pupilstest;

namespace {

// Pupil mode reads 0 with no edit open, 1 while a stored pupil is changed and 2 while one is
// added. Most tests move through these modes by change(), which types and leaves the box, and then
// press "&Update" or "&Cancel".
class PupilEditingTest : public PupilsTest
{
protected:
    // Counted from today, so the date stays in the future whenever the tests run.
    static QDate future() { return QDate::currentDate().addYears(1); }
    // Gives the day-first form a user would type. After the box is left, the screen shows the date
    // in the form of pupilDateText instead.
    static QString typed(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }
    // Sets a box's text as code does, without leaving it (so no leave check runs).
    static void put(frm_Pupil &pupil, const char *box, const QString &value)
    {
        pupil.textBox(QString::fromLatin1(box))->setText(value);
    }
};

} // namespace

TEST_F(PupilEditingTest, ANewPupilJoinsAnExistingFamilyByItsName)
{
    frm_Pupil &pupil = open();
    driver.click(pupil, "cmd_Add");
    EXPECT_EQ(status(pupil), "Adding a new Pupil");
    EXPECT_EQ(pupilMode(pupil), 2);
    EXPECT_EQ(focused(pupil), "txt_First_Name");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "");
    EXPECT_EQ(text(pupil, "txt_Gender"), "F");
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "");
    // The address belongs to a family, and none is chosen yet, so there is nothing for these boxes
    // to edit.
    EXPECT_TRUE(pupil.textBox("txt_Address")->locked());
    EXPECT_TRUE(pupil.textBox("txt_Post_Code")->locked());

    change(pupil, "txt_First_Name", "Kim");
    EXPECT_TRUE(pending(pupil, "txt_First_Name"));
    driver.leave(pupil, "txt_Alt_Surname");   // empty: not marked
    EXPECT_FALSE(pending(pupil, "txt_Alt_Surname"));
    change(pupil, "txt_BirthDate", "5 mar 2012");
    change(pupil, "txt_Gender", "m");
    EXPECT_EQ(text(pupil, "txt_Gender"), "M");
    change(pupil, "txt_Ref3", "R-3");
    // Leaving the box looks the name up. Taylor is family 5, so its details are filled in and the
    // address is unlocked. The pupil is already being added, so the status does not speak of
    // editing one.
    change(pupil, "txt_Family_Name", "Taylor");
    EXPECT_EQ(status(pupil), "Changing to these family details");
    EXPECT_EQ(text(pupil, "txt_Family_id"), "5");
    EXPECT_FALSE(pupil.textBox("txt_Address")->locked());

    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "Pupil Kim Added successfully");
    EXPECT_EQ(pupilMode(pupil), 0);
    EXPECT_FALSE(pending(pupil, "txt_First_Name"));
    EXPECT_FALSE(pending(pupil, "txt_Family_Name"));
    EXPECT_EQ(count("Pupils"), 8);
    // The row is read back from the database, so the checks do not depend on what the screen says
    // it stored.
    const auto stored = Main_Database->openRecordset(
        "SELECT * FROM Pupils WHERE Pupil_FirstName = 'Kim';", bx::engine::RecordsetType::Snapshot);
    // Stops the test here if no row was stored, since the checks below read fields of the current
    // row.
    ASSERT_FALSE(stored->eof());
    EXPECT_EQ(stored->value("Pupil_Family_Id").toInt(), 5);
    EXPECT_EQ(stored->value("Pupil_Birthdate").toDateTime().date(), QDate(2012, 3, 5));
    // A date box left empty is stored as null, as is the empty alternative surname below.
    EXPECT_TRUE(stored->value("Pupil_Startdate").isNull());
    EXPECT_EQ(stored->value("Pupil_Gender").toString(), "M");
    EXPECT_EQ(stored->value("Pupil_Ref_Num3").toString(), "R-3");
    EXPECT_TRUE(stored->value("Pupil_SurName").isNull());
    // The new pupil is shown, found by the id its insert gave.
    EXPECT_EQ(text(pupil, "txt_Saved_Pupil_id"), stored->value("Pupil_id").toString());
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Kim");
    EXPECT_EQ(text(pupil, "txt_BirthDate"), "05 Mar 2012");
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->text(), "TAYLOR Kim ");
    EXPECT_TRUE(entries(*pupil.comboBox("cmb_Navigation")).contains("TAYLOR Kim "));
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(Screens::find<frm_Family>(), nullptr);   // no new family, no family screen
}

TEST_F(PupilEditingTest, ANewPupilWithANewFamilyStoresBothAndOpensTheFamilyScreen)
{
    frm_Pupil &pupil = open();
    driver.click(pupil, "cmd_Add");
    change(pupil, "txt_First_Name", "Kim");
    // No family is called Green, so leaving the box begins a new family within the same edit as
    // the new pupil.
    change(pupil, "txt_Family_Name", "Green");
    EXPECT_EQ(status(pupil), "Adding a new Family");
    change(pupil, "txt_Address", "7 Green Lane");
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "Pupil Kim Added successfully");
    const QVariant green = scalar("SELECT Family_id FROM Families WHERE Family_Name = 'Green';");
    // Without this check the comparison below could hold between two missing values.
    ASSERT_TRUE(green.isValid());
    EXPECT_EQ(scalar("SELECT Pupil_Family_Id FROM Pupils WHERE Pupil_FirstName = 'Kim';"), green);
    frm_Family *family = Screens::find<frm_Family>();
    ASSERT_NE(family, nullptr);
    EXPECT_TRUE(family->isVisible());
    EXPECT_EQ(text(*family, "txt_Address"), "7 Green Lane");

    // Back from the family screen: the new pupil is shown again.
    driver.click(*family, "mnu_Exit");
    // Lets the family screen finish closing before the pupil screen is examined.
    TestDriver::settle();
    EXPECT_TRUE(pupil.isVisible());
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Kim");
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "Green");
    EXPECT_TRUE(entries(*pupil.comboBox("cmb_Family_Names")).contains("Green"));
}

// Each rule in turn, each failing rule's box, style and focus; the fields
// are set as code sets them, so no leave check runs before "&Update".
TEST_F(PupilEditingTest, TheFieldRulesRunInTheirOrder)
{
    frm_Pupil &pupil = open();
    driver.click(pupil, "cmd_Add");
    // Every field starts out wrong, so the box shown by each "&Update" tells which rule ran first.
    // There is no month 13, so this date fails in either order of day and month.
    put(pupil, "txt_BirthDate", "13/13/2010");
    // A small letter typed by a user is capitalised when the box is left. Set from code it stays
    // small, and the rule refuses it.
    put(pupil, "txt_Gender", "f");
    put(pupil, "txt_StartDate", "2010-02-30");
    // Focus is parked on a box that no rule points to, so the focus checks below prove that the
    // refusal moved it.
    driver.focus(pupil, "txt_Ethnicity");

    // Each row holds what the next "&Update" must report, followed by the value put in afterwards.
    // The first row therefore expects the refusal of an empty first name and only then enters one
    // with a quote, which the second row expects to be refused.
    struct Step
    {
        const char *box;      // fixed before the next "&Update"
        const char *value;
        const char *message;
        int style;
        const char *focus;
    };
    const Step steps[] = {
        {"txt_First_Name", "Ki\"m", "invalid first name", MsgInformation, "txt_First_Name"},
        {"txt_First_Name", "Kim", "The first name cannot include quotes", MsgOk, "txt_First_Name"},
        {"txt_BirthDate", "05/03/2012", "invalid date", MsgInformation, "txt_BirthDate"},
        {"txt_Gender", "M", "invalid gender", MsgInformation, "txt_Gender"},
        {"txt_StartDate", "01/09/2020", "invalid start date", MsgInformation, "txt_StartDate"},
        {nullptr, nullptr, "invalid family name", MsgInformation, "txt_Family_Name"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.message);
        answer({ReplyOk});
        driver.click(pupil, "cmd_Update");
        EXPECT_EQ(lastBox().text, step.message);
        EXPECT_EQ(lastBox().style, step.style);
        EXPECT_EQ(focused(pupil), step.focus);
        EXPECT_EQ(pupilMode(pupil), 2);
        EXPECT_EQ(count("Pupils"), 7);
        // The last row carries no box, as the missing family is supplied from the list after the
        // loop.
        if (step.box) {
            put(pupil, step.box, QString::fromUtf8(step.value));
            // Focus is parked again because the first two rows expect the same box. Without this,
            // a second refusal that set no focus would go unnoticed.
            driver.focus(pupil, "txt_Ethnicity");
        }
    }
    EXPECT_EQ(boxTexts().size(), 6);
    // The family is picked by its id, 5 for Taylor, as names alone cannot tell the two Smith
    // families apart.
    driver.chooseData(pupil, "cmb_Family_Names", 5);
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "Pupil Kim Added successfully");
    EXPECT_EQ(scalar("SELECT Pupil_Startdate FROM Pupils WHERE Pupil_FirstName = 'Kim';").toDateTime().date(),
              QDate(2020, 9, 1));
    // Still one box for each of the six rows: the last "&Update" raised none.
    EXPECT_EQ(boxTexts().size(), 6);
}

TEST_F(PupilEditingTest, AnEmptyGenderIsRefused)
{
    frm_Pupil &pupil = open();
    // Leaving the emptied box raises no message and begins the edit. It is "&Update" that refuses
    // the missing gender, and the edit stays open for a correction.
    change(pupil, "txt_Gender", "");
    answer({ReplyOk});
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"invalid gender"}));
    EXPECT_EQ(pupilMode(pupil), 1);
    EXPECT_TRUE(pending(pupil, "txt_Gender"));
}

TEST_F(PupilEditingTest, AnInvalidDateIsRefusedWhenTheBoxIsLeft)
{
    frm_Pupil &pupil = open();
    // The reply is queued before the typing, because this box comes up on leaving the date and not
    // on "&Update".
    answer({ReplyOk});
    change(pupil, "txt_StartDate", "09/13/2021");   // month and day are never swapped
    EXPECT_EQ(boxTexts(), QStringList({"invalid date"}));
    EXPECT_EQ(lastBox().style, MsgInformation);
    EXPECT_EQ(focused(pupil), "txt_StartDate");
    EXPECT_EQ(pupilMode(pupil), 0);   // no edit begun
}

// The question is asked five times in all: on leaving (No), on leaving again (Yes), on "&Update"
// (No), on leaving once more (Yes) and on "&Update" (Yes). The running total of boxes checks that
// none is skipped or repeated.
TEST_F(PupilEditingTest, AFutureBirthDateIsAskedAboutOnLeavingAndOnUpdate)
{
    frm_Pupil &pupil = open();
    const QString question = "The birthdate is in the future! OK?";
    answer({ReplyNo});
    change(pupil, "txt_BirthDate", typed(future()));
    EXPECT_EQ(boxTexts(), QStringList({question}));
    EXPECT_EQ(lastBox().style, MsgExclamationYesNo);
    EXPECT_EQ(focused(pupil), "txt_BirthDate");
    // The refused date stays in the box, already rewritten in the display form, so that it can be
    // corrected or confirmed.
    EXPECT_EQ(text(pupil, "txt_BirthDate"), bx::records::pupilDateText(future()));
    EXPECT_EQ(pupilMode(pupil), 0);

    answer({ReplyYes});
    // The text has not changed since the No, yet leaving the box asks again. This time the Yes
    // begins the edit.
    driver.leave(pupil, "txt_BirthDate");
    EXPECT_EQ(boxTexts().size(), 2);
    EXPECT_EQ(pupilMode(pupil), 1);
    EXPECT_TRUE(pending(pupil, "txt_BirthDate"));

    answer({ReplyNo});
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(boxTexts().last(), question);
    EXPECT_EQ(boxTexts().size(), 3);
    EXPECT_EQ(focused(pupil), "txt_BirthDate");
    // Pupil 2 is Alan, the pupil shown on opening. The No on "&Update" leaves his birth date null.
    EXPECT_TRUE(scalar("SELECT Pupil_Birthdate FROM Pupils WHERE Pupil_id = 2;").isNull());

    answer({ReplyYes});   // leaving the box asks again
    driver.focus(pupil, "txt_Medical");
    answer({ReplyYes});
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(boxTexts().size(), 5);
    EXPECT_EQ(status(pupil), "Pupil Alan Changed successfully");
    EXPECT_EQ(scalar("SELECT Pupil_Birthdate FROM Pupils WHERE Pupil_id = 2;").toDateTime().date(), future());
}

TEST_F(PupilEditingTest, AFutureStartDateIsAskedAboutOnlyOnLeaving)
{
    frm_Pupil &pupil = open();
    answer({ReplyYes});
    change(pupil, "txt_StartDate", typed(future()));
    EXPECT_EQ(boxTexts(), QStringList({"The Startdate is in the future! OK?"}));
    EXPECT_EQ(lastBox().style, MsgExclamationYesNo);
    // No reply is queued for this press: "&Update" does not repeat the question for a start date,
    // so the number of boxes stays at one.
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(boxTexts().size(), 1);
    EXPECT_EQ(status(pupil), "Pupil Alan Changed successfully");
    EXPECT_EQ(scalar("SELECT Pupil_Startdate FROM Pupils WHERE Pupil_id = 2;").toDateTime().date(), future());
}

TEST_F(PupilEditingTest, ASecondPupilOfOneFirstNameInAFamilyIsRefused)
{
    frm_Pupil &pupil = open();   // Alan of the Adams family
    // Amy is already a pupil of family 1, and a first name may occur just once in a family. The
    // clash shows up on "&Update", not on leaving the box.
    change(pupil, "txt_First_Name", "Amy");
    answer({ReplyOk});
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"This pupil already exists"}));
    EXPECT_EQ(lastBox().style, MsgOk);
    EXPECT_EQ(pupilMode(pupil), 1);   // still pending
    EXPECT_TRUE(pending(pupil, "txt_First_Name"));
    EXPECT_EQ(column("SELECT Pupil_FirstName FROM Pupils WHERE Pupil_Family_Id = 1 ORDER BY Pupil_id"),
              QStringList({"Amy", "Alan"}));
    // The edit survived the refusal, so another name can be typed and stored without starting
    // again.
    change(pupil, "txt_First_Name", "Alfie");
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "Pupil Alfie Changed successfully");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Alfie");
    EXPECT_EQ(pupil.comboBox("cmb_Navigation")->text(), "ADAMS Alfie ");
}

// Typing in the box and leaving it begins an edit without comparing the text with the stored one.
// "&Update" then stores the pupil under his own name, which must not count as a duplicate of
// himself.
TEST_F(PupilEditingTest, RetypingTheStoredTextStillStartsAnEdit)
{
    frm_Pupil &pupil = open();
    change(pupil, "txt_First_Name", "Alan");
    EXPECT_EQ(pupilMode(pupil), 1);
    EXPECT_TRUE(pending(pupil, "txt_First_Name"));
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "Pupil Alan Changed successfully");
    EXPECT_EQ(count("Pupils WHERE Pupil_FirstName = 'Alan'"), 1);
}

TEST_F(PupilEditingTest, CancelDropsThePendingPupil)
{
    frm_Pupil &pupil = open();
    driver.click(pupil, "cmd_Cancel");
    EXPECT_EQ(status(pupil), "Nothing to cancel");

    change(pupil, "txt_Pupil_Notes", "Left early");
    driver.click(pupil, "cmd_Cancel");
    EXPECT_EQ(status(pupil), "Pupil Change cancelled");
    // Alan has no stored notes, so going back to the stored pupil empties the box.
    EXPECT_EQ(text(pupil, "txt_Pupil_Notes"), "");
    EXPECT_FALSE(pending(pupil, "txt_Pupil_Notes"));

    // Moves from Alan to Amy first. Cancelling the addition must then return to the pupil last
    // shown, which here differs from the first pupil in the list.
    driver.click(pupil, "cmd_Next");
    driver.click(pupil, "cmd_Add");
    change(pupil, "txt_First_Name", "Kim");
    driver.click(pupil, "cmd_Cancel");
    EXPECT_EQ(status(pupil), "Pupil Addition cancelled");
    EXPECT_EQ(text(pupil, "txt_First_Name"), "Amy");   // the pupil shown before
    EXPECT_EQ(text(pupil, "txt_Family_Name"), "Adams");
    EXPECT_EQ(pupilMode(pupil), 0);
    EXPECT_EQ(count("Pupils"), 7);
    // A further "&Update" finds nothing left over from the cancelled addition.
    driver.click(pupil, "cmd_Update");
    EXPECT_EQ(status(pupil), "No changes to update");
}

// Needs neither screen nor database. It sets the default locale, because the reading of slashed
// dates depends on it.
TEST(PupilDatesTest, DatesAreReadStrictly)
{
    // The default locale is shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const struct
    {
        // An empty date in the table means the text must be refused. Day and month may have one
        // digit in the slashed form, but not in the year-first one: "5/3/2010" is read and
        // "2010-3-5" is not. Two-digit years are refused, as is the year 24 written as "0024".
        // "02/13/2010" is refused and not turned round into 13 February.
        const char *text;
        QDate date;
    } cases[] = {
        {"05 Mar 2010", QDate(2010, 3, 5)},  {"5 mar 2010", QDate(2010, 3, 5)},
        {"05/03/2010", QDate(2010, 3, 5)},   {"5/3/2010", QDate(2010, 3, 5)},
        {"2010-03-05", QDate(2010, 3, 5)},   {"  05/03/2010 ", QDate(2010, 3, 5)},
        {"13/02/2010", QDate(2010, 2, 13)},  {"05/03/10", {}},
        {"5 Mar 10", {}},                    {"02/13/2010", {}},
        {"31/02/2010", {}},                  {"2010-3-5", {}},
        {"05.03.2010", {}},                  {"01/01/0024", {}},
        {"March 5, 2010", {}},               {"tomorrow", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QDate> read = bx::records::pupilDate(QString::fromLatin1(c.text));
        // A refusal comes back as no value, which value_or turns into the null date that the table
        // holds for refused texts.
        EXPECT_EQ(read.value_or(QDate()), c.date);
    }
    // A month-first locale reads its own order only.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Month first, so this is 5 March. Read day first it would be 3 May.
    EXPECT_EQ(bx::records::pupilDate("03/05/2010"), QDate(2010, 3, 5));
    // Accepted under the British locale above, but here 13 would be the month.
    EXPECT_EQ(bx::records::pupilDate("13/02/2010"), std::nullopt);
    EXPECT_EQ(bx::records::pupilDate("3/5/10"), std::nullopt);
    QLocale::setDefault(before);
    EXPECT_EQ(bx::records::pupilDateText(QDate(2010, 3, 5)), "05 Mar 2010");
}
