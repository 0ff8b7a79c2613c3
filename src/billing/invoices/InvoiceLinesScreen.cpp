/*
 * Edits one invoice and its lines on a screen of two halves. Each editable text box has a hidden
 * twin: index 0 is what the user sees, index 1 the stored text that edits are compared with and
 * Cancel returns to. The back colours of txt_Invoice_id and txt_Line_id hold the state, white for
 * nothing pending and light blue for a change, and a field edit in one half is refused while the
 * other is blue. fIL_Display_Invoice must run before activate, which fills the lists from the Cur_
 * members it sets. Validate_Data and Validate_Line_Data turn the controls into query parameters.
 */
#include "billing/invoices/InvoiceLinesScreen.h"

#include "billing/invoices/BillingScreens.h"
#include "billing/invoices/Money.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/Controls.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QLocale>
#include <sqlite3.h>

using namespace bx::forms;
using namespace bx::billing;
using bx::showBox;
namespace engine = bx::engine;

namespace {

constexpr qint32 kHelpContext = 1340;
// The module codes for error reports: the methods that fill lists report as kListsModule,
// Display_Invoice and Display_Line as kDisplayModule, and the rest as kModule.
const QString kModule = QStringLiteral("fInvLine");
const QString kListsModule = QStringLiteral("fInvLines");
const QString kDisplayModule = QStringLiteral("fInvoices");

// Without a control box the user leaves through the Exit menu, whose handler asks about changes
// not yet stored.
constexpr ScreenSpec kScreen{.name = "frm_Invoice_Lines", .caption = "Invoice Lines", .left = 900, .top = 600,
                             .width = 9600, .height = 7920, .controlBox = false, .maxButton = false};

// Boxes with an index come in pairs of the same name, 0 visible and 1 hidden, and the code relies
// on both being there. The two marker boxes start with "0", the id of a row not yet stored, and
// with a white background. lst_Pupils starts disabled and is enabled by cmd_Add_Line_Click.
constexpr ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "lbl_Invoice", .caption = "Current Invoice :", .left = 120, .top = 60,
     .width = 3000, .height = 255, .bold = true},
    {.kind = Kind::Label, .name = "lbl_Family_Name", .caption = "Family Name :", .left = 120, .top = 420,
     .width = 1500, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Family_Name", .left = 1740, .top = 360, .width = 3660, .height = 315,
     .enabled = false},
    {.kind = Kind::Label, .name = "lbl_Address", .caption = "Address :", .left = 120, .top = 825, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Address", .left = 1740, .top = 765, .width = 3660, .height = 315,
     .enabled = false},
    {.kind = Kind::Label, .name = "lbl_Date", .caption = "Invoice Date :", .left = 120, .top = 1230, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Date", .index = 0, .left = 1740, .top = 1170, .width = 1800, .height = 315,
     .tabIndex = 0},
    {.kind = Kind::Label, .name = "lbl_Reason", .caption = "Reason :", .left = 120, .top = 1635, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Reason", .index = 0, .left = 1740, .top = 1575, .width = 3660,
     .height = 315, .tabIndex = 1, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Notes", .caption = "Notes :", .left = 120, .top = 2040, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Notes", .index = 0, .left = 1740, .top = 1980, .width = 3660, .height = 315,
     .tabIndex = 2, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Terms", .caption = "Term Name :", .left = 5640, .top = 120, .width = 3600,
     .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Terms", .left = 5640, .top = 360, .width = 3720, .height = 1035,
     .tabIndex = 3},
    {.kind = Kind::Label, .name = "lbl_Activity_Dates", .caption = "Activity Date :", .left = 5640, .top = 1500,
     .width = 3600, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Activity_Dates", .left = 5640, .top = 1740, .width = 3720, .height = 1035,
     .tabIndex = 4},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 1740, .top = 2460,
     .width = 1350, .height = 420, .tabIndex = 5},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 3240, .top = 2460,
     .width = 1350, .height = 420, .tabIndex = 6},

    {.kind = Kind::Line, .name = "lin_Halves", .x1 = 120, .y1 = 3000, .x2 = 9360, .y2 = 3000},
    {.kind = Kind::Label, .name = "lbl_Line", .caption = "Current Invoice Line:", .left = 120, .top = 3120,
     .width = 3000, .height = 255, .bold = true},
    {.kind = Kind::Label, .name = "lbl_Pupils", .caption = "Pupils in this Family:", .left = 120, .top = 3420,
     .width = 2940, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Pupils", .left = 120, .top = 3660, .width = 2940, .height = 1425,
     .tabIndex = 7, .enabled = false},
    {.kind = Kind::Label, .name = "lbl_Courses", .caption = "Courses taken by the selected pupil:", .left = 3180,
     .top = 3420, .width = 3000, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Courses", .left = 3180, .top = 3660, .width = 3000, .height = 1425,
     .tabIndex = 8},
    {.kind = Kind::Label, .name = "lbl_Activities", .caption = "Activities taken by the selected Pupil:",
     .left = 6300, .top = 3420, .width = 3060, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Activities", .left = 6300, .top = 3660, .width = 3060, .height = 1425,
     .tabIndex = 9},
    {.kind = Kind::Label, .name = "lbl_Amount", .caption = "Amount :", .left = 120, .top = 5280, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Amount", .index = 0, .left = 1740, .top = 5220, .width = 1500,
     .height = 315, .tabIndex = 10, .maxLength = 8, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_Description", .caption = "Description :", .left = 120, .top = 5685,
     .width = 1500, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Description", .index = 0, .left = 1740, .top = 5625, .width = 7620,
     .height = 315, .tabIndex = 11, .maxLength = 255},
    {.kind = Kind::CommandButton, .name = "cmd_Add_Line", .caption = "&Add New Line", .left = 1740, .top = 6120,
     .width = 1600, .height = 420, .tabIndex = 12},
    {.kind = Kind::CommandButton, .name = "cmd_Update_Line", .caption = "U&pdate Line", .left = 3480, .top = 6120,
     .width = 1600, .height = 420, .tabIndex = 13},
    {.kind = Kind::CommandButton, .name = "cmd_Line_Cancel", .caption = "&Line Cancel", .left = 5220, .top = 6120,
     .width = 1600, .height = 420, .tabIndex = 14},

    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 6720,
     .width = 9240, .height = 780},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 9000, .height = 315,
     .container = "frame_status", .tabStop = false, .locked = true},

    // The stored members and the markers.
    {.kind = Kind::TextBox, .name = "txt_Date", .index = 1, .left = 3600, .top = 1170, .width = 600, .height = 315,
     .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Reason", .index = 1, .left = 3600, .top = 1170, .width = 600,
     .height = 315, .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Notes", .index = 1, .left = 3600, .top = 1170, .width = 600, .height = 315,
     .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Amount", .index = 1, .left = 3600, .top = 5220, .width = 600,
     .height = 315, .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Description", .index = 1, .left = 3600, .top = 5220, .width = 600,
     .height = 315, .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Invoice_id", .caption = "0", .left = 4800, .top = 2460, .width = 600,
     .height = 315, .visible = false, .tabStop = false, .backColour = kWhite},
    {.kind = Kind::TextBox, .name = "txt_Line_id", .caption = "0", .left = 7000, .top = 6120, .width = 600,
     .height = 315, .visible = false, .tabStop = false, .backColour = kWhite},
};

