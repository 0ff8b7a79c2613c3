#include "invoices/BillingFixture.h"

#include "billing/invoices/BillingScreens.h"
#include "shell/ScreenLoaders.h"
#include "billing/invoices/InvoiceLinesScreen.h"
#include "billing/invoices/InvoicesScreen.h"

#include <QPointer>
#include <sqlite3.h>

using namespace billingtest;
using namespace bx::billing;

namespace {

// Stands for the receipts screen at the other end of the hand-over.
class frm_Receipts_StandIn : public Screen
{
public:
    frm_Receipts_StandIn() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Receipts", .caption = "Money Received", .width = 3000, .height = 1500};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 120, .top = 120,
         .width = 1500, .height = 420},
    };
};

class InvoicesScreenTest : public BillingTest
{
protected:
    void SetUp() override
    {
        BillingTest::SetUp();
        // The loader hands out the one shared instance, so the tests can reach the same screen
        // through Screens::get or Screens::find.
        bx::screens::setStandIn(QStringLiteral("frm_Receipts"), [] { return &Screens::get<frm_Receipts_StandIn>(); });
    }
    void TearDown() override
    {
        // The registration is kept outside the fixture and would otherwise outlast the test.
        bx::screens::setStandIn(QStringLiteral("frm_Receipts"), nullptr);
        BillingTest::TearDown();
    }

    frm_Invoices &open() { return openFromMainMenu<frm_Invoices>(); }
    static QStringList invoices(frm_Invoices &s) { return entries(*s.listBox("lst_Invoices")); }
    static QStringList lines(frm_Invoices &s) { return entries(*s.listBox("lst_Lines")); }
    static QStringList names(frm_Invoices &s) { return entries(*s.comboBox("cmb_Names")); }
    static int selectedInvoice(frm_Invoices &s) { return s.listBox("lst_Invoices")->listIndex(); }
    // Opens the editor from a button and leaves it at once with "E&xit".
    void openAndLeaveEditor(frm_Invoices &s, const char *button)
    {
        // Registered first, since the click does not return until the modal editor has closed.
        driver.whenModal([this](Screen &editor) { driver.click(editor, "mnu_Exit"); });
        driver.click(s, button);
    }
};

} // namespace

