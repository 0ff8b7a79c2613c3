/*
 * Drives the receipts screen the way a user does, by choosing entries, typing and clicking, and
 * checks its texts, colours, message boxes and the stored rows. The fixture opens the screen from
 * the main menu on the first family, Adams. Replies to message boxes are queued with answer()
 * before the action that raises them, in the order the boxes come, and boxTexts() keeps the texts
 * of those shown so far. Many amounts follow from the same data: Adams owes £40.50 on invoice 1
 * and £12.00 on invoice 2, while invoice 3 has no lines.
 */
#include "invoices/BillingFixture.h"

#include "billing/invoices/BillingScreens.h"
#include "billing/invoices/InvoicesScreen.h"
#include "billing/receipts/ReceiptsScreen.h"
#include "shell/ScreenLoaders.h"

#include <QPointer>
#include <sqlite3.h>

using namespace billingtest;
using namespace bx::billing;

namespace {

// Adds to BillingTest the two screens under their names and short readers for the receipts
// screen's fields.
class ReceiptsScreenTest : public BillingTest
{
protected:
    // The two screens hand over to each other by name, as in the program.
    void SetUp() override
    {
        BillingTest::SetUp();
        bx::screens::setStandIn(QStringLiteral("frm_Invoices"), [] { return &Screens::get<frm_Invoices>(); });
        bx::screens::setStandIn(QStringLiteral("frm_Receipts"), [] { return &Screens::get<frm_Receipts>(); });
    }
    void TearDown() override
    {
        // Taken back in the reverse order of SetUp, so that the names are released before the base
        // class clears up.
        bx::screens::setStandIn(QStringLiteral("frm_Invoices"), nullptr);
        bx::screens::setStandIn(QStringLiteral("frm_Receipts"), nullptr);
        BillingTest::TearDown();
    }

    frm_Receipts &open() { return openFromMainMenu<frm_Receipts>(); }
    static QStringList receipts(frm_Receipts &s) { return entries(*s.listBox("lst_Receipts")); }
    // The receipt's id, or "0" for one not stored yet. The box's colour tells the state: white
    // when nothing is being edited, yellow for a receipt prepared by the screen itself, light blue
    // once the user has added or changed one.
    static QString marker(frm_Receipts &s) { return text(s, "txt_Receipt_id"); }
    static QString method(frm_Receipts &s) { return s.comboBox("cmb_Method", 0)->text(); }
    static QString today() { return dateText(bx::localNow()); }
    // The pound sign takes two bytes in UTF-8; read as Latin-1 it would turn into two characters
    // and match nothing on the screen.
    static QString pounds(const char *text) { return QString::fromUtf8(text); }
    // Adams' newest invoice becomes the one for the Winter Show: 12.00 owed, nothing paid.
    static void withoutTheBooksInvoice() { execute("DELETE * FROM Tmp_Invoices;"); execute("DELETE * FROM Invoices WHERE Invoice_id = 3;"); }
};

} // namespace

