/*
 * Runs the invoice browser: picking an invoice in the list stores its id in the hidden
 * txt_Invoice_id, and Get_Invoice_Lines reads that box to fill the line list. Database ids travel
 * as the item data of the list entries, with 0 marking a placeholder such as "(None)", so handlers
 * test the id before acting on it. Adding and changing go through cmd_Setup_Lines_Screen to the
 * modal editor; deletions run their queries here. After either, the affected list is read again
 * from the database and a row is selected anew. Moving between families and filling the invoice
 * list are left to the FamilyNavigator, which calls back to Clear_screen.
 */
#include "billing/invoices/InvoicesScreen.h"

#include "billing/invoices/BillingScreens.h"
#include "billing/invoices/InvoiceLinesScreen.h"
#include "billing/invoices/Money.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/Controls.h"
#include "forms/DataControl.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"

using namespace bx::forms;
using namespace bx::billing;
using bx::showBox;
namespace engine = bx::engine;

namespace {

constexpr qint32 kHelpContext = 1330;
// Passed with each Report_Error call, next to the name of the failing routine, so it should stay
// the same for the whole screen.
const QString kModule = QStringLiteral("fInvoice");

constexpr ScreenSpec kScreen{.name = "frm_Invoices", .caption = "Invoices for Families", .left = 600, .top = 600,
                             .width = 11640, .height = 7680, .controlBox = false, .maxButton = false};

// The screen's own controls, after the navigator's.
constexpr ControlSpec kOwnControls[] = {
    {.kind = Kind::Label, .name = "lbl_Invoices", .caption = "Current Invoices :", .left = 5880, .top = 120,
     .width = 3600, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Invoices", .left = 5880, .top = 390, .width = 3840, .height = 2370,
     .tabIndex = 5},
    {.kind = Kind::CommandButton, .name = "cmd_Add_Invoice", .caption = "&Add New Invoice", .left = 9840,
     .top = 390, .width = 1680, .height = 420, .tabIndex = 6},
    {.kind = Kind::CommandButton, .name = "cmd_Change_Invoice", .caption = "&Change Invoice", .left = 9840,
     .top = 930, .width = 1680, .height = 420, .tabIndex = 7},
    {.kind = Kind::CommandButton, .name = "cmd_Delete_Invoice", .caption = "&Delete Invoice", .left = 9840,
     .top = 1470, .width = 1680, .height = 420, .tabIndex = 8},

    {.kind = Kind::Label, .name = "lbl_Lines", .caption = "Lines on the Selected Invoice:", .left = 5880,
     .top = 2940, .width = 3600, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Lines", .left = 5880, .top = 3210, .width = 5640, .height = 3210,
     .tabIndex = 9},
    {.kind = Kind::CommandButton, .name = "cmd_Add_Line", .caption = "Add New Line", .left = 5880, .top = 6540,
     .width = 1680, .height = 420, .tabIndex = 10},
    {.kind = Kind::CommandButton, .name = "cmd_Change_Line", .caption = "Change Line", .left = 7860, .top = 6540,
     .width = 1680, .height = 420, .tabIndex = 11},
    {.kind = Kind::CommandButton, .name = "cmd_Delete_Line", .caption = "Delete &Line ", .left = 9840, .top = 6540,
     .width = 1680, .height = 420, .tabIndex = 12},


    {.kind = Kind::TextBox, .name = "txt_Invoice_id", .left = 4620, .top = 2250, .width = 900, .height = 315,
     .visible = false, .tabStop = false},
};

constexpr MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Receipts", .caption = "&Receipts"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The text of a money column ("" for Null).
QString amountText(const QVariant &amount)
{
    return amount.isNull() ? QString() : currencyText(currencyValue(amount));
}

} // namespace