TEST_F(InvoicesScreenTest, FromTheMainMenuTheFirstFamilyIsShownWithItsNewestInvoiceAndItsLines)
{
    frm_Invoices &screen = open();
    EXPECT_EQ(screen.windowTitle(), "Invoices for Families");
    EXPECT_FALSE(mainMenu.isVisible());
    // The screen has taken over from the menu as the current one, so that the next screen knows
    // which one to hide.
    EXPECT_EQ(Selection_Criteria.Current_Screen, &screen);
    EXPECT_EQ(names(screen), QStringList({"Adams", "Baker", "Smith", "Smith", "Taylor", "Young"}));
    EXPECT_EQ(screen.comboBox("cmb_Names")->text(), "Adams");
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Adams");
    EXPECT_EQ(text(screen, "txt_Address"), "1 High Street");
    EXPECT_EQ(text(screen, "txt_Post_Code"), "AB1 2CD");
    EXPECT_EQ(text(screen, "txt_Notes"), "Pays by cheque");
    EXPECT_EQ(text(screen, "txt_Pupils"), " Alan Amy");   // as the query gives them
    EXPECT_EQ(invoices(screen), QStringList({"01 Dec 2024  Books", "20 Nov 2024  Invoice for Winter Show on 16 Nov 2024",
                                             "02 Sep 2024  Invoice for Autumn 2024"}));
    // Invoices are listed newest first, so index 0 is the one of 1 December, id 3.
    EXPECT_EQ(selectedInvoice(screen), 0);
    EXPECT_EQ(text(screen, "txt_Invoice_id"), "3");
    EXPECT_EQ(lines(screen), QStringList({"**** (None) - Why are there no lines for this invoice?"}));
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), QString::fromUtf8("£52.50"));   // 92.50 invoiced, 40 paid

    // Pupil lines by first name, then the lines without a pupil by amount.
    chooseInvoice(screen, 1);
    EXPECT_EQ(lines(screen), QStringList({QString::fromUtf8("Alan £30.00 --- Alan's lessons"),
                                          QString::fromUtf8("Amy £45.50 --- Amy's Ballet"),
                                          QString::fromUtf8("(£5.00) for Discount"),
                                          QString::fromUtf8("£10.00 for Registration")}));
    // Unlike the invoice list, the line list starts without a selection, and cmd_Delete_Line then
    // has nothing to act on.
    EXPECT_EQ(screen.listBox("lst_Lines")->listIndex(), -1);
    driver.grab(screen, bx::test::screensDir());

    // Exit may destroy the screen, so it is watched through a QPointer, which turns null in that
    // case instead of dangling.
    const QPointer<frm_Invoices> guard = &screen;
    driver.click(screen, "mnu_Exit");
    EXPECT_TRUE(!guard || !Screens::isLoaded(*guard));
    EXPECT_TRUE(mainMenu.isVisible());
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(InvoicesScreenTest, TheButtonsMoveThroughTheFamiliesAndStopAtEitherEnd)
{
    frm_Invoices &screen = open();
    driver.click(screen, "cmd_Prev");
    EXPECT_EQ(status(screen), "There are no more families");
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Adams");
    driver.click(screen, "cmd_Next");
    // A move that succeeds clears the message left by the one that failed.
    EXPECT_EQ(status(screen), "");
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Baker");
    EXPECT_EQ(screen.comboBox("cmb_Names")->text(), "Baker");
    EXPECT_EQ(text(screen, "txt_Pupils"), " Ben");
    EXPECT_EQ(invoices(screen), QStringList({"02 Sep 2024  Invoice for Autumn 2024"}));
    EXPECT_EQ(lines(screen), QStringList({QString::fromUtf8("Ben £100.00 --- Ben's lessons")}));
    driver.click(screen, "cmd_Last");
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Young");
    driver.click(screen, "cmd_Next");
    EXPECT_EQ(status(screen), "There are no more families");
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Young");
    driver.click(screen, "cmd_First");
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Adams");
    // The list was refilled on the way, so coming back selects the newest invoice again.
    EXPECT_EQ(selectedInvoice(screen), 0);

    // A family without pupils or invoices.
    chooseFamily(screen, 5);
    // A family without pupils gives a single space, whereas having no family at all leaves the
    // field empty.
    EXPECT_EQ(text(screen, "txt_Pupils"), " ");
    EXPECT_EQ(invoices(screen), QStringList({"(None)"}));
    // Without an invoice the lines read "(None)"; the longer "**** (None)" text is for an invoice
    // that exists but has no lines.
    EXPECT_EQ(lines(screen), QStringList({"(None)"}));
    EXPECT_EQ(text(screen, "txt_Invoice_id"), "0");
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(InvoicesScreenTest, TwoFamiliesOfTheSameNameAreTwoEntriesEachMovingToItsOwnFamily)
{
    frm_Invoices &screen = open();
    // Both entries read "Smith", so the choice goes by family id; picking by text could not tell
    // them apart.
    chooseFamily(screen, 4);
    EXPECT_EQ(text(screen, "txt_Address"), "4 Elm Court");
    EXPECT_EQ(text(screen, "txt_Pupils"), " Sue");
    chooseFamily(screen, 3);
    EXPECT_EQ(text(screen, "txt_Address"), "3 Oak Avenue");
    EXPECT_EQ(text(screen, "txt_Pupils"), " Sam");
}

TEST_F(InvoicesScreenTest, TheOverallPositionIsColouredByTheAmountAsShown)
{
    const struct { qint64 family; const char *shown; bool owes; } cases[] = {
        {1, "£52.50", true},
        {2, "£0.00", false},     // owes 0.004: shown as nothing owed, so not coloured as owing
        {3, "£30.00", true},
        {6, "(£60.00)", false},  // overpaid
    };
    for (const bool palette : {false, true}) {
        // Set before the screen opens, and each pass ends by closing its screen, so both sets of
        // colours are tried from a new opening.
        Run_Flags.Palette_Display = palette ? bx::kTrue16 : bx::kFalse16;
        frm_Invoices &screen = open();
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.shown) + (palette ? " on a palette display" : ""));
            chooseFamily(screen, c.family);
            EXPECT_EQ(text(screen, "txt_Overall_Posn"), QString::fromUtf8(c.shown));
            // A palette display gets pure red or green, other displays pale pink or yellow. In
            // both, the rounded amount decides: family 2 owes £0.004, shown as £0.00, and so takes
            // the colour of nothing owed.
            const quint32 expected = palette ? (c.owes ? kPureRed : kPureGreen) : (c.owes ? kPalePink : kPaleYellow);
            EXPECT_EQ(colour(screen, "txt_Overall_Posn"), expected);
        }
        driver.click(screen, "mnu_Exit");
    }
}

