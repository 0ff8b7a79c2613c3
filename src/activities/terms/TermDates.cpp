/*
 * Runs the term dates screen: it lays a term out on the calendar, turns a clicked day into a
 * holiday or back, and stores the term with its lessons per weekday. Stored terms arrive through
 * read_from_db and typed dates through the lost-focus handlers; both end in Fill_Grid, which sets
 * the cell, first and last dates that clicks and saving use. A holiday is written at the click,
 * but the weekday totals only by Save_Term, so Check_Totals compares shown and stored totals to
 * find a term that is out of step.
 */
#include "activities/terms/TermDates.h"

#include "database/operations/DataOperations.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/sql/DateText.h"
#include "engine/sql/DbError.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"

#include <QLocale>
#include <cmath>
#include <vector>

using namespace bx::forms;
using namespace bx::terms;
using bx::showBox;
namespace option = bx::engine::option;
using bx::engine::RecordsetType;

namespace {

const QString kModule = QStringLiteral("fDates");
const QString kUnexpected = QStringLiteral("Unexpected error ");
const QString kWritingTerm = QStringLiteral("Unexpected error writing to Term_Dates");
const QString kWritingLessons = QStringLiteral("Unexpected error writing to Number Lessons");
using bx::kCrLf;
constexpr qint32 kHelpContext = 1220;
// 98 days added to the start give the same weekday: 4 Sep 2002 leads to 11 Dec 2002. Even from a
// Saturday the last cell is 6 + 98 = 104, so the default term fits the calendar.
constexpr int kDefaultTermDays = 14 * 7;

// In the order of weekdayIndex, Sunday first, because the position here is also the column on the
// calendar.
const char *const kWeekdayHeaders[kWeekdays] = {"Sunday\r\n",   "Monday\r\n", "Tuesday\r\n", "Wednesday\r\n",
                                                "Thursday\r\n", "Friday\r\n", "Saturday\r\n"};

const ScreenSpec kScreen{.name = "frm_Dates", .caption = "Term Dates", .left = 0, .top = 0, .width = 9600,
                         .height = 7200, .controlBox = false, .maxButton = false};

// The calendar's columns and rows, in twips.
constexpr int kGridLeft = 840;
// Seven columns from 840 end at 840 + 7 x 1200 = 9240, within the screen's width of 9600.
constexpr int kColumnWidth = 1200;
constexpr int kHeaderTop = 1680;
constexpr int kHeaderHeight = 375;
constexpr int kGridTop = kHeaderTop + kHeaderHeight;
constexpr int kRowHeight = 255;
// The cells start at 1680 + 375 = 2055 and take 16 x 255 = 4080, so with the gap of 60 the totals
// stand at 6195.
constexpr int kTotalsTop = kGridTop + kWeeks * kRowHeight + 60;

std::vector<ControlSpec> controlTable()
{
    std::vector<ControlSpec> controls = {
        {.kind = Kind::Frame, .name = "frame_Navigation", .left = 120, .top = 60, .width = 3960, .height = 660},
        {.kind = Kind::ComboBox, .name = "cmb_Name", .left = 120, .top = 240, .width = 3720, .height = 315,
         .container = "frame_Navigation", .tabIndex = 0, .style = DropDownList},
        {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add New", .left = 4320, .top = 180,
         .width = 1440, .height = 420, .tabIndex = 4},
        {.kind = Kind::CommandButton, .name = "cmd_Save", .caption = "&Update", .left = 5940, .top = 180,
         .width = 1440, .height = 420, .tabIndex = 5},
        {.kind = Kind::CommandButton, .name = "cmd_Delete", .caption = "&Delete", .left = 7560, .top = 180,
         .width = 1440, .height = 420, .tabIndex = 6},

        {.kind = Kind::Label, .name = "lbl_Start_Date", .caption = "Start:", .left = 120, .top = 900, .width = 780,
         .height = 255, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_Start_Date", .left = 960, .top = 840, .width = 1500, .height = 315,
         .tabIndex = 1},
        {.kind = Kind::Label, .name = "lbl_End_Date", .caption = "End :", .left = 2520, .top = 900, .width = 540,
         .height = 255, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_End_Date", .left = 3120, .top = 840, .width = 1500, .height = 315,
         .tabIndex = 2},
        {.kind = Kind::Label, .name = "lbl_Term_Name", .caption = "Name :", .left = 120, .top = 1320, .width = 780,
         .height = 255, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_Term_Name", .left = 960, .top = 1260, .width = 3660, .height = 315,
         .tabIndex = 3},
        {.kind = Kind::Label, .name = "lbl_Num_Invoices", .caption = "Invoices using this term:", .left = 4800,
         .top = 1320, .width = 2400, .height = 255, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_Num_Invoices", .left = 7260, .top = 1260, .width = 900, .height = 315,
         .tabStop = false, .locked = true},
        {.kind = Kind::TextBox, .name = "txt_Term_id", .left = 8280, .top = 1260, .width = 900, .height = 315,
         .visible = false, .tabStop = false},
    };
    for (int day = 0; day < kWeekdays; ++day)
        controls.push_back({.kind = Kind::TextBox, .name = "txg_Hdr", .index = day, .caption = kWeekdayHeaders[day],
                            .left = kGridLeft + day * kColumnWidth, .top = kHeaderTop, .width = kColumnWidth,
                            .height = kHeaderHeight, .tabStop = false, .locked = true, .multiLine = true,
                            .alignment = AlignCenter, .bold = true, .backColour = frm_Dates::kHeaderColour});
    // The remainder gives the column and the quotient the row: cell 17 is column 3, row 2, so it
    // stands at left 840 + 3600 = 4440 and top 2055 + 510 = 2565. layOutTerm numbers its cells in
    // the same way.
    for (int cell = 0; cell < kCells; ++cell)
        controls.push_back({.kind = Kind::TextBox, .name = "txg_Element", .index = cell,
                            .left = kGridLeft + (cell % kWeekdays) * kColumnWidth,
                            .top = kGridTop + (cell / kWeekdays) * kRowHeight, .width = kColumnWidth,
                            .height = kRowHeight, .tabStop = false, .locked = true, .alignment = AlignCenter,
                            .backColour = frm_Dates::kLessonColour});
    controls.push_back({.kind = Kind::Label, .name = "lbl_Totals", .caption = "Totals :", .left = 60,
                        .top = kTotalsTop + 30, .width = 720, .height = 255, .alignment = AlignRight});
    for (int day = 0; day < kWeekdays; ++day)
        controls.push_back({.kind = Kind::TextBox, .name = "txt_Total", .index = day, .caption = "0",
                            .left = kGridLeft + day * kColumnWidth, .top = kTotalsTop, .width = kColumnWidth,
                            .height = 315, .tabStop = false, .locked = true, .alignment = AlignCenter,
                            .backColour = frm_Dates::kTotalColour});
    return controls;
}

const std::vector<ControlSpec> &calendarControls()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::vector<ControlSpec> table = controlTable();
    return table;
}

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Clear", .caption = "&Clear"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The locale's short date with a four-digit year: a two-digit one is left to
// the dialect's conversion, which puts 00-29 in this century.
QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Without this test a format that already has "yyyy" would have each of its two halves
    // doubled. "dd/MM/yy" becomes "dd/MM/yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// A date typed into a date box: the form the screen writes ("04 Sep 2002"),
