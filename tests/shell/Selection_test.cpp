/*
 * Checks the shared selection lists and the list of changed pupils. A list starts at index 1 and
 * ends in a spare slot holding 0, so three chosen ids give an upper bound of 4. The fixture resets
 * this shared state before each test.
 */
#include "ShellFixture.h"

TEST_F(ShellTest, ResetLeavesOneSpareSlotEverywhereAndNoHandOver)
{
    Selection_Criteria.Sel_Terms.append(4);
    Selection_Criteria.Sel_Pupils.append(9);
    Selection_Criteria.Sel_Activity_Dates.append(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC));
    Selection_Criteria.Sel_Invoice_id = 12;
    Selection_Criteria.Sel_Family_id = 3;
    Run_Flags.Store_Changed_Pupils = -1;
    Glob_Add_Changed_Pupil(5);

    Glob_Reset_Selection();
    for (const auto *list : {&Selection_Criteria.Sel_Terms, &Selection_Criteria.Sel_Courses,
                             &Selection_Criteria.Sel_Pupils, &Selection_Criteria.Sel_Activities, &Changed_Pupils}) {
        EXPECT_EQ(list->lowerBound(), 1);
        EXPECT_EQ(list->upperBound(), 1);
        EXPECT_EQ((*list)[1], 0);
        EXPECT_TRUE(list->nothingChosen());
    }
    const auto &dates = Selection_Criteria.Sel_Activity_Dates;
    EXPECT_EQ(dates.upperBound(), 1);
    // The spare of the date list is this fixed date at midnight UTC; it plays the part of the 0 in
    // the id lists, and chosen() leaves it out.
    EXPECT_EQ(dates[1], QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC));
    EXPECT_TRUE(dates.chosen().isEmpty());
    EXPECT_EQ(Selection_Criteria.Sel_Invoice_id, -1);
    EXPECT_EQ(Selection_Criteria.Sel_Family_id, -1);
    EXPECT_EQ(Selection_Criteria.Current_Screen, nullptr);
    EXPECT_EQ(Run_Flags.Store_Changed_Pupils, 0);
}

TEST_F(ShellTest, ChangedPupilsAreAddedOnceAndOnlyWhileCollecting)
{
    Glob_Add_Changed_Pupil(7);                 // collecting is off
    EXPECT_EQ(Changed_Pupils.upperBound(), 1);

    Run_Flags.Store_Changed_Pupils = -1;
    // The second 7 is a duplicate and 0 is the value of the spare, so neither is added: five calls
    // leave three ids and the spare.
    for (qint32 id : {7, 3, 7, 0, 11})
        Glob_Add_Changed_Pupil(id);
    ASSERT_EQ(Changed_Pupils.upperBound(), 4);
    EXPECT_EQ(Changed_Pupils[1], 7);
    EXPECT_EQ(Changed_Pupils[2], 3);
    EXPECT_EQ(Changed_Pupils[3], 11);
    EXPECT_EQ(Changed_Pupils[4], 0);           // the spare
    EXPECT_EQ(Changed_Pupils.chosen(), (QList<qint32>{7, 3, 11}));

    Run_Flags.Store_Changed_Pupils = 0;        // switching off keeps the list
    Glob_Add_Changed_Pupil(20);
    EXPECT_EQ(Changed_Pupils.upperBound(), 4);
    Glob_Clear_Changed_Pupils();
    EXPECT_EQ(Changed_Pupils.upperBound(), 1);
    EXPECT_TRUE(messages->boxes().empty());
}

TEST_F(ShellTest, ChangedPupilsStopAtTheSixteenBitBound)
{
    Run_Flags.Store_Changed_Pupils = -1;
    // The list starts at bound 1, so 32766 appends bring it to 32767, the largest signed 16-bit
    // value. One more pupil would need 32768; the add reports an overflow and leaves the list as
    // it was.
    for (qint32 id = 1; id < 32767; ++id)
        Changed_Pupils.append(id);
    ASSERT_EQ(Changed_Pupils.upperBound(), 32767);
    messages->answer(bx::forms::ReplyOk);
    Glob_Add_Changed_Pupil(99999);
    EXPECT_EQ(Changed_Pupils.upperBound(), 32767);
    ASSERT_EQ(messages->boxes().size(), 1u);
    EXPECT_EQ(messages->boxes()[0].text, QStringLiteral("Unexpected error \r\n6 : Overflow"));
    EXPECT_EQ(logLines(), QStringList{"globals    : 6 : Overflow : Unexpected error  : Glob_Add_Changed_Pupil ."});
}