TEST_F(InvoicesScreenTest, WithoutFamiliesNothingIsFilledAndTheButtonsSaySo)
{
    // Rows that refer to others go first and Families last, so no row is left pointing at one
    // already deleted.
    for (const char *table : {"Receipts", "Invoice_Lines", "Tmp_Invoices", "Invoices", "Exam_Results",
                              "Register_Courses", "Pupils", "Families"})
        execute(QStringLiteral("DELETE * FROM ") + table + ";");
    frm_Invoices &screen = open();
    EXPECT_TRUE(names(screen).isEmpty());
    EXPECT_EQ(text(screen, "txt_Family_id"), "");
    EXPECT_EQ(text(screen, "txt_Pupils"), "");
    // Empty, not "(None)": that entry is for a family that has no invoices.
    EXPECT_TRUE(invoices(screen).isEmpty());
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), "");
    // One reply for each of the four buttons, as each click raises its own box.
    answer({ReplyOk, ReplyOk, ReplyOk, ReplyOk});
    for (const char *button : {"cmd_First", "cmd_Next", "cmd_Prev", "cmd_Last"})
        driver.click(screen, button);
    EXPECT_EQ(boxTexts(), QStringList(4, "There are no families"));
    // The editor needs a family: nothing opens.
    driver.click(screen, "cmd_Add_Invoice");
    EXPECT_EQ(Screens::find<frm_Invoice_Lines>(), nullptr);
}

TEST_F(InvoicesScreenTest, TheHandOverToTheReceiptsScreenPassesTheFamilyAndTheSelectedInvoice)
{
    frm_Invoices &screen = open();
    chooseFamily(screen, 1);
    chooseInvoice(screen, 2);
    driver.click(screen, "mnu_Receipts");
    // find returns only a screen that is already loaded, so a result here proves that the menu
    // item opened it; get would have created one.
    auto *receipts = Screens::find<frm_Receipts_StandIn>();
    ASSERT_NE(receipts, nullptr);
    EXPECT_TRUE(receipts->isVisible());
    EXPECT_EQ(Selection_Criteria.Sel_Family_id, 1);
    EXPECT_EQ(Selection_Criteria.Sel_Invoice_id, 2);
    EXPECT_EQ(Selection_Criteria.Current_Screen, &screen);

    // A family without invoices hands over "(None)", a double click does the same as the menu.
    chooseFamily(screen, 4);
    driver.doubleClick(screen, "lst_Invoices", "(None)");
    EXPECT_EQ(Selection_Criteria.Sel_Family_id, 4);
    // The "(None)" entry carries id 0, and that replaces the 2 left by the earlier hand-over.
    EXPECT_EQ(Selection_Criteria.Sel_Invoice_id, 0);
}

TEST_F(InvoicesScreenTest, HandedOverFromTheReceiptsScreenItShowsThatFamilyWithThatInvoice)
{
    frm_Invoices &screen = open();
    auto &receipts = Screens::get<frm_Receipts_StandIn>();
    const struct { qint32 family; qint32 invoice; const char *name; const char *address; int selected; } cases[] = {
        {1, 2, "Adams", "1 High Street", 1},
        {1, 99, "Adams", "1 High Street", 0},   // an invoice gone since: the first
        {4, 0, "Smith", "4 Elm Court", 0},      // "(None)" was selected
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.invoice);
        // Starts from another family, so that what is shown afterwards comes from the hand-over
        // and not from before.
        chooseFamily(screen, 6);
        Screens::hide(screen);
        receipts.show();
        // The ids and the sender must be in place before the show, because the screen reads them
        // as it appears.
        Selection_Criteria.Sel_Family_id = c.family;
        Selection_Criteria.Sel_Invoice_id = c.invoice;
        Selection_Criteria.Current_Screen = &receipts;
        Screens::show(screen);
        TestDriver::settle();
        EXPECT_FALSE(receipts.isVisible());
        EXPECT_EQ(Selection_Criteria.Current_Screen, &screen);
        EXPECT_EQ(text(screen, "txt_Family_Name"), c.name);
        EXPECT_EQ(text(screen, "txt_Address"), c.address);
        EXPECT_EQ(selectedInvoice(screen), c.selected);
    }
    // Choosing the handed-over family again selects the handed-over invoice again.
    Selection_Criteria.Sel_Invoice_id = 2;
    Selection_Criteria.Sel_Family_id = 1;
    // Going to family 6 first makes the next choice a real move; the ids set above still count at
    // that point.
    chooseFamily(screen, 6);
    chooseFamily(screen, 1);
    EXPECT_EQ(selectedInvoice(screen), 1);

    // A family that is no longer there: nothing is selected and nothing moves.
    chooseFamily(screen, 6);
    Screens::hide(screen);
    receipts.show();
    Selection_Criteria.Sel_Family_id = 77;
    Selection_Criteria.Current_Screen = &receipts;
    Screens::show(screen);
    TestDriver::settle();
    // No entry carries id 77, so the names box is left without a selection.
    EXPECT_EQ(screen.comboBox("cmb_Names")->listIndex(), -1);
    EXPECT_EQ(text(screen, "txt_Family_Name"), "Adams");   // the requery's first family
}

