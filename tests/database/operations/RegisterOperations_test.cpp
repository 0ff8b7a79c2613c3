/*
 * Checks the operations that mark holidays and put pupils on or take them off courses and
 * activities. Inserts that meet an existing or impossible entry must return kFalse16, show one box
 * and leave the rows alone, while deleting something that is not there counts as success. The last
 * test runs several operations inside a transaction of the caller, which must stay in charge of
 * whether they are kept.
 */
#include "DataopsFixture.h"

#include <QLocale>

using bx::kFalse16;
using bx::kTrue16;
using bx::forms::MsgOk;
using bx::forms::ReplyOk;

namespace {

// The log writes dates in the system's short format, so the expected text is built from the same
// locale and the test does not depend on the machine's settings.
QString shortDate(const QDateTime &day) { return QLocale::system().toString(day.date(), QLocale::ShortFormat); }

} // namespace

TEST_F(DataopsTest, HolidayMarkedTwiceIsReportedTheSecondTime)
{
    // No reply is queued yet, as the first marking shows no box; the single box counted below
    // belongs to the second.
    EXPECT_EQ(DB_Insert_Holiday(day(2024, 3, 1)), kTrue16);
    answer({ReplyOk});
    EXPECT_EQ(DB_Insert_Holiday(day(2024, 3, 1)), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_TRUE(isReport(box(0), "Unexpected error inserting Holiday")) << box(0).text.toStdString();
    // The error number in the report shows that the refusal came from the duplicate date.
    EXPECT_TRUE(box(0).text.contains("3022")) << box(0).text.toStdString();
    EXPECT_TRUE(lastLogLine().endsWith(" : date = " + shortDate(day(2024, 3, 1)) + " .")) << lastLogLine().toStdString();
    // Date literals in SQL are written month first, so this is 1 March 2024, the day passed above.
    EXPECT_EQ(count("Holidays WHERE Day_Off = #03/01/2024#"), 1);
}

TEST_F(DataopsTest, HolidayUnmarked)
{
    EXPECT_EQ(DB_Delete_Holiday(day(2023, 10, 23)), kTrue16);
    EXPECT_EQ(count("Holidays WHERE Day_Off = #10/23/2023#"), 0);
    const QString before = everything();
    // A date that is not in the table matches no row, which is a success that changes nothing.
    EXPECT_EQ(DB_Delete_Holiday(day(2023, 10, 24)), kTrue16);   // never a holiday
    EXPECT_EQ(everything(), before);
}

// The course comes first and the pupil second in the call; both are plain numbers, so the compiler
// does not catch a swap. The name is passed along for the message about a duplicate.
TEST_F(DataopsTest, PupilPutOnACourseTwiceIsNamedInTheMessage)
{
    EXPECT_EQ(DB_Insert_Pupil_On_Course(3, 1, "Amy Adams Adams"), kTrue16);
    EXPECT_EQ(count("Register_Courses WHERE Pupil_id = 1 AND Course_id = 3"), 1);
    answer({ReplyOk});
    EXPECT_EQ(DB_Insert_Pupil_On_Course(3, 1, "Amy Adams Adams"), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    // The duplicate is told apart from other failures and gets a message of its own, while the log
    // still gives both ids.
    EXPECT_TRUE(isReport(box(0), "Pupil Amy Adams Adams is already on this register")) << box(0).text.toStdString();
    EXPECT_TRUE(lastLogLine().endsWith(" : pupil_id = 1 Course_id = 3 .")) << lastLogLine().toStdString();
    EXPECT_EQ(count("Register_Courses WHERE Pupil_id = 1 AND Course_id = 3"), 1);
}

TEST_F(DataopsTest, PupilOnACourseThatDoesNotExistIsAnUnexpectedError)
{
    // The pupil exists but course 99 does not, so the insert fails for another reason than a
    // duplicate and the general message must appear.
    answer({ReplyOk});
    EXPECT_EQ(DB_Insert_Pupil_On_Course(99, 1, "Amy Adams Adams"), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_TRUE(isReport(box(0), "Unexpected error inserting into register")) << box(0).text.toStdString();
    EXPECT_TRUE(lastLogLine().endsWith(" : pupil_id = 1 Course_id = 99 ."));
}

TEST_F(DataopsTest, PupilTakenOffACourse)
{
    EXPECT_EQ(DB_Delete_Pupil_From_Course(1, 2), kTrue16);
    EXPECT_EQ(count("Register_Courses WHERE Course_id = 1"), 2);
    const QString before = everything();
    EXPECT_EQ(DB_Delete_Pupil_From_Course(1, 2), kTrue16);   // no longer there: no error
    EXPECT_EQ(everything(), before);
}

// For an exam the date does not matter: any earlier entry of the pupil blocks a new one, so asking
// for 1 July is refused because of 1 June.
TEST_F(DataopsTest, PupilTakesAnExamOnlyOnce)
{
    // Amy is on the exam for 1 June 2024; no other date is allowed.
    answer({ReplyOk});
    EXPECT_EQ(DB_Insert_Pupil_Into_Activity(1, 1, day(2024, 7, 1)), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(box(0).text, "The pupil has already taken this exam");
    EXPECT_EQ(box(0).style, MsgOk);
    EXPECT_EQ(count("Exam_Results WHERE Results_Pupil_id = 1"), 1);
}

// For a show the date is part of what makes an entry a duplicate. The entry for 6 July joins the
// one for 1 June and makes two rows; a second request for 1 June is then refused.
TEST_F(DataopsTest, PupilOnAShowForAnotherDateButNotTheSameOneTwice)
{
    EXPECT_EQ(DB_Insert_Pupil_Into_Activity(2, 2, day(2024, 7, 6)), kTrue16);
    EXPECT_EQ(count("Exam_Results WHERE Results_Pupil_id = 2 AND Results_Exam_id = 2"), 2);
    answer({ReplyOk});
    EXPECT_EQ(DB_Insert_Pupil_Into_Activity(2, 2, day(2024, 6, 1)), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(box(0).text, "The pupil is already on this activity");
    EXPECT_EQ(box(0).style, MsgOk);
    EXPECT_EQ(count("Exam_Results WHERE Results_Pupil_id = 2 AND Results_Exam_id = 2"), 2);
}

// The caller gives no teacher; it is taken from the activity. Activities 1 and 2 give teacher 4,
// and activity 3 has none, which must be stored as Null and must not stop the insert.
TEST_F(DataopsTest, PupilNotYetOnAnActivityIsPutOnWithItsTeacher)
{
    for (const qint32 activity : {1, 2, 3})
        EXPECT_EQ(DB_Insert_Pupil_Into_Activity(activity, 3, day(2024, 6, 8)), kTrue16) << activity;
    EXPECT_EQ(column("SELECT Results_Exam_id, Results_Teacher_id, Results_Date FROM Exam_Results "
                     "WHERE Results_Pupil_id = 3 ORDER BY Results_Exam_id;"),
              QStringList({"1:4:2024-06-08", "2:4:2024-06-08", "3:Null:2024-06-08"}));
}

TEST_F(DataopsTest, PupilOnAnActivityThatDoesNotExistIsAFailure)
{
    const QString before = everything();
    answer({ReplyOk});
    EXPECT_EQ(DB_Insert_Pupil_Into_Activity(99, 3, day(2024, 6, 8)), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_TRUE(isReport(box(0), "Unexpected error inserting into exam register")) << box(0).text.toStdString();
    EXPECT_TRUE(lastLogLine().endsWith(" : pupil_id = 3 Exam_id = 99 .")) << lastLogLine().toStdString();
    // The whole database is compared, so a half-made entry for the unknown activity would be
    // noticed in whatever table it stood.
    EXPECT_EQ(everything(), before);
}

TEST_F(DataopsTest, PupilTakenOffAnActivityForOneDateOnly)
{
    // Gives pupil 8 a second date on the same activity. The removal of 6 July must then leave 1
    // June, which shows that the date is part of the condition; without this entry the rest would
    // prove nothing.
    ASSERT_EQ(DB_Insert_Pupil_Into_Activity(2, 8, day(2024, 6, 1)), kTrue16);
    EXPECT_EQ(DB_Delete_Pupil_From_Activity(2, 8, day(2024, 7, 6)), kTrue16);
    EXPECT_EQ(column("SELECT Results_Date FROM Exam_Results WHERE Results_Pupil_id = 8;"), QStringList({"2024-06-01"}));
    EXPECT_EQ(DB_Delete_Pupil_From_Activity(2, 8, day(2024, 7, 6)), kTrue16);   // gone already: no error
}

// The operations may run within a transaction that the caller has begun, and must not commit it.
// The caller's object is destroyed without a commit, which rolls back the course entry, the
// activity entry and the removed holiday together.
TEST_F(DataopsTest, RegisterChangesRunInTheCallersTransaction)
{
    {
        bx::engine::ScopedTransaction caller(*Main_Workspace);
        ASSERT_EQ(DB_Insert_Pupil_On_Course(3, 1, "Amy Adams Adams"), kTrue16);
        ASSERT_EQ(DB_Insert_Pupil_Into_Activity(2, 1, day(2024, 6, 1)), kTrue16);
        ASSERT_EQ(DB_Delete_Holiday(day(2023, 10, 23)), kTrue16);
        // Still at level 1 after three operations: none has ended the caller's transaction or left
        // one of its own open.
        EXPECT_EQ(Main_Workspace->transactionLevel(), 1);
    }   // rolled back
    EXPECT_EQ(count("Register_Courses WHERE Pupil_id = 1 AND Course_id = 3"), 0);
    EXPECT_EQ(count("Exam_Results WHERE Results_Pupil_id = 1"), 1);
    EXPECT_EQ(count("Holidays WHERE Day_Off = #10/23/2023#"), 1);
}
