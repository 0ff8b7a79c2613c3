/*
 * Moves the invoices and receipts screens through the families and refills what depends on the
 * current one. The data control's record leads: moving it changes the bound boxes, the change of
 * the hidden txt_Family_id runs familyChanged, and repositioned brings the names box into line.
 * The buttons step the record directly, while the names box goes through Move_Selected_Family,
 * which finds it by id. handOver and activateByHandOver pass the family and invoice between the
 * two screens through the global Selection_Criteria. Setup_Controls must bind the boxes before
 * they can follow the record.
 */
#include "billing/invoices/FamilyNavigator.h"

#include "billing/invoices/BillingScreens.h"
#include "billing/invoices/Money.h"
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "forms/Controls.h"
#include "forms/DataControl.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"

using namespace bx::forms;

namespace bx::billing {

namespace {

// The values start at 0 and index kMoveWhere, so a new move needs an entry there at the same
// position.
enum Move { MoveFirst, MovePrevious, MoveNext, MoveLast };

// txt_Family_id is invisible but bound, because its change event is what announces another family.
// lst_Invoices is not in this table although the constructor looks it up, so the owning screen has
// to supply it; the receipts screen must supply lst_Receipts as well.
constexpr ControlSpec kNavigatorControls[] = {
    {.kind = Kind::Frame, .name = "frame_Navigation", .left = 120, .top = 60, .width = 5520, .height = 1260},
    {.kind = Kind::CommandButton, .name = "cmd_First", .caption = "&First", .left = 120, .top = 300, .width = 1215,
     .height = 345, .container = "frame_Navigation", .tabIndex = 0},
    {.kind = Kind::CommandButton, .name = "cmd_Next", .caption = "&Next", .left = 1475, .top = 300, .width = 1215,
     .height = 345, .container = "frame_Navigation", .tabIndex = 1},
    {.kind = Kind::CommandButton, .name = "cmd_Prev", .caption = "&Previous", .left = 2830, .top = 300, .width = 1215,
     .height = 345, .container = "frame_Navigation", .tabIndex = 2},
    {.kind = Kind::CommandButton, .name = "cmd_Last", .caption = "&Last", .left = 4185, .top = 300, .width = 1215,
     .height = 345, .container = "frame_Navigation", .tabIndex = 3},
    {.kind = Kind::ComboBox, .name = "cmb_Names", .left = 120, .top = 780, .width = 5280, .height = 315,
     .container = "frame_Navigation", .tabIndex = 4, .style = DropDownList},

    {.kind = Kind::Label, .name = "lbl_Family_Name", .caption = "Family Name :", .left = 120, .top = 1500,
     .width = 1400, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Family_Name", .left = 1620, .top = 1440, .width = 4020, .height = 315,
     .enabled = false},
    {.kind = Kind::Label, .name = "lbl_Address", .caption = "Address :", .left = 120, .top = 1905, .width = 1400,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Address", .left = 1620, .top = 1845, .width = 4020, .height = 315,
     .enabled = false},
    {.kind = Kind::Label, .name = "lbl_Post_Code", .caption = "Post Code :", .left = 120, .top = 2310, .width = 1400,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Post_Code", .left = 1620, .top = 2250, .width = 1800, .height = 315,
     .enabled = false},
    {.kind = Kind::Label, .name = "lbl_Notes", .caption = "Notes  :", .left = 120, .top = 2715, .width = 1400,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Notes", .left = 1620, .top = 2655, .width = 4020, .height = 840,
     .enabled = false, .multiLine = true, .scrollBars = VerticalBar},
    {.kind = Kind::Label, .name = "lbl_Pupils", .caption = "Pupils :", .left = 120, .top = 3660, .width = 1400,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Pupils", .left = 1620, .top = 3600, .width = 4020, .height = 315,
     .enabled = false},
    {.kind = Kind::Label, .name = "lbl_Overall_Posn", .caption = "Overall Position :", .left = 120, .top = 4065,
     .width = 1400, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Overall_Posn", .left = 1620, .top = 4005, .width = 1800, .height = 315,
     .tabStop = false, .locked = true, .alignment = AlignRight},

    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 6300,
     .width = 5520, .height = 780},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 5280, .height = 315,
     .container = "frame_status", .tabStop = false, .locked = true},
    {.kind = Kind::TextBox, .name = "txt_Family_id", .left = 3600, .top = 2250, .width = 900, .height = 315,
     .visible = false, .tabStop = false},
};