// The base class receives the navigator's controls merged with this screen's own, so they are in
// place before the FamilyNavigator is created in the body and before handlers are attached by
// control name. A misspelt name here is not caught by the compiler, as the controls are looked up
// by string.
frm_Invoices::frm_Invoices() : Screen(kScreen, withNavigatorControls(kOwnControls), kMenus)
{
    FamilyNavigator::Hooks hooks;
    hooks.clearScreen = [this] { Clear_screen(); };
    m_navigator = std::make_unique<FamilyNavigator>(*this, FamilyNavigator::Kind::Invoices, std::move(hooks));
    onClick("lst_Invoices", [this] { lst_Invoices_Click(); });
    // Four buttons share one routine and differ only in the mode they pass on. A further editor
    // button needs a row here, a control in kOwnControls and, unless it changes existing data, its
    // own case in cmd_Setup_Lines_Screen.
    const std::pair<const char *, Mode> editorButtons[] = {
        {"cmd_Add_Invoice", NewInvoice}, {"cmd_Add_Line", NewLine},
        {"cmd_Change_Invoice", ChangeInvoice}, {"cmd_Change_Line", ChangeLine},
    };
    for (const auto &[button, mode] : editorButtons) {
        // The mode is captured by value because the handler runs long after this loop and its
        // table are gone.
        onClick(QString::fromLatin1(button), [this, mode] {
            cmd_Setup_Lines_Screen(mode);
            // Runs even when the editor was refused or failed, since cmd_Setup_Lines_Screen
            // catches its own standard exceptions and returns normally.
            m_navigator->Calculate_Overall_Posn();
        });
    }
    onClick("cmd_Delete_Line", [this] { cmd_Delete_Line_Click(); });
    onClick("cmd_Delete_Invoice", [this] { cmd_Delete_Click(); });
    onClick("mnu_Receipts", [this] { m_navigator->handOver(); });
    onClick("mnu_Exit", [this] {
        try {
            Screens::unload(*this);
        } catch (const std::exception &e) {
            Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("mnu_Exit"), pendingError(e));
        }
    });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

frm_Invoices::~frm_Invoices() = default;

void frm_Invoices::load()
{
    // Set before any control is touched: while the navigator reports loading, lst_Invoices_Click
    // returns at once, so list changes during set-up do not start line queries.
    m_navigator->setLoading(true);
    frame("frame_Navigation")->setCaption(QStringLiteral("Select a Family"));
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    // The two frames are coloured one by one after the general form set-up, which is given the
    // same colour.
    frame("frame_status")->setBackColour(Form_Back_Colour);
    frame("frame_Navigation")->setBackColour(Form_Back_Colour);
    m_navigator->Setup_Controls();
    Clear_screen();
    textBox("txt_Status")->setText(QString());
}

void frm_Invoices::activate() { m_navigator->activateByHandOver(); }

// The cancel flag is left untouched, so this screen never refuses to close; it only uses the
// moment to let the navigator close its families.
void frm_Invoices::queryUnload(bool &, UnloadMode) { m_navigator->closeFamilies(); }

void frm_Invoices::unload(bool &)
{
    // Runs on unload whatever started it, so closing the screen leads back to the main menu.
    bx::screens::showScreen(QStringLiteral("frm_Main_Menu"));
}

void frm_Invoices::Clear_screen()
{
    try {
        listBox("lst_Invoices")->clear();
        listBox("lst_Lines")->clear();
        // Zero means no invoice: Get_Invoice_Lines then shows "(None)" without querying, and the
        // id of the previous family's invoice cannot linger.
        textBox("txt_Invoice_id")->setText(QStringLiteral("0"));
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Clear_screen"), pendingError(e));
    }
}

void frm_Invoices::lst_Invoices_Click()
{
    ListBox &invoices = *listBox("lst_Invoices");
    // Also returns when nothing is selected, because itemData needs a valid index.
    if (m_navigator->loading() || invoices.listIndex() < 0)
        return;
    textBox("txt_Invoice_id")->setText(QString::number(invoices.itemData(invoices.listIndex())));
    Get_Invoice_Lines();
}