TEST_F(ReceiptsScreenTest, AnInvoiceShowsItsTotalItsReceiptsAndWhatIsOutstanding)
{
    frm_Receipts &screen = open();
    EXPECT_EQ(screen.windowTitle(), "Money Received");
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Adams");
    chooseInvoice(screen, 1);
    EXPECT_EQ(text(screen, "txt_Invoice_Total"), pounds("£80.50"));
    EXPECT_EQ(receipts(screen), QStringList({pounds("£40.00 on 20 Sep 2024")}));
    EXPECT_EQ(text(screen, "txt_Receipt_Total"), pounds("£40.00"));
    EXPECT_EQ(text(screen, "txt_Outstanding"), pounds("£40.50"));
    EXPECT_EQ(colour(screen, "txt_Outstanding"), kPalePink);
    // The overall position covers all the family's invoices: 80.50 - 40.00 = 40.50 here, plus
    // 12.00 from invoice 2 and nothing from invoice 3.
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), pounds("£52.50"));
    // Its first receipt is shown.
    EXPECT_EQ(marker(screen), "1");
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kWhite);
    EXPECT_EQ(text(screen, "txt_Amount", 0), pounds("£40.00"));
    EXPECT_EQ(method(screen), "Cheque");
    EXPECT_EQ(text(screen, "txt_Date", 0), "20 Sep 2024");
    driver.grab(screen, bx::test::screensDir());

    // An invoice without lines or receipts: a total of "0" and no receipt prepared by the click.
    chooseInvoice(screen, 2);
    chooseInvoice(screen, 3);
    EXPECT_EQ(text(screen, "txt_Invoice_Total"), "0");
    EXPECT_EQ(receipts(screen), QStringList({"(None)"}));
    EXPECT_EQ(text(screen, "txt_Amount", 0), "");
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kWhite);

    // The invoice is chosen again after the flag is set, so that the screen colours itself anew:
    // an outstanding amount is now pure red where it was pale pink.
    Run_Flags.Palette_Display = bx::kTrue16;
    chooseInvoice(screen, 1);
    EXPECT_EQ(colour(screen, "txt_Outstanding"), kPureRed);
    chooseFamily(screen, 6);   // overpaid: no colour
    EXPECT_EQ(text(screen, "txt_Outstanding"), pounds("(£60.00)"));
    EXPECT_EQ(colour(screen, "txt_Outstanding"), kWhite);
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(ReceiptsScreenTest, AMoveToAnInvoiceWithoutReceiptsPreparesTheAutomaticReceiptAndUpdateStoresIt)
{
    withoutTheBooksInvoice();
    // More owed than the amount box lets the user type: the prepared amount is kept whole.
    execute("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Type, Description, Amount) VALUES (2, 8, \"Costume\", 1234.56);");
    frm_Receipts &screen = open();
    EXPECT_EQ(receipts(screen), QStringList({"(None)"}));
    EXPECT_EQ(status(screen), "Adding a new Receipt");
    // 12.00 + 1234.56: the whole outstanding amount is proposed, with today's date and Cash as the
    // method.
    EXPECT_EQ(text(screen, "txt_Amount", 0), pounds("£1,246.56"));
    EXPECT_EQ(text(screen, "txt_Date", 0), today());
    EXPECT_EQ(method(screen), "Cash");
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kYellow);
    EXPECT_EQ(colour(screen, "txt_Amount", 0), kYellow);
    EXPECT_EQ(colour(screen, "txt_Date", 0), kYellow);
    EXPECT_TRUE(screen.textBox("txt_Amount", 0)->hasFocus());

    driver.click(screen, "cmd_Update");
    EXPECT_EQ(status(screen), "Receipt added successfully");
    // The stored number must equal the amount to the penny, though the box showed it with a pound
    // sign and a thousands comma.
    EXPECT_EQ(scalar("SELECT Receipt_Amount FROM Receipts WHERE Receipt_Invoice_id = 2;").toDouble(), 1246.56);
    EXPECT_EQ(scalar("SELECT Receipt_Method FROM Receipts WHERE Receipt_Invoice_id = 2;").toString(), "Cash");
    EXPECT_EQ(receipts(screen), QStringList({pounds("£1,246.56 on ") + today()}));
    EXPECT_EQ(text(screen, "txt_Outstanding"), pounds("£0.00"));
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kWhite);
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), pounds("£40.50"));   // the term invoice is still owed
}

