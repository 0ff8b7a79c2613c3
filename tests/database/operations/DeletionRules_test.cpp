/*
 * Tests what may be deleted from the school and what goes with it: pupils, families, teachers,
 * courses, activities and terms. A test usually takes a text snapshot of every table, queues the
 * replies to the boxes it expects, runs the deletion, and compares boxes, log and rows. Where a
 * rule applies, DB_Delete_With_Rule first runs the check, which may ask questions and remove
 * dependent rows, and then the callback that deletes the row itself. A refusal, a No or a failure
 * has to bring back everything done so far. The last tests run these operations inside a caller's
 * transaction.
 */
#include "DataopsFixture.h"

#include "engine/Transaction.h"

#include <functional>

using bx::kFalse16;
using bx::kTrue16;
using bx::forms::MsgOk;
using bx::forms::MsgQuestionYesNo;
using bx::forms::ReplyNo;
using bx::forms::ReplyOk;
using bx::forms::ReplyYes;

namespace {

// What a screen's "&Delete" does with its current row: deletes it through
// its own dynaset on the open database.
std::function<void()> deleteRowOf(const QString &table, const QString &criteria)
{
    // The strings are captured by value, because the callback runs after this function has
    // returned.
    return [table, criteria] {
        auto rows = Main_Database->openRecordset(table, bx::engine::RecordsetType::Dynaset);
        rows->findFirst(criteria);
        // A failed ASSERT leaves just this lambda, not the test. It keeps deleteRecord from
        // running without a matching row.
        ASSERT_FALSE(rows->noMatch());
        // Throws a DbException when another row still refers to this one. The tests below rely on
        // that to make the last part of a deletion fail.
        rows->deleteRecord();
    };
}

} // namespace

// ---- DB_Delete_Pupil ----------------------------------------------------------------------

TEST_F(DataopsTest, PupilNamedOnInvoiceLinesIsNotDeleted)
{
    const QString before = everything();
    // Replies are queued before the call, since a box is answered while the operation is still
    // running.
    answer({ReplyOk});
    EXPECT_EQ(DB_Delete_Pupil(1), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    // The count in the text comes from the data: pupil 1 is named on two invoices.
    EXPECT_EQ(box(0).text, "There are 2 invoices that reference this pupil.\r\nPlease delete them manually. \r\n"
                           "Abandoning Deletion");
    EXPECT_EQ(box(0).style, MsgOk);
    EXPECT_EQ(box(0).title, "Bursalix 2.2");
    EXPECT_EQ(everything(), before);
}

TEST_F(DataopsTest, PupilGoesWithRegisterAndActivityRows)
{
    // No reply is queued, so this also shows that a pupil without invoices goes without a
    // question.
    EXPECT_EQ(DB_Delete_Pupil(8), kTrue16);
    EXPECT_EQ(count("Pupils WHERE Pupil_id = 8"), 0);
    EXPECT_EQ(count("Register_Courses WHERE Pupil_id = 8"), 0);
    EXPECT_EQ(count("Exam_Results WHERE Results_Pupil_id = 8"), 0);
    // One of nine pupils has gone, and the rows of the others are untouched.
    EXPECT_EQ(count("Pupils"), 8);
    EXPECT_EQ(count("Register_Courses"), 4);
}

TEST_F(DataopsTest, PupilDeletionFailureIsReportedAndUndone)
{
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (8, 8);");   // names the pupil
    const QString before = everything();
    answer({ReplyOk});
    EXPECT_EQ(DB_Delete_Pupil(8), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    // isReport accepts the bare message or the message followed by a second line with the engine's
    // error.
    EXPECT_TRUE(isReport(box(0), "Unexpected error deleting pupil")) << box(0).text.toStdString();
    EXPECT_TRUE(lastLogLine().endsWith(" : pupil_id = 8 .")) << lastLogLine().toStdString();
    // The pupil row is refused, so any register and activity rows removed along with it must be
    // back.
    EXPECT_EQ(everything(), before);
}

// ---- Check_Family_Deletion ------------------------------------------------------------------

TEST_F(DataopsTest, FamilyWithInvoicesIsRefused)
{
    const QString before = everything();
    answer({ReplyOk});
    // The invoices are found by the check, so the callback that would delete the family is not
    // meant to run.
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Family, 1, deleteRowOf("Families", "Family_id = 1")), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(box(0).text, "There are 2 invoices that reference this Family.\r\nPlease delete these manually.\r\n"
                           "Note that deleting these Invoices will affect your full accounts - the totals Owed and "
                           "Received will change. \r\nUnable to Continue");
    EXPECT_EQ(box(0).style, MsgOk);
    EXPECT_EQ(everything(), before);
}

TEST_F(DataopsTest, FamilyKeepsEveryPupilWhenOneCannotGo)
{
    // Gail can go; Gus is named on the Clarks' invoice. Gail's deletion, done
    // first in its own nested transaction, is undone with the family's.
    const QString before = everything();
    answer({ReplyOk});
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Family, 7, deleteRowOf("Families", "Family_id = 7")), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    // The message is the one for a pupil, not for a family: the family has no invoices of its own,
    // and the refusal comes from the deletion of Gus.
    EXPECT_EQ(box(0).text, "There are 1 invoices that reference this pupil.\r\nPlease delete them manually. \r\n"
                           "Abandoning Deletion");
    EXPECT_EQ(everything(), before);
}