// the locale's short date, or any date the dialect's conversion reads. The
// time of day, if any, is dropped.
std::optional<QDate> typedDate(const QString &text)
{
    const QString typed = bx::trimBlanks(text);
    if (typed.isEmpty())
        return std::nullopt;
    // The first form that reads the text wins, so the locale's order of day and month comes before
    // the dialect's. A year below 100 is a short year taken literally and is passed on to the
    // conversion below.
    for (const QDate &date : {QLocale::c().toDate(typed, QStringLiteral("d MMM yyyy")),
                              QLocale().toDate(typed, shortDateFormat())}) {
        if (date.isValid() && date.year() >= 100)
            return date;
    }
    // The fraction of a serial date is the time of day: 37503.75 is cut to 37503, which is 4 Sep
    // 2002.
    if (const std::optional<double> serial = bx::sql::parseDateText(typed))
        return bx::fromSerialDate(std::floor(*serial)).date();
    return std::nullopt;
}

const QString kInvalidStart = QStringLiteral("Invalid start date");
const QString kInvalidEnd = QStringLiteral("Invalid end date");

// The date in a date box; nothing after the refusal, with the focus back in the box.
std::optional<QDate> acceptedDate(TextBox &box, const QString &refusal)
{
    // Blank text is refused like any other text that is not a date, so the lost-focus handlers
    // test for a blank box before they call.
    const std::optional<QDate> date = typedDate(box.text());
    if (!date) {
        showBox(refusal, MsgOk);
        box.setFocus();
    }
    return date;
}

// Midnight in UTC exists on every date, whereas local midnight can fall into a summer-time change.
QVariant storedDate(const QDate &date) { return QDateTime(date, QTime(0, 0), Qt::UTC); }

QDate dateOf(const QVariant &stored) { return stored.toDateTime().date(); }

// The holidays from start to end, ascending.
QList<QDate> storedHolidays(const QDate &start, const QDate &end)
{
    // Nothing is caught here: a failed query goes up to Fill_Grid or Get_Holiday_Strings, and each
    // reports it in its own words.
    bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Select_Holidays"));
    query.setParameter(QStringLiteral("p_start_date"), storedDate(start));
    query.setParameter(QStringLiteral("p_end_date"), storedDate(end));
    const auto rows = query.openRecordset(RecordsetType::Snapshot, option::ReadOnly);
    QList<QDate> holidays;
    for (; !rows->eof(); rows->moveNext())
        holidays << dateOf(rows->value(QStringLiteral("Day_Off")));
    rows->close();
    return holidays;
}

} // namespace

