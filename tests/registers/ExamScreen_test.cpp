/*
 * Drives frm_Exam as a user would and checks both what the screen shows and what reaches the Exams
 * table. Each test opens the screen from the main menu, moves, edits, adds or deletes through the
 * driver, then reads the boxes, the status line and the database. Replies to message boxes are
 * queued with answer() before the click or the typing that raises them. boxTexts() gathers the
 * texts of the whole test, while newBoxes() gives those since it was last asked, so the two count
 * differently.
 */
#include "records/RecordsFixture.h"

#include "activities/registers/ExamScreen.h"
#include "records/RecordPattern.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

using namespace recordstest;
using bx::records::kPendingColour;
using bx::records::kStoredColour;

namespace {

// In the screen's order (type, style, level): Mystery (type 0), Grade 1
// Ballet (an exam, Miss Ann), Summer Show and Zoo Trip (no style), Area
// Festival (a competition taught by Dora, whom the teacher box does not
// offer), Odd One (a type the list does not have). In title order: Area
// Festival, Grade 1 Ballet, Mystery, Odd One, Summer Show, Zoo Trip.
const char *const kActivities[] = {
    "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance, Exam_Level, Exam_Duration, Exam_Price, "
    "Exam_Expenses, Exam_Teacher, Exam_Grade) VALUES (1, 1, \"Grade 1 Ballet\", \"Ballet\", 1, 30, 20, 2.5, 1, \"G1\")",
    "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance, Exam_Price) VALUES (2, 2, \"Summer Show\", \" \", 15)",
    "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance, Exam_Price) VALUES (3, 3, \"Zoo Trip\", \" \", 8)",
    "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance, Exam_Level, Exam_Price, Exam_Teacher) VALUES "
    "(4, 4, \"Area Festival\", \"Tap\", 1, 12, 4)",
    "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance, Exam_Price) VALUES (5, 0, \"Mystery\", \"Jazz\", 5)",
    "INSERT INTO Exams (Exam_id, Exam_Type, Exam_Title, Exam_Dance, Exam_Price) VALUES (6, 9, \"Odd One\", \"Jazz\", 5)",
};

// Adds six activities to the data of RecordsTest. The rows are chosen so that the screen's order,
// the title order and the order of the ids all differ, which lets a test tell which of them the
// screen followed.
class ExamScreenTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the teachers that the tests name, such as Miss Ann, are not among
        // the rows inserted here.
        RecordsTest::SetUp();
        if (withActivities)
            run(kActivities);
    }

    // Taking the array by reference lets the compiler work out N, so a test can pass a braced list
    // straight in. The statements run in the order written, and the list needs at least one.
    template <std::size_t N>
    static void run(const char *const (&statements)[N])
    {
        for (const char *statement : statements)
            execute(QString::fromLatin1(statement));
    }

    frm_Exam &open() { return openFromMainMenu<frm_Exam>(); }
    // The screen opens on the first activity in its own order, Mystery, so a test about another
    // one has to choose it by title.
    frm_Exam &openOn(const char *title)
    {
        frm_Exam &exams = open();
        driver.choose(exams, "cmb_Names", QString::fromLatin1(title));
        return exams;
    }

    // As the tests below see it, 0 means that nothing is pending, 1 that a stored activity is
    // being changed and 2 that a new one is being added.
    static int mode(frm_Exam &exams) { return exams.data().editMode(); }
    static QString type(frm_Exam &exams) { return exams.comboBox("lst_Exam_Types")->text(); }
    static QString teacher(frm_Exam &exams) { return exams.comboBox("cmb_Teachers")->text(); }
    static QString style(frm_Exam &exams) { return exams.comboBox("cmb_Style")->text(); }
    // Reads the database and not the screen, so it proves what was stored. A Null column comes
    // back as a null QVariant, which isNull() tells apart from 0 or an empty text.
    static QVariant activity(const char *column, int id)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Exams WHERE Exam_id = %2").arg(QString::fromLatin1(column)).arg(id));
    }
    // For activities the screen itself has added, whose id the test does not know. The title goes
    // between double quotes in the SQL, so it must not contain one.
    static QVariant activity(const char *column, const char *title)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Exams WHERE Exam_Title = \"%2\"")
                          .arg(QString::fromLatin1(column), QString::fromLatin1(title)));
    }

    // Chooses an entry of a list and leaves it, as the user does.
    void pick(frm_Exam &exams, const char *list, const QString &entry)
    {
        driver.choose(exams, QString::fromLatin1(list), entry);
        driver.leave(exams, QString::fromLatin1(list));
    }
    // Types over the style box's text and leaves it.
    void changeStyle(frm_Exam &exams, const QString &typed)
    {
        driver.focus(exams, "cmb_Style");
        // Typing replaces selected text. Without this, "Modern" would be put in beside the
        // "Ballet" already there instead of taking its place.
        exams.comboBox("cmb_Style")->comboBox()->lineEdit()->selectAll();
        driver.type(exams, "cmb_Style", typed);
        driver.leave(exams, "cmb_Style");
    }
    // Visits a field without choosing or typing, to show that merely entering and leaving it
    // changes nothing.
    void passThrough(frm_Exam &exams, const char *field)
    {
        driver.focus(exams, QString::fromLatin1(field));
        driver.leave(exams, QString::fromLatin1(field));
    }
    // Starts a new activity with a valid title, price and type.
    void startAdding(frm_Exam &exams, const char *title, const char *typeName)
    {
        // Add puts the focus in the blank title box, and leaving a blank title is refused with a
        // box, so the title must be filled before any other field. Style, level, duration and
        // teacher stay unset for the caller to deal with.
        driver.click(exams, "cmd_Add");
        change(exams, "txt_Exam_Title", QString::fromLatin1(title));
        change(exams, "txt_Price", "10");
        pick(exams, "lst_Exam_Types", QString::fromLatin1(typeName));
    }

    // Read by SetUp(), so a derived fixture has to set it in its constructor; a change made in the
    // test body comes too late.
    bool withActivities = true;
};