TEST_F(DataopsTest, FamilyWithoutPupilsOrInvoicesIsDeleted)
{
    // Called alone, the check approves but leaves the family row in place. Otherwise the callback
    // in the next line would not find it.
    EXPECT_EQ(Check_Family_Deletion(6), kTrue16);
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Family, 6, deleteRowOf("Families", "Family_id = 6")), kTrue16);
    EXPECT_EQ(count("Families WHERE Family_id = 6"), 0);
}

TEST_F(DataopsTest, FamilyGoesWithItsPupils)
{
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Family, 8, deleteRowOf("Families", "Family_id = 8")), kTrue16);
    EXPECT_EQ(count("Families WHERE Family_id = 8"), 0);
    EXPECT_EQ(count("Pupils WHERE Pupil_Family_Id = 8"), 0);
    EXPECT_EQ(count("Register_Courses WHERE Pupil_id = 8"), 0);
    EXPECT_EQ(count("Exam_Results WHERE Results_Pupil_id = 8"), 0);
    // The family has two pupils, so nine become seven.
    EXPECT_EQ(count("Pupils"), 7);
}

TEST_F(DataopsTest, FamilyRowThatCannotGoKeepsItsPupils)
{
    // A work-table row names the family, so the family row itself is refused
    // after its pupils have gone: the pupils come back with it.
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 8);");
    const QString before = everything();
    // A failure in the callback is not turned into a box and kFalse16. The exception passes
    // through DB_Delete_With_Rule to the caller, after the transaction has been undone.
    EXPECT_THROW(DB_Delete_With_Rule(Deletion_Rule::Family, 8, deleteRowOf("Families", "Family_id = 8")),
                 bx::DbException);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(count("Pupils WHERE Pupil_Family_Id = 8"), 2);
}

// ---- Check_Teacher_Deletion -----------------------------------------------------------------

TEST_F(DataopsTest, TeacherStillNamedIsRefused)
{
    struct Case
    {
        qint32 teacher;
        const char *message;
    };
    // One teacher for each of the three places that can name one. Each message belongs to a
    // different check, so a missing check would show as a wrong text or a deletion.
    const Case cases[] = {
        {1, "This teacher is teaching 1 courses so cannot be deleted."},
        {4, "This teacher is on 2 exams so cannot be deleted."},
        {3, "This teacher is in the results for 1 exams so cannot be deleted."},   // named only in results
    };
    const QString before = everything();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.teacher);
        answer({ReplyOk});
        // Boxes from earlier passes stay in the list, so the new one is found at the count taken
        // before the call.
        const int boxesBefore = boxCount();
        EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Teacher, c.teacher,
                                      deleteRowOf("Teachers", "Teacher_id = " + QString::number(c.teacher))),
                  kFalse16);
        ASSERT_EQ(boxCount(), boxesBefore + 1);
        EXPECT_EQ(box(boxesBefore).text, c.message);
        EXPECT_EQ(box(boxesBefore).style, MsgOk);
    }
    // One comparison after the loop is enough, since a change made by any of the three refusals
    // would still be there.
    EXPECT_EQ(everything(), before);
}