frm_Dates::frm_Dates() : Screen(kScreen, calendarControls(), kMenus), m_data(QStringLiteral("data_Dates"), QStringLiteral("Dates"))
{
    onClick("txg_Element", [this](int index) { txg_Element_Click(index); });
    onClick("cmb_Name", [this] { cmb_Name_Click(); });
    // Writes nothing to the database. Clear_Form empties txt_Term_id, and that is what makes the
    // next save an insert.
    onClick("cmd_Add", [this] {
        if (Check_OK_To_Exit()) {
            Clear_Form();
            textBox(QStringLiteral("txt_Start_Date"))->setFocus();
        }
    });
    onClick("cmd_Save", [this] { cmd_Save_Click(); });
    onClick("cmd_Delete", [this] { cmd_Delete_Click(); });
    onClick("mnu_Clear", [this] {
        if (Check_OK_To_Exit())
            Clear_Form();
    });
    onClick("mnu_Exit", [this] {
        if (Check_OK_To_Exit())
            Screens::unload(*this);
    });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
    for (const char *field : {"txt_Start_Date", "txt_End_Date", "txt_Term_Name"})
        onKeyPress(QString::fromLatin1(field), [](int &key) { Glob_Enter_To_Tab(key); });
    onLostFocus("txt_Start_Date", [this] { txt_Start_Date_LostFocus(); });
    onLostFocus("txt_End_Date", [this] { txt_End_Date_LostFocus(); });
    onLostFocus("txt_Term_Name", [this] { txt_Term_Name_LostFocus(); });
    // Connected before load calls Setup_Controls, so an event raised while the data is being
    // opened already finds its handler.
    QObject::connect(&m_data, &DataControl::reposition, this, [this] { data_Dates_Reposition(); });
    QObject::connect(&m_data, &DataControl::error, this,
                     [this](int number, int &response) { data_Dates_Error(number, response); });
}

// The pointer is dereferenced untested, so the name must be one in controlTable.
TextBox &frm_Dates::box(const char *name) const { return *textBox(QString::fromLatin1(name)); }

TextBox &frm_Dates::total(int weekday) const { return *textBox(QStringLiteral("txt_Total"), weekday); }

// The total boxes themselves hold the lesson counts: clicks change their text and Save_Term stores
// what they show. Text that is not a number is thrown as a type mismatch, which the callers catch
// and report.
int frm_Dates::shownLessons(int weekday) const
{
    bool isNumber = false;
    const int lessons = bx::trimBlanks(total(weekday).text()).toInt(&isNumber);
    if (!isNumber)
        throw bx::DbException(13, QStringLiteral("Type mismatch"));
    return lessons;
}

// ---------------------------------------------------------------- the calendar

void frm_Dates::Clear_Grid()
{
    for (int day = 0; day < kWeekdays; ++day) {
        // Zero rather than blank, because shownLessons refuses an empty text.
        total(day).setText(QStringLiteral("0"));
        total(day).setBackColour(kTotalColour);
    }
    for (int cell = 0; cell < kCells; ++cell) {
        TextBox &element = *textBox(QStringLiteral("txg_Element"), cell);
        element.setText(QString());
        element.setBackColour(kLessonColour);
        // An invalid date makes the cell ignore clicks.
        m_cellDates[cell] = QDate();
    }
    // With no dates on record here, Save_Term fills the calendar again before it stores anything.
    m_filled.reset();
}

// Clears first, so a refused term or a failed query does not leave the previous term's days on
// show. Callers learn the outcome from m_filled, which holds the two dates only after a complete
// fill.
void frm_Dates::Fill_Grid(const QDate &start, const QDate &end)
{
    Clear_Grid();
    try {
        const TermFit fit = termFit(start, end);
        // Holidays are read only for a term that fits. For any other, layOutTerm returns its blank
        // lay-out and the empty list is not looked at.
        const TermLayout layout = layOutTerm(start, end, fit == TermFit::Fits ? storedHolidays(start, end) : QList<QDate>());
        // Copied before the refusal below, so that a term that does not fit also replaces the
        // earlier term's first and last dates with zero dates.
        m_firstDates = layout.firstDates;
        m_lastDates = layout.lastDates;
        m_holidayStrings = layout.holidayStrings;
        if (fit != TermFit::Fits) {
            showBox(refusalText(fit), MsgOk);
            return;
        }
        for (int cell = 0; cell < kCells; ++cell) {
            m_cellDates[cell] = layout.dates[cell];
            if (!layout.dates[cell].isValid())
                continue;
            TextBox &element = *textBox(QStringLiteral("txg_Element"), cell);
            element.setText(cellText(layout.dates[cell]));
            if (layout.holidays[cell])
                element.setBackColour(kHolidayColour);
        }
        for (int day = 0; day < kWeekdays; ++day)
            total(day).setText(QString::number(layout.totals[day]));
        // Set last: an exception on the way leaves m_filled empty, and Save_Term then stores
        // nothing.
        m_filled = std::make_pair(start, end);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Fill_Grid"), bx::pendingError(e));
    }
}