TEST_F(ReceiptsScreenTest, AnAutomaticReceiptIsDroppedByAMoveButAChangedOneBlocksMovesAndTheHandOver)
{
    withoutTheBooksInvoice();
    frm_Receipts &screen = open();
    ASSERT_EQ(colour(screen, "txt_Receipt_id"), kYellow);
    // Adams is the first family, so there is nowhere to go back to.
    driver.click(screen, "cmd_Prev");   // dropped and prepared again for the same family
    EXPECT_EQ(status(screen), "There are no more families. Adding a new Receipt");
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kYellow);
    // An automatic receipt that nobody touched is dropped without asking, so no reply is queued.
    driver.click(screen, "cmd_Next");
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Baker");
    EXPECT_EQ(status(screen), "");
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kWhite);
    EXPECT_TRUE(boxTexts().isEmpty());
    // 100.004 owed and 100 paid: nothing outstanding as the amounts are shown.
    EXPECT_EQ(text(screen, "txt_Outstanding"), pounds("£0.00"));
    EXPECT_EQ(colour(screen, "txt_Outstanding"), kWhite);
    driver.click(screen, "cmd_Bad_Debt");
    EXPECT_EQ(status(screen), "cannot write off a zero amount");

    driver.click(screen, "cmd_First");
    ASSERT_EQ(colour(screen, "txt_Receipt_id"), kYellow);
    // Typing an amount turns the prepared receipt into the user's own work, which a move may no
    // longer drop.
    change(screen, "txt_Amount", "10", 0);
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kLightBlue);
    // One reply for each of the three refused moves: next family, a family by name, another
    // invoice.
    answer({ReplyOk, ReplyOk, ReplyOk});
    driver.click(screen, "cmd_Next");
    driver.chooseData(screen, "cmb_Names", 6);
    driver.chooseData(screen, "lst_Invoices", 1);
    EXPECT_EQ(boxTexts(), QStringList(3, "There are changes already in progress"));
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Adams");
    // The refused choices are also undone in the lists, so that they go on naming the family and
    // invoice shown.
    EXPECT_EQ(screen.comboBox("cmb_Names")->text(), "Adams");
    EXPECT_EQ(screen.listBox("lst_Invoices")->listIndex(), 0);

    // The hand-over asks to save and stays; the family is handed over all the same.
    Selection_Criteria.Sel_Family_id = -1;
    answer({ReplyNo});
    driver.click(screen, "mnu_Invoices");
    EXPECT_EQ(boxTexts().last(), "You have made changes that have not been stored in the database.\r\nDo you wish to save the changes?");
    EXPECT_EQ(driver.messages().boxes().back().style, MsgQuestionYesNo);
    EXPECT_TRUE(screen.isVisible());
    // It was -1 before the click, so the 1 can only come from the hand-over.
    EXPECT_EQ(Selection_Criteria.Sel_Family_id, 1);
    EXPECT_EQ(Screens::find<frm_Invoices>(), nullptr);
    answer({ReplyYes});
    driver.click(screen, "mnu_Invoices");
    EXPECT_EQ(status(screen), "Receipt added successfully");
    EXPECT_EQ(scalar("SELECT Receipt_Amount FROM Receipts WHERE Receipt_Invoice_id = 2;").toDouble(), 10.0);
}

TEST_F(ReceiptsScreenTest, TheHandOverGoesBothWaysWithTheSelectedInvoice)
{
    frm_Receipts &screen = open();
    chooseInvoice(screen, 1);
    driver.click(screen, "mnu_Invoices");
    auto *invoices = Screens::find<frm_Invoices>();
    ASSERT_NE(invoices, nullptr);
    TestDriver::settle();
    EXPECT_TRUE(invoices->isVisible());
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(invoices->textBox("txt_Invoice_id")->text(), "1");
    // The newest invoice comes first, so invoice 1 is the last of Adams' three.
    EXPECT_EQ(invoices->listBox("lst_Invoices")->listIndex(), 2);

    // Family 3 is chosen on the invoices screen, so the receipts screen must come back with that
    // family and not with the Adams it was left on.
    ASSERT_TRUE(driver.chooseData(*invoices, "cmb_Names", 3));
    driver.click(*invoices, "mnu_Receipts");
    TestDriver::settle();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_FALSE(invoices->isVisible());
    EXPECT_EQ(text(screen, "txt_Address"), "3 Oak Avenue");
    EXPECT_EQ(receipts(screen), QStringList({pounds("£30.00 on 20 Sep 2024"), pounds("£20.00 on 20 Oct 2024")}));

    // Closing either shows the main menu; the other stays loaded and hidden.
    driver.click(screen, "mnu_Exit");
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_NE(Screens::find<frm_Invoices>(), nullptr);
    EXPECT_FALSE(invoices->isVisible());

    // The invoices screen opened by the receipts screen hands over to it again after it was closed.
    Selection_Criteria.Current_Screen = &mainMenu;
    Screens::show(*invoices);
    TestDriver::settle();
    driver.click(*invoices, "mnu_Receipts");
    // Looked up anew, because the screen opened at the start was closed by mnu_Exit and its
    // reference may no longer hold.
    ASSERT_NE(Screens::find<frm_Receipts>(), nullptr);
    EXPECT_TRUE(Screens::find<frm_Receipts>()->isVisible());
}