constexpr MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The paired boxes of the invoice half. The loops that copy, clear, cancel and highlight run over
// these names, so a new paired box has to be added here or it drops out of them; kLineFields does
// the same for the line half.
const char *const kInvoiceFields[] = {"txt_Date", "txt_Reason", "txt_Notes"};
const char *const kLineFields[] = {"txt_Amount", "txt_Description"};

QString twoLines(const char *first, const char *second)
{
    return QString::fromUtf8(first) + QString::fromLatin1(kCrLf) + QString::fromUtf8(second);
}

// The duplicate-key number can be in the exception itself or in the workspace's error list, so
// both are looked at; in the list the last entry counts. cmd_Update_Click uses the answer to show
// a plain message instead of an error report.
bool isDuplicate(const Pending_Error &pending)
{
    if (pending.number == bx::engine::err::DuplicateKey)
        return true;
    const QList<bx::DbError> errors = Main_Workspace->errors();
    return !errors.isEmpty() && errors.last().number == bx::engine::err::DuplicateKey;
}

} // namespace

// Connects the events of both halves. The two boxes of a pair share one name, so the lost-focus
// handlers test for index 0 and leave the hidden copy alone. Names are captured by value because
// the local string ends with its pass of the loop.
frm_Invoice_Lines::frm_Invoice_Lines() : Screen(kScreen, kControls, kMenus)
{
    for (const char *field : kInvoiceFields) {
        const QString name = QString::fromLatin1(field);
        onKeyPress(name, [](int, int &key) { Glob_Enter_To_Tab(key); });
        // txt_Date has a handler of its own below, which must put the typed date into the screen's
        // form before fieldLeft compares it.
        if (name != QLatin1String("txt_Date"))
            onLostFocus(name, [this, name](int index) {
                if (index == 0)
                    fieldLeft(name, Half::Invoice);
            });
    }
    onLostFocus("txt_Date", [this](int index) {
        if (index == 0)
            txt_Date_LostFocus();
    });
    for (const char *field : kLineFields) {
        const QString name = QString::fromLatin1(field);
        onKeyPress(name, [](int, int &key) { Glob_Enter_To_Tab(key); });
        onLostFocus(name, [this, name](int index) {
            if (index == 0)
                fieldLeft(name, Half::Line);
        });
    }
    onLostFocus("lst_Terms", [this] { lst_Terms_LostFocus(); });
    onLostFocus("lst_Activity_Dates", [this] { lst_Activity_Dates_LostFocus(); });
    onLostFocus("lst_Courses", [this] { lineListLeft(true); });
    onLostFocus("lst_Activities", [this] { lineListLeft(false); });
    onClick("lst_Terms", [this] { termOrDateClicked(true); });
    onClick("lst_Activity_Dates", [this] { termOrDateClicked(false); });
    onClick("lst_Pupils", [this] { lst_Pupils_Click(); });
    onClick("lst_Courses", [this] { courseOrActivityClicked(true); });
    onClick("lst_Activities", [this] { courseOrActivityClicked(false); });
    onClick("cmd_Update", [this] { cmd_Update_Click(); });
    onClick("cmd_Cancel", [this] { cmd_Cancel_Click(); });
    onClick("cmd_Add_Line", [this] { cmd_Add_Line_Click(); });
    onClick("cmd_Update_Line", [this] { cmd_Update_Line_Click(); });
    onClick("cmd_Line_Cancel", [this] { cmd_Line_Cancel_Click(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

// Index 0 gives the visible box and 1 its stored copy. The name must be one of the pairs in
// kControls, as the result of the lookup is dereferenced at once.
TextBox &frm_Invoice_Lines::member(const char *name, int index) const
{
    return *textBox(QString::fromLatin1(name), index);
}

// Gives 0 for an invoice not yet stored, and also for text that is not a number. cmd_Update_Click
// chooses between insert and update by this value.
qint32 frm_Invoice_Lines::invoiceId() const
{
    const QString id = textBox("txt_Invoice_id")->text();
    return isNumericText(id) ? id.trimmed().toInt() : 0;
}

// Gives 0 while a line is being added or none is shown, otherwise the id of the stored line.
// cmd_Update_Line_Click inserts on 0 and updates on other values.
qint32 frm_Invoice_Lines::lineId() const
{
    const QString id = textBox("txt_Line_id")->text();
    return isNumericText(id) ? id.trimmed().toInt() : 0;
}

// ------------------------------------------------------------ the screen

void frm_Invoice_Lines::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    frame("frame_status")->setBackColour(Form_Back_Colour);
    // Both markers go back to id 0 and white: no stored row and nothing pending.
    textBox("txt_Invoice_id")->setText(QStringLiteral("0"));
    textBox("txt_Invoice_id")->setBackColour(kWhite);
    textBox("txt_Line_id")->setText(QStringLiteral("0"));
    textBox("txt_Line_id")->setBackColour(kWhite);
    // In the Cur_ ids 0 means none, and in the _Posn members -1 means no list position. An invalid
    // Cur_Activity_Date means that the invoice has no activity date.
    Cur_Pupil_id = Cur_Course_id = Cur_Activity_id = Cur_Term_id = 0;
    Cur_Activity_Date = QDateTime();
    Pupil_Posn = Course_Posn = Activity_Posn = Term_Posn = Activity_Date_Posn = -1;
    listBox("lst_Pupils")->setEnabled(false);
    textBox("txt_Status")->setText(QString());
}

// Sets the screen up for one family. An invoiceId of 0 prepares a new invoice; otherwise the
// stored one is shown, and lineId decides about the lines: 0 starts a new line, -1 leaves the line
// half alone, another value shows that line. A familyId of 0 or less returns with ok false. The
// methods called here report their own failures without changing ok, so true means that the steps
// have been gone through.
void frm_Invoice_Lines::fIL_Display_Invoice(qint32 familyId, const QString &familyName, const QString &address,
                                            qint32 invoiceId, qint32 lineId, qint16 &ok)
{
    ok = bx::kFalse16;
    try {
        Cur_Family_id = familyId;
        if (familyId <= 0)
            return;
        textBox("txt_Family_Name")->setText(familyName);
        textBox("txt_Address")->setText(address);
        // Both lists must be filled before Display_Invoice, which looks for the stored term and
        // activity date in them.
        Get_Terms();
        Get_Activity_Dates();
        if (invoiceId != 0) {
            // Tells Validate_Data to write the stored term and date back. An invoice added during
            // this showing keeps the flag false although it then has an id, so its term and date
            // still come from the lists.
            m_openedOnStoredInvoice = true;
            textBox("txt_Invoice_id")->setText(QString::number(invoiceId));
            Display_Invoice();
            if (lineId == 0) {
                // The buttons are enabled first, so that the click below goes to an enabled
                // button.
                Alter_Line_Buttons(true);
                button("cmd_Add_Line")->click();
            } else if (lineId != -1) {
                textBox("txt_Line_id")->setText(QString::number(lineId));
                textBox("txt_Line_id")->setBackColour(kWhite);
                Display_Line(lineId);
            }
        } else {
            m_openedOnStoredInvoice = false;
            Clear_Invoice_screen();
            // A line needs the id of a stored invoice, so the line buttons start disabled;
            // cmd_Update_Click enables them after the insert.
            Alter_Line_Buttons(false);
            Clear_Line_screen();
            textBox("txt_Line_id")->setText(QStringLiteral("0"));
            textBox("txt_Line_id")->setBackColour(kWhite);
            Add_New();
        }
        ok = bx::kTrue16;
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("fIL_Display_Invoice"), pendingError(e));
    }
}

// Fills the three line lists from the Cur_ members and then sets the screen by the state of the
// invoice. A stored invoice has its term and date lists locked and starts at the amount; a new one
// has them open, its line buttons off, and starts at the reason. The ids must be set beforehand,
// as the courses and activities depend on the pupil and on the invoice's term or date.
void frm_Invoice_Lines::activate()
{
    Get_Pupils(Cur_Family_id, Cur_Pupil_id, Pupil_Posn);
    Get_Courses(Cur_Pupil_id, Cur_Course_id, Cur_Term_id, Course_Posn);
    Get_Activities(Cur_Pupil_id, Cur_Activity_id, Cur_Activity_Date, Activity_Posn);
    ListBox &pupils = *listBox("lst_Pupils");
    if (invoiceId() != 0) {
        listBox("lst_Terms")->setEnabled(false);
        listBox("lst_Activity_Dates")->setEnabled(false);
        Alter_Line_Buttons(true);
        // No stored line is shown, so the list starts on its first entry, "(Blank)" or "(None)".
        if (lineId() == 0)
            pupils.setListIndex(0);
        member("txt_Amount", 0).setFocus();
    } else {
        listBox("lst_Terms")->setEnabled(true);
        listBox("lst_Activity_Dates")->setEnabled(true);
        pupils.setListIndex(0);
        Alter_Line_Buttons(false);
        member("txt_Reason", 0).setFocus();
    }
}

void frm_Invoice_Lines::Alter_Line_Buttons(bool enabled)
{
    for (const char *name : {"cmd_Add_Line", "cmd_Update_Line", "cmd_Line_Cancel"})
        button(QString::fromLatin1(name))->setEnabled(enabled);
}

// Leaves at once when both markers are white. Otherwise Yes stores the pending half and stays on
// the screen, where the status text or a message can be read, and the user then has to choose Exit
// again. No unloads without storing. If both halves are pending, the invoice is the one stored.
void frm_Invoice_Lines::mnu_Exit_Click()
{
    try {
        const bool invoicePending = textBox("txt_Invoice_id")->backColour() != kWhite;
        const bool linePending = textBox("txt_Line_id")->backColour() != kWhite;
        if (!invoicePending && !linePending) {
            Screens::unload(*this);
            return;
        }
        if (askSaveChanges()) {
            if (invoicePending)
                cmd_Update_Click();
            else
                cmd_Update_Line_Click();
            return;
        }
        Screens::unload(*this);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("mnu_Exit"), pendingError(e));
    }
}

// ------------------------------------------------------------ the invoice

void frm_Invoice_Lines::Get_Terms()
{
    ListBox &terms = *listBox("lst_Terms");
    terms.clear();
    setHourglass(true);
    try {
        const auto rows = mainQuery(QStringLiteral("Qry_Select_Terms")).openRecordset(engine::RecordsetType::Snapshot);
        // Entry 0 is a placeholder with item data 0, so real terms start at position 1. The search
        // in Display_Invoice and the tests for an index above 0 in termOrDateClicked depend on
        // this.
        if (rows->eof())
            terms.addItem(QStringLiteral("(None)"), 0);
        else
            terms.addItem(QStringLiteral("(Blank)"), 0);
        for (; !rows->eof(); rows->moveNext())
            terms.addItem(rows->value(QStringLiteral("Term_Name")).toString(),
                          rows->value(QStringLiteral("Term_Id")).toLongLong());
        rows->close();
    } catch (const std::exception &e) {
        setHourglass(false);
        Report_Error(0, kUnexpected, MsgInformation, kListsModule, QStringLiteral("Get_Terms"), pendingError(e));
        return;
    }
    setHourglass(false);
}

// Fills the list and m_activityDates side by side: the date of list position n is at index n of
// the vector, and index 0 holds an invalid date for the placeholder. The item data is the position
// and not the date, so the date has to be read through activityDateAt. The two must be cleared and
// filled together, or a choice would give another entry's date.
void frm_Invoice_Lines::Get_Activity_Dates()
{
    ListBox &dates = *listBox("lst_Activity_Dates");
    dates.clear();
    m_activityDates.clear();
    setHourglass(true);
    try {
        const auto rows =
            mainQuery(QStringLiteral("Qry_Select_Activity_Dates")).openRecordset(engine::RecordsetType::Snapshot);
        dates.addItem(rows->eof() ? QStringLiteral("(None)") : QStringLiteral("(Blank)"), 0);
        m_activityDates.push_back(QDateTime());
        for (; !rows->eof(); rows->moveNext()) {
            const QDateTime date = rows->value(QStringLiteral("Activity_Date")).toDateTime();
            const int position = dates.count();
            dates.addItem(dateText(date) + QLatin1Char(' ') + rows->value(QStringLiteral("Activity_Title")).toString(),
                          position);
            m_activityDates.push_back(date);
        }
        rows->close();
    } catch (const std::exception &e) {
        setHourglass(false);
        Report_Error(0, kUnexpected, MsgInformation, kListsModule, QStringLiteral("Get_Activity_Dates"),
                     pendingError(e));
        return;
    }
    setHourglass(false);
}

// Gives an invalid date for the placeholder at 0, for -1 with nothing selected, and for positions
// past the end, so callers can pass listIndex() without testing it.
QDateTime frm_Invoice_Lines::activityDateAt(int position) const
{
    return position > 0 && position < int(m_activityDates.size()) ? m_activityDates[std::size_t(position)]
                                                                    : QDateTime();
}

// Reads the invoice named by txt_Invoice_id into the hidden copies and then copies these to the
// visible boxes, so both agree and fieldLeft sees no change. It also sets the term, the activity
// date and their list positions, which the lost-focus checks compare with and Cancel returns to. A
// blank id or an id without a row clears the half instead.
void frm_Invoice_Lines::Display_Invoice()
{
    try {
        // Reset first, so that a term or date not found in its list leaves "none" here and not the
        // values of the invoice shown before.
        Cur_Term_id = 0;
        Term_Posn = -1;
        Cur_Activity_Date = QDateTime();
        Activity_Date_Posn = -1;
        if (textBox("txt_Invoice_id")->text().trimmed().isEmpty()) {
            Clear_Invoice_screen();
            return;
        }
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Invoice"));
        query.setParameter(QStringLiteral("par_Invoice_id"), invoiceId());
        const auto row = query.openRecordset(engine::RecordsetType::Snapshot);
        if (row->eof()) {
            row->close();
            Clear_Invoice_screen();
            return;
        }
        const QVariant date = row->value(QStringLiteral("Invoice_Date"));
        member("txt_Date", 1).setText(date.isNull() ? QString() : dateText(date.toDateTime()));
        member("txt_Reason", 1).setText(row->value(QStringLiteral("Invoice_Reason")).toString());
        member("txt_Notes", 1).setText(row->value(QStringLiteral("Invoice_Notes")).toString());

        ListBox &terms = *listBox("lst_Terms");
        ListBox &dates = *listBox("lst_Activity_Dates");
        // Kept as variants, so that a null goes back to the row as a null and not as 0.
        m_storedTermId = row->value(QStringLiteral("Invoice_Term_Id"));
        m_storedActivityDate = row->value(QStringLiteral("Invoice_Activity_Date"));
        // A null term selects the placeholder at 0. With the entries "(Blank)", term 4 and term 7,
        // a stored 7 gives Term_Posn 2; a stored term that is not listed leaves -1 and so no
        // selection.
        if (m_storedTermId.isNull()) {
            Term_Posn = 0;
        } else {
            for (int i = 1; i < terms.count(); ++i) {
                if (terms.itemData(i) == m_storedTermId.toLongLong()) {
                    Cur_Term_id = m_storedTermId.toInt();
                    Term_Posn = i;
                }
            }
        }
        if (m_storedActivityDate.isNull()) {
            Activity_Date_Posn = 0;
        } else {
            // The stored value is compared with the vector's dates, since the list text also holds
            // the title. The loop runs to the end, so of two activities at the same date and time
            // the later entry is selected.
            const QDateTime stored = m_storedActivityDate.toDateTime();
            for (int i = 1; i < dates.count(); ++i) {
                if (activityDateAt(i) == stored) {
                    Cur_Activity_Date = stored;
                    Activity_Date_Posn = i;
                }
            }
        }
        Clear_highlights();
        for (const char *field : kInvoiceFields)
            member(field, 0).setText(member(field, 1).text());
        dates.setListIndex(Activity_Date_Posn);
        terms.setListIndex(Term_Posn);
        row->close();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kDisplayModule, QStringLiteral("Display_Invoice"), pendingError(e));
    }
}