// Rebuilds the line list for the id in txt_Invoice_id, not for the row selected in lst_Invoices,
// so the box must be set first. Two queries feed the one list: rows with a pupil name come first,
// then those shown by amount and description alone. Errors are reported here and not passed on,
// which can leave the list empty or partly filled.
void frm_Invoices::Get_Invoice_Lines()
{
    ListBox &lines = *listBox("lst_Lines");
    try {
        lines.clear();
        const QString id = textBox("txt_Invoice_id")->text().trimmed();
        // toInt gives 0 for text that is not a whole number, so such text ends in "(None)" just
        // like an empty box or "0".
        if (id.isEmpty() || id.toInt() == 0) {
            lines.addItem(QStringLiteral("(None)"), 0);
            return;
        }
        engine::QueryDef pupilLines = mainQuery(QStringLiteral("Qry_Select_Invoice_Lines_Display"));
        pupilLines.setParameter(QStringLiteral("par_Invoice_id"), id.toInt());
        auto rows = pupilLines.openRecordset(engine::RecordsetType::Snapshot);
        for (; !rows->eof(); rows->moveNext())
            lines.addItem(rows->value(QStringLiteral("Pupil_Name")).toString() + QLatin1Char(' ')
                              + amountText(rows->value(QStringLiteral("Amount"))) + QStringLiteral(" --- ")
                              + rows->value(QStringLiteral("Description")).toString(),
                          rows->value(QStringLiteral("Line_id")).toLongLong());
        rows->close();
        engine::QueryDef otherLines = mainQuery(QStringLiteral("Qry_Select_Invoice_Lines_NP_Display"));
        otherLines.setParameter(QStringLiteral("par_Invoice_id"), id.toInt());
        rows = otherLines.openRecordset(engine::RecordsetType::Snapshot);
        for (; !rows->eof(); rows->moveNext())
            lines.addItem(amountText(rows->value(QStringLiteral("Amount"))) + QStringLiteral(" for ")
                              + rows->value(QStringLiteral("Description")).toString(),
                          rows->value(QStringLiteral("Line_id")).toLongLong());
        rows->close();
        // Tested after both queries, as an invoice may have lines from only one of them. The
        // placeholder carries id 0, which cmd_Delete_Line_Click refuses to delete.
        if (lines.count() == 0)
            lines.addItem(QStringLiteral("**** (None) - Why are there no lines for this invoice?"), 0);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Get_Invoice_Lines"), pendingError(e));
    }
}