// Switches one day between lesson and holiday. The cell's colour is the record of which it is, so
// any code that recolours a cell also changes what the next click does.
void frm_Dates::txg_Element_Click(int index)
{
    try {
        const QDate day = m_cellDates.at(index);
        if (!day.isValid())
            return;
        TextBox &element = *textBox(QStringLiteral("txg_Element"), index);
        TextBox &weekdayTotal = total(index % kWeekdays);
        if (bx::trimBlanks(weekdayTotal.text()).isEmpty())
            weekdayTotal.setText(QStringLiteral("0"));
        // Read before the database is touched, so a total that is not a number stops the click
        // before any holiday is written. The weekday is the remainder: cell 17 counts under index
        // 3, Wednesday.
        const int lessons = shownLessons(index % kWeekdays);
        if (element.backColour() == kHolidayColour) {
            // Colour and total change only after the database call has succeeded, so the calendar
            // keeps showing the old state when it fails.
            if (DB_Delete_Holiday(storedDate(day).toDateTime())) {
                element.setBackColour(kLessonColour);
                weekdayTotal.setText(QString::number(lessons + 1));
            }
        } else if (DB_Insert_Holiday(storedDate(day).toDateTime())) {
            element.setBackColour(kHolidayColour);
            // Only the box changes here. With 14 lessons stored, the box now shows 13, and
            // Check_Totals finds the difference until the term is saved.
            weekdayTotal.setText(QString::number(lessons - 1));
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("txg_element_click"), bx::pendingError(e));
    }
}

// Compares the seven shown totals with the stored ones and answers true only when they all agree.
// The calendar must already show this term, since the comparison uses the boxes and not the dates.
bool frm_Dates::Check_Totals(qint32 termId)
{
    try {
        // Starts at zero, so a weekday without a stored row agrees only with a shown total of 0.
        std::array<int, kWeekdays> stored{};
        bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Select_Number_Lessons"));
        query.setParameter(QStringLiteral("p_Term_id"), termId);
        const auto rows = query.openRecordset(RecordsetType::Snapshot, option::ReadOnly | option::ForwardOnly);
        for (; !rows->eof(); rows->moveNext()) {
            const int dayNumber = rows->value(QStringLiteral("Day_Number")).toInt();
            // Stored days run from 1 for Sunday to 7 for Saturday, one more than the index. Any
            // other number would fall outside the array.
            if (dayNumber < 1 || dayNumber > kWeekdays)
                throw bx::DbException(9, QStringLiteral("Subscript out of range"));
            stored[dayNumber - 1] = rows->value(QStringLiteral("Num_Lessons")).toInt();
        }
        rows->close();

        bool agree = true;
        for (int day = 0; day < kWeekdays; ++day) {
            // The loop goes on after the first difference so that each total that disagrees is
            // coloured.
            if (shownLessons(day) != stored[day]) {
                total(day).setBackColour(kTotalOutOfDateColour);
                agree = false;
            }
        }
        return agree;
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Check_Totals"), bx::pendingError(e));
        // A failed check counts as a disagreement, so the callers go on to offer a save.
        return false;
    }
}

// Reads the holidays again at saving time, because clicks since Fill_Grid may have added or
// removed some and the lists made there would be out of date.
bool frm_Dates::Get_Holiday_Strings(const QDate &start, const QDate &end)
{
    m_holidayStrings.fill(QString());
    try {
        m_holidayStrings = holidayStrings(storedHolidays(start, end));
        return true;
    } catch (const std::exception &e) {
        Report_Error(0, QStringLiteral("Unexpected error getting list of holiday dates"), MsgStop, kModule, QString(),
                     bx::pendingError(e));
        return false;
    }
}

// ---------------------------------------------------------------- loading and showing

void frm_Dates::load()
{
    // Prepares colours and opens the data but shows no term; activate does that afterwards.
    Glob_Setup_Form(*this, bx::kTrue16, Form_Back_Colour);
    frame(QStringLiteral("frame_Navigation"))->setBackColour(Form_Back_Colour);
    for (int day = 0; day < kWeekdays; ++day) {
        TextBox &header = *textBox(QStringLiteral("txg_Hdr"), day);
        header.setBackColour(kHeaderColour);
        header.setEnabled(true);
        header.setLocked(true);
        header.setTabStop(false);
    }
    Clear_Form();
    Setup_Controls();
}

void frm_Dates::activate()
{
    bx::screens::hideScreen(QStringLiteral("frm_Main_Menu"));
    // The list comes first because filling it walks the rows to their end; read_from_db(true) then
    // moves back to the first term. Each activation therefore starts at the first term again.
    Fill_Term_List();
    read_from_db(true);
}

void frm_Dates::Setup_Controls()
{
    try {
        m_data.setDatabaseName(Database_Path);
        m_data.setRecordSource(QStringLiteral("Qry_Select_Terms"));
        // The control only reads, and from a snapshot. Terms are written by separate queries, so
        // after a save or a delete the data must be read again before the change can be seen.
        m_data.setReadOnly(true);
        m_data.setRecordsetType(RecordsetType::Snapshot);
        // Comes last, once the source and type are set, because it opens the data with them.
        m_data.refresh();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Setup_Controls"), bx::pendingError(e));
    }
}