// Prepares a new invoice. The marker turns light blue at once, so Update inserts and Exit asks
// even if nothing has been typed. Today's date goes into both copies, so leaving it as it is does
// not count as an edit.
void frm_Invoice_Lines::Add_New()
{
    try {
        textBox("txt_Status")->setText(QStringLiteral("Adding a new Invoice"));
        textBox("txt_Invoice_id")->setBackColour(kLightBlue);
        const QString today = dateText(bx::localNow());
        member("txt_Date", 1).setText(today);
        member("txt_Date", 0).setText(today);
        for (const char *field : {"txt_Reason", "txt_Notes"}) {
            member(field, 1).setText(QString());
            member(field, 0).setText(QString());
        }
        // The prepared invoice has neither term nor activity date: a cancel comes back to these.
        Term_Posn = 0;
        Activity_Date_Posn = 0;
        listBox("lst_Terms")->setListIndex(0);
        listBox("lst_Activity_Dates")->setListIndex(0);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Add_New"), pendingError(e));
    }
}

// Empties the visible boxes and copies them to the hidden ones, so that no difference is left for
// fieldLeft to find. Both lists end with no selection, not on their placeholder; Add_New, called
// after this for a new invoice, selects entry 0.
void frm_Invoice_Lines::Clear_Invoice_screen()
{
    try {
        for (const char *field : kInvoiceFields)
            member(field, 0).setText(QString());
        listBox("lst_Terms")->setListIndex(-1);
        listBox("lst_Activity_Dates")->setListIndex(-1);
        Clear_highlights();
        for (const char *field : kInvoiceFields)
            member(field, 1).setText(member(field, 0).text());
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Clear_Invoice_screen"), pendingError(e));
    }
}

