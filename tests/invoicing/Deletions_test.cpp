// The four bulk deletions of the automated-invoicing screen and their status texts.
#include "InvoicingFixture.h"

#include "billing/invoicing/AutoInvoice.h"

using namespace invoicingtest;

namespace {

// Clicks the deletion buttons of a real automated-invoicing screen against a small database and
// checks the questions asked, the status text and the rows left behind. SetUp gives three families
// one invoice each, in three different states of payment, and the tests then vary the data, the
// chosen criteria or the queued replies. Replies have to be queued before the click that raises
// the box, and criteria are picked up when the screen is shown.
class DeletionsTest : public InvoicingTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the rows below refer to its families, pupils, terms,
        // courses and exam by number.
        InvoicingTest::SetUp();
        // Adams has paid for the autumn, Brown owes for it, Clark owes for the exam day.
        execute("INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, Invoice_Term_Id, Invoice_Reason) VALUES (1, 1, 1, \"Autumn\");");
        execute("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Type, Description, Amount) "
            "VALUES (1, 1, 1, 3, \"Amy's Ballet\", 100);");
        // This is the one receipt in the starting data. It meets the 100 of invoice 1 exactly, and
        // it also makes a deletion by term run into the receipt check.
        execute("INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Amount) VALUES (1, 100);");
        execute("INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, Invoice_Term_Id, Invoice_Reason) VALUES (2, 2, 1, \"Autumn\");");
        execute("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Type, Description, Amount) "
            "VALUES (2, 3, 1, 3, \"Ben's Ballet\", 50);");
        // Invoice 3 carries an activity date and no term, so a deletion by term passes it by and a
        // deletion by date can find it. The date literal is month first.
        execute("INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, Invoice_Activity_Date, Invoice_Reason) "
            "VALUES (3, 3, #06/14/2025#, \"Exam Day\");");
        execute("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Exam_id, Inv_Line_Type, Description, Amount) "
            "VALUES (3, 4, 1, 1, \"Cara's Grade 1 Ballet\", 25);");
    }

    // Queues a single reply, so it suits a click that raises one box. Where a failure report
    // follows the question, the tests queue two replies themselves.
    void press(frm_Auto_Invoice &screen, const char *button, int reply)
    {
        answer({reply});
        driver.click(screen, button);
    }
    // Brown's 50 owed is met by 50 too much paid on another invoice of the family.
    static void settleBrown()
    {
        // Invoice 4 charges 10 and receives 60, leaving 50 over. With the 50 open on invoice 2,
        // Brown has been charged 60 and has paid 60, although invoice 2 itself has no receipt.
        execute("INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, Invoice_Term_Id, Invoice_Reason) VALUES (4, 2, 2, \"Spring\");");
        execute("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Type, Description, Amount) "
            "VALUES (4, 3, 3, \"Ben's lessons\", 10);");
        execute("INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Amount) VALUES (4, 60);");
    }
    static QStringList invoiceIds() { return column("SELECT Invoice_id FROM Invoices ORDER BY 1;"); }
};

} // namespace

TEST_F(DeletionsTest, AllDeletesEveryInvoiceAndReceiptAndThenFindsNothing)
{
    frm_Auto_Invoice &screen = openAutoInvoice();
    press(screen, "cmd_Del_All", ReplyYes);
    EXPECT_EQ(boxTexts(), QStringList({"Do you REALLY want to delete EVERY invoice and receipt in the database?"}));
    EXPECT_EQ(status(screen), "All (3) Invoices and Receipts successfully Deleted");
    // Counts cannot be negative, so a sum of 0 proves all three tables empty.
    EXPECT_EQ(count("Invoices") + count("Invoice_Lines") + count("Receipts"), 0);
    // The question comes up even with nothing left to delete, so this press needs its reply too.
    press(screen, "cmd_Del_All", ReplyYes);
    EXPECT_EQ(status(screen), "Nothing Deleted");
}

TEST_F(DeletionsTest, AFailedDeletionOfEverythingSaysSoAndKeepsEveryReceipt)
{
    execute("DROP TABLE Invoice_Lines;");   // the receipts go first, then this fails
    frm_Auto_Invoice &screen = openAutoInvoice();
    answer({ReplyYes, ReplyOk});
    driver.click(screen, "cmd_Del_All");
    ASSERT_EQ(boxTexts().size(), 2);   // the question, then the operation's own report
    EXPECT_EQ(status(screen), "Error during Deletion of all invoices");
    // The receipt is still there although receipts are deleted before the step that fails, so the
    // failure must undo the earlier step as well.
    EXPECT_EQ(count("Receipts"), 1);
    EXPECT_EQ(count("Invoices"), 3);
}