TEST_F(DataopsTest, TeacherNamedNowhereIsDeleted)
{
    // Teacher 2 appears in no course, exam or result, so no reply is needed and four teachers
    // become three.
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Teacher, 2, deleteRowOf("Teachers", "Teacher_id = 2")), kTrue16);
    EXPECT_EQ(count("Teachers WHERE Teacher_id = 2"), 0);
    EXPECT_EQ(count("Teachers"), 3);
}

// ---- Check_Course_Deletion ------------------------------------------------------------------

TEST_F(DataopsTest, CourseWithoutRegisterOrLinesGoesWithoutAQuestion)
{
    // A course can still have cost rows. They are removed without asking, unlike register rows and
    // invoice lines.
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Course, 3, deleteRowOf("Courses", "Course_id = 3")), kTrue16);
    EXPECT_EQ(boxCount(), 0);
    EXPECT_EQ(count("Courses WHERE Course_id = 3"), 0);
    EXPECT_EQ(count("Tmp_CourseCosts WHERE Tmp_Course_id = 3"), 0);
    // The two rows left are those of course 1.
    EXPECT_EQ(count("Tmp_CourseCosts"), 2);
}

TEST_F(DataopsTest, CourseGoesAfterTwoYesAnswers)
{
    // The order of the replies matters: the first question is about the register, the second about
    // the invoices.
    answer({ReplyYes, ReplyYes});
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Course, 1, deleteRowOf("Courses", "Course_id = 1")), kTrue16);
    ASSERT_EQ(boxCount(), 2);
    EXPECT_EQ(box(0).text, "There are 3 pupils left in the register.\r\nAbout to delete them.\r\nContinue ?");
    EXPECT_EQ(box(0).style, MsgQuestionYesNo);
    EXPECT_EQ(box(1).text, "There are 3 invoices that reference this course.\r\nAbout to re-name them. The detail "
                           "of the course will no-longer be available on the invoices.\r\nContinue ?");
    EXPECT_EQ(box(1).style, MsgQuestionYesNo);
    // The course row goes last, once the register and cost rows are gone and the invoice lines no
    // longer refer to it.
    EXPECT_EQ(count("Courses WHERE Course_id = 1"), 0);
    EXPECT_EQ(count("Register_Courses WHERE Course_id = 1"), 0);
    EXPECT_EQ(count("Tmp_CourseCosts WHERE Tmp_Course_id = 1"), 0);
    // The lines keep their text and amount, as line type 7 without a course.
    EXPECT_EQ(column("SELECT Inv_Line_Inv_id, Inv_Line_Type, Inv_Line_Course_id, Amount, Description "
                     "FROM Invoice_Lines WHERE Inv_Line_Inv_id IN (1, 2, 4) ORDER BY Inv_Line_Inv_id;"),
              QStringList({"1:7:Null:100:Amy's Ballet", "2:7:Null:100:Ben's Ballet", "4:7:Null:100:Dan's Ballet"}));
}

TEST_F(DataopsTest, CourseAnswerNoLeavesEverything)
{
    const QString before = everything();
    // The first pass says No to the register question, the second says Yes there and No to the
    // invoices, when the register rows have already been deleted.
    for (const auto &replies : {std::vector<int>{ReplyNo}, std::vector<int>{ReplyYes, ReplyNo}}) {
        SCOPED_TRACE(replies.size());
        // Queued one by one because the number of replies differs between the passes.
        for (const int reply : replies)
            messages->answer(reply);
        // The second pass works on the same course, which is possible because the first has left
        // it whole.
        EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Course, 1, deleteRowOf("Courses", "Course_id = 1")), kFalse16);
        // The cost rows, deleted first in the same transaction, are back too.
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(DataopsTest, CourseRowThatCannotGoKeepsRegisterCostsAndLines)
{
    // The work-table row names course 1, so the course itself cannot be deleted although the check
    // succeeds.
    execute("INSERT INTO Tmp_Courses (Tmp_Course_id) VALUES (1);");
    const QString before = everything();
    answer({ReplyYes, ReplyYes});
    // Both answers are Yes, so the register, the costs and the invoice lines have been changed by
    // the time the callback throws.
    EXPECT_THROW(DB_Delete_With_Rule(Deletion_Rule::Course, 1, deleteRowOf("Courses", "Course_id = 1")), bx::DbException);
    EXPECT_EQ(everything(), before);
}