void frm_Invoice_Lines::Clear_highlights()
{
    for (const char *field : kInvoiceFields)
        member(field, 0).setBackColour(kWhite);
    listBox("lst_Terms")->setBackColour(kWhite);
    listBox("lst_Activity_Dates")->setBackColour(kWhite);
}

// Decides whether an edit in the invoice half may stand, and ok tells the caller. It is refused
// while a line change is pending, and also when the marker is white with id 0, since then no
// invoice is open. Otherwise marker and field turn light blue. A new invoice passes with id 0
// because Add_New has already coloured the marker.
void frm_Invoice_Lines::Check_LostFocus_Invoice(Control &field, bool &ok)
{
    ok = false;
    try {
        TextBox &marker = *textBox("txt_Invoice_id");
        if (textBox("txt_Line_id")->backColour() == kLightBlue) {
            showBox(twoLines("There are already changes to the Line in progress.", "Press Update Line or Cancel first."),
                    MsgOk);
            return;
        }
        if (marker.backColour() == kWhite) {
            if (invoiceId() == 0) {
                showBox(twoLines("There is nothing to edit. ", "Choose a invoice to edit, or press Add New"), MsgOk);
                return;
            }
            marker.setBackColour(kLightBlue);
        }
        field.setBackColour(kLightBlue);
        ok = true;
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Check_LostFocus_Invoice"), pendingError(e));
    }
}

// Compares the visible box with its stored copy when the user leaves it. A difference goes to the
// check of the box's half, and if that refuses, the stored text comes back. Text typed back to its
// stored value returns early and leaves the marker as it was.
void frm_Invoice_Lines::fieldLeft(const QString &name, Half half)
{
    TextBox &shown = *textBox(name, 0);
    TextBox &stored = *textBox(name, 1);
    if (shown.text() == stored.text())
        return;
    bool ok = false;
    if (half == Half::Invoice)
        Check_LostFocus_Invoice(shown, ok);
    else
        Check_LostFocus_Line(shown, ok);
    if (!ok)
        shown.setText(stored.text());
}

// Rewrites the typed date in the screen's form before the comparison, so the same day typed in
// another way is not taken for a change. Text that is no date keeps the focus in the box. A blank
// date passes here and is refused by Validate_Data on Update.
void frm_Invoice_Lines::txt_Date_LostFocus()
{
    TextBox &date = member("txt_Date", 0);
    if (!date.text().trimmed().isEmpty()) {
        const std::optional<QDateTime> typed = parseDate(date.text());
        if (!typed) {
            showBox(QStringLiteral("Invalid date"), MsgOk);
            date.setFocus();
            return;
        }
        date.setText(dateText(*typed));
    }
    fieldLeft(QStringLiteral("txt_Date"), Half::Invoice);
}

// Leaving the list on the stored term is no change. The placeholder's item data 0 equals a
// Cur_Term_id of 0, so "(Blank)" is no change for an invoice without a term. A refused change goes
// back to Term_Posn.
void frm_Invoice_Lines::lst_Terms_LostFocus()
{
    ListBox &terms = *listBox("lst_Terms");
    if (terms.listIndex() >= 0 && terms.itemData(terms.listIndex()) == Cur_Term_id)
        return;
    bool ok = false;
    Check_LostFocus_Invoice(terms, ok);
    // An invoice is for a term or for an activity date, so the highlight moves to the list that
    // was changed last.
    if (ok)
        listBox("lst_Activity_Dates")->setBackColour(kWhite);
    else
        terms.setListIndex(Term_Posn);
}