class EmptyCatalogueTest : public ExamScreenTest
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp(), so the flag is already false when
    // the inserts would run.
    EmptyCatalogueTest() { withActivities = false; }
};

} // namespace

TEST_F(ExamScreenTest, ItShowsEachActivityWithItsTypeStyleAndTeacher)
{
    frm_Exam &exams = open();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(exams.windowTitle(), "Activities");
    EXPECT_EQ(entries(*exams.comboBox("cmb_Names")),
              QStringList({"Mystery", "Grade 1 Ballet", "Summer Show", "Zoo Trip", "Area Festival", "Odd One"}));
    ComboBox &types = *exams.comboBox("lst_Exam_Types");
    EXPECT_EQ(entries(types), QStringList({"Unknown", "Exam", "Show", "Outing", "Competition", "Spare"}));
    // Each entry carries its own position as its data, and that number is what Exam_Type holds:
    // Competition is entry 4, and choosing it stores 4.
    for (int i = 0; i < types.count(); ++i)
        EXPECT_EQ(types.itemData(i), i);
    // Dora is missing though Area Festival has her as teacher 4. The blank first entry is a real
    // choice, meaning no teacher, and differs from having no entry selected.
    EXPECT_EQ(entries(*exams.comboBox("cmb_Teachers")), QStringList({"", "Miss Ann", "Mr Bob", "Mr Nameless", "Mrs Cole"}));
    // The styles match those of the rows above, each once and sorted: Jazz is used by Mystery and
    // Odd One but listed a single time, as is the blank of the two activities without a style.
    EXPECT_EQ(entries(*exams.comboBox("cmb_Style")), QStringList({" ", "Ballet", "Jazz", "Tap"}));
    EXPECT_EQ(exams.label("lbl_Price")->foreColour(), 0x00C000C0u);
    EXPECT_EQ(exams.label("lbl_Teacher")->foreColour(), 0x00C00000u);

    EXPECT_EQ(text(exams, "txt_Exam_Title"), "Mystery");
    EXPECT_EQ(type(exams), "Unknown");
    EXPECT_EQ(style(exams), "Jazz");
    EXPECT_EQ(teacher(exams), "");

    driver.click(exams, "cmd_Next");
    EXPECT_EQ(text(exams, "txt_Exam_Title"), "Grade 1 Ballet");
    EXPECT_EQ(type(exams), "Exam");
    EXPECT_EQ(style(exams), "Ballet");
    EXPECT_EQ(text(exams, "txt_Level"), "1");
    EXPECT_EQ(text(exams, "txt_Duration"), "30");
    EXPECT_EQ(text(exams, "txt_Price"), "20");
    EXPECT_EQ(text(exams, "txt_Expenses"), "2.5");
    EXPECT_EQ(text(exams, "txt_Grade"), "G1");
    EXPECT_EQ(teacher(exams), "Miss Ann");

    // A teacher or a type that its list lacks shows no entry.
    driver.choose(exams, "cmb_Names", "Area Festival");
    EXPECT_EQ(type(exams), "Competition");
    // An index of -1 means that no entry is selected; the blank entry would give 0.
    EXPECT_EQ(exams.comboBox("cmb_Teachers")->listIndex(), -1);
    driver.click(exams, "cmd_Next");
    EXPECT_EQ(text(exams, "txt_Exam_Title"), "Odd One");
    EXPECT_EQ(types.listIndex(), -1);
    // Next on the last activity stays where it is and reports in the status line. No box is
    // raised, as the check at the end of the test confirms.
    driver.click(exams, "cmd_Next");
    EXPECT_EQ(status(exams), "There are no more records");
    EXPECT_EQ(text(exams, "txt_Exam_Title"), "Odd One");

    // Exit may destroy the screen, after which the reference would dangle. QPointer turns null
    // when its object is deleted, so the check works whether the screen was deleted or just
    // unloaded.
    const QPointer<frm_Exam> guard = &exams;
    driver.click(exams, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(ExamScreenTest, TheHiddenTypeAndTeacherChangeOnlyWithTheUsersChoice)
{
    // Passing through the lists of an activity whose teacher the box lacks, and
    // whose type the list lacks, starts nothing and stores nothing.
    frm_Exam &exams = openOn("Area Festival");
    passThrough(exams, "cmb_Teachers");
    passThrough(exams, "lst_Exam_Types");
    EXPECT_EQ(mode(exams), 0);
    // A change to another field starts an edit. Passing the teacher box while it is pending must
    // still not overwrite teacher 4 with the box's empty selection.
    change(exams, "txt_Notes", "Bring a packed lunch");
    passThrough(exams, "cmb_Teachers");
    driver.click(exams, "cmd_Update");
    EXPECT_EQ(status(exams), "Area Festival updated successfully");
    EXPECT_EQ(activity("Exam_Teacher", 4).toInt(), 4);
    EXPECT_EQ(activity("Exam_Notes", 4).toString(), "Bring a packed lunch");

    driver.choose(exams, "cmb_Names", "Odd One");
    change(exams, "txt_Description", "What is it?");
    // The type list shows no entry for type 9. Update is refused because of that, and the row
    // keeps its 9 instead of taking a type nobody chose.
    passThrough(exams, "lst_Exam_Types");
    answer({ReplyOk});
    driver.click(exams, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"There must be a type"}));
    EXPECT_EQ(activity("Exam_Type", 6).toInt(), 9);
    // Ends the refused edit, so that the next activity is chosen with nothing pending.
    driver.click(exams, "cmd_Cancel");

    // A choice starts the edit, goes into the hidden box and is stored; the
    // blank teacher stores none.
    driver.choose(exams, "cmb_Names", "Grade 1 Ballet");
    pick(exams, "cmb_Teachers", "Mrs Cole");
    EXPECT_EQ(mode(exams), 1);
    EXPECT_EQ(exams.comboBox("cmb_Teachers")->backColour(), kPendingColour);
    pick(exams, "lst_Exam_Types", "Competition");
    driver.click(exams, "cmd_Update");
    // The id is stored, not the place in the list: Mrs Cole is entry 4 of the box but teacher 3 in
    // the database.
    EXPECT_EQ(activity("Exam_Teacher", 1).toInt(), 3);
    EXPECT_EQ(activity("Exam_Type", 1).toInt(), 4);
    EXPECT_EQ(teacher(exams), "Mrs Cole");
    EXPECT_EQ(exams.comboBox("cmb_Teachers")->backColour(), kStoredColour);
    pick(exams, "cmb_Teachers", "");
    driver.click(exams, "cmd_Update");
    // The blank entry stores Null, not 0.
    EXPECT_TRUE(activity("Exam_Teacher", 1).isNull());
    // The one box is the refusal of Odd One; none of the choices made since has raised another.
    EXPECT_EQ(boxTexts().size(), 1);
}