TEST_F(DeletionsTest, AllPaidAddsThePaidAndTheSettledFamiliesInvoices)
{
    settleBrown();
    frm_Auto_Invoice &screen = openAutoInvoice();
    press(screen, "cmd_Del_Paid_All", ReplyNo);
    EXPECT_EQ(boxTexts(), QStringList({"Do you want to delete all the paid invoices and receipts?"}));
    EXPECT_EQ(status(screen), "Deletion Cancelled");
    EXPECT_EQ(count("Invoices"), 4);

    press(screen, "cmd_Del_Paid_All", ReplyYes);
    // The 3 are Adams's paid invoice 1 and Brown's invoices 2 and 4. Clark still owes 25, so
    // invoice 3 stays.
    EXPECT_EQ(status(screen), "Deletion of Paid Invoices (3) successful");
    EXPECT_EQ(invoiceIds(), QStringList({"3"}));
    press(screen, "cmd_Del_Paid_All", ReplyYes);
    EXPECT_EQ(status(screen), "Nothing Deleted");
}

TEST_F(DeletionsTest, AFailedPaidDeletionKeepsItsErrorStatusWhenTheSettledOneSucceeds)
{
    settleBrown();
    // Without this query the paid deletion fails, while the settled one can still run.
    Main_Database->deleteQueryDef("Qry_Select_Paid_Invoices");
    frm_Auto_Invoice &screen = openAutoInvoice();
    answer({ReplyYes, ReplyOk});
    driver.click(screen, "cmd_Del_Paid_All");
    ASSERT_EQ(boxTexts().size(), 2);
    EXPECT_TRUE(boxTexts().last().startsWith("Unexpected error deleting Paid Invoices and Receipts"));
    EXPECT_EQ(invoiceIds(), QStringList({"1", "3"}));   // Brown's settled invoices went
    // The later success must not overwrite the error, or the user would never learn that invoice 1
    // was left.
    EXPECT_EQ(status(screen), "Error during Deletion of Paid Invoices");
}

TEST_F(DeletionsTest, SelectedDeletionsNeedTheirKindChosenAndTakeOnlyTheChosenFamilies)
{
    frm_Auto_Invoice &screen = openAutoInvoice();
    for (const char *button : {"cmd_Del_Sel_Terms", "cmd_Del_Sel_Activities"}) {
        answer({ReplyOk});
        driver.click(screen, button);
    }
    EXPECT_EQ(boxTexts(),
              QStringList({"There must be one specified term. \r\nPlease choose one by pressing 'Criteria'.",
                           "There must be one specified activity date. \r\nPlease choose one by pressing 'Criteria'."}));
    EXPECT_EQ(status(screen), "");

    choose(Selection_Criteria.Sel_Terms, {1});
    choose(Selection_Criteria.Sel_Pupils, {3});
    // Hiding and showing activates the screen again, which makes it take up criteria chosen while
    // it was open.
    Screens::hide(screen);
    Screens::show(screen);
    press(screen, "cmd_Del_Sel_Terms", ReplyNo);
    EXPECT_EQ(boxTexts().last(), "Do you want to delete invoices for the given term dates and families?");
    EXPECT_EQ(status(screen), "Deletion Cancelled");
    press(screen, "cmd_Del_Sel_Terms", ReplyYes);
    // Term 1 has invoices 1 and 2. Pupil 3 belongs to Brown, which narrows the deletion to invoice
    // 2 and keeps Adams's receipt out of it.
    EXPECT_EQ(status(screen), "Deletion of (1) selected invoices successful");
    EXPECT_EQ(invoiceIds(), QStringList({"1", "3"}));

    choose(Selection_Criteria.Sel_Activity_Dates, {kShowNight});
    Screens::hide(screen);
    Screens::show(screen);
    press(screen, "cmd_Del_Sel_Activities", ReplyYes);
    EXPECT_EQ(boxTexts().last(), "Do you want to delete invoices for the given activity dates and families?");
    EXPECT_EQ(status(screen), "Nothing Deleted");
    choose(Selection_Criteria.Sel_Activity_Dates, {kExamDay});
    // Pupil 3 would limit the deletion to Brown, and the exam day invoice is Clark's. Term 1 is
    // still chosen here and does not hinder the deletion by date.
    Selection_Criteria.Sel_Pupils.reset();
    Screens::hide(screen);
    Screens::show(screen);
    press(screen, "cmd_Del_Sel_Activities", ReplyYes);
    EXPECT_EQ(status(screen), "Deletion of (1) selected invoices successful");
    EXPECT_EQ(invoiceIds(), QStringList({"1"}));
}

TEST_F(DeletionsTest, ASelectedDeletionRefusesInvoicesThatHaveReceipts)
{
    choose(Selection_Criteria.Sel_Terms, {1});
    frm_Auto_Invoice &screen = openAutoInvoice();
    answer({ReplyYes, ReplyOk});
    driver.click(screen, "cmd_Del_Sel_Terms");
    EXPECT_EQ(boxTexts().last(), "Cannot delete the Invoices because there are 1 receipts for them");
    EXPECT_EQ(status(screen), "Error during Deletion of selected invoices");
    // One receipt blocks the whole selection: Brown's invoice 2 has none, yet it is kept along
    // with Adams's invoice 1.
    EXPECT_EQ(count("Invoices"), 3);
}