void frm_Invoice_Lines::lst_Activity_Dates_LostFocus()
{
    ListBox &dates = *listBox("lst_Activity_Dates");
    const int chosen = dates.listIndex();
    // The dates are compared through activityDateAt, since the item data of this list is a
    // position and not a date.
    const bool unchanged = (chosen < 0 && Activity_Date_Posn == -1)
                           || (chosen > 0 && Cur_Activity_Date.isValid() && activityDateAt(chosen) == Cur_Activity_Date);
    if (unchanged)
        return;
    bool ok = false;
    Check_LostFocus_Invoice(dates, ok);
    if (ok)
        listBox("lst_Terms")->setBackColour(kWhite);
    else
        dates.setListIndex(Activity_Date_Posn);
}

// Keeps the two choices exclusive. Placeholders sit at position 0, so a conflict needs two indexes
// above 0; the list that was not clicked then loses its selection and the latest choice stands.
// With a term at 2 and a date just clicked at 3, the term list goes to -1.
void frm_Invoice_Lines::termOrDateClicked(bool termClicked)
{
    ListBox &terms = *listBox("lst_Terms");
    ListBox &dates = *listBox("lst_Activity_Dates");
    if (terms.listIndex() > 0 && dates.listIndex() > 0) {
        showBox(twoLines("You cannot invoice for both a term and an activity date. ",
                         "Choose either a term OR an activity date."),
                MsgOk);
        (termClicked ? dates : terms).setListIndex(-1);
    }
}

// Checks the invoice half and fills the parameters that the insert and the update share; for an
// update the caller sets par_Invoice_id itself. The first bad field gets a message and the focus.
// Parameters set before that stay in the query, so the caller must not execute it when ok is
// false.
void frm_Invoice_Lines::Validate_Data(engine::QueryDef &query, bool &ok)
{
    ok = false;
    try {
        TextBox &date = member("txt_Date", 0);
        const std::optional<QDateTime> invoiceDate = parseDate(date.text());
        if (!invoiceDate) {
            showBox(QStringLiteral("Invalid date"), MsgOk);
            date.setFocus();
            return;
        }
        TextBox &reason = member("txt_Reason", 0);
        if (reason.text().trimmed().isEmpty()) {
            showBox(QStringLiteral("There must be a reason"), MsgOk);
            reason.setFocus();
            return;
        }
        query.setParameter(QStringLiteral("par_Invoice_Family_Id"), Cur_Family_id);
        query.setParameter(QStringLiteral("par_Invoice_Date"), *invoiceDate);
        query.setParameter(QStringLiteral("par_Invoice_Reason"), reason.text());
        query.setParameter(QStringLiteral("par_Invoice_Notes"), member("txt_Notes", 0).text());
        query.setParameter(QStringLiteral("par_Invoice_Generated"), 1);
        ListBox &terms = *listBox("lst_Terms");
        ListBox &dates = *listBox("lst_Activity_Dates");
        // A selected placeholder counts as a choice. For a new invoice, "(Blank)" in both lists
        // passes and stores a null term and a null date; no selection in either list is refused.
        if (terms.listIndex() < 0 && dates.listIndex() < 0) {
            showBox(QStringLiteral("Please choose a term or an activity"), MsgOk);
            terms.setFocus();
            return;
        }
        if (m_openedOnStoredInvoice) {
            // Its lists are locked: what is stored stays, listed or not.
            query.setParameter(QStringLiteral("par_Invoice_Term_id"), m_storedTermId);
            query.setParameter(QStringLiteral("par_Invoice_Activity_Date"), m_storedActivityDate);
        } else {
            // The placeholder's 0 becomes null, while term 7 is passed on as 7.
            const qint64 term = terms.listIndex() >= 0 ? terms.itemData(terms.listIndex()) : 0;
            query.setParameter(QStringLiteral("par_Invoice_Term_id"), term == 0 ? QVariant() : QVariant(qint32(term)));
            const QDateTime activityDate = activityDateAt(dates.listIndex());
            query.setParameter(QStringLiteral("par_Invoice_Activity_Date"),
                               activityDate.isValid() ? QVariant(activityDate) : QVariant());
        }
        ok = true;
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Validate_Data"), pendingError(e));
        ok = false;
    }
}

// Stores the invoice half, as an update when it has an id and otherwise as an insert. On success
// the visible texts become the stored copies and the marker turns white. A failed validation or a
// row count other than 1 returns before that, so the entries stay on the screen as a pending
// change.
void frm_Invoice_Lines::cmd_Update_Click()
{
    TextBox &status = *textBox("txt_Status");
    TextBox &marker = *textBox("txt_Invoice_id");
    try {
        if (marker.backColour() == kWhite) {
            status.setText(QStringLiteral("No changes to update"));
            Alter_Line_Buttons(true);
            return;
        }
        bool ok = false;
        if (invoiceId() != 0) {
            engine::QueryDef update = mainQuery(QStringLiteral("Qry_Update_Invoice"));
            update.setParameter(QStringLiteral("par_Invoice_id"), invoiceId());
            Validate_Data(update, ok);
            if (!ok)
                return;
            update.execute(kActionOptions);
            if (update.recordsAffected() != 1) {
                // The invoice is gone (deleted elsewhere): the change stays on the screen.
                status.setText(QStringLiteral("COULD NOT UPDATE INVOICE"));
                return;
            }
            status.setText(QStringLiteral("Invoice updated successfully"));
            // An invoice added here may have been given another term or activity
            // date: what Cancel chooses again and what the lines offer follow the row.
            Display_Invoice();
        } else {
            engine::QueryDef insert = mainQuery(QStringLiteral("Qry_Insert_Invoice"));
            Validate_Data(insert, ok);
            if (!ok)
                return;
            // The insert and the reading back form one transaction, so an invoice that cannot be
            // read back is not kept. Validate_Data has run before it, so no message about a bad
            // field appears while the transaction is open.
            Main_Workspace->beginTransaction();
            insert.execute(kActionOptions);
            if (insert.recordsAffected() != 1) {
                Report_Error(300000, QStringLiteral("Could not insert record."), MsgOk, kModule,
                             QStringLiteral("cmd_Update"));
                status.setText(QStringLiteral("Failed to add new Invoice"));
                Main_Workspace->rollbackTransaction();
                return;
            }
            status.setText(QStringLiteral("Invoice added successfully"));
            // The new invoice is the row this insert made, never an older one
            // found again by family, date and reason.
            const qint64 newId = sqlite3_last_insert_rowid(Main_Database->handle());
            engine::QueryDef select = mainQuery(QStringLiteral("Qry_Select_Invoice"));
            select.setParameter(QStringLiteral("par_Invoice_id"), qint32(newId));
            const auto row = select.openRecordset(engine::RecordsetType::ForwardOnly);
            // The family is compared as well, to confirm that the row read back is the one just
            // added.
            if (row->eof() || row->value(QStringLiteral("Invoice_Family_Id")).toInt() != Cur_Family_id) {
                row->close();
                Report_Error(300000, QStringLiteral("Could not find newly inserted record."), MsgOk, kModule,
                             QStringLiteral("cmd_Update"));
                status.setText(QStringLiteral("Failed to find new Invoice"));
                Main_Workspace->rollbackTransaction();
                return;
            }
            // From here on invoiceId() gives the new id, which Display_Invoice below and later
            // Validate_Line_Data read.
            marker.setText(row->value(QStringLiteral("Invoice_id")).toString());
            row->close();
            status.setText(QStringLiteral("Invoice added successfully"));
            Main_Workspace->commitTransaction();

            Display_Invoice();
            Alter_Line_Buttons(true);
            // Starts the first line of the new invoice. The click handler clears the list
            // selections, so the pupil has to be chosen after it.
            button("cmd_Add_Line")->click();
            ListBox &pupils = *listBox("lst_Pupils");
            // Position 0 is the placeholder. With "(Blank)" and one pupil the count is 2 and that
            // pupil is chosen; with "(None)" alone the choice stays at 0.
            pupils.setListIndex(pupils.count() >= 2 ? 1 : 0);
        }
        for (const char *field : kInvoiceFields)
            member(field, 1).setText(member(field, 0).text());
        marker.setBackColour(kWhite);
        Clear_highlights();
    } catch (const std::exception &e) {
        // The error is read before the roll-back, which makes calls to the engine of its own.
        const Pending_Error pending = pendingError(e);
        rollBackQuietly();
        if (isDuplicate(pending))
            showBox(twoLines("There is already an invoice with this combination of Reason/Term Name/Activity Date.",
                             "Change the Reason and try again."),
                    MsgOk);
        else
            Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Update"), pending);
    }
}