void frm_Dates::Fill_Term_List()
{
    setHourglass(true);
    try {
        ComboBox &names = *comboBox(QStringLiteral("cmb_Name"));
        names.clear();
        // Through the rows themselves: the list is built without repositioning the screen.
        if (bx::engine::Recordset *rows = m_data.recordset(); rows && !m_data.isEmpty()) {
            // Each entry carries its Term_Id, by which cmb_Name_Click finds the record. The loop
            // leaves the rows past the last one, so callers must move to a record afterwards.
            for (rows->moveFirst(); !rows->eof(); rows->moveNext())
                names.addItem(rows->value(QStringLiteral("Term_Name")).toString(),
                              rows->value(QStringLiteral("Term_Id")).toLongLong());
        }
    } catch (const std::exception &e) {
        // The pointer is put back before the message box opens, so the user does not answer it
        // under an hourglass.
        setHourglass(false);
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Setup_Controls"), bx::pendingError(e));
        return;
    }
    setHourglass(false);
}

// Shows one term: the first when first is true, otherwise the one the data control stands on, as
// after the search in cmb_Name_Click. Without any terms the form is left empty.
void frm_Dates::read_from_db(bool first)
{
    try {
        if (first) {
            // Tested before the move, as an empty set has no first record to go to.
            if (m_data.isEmpty())
                return Clear_Form();
            m_data.moveFirst();
        }
        if (m_data.isEmpty())
            return Clear_Form();

        const QDate start = dateOf(m_data.value(QStringLiteral("Term_Start")));
        const QDate end = dateOf(m_data.value(QStringLiteral("Term_End")));
        const qint32 termId = m_data.value(QStringLiteral("Term_Id")).toInt();
        // Must run before Check_Totals, which compares the totals this call puts in the boxes.
        Fill_Grid(start, end);
        showDates(start, end);
        // Must be set before the save offered below: with an empty id Save_Term would insert a
        // second term instead of updating this one.
        box("txt_Term_id").setText(QString::number(termId));
        box("txt_Term_Name").setText(m_data.value(QStringLiteral("Term_Name")).toString());
        const qint32 invoices = DB_Term_Invoice_Count(termId);
        // A negative count leaves a blank, which cmd_Save_Click does not read as a number, so it
        // gives no warning about invoices.
        box("txt_Num_Invoices").setText(invoices < 0 ? QStringLiteral(" ") : QString::number(invoices));

        // Totals can differ although nobody has edited this term: holidays are stored by date
        // without a term, so a day changed under an overlapping term counts here too.
        if (!Check_Totals(termId)) {
            const QString question = QStringLiteral("The database is out of date and MUST be saved to ensure correct operation.")
                                     + kCrLf + QStringLiteral("Save Now?");
            if (showBox(question, MsgYesNo) == ReplyYes)
                cmd_Save_Click();
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("read_from_db"), bx::pendingError(e));
    }
}

void frm_Dates::showDates(const QDate &start, const QDate &end)
{
    box("txt_Start_Date").setText(cellText(start));
    box("txt_End_Date").setText(cellText(end));
}

void frm_Dates::Clear_Form()
{
    Clear_Grid();
    // The empty txt_Term_id marks the form as a new term for Save_Term, cmd_Delete_Click and
    // Check_OK_To_Exit.
    for (const char *name : {"txt_Start_Date", "txt_End_Date", "txt_Term_Name", "txt_Num_Invoices", "txt_Term_id"})
        box(name).setText(QString());
}

void frm_Dates::Refresh_Recordset()
{
    try {
        // Re-reads the data before the list is built from it; after a delete the list would
        // otherwise still offer the deleted term.
        m_data.refresh();
        m_data.updateControls();
        Fill_Term_List();
        read_from_db(true);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Refresh_Recordset"), bx::pendingError(e));
    }
}

void frm_Dates::data_Dates_Reposition()
{
    try {
        // Keeps the name list in step with the record. Without a current record there is no name
        // to read, so the list is left as it is.
        if (m_data.hasCurrentRecord())
            comboBox(QStringLiteral("cmb_Name"))->setText(m_data.value(QStringLiteral("Term_Name")).toString());
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("data_Dates_Reposition"),
                     bx::pendingError(e));
    }
}

void frm_Dates::data_Dates_Error(int number, int &response)
{
    Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("err = ") + QString::number(number),
                 Pending_Error{number, QString()});
    // The error has been reported above, so the data control is told to carry on.
    response = DataErrContinue;
}

void frm_Dates::cmb_Name_Click()
{
    try {
        ComboBox &names = *comboBox(QStringLiteral("cmb_Name"));
        if (names.listIndex() < 0)
            return;
        // Taken before the question about unsaved changes, because a save made there clears and
        // rebuilds this list.
        const qint64 termId = names.itemData(names.listIndex());
        // False means that the user asked for a save. The chosen term is then not opened, and
        // after a successful save the screen stays on the saved term.
        if (!Check_OK_To_Exit())
            return;
        m_data.findFirst(QStringLiteral("Term_Id"), termId);
        read_from_db(false);
    } catch (const std::exception &e) {
        Report_Error(0, QStringLiteral("Unexpected error changing Term_Dates"), MsgStop, kModule, QString(),
                     bx::pendingError(e));
    }
}

// ---------------------------------------------------------------- typing

