/*
 * Checks the counting, work-table and deletion operations for invoices against the fixture's
 * database. A deletion test puts its choice into the Tmp_ tables, and for a narrowed choice into
 * Selection_Criteria as well, then calls an operation that returns a 16-bit flag and reports the
 * number deleted through its argument. What survives is read back with SQL, or as a snapshot from
 * everything() where nothing may change. Where a message box is expected, its reply is queued with
 * answer() before the call, and the box and the log line are examined afterwards.
 */
#include "DataopsFixture.h"

#include "engine/QueryDef.h"

using bx::kFalse16;
using bx::kTrue16;
using bx::forms::MsgStop;
using bx::forms::ReplyOk;

// The fixture's invoices: 1 paid (Adams), 2 part-paid (Brown), 3 and 11
// unpaid (Clark), 4 and 5 settled between them (Dixon: 100 unpaid, 50 paid
// 150), 6, 7 and 8 the same as Dixon's plus a deposit of 30 on an invoice
// without lines (Evans, in credit), 9 and 10 activity-date invoices.
class InvoiceDeletionTest : public DataopsTest
{
protected:
    // Sorted, because the lists are compared position by position with what numbers() builds.
    static QStringList invoices() { return column("SELECT Invoice_id FROM Invoices ORDER BY Invoice_id;"); }
    // Turns invoice or family numbers into the text form that column() returns, so that both sides
    // of a comparison are string lists.
    static QStringList numbers(std::initializer_list<int> values)
    {
        QStringList list;
        for (const int value : values)
            list << QString::number(value);
        return list;
    }
    // Lines and receipts of deleted invoices go with them; the others' stay.
    static void expectNoOrphans()
    {
        // With Invoices empty the inner list is empty and NOT IN holds for any line, so lines left
        // over after a complete deletion would still be counted here.
        EXPECT_EQ(count("Invoice_Lines WHERE Inv_Line_Inv_id NOT IN (SELECT Invoice_id FROM Invoices)"), 0);
        EXPECT_EQ(count("Receipts WHERE Receipt_Invoice_id NOT IN (SELECT Invoice_id FROM Invoices)"), 0);
    }
};

// ---- Counts -------------------------------------------------------------------------------

TEST_F(DataopsTest, TermInvoiceCounts)
{
    EXPECT_EQ(DB_Term_Invoice_Count(1), 5);
    EXPECT_EQ(DB_Term_Invoice_Count(2), 3);
    // Ids that match no invoice give 0, which stays distinct from the -1 of a count that failed.
    EXPECT_EQ(DB_Term_Invoice_Count(3), 0);
    EXPECT_EQ(DB_Term_Invoice_Count(0), 0);
}

// The count is of matching pairs, an invoice with a work-table row of its date, and not of
// different invoices. Two invoices against two rows of 1 June 2024 therefore give 2 x 2 = 4.
TEST_F(DataopsTest, ActivityInvoiceCountCountsEveryWorkTableRowOfTheDate)
{
    EXPECT_EQ(DB_Activity_Invoice_Count(), 0);
    execute("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (1, #06/01/2024#);");
    EXPECT_EQ(DB_Activity_Invoice_Count(), 2);   // invoices 9 and 10
    // A second row with the same date doubles the result; the row without a date below adds
    // nothing to it.
    execute("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (2, #06/01/2024#);");
    execute("INSERT INTO Tmp_Activities (Tmp_Activity_id) VALUES (3);");   // no date: matches nothing
    EXPECT_EQ(DB_Activity_Invoice_Count(), 4);
}

TEST_F(DataopsTest, CountThatFailsIsMinusOne)
{
    // Removing the table makes the counting query itself fail, which is a different case from a
    // table without rows.
    execute("DROP TABLE Tmp_Activities;");
    answer({ReplyOk});
    EXPECT_EQ(DB_Activity_Invoice_Count(), -1);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_TRUE(isReport(box(0), "Unexpected error Counting Activity Invoices")) << box(0).text.toStdString();
    EXPECT_TRUE(lastLogLine().endsWith(" : Unexpected error Counting Activity Invoices .")) << lastLogLine().toStdString();
}

// ---- Work tables --------------------------------------------------------------------------

TEST_F(DataopsTest, ClearTempTablesEmptiesAllSix)
{
    execute("INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (1);");
    execute("INSERT INTO Tmp_Courses (Tmp_Course_id) VALUES (1);");
    execute("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (1, #06/01/2024#);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 1);");
    execute("INSERT INTO Tmp_Invoices (Tmp_Invoice_id) VALUES (1);");
    EXPECT_EQ(DB_Clear_Temp_Tables(), kTrue16);
    for (const char *table : {"Tmp_Terms", "Tmp_Courses", "Tmp_Activities", "Tmp_Pupils", "Tmp_Invoices",
                              "Tmp_CourseCosts"})
        EXPECT_EQ(count(table), 0) << table;
}