// Returns the invoice half to its stored texts and list positions and turns the marker white. For
// a new invoice these are the values that Add_New prepared. The id is left alone: above 0 a change
// was cancelled, at 0 an addition. After a cancelled addition the marker is white with id 0, so
// Check_LostFocus_Invoice refuses further edits.
void frm_Invoice_Lines::cmd_Cancel_Click()
{
    try {
        TextBox &marker = *textBox("txt_Invoice_id");
        TextBox &status = *textBox("txt_Status");
        if (marker.backColour() == kWhite) {
            status.setText(QStringLiteral("Nothing to cancel"));
        } else {
            for (const char *field : kInvoiceFields)
                member(field, 0).setText(member(field, 1).text());
            // The stored (or prepared) term and activity date are chosen again, as Line Cancel does for its lists.
            listBox("lst_Terms")->setListIndex(Term_Posn);
            listBox("lst_Activity_Dates")->setListIndex(Activity_Date_Posn);
            marker.setBackColour(kWhite);
            Clear_highlights();
            status.setText(invoiceId() != 0 ? QStringLiteral("Change cancelled") : QStringLiteral("Addition cancelled"));
        }
        Alter_Line_Buttons(true);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Cancel_Click"), pendingError(e));
    }
}

// ------------------------------------------------------------ the lines

void frm_Invoice_Lines::Get_Pupils(qint32 familyId, qint32 pupilId, qint32 &position)
{
    // Entry 0 is a placeholder and the family's pupils start at 1. The position handed back is
    // that of pupilId, or -1 when the list does not hold it. Family 0 gives "(None)" without a
    // query.
    ListBox &pupils = *listBox("lst_Pupils");
    pupils.clear();
    position = -1;
    if (familyId == 0) {
        pupils.addItem(QStringLiteral("(None)"), 0);
        return;
    }
    setHourglass(true);
    try {
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Pupil_Names"));
        query.setParameter(QStringLiteral("par_fid"), familyId);
        const auto rows = query.openRecordset(engine::RecordsetType::Snapshot);
        pupils.addItem(rows->eof() ? QStringLiteral("(None)") : QStringLiteral("(Blank)"), 0);
        for (; !rows->eof(); rows->moveNext()) {
            const qint32 id = rows->value(QStringLiteral("Pupil_id")).toInt();
            const int entry = pupils.addItem(rows->value(QStringLiteral("Pupil_FirstName")).toString(), id);
            if (id == pupilId)
                position = entry;
        }
        rows->close();
        // Without a current pupil the placeholder is selected. An id that is not in the list gives
        // -1, so no other pupil is selected in its place.
        pupils.setListIndex(pupilId != 0 ? position : 0);
    } catch (const std::exception &e) {
        setHourglass(false);
        Report_Error(0, kUnexpected, MsgInformation, kListsModule, QStringLiteral("Get_Pupils"), pendingError(e));
        return;
    }
    setHourglass(false);
}

// Lists a pupil's courses, which apply just to an invoice with a term: termId 0 gives the single
// entry "(Not Applicable)", whoever the pupil is. After that a pupilId of -1 leaves the list
// empty, 0 gives "(None)", and another id runs the query. These early returns select nothing and
// hand back -1 as position; after the query it is the place of courseId, or -1 if that is not
// listed.
void frm_Invoice_Lines::Get_Courses(qint32 pupilId, qint32 courseId, qint32 termId, qint32 &position)
{
    ListBox &courses = *listBox("lst_Courses");
    courses.clear();
    position = -1;
    if (termId == 0) {
        courses.addItem(QStringLiteral("(Not Applicable)"), 0);
        return;
    }
    if (pupilId == -1)
        return;
    if (pupilId == 0) {
        courses.addItem(QStringLiteral("(None)"), 0);
        return;
    }
    setHourglass(true);
    try {
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Pupil_Courses"));
        query.setParameter(QStringLiteral("par_Pupil_id"), pupilId);
        const auto rows = query.openRecordset(engine::RecordsetType::Snapshot);
        courses.addItem(rows->eof() ? QStringLiteral("(None)") : QStringLiteral("(Blank)"), 0);
        for (; !rows->eof(); rows->moveNext()) {
            const qint32 id = rows->value(QStringLiteral("Course_id")).toInt();
            const int entry = courses.addItem(rows->value(QStringLiteral("Course_Title")).toString(), id);
            if (id == courseId)
                position = entry;
        }
        rows->close();
    } catch (const std::exception &e) {
        setHourglass(false);
        Report_Error(0, kUnexpected, MsgInformation, kListsModule, QStringLiteral("Get_Courses"), pendingError(e));
        return;
    }
    setHourglass(false);
    courses.setListIndex(courseId != 0 ? position : 0);
}

// Works as Get_Courses does, but with the activity date as its condition: an invalid date gives
// "(Not Applicable)" before the pupil is looked at. The date is also a parameter of the query, so
// Cur_Activity_Date has to be set by Display_Invoice before a call that uses it.
void frm_Invoice_Lines::Get_Activities(qint32 pupilId, qint32 activityId, const QDateTime &activityDate,
                                       qint32 &position)
{
    ListBox &activities = *listBox("lst_Activities");
    activities.clear();
    position = -1;
    if (!activityDate.isValid()) {
        activities.addItem(QStringLiteral("(Not Applicable)"), 0);
        return;
    }
    if (pupilId == -1)
        return;
    if (pupilId == 0) {
        activities.addItem(QStringLiteral("(None)"), 0);
        return;
    }
    setHourglass(true);
    try {
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Pupil_Activities"));
        query.setParameter(QStringLiteral("par_Pupil_id"), pupilId);
        query.setParameter(QStringLiteral("par_Date"), activityDate);
        const auto rows = query.openRecordset(engine::RecordsetType::Snapshot);
        activities.addItem(rows->eof() ? QStringLiteral("(None)") : QStringLiteral("(Blank)"), 0);
        for (; !rows->eof(); rows->moveNext()) {
            const qint32 id = rows->value(QStringLiteral("Activity_id")).toInt();
            const QDate date = rows->value(QStringLiteral("Activity_Date")).toDateTime().date();
            // The date is here to be read by the user, in the default locale's short form; the
            // activity is identified by the id in the item data.
            const int entry = activities.addItem(rows->value(QStringLiteral("Activity_Title")).toString()
                                                     + QStringLiteral(" on ")
                                                     + QLocale().toString(date, QLocale::ShortFormat),
                                                 id);
            if (id == activityId)
                position = entry;
        }
        rows->close();
    } catch (const std::exception &e) {
        setHourglass(false);
        Report_Error(0, kUnexpected, MsgInformation, kListsModule, QStringLiteral("Get_Activities"), pendingError(e));
        return;
    }
    setHourglass(false);
    activities.setListIndex(activityId != 0 ? position : 0);
}