// Changes a type, a teacher and a typed style in one edit, since each is shown in a box of its own
// that Cancel has to put back.
TEST_F(ExamScreenTest, CancelShowsTheStoredTypeStyleAndTeacherAgain)
{
    frm_Exam &exams = openOn("Grade 1 Ballet");
    pick(exams, "lst_Exam_Types", "Spare");
    pick(exams, "cmb_Teachers", "Mr Bob");
    changeStyle(exams, "Modern");
    EXPECT_EQ(exams.comboBox("cmb_Style")->backColour(), kPendingColour);
    driver.click(exams, "cmd_Cancel");
    EXPECT_EQ(status(exams), "Change cancelled");
    EXPECT_EQ(type(exams), "Exam");
    EXPECT_EQ(teacher(exams), "Miss Ann");
    EXPECT_EQ(style(exams), "Ballet");
    EXPECT_EQ(exams.comboBox("cmb_Style")->backColour(), kStoredColour);
    // An Update straight after Cancel finds nothing to store, which shows that the edit has ended
    // and not just that the old values are back on show.
    driver.click(exams, "cmd_Update");
    EXPECT_EQ(status(exams), "No changes to update");
}

// One addition is carried through every refusal. The checks run in the order price, level,
// duration, type, style, so a later message shows that the earlier fields have passed.
TEST_F(ExamScreenTest, TheChecksRunInOrderAndTheConvertedValuesAreStored)
{
    frm_Exam &exams = open();
    driver.click(exams, "cmd_Add");
    EXPECT_EQ(status(exams), "Adding a new Activity");
    EXPECT_TRUE(exams.control("txt_Exam_Title")->hasFocus());
    EXPECT_EQ(exams.comboBox("lst_Exam_Types")->listIndex(), -1);
    EXPECT_EQ(exams.comboBox("cmb_Teachers")->listIndex(), -1);
    change(exams, "txt_Exam_Title", "Tap Grade 2");

    // Each step mends the field that the check before it refused.
    const struct
    {
        // A null field means that Update is clicked without typing anything first. A null refusal
        // means that the value is entered without clicking Update, so the next step supplies the
        // field to be checked.
        const char *field, *typed, *refusal, *focus;
    } steps[] = {
        {nullptr, nullptr, "The price must be a decimal number", "txt_Price"},   // blank
        {"txt_Price", "ten", "The price must be a decimal number", "txt_Price"},
        {"txt_Price", "1e300", "The price must be a decimal number", "txt_Price"},
        {"txt_Price", "12.5", nullptr, nullptr},
        {"txt_Level", "two", "The level must be a number", "txt_Level"},
        {"txt_Level", "40000", "The level must be an integer", "txt_Level"},
        {"txt_Level", "2", "There must be a type", "lst_Exam_Types"},   // a blank duration passes as 0
        {"txt_Duration", "long", "The duration must be a number", "txt_Duration"},
        {"txt_Duration", "1e6", "The duration must be an integer", "txt_Duration"},
        {"txt_Duration", "44.6", "There must be a type", "lst_Exam_Types"},
        {"lst_Exam_Types", "Unknown", "There must be a type", "lst_Exam_Types"},
        {"lst_Exam_Types", "Exam", "There must be a dance style", "cmb_Style"},
    };
    for (const auto &step : steps) {
        // Names the step in a failure message. The first step types nothing, so its null pointer
        // is replaced by a text.
        SCOPED_TRACE(step.typed ? step.typed : "blank price");
        // The type is chosen from a list, the other fields are typed, so the two need different
        // helpers.
        if (step.field && QByteArray(step.field) == "lst_Exam_Types")
            pick(exams, step.field, QString::fromLatin1(step.typed));
        else if (step.field)
            change(exams, step.field, QString::fromLatin1(step.typed));
        // Just the valid price skips the click. With 12.5 in place, the refusal in the next step
        // can come from the level alone.
        if (!step.refusal)
            continue;
        answer({ReplyOk});
        driver.click(exams, "cmd_Update");
        EXPECT_EQ(newBoxes(), QStringList({QString::fromLatin1(step.refusal)}));
        EXPECT_TRUE(exams.control(QString::fromLatin1(step.focus))->hasFocus());
        // A refusal leaves the addition pending with what was typed so far, which is why the
        // following step can mend a single field.
        EXPECT_EQ(mode(exams), 2);
    }
    // The accepted duration stays as typed while the addition is pending; it is rounded when it is
    // stored.
    EXPECT_EQ(text(exams, "txt_Duration"), "44.6");

    // This style is not in the list yet, so it shows that the box takes free text as well as its
    // entries.
    changeStyle(exams, "Contemporary");
    pick(exams, "cmb_Teachers", "Mr Bob");
    change(exams, "txt_Expenses", "3.25");
    driver.click(exams, "cmd_Update");
    EXPECT_EQ(status(exams), "Tap Grade 2 added successfully");
    EXPECT_EQ(activity("Exam_Type", "Tap Grade 2").toInt(), 1);
    EXPECT_EQ(activity("Exam_Dance", "Tap Grade 2").toString(), "Contemporary");
    EXPECT_EQ(activity("Exam_Level", "Tap Grade 2").toInt(), 2);
    // 44.6 is stored as the whole number 45, while the price and the expenses keep their
    // fractions.
    EXPECT_EQ(activity("Exam_Duration", "Tap Grade 2").toInt(), 45);
    EXPECT_DOUBLE_EQ(activity("Exam_Price", "Tap Grade 2").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(activity("Exam_Expenses", "Tap Grade 2").toDouble(), 3.25);
    EXPECT_EQ(activity("Exam_Teacher", "Tap Grade 2").toInt(), 2);
    // Shown again as stored, with the new style offered.
    EXPECT_EQ(exams.comboBox("cmb_Names")->text(), "Tap Grade 2");
    EXPECT_EQ(text(exams, "txt_Duration"), "45");
    EXPECT_EQ(type(exams), "Exam");
    EXPECT_EQ(teacher(exams), "Mr Bob");
    EXPECT_EQ(entries(*exams.comboBox("cmb_Style")), QStringList({" ", "Ballet", "Contemporary", "Jazz", "Tap"}));
    EXPECT_TRUE(newBoxes().isEmpty());
}

// Type decides whether a missing style is allowed: Show and Outing are stored with one,
// Competition and Spare are refused at the style check.
TEST_F(ExamScreenTest, ShowsAndOutingsWithoutAStyleStoreOneBlank)
{
    frm_Exam &exams = open();
    const struct
    {
        const char *title, *type;
        bool stored;
    } cases[] = {
        {"Winter Show", "Show", true},
        {"Museum Visit", "Outing", true},
        {"County Cup", "Competition", false},
        {"Extra", "Spare", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        startAdding(exams, c.title, c.type);
        // A reply is queued just for the cases that raise a box; the stored ones are expected to
        // pass without any.
        if (!c.stored)
            answer({ReplyOk});
        driver.click(exams, "cmd_Update");
        if (c.stored) {
            EXPECT_EQ(status(exams), QString::fromLatin1(c.title) + " added successfully");
            // The stored style is a single space, the same value as in the rows that SetUp()
            // inserted, and not an empty text or Null.
            EXPECT_EQ(activity("Exam_Dance", c.title).toString(), " ");
        } else {
            EXPECT_EQ(newBoxes(), QStringList({"There must be a dance style"}));
            EXPECT_EQ(mode(exams), 2);
            // Drops the refused addition, so that the next round starts a new one and not a change
            // to this one.
            driver.click(exams, "cmd_Cancel");
        }
    }
    // Six activities from SetUp() and the two that were stored, Winter Show and Museum Visit.
    EXPECT_EQ(count("Exams"), 8);
}

TEST_F(ExamScreenTest, ATakenTitleIsRefusedAndTheChangeStaysPending)
{
    frm_Exam &exams = open();
    startAdding(exams, "summer show", "Outing");   // titles are unique whatever their case
    // No stored activity has the style Street, so of the two rules that the message names, the
    // title is the one broken here.
    changeStyle(exams, "Street");
    answer({ReplyOk});
    driver.click(exams, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"The Title must be unique, as must the combination of Dance and Level"}));
    EXPECT_TRUE(exams.control("txt_Exam_Title")->hasFocus());
    // The refused store leaves the addition open with the title still marked as pending, so the
    // user can mend it and try again. The Cancel below then leaves the six rows as they were.
    EXPECT_EQ(mode(exams), 2);
    EXPECT_EQ(exams.textBox("txt_Exam_Title")->backColour(), kPendingColour);
    driver.click(exams, "cmd_Cancel");
    EXPECT_EQ(status(exams), "Addition cancelled");
    EXPECT_EQ(count("Exams"), 6);
}