TEST_F(DataopsTest, CourseRegisterRowsSkippedAreAMismatch)
{
    // One register row that the deletion skips: fewer rows affected than counted.
    sqlite("CREATE TRIGGER keep_ben BEFORE DELETE ON Register_Courses WHEN old.Pupil_id = 2 "
           "BEGIN SELECT RAISE(IGNORE); END;");
    const QString before = everything();
    // Yes answers the register question and OK the error report. The invoice question is not
    // reached.
    answer({ReplyYes, ReplyOk});
    EXPECT_EQ(Check_Course_Deletion(1), kFalse16);
    ASSERT_EQ(boxCount(), 2);
    EXPECT_TRUE(isReport(box(1), "Unexpected error deleting pupils from Course"));
    // Three rows were counted and two deleted, because the trigger silently keeps pupil 2. SQLite
    // reports no error for that, so comparing the two counts is what finds it.
    EXPECT_TRUE(lastLogLine().endsWith(" : Check_Course_Deletion pupil count = 3 records affected = 2 ."))
        << lastLogLine().toStdString();
    // The two rows that did go must be back as well.
    EXPECT_EQ(everything(), before);
}

TEST_F(DataopsTest, CourseCostRowsThatCannotGoFailTheCheck)
{
    // The cost rows go with fail-on-error: one that cannot go stops the check.
    sqlite("CREATE TRIGGER keep_cost BEFORE DELETE ON Tmp_CourseCosts WHEN old.Tmp_Term_id = 4 "
           "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    const QString before = everything();
    // One reply is enough, because the cost rows are deleted before the first question is asked.
    answer({ReplyOk});
    // Unlike the skipped row in the test above, an aborting trigger makes the statement itself
    // fail, so no count is needed to notice it.
    EXPECT_EQ(Check_Course_Deletion(1), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_TRUE(isReport(box(0), "Unexpected error deleting Course"));
    // The log names the part of the check that failed, while the box gives just a general message.
    EXPECT_TRUE(lastLogLine().endsWith(" : Check_Course_Deletion - Delete Course from Costs ."))
        << lastLogLine().toStdString();
    EXPECT_EQ(everything(), before);
}

// ---- Check_Exam_Deletion --------------------------------------------------------------------

TEST_F(DataopsTest, ActivityGoesAfterTwoYesAnswers)
{
    // Same order as for a course: first the pupils in the register or results, then the invoices.
    answer({ReplyYes, ReplyYes});
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Exam, 1, deleteRowOf("Exams", "Exam_id = 1")), kTrue16);
    ASSERT_EQ(boxCount(), 2);
    EXPECT_EQ(box(0).text, "There are 1 pupils left in the register or results.\r\nAbout to delete them.\r\nContinue ?");
    EXPECT_EQ(box(1).text, "There are 1 invoices that reference this activity.\r\nAbout to re-name them. The detail "
                           "of the activity will no-longer be available on the invoices.\r\nContinue ?");
    EXPECT_EQ(count("Exams WHERE Exam_id = 1"), 0);
    EXPECT_EQ(count("Exam_Results WHERE Results_Exam_id = 1"), 0);
    // The invoice line stays with its amount of 25, as type 7 and without the activity, so the
    // invoice total does not change.
    EXPECT_EQ(column("SELECT Inv_Line_Type, Inv_Line_Exam_id, Amount FROM Invoice_Lines WHERE Inv_Line_Inv_id = 9;"),
              QStringList({"7:Null:25"}));
}

TEST_F(DataopsTest, ActivityWithNothingOnItGoesWithoutAQuestion)
{
    // Exam 3 has neither results nor invoice lines, so both questions are passed over.
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Exam, 3, deleteRowOf("Exams", "Exam_id = 3")), kTrue16);
    EXPECT_EQ(boxCount(), 0);
    EXPECT_EQ(count("Exams"), 2);
}