// Opens the editor in the given mode, waits for it to close, then reloads the invoices. The
// arguments carry the mode: invoice id 0 asks for a new invoice, and line id 0 for a new line.
void frm_Invoices::cmd_Setup_Lines_Screen(quint8 mode)
{
    try {
        const QString familyText = textBox("txt_Family_id")->text();
        // Without a numeric family id there is nothing to attach an invoice to, so the click is
        // ignored without a message.
        if (!isNumericText(familyText))
            return;
        const qint32 familyId = familyText.trimmed().toInt();
        ListBox &invoices = *listBox("lst_Invoices");
        ListBox &lines = *listBox("lst_Lines");
        // Remembered before the editor opens, because Get_Invoices refills the list afterwards and
        // the selection would be lost. No selection counts as the first row.
        const int position = std::max(invoices.listIndex(), 0);
        const qint32 invoiceId = invoices.listIndex() >= 0 ? qint32(invoices.itemData(invoices.listIndex())) : 0;
        qint32 lineId = 0;
        if (lines.listIndex() >= 0)
            lineId = qint32(lines.itemData(lines.listIndex()));
        else if (lines.count() > 0)
            lineId = qint32(lines.itemData(0));

        frm_Invoice_Lines &editor = Screens::get<frm_Invoice_Lines>();
        // Starts as false, so the editor is shown only if fIL_Display_Invoice explicitly reports
        // success.
        qint16 ok = bx::kFalse16;
        const QString name = textBox("txt_Family_Name")->text();
        const QString address = textBox("txt_Address")->text();
        switch (mode) {
        case NewInvoice:
            editor.fIL_Display_Invoice(familyId, name, address, 0, -1, ok);
            break;
        case NewLine:
            editor.fIL_Display_Invoice(familyId, name, address, invoiceId, 0, ok);
            break;
        // Serves both ChangeInvoice and ChangeLine: the editor shows the invoice and one of its
        // lines together, so the two calls are the same.
        default:
            editor.fIL_Display_Invoice(familyId, name, address, invoiceId, lineId, ok);
            break;
        }
        if (ok != bx::kTrue16) {
            // Screens::get has already provided the editor, so a refused one must be unloaded here
            // or it would stay behind unseen.
            Screens::unload(editor);
            Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Setup_Lines_Screen"));
            return;
        }
        Screens::showModal(editor);

        // Reached only once the modal editor has closed, so the reload picks up what was saved in
        // it.
        m_navigator->Get_Invoices();
        // The selection is restored by position, not by id. With position 3 and four entries, row
        // 3 is selected again; if only three remain, 3 exceeds the last index 2 and the first row
        // is taken.
        invoices.setListIndex(position <= invoices.count() - 1 ? position : 0);
    } catch (const std::exception &e) {
        // The exception may have come before the editor existed, so it is looked up and unloaded
        // only if found.
        if (frm_Invoice_Lines *editor = Screens::find<frm_Invoice_Lines>())
            Screens::unload(*editor);
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Setup_Lines_Screen"), pendingError(e));
    }
}

void frm_Invoices::cmd_Delete_Line_Click()
{
    TextBox &status = *textBox("txt_Status");
    ListBox &lines = *listBox("lst_Lines");
    ListBox &invoices = *listBox("lst_Invoices");
    try {
        status.setText(QString());
        if (lines.listIndex() < 0) {
            status.setText(QStringLiteral("There are no Lines selected for deletion"));
            return;
        }
        const qint32 lineId = qint32(lines.itemData(lines.listIndex()));
        // Catches the placeholder entries, whose id is 0: they can be selected like real lines but
        // stand for no record.
        if (lineId <= 0) {
            showBox(QStringLiteral("There are no Lines to select"), MsgOk);
            return;
        }
        const qint32 invoiceId = invoices.listIndex() >= 0 ? qint32(invoices.itemData(invoices.listIndex())) : 0;
        showBox(QStringLiteral("Do you really want to delete this Line?"), MsgQuestionYesNo);
        // showBox leaves the answer in the global Msg_Reply, so it must be read before another box
        // is shown.
        if (Msg_Reply == ReplyNo) {
            status.setText(QStringLiteral("Deletion cancelled"));
            return;
        }
        engine::QueryDef remove = mainQuery(QStringLiteral("Qry_Delete_Invoice_Line"));
        remove.setParameter(QStringLiteral("par_Line_id"), lineId);
        // The delete query receives the invoice id along with the line id, taken from the invoice
        // list and not from txt_Invoice_id.
        remove.setParameter(QStringLiteral("par_Invoice_id"), invoiceId);
        remove.execute(engine::option::FailOnError | engine::option::Consistent);
        // Exactly one affected row counts as success; a line that is already gone gives 0 and the
        // failure text. A database error goes to the catch instead, because of FailOnError.
        status.setText(remove.recordsAffected() == 1 ? QStringLiteral("Deletion successful")
                                                     : QStringLiteral("COULD NOT DELETE"));
        Get_Invoice_Lines();
        // Row 0 exists even after the last line was deleted, as a successful Get_Invoice_Lines
        // adds a placeholder to an empty list.
        lines.setListIndex(0);
        m_navigator->Calculate_Overall_Posn();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Delete_Line"), pendingError(e));
    }
}