TEST_F(ReceiptsScreenTest, WriteOffWaitsForChangesAndThenRaisesALineForTheOutstandingAmount)
{
    withoutTheBooksInvoice();
    frm_Receipts &screen = open();
    // The receipt prepared on opening counts as a change in progress, so it must be cancelled
    // before anything can be written off.
    driver.click(screen, "cmd_Bad_Debt");
    EXPECT_EQ(status(screen), "Cannot write off while changes in progress");
    driver.click(screen, "cmd_Cancel");
    EXPECT_EQ(status(screen), "Addition cancelled");
    EXPECT_EQ(text(screen, "txt_Outstanding"), pounds("£12.00"));

    answer({ReplyNo});
    driver.click(screen, "cmd_Bad_Debt");
    EXPECT_EQ(boxTexts().last(), pounds("Do You wish to have £12.00 Written off, by raising a discount line for the amount?"));
    EXPECT_EQ(driver.messages().boxes().back().style, MsgYesNo);
    EXPECT_EQ(status(screen), "Write off cancelled");

    // Yes to the question, then OK to the box that reports the outcome.
    answer({ReplyYes, ReplyOk});
    driver.click(screen, "cmd_Bad_Debt");
    EXPECT_EQ(boxTexts().last(), "Outstanding amount written off");
    // The discount line carries the outstanding amount with its sign turned: 12.00 owed gives -12.
    // The last part is -1, Access's True, as the line belongs to no pupil.
    EXPECT_EQ(column("SELECT Inv_Line_Type & \"/\" & Amount & \"/\" & Description & \"/\" & (Inv_Line_Pupil_id IS NULL) "
                     "FROM Invoice_Lines WHERE Inv_Line_Inv_id = 2 AND Inv_Line_Type = 9;"),
              QStringList({"9/-12/Amount written off/-1"}));
    EXPECT_EQ(screen.listBox("lst_Invoices")->listIndex(), 0);
    EXPECT_EQ(status(screen), "");   // the box told the outcome
    EXPECT_EQ(text(screen, "txt_Outstanding"), pounds("£0.00"));
    EXPECT_EQ(colour(screen, "txt_Outstanding"), kWhite);
    driver.click(screen, "cmd_Bad_Debt");
    EXPECT_EQ(status(screen), "cannot write off a zero amount");
}

TEST_F(ReceiptsScreenTest, WritingOffAnOverpaidInvoiceAddsItBackWithoutTakingTheReceiptsNotes)
{
    execute("UPDATE Receipts SET Receipt_Notes = \"Paid twice\" WHERE Receipt_id = 5;");
    frm_Receipts &screen = open();
    chooseFamily(screen, 6);
    ASSERT_EQ(text(screen, "txt_Pay_Notes", 0), "Paid twice");   // the shown receipt's notes
    answer({ReplyYes, ReplyOk});
    driver.click(screen, "cmd_Bad_Debt");
    // Overpaid by 60.00, so the line is +60 and brings the balance from -60.00 to nil. Its
    // description is the default text, since the notes on screen belong to the shown receipt.
    EXPECT_EQ(column("SELECT Amount & \"/\" & Description FROM Invoice_Lines WHERE Inv_Line_Type = 9;"),
              QStringList({"60/Amount written off"}));
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), pounds("£0.00"));
}