TEST_F(DataopsTest, ActivityAnswerNoOrARowThatCannotGoLeavesEverything)
{
    const QString before = everything();
    // The No comes after the results have been deleted, so they have to return.
    answer({ReplyYes, ReplyNo});
    EXPECT_EQ(DB_Delete_With_Rule(Deletion_Rule::Exam, 1, deleteRowOf("Exams", "Exam_id = 1")), kFalse16);
    EXPECT_EQ(everything(), before);

    execute("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (1, #06/01/2024#);");
    // A second snapshot is needed because the row just inserted is part of what must survive.
    const QString named = everything();
    answer({ReplyYes, ReplyYes});
    // Both questions are answered Yes, but the work-table row still names the activity. The
    // callback throws, and the results and invoice lines are restored.
    EXPECT_THROW(DB_Delete_With_Rule(Deletion_Rule::Exam, 1, deleteRowOf("Exams", "Exam_id = 1")), bx::DbException);
    EXPECT_EQ(everything(), named);
}

TEST_F(DataopsTest, ActivityLinesSkippedAreAMismatch)
{
    // The trigger skips every update of an invoice line, so the statement succeeds without
    // changing a row.
    sqlite("CREATE TRIGGER keep_line BEFORE UPDATE ON Invoice_Lines BEGIN SELECT RAISE(IGNORE); END;");
    const QString before = everything();
    // Two questions and then the report: the mismatch appears after both have been answered.
    answer({ReplyYes, ReplyYes, ReplyOk});
    EXPECT_EQ(Check_Exam_Deletion(1), kFalse16);
    ASSERT_EQ(boxCount(), 3);
    EXPECT_TRUE(isReport(box(2), "Unexpected error deleting activity from Invoices"));
    // One line was counted and none changed. Without this comparison the activity would be deleted
    // while an invoice still refers to it.
    EXPECT_TRUE(lastLogLine().endsWith(" : Check_Exam_Deletion activity count = 1 records affected = 0 ."))
        << lastLogLine().toStdString();
    EXPECT_EQ(everything(), before);
}

// ---- DB_Delete_Term and DB_Tidy_Holidays ------------------------------------------------------