// Shows one stored line. The Cur_ ids are taken from the row before the lists are filled, since
// the list methods use them to find the entries to select. The courses and activities also depend
// on the invoice's term and date, so Display_Invoice must have run first. Id 0, or an id without a
// row, clears the line half.
void frm_Invoice_Lines::Display_Line(qint32 id)
{
    try {
        if (id == 0) {
            Clear_Line_screen();
            return;
        }
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Invoice_Line"));
        query.setParameter(QStringLiteral("par_Line_id"), id);
        const auto row = query.openRecordset(engine::RecordsetType::Snapshot);
        if (row->eof()) {
            row->close();
            Clear_Line_screen();
            return;
        }
        member("txt_Description", 1).setText(row->value(QStringLiteral("Description")).toString());
        const QVariant amount = row->value(QStringLiteral("Amount"));
        member("txt_Amount", 1).setText(amount.isNull() ? QString() : plainAmountText(currencyValue(amount)));
        // A null id turns into 0 through toInt, which the list methods take as none.
        Cur_Pupil_id = row->value(QStringLiteral("Inv_Line_Pupil_id")).toInt();
        Cur_Course_id = row->value(QStringLiteral("Inv_Line_Course_id")).toInt();
        Cur_Activity_id = row->value(QStringLiteral("Inv_Line_Exam_id")).toInt();
        row->close();
        Get_Pupils(Cur_Family_id, Cur_Pupil_id, Pupil_Posn);
        Get_Courses(Cur_Pupil_id, Cur_Course_id, Cur_Term_id, Course_Posn);
        Get_Activities(Cur_Pupil_id, Cur_Activity_id, Cur_Activity_Date, Activity_Posn);
        for (const char *field : kLineFields)
            member(field, 0).setText(member(field, 1).text());
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kDisplayModule, QStringLiteral("Display_Line for ") + QString::number(id),
                     pendingError(e));
    }
}

// Clears the visible boxes, the selections and the colours. Unlike Clear_Invoice_screen it leaves
// the hidden copies alone, and the Cur_ ids too; cmd_Add_Line_Click resets those itself.
void frm_Invoice_Lines::Clear_Line_screen()
{
    try {
        for (const char *field : kLineFields)
            member(field, 0).setText(QString());
        for (const char *list : {"lst_Pupils", "lst_Courses", "lst_Activities"})
            listBox(QString::fromLatin1(list))->setListIndex(-1);
        Clear_Line_Highlights();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Clear_Line_screen"), pendingError(e));
    }
}

void frm_Invoice_Lines::Clear_Line_Highlights()
{
    for (const char *field : kLineFields)
        member(field, 0).setBackColour(kWhite);
    for (const char *list : {"lst_Pupils", "lst_Courses", "lst_Activities"})
        listBox(QString::fromLatin1(list))->setBackColour(kWhite);
}

// The courses and activities belong to a pupil, so both lists are read again for the one clicked.
// Cur_Pupil_id stays that of the line as it was read, and the highlight shows that the choice
// differs from it. Course_Posn and Activity_Posn are set anew, because positions from another
// pupil's lists would point at the wrong entries.
void frm_Invoice_Lines::lst_Pupils_Click()
{
    ListBox &pupils = *listBox("lst_Pupils");
    if (pupils.listIndex() < 0)
        return;
    const qint32 pupil = qint32(pupils.itemData(pupils.listIndex()));
    if (pupil != Cur_Pupil_id)
        pupils.setBackColour(kLightBlue);
    Get_Courses(pupil, Cur_Course_id, Cur_Term_id, Course_Posn);
    Get_Activities(pupil, Cur_Activity_id, Cur_Activity_Date, Activity_Posn);
}

// A line is for a course or for an activity. The same rule as in termOrDateClicked applies:
// placeholders at 0 do not collide, and of two real choices the one clicked last stays.
void frm_Invoice_Lines::courseOrActivityClicked(bool courseClicked)
{
    ListBox &courses = *listBox("lst_Courses");
    ListBox &activities = *listBox("lst_Activities");
    if (courses.listIndex() > 0 && activities.listIndex() > 0) {
        showBox(twoLines("You cannot invoice for both a course and an activity. ",
                         "Choose either a course OR an activity."),
                MsgOk);
        (courseClicked ? activities : courses).setListIndex(-1);
    }
}

// The line half's counterpart of Check_LostFocus_Invoice. A pending invoice change refuses the
// edit, and so does a white marker with id 0, where no line is open. A new line passes with id 0
// because cmd_Add_Line_Click has already coloured the marker.
void frm_Invoice_Lines::Check_LostFocus_Line(Control &field, bool &ok)
{
    ok = false;
    try {
        TextBox &marker = *textBox("txt_Line_id");
        if (textBox("txt_Invoice_id")->backColour() == kLightBlue) {
            showBox(twoLines("There are already changes to the Invoice in progress.", "Press Update or Cancel first."),
                    MsgOk);
            return;
        }
        if (marker.backColour() == kWhite) {
            if (lineId() == 0) {
                showBox(twoLines("There is nothing to edit. ", "Choose a Line to edit, or press Add New"), MsgOk);
                return;
            }
            marker.setBackColour(kLightBlue);
        }
        field.setBackColour(kLightBlue);
        ok = true;
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Check_LostFocus_Line"), pendingError(e));
    }
}

// Serves both lists. An entry whose item data equals the current id is no change, and with a
// current id of 0 that includes the placeholders "(None)" and "(Not Applicable)". An accepted
// change takes the highlight from the other list, since a line has a course or an activity; a
// refused one returns to the last known position.
void frm_Invoice_Lines::lineListLeft(bool courses)
{
    ListBox &list = *listBox(courses ? "lst_Courses" : "lst_Activities");
    const qint32 current = courses ? Cur_Course_id : Cur_Activity_id;
    if (list.listIndex() >= 0 && list.itemData(list.listIndex()) == current)
        return;
    bool ok = false;
    Check_LostFocus_Line(list, ok);
    if (ok)
        listBox(courses ? "lst_Activities" : "lst_Courses")->setBackColour(kWhite);
    else
        list.setListIndex(courses ? Course_Posn : Activity_Posn);
}