// The place names for the error reports of move, in the order of Move: MovePrevious is 1 and gives
// "cmd_Prev".
const char *const kMoveWhere[] = {"cmd_first", "cmd_Prev", "cmd_Next_Click", "cmd_last"};

} // namespace

std::vector<ControlSpec> withNavigatorControls(std::span<const ControlSpec> own)
{
    std::vector<ControlSpec> all(std::begin(kNavigatorControls), std::end(kNavigatorControls));
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// Looks up the screen's controls once and keeps references to them. The lookups are dereferenced
// untested, so the screen must already have cmb_Names, lst_Invoices and txt_Status, and it must
// outlive the navigator. The handlers set on the screen capture this, so the navigator in turn has
// to exist for as long as the screen can raise events.
FamilyNavigator::FamilyNavigator(Screen &screen, Kind kind, Hooks hooks)
    : m_screen(screen),
      m_kind(kind),
      m_hooks(std::move(hooks)),
      m_data(std::make_unique<DataControl>(QStringLiteral("data_Families"))),
      m_names(*screen.comboBox(QStringLiteral("cmb_Names"))),
      m_invoices(*screen.listBox(QStringLiteral("lst_Invoices"))),
      m_status(*screen.textBox(QStringLiteral("txt_Status")))
{
    screen.onClick(QStringLiteral("cmd_First"), [this] { move(MoveFirst); });
    screen.onClick(QStringLiteral("cmd_Prev"), [this] { move(MovePrevious); });
    screen.onClick(QStringLiteral("cmd_Next"), [this] { move(MoveNext); });
    screen.onClick(QStringLiteral("cmd_Last"), [this] { move(MoveLast); });
    screen.onClick(QStringLiteral("cmb_Names"), [this] { namesClicked(); });
    screen.onChange(QStringLiteral("txt_Family_id"), [this] { familyChanged(); });
    screen.onDblClick(QStringLiteral("lst_Invoices"), [this] { handOver(); });
    QObject::connect(m_data.get(), &DataControl::reposition, this, [this] { repositioned(); });
    QObject::connect(m_data.get(), &DataControl::error, this, [this](int number, int &response) {
        Report_Error(0, QStringLiteral("Error accessing Family Control Number = ") + QString::number(number), MsgOk,
                     moduleCode(), QString(), Pending_Error{number, QString()});
        // The error has just been reported, so the control is told to carry on.
        response = DataErrContinue;
    });
}

FamilyNavigator::~FamilyNavigator() = default;

QString FamilyNavigator::moduleCode() const
{
    return receipts() ? QStringLiteral("fReceipt") : QStringLiteral("fInvoice");
}

// Reads the hidden bound box instead of the recordset, so the id belongs to the family that the
// other boxes show.
QString FamilyNavigator::familyIdText() const
{
    return m_screen.textBox(QStringLiteral("txt_Family_id"))->text();
}

void FamilyNavigator::Setup_Controls()
{
    try {
        m_data->setDatabaseName(Database_Path);
        m_data->setRecordSource(QStringLiteral("Qry_Select_Family_Details"));
        m_data->setRecordsetType(engine::RecordsetType::Dynaset);
        m_data->setReadOnly(true);
        m_data->setOptions(engine::option::SeeChanges | engine::option::Consistent);
        const std::pair<const char *, const char *> fields[] = {
            {"txt_Family_Name", "Family_Name"}, {"txt_Address", "Family_Address"},
            {"txt_Post_Code", "Family_PostCode"}, {"txt_Notes", "Family_Notes"}, {"txt_Family_id", "Family_id"},
        };
        for (const auto &[box, column] : fields)
            m_data->bind(*m_screen.textBox(QString::fromLatin1(box)), QString::fromLatin1(column));
        // The source, the options and the bindings have to be in place by now: refresh opens the
        // query with them, and updateControls then copies the current record into the bound boxes.
        // That changes txt_Family_id and so leads to familyChanged.
        m_data->refresh();
        m_data->updateControls();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QStringLiteral("Setup_Controls"), pendingError(e));
    }
}