void frm_Dates::txt_Start_Date_LostFocus()
{
    // A blank start is let through without a message, so the user can leave the box and come back.
    // Once there is a start, a blank end is filled in and the calendar drawn at once.
    TextBox &startBox = box("txt_Start_Date");
    TextBox &endBox = box("txt_End_Date");
    if (bx::trimBlanks(startBox.text()).isEmpty())
        return;
    const std::optional<QDate> start = acceptedDate(startBox, kInvalidStart);
    if (!start)
        return;
    QDate end;
    if (bx::trimBlanks(endBox.text()).isEmpty()) {
        end = start->addDays(kDefaultTermDays);   // the usual fourteen weeks
    } else if (const std::optional<QDate> typed = acceptedDate(endBox, kInvalidEnd)) {
        end = *typed;
    } else {
        return;
    }
    // Reads the holidays afresh even when the dates are unchanged. The boxes are then rewritten in
    // the screen's own form, also for a term that Fill_Grid has refused.
    Fill_Grid(*start, end);
    showDates(*start, end);
}

void frm_Dates::txt_End_Date_LostFocus()
{
    // The mirror of the start box, except that nothing is worked out for a blank start: the
    // calendar waits until both dates are there.
    TextBox &startBox = box("txt_Start_Date");
    TextBox &endBox = box("txt_End_Date");
    if (bx::trimBlanks(endBox.text()).isEmpty())
        return;
    const std::optional<QDate> end = acceptedDate(endBox, kInvalidEnd);
    if (!end || bx::trimBlanks(startBox.text()).isEmpty())
        return;
    const std::optional<QDate> start = acceptedDate(startBox, kInvalidStart);
    if (!start)
        return;
    Fill_Grid(*start, *end);
    showDates(*start, *end);
}

void frm_Dates::txt_Term_Name_LostFocus()
{
    TextBox &name = box("txt_Term_Name");
    // cmd_Save_Click tests the same rule again, because leaving the box with a quote in it only
    // brings a message and the focus back.
    if (!bx::trimBlanks(name.text()).isEmpty() && name.text().contains(QLatin1Char('"'))) {
        showBox(QStringLiteral("Term Names cannot include quotes"), MsgOk);
        name.setFocus();
    }
}

// ---------------------------------------------------------------- storing

void frm_Dates::cmd_Save_Click()
{
    // Checks the form from name to dates and stops at the first fault with a message, so Save_Term
    // starts only with a name, two readable dates and a term that fits.
    try {
        TextBox &name = box("txt_Term_Name");
        TextBox &startBox = box("txt_Start_Date");
        TextBox &endBox = box("txt_End_Date");
        if (bx::trimBlanks(name.text()).isEmpty()) {
            showBox(QStringLiteral("Please enter a name for the term"), MsgOk);
            return;
        }
        if (name.text().contains(QLatin1Char('"'))) {
            showBox(QStringLiteral("Term Names cannot include quotes"), MsgOk);
            return;
        }
        const std::optional<QDate> start = typedDate(startBox.text());
        if (!start) {
            showBox(QStringLiteral("Please enter a start date"), MsgOk);
            return;
        }
        // A blank end is the usual fourteen weeks from the start now in the box.
        if (bx::trimBlanks(endBox.text()).isEmpty())
            endBox.setText(cellText(start->addDays(kDefaultTermDays)));
        // Read from the box after the default has been written to it, because Save_Term reads the
        // boxes again for itself and must find the same end date.
        const std::optional<QDate> end = typedDate(endBox.text());
        if (!end) {
            showBox(QStringLiteral("Please enter an end date"), MsgOk);
            return;
        }
        // A term that the calendar cannot hold has no weekday figures to store.
        if (const TermFit fit = termFit(*start, *end); fit != TermFit::Fits) {
            showBox(refusalText(fit), MsgOk);
            return;
        }
        bool isNumber = false;
        // A blank count, as on a new term, is not a number and brings no warning.
        const int invoices = bx::trimBlanks(box("txt_Num_Invoices").text()).toInt(&isNumber);
        if (isNumber && invoices > 0)
            showBox(QStringLiteral("You are making changes to a term that already has invoices. ") + kCrLf
                        + QStringLiteral("Please remember to re-run the automated invoicing to change the invoices."),
                    MsgOk);
        Save_Term();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Save_Click"), bx::pendingError(e));
    }
}