TEST_F(InvoicesScreenTest, LinesAreDeletedOneAtATimeAfterTheQuestion)
{
    frm_Invoices &screen = open();
    driver.click(screen, "cmd_Delete_Line");
    // Nothing is selected yet, so only the status line reports it and no reply has to be queued.
    EXPECT_EQ(status(screen), "There are no Lines selected for deletion");
    answer({ReplyOk});
    // This entry is only a placeholder without a line behind it, so it must lead to a notice and
    // not to the delete question.
    driver.choose(screen, "lst_Lines", "**** (None) - Why are there no lines for this invoice?");
    driver.click(screen, "cmd_Delete_Line");
    EXPECT_EQ(boxTexts().last(), "There are no Lines to select");

    chooseInvoice(screen, 1);
    ASSERT_TRUE(driver.chooseData(screen, "lst_Lines", 3));
    answer({ReplyNo});
    driver.click(screen, "cmd_Delete_Line");
    EXPECT_EQ(boxTexts().last(), "Do you really want to delete this Line?");
    EXPECT_EQ(driver.messages().boxes().back().style, MsgQuestionYesNo);
    EXPECT_EQ(status(screen), "Deletion cancelled");
    // The row itself is checked too, since the status alone would not show that No kept it.
    EXPECT_EQ(count("Invoice_Lines WHERE Invoice_Line_id = 3"), 1);

    ASSERT_TRUE(driver.chooseData(screen, "lst_Lines", 3));
    answer({ReplyYes});
    driver.click(screen, "cmd_Delete_Line");
    EXPECT_EQ(status(screen), "Deletion successful");
    EXPECT_EQ(count("Invoice_Lines WHERE Invoice_Line_id = 3"), 0);
    EXPECT_EQ(lines(screen).size(), 3);
    // After a deletion the first remaining line is selected, unlike on opening, where none is.
    EXPECT_EQ(screen.listBox("lst_Lines")->listIndex(), 0);
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), QString::fromUtf8("£42.50"));

    // The only line of an invoice: the invoice stays, now without lines.
    chooseInvoice(screen, 2);
    ASSERT_TRUE(driver.chooseData(screen, "lst_Lines", 5));
    answer({ReplyYes});
    driver.click(screen, "cmd_Delete_Line");
    EXPECT_EQ(lines(screen), QStringList({"**** (None) - Why are there no lines for this invoice?"}));
    EXPECT_EQ(count("Invoices WHERE Invoice_id = 2"), 1);
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), QString::fromUtf8("£30.50"));
}

TEST_F(InvoicesScreenTest, AnInvoiceWithReceiptsIsNeverDeleted)
{
    frm_Invoices &screen = open();
    // Invoice 5 of family 3 has two receipts. The screen answers with a notice instead of the
    // delete question, so a single OK is enough.
    chooseFamily(screen, 3);
    answer({ReplyOk});
    driver.click(screen, "cmd_Delete_Invoice");
    EXPECT_EQ(boxTexts(), QStringList({"There are 2 Receipts on this invoice.Please delete them and try again. "}));
    EXPECT_EQ(count("Invoices WHERE Invoice_id = 5"), 1);
    EXPECT_EQ(count("Invoice_Lines WHERE Inv_Line_Inv_id = 5"), 1);

    chooseFamily(screen, 5);
    answer({ReplyOk});
    driver.click(screen, "cmd_Delete_Invoice");
    // The "(None)" entry has no invoice behind it, so it is refused before any question as well.
    EXPECT_EQ(boxTexts().last(), "There are no Invoices to select");
}