// The work table is rebuilt from Changed_Pupils on each call rather than added to. The list holds
// only pupil ids; the family id in a row comes from the pupil's own record, so an id without a
// record gives no row.
TEST_F(DataopsTest, ChangedPupilsFillThePupilsWorkTable)
{
    // A row left from earlier use, for a pupil who is not in the list. It has to be gone after the
    // call.
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (9, 8);");
    Changed_Pupils.append(4);
    Changed_Pupils.append(99);   // deleted since it was listed: adds no row
    Changed_Pupils.append(1);
    EXPECT_EQ(DB_Setup_Changed_Pupils(), kTrue16);
    // column() joins the fields of a row with a colon, so "4:4" is pupil 4 of family 4. The order
    // is by pupil id, not the order 4, 99, 1 in which the list was filled.
    EXPECT_EQ(column("SELECT Tmp_Pupil_id, Tmp_Family_id FROM Tmp_Pupils ORDER BY Tmp_Pupil_id;"),
              QStringList({"1:1", "4:4"}));

    // With no pupil listed the call still succeeds and still empties the table, so the two rows of
    // the first call cannot be taken for a current choice.
    Glob_Clear_Changed_Pupils();   // only the spare slot
    EXPECT_EQ(DB_Setup_Changed_Pupils(), kTrue16);
    EXPECT_EQ(count("Tmp_Pupils"), 0);
}

// ---- All invoices -------------------------------------------------------------------------

TEST_F(InvoiceDeletionTest, AllInvoicesGoWithTheirLinesAndReceipts)
{
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 1);");
    // No deletion can report -5. Starting from it shows whether an operation wrote its count, even
    // when the count is 0.
    qint32 deleted = -5;
    EXPECT_EQ(DB_Delete_All_Invoices(deleted), kTrue16);
    EXPECT_EQ(deleted, 11);
    EXPECT_EQ(count("Invoices") + count("Invoice_Lines") + count("Receipts"), 0);
    EXPECT_EQ(count("Tmp_Pupils"), 1);   // the work tables are not touched
}

// The row in Tmp_Invoices that names invoice 3 keeps that invoice from being deleted, so the
// statement on Invoices fails. The lines, the receipts and the work table must then be as they
// were, which the comparison of the two snapshots proves.
TEST_F(InvoiceDeletionTest, AllInvoicesFailOnAListedInvoiceAndKeepEverything)
{
    execute("INSERT INTO Tmp_Invoices (Tmp_Invoice_id) VALUES (3);");
    const QString before = everything();
    qint32 deleted = -5;
    answer({ReplyOk});
    EXPECT_EQ(DB_Delete_All_Invoices(deleted), kFalse16);
    // A failed deletion leaves the caller's variable alone; a caller must look at the returned
    // flag before using the count.
    EXPECT_EQ(deleted, -5);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_TRUE(isReport(box(0), "Unexpected error deleting All Invoices and Receipts")) << box(0).text.toStdString();
    // The log names the statement that failed, so this also shows that the failure came at
    // Invoices itself.
    EXPECT_TRUE(lastLogLine().endsWith(" : SQl = Delete * from Invoices; .")) << lastLogLine().toStdString();
    EXPECT_EQ(everything(), before);
}

// ---- Paid and settled ---------------------------------------------------------------------