// Stores the term and its seven weekday rows in one transaction, so either all of it is kept or
// none. For a new term the id is looked up after the insert, as the weekday rows need it. Only
// after the commit does it tell the user, keep the id and read the list again.
void frm_Dates::Save_Term()
{
    const std::optional<QDate> start = typedDate(box("txt_Start_Date").text());
    const std::optional<QDate> end = typedDate(box("txt_End_Date").text());
    if (!start || !end)
        return;
    // The calendar must show the dates that are stored, also when a menu was
    // chosen with the focus still in a changed date box.
    if (m_filled != std::make_pair(*start, *end)) {
        Fill_Grid(*start, *end);
        // Still empty after the fill means the term was refused or the holidays could not be read.
        // Fill_Grid has already told the user, so this leaves quietly before anything is written.
        if (!m_filled)
            return;
    }

    const QString termIdText = bx::trimBlanks(box("txt_Term_id").text());
    const bool isNew = termIdText.isEmpty();
    bool writingLessons = false;
    qint32 termId = termIdText.toInt();
    std::optional<bx::engine::ScopedTransaction> transaction;
    try {
        // Begun inside the try block: if it cannot start, the optional stays empty and the handler
        // below has nothing to roll back.
        transaction.emplace(*Main_Workspace);
        std::array<int, kWeekdays> totals{};
        // Read before the first write, so an unreadable total ends the save while the tables are
        // untouched.
        for (int day = 0; day < kWeekdays; ++day)
            totals[day] = shownLessons(day);
        const QString name = box("txt_Term_Name").text();
        // The failure has been reported there, so this only gives up the transaction.
        if (!Get_Holiday_Strings(*start, *end)) {
            transaction->rollback();
            return;
        }

        bx::engine::QueryDef term = Main_Database->queryDef(isNew ? QStringLiteral("Qry_Add_Term")
                                                                   : QStringLiteral("Qry_Update_Term"));
        // Both queries take the name and the dates; only the update needs to be told which term.
        if (!isNew)
            term.setParameter(QStringLiteral("par_id"), termId);
        term.setParameter(QStringLiteral("par_Name"), name);
        term.setParameter(QStringLiteral("par_Start_Date"), storedDate(*start));
        term.setParameter(QStringLiteral("par_End_Date"), storedDate(*end));
        term.execute(option::FailOnError);

        if (isNew) {
            bx::engine::QueryDef find = Main_Database->queryDef(QStringLiteral("Qry_Select_Term_Id"));
            // The new row is found by its name alone, which relies on no two terms sharing one.
            find.setParameter(QStringLiteral("par_Name"), name);
            const auto rows = find.openRecordset(RecordsetType::Snapshot, option::ReadOnly);
            if (rows->eof()) {
                rows->close();
                transaction->rollback();
                Report_Error(300000, kWritingTerm, MsgStop, kModule, QStringLiteral("Couldn't find after insert"));
                return;
            }
            termId = rows->value(QStringLiteral("term_id")).toInt();
            rows->close();
        }

        // From here on a failure belongs to the weekday rows. The handler uses this to choose its
        // message, and a duplicate key no longer counts as a clash of term names.
        writingLessons = true;
        // The old rows are removed and all seven written anew, so saving a term again replaces its
        // figures instead of adding to them.
        Main_Database->execute(QStringLiteral("DELETE * FROM Number_Lessons WHERE Term_id = ") + QString::number(termId)
                                   + QStringLiteral(";"),
                               option::FailOnError);
        bx::engine::QueryDef lessons = Main_Database->queryDef(QStringLiteral("Qry_Insert_Number_Lessons"));
        lessons.setParameter(QStringLiteral("p_Term_id"), termId);
        for (int day = 0; day < kWeekdays; ++day) {
            // Sunday, index 0, is stored as day 1 and Saturday as day 7; Check_Totals takes the
            // one off again.
            lessons.setParameter(QStringLiteral("p_Day_Number"), day + 1);
            lessons.setParameter(QStringLiteral("p_Num_Lessons"), totals[day]);
            lessons.setParameter(QStringLiteral("p_First"), storedDate(m_firstDates[day]));
            // A weekday on which the term has no day is stored with the zero date, 30 Dec 1899, as
            // its last date.
            lessons.setParameter(QStringLiteral("p_Last"), storedDate(m_lastDates[day]));
            lessons.setParameter(QStringLiteral("p_Hols_Str"), m_holidayStrings[day]);
            lessons.execute(option::FailOnError);
        }
        transaction->commit();
    } catch (const std::exception &e) {
        const Pending_Error pending = bx::pendingError(e);
        try {
            if (transaction)
                transaction->rollback();
        } catch (const std::exception &) {
            // The failure has its own report below; the roll back's is passed over.
        }
        if (!writingLessons && pending.number == bx::engine::err::DuplicateKey)
            showBox(QStringLiteral("There is already a term with this name or start date.") + kCrLf
                        + QStringLiteral("Choose a different name and try again"),
                    MsgOk);
        else
            Report_Error(0, writingLessons ? kWritingLessons : kWritingTerm, MsgStop, kModule, QString(), pending);
        return;
    }

    // Said only once the term and its weekday rows are committed.
    showBox(QStringLiteral("Saved successfully"), MsgOk);
    // The stored totals now equal the shown ones, so the out-of-date colour from Check_Totals is
    // taken away.
    for (int day = 0; day < kWeekdays; ++day)
        total(day).setBackColour(kTotalColour);
    // With the id in its box, the next save of this form updates the term and does not insert it
    // again.
    box("txt_Term_id").setText(QString::number(termId));
    try {
        // The order matters: the snapshot must be read again to contain a new term, filling the
        // list leaves the rows at their end, and only then can the search go back to the saved
        // term.
        m_data.requery();
        Fill_Term_List();
        if (!m_data.findFirst(QStringLiteral("Term_Id"), termId))
            Report_Error(300000, kWritingTerm, MsgStop, kModule, QStringLiteral("Couldn't reposition after insert"));
    } catch (const std::exception &e) {
        // The term is committed by now: a failure to re-read the list is not
        // reported as a failed write.
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Save_Click"), bx::pendingError(e));
    }
}