TEST_F(ReceiptsScreenTest, NotesTypedWhileNoReceiptIsShownDescribeTheWriteOff)
{
    frm_Receipts &screen = open();
    chooseInvoice(screen, 2);   // 12.00 owed, no receipts
    // In order: OK to the box that finds no receipt to edit, Yes to the write-off, OK to its
    // outcome.
    answer({ReplyOk, ReplyYes, ReplyOk});
    change(screen, "txt_Pay_Notes", "Family moved away", 0);
    EXPECT_EQ(boxTexts().last(), "There is no record to edit. \r\nChoose a Receipt to edit, or press Add New");
    driver.click(screen, "cmd_Bad_Debt");
    // The notes stay in the box although there is no receipt to take them, and replace the default
    // description.
    EXPECT_EQ(column("SELECT Amount & \"/\" & Description FROM Invoice_Lines WHERE Inv_Line_Type = 9;"),
              QStringList({"-12/Family moved away"}));
}

TEST_F(ReceiptsScreenTest, AReceiptWithoutAmountOrDateIsListedButNotCounted)
{
    execute("INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Method) VALUES (1, \"Cash\");");
    frm_Receipts &screen = open();
    chooseInvoice(screen, 1);
    QStringList listed = receipts(screen);
    // Sorted, because the place of a receipt without a date in the list is not what is tested.
    listed.sort();
    // Amount and date are both empty, which leaves just the fixed " on " between them.
    EXPECT_EQ(listed, QStringList({" on ", pounds("£40.00 on 20 Sep 2024")}));
    EXPECT_EQ(text(screen, "txt_Receipt_Total"), pounds("£40.00"));
    EXPECT_EQ(text(screen, "txt_Outstanding"), pounds("£40.50"));
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), pounds("£52.50"));
}

TEST_F(ReceiptsScreenTest, UpdateShowsTheFirstReceiptOfTheListAfterwards)
{
    frm_Receipts &screen = open();
    chooseFamily(screen, 3);
    ListBox &list = *screen.listBox("lst_Receipts");
    ASSERT_EQ(list.count(), 2);
    // Both ids are noted before the update, which goes back to the first entry of the list.
    const qint64 first = list.itemData(0);
    list.setListIndex(1);   // the other receipt
    const QString other = QString::number(list.itemData(1));
    ASSERT_EQ(marker(screen), other);
    change(screen, "txt_Amount", "25", 0);
    driver.click(screen, "cmd_Update");
    EXPECT_EQ(status(screen), "Receipt updated successfully");
    EXPECT_EQ(scalar("SELECT Receipt_Amount FROM Receipts WHERE Receipt_id = " + other + ";").toDouble(), 25.0);
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(marker(screen), QString::number(first));
    // 30.00 from the first receipt plus the changed 25.00, which was 20.00.
    EXPECT_EQ(text(screen, "txt_Receipt_Total"), pounds("£55.00"));
}

