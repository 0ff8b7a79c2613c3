/*
 * Drives the course screen as a user would and compares what it shows (texts, lists, colours,
 * status line, message boxes) with what a separate query finds in the Courses table. A test opens
 * the screen from the main menu, types or picks values, leaves the box and presses a button.
 * Leaving a changed box is what makes the record pending, and Update is what stores it. Replies to
 * message boxes are queued with answer() before the step that raises them. The ids 2 (Jazz) and 3
 * (Modern) are fixed by the inserts below, and many checks rely on them.
 */
#include "records/RecordsFixture.h"

#include "records/CourseScreen.h"
#include "records/RecordPattern.h"

#include <QPointer>

using namespace recordstest;
using bx::records::kPendingColour;
using bx::records::kStoredColour;

namespace {

// Besides the fixture's Ballet (Monday, Miss Ann, no time): Jazz (Wednesday
// 18:15, Mr Bob, cancelled) and Modern (Saturday 9:30, taught by Dora, whom
// the teacher box does not offer since she has no teaching name).
const char *const kCourses[] = {
    "INSERT INTO Courses (Course_id, Course_Title, Description, Day_of_Week, Course_Time, Lesson_Duration, "
    "Course_LessonPrice, Course_Teacher_id, Course_Location, Course_Cancelled, Course_Suppressed) VALUES "
    "(2, \"Jazz\", \"Jazz for juniors\", 4, #18:15:00#, 45, 6.5, 2, \"Studio 2\", True, False)",
    "INSERT INTO Courses (Course_id, Course_Title, Day_of_Week, Course_Time, Lesson_Duration, Course_LessonPrice, "
    "Course_Teacher_id, Course_Suppressed) VALUES (3, \"Modern\", 7, #09:30:00#, 60, 5, 4, True)",
};

// Adds two courses to the school and gives the tests short ways to work the screen and to read the
// stored rows. The readers named after a column or title query the database, while day, teacher,
// colour and mode ask the screen, so a test can tell a value that is shown from one that is
// stored.
class CourseScreenTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts need the open Main_Database. The rows
        // must also exist before a test opens the screen, which fills its list of names on
        // opening.
        RecordsTest::SetUp();
        for (const char *insert : kCourses)
            Main_Database->execute(QString::fromLatin1(insert), bx::engine::option::FailOnError);
    }

    frm_Courses &open() { return openFromMainMenu<frm_Courses>(); }
    // Moves by the title in the list of names, so the title must be one of the seeded ones. A test
    // that starts here has Jazz or Modern current with nothing pending.
    frm_Courses &openOn(const char *title)
    {
        frm_Courses &courses = open();
        driver.choose(courses, "cmb_Names", QString::fromLatin1(title));
        return courses;
    }

    // The tests meet three values: 0 when nothing is pending, 1 while a stored course is being
    // edited and 2 while a new one is being added.
    static int mode(frm_Courses &courses) { return courses.data().editMode(); }
    static QString day(frm_Courses &courses) { return courses.listBox("lst_Day")->text(); }
    // An empty text has two meanings here: no entry is chosen, or the blank entry is. Where the
    // difference matters the tests look at listIndex instead.
    static QString teacher(frm_Courses &courses) { return courses.comboBox("cmb_Teachers")->text(); }
    // Text boxes and lists go back to kStoredColour after a store or a cancel, but check boxes go
    // back to Form_Back_Colour, so the expected colour depends on the kind of control.
    static quint32 colour(frm_Courses &courses, const char *field)
    {
        return courses.control(QString::fromLatin1(field))->backColour();
    }
    // Returns the variant unconverted so that a test can tell Null from 0. A course without a
    // teacher must hold Null, and toInt() would turn that into 0 and hide a wrongly stored zero.
    static QVariant course(const char *column, int id)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Courses WHERE Course_id = %2").arg(QString::fromLatin1(column)).arg(id));
    }
    // Finds the id the database gave to a course added through the screen. The title goes into the
    // query between double quotes, so it must not contain one.
    static int courseId(const char *title)
    {
        return scalar(QStringLiteral("SELECT Course_id FROM Courses WHERE Course_Title = \"%1\"").arg(QString::fromLatin1(title)))
            .toInt();
    }

    // Chooses an entry of a list and leaves it, as the user does.
    void pick(frm_Courses &courses, const char *list, const QString &entry)
    {
        driver.choose(courses, QString::fromLatin1(list), entry);
        // The leave belongs to the choice: the tests look at the colour and the edit mode after
        // it, as they do for text boxes.
        driver.leave(courses, QString::fromLatin1(list));
    }
    void pickNoTeacher(frm_Courses &courses)
    {
        // Chosen by its data, 0, since the entry's text is empty and says nothing about which
        // entry is meant.
        driver.chooseData(courses, "cmb_Teachers", 0);
        driver.leave(courses, "cmb_Teachers");
    }
};

} // namespace