// Deletes an invoice with its lines in one transaction, after two gates: no receipts may be
// recorded on it, and the user must confirm. Both come before beginTransaction, so no transaction
// is held open while a message box waits for an answer.
void frm_Invoices::cmd_Delete_Click()
{
    const QString where = QStringLiteral("cmd_Delete");
    TextBox &status = *textBox("txt_Status");
    ListBox &invoices = *listBox("lst_Invoices");
    try {
        status.setText(QString());
        if (invoices.listIndex() < 0) {
            status.setText(QStringLiteral("There are no Invoice selected for deletion"));
            return;
        }
        const qint32 invoiceId = qint32(invoices.itemData(invoices.listIndex()));
        if (invoiceId <= 0) {
            showBox(QStringLiteral("There are no Invoices to select"), MsgOk);
            return;
        }
        engine::QueryDef receipts = mainQuery(QStringLiteral("Qry_Select_Invoice_Receipts"));
        receipts.setParameter(QStringLiteral("par_invoice_id"), invoiceId);
        const auto rows = receipts.openRecordset(engine::RecordsetType::Snapshot);
        if (!rows->eof()) {
            // Going to the last row first makes recordCount cover all the receipts; in DAO-style
            // recordsets the count otherwise reflects only the rows visited so far.
            rows->moveLast();
            const int count = rows->recordCount();
            rows->close();
            showBox(QStringLiteral("There are ") + QString::number(count) + QStringLiteral(" Receipts on this invoice.")
                        + QStringLiteral("Please delete them and try again. "),
                    MsgOk);
            return;
        }
        rows->close();
        showBox(QStringLiteral("Do you really want to delete this Invoice?"), MsgQuestionYesNo);
        if (Msg_Reply == ReplyNo) {
            status.setText(QStringLiteral("Deletion cancelled"));
            return;
        }
        Main_Workspace->beginTransaction();
        // Dependent rows go first and the invoice last, since the database can refuse to delete a
        // record that others still refer to. FailOnError on each step turns a failure into an
        // exception, which skips the commit and leads to the rollback below.
        engine::QueryDef lines = mainQuery(QStringLiteral("Qry_Delete_All_Invoice_Lines"));
        lines.setParameter(QStringLiteral("par_Invoice_id"), invoiceId);
        lines.execute(engine::option::FailOnError);
        Main_Database->execute(QStringLiteral("DELETE * FROM tmp_Invoices WHERE tmp_Invoice_id = ")
                                   + QString::number(invoiceId) + QStringLiteral(" ;"),
                               engine::option::FailOnError);
        engine::QueryDef invoice = mainQuery(QStringLiteral("Qry_Delete_Invoice"));
        invoice.setParameter(QStringLiteral("par_Invoice_id"), invoiceId);
        invoice.execute(engine::option::FailOnError);
        status.setText(invoice.recordsAffected() == 0 ? QStringLiteral("COULD NOT DELETE")
                                                      : QStringLiteral("Deletion successful"));
        Main_Workspace->commitTransaction();
        m_navigator->Get_Invoices();
        invoices.setListIndex(0);
        m_navigator->Calculate_Overall_Posn();
    } catch (const std::exception &e) {
        // The error details are taken before the rollback, which does database work of its own.
        // This handler is also reached when the receipts query fails, before a transaction has
        // begun, so rollBackQuietly has to cope with having nothing to undo.
        const Pending_Error pending = pendingError(e);
        rollBackQuietly();
        // A record elsewhere that still refers to the invoice gets a plain explanation before the
        // error report; other failures get the general report alone.
        if (pending.number == bx::engine::err::RelatedRecordsExist) {
            showBox(QStringLiteral("The data cannot be deleted because ")
                        + QStringLiteral("the invoice number is used by another table."),
                    MsgOk);
            Report_Error(200000, pending.description, MsgInformation, kModule, where);
        } else {
            Report_Error(0, kUnexpected, MsgInformation, kModule, where, pending);
        }
    }
}