TEST_F(InvoicesScreenTest, AnInvoiceIsDeletedWithItsLinesAndItsWorkTableRow)
{
    frm_Invoices &screen = open();
    chooseInvoice(screen, 3);
    answer({ReplyNo});
    driver.click(screen, "cmd_Delete_Invoice");
    EXPECT_EQ(status(screen), "Deletion cancelled");
    EXPECT_EQ(count("Invoices WHERE Invoice_id = 3"), 1);

    // Give the invoice a line first, then delete it.
    execute("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Type, Description, Amount) VALUES (3, 8, \"Book\", 7);");
    // Moving away and back makes the screen select invoice 3 anew, now that it has a line.
    chooseInvoice(screen, 1);
    chooseInvoice(screen, 3);
    answer({ReplyYes});
    driver.click(screen, "cmd_Delete_Invoice");
    EXPECT_EQ(boxTexts().last(), "Do you really want to delete this Invoice?");
    EXPECT_EQ(status(screen), "Deletion successful");
    EXPECT_EQ(count("Invoices WHERE Invoice_id = 3"), 0);
    EXPECT_EQ(count("Invoice_Lines WHERE Inv_Line_Inv_id = 3"), 0);
    // The work table starts with a single row, the one for this invoice, so none may be left.
    EXPECT_EQ(count("Tmp_Invoices"), 0);
    EXPECT_EQ(invoices(screen).size(), 2);
    EXPECT_EQ(selectedInvoice(screen), 0);
    // With the newest invoice gone, invoice 2 moves up to the first place and is the one shown.
    EXPECT_EQ(text(screen, "txt_Invoice_id"), "2");
    // The £7.00 line added above no longer counts; with it the family would owe £59.50.
    EXPECT_EQ(text(screen, "txt_Overall_Posn"), QString::fromUtf8("£52.50"));
}

TEST_F(InvoicesScreenTest, AFailedInvoiceDeletionLeavesTheLinesAndTheWorkTableRow)
{
    frm_Invoices &screen = open();
    // The invoice itself cannot go: the lines and the work-table row deleted before it must come back.
    ASSERT_EQ(sqlite3_exec(Main_Database->handle(),
                           "CREATE TRIGGER keep_invoice BEFORE DELETE ON Invoices BEGIN SELECT RAISE(ABORT, 'kept'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    execute("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Type, Description, Amount) VALUES (3, 8, \"Book\", 7);");
    chooseInvoice(screen, 1);
    chooseInvoice(screen, 3);
    // Yes answers the delete question, OK the error box that follows when the trigger aborts the
    // deletion.
    answer({ReplyYes, ReplyOk});
    driver.click(screen, "cmd_Delete_Invoice");
    ASSERT_EQ(boxTexts().size(), 2);
    EXPECT_TRUE(boxTexts().last().startsWith("Unexpected error "));
    // The failed deletion must be undone as a whole and its transaction closed, so the counts
    // below equal those before the click.
    EXPECT_EQ(Main_Workspace->transactionLevel(), 0);
    EXPECT_EQ(count("Invoices WHERE Invoice_id = 3"), 1);
    EXPECT_EQ(count("Invoice_Lines WHERE Inv_Line_Inv_id = 3"), 1);
    EXPECT_EQ(count("Tmp_Invoices"), 1);
    // Guards the calls of last() below, which need a list that is not empty.
    ASSERT_FALSE(logLines().isEmpty());
    // The error is logged as well as shown; only the start and the end of the entry are compared.
    EXPECT_TRUE(logLines().last().startsWith("fInvoice   : "));
    EXPECT_TRUE(logLines().last().endsWith(": cmd_Delete ."));
}

TEST_F(InvoicesScreenTest, TheSelectedPositionIsKeptWhenTheEditorCloses)
{
    frm_Invoices &screen = open();
    // The second entry is chosen, not the default first, so a list that simply started again at
    // the top would be noticed.
    chooseInvoice(screen, 2);
    openAndLeaveEditor(screen, "cmd_Change_Invoice");
    EXPECT_EQ(Screens::find<frm_Invoice_Lines>(), nullptr);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(Selection_Criteria.Current_Screen, &screen);
    EXPECT_EQ(selectedInvoice(screen), 1);
    EXPECT_EQ(text(screen, "txt_Invoice_id"), "2");

    // A new invoice, newest of all, takes the first place: the position stays, the invoice shown moves on.
    driver.whenModal([this](Screen &editor) {
        change(editor, "txt_Reason", "Uniform", 0);
        driver.click(editor, "cmd_Update");
        answer({ReplyNo});   // the new line begun after the invoice is dropped
        driver.click(editor, "mnu_Exit");
    });
    driver.click(screen, "cmd_Add_Invoice");
    EXPECT_EQ(invoices(screen).size(), 4);
    // The entry starts with the date of the day the test runs, so only its end is compared.
    EXPECT_TRUE(invoices(screen).first().endsWith("  Uniform"));
    EXPECT_EQ(selectedInvoice(screen), 1);
    // By id the list now reads Uniform, 3, 2, 1: index 1 held invoice 2 before and holds invoice 3
    // now.
    EXPECT_EQ(text(screen, "txt_Invoice_id"), "3");
}