// ---------------------------------------------------------------- deleting and leaving

void frm_Dates::cmd_Delete_Click()
{
    try {
        // Asks the data control, not the form: it may have no record at all, for instance after
        // the last term was deleted.
        if (!m_data.hasCurrentRecord()) {
            showBox(QStringLiteral("There are no more term dates"), MsgOk);
            return;
        }
        // While a new term is being typed the data control still stands on an earlier record.
        // Without this test that stored term would be deleted instead of the one on show.
        if (bx::trimBlanks(box("txt_Term_id").text()).isEmpty()) {
            showBox(QStringLiteral("These dates have not yet been saved to the database, so cannot be deleted."), MsgOk);
            return;
        }
        const QString name = m_data.value(QStringLiteral("Term_Name")).toString();
        if (showBox(QStringLiteral("Do you wish to DELETE term ") + name + QStringLiteral(" from the database?"), MsgYesNo)
            != ReplyYes)
            return;
        // Anything but success ends here without the closing message, and the form stays as it
        // was.
        if (DB_Delete_Term(m_data.value(QStringLiteral("Term_Id")).toInt()) != bx::kTrue16)
            return;
        showBox(QStringLiteral("Term ") + name + QStringLiteral(" successfully deleted"), MsgInformation);
        // Goes back to the first remaining term, or to an empty form when none is left.
        Refresh_Recordset();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Delete_Click"), bx::pendingError(e));
    }
}

// Answers whether the caller may drop what is on the form. True means that nothing has changed or
// that the user declined to save; false means that a save was asked for, whether or not it
// succeeded, so the user has to repeat the action afterwards.
bool frm_Dates::Check_OK_To_Exit()
{
    try {
        const QString termIdText = bx::trimBlanks(box("txt_Term_id").text());
        const QString startText = bx::trimBlanks(box("txt_Start_Date").text());
        const QString endText = bx::trimBlanks(box("txt_End_Date").text());
        bool changes = false;
        QString detail;
        if (termIdText.isEmpty()) {
            // A new term has nothing stored to compare with, so any text in the dates or the name
            // counts as a change.
            changes = !startText.isEmpty() || !endText.isEmpty() || !bx::trimBlanks(box("txt_Term_Name").text()).isEmpty();
        } else {
            // Catches holidays clicked since the last save: they are already in the database while
            // the stored totals are not yet adjusted. It also colours the totals that differ.
            if (!Check_Totals(termIdText.toInt())) {
                detail = QStringLiteral("You have changed holidays, which have changed the Totals. The Totals are VITAL.  "
                                        "If you dont SAVE, the database will be out of step and your invoices will be "
                                        "calculated incorrectly!");
                changes = true;
            }
            // The stored side is the data control's current record, so that must still be the term
            // on show.
            if (m_data.value(QStringLiteral("Term_Name")).toString() != box("txt_Term_Name").text()) {
                detail += QStringLiteral(" The name has changed.");
                changes = true;
            }
            const auto differs = [](const QString &typed, const QVariant &stored) {
                const std::optional<QDate> date = typedDate(typed);
                if (!date)
                    throw bx::DbException(13, QStringLiteral("Type mismatch"));
                // Compares dates and not texts, so the same day typed in another form is no
                // change.
                return *date != dateOf(stored);
            };
            if (!startText.isEmpty() && differs(startText, m_data.value(QStringLiteral("Term_Start")))) {
                detail += QStringLiteral(" The Start Date has changed.");
                changes = true;
            }
            if (!endText.isEmpty() && differs(endText, m_data.value(QStringLiteral("Term_End")))) {
                detail += QStringLiteral(" The End Date has changed.");
                changes = true;
            }
        }
        if (!changes)
            return true;
        const QString question = QStringLiteral("There are unsaved changes.") + kCrLf + detail + kCrLf
                                 + QStringLiteral("Do you wish to save them now?");
        if (showBox(question, MsgYesNo) != ReplyYes)
            return true;
        cmd_Save_Click();
        return false;
    } catch (const std::exception &e) {
        Report_Error(0, QStringLiteral("Unexpected error exiting from Term_Dates"), MsgStop, kModule,
                     QStringLiteral("Check_OK_To_Exit"), bx::pendingError(e));
        // After a failure the caller may go on, so an error in these checks does not keep the user
        // on the screen.
        return true;
    }
}

// Neither argument is used, so the unload is not stopped here; the question about unsaved changes
// is asked earlier, by the Exit menu. A failure to close the data is only reported.
void frm_Dates::queryUnload(bool &, UnloadMode)
{
    try {
        m_data.close();
    } catch (const std::exception &e) {
        const Pending_Error pending = bx::pendingError(e);
        Report_Error(200000, QStringLiteral("Unexpected error"), MsgInformation, QStringLiteral("fdates"),
                     QStringLiteral("Form_QueryUnload err = ") + QString::number(pending.number) + QStringLiteral(" - ")
                         + pending.description);
    }
}

// Brings back the main menu that activate hid.
void frm_Dates::unload(bool &) { bx::screens::showScreen(QStringLiteral("frm_Main_Menu")); }