// No Update is clicked here: the title is refused as soon as change() has entered it. The focus
// returns to the title, and the mode stays 0 because a refused title does not start an edit.
TEST_F(ExamScreenTest, TheTitleIsRefusedWhenLeftBlankOrWithAQuote)
{
    frm_Exam &exams = openOn("Zoo Trip");
    for (const char *typed : {"", "The \"Zoo\""}) {
        SCOPED_TRACE(typed);
        answer({ReplyOk});
        change(exams, "txt_Exam_Title", QString::fromLatin1(typed));
        // The empty string begins with its terminating zero, so *typed is false for it and picks
        // the message about a missing title.
        EXPECT_EQ(newBoxes(), QStringList({*typed ? "The title cannot include quotes" : "There must be a Title"}));
        EXPECT_TRUE(exams.control("txt_Exam_Title")->hasFocus());
        EXPECT_EQ(mode(exams), 0);
    }
}

TEST_F(ExamScreenTest, DeletingAsksItsThreeQuestionsAndRetypesTheInvoiceLines)
{
    // Pupils 1 and 3 have results for the ballet exam and pupil 3 also for the Summer Show. The
    // question should count 2 pupils, not 3, and the show's row must outlive the deletion.
    run({
        "INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#06/14/2025#, \"Exam day\")",
        "INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #06/14/2025#)",
        "INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (3, 1, #06/14/2025#)",
        "INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (3, 2, #06/14/2025#)",
        "INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Exam_id, Inv_Line_Type, Description, "
        "Amount) VALUES (1, 3, 1, 1, \"Ben's Grade 1 Ballet\", 20)",
    });
    frm_Exam &exams = openOn("Grade 1 Ballet");

    // No to the first question ends the deletion at once, so the other two are never asked.
    answer({ReplyNo});
    driver.click(exams, "cmd_Delete");
    EXPECT_EQ(boxTexts(), QStringList({"Do you really want to delete Grade 1 Ballet"}));
    EXPECT_EQ(status(exams), "Deletion cancelled");

    // Yes to deleting the pupils followed by No to the invoices must undo or hold back everything:
    // both results and all six activities are still there afterwards.
    answer({ReplyYes, ReplyYes, ReplyNo});
    driver.click(exams, "cmd_Delete");
    // boxTexts() still holds the question from the first attempt, so it is skipped.
    QStringList boxes = boxTexts().mid(1);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[1], "There are 2 pupils left in the register or results.\r\nAbout to delete them.\r\nContinue ?");
    EXPECT_TRUE(boxes[2].startsWith("There are 1 invoices that reference this activity.")) << boxes[2].toStdString();
    EXPECT_EQ(status(exams), "Deletion abandoned");
    EXPECT_EQ(count("Exam_Results WHERE Results_Exam_id = 1"), 2);
    EXPECT_EQ(count("Exams"), 6);

    answer({ReplyYes, ReplyYes, ReplyYes});
    driver.click(exams, "cmd_Delete");
    // One box from the first attempt and three from each of the other two.
    EXPECT_EQ(boxTexts().size(), 7);
    EXPECT_EQ(status(exams), "Grade 1 Ballet deleted");
    EXPECT_EQ(count("Exams WHERE Exam_id = 1"), 0);
    EXPECT_EQ(count("Exam_Results"), 1);   // the show's pupil stays
    // The invoice line outlives its activity: its type goes from 1 to 7 and its activity becomes
    // Null, while the amount stays 20, so the invoice total does not change.
    EXPECT_EQ(column("SELECT Inv_Line_Type FROM Invoice_Lines"), QStringList({"7"}));
    EXPECT_EQ(column("SELECT Inv_Line_Exam_id FROM Invoice_Lines"), QStringList({"Null"}));
    EXPECT_EQ(column("SELECT Amount FROM Invoice_Lines"), QStringList({"20"}));
    // The first activity in the screen's order whose title sorts after the
    // deleted one, not the next one in the screen's order.
    EXPECT_EQ(text(exams, "txt_Exam_Title"), "Mystery");
    // Mystery is on show because it sorts after Grade 1 Ballet and comes first in this list.
    // Summer Show was the next one in the screen's order.
    EXPECT_EQ(entries(*exams.comboBox("cmb_Names")),
              QStringList({"Mystery", "Summer Show", "Zoo Trip", "Area Festival", "Odd One"}));

    // The last title in title order: the first activity follows.
    driver.choose(exams, "cmb_Names", "Zoo Trip");
    // One reply is enough: Zoo Trip has no results and no invoice lines, so the questions about
    // them are not asked.
    answer({ReplyYes});
    driver.click(exams, "cmd_Delete");
    EXPECT_EQ(status(exams), "Zoo Trip deleted");
    EXPECT_EQ(text(exams, "txt_Exam_Title"), "Mystery");
}