// Reads the families through a clone, so that filling the names box does not move the data
// control's own record and the bound boxes with it. Each entry carries Family_id as its item data,
// which keeps two families of the same name apart when Move_Selected_Family or activateByHandOver
// looks one up. Without families the box stays empty.
void FamilyNavigator::Setup_Family_List()
{
    setHourglass(true);
    try {
        m_names.clear();
        if (!m_data->isEmpty()) {
            const auto families = m_data->clone();
            QList<ComboBox::Entry> entries;
            for (families->moveFirst(); !families->eof(); families->moveNext())
                entries.push_back({families->value(QStringLiteral("Family_Name")).toString(),
                                   families->value(QStringLiteral("Family_id")).toLongLong()});
            families->close();
            m_names.addItems(entries);
        }
    } catch (const std::exception &e) {
        // The pointer is put back before the report, as the return below skips the normal reset.
        setHourglass(false);
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QStringLiteral("Setup_Family_List"), pendingError(e));
        return;
    }
    setHourglass(false);
}

// Steps the record and then selects the first invoice of the family reached. A step past an end is
// taken back with a note: on the last family, Next runs to eof and moveLast returns to that same
// family. On the receipts screen a pending change stops the move before the record or the status
// box is touched.
void FamilyNavigator::move(int which)
{
    try {
        if (receipts() && m_hooks.changesInProgress())
            return;
        m_status.setText(QString());
        QString note;
        if (m_data->isEmpty()) {
            showBox(QStringLiteral("There are no families"), MsgOk);
            return;
        }
        const QString noMore = receipts() ? QStringLiteral("There are no more families. ")
                                          : QStringLiteral("There are no more families");
        switch (which) {
        case MoveFirst:
            m_data->moveFirst();
            break;
        case MoveLast:
            m_data->moveLast();
            break;
        case MovePrevious:
            m_data->movePrevious();
            if (m_data->bof()) {
                note = noMore;
                m_data->moveFirst();
            }
            break;
        case MoveNext:
            m_data->moveNext();
            if (m_data->eof()) {
                note = noMore;
                m_data->moveLast();
            }
            break;
        }
        // The invoices screen says it at once; the receipts screen puts it in
        // front of what showing the receipt leaves in the status box.
        if (!receipts() && !note.isEmpty())
            m_status.setText(note);
        // Get_Invoices refills the list without choosing an entry, so the first invoice, or
        // "(None)", is chosen here.
        m_invoices.setListIndex(0);
        if (receipts()) {
            m_hooks.showSelectedReceipt();
            if (which == MovePrevious || which == MoveNext)
                m_status.setText(note + m_status.text());
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QString::fromLatin1(kMoveWhere[which]),
                     pendingError(e));
    }
}

// Handles a choice in the names box. While a receipt change is pending the record stays where it
// is and the box is set back to the current family's name, so the two keep agreeing.
void FamilyNavigator::namesClicked()
{
    try {
        if (m_names.listIndex() < 0)
            return;
        if (receipts() && m_hooks.changesInProgress()) {
            m_names.setText(m_data->hasCurrentRecord() ? m_data->value(QStringLiteral("Family_Name")).toString()
                                                       : QString());
            return;
        }
        if (m_data->isEmpty())
            return;
        Move_Selected_Family();
        // Move_Selected_Family reads the pupils and invoices but not the position, so it is worked
        // out here.
        Calculate_Overall_Posn();
        if (receipts())
            m_hooks.showSelectedReceipt();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QStringLiteral("cmb_Names_Click"), pendingError(e));
    }
}

// Moves the data control to the family whose id is in the chosen entry's item data. Pupils and
// invoices are then read directly, so they are right even if the id box did not change or
// familyChanged was held back by m_loading.
void FamilyNavigator::Move_Selected_Family()
{
    const QString where = QStringLiteral("Move_Selected_Family");
    try {
        const int chosen = m_names.listIndex();
        if (chosen < 0)
            return;
        // The invoices screen is blanked before the search, so a failed search does not leave the
        // former family's invoice showing. The receipts screen is cleared inside Get_Invoices
        // instead, when the id is blank or the family has no invoices.
        if (!receipts())
            m_hooks.clearScreen();
        const qint32 id = qint32(m_names.itemData(chosen));
        if (m_data->isEmpty() || m_data->bof()) {
            Report_Error(300000, QStringLiteral("Unexpected error - titles are out of date"), MsgInformation,
                         moduleCode(), where);
            return;
        }
        if (!m_data->findFirst(QStringLiteral("Family_id = ") + QString::number(id))) {
            Report_Error(300000, QStringLiteral("Unexpected error - selected title could not be found"),
                         MsgInformation, moduleCode(), where);
            return;
        }
        Get_Pupils();
        Get_Invoices();
        // Sel_Invoice_id belongs to the family that was handed over, so it is looked for just when
        // that family is chosen. If the search leaves no selection, the test below falls back to
        // the first entry.
        if (id == Selection_Criteria.Sel_Family_id)
            m_invoices.setListIndex(Glob_Search_List(m_invoices, Selection_Criteria.Sel_Invoice_id));
        if (m_invoices.count() > 0 && m_invoices.listIndex() < 0)
            m_invoices.setListIndex(0);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), where, pendingError(e));
    }
}

