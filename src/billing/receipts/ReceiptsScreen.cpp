/*
 * Records, corrects, deletes and writes off money received against one invoice. Picking an invoice
 * reads its total and its receipts; picking a receipt reads its row into the hidden member 1 of
 * the entry fields, which is then copied to the visible member 0. The hidden box txt_Receipt_id
 * holds the state the commands share: its text is the stored receipt's id or 0, and its back
 * colour is white for no change, yellow for a prepared automatic receipt and light blue for a
 * change to store. A successful store or deletion reads the receipt list again and shows its first
 * row.
 */
#include "billing/receipts/ReceiptsScreen.h"

#include "billing/invoices/BillingScreens.h"
#include "billing/invoices/Money.h"
#include "engine/Database.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "forms/Controls.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"

#include <QCoreApplication>

using namespace bx::forms;
using namespace bx::billing;
using bx::showBox;
namespace engine = bx::engine;
using bx::Currency;
using bx::trimBlanks;

namespace {

constexpr qint32 kHelpContext = 1320;
// Passed to Report_Error together with the method's name, so that a report tells where the error
// arose. It differs from the screen's own name, frm_Receipts.
const QString kModule = QStringLiteral("fReceipt");

// Without a control box the title bar has no close button, so the user leaves through the menus,
// and mnu_Exit can ask about an unstored change first.
constexpr ScreenSpec kScreen{.name = "frm_Receipts", .caption = "Money Received", .left = 600, .top = 600,
                             .width = 11640, .height = 7680, .controlBox = false, .maxButton = false};

// The screen's own controls, after the navigator's.
constexpr ControlSpec kOwnControls[] = {
    {.kind = Kind::Label, .name = "lbl_Invoices", .caption = "Select Invoice :", .left = 5880, .top = 120,
     .width = 3600, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Invoices", .left = 5880, .top = 390, .width = 5640, .height = 1620,
     .tabIndex = 5},
    {.kind = Kind::Label, .name = "lbl_Receipts", .caption = "Receipts for selected Invoice :", .left = 5880,
     .top = 2130, .width = 3240, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Receipts", .left = 5880, .top = 2400, .width = 3240, .height = 1620,
     .tabIndex = 6},
    {.kind = Kind::Label, .name = "lbl_Invoice_Total", .caption = "Selected Invoice Total :", .left = 9240,
     .top = 2400, .width = 2280, .height = 255},
    {.kind = Kind::TextBox, .name = "txt_Invoice_Total", .left = 9240, .top = 2640, .width = 2280, .height = 315,
     .tabStop = false, .locked = true, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_Receipt_Total", .caption = "Total Receipts :", .left = 9240, .top = 3000,
     .width = 2280, .height = 255},
    {.kind = Kind::TextBox, .name = "txt_Receipt_Total", .left = 9240, .top = 3240, .width = 2280, .height = 315,
     .tabStop = false, .locked = true, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_Outstanding", .caption = "Outstanding :", .left = 9240, .top = 3600,
     .width = 2280, .height = 255},
    {.kind = Kind::TextBox, .name = "txt_Outstanding", .left = 9240, .top = 3840, .width = 2280, .height = 315,
     .tabStop = false, .locked = true, .alignment = AlignRight},

    {.kind = Kind::Label, .name = "lbl_Amount", .caption = "Amount Paid :", .left = 5880, .top = 4440,
     .width = 1400, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Amount", .index = 0, .left = 7380, .top = 4380, .width = 1500,
     .height = 315, .tabIndex = 7, .maxLength = 8, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_Method", .caption = "Method :", .left = 5880, .top = 4845, .width = 1400,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::ComboBox, .name = "cmb_Method", .index = 0, .left = 7380, .top = 4785, .width = 2400,
     .height = 315, .tabIndex = 8, .style = DropDownCombo},
    {.kind = Kind::Label, .name = "lbl_Date", .caption = "Payment Date :", .left = 5880, .top = 5250, .width = 1400,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Date", .index = 0, .left = 7380, .top = 5190, .width = 1800, .height = 315,
     .tabIndex = 9, .maxLength = 20},
    {.kind = Kind::Label, .name = "lbl_Pay_Notes", .caption = "Notes :", .left = 5880, .top = 5655, .width = 1400,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Pay_Notes", .index = 0, .left = 7380, .top = 5595, .width = 4140,
     .height = 315, .tabIndex = 10, .maxLength = 255},

    {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add New", .left = 5880, .top = 6420, .width = 1035,
     .height = 420, .tabIndex = 11},
    {.kind = Kind::CommandButton, .name = "cmd_Delete", .caption = "&Delete", .left = 7030, .top = 6420,
     .width = 1035, .height = 420, .tabIndex = 12},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 8180, .top = 6420,
     .width = 1035, .height = 420, .tabIndex = 13},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 9330, .top = 6420,
     .width = 1035, .height = 420, .tabIndex = 14},
    {.kind = Kind::CommandButton, .name = "cmd_Bad_Debt", .caption = "Write Off", .left = 10480, .top = 6420,
     .width = 1035, .height = 420, .tabIndex = 15},


    // The stored members, the family id and the receipt marker.
    {.kind = Kind::TextBox, .name = "txt_Amount", .index = 1, .left = 9000, .top = 4380, .width = 600,
     .height = 315, .visible = false, .tabStop = false},
    {.kind = Kind::ComboBox, .name = "cmb_Method", .index = 1, .left = 9900, .top = 4785, .width = 600,
     .height = 315, .visible = false, .tabStop = false, .style = DropDownCombo},
    {.kind = Kind::TextBox, .name = "txt_Date", .index = 1, .left = 9300, .top = 5190, .width = 600, .height = 315,
     .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Pay_Notes", .index = 1, .left = 9300, .top = 5190, .width = 600,
     .height = 315, .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Receipt_id", .caption = "0", .left = 4620, .top = 2250, .width = 900,
     .height = 315, .visible = false, .tabStop = false, .backColour = kWhite},
};