TEST_F(ExamScreenTest, ARefusedRowDeletionKeepsTheRegisterAndTheInvoiceLines)
{
    // An automated-invoicing work row still names the activity: its row cannot go.
    run({
        "INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 2, #07/01/2025#)",
        "INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Exam_id, Inv_Line_Type, Description, "
        "Amount) VALUES (1, 3, 2, 1, \"Ben's Summer Show\", 15)",
        "INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (2, #07/01/2025#)",
    });
    frm_Exam &exams = openOn("Summer Show");
    // Three replies for the three questions and a fourth for the error box that follows them.
    answer({ReplyYes, ReplyYes, ReplyYes, ReplyOk});
    driver.click(exams, "cmd_Delete");
    const QStringList boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes[3].startsWith("Unexpected error ")) << boxes[3].toStdString();
    EXPECT_TRUE(logLines().value(0).contains("cmd_Delete"));
    // Although every question was answered with Yes, the activity, its result and its invoice line
    // are all unchanged. The failure of the last part must not leave the earlier parts done.
    EXPECT_EQ(count("Exams WHERE Exam_id = 2"), 1);
    EXPECT_EQ(count("Exam_Results WHERE Results_Exam_id = 2"), 1);
    EXPECT_EQ(column("SELECT Inv_Line_Type FROM Invoice_Lines"), QStringList({"1"}));
    EXPECT_EQ(column("SELECT Inv_Line_Exam_id FROM Invoice_Lines"), QStringList({"2"}));
}