// Brings the names box into line with the record. A step past an end passes through bof or eof,
// where no record can be read; the old name then stays until move has gone back to a record.
void FamilyNavigator::repositioned()
{
    try {
        if (!m_data->bof() && !m_data->eof())
            m_names.setText(m_data->value(QStringLiteral("Family_Name")).toString());
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QStringLiteral("data_Families_Reposition"),
                     pendingError(e));
    }
}

// Runs when the hidden family id changes. On the receipts screen pupils, position and invoices are
// refilled, and choosing an invoice is left to move or Move_Selected_Family. On the invoices
// screen nothing is done while m_loading is set, so binding the boxes during load reads no lists;
// afterwards the first invoice is selected as well.
void FamilyNavigator::familyChanged()
{
    if (receipts()) {
        Get_Pupils();
        Calculate_Overall_Posn();
        Get_Invoices();
        return;
    }
    if (m_loading)
        return;
    Get_Pupils();
    Get_Invoices();
    m_invoices.setListIndex(0);
    Calculate_Overall_Posn();
}

// Joins the first names into one line, each with a space in front, so the text itself starts with
// a space. A family without pupils shows a single space, and a blank family id empties the box.
void FamilyNavigator::Get_Pupils()
{
    TextBox &pupils = *m_screen.textBox(QStringLiteral("txt_Pupils"));
    try {
        const QString id = familyIdText().trimmed();
        if (id.isEmpty()) {
            pupils.setText(QString());
            return;
        }
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Pupil_Names"));
        query.setParameter(QStringLiteral("par_fid"), id.toInt());
        const auto rows = query.openRecordset(engine::RecordsetType::Dynaset);
        QString names;
        if (rows->eof())
            names = QStringLiteral(" ");
        for (; !rows->eof(); rows->moveNext())
            names += QLatin1Char(' ') + rows->value(QStringLiteral("Pupil_FirstName")).toString();
        pupils.setText(names);
        rows->close();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, receipts() ? QStringLiteral("fReceipts") : moduleCode(),
                     QStringLiteral("Get_Pupils"), pendingError(e));
    }
}

// Refills the invoice list and leaves the selection to the caller. Each invoice carries its
// Invoice_id as item data, while the placeholder "(None)" carries 0. The list is emptied before
// the query runs, so after a failure it does not show the former family's invoices.
void FamilyNavigator::Get_Invoices()
{
    try {
        m_invoices.clear();
        // The receipts listed belong to an invoice that has just left the list, so they go too.
        if (receipts())
            m_screen.listBox(QStringLiteral("lst_Receipts"))->clear();
        const QString id = familyIdText().trimmed();
        if (id.isEmpty()) {
            m_invoices.addItem(QStringLiteral("(None)"), 0);
            if (receipts())
                m_hooks.clearScreen();
            return;
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QStringLiteral("Get_Invoices"), pendingError(e));
        return;
    }
    setHourglass(true);
    try {
        engine::QueryDef query = mainQuery(QStringLiteral("Qry_Select_Family_Invoices"));
        query.setParameter(QStringLiteral("par_Family_id"), familyIdText().trimmed().toInt());
        const auto rows = query.openRecordset(engine::RecordsetType::Dynaset);
        if (rows->eof()) {
            m_invoices.addItem(QStringLiteral("(None)"), 0);
            if (receipts())
                m_hooks.clearScreen();
        }
        for (; !rows->eof(); rows->moveNext()) {
            const QVariant date = rows->value(QStringLiteral("Invoice_Date"));
            const QVariant activityDate = rows->value(QStringLiteral("Invoice_Activity_Date"));
            // A null invoice date leaves two spaces and the reason; an activity date is added
            // after " on ".
            QString entry = (date.isNull() ? QString() : dateText(date.toDateTime())) + QStringLiteral("  ")
                            + rows->value(QStringLiteral("Invoice_Reason")).toString();
            if (!activityDate.isNull())
                entry += QStringLiteral(" on ") + dateText(activityDate.toDateTime());
            m_invoices.addItem(entry, rows->value(QStringLiteral("Invoice_id")).toLongLong());
        }
        rows->close();
    } catch (const std::exception &e) {
        setHourglass(false);
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QStringLiteral("Get_Invoices"), pendingError(e));
        return;
    }
    setHourglass(false);
}