// Handlers are attached by name in the constructor, so a name changed here must change there too.
constexpr MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Invoices", .caption = "&Invoices"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The order matters: both members of cmb_Method are filled from this list and later compared by
// list index, and the first entry, Cash, is the method a freshly loaded screen proposes.
const char *const kMethods[] = {"Cash", "Cheque", "Credit Card", "Debit Card"};

// The receipt's text fields; its method is the combo box cmb_Method.
const char *const kTextFields[] = {"txt_Amount", "txt_Date", "txt_Pay_Notes"};

} // namespace

// The base class creates the controls and menus first, so the body can look them up by name to
// fill the method lists and attach the handlers.
frm_Receipts::frm_Receipts() : Screen(kScreen, withNavigatorControls(kOwnControls), kMenus)
{
    // The calls the navigator may make back into this screen. They capture this, so they are valid
    // only while the screen exists.
    FamilyNavigator::Hooks hooks;
    hooks.clearScreen = [this] { Clear_screen(); };
    hooks.changesInProgress = [this] { return Check_Changes_In_Progress(); };
    hooks.showSelectedReceipt = [this] { Show_Selected_Receipt(); };
    hooks.keepForUnstoredChange = [this] { return keepForUnstoredChange(); };
    m_navigator = std::make_unique<FamilyNavigator>(*this, FamilyNavigator::Kind::Receipts, std::move(hooks));

    // The hidden member gets the same entries in the same order, because cmb_Method_Click compares
    // list indexes: Cheque has to be index 1 in both.
    for (int member : {0, 1}) {
        for (const char *method : kMethods)
            comboBox("cmb_Method", member)->addItem(QString::fromLatin1(method));
    }
    for (const char *field : kTextFields)
        onKeyPress(QString::fromLatin1(field), [](int, int &key) { Glob_Enter_To_Tab(key); });
    // The handler is told which member lost the focus. Member 1 is the hidden stored copy, so only
    // member 0 can hold an edit by the user.
    onLostFocus("txt_Amount", [this](int index) {
        if (index == 0)
            amountOrDateLeft(true);
    });
    onLostFocus("txt_Date", [this](int index) {
        if (index == 0)
            amountOrDateLeft(false);
    });
    // Notes have no format to check, so a text that differs from the stored one is registered
    // straight away, without the test that amount and date go through.
    onLostFocus("txt_Pay_Notes", [this](int index) {
        if (index == 0 && textBox("txt_Pay_Notes", 0)->text() != textBox("txt_Pay_Notes", 1)->text())
            Check_LostFocus(*textBox("txt_Pay_Notes", 0));
    });
    onClick("cmb_Method", [this](int index) { cmb_Method_Click(index); });
    onClick("lst_Invoices", [this] { lst_Invoices_Click(); });
    // Also reached when code selects a row: lst_Invoices_Click relies on this to show the first
    // receipt after it has filled the list.
    onClick("lst_Receipts", [this] { Display_Receipt(); });
    onClick("cmd_Add", [this] { cmd_Add_Click(); });
    onClick("cmd_Update", [this] { cmd_Update_Click(); });
    onClick("cmd_Delete", [this] { cmd_Delete_Click(); });
    onClick("cmd_Cancel", [this] { cmd_Cancel_Click(); });
    onClick("cmd_Bad_Debt", [this] { cmd_Bad_Debt_Click(); });
    onClick("mnu_Invoices", [this] { m_navigator->handOver(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

frm_Receipts::~frm_Receipts() = default;

// Puts the screen into its empty state: no stored receipt (marker text 0), no change (Clear_screen
// turns the marker white) and empty lists.
void frm_Receipts::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    frame("frame_status")->setBackColour(Form_Back_Colour);
    frame("frame_Navigation")->setBackColour(Form_Back_Colour);
    textBox("txt_Receipt_id")->setText(QStringLiteral("0"));
    textBox("txt_Receipt_id")->setBackColour(kWhite);
    textBox("txt_Status")->setText(QString());
    m_navigator->Setup_Controls();
    // The method proposed for the first new receipt; from then on cmb_Method_Click keeps the
    // user's latest choice here.
    Last_Method = comboBox("cmb_Method", 0)->list(0);
    listBox("lst_Invoices")->clear();
    listBox("lst_Receipts")->clear();
    comboBox("cmb_Names")->clear();
    Clear_screen();
}

void frm_Receipts::activate() { m_navigator->activateByHandOver(); }

// Leaves the cancel argument alone, so closing is not refused here. A change still to be stored
// has to be dealt with earlier, as mnu_Exit_Click does.
void frm_Receipts::queryUnload(bool &, UnloadMode) { m_navigator->closeFamilies(); }

void frm_Receipts::unload(bool &)
{
    bx::screens::showScreen(QStringLiteral("frm_Main_Menu"));
}

// Gives -1 when no row is selected, and 0 when the selected row is a placeholder that stands for
// no invoice. Callers must treat both as having no invoice to work on.
qint32 frm_Receipts::selectedInvoice() const
{
    const ListBox &invoices = *listBox("lst_Invoices");
    return invoices.listIndex() >= 0 ? qint32(invoices.itemData(invoices.listIndex())) : -1;
}

// The marker's text tells a correction from an addition: with 57 in it cmd_Update_Click updates a
// stored receipt, with 0 it inserts a new one. The colour says separately whether there is
// anything to store.
bool frm_Receipts::storedReceiptShown() const { return textBox("txt_Receipt_id")->text() != QLatin1String("0"); }

// ------------------------------------------------------------ the navigator's calls

bool frm_Receipts::Check_Changes_In_Progress()
{
    // Returns true only when a change has to be kept, and the caller must then stop. The call is
    // not a mere question: it empties the status line or drops a prepared receipt on the way.
    TextBox &marker = *textBox("txt_Receipt_id");
    if (marker.backColour() == kWhite) {
        textBox("txt_Status")->setText(QString());
        return false;
    }
    // A yellow receipt was filled in by code, so it is dropped without asking. If 40 is
    // outstanding and the proposed 40 is untouched, it simply goes; once the user changes it to
    // 25, Check_LostFocus turns the marker light blue and the message below appears instead.
    if (marker.backColour() == kYellow) {
        textBox("txt_Status")->setText(QStringLiteral("Automatic receipt addition cancelled"));
        marker.setBackColour(kWhite);
        Clear_screen();
        return false;
    }
    showBox(QStringLiteral("There are changes already in progress"), MsgOk);
    return true;
}

// Leaving the screen: the receipt field being edited registers its change as
// it loses the focus; then whether a change waits to be stored (a prepared
// automatic receipt is none).
bool frm_Receipts::unstoredChange()
{
    button("cmd_Update")->setFocus();
    // Lets the lost-focus handler run before the marker is read. Without it the colour could still
    // be white although the field just left was edited.
    QCoreApplication::processEvents();
    const quint32 marker = textBox("txt_Receipt_id")->backColour();
    return marker != kWhite && marker != kYellow;
}

// Before a hand-over: an unstored change is stored when the user says Yes;
// either way the screen stays.
bool frm_Receipts::keepForUnstoredChange()
{
    if (!unstoredChange())
        return false;
    if (askSaveChanges())
        cmd_Update_Click();
    return true;
}

// Shows the selected receipt, or the first when none is selected. When that row is the "(None)"
// entry with id 0, the invoice has no receipts yet, so one for the outstanding amount is prepared
// instead.
void frm_Receipts::Show_Selected_Receipt()
{
    ListBox &receipts = *listBox("lst_Receipts");
    // Covers both the -1 and the 0 of selectedInvoice(), and an empty list, in which row 0 could
    // not be selected.
    if (selectedInvoice() <= 0 || receipts.count() == 0)
        return;
    if (receipts.listIndex() < 0)
        receipts.setListIndex(0);
    if (receipts.itemData(receipts.listIndex()) != 0) {
        Display_Receipt();
    } else {
        Setup_Add();
        textBox("txt_Amount", 0)->setFocus();
    }
}

// ------------------------------------------------------------ invoices and receipts

void frm_Receipts::lst_Invoices_Click()
{
    // Putting the old selection back with setListIndex raises this click again. The flag makes
    // that inner call do nothing; otherwise it would check for changes and show the message a
    // second time.
    if (m_restoringInvoice)
        return;
    ListBox &invoices = *listBox("lst_Invoices");
    TextBox &outstanding = *textBox("txt_Outstanding");
    try {
        // No selection or a placeholder row: there is nothing to read, so the amounts become 0.
        // The index is still remembered as the one to return to.
        if (invoices.listIndex() < 0 || invoices.itemData(invoices.listIndex()) == 0) {
            textBox("txt_Invoice_Total")->setText(QStringLiteral("0"));
            outstanding.setText(QStringLiteral("0"));
            outstanding.setBackColour(kWhite);
            m_shownInvoice = invoices.listIndex();
            return;
        }
        // Must come before m_shownInvoice is overwritten, since that still holds the previous row.
        // With a change pending on row 2, a click on row 5 puts the selection back on row 2 and
        // keeps the typed values.
        if (Check_Changes_In_Progress()) {
            m_restoringInvoice = true;
            invoices.setListIndex(m_shownInvoice);
            m_restoringInvoice = false;
            return;
        }
        m_shownInvoice = invoices.listIndex();
        engine::QueryDef amount = mainQuery(QStringLiteral("Qry_Select_Invoice_Amount"));
        amount.setParameter(QStringLiteral("par_Invoice_id"), selectedInvoice());
        const auto row = amount.openRecordset(engine::RecordsetType::Snapshot);
        // An invoice that is not found and one whose total is Null both show as 0, so the later
        // subtraction has a number to work with.
        const QVariant total = row->eof() ? QVariant() : row->value(QStringLiteral("total"));
        textBox("txt_Invoice_Total")->setText(total.isNull() ? QStringLiteral("0") : currencyText(currencyValue(total)));
        row->close();
        // The invoice total must already be in its box here, because Get_Receipts works out the
        // outstanding amount from the boxes.
        Get_Receipts();
        listBox("lst_Receipts")->setListIndex(0);   // shows it
    } catch (const std::exception &e) {
        // An error while the old row was being put back would leave the flag set, and later clicks
        // on the list would then be ignored.
        m_restoringInvoice = false;
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("lst_Invoices_Click"), pendingError(e));
    }
}

// Fills the receipt list, then the receipt total and the outstanding amount, and has the navigator
// work out its overall position. Unless an error stops it, the list ends up with at least one row,
// as "(None)" with id 0 stands in for an invoice without receipts.
void frm_Receipts::Get_Receipts()
{
    ListBox &receipts = *listBox("lst_Receipts");
    TextBox &total = *textBox("txt_Receipt_Total");
    TextBox &outstanding = *textBox("txt_Outstanding");
    try {
        receipts.clear();
        // The receipt shown so far belongs to the old list, so its id is dropped before anything
        // new is read.
        textBox("txt_Receipt_id")->setText(QStringLiteral("0"));
        total.setText(QStringLiteral("0"));
        outstanding.setText(QStringLiteral("0"));
        outstanding.setBackColour(kWhite);
        ListBox &invoices = *listBox("lst_Invoices");
        // Row 0 with id 0 means the invoice list holds only a placeholder, so there is no invoice
        // to query.
        if (invoices.listIndex() < 0 || invoices.count() == 0 || invoices.itemData(0) == 0) {
            receipts.addItem(QStringLiteral("(None)"), 0);
            return;
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Get_Receipts"), pendingError(e));
        return;
    }
    setHourglass(true);
    try {
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Invoice_Receipts"));
        query.setParameter(QStringLiteral("par_invoice_id"), selectedInvoice());
        const auto rows = query.openRecordset(engine::RecordsetType::Snapshot);
        Currency sum;
        if (rows->eof())
            receipts.addItem(QStringLiteral("(None)"), 0);
        // Receipts of 50 and 30 give two rows and a sum of 80. A receipt with a Null amount is
        // still listed, with its date only, and adds nothing to the sum.
        for (; !rows->eof(); rows->moveNext()) {
            const QVariant amount = rows->value(QStringLiteral("Receipt_Amount"));
            const QVariant date = rows->value(QStringLiteral("Receipt_Date"));
            QString amountShown;
            if (!amount.isNull()) {
                amountShown = currencyText(currencyValue(amount));
                sum = sum + currencyValue(amount);
            }
            receipts.addItem(amountShown + QStringLiteral(" on ") + (date.isNull() ? QString() : dateText(date.toDateTime())),
                             rows->value(QStringLiteral("Receipt_id")).toLongLong());
        }
        rows->close();
        // The total has to be in its box before the next call, which reads it from there: an
        // invoice of 120 less these 80 leaves 40 outstanding.
        total.setText(currencyText(sum));
        Calculate_Outstanding();
        m_navigator->Calculate_Overall_Posn();
    } catch (const std::exception &e) {
        // The hourglass is taken away on both ways out of the read, here before the error is
        // reported.
        setHourglass(false);
        total.setText(QStringLiteral("0"));
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Get_Receipts"), pendingError(e));
        return;
    }
    setHourglass(false);
}

// The invoice total less the receipts, from the amounts as they are shown.
Currency frm_Receipts::shownOutstanding() const
{
    // A text that is not an amount counts as zero. More receipts than the invoice asks for give a
    // negative result: 100 less 120 is -20.
    return parseAmount(textBox("txt_Invoice_Total")->text()).value_or(Currency())
           - parseAmount(textBox("txt_Receipt_Total")->text()).value_or(Currency());
}

void frm_Receipts::Calculate_Outstanding()
{
    TextBox &outstanding = *textBox("txt_Outstanding");
    outstanding.setText(QStringLiteral("0"));
    outstanding.setBackColour(kWhite);
    const Currency amount = shownOutstanding();
    outstanding.setText(currencyText(amount));
    // Only a positive amount is marked as owing; a settled or overpaid invoice keeps the white box
    // set above.
    if (amount > Currency())
        outstanding.setBackColour(owingColour(true));
}

// Reads the receipts again after a store or a deletion and shows the first of them, which need not
// be the one just stored.
void frm_Receipts::Select_Receipt()
{
    Get_Receipts();
    ListBox &receipts = *listBox("lst_Receipts");
    // Get_Receipts adds at least one row when it succeeds, so an empty list means it failed after
    // clearing the list.
    if (receipts.count() == 0) {
        Report_Error(300000, QStringLiteral("Unexpected error while selecting a receipt"), MsgInformation, kModule,
                     QStringLiteral("Select_Receipt"));
        return;
    }
    receipts.setListIndex(0);
    Display_Receipt();
}

// Reads the selected receipt from the database instead of relying on the list text, fills the
// stored members and copies them to the visible ones. The "(None)" row, id 0, empties the fields
// instead. It throws away any edit on show, which is how cmd_Cancel_Click undoes one.
void frm_Receipts::Display_Receipt()
{
    try {
        ListBox &receipts = *listBox("lst_Receipts");
        TextBox &marker = *textBox("txt_Receipt_id");
        // Reset first, so that an early return or an error does not leave the former receipt's id
        // behind as if it were still shown.
        marker.setText(QStringLiteral("0"));
        if (receipts.listIndex() < 0) {
            textBox("txt_Status")->setText(QStringLiteral("No Receipt selected"));
            return;
        }
        const qint32 id = qint32(receipts.itemData(receipts.listIndex()));
        if (id == 0) {
            Clear_screen();
            return;
        }
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Receipt"));
        query.setParameter(QStringLiteral("par_receipt_id"), id);
        const auto row = query.openRecordset(engine::RecordsetType::Snapshot);
        if (row->eof()) {
            row->close();
            textBox("txt_Status")->setText(QStringLiteral("No Receipt found"));
            Report_Error(300007, QStringLiteral("Could not find selected Receipt"), MsgInformation, kModule,
                         QStringLiteral("Display_Receipt"));
            return;
        }
        const QVariant date = row->value(QStringLiteral("Receipt_Date"));
        const QVariant amount = row->value(QStringLiteral("Receipt_Amount"));
        textBox("txt_Date", 1)->setText(date.isNull() ? QString() : dateText(date.toDateTime()));
        textBox("txt_Amount", 1)->setText(amount.isNull() ? QString() : currencyText(currencyValue(amount)));
        comboBox("cmb_Method", 1)->setText(row->value(QStringLiteral("Receipt_Method")).toString());
        textBox("txt_Pay_Notes", 1)->setText(row->value(QStringLiteral("Receipt_Notes")).toString());
        row->close();
        Clear_highlights();
        showStoredValues();
        // Written last: the id counts as shown only once all its values are in the fields.
        marker.setText(QString::number(id));
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Display_Receipt"), pendingError(e));
    }
}

// Member 0 (shown) of the four receipt fields := member 1 (stored or prepared).
void frm_Receipts::showStoredValues()
{
    for (const char *field : kTextFields)
        textBox(QString::fromLatin1(field), 0)->setText(textBox(QString::fromLatin1(field), 1)->text());
    comboBox("cmb_Method", 0)->setText(comboBox("cmb_Method", 1)->text());
}

// Prepares a new receipt for the whole outstanding amount, dated now. The values go into the
// stored members first and are then copied, so leaving a field untouched finds both members equal
// and registers no change. Does nothing when the list has no real invoice.
void frm_Receipts::Setup_Add()
{
    try {
        ListBox &invoices = *listBox("lst_Invoices");
        if (invoices.count() == 0 || invoices.itemData(0) == 0)
            return;
        textBox("txt_Status")->setText(QStringLiteral("Adding a new Receipt"));
        for (const char *box : {"txt_Invoice_Total", "txt_Receipt_Total"}) {
            if (textBox(QString::fromLatin1(box))->text().trimmed().isEmpty())
                textBox(QString::fromLatin1(box))->setText(QStringLiteral("0"));
        }
        // Set by code, so kept whole even where it is longer than the amount box lets the user type.
        textBox("txt_Amount", 1)->setText(currencyText(shownOutstanding()));
        textBox("txt_Date", 1)->setText(dateText(bx::localNow()));
        textBox("txt_Pay_Notes", 1)->setText(QString());
        // Uses the method chosen last, so a run of cheques need not be set one by one; with none
        // remembered it takes the first entry of the list.
        comboBox("cmb_Method", 1)->setText(trimBlanks(Last_Method).isEmpty() ? comboBox("cmb_Method", 1)->list(0)
                                                                             : Last_Method);
        showStoredValues();
        // Yellow means prepared but not yet touched by the user: it may be dropped without asking,
        // while cmd_Update_Click accepts it and stores it as it stands.
        textBox("txt_Receipt_id")->setBackColour(kYellow);
        textBox("txt_Amount", 0)->setBackColour(kYellow);
        textBox("txt_Date", 0)->setBackColour(kYellow);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Setup_Add"), pendingError(e));
    }
}

// ------------------------------------------------------------ the receipt fields

void frm_Receipts::Check_LostFocus(Control &field)
{
    // Called once a field is known to differ from its stored copy. A light blue field shows the
    // user what was changed; a light blue marker tells the commands there is something to store.
    try {
        TextBox &marker = *textBox("txt_Receipt_id");
        // Text boxes and the combo box keep their text in different classes, so the kind must be
        // tested before the cast.
        const QString text = field.kind() == Kind::ComboBox ? static_cast<ComboBox &>(field).text()
                                                            : static_cast<TextBox &>(field).text();
        const bool blank = text.trimmed().isEmpty();
        // Editing is allowed when an addition or a change is under way, or when a stored receipt
        // is on show. A white marker with id 0 is neither, so the message below appears; the typed
        // text stays in the field.
        if (marker.backColour() != kWhite || storedReceiptShown()) {
            if (!blank) {
                field.setBackColour(kLightBlue);
                marker.setBackColour(kLightBlue);
            }
            return;
        }
        showBox(QStringLiteral("There is no record to edit. ") + QString::fromLatin1(kCrLf)
                    + QStringLiteral("Choose a Receipt to edit, or press Add New"),
                MsgOk);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Check_LostFocus"), pendingError(e));
    }
}

// Shared by the amount and date boxes, told apart by the flag. A text equal to the stored member
// is skipped at once, so merely tabbing through marks nothing.
void frm_Receipts::amountOrDateLeft(bool amount)
{
    const QString name = amount ? QStringLiteral("txt_Amount") : QStringLiteral("txt_Date");
    TextBox &shown = *textBox(name, 0);
    if (shown.text() == textBox(name, 1)->text())
        return;
    const bool valid = amount ? parseAmount(shown.text()).has_value() : parseDate(shown.text()).has_value();
    // A text that cannot be read keeps the focus in its box and is not registered as a change. A
    // blank one is not called invalid here; Validate_Data makes the final check before storing.
    if (!shown.text().trimmed().isEmpty() && !valid) {
        showBox(amount ? QStringLiteral("This is not a valid currency") : QStringLiteral("This is not a valid date"),
                MsgOk);
        shown.setFocus();
        return;
    }
    Check_LostFocus(shown);
}

void frm_Receipts::cmb_Method_Click(int index)
{
    ComboBox &shown = *comboBox("cmb_Method", 0);
    // Ignores the hidden member, and a click that picks the entry already stored. The index
    // comparison works because both lists were filled alike.
    if (index != 0 || shown.listIndex() == comboBox("cmb_Method", 1)->listIndex())
        return;
    Last_Method = shown.text();
    Check_LostFocus(shown);
}

// More than a matter of looks: turning the marker white also declares that there is no change to
// store, so it may be called only when the edits are stored or given up.
void frm_Receipts::Clear_highlights()
{
    try {
        for (const char *field : kTextFields)
            textBox(QString::fromLatin1(field), 0)->setBackColour(kWhite);
        comboBox("cmb_Method", 0)->setBackColour(kWhite);
        textBox("txt_Receipt_id")->setBackColour(kWhite);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Clear_highlights"), pendingError(e));
    }
}

// Empties both members of the fields and, through Clear_highlights, ends any change in progress.
// The marker's text is left as it is, so a caller that must forget a stored receipt has to set it
// to 0 itself.
void frm_Receipts::Clear_screen()
{
    try {
        for (const char *field : kTextFields)
            textBox(QString::fromLatin1(field), 0)->setText(QString());
        comboBox("cmb_Method", 0)->setText(QString());
        Clear_highlights();
        for (const char *field : kTextFields)
            textBox(QString::fromLatin1(field), 1)->setText(QString());
        comboBox("cmb_Method", 1)->setText(QString());
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Clear_screen"), pendingError(e));
    }
}

// ------------------------------------------------------------ the commands

void frm_Receipts::cmd_Add_Click()
{
    textBox("txt_Status")->setText(QString());
    if (Check_Changes_In_Progress())
        return;
    ListBox &invoices = *listBox("lst_Invoices");
    if (invoices.count() > 0 && invoices.itemData(0) != 0) {
        Setup_Add();
        // Has to follow Setup_Add, which leaves the marker yellow. Light blue makes this a
        // deliberate addition that is not dropped silently, and id 0 makes cmd_Update_Click insert
        // it.
        textBox("txt_Receipt_id")->setBackColour(kLightBlue);
        textBox("txt_Receipt_id")->setText(QStringLiteral("0"));
        textBox("txt_Amount", 0)->setFocus();
    } else {
        textBox("txt_Status")->setText(QStringLiteral("There must be an Invoice before you can add a receipt"));
    }
}

// Checks the visible fields and fills the parameters that the insert and update queries have in
// common; p_Receipt_id is left to the caller. ok becomes true only after the last parameter is
// set, so the query must not be run while it is false. A failed check names its reason in the
// status line and puts the focus on the control concerned.
void frm_Receipts::Validate_Data(engine::QueryDef &query, bool &ok)
{
    ok = false;
    TextBox &status = *textBox("txt_Status");
    try {
        const qint32 invoice = selectedInvoice();
        if (invoice < 0) {
            status.setText(QStringLiteral("No Invoice selected"));
            listBox("lst_Invoices")->setFocus();
            return;
        }
        if (invoice == 0) {
            status.setText(QStringLiteral("Invalid Invoice Selected"));
            listBox("lst_Invoices")->setFocus();
            return;
        }
        query.setParameter(QStringLiteral("p_invoice_id"), invoice);
        const std::optional<Currency> amount = parseAmount(textBox("txt_Amount", 0)->text());
        if (!amount) {
            status.setText(QStringLiteral("Invalid Amount"));
            textBox("txt_Amount", 0)->setFocus();
            return;
        }
        query.setParameter(QStringLiteral("p_Amount"), QVariant::fromValue(*amount));
        query.setParameter(QStringLiteral("p_Method"), comboBox("cmb_Method", 0)->text());
        query.setParameter(QStringLiteral("p_notes"), textBox("txt_Pay_Notes", 0)->text());
        const std::optional<QDateTime> date = parseDate(textBox("txt_Date", 0)->text());
        if (!date) {
            status.setText(QStringLiteral("Invalid Date"));
            textBox("txt_Date", 0)->setFocus();
            return;
        }
        query.setParameter(QStringLiteral("p_date"), *date);
        ok = true;
    } catch (const std::exception &e) {
        ok = false;
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Validate_Data"), pendingError(e));
    }
}

// Stores the receipt on show by insert or update. On a failed check or a row count other than one
// it returns with the marker still coloured, so the typed values stay pending and can be corrected
// or cancelled.
void frm_Receipts::cmd_Update_Click()
{
    TextBox &status = *textBox("txt_Status");
    try {
        // White is the only colour refused, so a prepared yellow receipt can be stored with a
        // single click.
        if (textBox("txt_Receipt_id")->backColour() == kWhite) {
            status.setText(QStringLiteral("No changes to update"));
            return;
        }
        bool ok = false;
        // The marker's id decides: 0 leads to the insert, any other text to the update of the
        // selected receipt.
        if (storedReceiptShown()) {
            ListBox &receipts = *listBox("lst_Receipts");
            if (receipts.listIndex() < 0) {
                status.setText(QStringLiteral("No Receipt selected"));
                return;
            }
            engine::QueryDef update = mainQuery(QStringLiteral("Qry_Update_Receipt"));
            update.setParameter(QStringLiteral("p_Receipt_id"), qint32(receipts.itemData(receipts.listIndex())));
            Validate_Data(update, ok);
            if (!ok)
                return;
            update.execute(kActionOptions);
            // A receipt deleted meanwhile, or no longer of this invoice, changes no row: never told as stored.
            if (update.recordsAffected() != 1) {
                status.setText(QStringLiteral("COULD NOT UPDATE RECEIPT"));
                return;
            }
            status.setText(QStringLiteral("Receipt updated successfully"));
        } else {
            engine::QueryDef insert = mainQuery(QStringLiteral("Qry_Insert_Receipt"));
            Validate_Data(insert, ok);
            if (!ok)
                return;
            insert.execute(kActionOptions);
            if (insert.recordsAffected() != 1) {
                status.setText(QStringLiteral("COULD NOT ADD RECEIPT"));
                return;
            }
            status.setText(QStringLiteral("Receipt added successfully"));
        }
        // Ends the change only after exactly one row was written; the reload that follows replaces
        // the fields.
        Clear_highlights();
        Select_Receipt();
        m_navigator->Calculate_Overall_Posn();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Update"), pendingError(e));
    }
}

// Deletes the selected receipt after a question. A prepared automatic receipt is dropped on the
// way, while a real change in progress stops the deletion.
void frm_Receipts::cmd_Delete_Click()
{
    TextBox &status = *textBox("txt_Status");
    try {
        status.setText(QString());
        if (Check_Changes_In_Progress())
            return;
        ListBox &receipts = *listBox("lst_Receipts");
        if (receipts.listIndex() < 0) {
            status.setText(QStringLiteral("No Receipt selected"));
            return;
        }
        const qint32 id = qint32(receipts.itemData(receipts.listIndex()));
        // Id 0 is the "(None)" row, which is selectable but stands for no receipt.
        if (id <= 0) {
            showBox(QStringLiteral("There are no receipts to select"), MsgOk);
            return;
        }
        showBox(QStringLiteral("Do you really want to delete this receipt?"), MsgQuestionYesNo);
        // showBox leaves the answer in the global Msg_Reply, so it has to be read before another
        // box is shown.
        if (Msg_Reply != ReplyYes) {
            status.setText(QStringLiteral("Deletion cancelled"));
            return;
        }
        engine::QueryDef remove = mainQuery(QStringLiteral("Qry_Delete_Receipt"));
        remove.setParameter(QStringLiteral("par_receipt_id"), id);
        remove.execute(kActionOptions);
        status.setText(QStringLiteral("Deletion successful"));
        // The receipt total and outstanding amount change with the deletion: without the 30 of two
        // receipts of 50 and 30, an invoice of 120 has 70 outstanding instead of 40.
        Select_Receipt();
        m_navigator->Calculate_Overall_Posn();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Delete"), pendingError(e));
    }
}

// Undoes a change by reading the stored receipt again, and an addition by emptying the fields, as
// it has no stored row to return to.
void frm_Receipts::cmd_Cancel_Click()
{
    try {
        TextBox &status = *textBox("txt_Status");
        if (textBox("txt_Receipt_id")->backColour() == kWhite) {
            status.setText(QStringLiteral("Nothing to cancel"));
            return;
        }
        if (storedReceiptShown()) {
            // Set before the read, so that a message from Display_Receipt, such as "No Receipt
            // found", is not overwritten.
            status.setText(QStringLiteral("Change cancelled"));
            Display_Receipt();
        } else {
            Clear_screen();
            status.setText(QStringLiteral("Addition cancelled"));
        }
        textBox("txt_Amount", 0)->setFocus();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Cancel_Click"), pendingError(e));
    }
}

// Writes off the outstanding amount by adding a line to the invoice; no receipt is made. The
// checks run from cheap to final: no pending change, an invoice selected, a readable amount other
// than zero, and the user's consent.
void frm_Receipts::cmd_Bad_Debt_Click()
{
    TextBox &status = *textBox("txt_Status");
    try {
        // Yellow counts here too, so a prepared automatic receipt must be cancelled or stored
        // before a write-off.
        if (textBox("txt_Receipt_id")->backColour() != kWhite) {
            status.setText(QStringLiteral("Cannot write off while changes in progress"));
            return;
        }
        if (selectedInvoice() < 0) {
            status.setText(QStringLiteral("No Invoice selected"));
            listBox("lst_Invoices")->setFocus();
            return;
        }
        // The text is parsed for the check and also quoted in the question, so the user agrees to
        // the figure on the screen.
        const QString shown = textBox("txt_Outstanding")->text();
        const std::optional<Currency> outstanding = parseAmount(shown);
        if (!outstanding) {
            status.setText(QStringLiteral("Invalid Amount Outstanding"));
            return;
        }
        if (*outstanding == Currency()) {
            status.setText(QStringLiteral("cannot write off a zero amount"));
            return;
        }
        showBox(QStringLiteral("Do You wish to have ") + shown
                    + QStringLiteral(" Written off, by raising a discount line for the amount?"),
                MsgYesNo);
        if (Msg_Reply != ReplyYes) {
            status.setText(QStringLiteral("Write off cancelled"));
            textBox("txt_Amount", 0)->setFocus();
            return;
        }
        bool ok = false;
        Insert_Bad_Debt(ok);
        showBox(ok ? QStringLiteral("Outstanding amount written off") : QStringLiteral("Write off cancelled due to error"),
                MsgOk);
        // Done after a failure as well: the invoices are read again, and selecting the first one
        // brings its total and receipts up to date. The selection may therefore move away from the
        // invoice just written off.
        m_navigator->Get_Invoices();
        listBox("lst_Invoices")->setListIndex(0);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Bad_Debt_Click"), pendingError(e));
    }
}

// ok is true only when exactly one line was inserted; the caller picks its closing message by it,
// while the status line gives the detail.
void frm_Receipts::Insert_Bad_Debt(bool &ok)
{
    ok = false;
    TextBox &status = *textBox("txt_Status");
    try {
        engine::QueryDef insert = mainQuery(QStringLiteral("Qry_Insert_Invoice_Line"));
        const qint32 invoice = selectedInvoice();
        if (invoice <= 0) {
            status.setText(QStringLiteral("Invalid Invoice Selected"));
            listBox("lst_Invoices")->setFocus();
            return;
        }
        // The notes field describes the write-off only while it holds no stored receipt's notes.
        const QString notes = textBox("txt_Pay_Notes", 0)->text();
        // The caller has made sure that no change is pending, so with marker text 0 any notes were
        // typed while no receipt was being edited, and they become the line's description.
        // Otherwise the standard text is used.
        const bool ownNotes = !storedReceiptShown() && !notes.trimmed().isEmpty();
        insert.setParameter(QStringLiteral("par_Description"), ownNotes ? notes : QStringLiteral("Amount written off"));
        insert.setParameter(QStringLiteral("par_Invoice_id"), invoice);
        // Null for pupil, course and activity: the line is tied to the invoice only.
        insert.setParameter(QStringLiteral("par_Pupil_id"), QVariant());
        insert.setParameter(QStringLiteral("par_Course_id"), QVariant());
        insert.setParameter(QStringLiteral("par_Activity_id"), QVariant());
        insert.setParameter(QStringLiteral("par_Type"), 9);
        const Currency shown = parseAmount(textBox("txt_Outstanding")->text()).value_or(Currency());
        // The sign is turned, so 40 outstanding is stored as a line of -40.
        insert.setParameter(QStringLiteral("par_Amount"), QVariant::fromValue(Currency() - shown));
        insert.execute(kActionOptions);
        if (insert.recordsAffected() == 1) {
            status.setText(QStringLiteral("Line added successfully"));
            ok = true;
        } else {
            status.setText(QStringLiteral("COULD NOT ADD LINE"));
        }
    } catch (const std::exception &e) {
        ok = false;
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Insert_Bad_Debt"), pendingError(e));
    }
}

// Leaves the screen unless the user chooses to save. After a Yes the screen stays open even when
// the store succeeds, so the result can be read in the status line.
void frm_Receipts::mnu_Exit_Click()
{
    try {
        // The order counts: unstoredChange first lets the field being edited register its change,
        // and the question is asked only if there is one. A No gives the edit up and closes the
        // screen.
        if (unstoredChange() && askSaveChanges())
            cmd_Update_Click();   // the screen stays open
        else
            Screens::unload(*this);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("mnu_Exit"), pendingError(e));
    }
}