TEST_F(InvoiceDeletionTest, PaidInvoicesAreTheExactlyPaidOnes)
{
    qint32 deleted = -5;
    // An invoice is judged on its own lines and receipts here. Invoices 4 and 5 balance as a pair,
    // 100 + 50 against 150, but 4 has nothing paid and 5 has 100 too much, so both stay and only
    // invoice 1 goes.
    EXPECT_EQ(DB_Delete_Paid_Invoices(deleted), kTrue16);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(invoices(), numbers({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // The work table is left without rows, so a later operation does not find this deletion's
    // invoices in it.
    EXPECT_EQ(count("Tmp_Invoices"), 0);
    expectNoOrphans();

    // None left: nothing deleted, a deleted of 0.
    deleted = -5;
    EXPECT_EQ(DB_Delete_Paid_Invoices(deleted), kTrue16);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(count("Invoices"), 10);
}

// Settlement is judged on the whole family. Dixon has 100 + 50 billed and 150 received, a balance
// of 0, so invoices 4 and 5 both go. Evans has the same and 30 more received, 150 - 180 = -30, and
// loses nothing.
TEST_F(InvoiceDeletionTest, SettledFamiliesLoseAllTheirInvoicesButFamiliesInCreditKeepThem)
{
    // The stored query lists the Evans as well: their two invoices with lines
    // balance, but the deposit on an invoice without lines leaves them 30 in credit.
    EXPECT_EQ(column("SELECT Family_id FROM Qry_Select_Invoices_Balance_Zero ORDER BY Family_id;"),
              numbers({4, 5}));
    qint32 deleted = -5;
    EXPECT_EQ(DB_Delete_Settled_Family_Invoices(deleted), kTrue16);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(invoices(), numbers({1, 2, 3, 6, 7, 8, 9, 10, 11}));
    // Both receipts of the Evans are still there, the deposit among them; removing either would
    // change the credit they are owed.
    EXPECT_EQ(count("Receipts WHERE Receipt_Invoice_id IN (6, 7, 8)"), 2);
    EXPECT_EQ(count("Tmp_Invoices"), 0);
    expectNoOrphans();
}

// The two deletions run one after the other on the same data, each with its own count: 1 paid
// invoice and then the 2 of the settled family make 3. The second must cope with what the first
// has already removed.
TEST_F(InvoiceDeletionTest, AllPaidButtonRunsPaidThenSettled)
{
    qint32 paid = 0;
    qint32 settled = 0;
    EXPECT_EQ(DB_Delete_Paid_Invoices(paid), kTrue16);
    EXPECT_EQ(DB_Delete_Settled_Family_Invoices(settled), kTrue16);
    EXPECT_EQ(paid + settled, 3);
    // Part-paid, unpaid and in-credit invoices stay.
    EXPECT_EQ(invoices(), numbers({2, 3, 6, 7, 8, 9, 10, 11}));
    expectNoOrphans();
}

TEST_F(InvoiceDeletionTest, FailureInsideTheListedDeletionUndoesEverythingAndKeepsTheCount)
{
    // The trigger makes SQLite refuse the delete on Invoices while leaving other tables deletable.
    // It is created before the snapshot, so it cannot itself show up as a difference.
    sqlite("CREATE TRIGGER keep_invoices BEFORE DELETE ON Invoices BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    const QString before = everything();
    qint32 deleted = -5;
    answer({ReplyOk});
    EXPECT_EQ(DB_Delete_Paid_Invoices(deleted), kFalse16);
    EXPECT_EQ(deleted, -5);
    ASSERT_EQ(boxCount(), 1);   // one report: the caller rolls back without a second
    EXPECT_TRUE(isReport(box(0), "Unexpected error deleting Invoices")) << box(0).text.toStdString();
    // The statement lists the chosen ids literally; only invoice 1 is exactly paid, hence IN (1).
    EXPECT_TRUE(lastLogLine().endsWith(" : SQl = DELETE * FROM Invoices  WHERE Invoices.Invoice_id IN (1); ."))
        << lastLogLine().toStdString();
    EXPECT_EQ(everything(), before);
}

// Guards against a limit on the length of the id list in one deletion. Ids 1001 to 2234 are 1,234
// invoices, and with the fixture's paid invoice 1 the count must be 1,235, leaving 10 of the
// original 11.
TEST_F(InvoiceDeletionTest, ListedDeletionTakesAnyNumberOfInvoices)
{
    // 1,234 more paid invoices for the Fosters, each of one line of 10 and a receipt of 10.
    {
        // One transaction around all the inserts. Leaving the block before the commit would roll
        // them back, and the block ends before the deletion so that the deletion does not run
        // inside it.
        bx::engine::ScopedTransaction bulk(*Main_Workspace);
        // Prepared once and run with a new p_id for each invoice; 6 is the family number of the
        // Fosters.
        bx::engine::QueryDef add = Main_Database->createQueryDef(
            "Test_Add_Invoice", "PARAMETERS p_id LONG; INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, "
                                "Invoice_Reason) VALUES (p_id, 6, \"Bulk \" & p_id);");
        for (int id = 1001; id <= 2234; ++id) {
            add.setParameter("p_id", id);
            add.execute(bx::engine::option::FailOnError);
        }
        // The condition on ids above 1000 keeps these lines, and the receipts below, away from the
        // fixture's invoices 1 to 11. A line of 10 against a receipt of 10 makes each new invoice
        // exactly paid.
        execute("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Amount) SELECT Invoice_id, 10 FROM Invoices "
             "WHERE Invoice_id > 1000;");
        execute("INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Amount) SELECT Invoice_id, 10 FROM Invoices "
             "WHERE Invoice_id > 1000;");
        bulk.commit();
    }
    qint32 deleted = 0;
    EXPECT_EQ(DB_Delete_Paid_Invoices(deleted), kTrue16);
    EXPECT_EQ(deleted, 1235);
    EXPECT_EQ(count("Invoices"), 10);
    expectNoOrphans();
}

// ---- Selected by term or activity date -----------------------------------------------------

TEST_F(InvoiceDeletionTest, SelectedByTermForTheChosenFamilies)
{
    // An invoice is chosen when its term is in Tmp_Terms and its family is in Tmp_Pupils. Families
    // 3 and 4 have invoices 3, 4, 5 and 11, but only 3 and 4 belong to term 1.
    execute("INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (1);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (3, 3);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (4, 4);");
    qint32 deleted = -5;
    // A first argument of kTrue16 selects by term, kFalse16 by activity date.
    EXPECT_EQ(DB_Delete_Selected_Invoices(kTrue16, deleted), kTrue16);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(invoices(), numbers({1, 2, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(count("Tmp_Invoices"), 0);
    expectNoOrphans();
}

TEST_F(InvoiceDeletionTest, SelectedByTermNarrowedToTheChosenCourses)
{
    execute("INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (1);");
    execute("INSERT INTO Tmp_Courses (Tmp_Course_id) VALUES (1);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (3, 3);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (4, 4);");
    // The chosen course is given both in the work table and in the selection criteria. The terms
    // and pupils are those of the test above, so the fall from 2 deleted invoices to 1 is due to
    // the course alone.
    Selection_Criteria.Sel_Courses.append(1);
    qint32 deleted = -5;
    EXPECT_EQ(DB_Delete_Selected_Invoices(kTrue16, deleted), kTrue16);
    EXPECT_EQ(deleted, 1);   // Dixon's invoice has a Ballet line, Clark's has none
    EXPECT_EQ(invoices(), numbers({1, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
}

// The two rows for 1 June 2024 would make DB_Activity_Invoice_Count return 4, but a deletion
// reports invoices and not pairs, so the result is 2.
TEST_F(InvoiceDeletionTest, SelectedByActivityDate)
{
    execute("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (1, #06/01/2024#);");
    execute("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (2, #06/01/2024#);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 1);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (2, 2);");
    qint32 deleted = -5;
    EXPECT_EQ(DB_Delete_Selected_Invoices(kFalse16, deleted), kTrue16);
    EXPECT_EQ(deleted, 2);   // each invoice once, though two work-table rows hold its date
    EXPECT_EQ(invoices(), numbers({1, 2, 3, 4, 5, 6, 7, 8, 11}));
    expectNoOrphans();
}

TEST_F(InvoiceDeletionTest, SelectedByActivityDateNarrowedToTheChosenActivities)
{
    execute("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (1, #06/01/2024#);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 1);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (2, 2);");
    // Without this entry the date alone would decide and invoice 10 would go as well, since it has
    // the same date as invoice 9.
    Selection_Criteria.Sel_Activities.append(1);
    qint32 deleted = -5;
    EXPECT_EQ(DB_Delete_Selected_Invoices(kFalse16, deleted), kTrue16);
    EXPECT_EQ(deleted, 1);   // the Browns' invoice is for the show only
    EXPECT_EQ(invoices(), numbers({1, 2, 3, 4, 5, 6, 7, 8, 10, 11}));
}

// Choosing nothing is a success with a count of 0, not a failure. That differs from a refusal,
// which returns kFalse16 and leaves the count unwritten.
TEST_F(InvoiceDeletionTest, SelectedDeletionThatChoosesNothing)
{
    execute("INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (3);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 1);");
    const QString before = everything();
    qint32 deleted = -5;
    EXPECT_EQ(DB_Delete_Selected_Invoices(kTrue16, deleted), kTrue16);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(everything(), before);
}

// One receipt among the chosen invoices is enough to refuse the whole deletion; the invoices
// without receipts are not deleted on their own.
TEST_F(InvoiceDeletionTest, SelectedDeletionStopsAtAnyReceipt)
{
    execute("INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (1);");
    execute("INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (2);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (2, 2);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (3, 3);");
    execute("INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (4, 4);");
    // The snapshot includes this row, so a refusal must also put back the earlier contents of the
    // work table and not leave the new choice in it.
    execute("INSERT INTO Tmp_Invoices (Tmp_Invoice_id) VALUES (9);");   // what the table held before
    const QString before = everything();
    qint32 deleted = -5;
    answer({ReplyOk});
    EXPECT_EQ(DB_Delete_Selected_Invoices(kTrue16, deleted), kFalse16);
    EXPECT_EQ(deleted, -5);
    ASSERT_EQ(boxCount(), 1);
    // Invoices 2, 3, 4, 5 and 11 chosen: one receipt on 2, two on 5.
    EXPECT_EQ(box(0).text, "Cannot delete the Invoices because there are 3 receipts for them");
    // A refusal has its own wording and the stop style, unlike the "Unexpected error" report of a
    // statement that fails.
    EXPECT_EQ(box(0).style, MsgStop);
    EXPECT_EQ(everything(), before);
}