// Opens a new line unless one is already in progress. The light blue marker with id 0 is what
// makes cmd_Update_Line_Click insert. The hidden copies, Cur_ ids and positions are reset along
// with the visible controls, so nothing of the line shown before is compared with or brought back.
// fIL_Display_Invoice and cmd_Update_Click also come here, through the button's click().
void frm_Invoice_Lines::cmd_Add_Line_Click()
{
    TextBox &marker = *textBox("txt_Line_id");
    if (marker.backColour() == kLightBlue) {
        showBox(QStringLiteral("There are already changes to the Invoice in progress"), MsgOk);
        return;
    }
    textBox("txt_Status")->setText(QStringLiteral("Adding a new Line"));
    marker.setBackColour(kLightBlue);
    marker.setText(QStringLiteral("0"));
    // load leaves this list disabled, so the pupil of a stored line cannot be changed until a line
    // has been added during this showing.
    listBox("lst_Pupils")->setEnabled(true);
    for (const char *field : kLineFields)
        member(field, 1).setText(QString());
    Cur_Pupil_id = Cur_Course_id = Cur_Activity_id = 0;
    Pupil_Posn = Course_Posn = Activity_Posn = -1;
    for (const char *list : {"lst_Pupils", "lst_Courses", "lst_Activities"})
        listBox(QString::fromLatin1(list))->setListIndex(-1);
    for (const char *field : kLineFields)
        member(field, 0).setText(QString());
    Clear_Line_Highlights();
}

// Checks the line half and fills the parameters of both line queries; for an update the caller
// sets par_Line_id itself. par_Type is 0 at first and is replaced at the end by the value worked
// out from the selections. As with Validate_Data, a query that comes back with ok false must not
// be executed.
void frm_Invoice_Lines::Validate_Line_Data(engine::QueryDef &query, bool &ok)
{
    ok = false;
    try {
        query.setParameter(QStringLiteral("par_Type"), 0);
        TextBox &amountBox = member("txt_Amount", 0);
        const std::optional<bx::Currency> amount = parseAmount(amountBox.text());
        if (!amount) {
            showBox(QStringLiteral("Invalid amount"), MsgOk);
            amountBox.setFocus();
            return;
        }
        // An id of 0 means that the invoice is not stored yet, so the line would have nothing to
        // belong to.
        if (invoiceId() == 0) {
            showBox(QStringLiteral("Invalid invoice number - Please exit and try again"), MsgOk);
            amountBox.setFocus();
            return;
        }
        query.setParameter(QStringLiteral("par_Invoice_id"), invoiceId());
        ListBox &pupils = *listBox("lst_Pupils");
        if (pupils.listIndex() < 0) {
            showBox(QStringLiteral("Invalid pupil"), MsgOk);
            pupils.setFocus();
            return;
        }
        // Later tests override earlier ones: 8 without a pupil, 7 with a pupil, 3 with a course, 1
        // with an activity. A pupil with a course goes from 8 to 7 to 3. The order of the three
        // blocks therefore decides the result.
        int type = 8;
        const qint64 pupil = pupils.itemData(pupils.listIndex());
        // The placeholder has item data 0 and is accepted: the line is stored with a null pupil.
        // Just a list with no selection was refused above.
        if (pupil <= 0) {
            query.setParameter(QStringLiteral("par_Pupil_id"), QVariant());
        } else {
            query.setParameter(QStringLiteral("par_Pupil_id"), qint32(pupil));
            type = 7;
        }
        ListBox &courses = *listBox("lst_Courses");
        // A course is optional, so no selection and the placeholder both give 0, which is stored
        // as null. The activity below is treated alike.
        const qint64 course = courses.listIndex() >= 0 ? courses.itemData(courses.listIndex()) : 0;
        if (course == 0) {
            query.setParameter(QStringLiteral("par_Course_id"), QVariant());
        } else {
            query.setParameter(QStringLiteral("par_Course_id"), qint32(course));
            type = 3;
        }
        ListBox &activities = *listBox("lst_Activities");
        const qint64 activity = activities.listIndex() >= 0 ? activities.itemData(activities.listIndex()) : 0;
        if (activity == 0) {
            query.setParameter(QStringLiteral("par_Activity_id"), QVariant());
        } else {
            query.setParameter(QStringLiteral("par_Activity_id"), qint32(activity));
            type = 1;
        }
        query.setParameter(QStringLiteral("par_Type"), type);
        query.setParameter(QStringLiteral("par_Amount"), QVariant::fromValue(*amount));
        query.setParameter(QStringLiteral("par_Description"), member("txt_Description", 0).text());
        ok = true;
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Validate_Line_Data"), pendingError(e));
        ok = false;
    }
}

// Stores the pending line, as an insert for id 0 and otherwise as an update. An invalid entry
// returns with the marker still blue, so the line stays pending and can be corrected. The new
// line's id is not read back: after an insert the marker is white with id 0, and
// Check_LostFocus_Line refuses edits until Add New Line is pressed.
void frm_Invoice_Lines::cmd_Update_Line_Click()
{
    try {
        TextBox &marker = *textBox("txt_Line_id");
        TextBox &status = *textBox("txt_Status");
        if (marker.backColour() == kWhite) {
            status.setText(QStringLiteral("No changes to update"));
            return;
        }
        bool ok = false;
        const bool adding = lineId() == 0;
        engine::QueryDef query = mainQuery(adding ? QStringLiteral("Qry_Insert_Invoice_Line")
                                                  : QStringLiteral("Qry_Update_Invoice_Line"));
        // Just the update is given a line id, which has to be set here because Validate_Line_Data
        // does not set it.
        if (!adding)
            query.setParameter(QStringLiteral("par_Line_id"), lineId());
        Validate_Line_Data(query, ok);
        if (!ok)
            return;
        query.execute(kActionOptions);
        const bool one = query.recordsAffected() == 1;
        if (adding)
            status.setText(one ? QStringLiteral("Line added successfully") : QStringLiteral("COULD NOT ADD LINE"));
        else
            status.setText(one ? QStringLiteral("Line updated successfully") : QStringLiteral("COULD NOT UPDATE LINE"));
        for (const char *field : kLineFields)
            member(field, 1).setText(QString());
        Cur_Pupil_id = Cur_Course_id = Cur_Activity_id = 0;
        marker.setBackColour(kWhite);
        Clear_Line_Highlights();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Update_Line"), pendingError(e));
    }
}

// Returns the texts to their hidden copies, which are empty for a new line, and the course and
// activity lists to the positions last recorded for them. The marker turns white but keeps its id,
// from which the status text tells a cancelled change from a cancelled addition. With nothing
// pending the line half is left as it is.
void frm_Invoice_Lines::cmd_Line_Cancel_Click()
{
    try {
        TextBox &marker = *textBox("txt_Line_id");
        TextBox &status = *textBox("txt_Status");
        if (marker.backColour() == kWhite) {
            status.setText(QStringLiteral("Nothing to cancel"));
            return;
        }
        for (const char *field : kLineFields)
            member(field, 0).setText(member(field, 1).text());
        listBox("lst_Courses")->setListIndex(Course_Posn);
        listBox("lst_Activities")->setListIndex(Activity_Posn);
        marker.setBackColour(kWhite);
        Clear_Line_Highlights();
        status.setText(lineId() != 0 ? QStringLiteral("Change cancelled") : QStringLiteral("Addition cancelled"));
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Line_Cancel_Click"), pendingError(e));
    }
}