TEST_F(DataopsTest, TermWithInvoicesIsRefused)
{
    const QString before = everything();
    answer({ReplyOk});
    // Invoices stop a term outright. There is no question and no renaming of lines as there is for
    // courses and activities.
    EXPECT_EQ(DB_Delete_Term(1), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(box(0).text, "There are 5 invoices that reference this term.\r\nSo the term cannot be deleted.");
    EXPECT_EQ(box(0).style, MsgOk);
    EXPECT_EQ(everything(), before);
}

TEST_F(DataopsTest, TermGoesWithLessonsCostsAndEarlierHolidays)
{
    // Removing a term also tidies the holidays, because the start of the earliest term may have
    // moved.
    EXPECT_EQ(DB_Delete_Term(4), kTrue16);
    EXPECT_EQ(count("Term_Dates WHERE Term_Id = 4"), 0);
    EXPECT_EQ(count("Number_Lessons WHERE Term_Id = 4"), 0);
    EXPECT_EQ(count("Tmp_CourseCosts WHERE Tmp_Term_id = 4"), 0);
    EXPECT_EQ(count("Number_Lessons"), 1);
    // The earliest term left starts on 4 September 2023 (09/04, not 9 April):
    // the holidays before it go, the one on that day stays.
    EXPECT_EQ(column("SELECT Day_Off FROM Holidays ORDER BY Day_Off;"),
              QStringList({"2023-09-04", "2023-10-23", "2024-02-12"}));
}

TEST_F(DataopsTest, DeletingTheOnlyTermLeavesNoHoliday)
{
    qint32 deleted = 0;
    // A term with invoices is refused, so these have to go before the terms can be deleted.
    ASSERT_EQ(DB_Delete_All_Invoices(deleted), kTrue16);
    // Term 2 is left until last, so that its start decides which holidays remain in between.
    for (const qint32 term : {4, 1, 3})
        ASSERT_EQ(DB_Delete_Term(term), kTrue16) << term;
    // The holidays of September and October 2023 lie before term 2 begins and are gone. The one on
    // 12 February 2024 does not, and stays.
    EXPECT_EQ(column("SELECT Day_Off FROM Holidays;"), QStringList({"2024-02-12"}));
    EXPECT_EQ(DB_Delete_Term(2), kTrue16);
    // With no term left there is no earliest start to compare with, and the last holiday goes too.
    EXPECT_EQ(count("Holidays"), 0);
}

TEST_F(DataopsTest, TermThatCannotGoIsReportedAndUndone)
{
    // A work-table row names term 4, so the row in Term_Dates cannot be deleted.
    execute("INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (4);");
    const QString before = everything();
    answer({ReplyOk});
    // Unlike a failing callback under DB_Delete_With_Rule, this failure is caught inside: the
    // caller gets a box and kFalse16, not an exception.
    EXPECT_EQ(DB_Delete_Term(4), kFalse16);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_TRUE(isReport(box(0), "Unexpected error deleting Term Dates"));
    // The log line ends with the statement that failed, which shows how far the deletion had come.
    EXPECT_TRUE(lastLogLine().endsWith(" : SQl = Delete * from Term_Dates WHERE Term_id = 4; ."))
        << lastLogLine().toStdString();
    EXPECT_EQ(everything(), before);
}

// ---- Nesting ------------------------------------------------------------------------------

TEST_F(DataopsTest, InnerOperationsEndOnlyTheirOwnLevel)
{
    // Opens level 1. The operations below nest inside it and must come back to exactly this level.
    bx::engine::ScopedTransaction caller(*Main_Workspace);
    // This holiday stands for the caller's own work, by which the later checks tell an inner
    // rollback from one that went too far.
    ASSERT_EQ(DB_Insert_Holiday(day(2024, 3, 1)), kTrue16);

    // A refusal and a No answer undo the inner work only; the caller's is still there.
    answer({ReplyOk, ReplyNo});
    // Refused because of the invoices, using the first reply.
    EXPECT_EQ(DB_Delete_Pupil(1), kFalse16);
    // The No to the register question comes after the cost rows have been deleted, so this check
    // has something to undo.
    EXPECT_EQ(Check_Course_Deletion(1), kFalse16);
    // A level too low would mean that an inner operation had ended the caller's transaction, one
    // too high that it had left its own open.
    EXPECT_EQ(Main_Workspace->transactionLevel(), 1);
    EXPECT_EQ(count("Holidays WHERE Day_Off = #03/01/2024#"), 1);
    // Both cost rows of course 1 are back, while the holiday of the caller is still there.
    EXPECT_EQ(count("Tmp_CourseCosts WHERE Tmp_Course_id = 1"), 2);

    // An inner commit is final only with the caller's: the caller's rollback undoes it.
    EXPECT_EQ(DB_Delete_Pupil(8), kTrue16);
    EXPECT_EQ(Main_Workspace->transactionLevel(), 1);
    // Takes back the holiday and also the pupil, whose deletion had already reported success.
    caller.rollback();
    EXPECT_EQ(count("Pupils WHERE Pupil_id = 8"), 1);
    EXPECT_EQ(count("Holidays WHERE Day_Off = #03/01/2024#"), 0);
}

TEST_F(DataopsTest, InnerFailureLeavesTheCallersWorkToCommit)
{
    // Inserted outside the caller's transaction, so it stays whatever happens below.
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (8, 8);");
    {
        // The inner block makes sure the caller's transaction has ended before the counts are
        // taken.
        bx::engine::ScopedTransaction caller(*Main_Workspace);
        ASSERT_EQ(DB_Insert_Holiday(day(2024, 3, 1)), kTrue16);
        answer({ReplyOk});
        EXPECT_EQ(DB_Delete_Pupil(8), kFalse16);   // fails on the work-table row
        // The failed deletion has closed its own level, so the commit below ends the caller's.
        EXPECT_EQ(Main_Workspace->transactionLevel(), 1);
        caller.commit();
    }
    // The caller's holiday is kept although an operation inside the transaction failed.
    EXPECT_EQ(count("Holidays WHERE Day_Off = #03/01/2024#"), 1);
    EXPECT_EQ(count("Pupils WHERE Pupil_id = 8"), 1);
    // The register row shows that the inner work was undone before the commit, and that the commit
    // did not make half a deletion permanent.
    EXPECT_EQ(count("Register_Courses WHERE Pupil_id = 8"), 1);
}