TEST_F(ReceiptsScreenTest, AStoredReceiptIsChangedCheckedAndDeleted)
{
    frm_Receipts &screen = open();
    chooseInvoice(screen, 1);
    // Emptying a field starts no edit.
    change(screen, "txt_Pay_Notes", "", 0);
    driver.click(screen, "cmd_Update");
    EXPECT_EQ(status(screen), "No changes to update");

    // One reply for the refused amount and one for the refused date.
    answer({ReplyOk, ReplyOk});
    change(screen, "txt_Amount", "abc", 0);
    EXPECT_EQ(boxTexts().last(), "This is not a valid currency");
    EXPECT_TRUE(screen.textBox("txt_Amount", 0)->hasFocus());
    change(screen, "txt_Amount", "45", 0);
    change(screen, "txt_Date", "soon", 0);
    EXPECT_EQ(boxTexts().last(), "This is not a valid date");
    // Read day first; the check of the stored row below expects 2024-09-21.
    change(screen, "txt_Date", "21/09/2024", 0);
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kLightBlue);
    EXPECT_EQ(colour(screen, "txt_Amount", 0), kLightBlue);
    ASSERT_TRUE(driver.choose(screen, "cmb_Method", "Debit Card", 0));
    driver.click(screen, "cmd_Update");
    EXPECT_EQ(status(screen), "Receipt updated successfully");
    EXPECT_EQ(column("SELECT Receipt_Amount & \"/\" & Receipt_Method & \"/\" & Format(Receipt_Date, \"yyyy-mm-dd\") "
                     "FROM Receipts WHERE Receipt_id = 1;"),
              QStringList({"45/Debit Card/2024-09-21"}));
    // 80.50 invoiced less the 45.00 now received.
    EXPECT_EQ(text(screen, "txt_Outstanding"), pounds("£35.50"));

    driver.click(screen, "cmd_Cancel");
    EXPECT_EQ(status(screen), "Nothing to cancel");
    change(screen, "txt_Amount", "50", 0);
    driver.click(screen, "cmd_Cancel");
    EXPECT_EQ(status(screen), "Change cancelled");
    // Cancel brings back the stored receipt, which holds the 45.00 of the last update and not the
    // first 40.00.
    EXPECT_EQ(text(screen, "txt_Amount", 0), pounds("£45.00"));

    answer({ReplyNo});
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(boxTexts().last(), "Do you really want to delete this receipt?");
    EXPECT_EQ(status(screen), "Deletion cancelled");
    answer({ReplyYes});
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(status(screen), "Deletion successful");
    EXPECT_EQ(count("Receipts WHERE Receipt_id = 1"), 0);
    EXPECT_EQ(receipts(screen), QStringList({"(None)"}));
    // With its only receipt gone, invoice 1 counts in full again: 80.50 + 12.00.
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), pounds("£92.50"));
    answer({ReplyOk});
    driver.click(screen, "cmd_Delete");
    EXPECT_EQ(boxTexts().last(), "There are no receipts to select");
}

TEST_F(ReceiptsScreenTest, ANewReceiptIsCheckedFieldByFieldBeforeItIsStored)
{
    frm_Receipts &screen = open();
    chooseInvoice(screen, 1);
    driver.click(screen, "cmd_Add");
    // Light blue and not yellow: the user asked for this receipt, so it counts as a change in
    // progress, though its amount is proposed in the same way.
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kLightBlue);
    EXPECT_EQ(marker(screen), "0");
    EXPECT_EQ(text(screen, "txt_Amount", 0), pounds("£40.50"));
    // The click leaves the amount box first: its own rule refuses what is no currency.
    const struct { const char *amount; const char *date; const char *refusal; const char *leaving; } cases[] = {
        {" ", "01 Oct 2024", "Invalid Amount", nullptr},
        {"12x", "01 Oct 2024", "Invalid Amount", "This is not a valid currency"},
        {"12", "", "Invalid Date", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        screen.textBox("txt_Amount", 0)->setText(QString::fromLatin1(c.amount));
        screen.textBox("txt_Date", 0)->setText(QString::fromLatin1(c.date));
        // boxTexts() still holds the boxes of earlier passes, so only those added from here on are
        // compared.
        const qsizetype before = boxTexts().size();
        // The reply is queued just for the case that raises a box; a blank amount and a missing
        // date are refused in the status line alone.
        if (c.leaving)
            answer({ReplyOk});
        driver.click(screen, "cmd_Update");
        EXPECT_EQ(status(screen), c.refusal);
        EXPECT_EQ(boxTexts().mid(before), c.leaving ? QStringList{QString::fromLatin1(c.leaving)} : QStringList());
    }
    // Still just the £40.00 receipt: none of the refused attempts left a row.
    EXPECT_EQ(count("Receipts WHERE Receipt_Invoice_id = 1"), 1);
    answer({ReplyOk});
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(boxTexts().last(), "There are changes already in progress");
    driver.click(screen, "cmd_Cancel");
    EXPECT_EQ(status(screen), "Addition cancelled");

    // Family 5 has no invoice, so there is nothing to attach a receipt to.
    chooseFamily(screen, 5);
    driver.click(screen, "cmd_Add");
    EXPECT_EQ(status(screen), "There must be an Invoice before you can add a receipt");
    answer({ReplyOk});
    change(screen, "txt_Pay_Notes", "Anything", 0);
    EXPECT_EQ(boxTexts().last(), "There is no record to edit. \r\nChoose a Receipt to edit, or press Add New");
}