TEST_F(ExamScreenTest, DeletingTheLastActivityLeavesAnEmptyScreen)
{
    // Runs before the screen is opened, so that the screen loads a catalogue with a single
    // activity.
    Main_Database->execute("DELETE * FROM Exams WHERE Exam_id > 1;", bx::engine::option::FailOnError);
    frm_Exam &exams = open();
    // Yes is for the deletion, Ok for the box saying that no records are left.
    answer({ReplyYes, ReplyOk});
    driver.click(exams, "cmd_Delete");
    EXPECT_EQ(boxTexts().value(1), "There are no more records");
    EXPECT_EQ(status(exams), "Grade 1 Ballet deleted");
    EXPECT_EQ(exams.comboBox("cmb_Names")->count(), 0);
    EXPECT_EQ(text(exams, "txt_Exam_Title"), "");
    EXPECT_EQ(exams.comboBox("lst_Exam_Types")->listIndex(), -1);
    EXPECT_EQ(teacher(exams), "");
    EXPECT_EQ(style(exams), "");
}

TEST_F(ExamScreenTest, ExitAsksToSaveAPendingChangeAndStaysOpenAfterYes)
{
    frm_Exam &exams = openOn("Summer Show");
    change(exams, "txt_Price", "16");
    answer({ReplyYes});
    driver.click(exams, "mnu_Exit");
    EXPECT_EQ(boxTexts().value(0),
              "You have made changes that have not been stored in the database.\r\nDo you wish to save the changes?");
    // Yes stores the change but does not close the screen; the user has to choose Exit again.
    EXPECT_TRUE(Screens::isLoaded(exams));
    EXPECT_DOUBLE_EQ(activity("Exam_Price", 2).toDouble(), 16);
    EXPECT_EQ(status(exams), "Summer Show updated successfully");

    // Expenses are not checked: the store fails and the change stays pending.
    change(exams, "txt_Expenses", "lots");
    answer({ReplyOk});
    driver.click(exams, "cmd_Update");
    // Box 0 was the question on exit, so box 1 is the error. The edit is still in mode 1 after it.
    EXPECT_TRUE(boxTexts().value(1).startsWith("Unexpected error ")) << boxTexts().value(1).toStdString();
    EXPECT_TRUE(logLines().value(0).contains("cmd_Update"));
    EXPECT_EQ(mode(exams), 1);

    answer({ReplyNo});
    const QPointer<frm_Exam> guard = &exams;
    driver.click(exams, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    // No drops the pending "lots" and lets the screen close, so the expenses are Null as they were
    // inserted.
    EXPECT_TRUE(activity("Exam_Expenses", 2).isNull());
}

TEST_F(EmptyCatalogueTest, AnEmptyCatalogueOpensAdding)
{
    frm_Exam &exams = open();
    EXPECT_EQ(status(exams), "Adding a new Activity");
    EXPECT_EQ(mode(exams), 2);
    // Leaving the blank title of the new activity for "&Cancel" is refused first, as every time.
    answer({ReplyOk});
    // The refusal does not stop the click: once its box is answered, Cancel still ends the
    // addition.
    driver.click(exams, "cmd_Cancel");
    EXPECT_EQ(newBoxes(), QStringList({"There must be a Title"}));
    EXPECT_EQ(status(exams), "Addition cancelled");

    // With nothing shown, the blank title lets the focus go.
    answer({ReplyOk, ReplyOk});
    // One reply for each of the two clicks: Next and Delete both report that there are no records.
    driver.click(exams, "cmd_Next");
    driver.click(exams, "cmd_Delete");
    EXPECT_EQ(newBoxes(), QStringList({"There are no records", "There are no records"}));

    answer({ReplyOk});
    // With no activity on show there is nothing to edit, so the typed text is taken out again and
    // the mode stays 0. The title box behaves the same way below.
    change(exams, "txt_Grade", "G3");
    EXPECT_EQ(newBoxes(), QStringList({"There is no record to edit. \r\nChoose a Title to edit, or press Add New"}));
    EXPECT_EQ(text(exams, "txt_Grade"), "");
    EXPECT_EQ(mode(exams), 0);
    answer({ReplyOk});
    change(exams, "txt_Exam_Title", "Gala");
    EXPECT_EQ(newBoxes().size(), 1);
    EXPECT_EQ(text(exams, "txt_Exam_Title"), "");
}

// Expects nothing by itself: it brings the screen into a state with a changed price still pending
// and hands it to grab().
TEST_F(ExamScreenTest, ShownWithAPendingChange)
{
    frm_Exam &exams = openOn("Grade 1 Ballet");
    change(exams, "txt_Price", "22");
    driver.grab(exams, bx::test::screensDir());
}