// The position is what the family owes less what it has paid: 120 owed and 100 paid give 20,
// coloured as owing, while 100 owed and 120 paid give -20, coloured as not owing. A query that
// returns no row counts as zero. A blank family id leaves the box as it was.
void FamilyNavigator::Calculate_Overall_Posn()
{
    try {
        const QString id = familyIdText().trimmed();
        if (id.isEmpty())
            return;
        auto total = [&](const char *queryName, const char *column) {
            engine::QueryDef query = mainQuery(QString::fromLatin1(queryName));
            query.setParameter(QStringLiteral("par_Family_id"), id.toInt());
            const auto rows = query.openRecordset(engine::RecordsetType::Snapshot);
            const Currency sum = rows->eof() ? Currency() : currencyValue(rows->value(QString::fromLatin1(column)));
            rows->close();
            return sum;
        };
        const Currency paid = total("Qry_Select_Family_Paid", "Paid");
        const Currency owes = total("Qry_Select_Family_Owes", "Owes");
        const Currency position = owes - paid;
        TextBox &box = *m_screen.textBox(QStringLiteral("txt_Overall_Posn"));
        box.setText(currencyText(position));
        // Coloured as shown: an amount that rounds to nothing owes nothing.
        box.setBackColour(owingColour(shownAmount(position) > Currency()));
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QStringLiteral("Calculate_Overall_Posn"),
                     pendingError(e));
    }
}

// Prepares the screen that comes to the front. On the invoices screen, a Current_Screen with its
// own name means a return from the invoice editor, and nothing is read again. Otherwise the screen
// that handed over is hidden, this one becomes current, and the family in Sel_Family_id is chosen,
// or the first one if that is -1.
void FamilyNavigator::activateByHandOver()
{
    Selection_Criteria_Record &hand = Selection_Criteria;
    if (!receipts()) {
        if (hand.Current_Screen && hand.Current_Screen->name() == m_screen.name())
            return;   // back from the invoice editor
        // Cleared before the refresh below, so that the family change it brings about fills the
        // lists.
        m_loading = false;
    }
    // Current_Screen may already be this screen when it is activated again, and it must not hide
    // itself.
    if (hand.Current_Screen && hand.Current_Screen != &m_screen)
        Screens::hide(*hand.Current_Screen);
    hand.Current_Screen = &m_screen;
    try {
        m_data->refresh();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, moduleCode(), QStringLiteral("Form_Activate"), pendingError(e));
    }
    // The refresh may have brought other families, so the names are read again before one is
    // looked up by id.
    Setup_Family_List();
    if (hand.Sel_Family_id != -1)
        m_names.setListIndex(Glob_Search_Combo(m_names, hand.Sel_Family_id));
    else if (m_names.count() > 0)
        m_names.setListIndex(0);
}

// Leaves the family, the invoice and this screen in Selection_Criteria and then shows the other
// screen, which reads them in activateByHandOver. They must be set before the show. An id that is
// not a number stops the hand-over at once, and so does a receipt change that has not been stored.
void FamilyNavigator::handOver()
{
    const QString where = receipts() ? QStringLiteral("cmd_Setup_Invoice_Screen")
                                     : QStringLiteral("cmd_Setup_Receipt_Screen");
    const QString module = receipts() ? QStringLiteral("fReceipts") : moduleCode();
    try {
        const QString id = familyIdText();
        if (!isNumericText(id))
            return;
        Selection_Criteria.Sel_Family_id = id.trimmed().toInt();
        if (receipts() && m_hooks.keepForUnstoredChange())
            return;
        const int selected = m_invoices.listIndex();
        // With nothing selected -1 is passed on, while a selected "(None)" passes its item data 0.
        Selection_Criteria.Sel_Invoice_id = selected >= 0 ? qint32(m_invoices.itemData(selected)) : -1;
        Selection_Criteria.Current_Screen = &m_screen;
        // The invoices screen cannot name the receipts screen, which is built on it.
        if (Screen *other = bx::screens::loadScreen(receipts() ? QStringLiteral("frm_Invoices") : QStringLiteral("frm_Receipts")))
            Screens::show(*other);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, module, where, pendingError(e));
    }
}

void FamilyNavigator::closeFamilies() { closeOnUnload(*m_data, moduleCode()); }

} // namespace bx::billing