TEST_F(ReceiptsScreenTest, AReceiptThatIsNotWrittenIsNeverReportedAsStored)
{
    frm_Receipts &screen = open();
    chooseInvoice(screen, 1);
    change(screen, "txt_Amount", "41", 0);
    execute("DELETE * FROM Receipts WHERE Receipt_id = 1;");   // gone behind the screen's back
    // The row is gone, so the update changes nothing; the screen has to notice that and keep the
    // user's edit open.
    driver.click(screen, "cmd_Update");
    EXPECT_EQ(status(screen), "COULD NOT UPDATE RECEIPT");
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kLightBlue);
    EXPECT_EQ(count("Receipts WHERE Receipt_Invoice_id = 1"), 0);

    // RAISE(IGNORE) makes SQLite skip the insert without an error, so the statement succeeds and
    // yet no row is stored.
    ASSERT_EQ(sqlite3_exec(Main_Database->handle(),
                           "CREATE TRIGGER refuse_receipt BEFORE INSERT ON Receipts BEGIN SELECT RAISE(IGNORE); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    answer({ReplyOk});
    driver.click(screen, "cmd_Cancel");   // the receipt to show again is gone too
    EXPECT_EQ(boxTexts().last(), "Could not find selected Receipt");
    // The first cancel ended with the box, and as the invoice has no receipts left, a new one was
    // in progress by then; this click cancels it.
    driver.click(screen, "cmd_Cancel");
    EXPECT_EQ(status(screen), "Addition cancelled");
    driver.click(screen, "cmd_Add");
    driver.click(screen, "cmd_Update");
    EXPECT_EQ(status(screen), "COULD NOT ADD RECEIPT");
    EXPECT_EQ(colour(screen, "txt_Receipt_id"), kLightBlue);
}

TEST_F(ReceiptsScreenTest, ExitDropsAnAutomaticReceiptAndAsksAboutOtherChanges)
{
    frm_Receipts &screen = open();
    chooseInvoice(screen, 1);
    change(screen, "txt_Amount", "41", 0);
    // Yes stores the change, and the screen stays open after it.
    answer({ReplyYes});
    driver.click(screen, "mnu_Exit");
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(status(screen), "Receipt updated successfully");
    EXPECT_EQ(scalar("SELECT Receipt_Amount FROM Receipts WHERE Receipt_id = 1;").toDouble(), 41.0);

    change(screen, "txt_Amount", "99", 0);
    answer({ReplyNo});
    // Closing may destroy the screen, so it is looked at only through a guarded pointer that turns
    // null with it.
    const QPointer<frm_Receipts> guard = &screen;
    driver.click(screen, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_EQ(scalar("SELECT Receipt_Amount FROM Receipts WHERE Receipt_id = 1;").toDouble(), 41.0);

    withoutTheBooksInvoice();
    frm_Receipts &again = open();
    ASSERT_EQ(colour(again, "txt_Receipt_id"), kYellow);
    // No reply is queued: an untouched automatic receipt is dropped without a question, and the
    // count below shows that it was not stored.
    driver.click(again, "mnu_Exit");
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_EQ(count("Receipts WHERE Receipt_Invoice_id = 2"), 0);
}