// Covers plain display: list contents and order, the first course by title, moving on, and the
// return to the main menu. Ballet has no time and shows an empty box, which differs from midnight,
// shown as 12:00 am.
TEST_F(CourseScreenTest, ItShowsEachCourseWithItsTimeDayAndTeacher)
{
    frm_Courses &courses = open();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(courses.windowTitle(), "Courses");
    EXPECT_EQ(entries(*courses.comboBox("cmb_Names")), QStringList({"Ballet", "Jazz", "Modern"}));
    ListBox &days = *courses.listBox("lst_Day");
    EXPECT_EQ(entries(days), QStringList({"Unknown", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                          "Saturday"}));
    // The data of an entry equals its position, from Unknown = 0 and Sunday = 1 to Saturday = 7.
    // That number is what Day_of_Week holds, so Jazz with 4 shows Wednesday and Modern with 7
    // shows Saturday.
    for (int i = 0; i < days.count(); ++i)
        EXPECT_EQ(days.itemData(i), i);
    // A blank entry for no teacher, then the teaching names; Dora has none.
    ComboBox &teachers = *courses.comboBox("cmb_Teachers");
    EXPECT_EQ(entries(teachers), QStringList({"", "Miss Ann", "Mr Bob", "Mr Nameless", "Mrs Cole"}));
    // The entries are in name order, not id order: Mrs Cole stands at position 4 but carries
    // teacher id 3. Code that took the position for the id would store the wrong teacher.
    EXPECT_EQ(QList<qint64>({teachers.itemData(0), teachers.itemData(1), teachers.itemData(4)}), QList<qint64>({0, 1, 3}));
    EXPECT_EQ(courses.checkBox("chk_Cancelled")->backColour(), Form_Back_Colour);
    EXPECT_EQ(courses.checkBox("chk_Suppressed")->backColour(), Form_Back_Colour);

    EXPECT_EQ(text(courses, "txt_Course_Title"), "Ballet");
    EXPECT_EQ(day(courses), "Monday");
    EXPECT_EQ(teacher(courses), "Miss Ann");
    EXPECT_EQ(text(courses, "txt_Start_Time"), "");

    driver.click(courses, "cmd_Next");
    EXPECT_EQ(text(courses, "txt_Course_Title"), "Jazz");
    EXPECT_EQ(text(courses, "txt_Start_Time"), "6:15 pm");
    EXPECT_EQ(text(courses, "txt_Duration"), "45");
    EXPECT_EQ(text(courses, "txt_Price"), "6.5");
    EXPECT_EQ(text(courses, "txt_Location"), "Studio 2");
    EXPECT_EQ(day(courses), "Wednesday");
    EXPECT_EQ(teacher(courses), "Mr Bob");
    EXPECT_EQ(courses.checkBox("chk_Cancelled")->value(), 1);
    EXPECT_EQ(courses.checkBox("chk_Suppressed")->value(), 0);

    // Passing through the time, the day and the teacher starts nothing.
    for (const char *field : {"txt_Start_Time", "lst_Day", "cmb_Teachers"}) {
        // Focus followed by leave with no change between them. The time box rewrites its text when
        // left and the lists take over their choice, so a mere visit has to be told apart from a
        // change.
        driver.focus(courses, field);
        driver.leave(courses, field);
    }
    EXPECT_EQ(mode(courses), 0);

    driver.choose(courses, "cmb_Names", "Modern");
    EXPECT_EQ(text(courses, "txt_Start_Time"), "9:30 am");
    EXPECT_EQ(day(courses), "Saturday");
    // An index of -1 means that nothing is chosen. The blank entry would give 0, which stands for
    // a deliberate choice of no teacher.
    EXPECT_EQ(teachers.listIndex(), -1);   // Dora is not offered
    EXPECT_EQ(courses.checkBox("chk_Suppressed")->value(), 1);

    // QPointer turns null when its object is destroyed. Exit may delete the screen or just unload
    // it, and the check below accepts both without touching a deleted object.
    const QPointer<frm_Courses> guard = &courses;
    driver.click(courses, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_TRUE(boxTexts().isEmpty());
}

// The text is read as a time when the box is left and written back as a twelve-hour clock time.
// Seconds are dropped, not rounded, so 7:15:40 becomes 7:15 am, and 0:05 becomes 12:05 am. Text
// that is no time stays as typed and is still marked pending, since the complaint comes at Update.
TEST_F(CourseScreenTest, LeavingTheStartTimeWritesItAsAClockTime)
{
    frm_Courses &courses = openOn("Jazz");
    const struct
    {
        const char *typed, *shown;
    } cases[] = {{"18:30", "6:30 pm"}, {"0:05", "12:05 am"}, {"12:00", "12:00 pm"}, {"9:30PM", "9:30 pm"},
                 {"7:15:40", "7:15 am"}, {"soon", "soon"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        change(courses, "txt_Start_Time", QString::fromLatin1(c.typed));
        EXPECT_EQ(text(courses, "txt_Start_Time"), c.shown);
        // Nothing is stored between the cases, so the first one starts the edit and the later ones
        // show that it stays open.
        EXPECT_EQ(mode(courses), 1);
        EXPECT_EQ(colour(courses, "txt_Start_Time"), kPendingColour);
    }
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Follows a new course from typed text to stored row and back to the screen. The typed values
// differ on purpose from their stored form, so that the last block can prove that the screen shows
// the row again and not what was typed.
TEST_F(CourseScreenTest, AddingStoresTheConvertedValuesAndTheClockTexts)
{
    frm_Courses &courses = open();
    driver.click(courses, "cmd_Add");
    EXPECT_EQ(status(courses), "Adding a new Course");
    EXPECT_TRUE(courses.control("txt_Course_Title")->hasFocus());
    // Adding clears the choice in both lists. The day does not fall back to Unknown, which would
    // read as that word and not as an empty text.
    EXPECT_EQ(day(courses), "");
    EXPECT_EQ(teacher(courses), "");
    EXPECT_EQ(courses.checkBox("chk_Cancelled")->value(), 0);

    change(courses, "txt_Course_Title", "Tap");
    change(courses, "txt_Start_Time", "17:45");
    // A half minute goes to the even neighbour, so 90.5 is stored as 90. The end time uses the
    // rounded value: 17:45 plus 90 minutes is 7:15 pm.
    change(courses, "txt_Duration", "90.5");
    pick(courses, "lst_Day", "Friday");
    change(courses, "txt_Price", "2.34567");
    driver.focus(courses, "cmb_Teachers");   // no teacher chosen
    driver.leave(courses, "cmb_Teachers");
    change(courses, "txt_Location", "Hall");
    driver.click(courses, "chk_Suppressed");
    driver.leave(courses, "chk_Suppressed");
    driver.focus(courses, "chk_Cancelled");   // a check box left while adding is marked, ticked or not
    driver.leave(courses, "chk_Cancelled");
    for (const char *field : {"txt_Start_Time", "lst_Day", "chk_Suppressed", "chk_Cancelled"})
        EXPECT_EQ(colour(courses, field), kPendingColour) << field;
    // The teacher box was visited without a choice, so it stays unmarked, unlike a check box, and
    // the course is stored with a Null teacher.
    EXPECT_NE(colour(courses, "cmb_Teachers"), kPendingColour);

    driver.click(courses, "cmd_Update");
    EXPECT_EQ(status(courses), "Tap added successfully");
    const int id = courseId("Tap");
    // Ids 1 to 3 belong to the seeded courses, so a larger one shows that a new row was made. It
    // is an ASSERT because the queries that follow mean nothing without that row.
    ASSERT_GT(id, 3);
    // The time alone is compared, which leaves the date part of the stored value out of the test.
    EXPECT_EQ(course("Course_Time", id).toDateTime().time(), QTime(17, 45));
    EXPECT_EQ(course("Course_Start_txt", id).toString(), "5:45 pm");
    EXPECT_EQ(course("Course_End_txt", id).toString(), "7:15 pm");
    EXPECT_EQ(course("Lesson_Duration", id).toInt(), 90);
    EXPECT_EQ(course("Day_of_Week", id).toInt(), 6);
    EXPECT_DOUBLE_EQ(course("Course_LessonPrice", id).toDouble(), 2.3457);   // as a currency amount
    EXPECT_TRUE(course("Course_Teacher_id", id).isNull());
    EXPECT_EQ(course("Course_Location", id).toString(), "Hall");
    EXPECT_TRUE(course("Course_Suppressed", id).toBool());
    EXPECT_FALSE(course("Course_Cancelled", id).toBool());

    // Shown again as stored.
    EXPECT_EQ(courses.comboBox("cmb_Names")->text(), "Tap");
    EXPECT_EQ(text(courses, "txt_Start_Time"), "5:45 pm");
    // The box now shows the rounded minutes, and the price below its four decimals, where 90.5 and
    // 2.34567 were typed.
    EXPECT_EQ(text(courses, "txt_Duration"), "90");
    EXPECT_EQ(text(courses, "txt_Price"), "2.3457");
    EXPECT_EQ(day(courses), "Friday");
    EXPECT_EQ(teacher(courses), "");
    EXPECT_EQ(colour(courses, "txt_Start_Time"), kStoredColour);
    EXPECT_EQ(colour(courses, "lst_Day"), kStoredColour);
    EXPECT_EQ(colour(courses, "chk_Suppressed"), Form_Back_Colour);
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Breaks one rule at a time and expects one message, the focus in the offending box and the edit
// still open. The good value is put back before the next case, so a message can be blamed on one
// field alone.
TEST_F(CourseScreenTest, EachFieldRuleRefusesTheStoreAndLeavesTheCoursePending)
{
    frm_Courses &courses = openOn("Jazz");
    // The notes open the edit first, since the first case empties the title and a blank title does
    // not start one. With nothing pending, Update would not get as far as the rules.
    change(courses, "txt_Notes", "Bring shoes");
    ASSERT_EQ(mode(courses), 1);
    const struct
    {
        const char *box, *typed, *message, *good;
    } cases[] = {
        {"txt_Course_Title", "  ", "There must be a Course Title", "Jazz"},
        {"txt_Price", "abc", "The price must be a decimal number", "6.5"},
        {"txt_Price", "1e300", "The price must be a decimal number", "6.5"},   // no currency amount
        {"txt_Duration", "", "The duration must be a number", "45"},
        {"txt_Duration", "1e10", "The duration must be an integer", "45"},
        {"txt_Duration", "-5", "The duration must be positive!", "45"},
        {"txt_Duration", "1441", "The duration must be less than a day!", "45"},
    };
    // The duration cases fail at different stages: no number at all, a number too large for an
    // integer, a negative one, and 1441 minutes, one more than a day has. 1440 itself is accepted,
    // as a later test shows.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        change(courses, c.box, QString::fromLatin1(c.typed));
        // The driver keeps the boxes of the whole test, so the count taken here lets mid() pick
        // out those that this one click adds.
        const qsizetype shown = boxTexts().size();
        answer({ReplyOk});
        driver.click(courses, "cmd_Update");
        EXPECT_EQ(boxTexts().mid(shown), QStringList({QString::fromLatin1(c.message)}));
        EXPECT_TRUE(courses.control(QString::fromLatin1(c.box))->hasFocus());
        EXPECT_EQ(mode(courses), 1);
        change(courses, c.box, QString::fromLatin1(c.good));
    }

    // Unknown is a real entry with data 0, yet it counts as no day when the course is stored.
    pick(courses, "lst_Day", "Unknown");
    answer({ReplyOk});
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(boxTexts().back(), "There must be a day");
    EXPECT_TRUE(courses.control("lst_Day")->hasFocus());
    // Neither the day nor the notes, which were valid throughout, have reached the row: a refusal
    // stores no part of the record.
    EXPECT_EQ(course("Day_of_Week", 2).toInt(), 4);
    EXPECT_TRUE(course("Course_Notes", 2).isNull());

    // The same edit goes through once the day is right, and the notes typed at the start are
    // stored with it.
    pick(courses, "lst_Day", "Wednesday");
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(status(courses), "Jazz updated successfully");
    EXPECT_EQ(course("Course_Notes", 2).toString(), "Bring shoes");
}

TEST_F(CourseScreenTest, ATitleWithAQuoteIsRefusedWhenLeftAndAtUpdate)
{
    frm_Courses &courses = openOn("Jazz");
    change(courses, "txt_Course_Title", "");   // a blank title starts nothing
    EXPECT_EQ(mode(courses), 0);
    EXPECT_NE(colour(courses, "txt_Course_Title"), kPendingColour);

    change(courses, "txt_Location", "Studio 3");   // another field starts the edit
    // One reply for leaving the title, then two for the single click on Update.
    answer({ReplyOk, ReplyOk, ReplyOk});
    change(courses, "txt_Course_Title", "Jazz \"Hot\"");
    EXPECT_TRUE(courses.control("txt_Course_Title")->hasFocus());   // back into the title
    driver.click(courses, "cmd_Update");   // leaving the title refuses it again, and so does "&Update"
    EXPECT_EQ(boxTexts(), QStringList({"The title cannot include quotes", "The title cannot include quotes",
                                       "The title cannot include quotes"}));
    // The new location is still pending, and the stored title is untouched.
    EXPECT_EQ(mode(courses), 1);
    EXPECT_EQ(course("Course_Title", 2).toString(), "Jazz");
}

// Each case is an edit of its own that ends stored, so the next starts from the row the last one
// left. The end time is the start plus the rounded minutes, wrapped at midnight: 23:30 plus 60
// gives 12:30 am, and 9:30 plus 1440 is 9:30 am again.
TEST_F(CourseScreenTest, BlankStartAndPriceAndTheEndTimesStored)
{
    frm_Courses &courses = openOn("Jazz");
    const struct
    {
        const char *start, *duration;
        // The minutes expected in the row. Halves go to the even number, so 90.5 gives 90 but 91.5
        // gives 92, and the pair tells this from plain rounding up or down.
        int minutes;
        const char *startText, *endText;
    } cases[] = {
        {"", "0", 0, "12:00 am", "12:00 am"},   // a blank start is midnight
        {"23:30", "60", 60, "11:30 pm", "12:30 am"},
        {"9:30", "90.5", 90, "9:30 am", "11:00 am"},
        {"9:30", "91.5", 92, "9:30 am", "11:02 am"},
        {"9:30", "1440", 1440, "9:30 am", "9:30 am"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.duration);
        change(courses, "txt_Start_Time", QString::fromLatin1(c.start));
        change(courses, "txt_Duration", QString::fromLatin1(c.duration));
        // An empty price is accepted and stored as 0, whereas an empty duration is refused.
        change(courses, "txt_Price", "");
        driver.click(courses, "cmd_Update");
        EXPECT_EQ(status(courses), "Jazz updated successfully");
        EXPECT_EQ(course("Lesson_Duration", 2).toInt(), c.minutes);
        EXPECT_EQ(course("Course_Start_txt", 2).toString(), c.startText);
        EXPECT_EQ(course("Course_End_txt", 2).toString(), c.endText);
        EXPECT_EQ(text(courses, "txt_Start_Time"), c.startText);
        EXPECT_EQ(course("Course_LessonPrice", 2).toDouble(), 0.0);
        EXPECT_EQ(text(courses, "txt_Price"), "0");
        EXPECT_EQ(mode(courses), 0);
    }
    EXPECT_EQ(course("Course_Time", 2).toDateTime().time(), QTime(9, 30));
    EXPECT_TRUE(boxTexts().isEmpty());
}

// No field rule speaks up for a bad start time. The text survives leaving the box and fails when
// it is converted at Update, which reaches the user as error 13. The edit stays open and the
// stored 18:15 is kept.
TEST_F(CourseScreenTest, AStartTimeThatIsNoTimeIsReportedAndNothingStored)
{
    frm_Courses &courses = openOn("Jazz");
    change(courses, "txt_Start_Time", "soon");
    answer({ReplyOk});
    driver.click(courses, "cmd_Update");
    // Exactly one box must have come up before the lines below index it.
    ASSERT_EQ(driver.messages().boxes().size(), 1u);
    EXPECT_EQ(driver.messages().boxes()[0].text, "Unexpected error \r\n13 : Type mismatch");
    EXPECT_EQ(driver.messages().boxes()[0].style, MsgInformation);
    const QString line = logLines().last();
    // The log puts number and error text before the message, the other way round from the box, and
    // ends with the name of the routine that failed.
    EXPECT_TRUE(line.startsWith("fCourse    : 13 : Type mismatch : Unexpected error ")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" : Validate_Data .")) << line.toStdString();
    EXPECT_EQ(mode(courses), 1);
    EXPECT_EQ(course("Course_Time", 2).toDateTime().time(), QTime(18, 15));
}

// Runs through the ways a list can reach the row: a chosen entry, the blank entry, an untouched
// list whose stored teacher is not on offer, and a choice taken back while adding.
TEST_F(CourseScreenTest, AChosenDayOrTeacherStartsTheEditAndABlankTeacherIsStoredAsNone)
{
    frm_Courses &courses = openOn("Jazz");
    pick(courses, "lst_Day", "Thursday");
    EXPECT_EQ(mode(courses), 1);
    EXPECT_EQ(colour(courses, "lst_Day"), kPendingColour);
    pickNoTeacher(courses);
    EXPECT_EQ(colour(courses, "cmb_Teachers"), kPendingColour);
    // Jazz is stored as cancelled, so this click removes the tick and the row must end up False.
    driver.click(courses, "chk_Cancelled");
    driver.leave(courses, "chk_Cancelled");
    EXPECT_EQ(colour(courses, "chk_Cancelled"), kPendingColour);
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(status(courses), "Jazz updated successfully");
    EXPECT_EQ(course("Day_of_Week", 2).toInt(), 5);
    // The blank entry carries 0, but the column must become Null, since no teacher has the id 0.
    EXPECT_TRUE(course("Course_Teacher_id", 2).isNull());
    EXPECT_FALSE(course("Course_Cancelled", 2).toBool());
    EXPECT_EQ(day(courses), "Thursday");
    EXPECT_EQ(courses.checkBox("chk_Cancelled")->backColour(), Form_Back_Colour);

    pick(courses, "cmb_Teachers", "Mrs Cole");
    EXPECT_EQ(mode(courses), 1);
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(course("Course_Teacher_id", 2).toInt(), 3);
    EXPECT_EQ(teacher(courses), "Mrs Cole");

    // Modern's teacher is not offered: passing through the box keeps her.
    driver.choose(courses, "cmb_Names", "Modern");
    // The notes open the edit, so that Update really writes the row while the teacher box has no
    // choice. Writing the box as it stands would lose teacher 4.
    change(courses, "txt_Notes", "Saturday mornings");
    driver.focus(courses, "cmb_Teachers");
    driver.leave(courses, "cmb_Teachers");
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(status(courses), "Modern updated successfully");
    EXPECT_EQ(course("Course_Teacher_id", 3).toInt(), 4);

    // Adding with the blank entry chosen: no teacher either.
    driver.click(courses, "cmd_Add");
    change(courses, "txt_Course_Title", "Street");
    change(courses, "txt_Duration", "30");
    pick(courses, "lst_Day", "Sunday");
    pick(courses, "cmb_Teachers", "Mr Bob");
    // Choosing Mr Bob first matters: the blank entry has to replace a choice already pending, not
    // be taken for a box nobody touched.
    pickNoTeacher(courses);
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(status(courses), "Street added successfully");
    EXPECT_TRUE(course("Course_Teacher_id", courseId("Street")).isNull());
    EXPECT_EQ(course("Day_of_Week", courseId("Street")).toInt(), 1);
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Cancel has to undo both what the controls show and what the screen remembers of the choices. A
// remembered choice would come back as an edit when the list is next left, so the boxes are
// visited again before Update is pressed.
TEST_F(CourseScreenTest, CancelShowsTheStoredTimeDayAndTeacherAgain)
{
    frm_Courses &courses = openOn("Jazz");
    change(courses, "txt_Start_Time", "7:00");
    pick(courses, "lst_Day", "Friday");
    pick(courses, "cmb_Teachers", "Miss Ann");
    driver.click(courses, "cmd_Cancel");
    EXPECT_EQ(status(courses), "Change cancelled");
    EXPECT_EQ(text(courses, "txt_Start_Time"), "6:15 pm");
    EXPECT_EQ(day(courses), "Wednesday");
    EXPECT_EQ(teacher(courses), "Mr Bob");
    EXPECT_EQ(colour(courses, "lst_Day"), kStoredColour);
    EXPECT_EQ(colour(courses, "cmb_Teachers"), kStoredColour);
    // Nothing is left pending behind the lists.
    for (const char *field : {"txt_Start_Time", "lst_Day", "cmb_Teachers"}) {
        driver.focus(courses, field);
        driver.leave(courses, field);
    }
    EXPECT_EQ(mode(courses), 0);
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(status(courses), "No changes to update");
}

// The database holds Ballet already, so the new course is refused and stays in the adding state
// with the focus on the title, ready to be corrected.
TEST_F(CourseScreenTest, ATakenTitleIsRefusedAsNotUnique)
{
    frm_Courses &courses = open();
    driver.click(courses, "cmd_Add");
    change(courses, "txt_Course_Title", "ballet");   // titles are unique whatever their case
    // Duration and day are filled in so that the field rules pass and the duplicate title is the
    // one thing left to refuse.
    change(courses, "txt_Duration", "45");
    pick(courses, "lst_Day", "Monday");
    answer({ReplyOk});
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(boxTexts(), QStringList({"The Course Title must be unique"}));
    EXPECT_TRUE(courses.control("txt_Course_Title")->hasFocus());
    EXPECT_EQ(mode(courses), 2);
    EXPECT_EQ(count("Courses"), 3);
}

// Deleting asks up to three questions in a fixed order: the deletion itself, the pupils in the
// register, then the invoices. A No to the second abandons everything. After three times Yes, the
// register and cost rows go with the course, while the invoice line is kept without its course.
TEST_F(CourseScreenTest, DeletingRunsTheCourseRule)
{
    for (const char *insert : {
             "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (1, 2)",
             "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (3, 2)",
             "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (3, 1)",
             "INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Type, "
             "Description, Amount) VALUES (1, 3, 2, 3, \"Jazz, autumn\", 58.5)",
             "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (2, 1, 58.5)",
         })
        Main_Database->execute(QString::fromLatin1(insert), bx::engine::option::FailOnError);
    frm_Courses &courses = openOn("Jazz");

    // No to the register question: everything stays, the cost row too.
    answer({ReplyYes, ReplyNo});
    driver.click(courses, "cmd_Delete");
    QStringList boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], "Do you really want to delete Jazz");
    EXPECT_TRUE(boxes[1].startsWith("There are 2 pupils left in the register.")) << boxes[1].toStdString();
    EXPECT_EQ(status(courses), "Deletion abandoned");
    EXPECT_EQ(count("Courses WHERE Course_id = 2"), 1);
    EXPECT_EQ(count("Register_Courses WHERE Course_id = 2"), 2);
    EXPECT_EQ(count("Tmp_CourseCosts"), 1);

    answer({ReplyYes, ReplyYes, ReplyYes});
    driver.click(courses, "cmd_Delete");
    // Skips the two boxes of the abandoned attempt.
    boxes = boxTexts().mid(2);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_TRUE(boxes[2].startsWith("There are 1 invoices that reference this course.")) << boxes[2].toStdString();
    EXPECT_EQ(status(courses), "Jazz deleted");
    EXPECT_EQ(count("Courses WHERE Course_id = 2"), 0);
    EXPECT_EQ(count("Register_Courses"), 1);   // Ballet's pupil stays
    EXPECT_EQ(count("Tmp_CourseCosts"), 0);
    // The line was inserted with type 3 and course 2. It now has type 7 and no course, but the
    // amount is unchanged, so the invoice still adds up.
    EXPECT_EQ(column("SELECT Inv_Line_Type FROM Invoice_Lines"), QStringList({"7"}));
    EXPECT_EQ(column("SELECT Inv_Line_Course_id FROM Invoice_Lines"), QStringList({"Null"}));
    EXPECT_EQ(column("SELECT Amount FROM Invoice_Lines"), QStringList({"58.5"}));
    EXPECT_EQ(entries(*courses.comboBox("cmb_Names")), QStringList({"Ballet", "Modern"}));
    EXPECT_EQ(text(courses, "txt_Course_Title"), "Modern");   // the course after the deleted title
    EXPECT_EQ(day(courses), "Saturday");
}

// Saves a picture of the screen in the pending state. The picture is not compared with anything;
// the colour is what this test checks.
TEST_F(CourseScreenTest, ShownWithAPendingChange)
{
    frm_Courses &courses = openOn("Jazz");
    change(courses, "txt_Price", "7.25");
    EXPECT_EQ(colour(courses, "txt_Price"), kPendingColour);
    driver.grab(courses, bx::test::screensDir());
}

TEST_F(CourseScreenTest, AQuickClickOnUpdateStoresTheBoxBeingLeft)
{
    frm_Courses &courses = openOn("Jazz");
    // retype leaves the cursor in the box, so the click on Update has to bring about the leave
    // before the button acts.
    retype(courses, "txt_Location", "Studio 3");
    driver.click(courses, "cmd_Update");
    EXPECT_EQ(mode(courses), 0);
    // This is the telling check, since the mode would also be 0 if the click had found nothing to
    // update.
    EXPECT_EQ(course("Course_Location", 2).toString(), "Studio 3");
}

TEST_F(CourseScreenTest, DeletingTheLastCourseLeavesEveryFieldEmpty)
{
    // The others go before the screen opens, so that it knows Jazz alone.
    Main_Database->execute("DELETE * FROM Courses WHERE Course_id <> 2", bx::engine::option::FailOnError);
    frm_Courses &courses = openOn("Jazz");
    // Makes sure a time was showing, so that the empty box at the end proves it was cleared.
    ASSERT_EQ(text(courses, "txt_Start_Time"), "6:15 pm");
    // Yes to the deletion, OK to the notice that no records are left. Jazz has no register or
    // invoice rows here, so the other questions do not come.
    answer({ReplyYes, ReplyOk});
    driver.click(courses, "cmd_Delete");
    EXPECT_EQ(boxTexts().back(), "There are no more records");
    EXPECT_EQ(count("Courses"), 0);
    EXPECT_EQ(text(courses, "txt_Course_Title"), "");
    EXPECT_EQ(text(courses, "txt_Start_Time"), "");
    EXPECT_EQ(courses.listBox("lst_Day")->listIndex(), -1);
    EXPECT_EQ(teacher(courses), "");
}
