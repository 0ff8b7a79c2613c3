/*
 * Shows the entries of a chosen date in a grid of text boxes and writes changed rows back.
 * Choosing a date settles unsaved edits, then fills Results_Grid from a query. Leaving a box
 * stores its text, validates it and colours the row as changed; the update sends the coloured rows
 * to the database and reads the date again if none failed. The colour of the hidden result id cell
 * is the unsaved mark these steps share. Grid_Loading silences the leave handling while the grid
 * is filled, and Finish_Cell_Edit must run before unsaved rows are counted on a change of date,
 * reset or exit.
 */
#include "activities/results/ExamTimes.h"

#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/sql/Conversions.h"
#include "engine/sql/DateText.h"
#include "engine/sql/Values.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QApplication>
#include <QLocale>
#include <stdexcept>

using namespace bx::forms;
using bx::showBox;
namespace option = bx::engine::option;
using bx::engine::RecordsetType;

namespace {

// Error reports carry one of two module names: the set-up, date list and teacher lookup use this
// one, while loading, editing and updating the grid use kModuleShort. A search of the reports has
// to look for both.
const QString kModule = QStringLiteral("fexamtimes");
const QString kModuleShort = QStringLiteral("fexamtim");
const QString kUnexpected = QStringLiteral("Unexpected error ");
const QString kMarkRefused = QStringLiteral("The mark must be a whole number,  less than 100");
const QString kUnsavedQuestion = QStringLiteral("There are unsaved changes.\r\nDo you wish to save them?");

constexpr int kColumns = 9;
constexpr int kVisibleRows = 11;
// Grid columns count from 1, while the arrays of header positions and the column table count from
// 0: the date is column 3 here but stands at kHeaderLeft[2] and kGridColumns[2]. A column added or
// moved must be changed in all these places.
constexpr qint16 kDateColumn = 3;
constexpr qint16 kTimeColumn = 4;
constexpr qint16 kOrderColumn = 5;
constexpr qint16 kMarkColumn = 6;
constexpr qint16 kGradeColumn = 7;
constexpr qint16 kResultIdColumn = 9;
constexpr int kMarkLimit = 100;   // a mark of 100 passes, as it always has

const ScreenSpec kScreen{.name = "frm_ExamTimes", .caption = "Activity Times and Results", .left = 0, .top = 0,
                         .width = 9600, .height = 7200, .controlBox = false, .maxButton = false};

// Where the columns stand: left edge and width of each header box.
constexpr int kHeaderLeft[kColumns] = {108, 2004, 3732, 4860, 5808, 6576, 7248, 7860, 8784};
constexpr int kHeaderWidth[kColumns] = {1860, 1680, 1032, 915, 708, 600, 576, 1032, 180};
constexpr int kHeaderTop = 1980;
constexpr int kBoxHeight = 300;

// The date list: a record's title and date.
constexpr GridColumn kDateColumns[] = {
    {.caption = "Title", .field = "ActT_Title", .width = 3300},
    {.caption = "Date", .field = "ActT_Date", .width = 1500, .format = "Medium Date"},
};

// Builds the table in code because the header boxes and the 99 cells, 9 columns by 11 visible
// rows, follow from the column positions.
std::vector<ControlSpec> controlTable()
{
    std::vector<ControlSpec> controls = {
        {.kind = Kind::DataGrid, .name = "DBG_Dates", .caption = "Dates of Exams and Competitions", .left = 108,
         .top = 120, .width = 5400, .height = 1740, .tabIndex = 0, .columns = kDateColumns},
        {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 6000, .top = 420,
         .width = 1600, .height = 420, .tabIndex = 1},
        {.kind = Kind::CommandButton, .name = "cmd_Teachers", .caption = "&Reset Teachers", .left = 6000, .top = 1080,
         .width = 1600, .height = 420, .tabIndex = 2},
    };
    for (int j = 0; j < kColumns; ++j)
        controls.push_back({.kind = Kind::TextBox, .name = "txg_hdr", .index = j, .left = kHeaderLeft[j],
                            .top = kHeaderTop, .width = kHeaderWidth[j], .height = kBoxHeight, .tabStop = false,
                            .alignment = AlignCenter});
    // Boxes are numbered row by row. Index 20 gives column 20 % 9 = 2 and row 20 / 9 = 2, so it
    // stands at left 3732 and top 1980 + 3 * 320 = 2940; the added 1 leaves room for the header
    // row.
    for (int i = 0; i < kColumns * kVisibleRows; ++i) {
        const int j = i % kColumns;
        controls.push_back({.kind = Kind::TextBox, .name = "txg_element", .index = i, .left = kHeaderLeft[j],
                            .top = kHeaderTop + (i / kColumns + 1) * (kBoxHeight + 20), .width = kHeaderWidth[j],
                            .height = kBoxHeight, .tabIndex = 3 + i});
    }
    // 1980 + 11 * 320 = 5500 is the top of the last row. The vertical bar then starts at 2300 and
    // is 3500 high, ending at 5800, level with the bottom of that row.
    const int lastRowTop = kHeaderTop + kVisibleRows * (kBoxHeight + 20);
    controls.push_back({.kind = Kind::VScrollBar, .name = "txg_VScroll", .left = 9004, .top = kHeaderTop + 320,
                        .width = 255, .height = lastRowTop - kHeaderTop - 20, .tabStop = false, .min = 1, .max = 1,
                        .value = 1});
    controls.push_back({.kind = Kind::HScrollBar, .name = "txg_HScroll", .left = 108, .top = lastRowTop + 340,
                        .width = 8856, .height = 255, .tabStop = false, .min = 1, .max = 8, .value = 1});
    controls.push_back({.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 108,
                        .top = 6000, .width = 5400, .height = 660});
    controls.push_back({.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 270, .width = 5160,
                        .height = 285, .container = "frame_status", .tabStop = false, .locked = true});
    return controls;
}

const std::vector<ControlSpec> &controlSpecs()
{
    // Built at the first call and kept until the program ends, so that later openings of the
    // screen share the one table.
    static const std::vector<ControlSpec> table = controlTable();
    return table;
}

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The order here fixes the column numbers used throughout and the order of the values in
// Get_Register. Result_id stays hidden, yet it carries both the record's key and the row's unsaved
// mark.
const std::vector<Grid_Column> kGridColumns = {
    {.Title = QStringLiteral("Pupil Name"), .Col_Type = kTxgReadOnly},
    {.Title = QStringLiteral("Activity Title"), .Col_Type = kTxgReadOnly},
    {.Title = QStringLiteral("Date"), .Col_Type = kTxgEditable},
    {.Title = QStringLiteral("Time"), .Col_Type = kTxgEditable},
    {.Title = QStringLiteral("Order"), .Col_Type = kTxgEditable},
    {.Title = QStringLiteral("Mark"), .Col_Type = kTxgEditable},
    {.Title = QStringLiteral("Grade"), .Col_Type = kTxgEditable},
    {.Title = QStringLiteral("Teacher"), .Col_Type = kTxgReadOnly},
    {.Title = QStringLiteral("Result_id"), .Col_Type = kTxgHidden},
};

// A conversion of a cell's text that the program's own conversions refuse,
// with the run-time error they raise.
class ConversionError : public std::runtime_error
{
public:
    ConversionError(long number, const char *description) : std::runtime_error(description), number(number) {}
    long number;
};

// Our own conversion errors are tested first, because bx::pendingError cannot know a class that is
// local to this file; other exceptions are left to it.
Pending_Error pendingOf(const std::exception &error)
{
    if (const auto *conversion = dynamic_cast<const ConversionError *>(&error))
        return {conversion->number, QString::fromLatin1(conversion->what())};
    return bx::pendingError(error);
}

// Serves for dates and for times alike; text that cannot be read as either gives no value instead
// of an error.
std::optional<QDateTime> dateOf(const QString &text)
{
    const std::optional<double> serial = bx::sql::parseDateText(text);
    if (!serial)
        return std::nullopt;
    return bx::fromSerialDate(*serial);
}

// The text as a 16-bit whole number, a half going to the even neighbour.
std::optional<qint16> shortOf(const QString &text)
{
    const std::optional<double> number = bx::sql::parseNumberText(text);
    if (!number)
        return std::nullopt;
    // Rounding comes before the range test: 2.5 becomes 2, 3.5 becomes 4, and 32767.4 still fits
    // as 32767, while 32767.5 becomes 32768 and is turned down.
    const double rounded = bx::sql::roundHalfEven(*number);
    if (rounded < -32768 || rounded > 32767)
        return std::nullopt;
    return qint16(rounded);
}

// shortOf gives no value for two different reasons, so the number test is made separately first:
// "abc" raises error 13, while "40000" is a number that does not fit and raises error 6.
qint16 shortOrThrow(const QString &text)
{
    if (!bx::sql::parseNumberText(text))
        throw ConversionError(13, "Type mismatch");
    if (const std::optional<qint16> value = shortOf(text))
        return *value;
    throw ConversionError(6, "Overflow");
}

// The text goes into the date cell and is read back by dateOf on update; a month written by name
// keeps day and month from being confused.
QString dateText(const QDateTime &when)
{
    return bx::sql::formatValue(bx::toSerialDate(when), true, QStringLiteral("dd mmm yyyy"));
}

// A time as "hh:mm" when the text is a date or time; other text as it stands.
QString timeText(const QString &text) { return bx::sql::formatText(text, QStringLiteral("hh:mm")); }

// Grid cells hold text only, so a null field is shown as an empty cell.
QString textOf(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }

} // namespace

frm_ExamTimes::frm_ExamTimes()
    : Screen(kScreen, controlSpecs(), kMenus), Data_Dates(QStringLiteral("Data_Dates"), QStringLiteral("Dates")),
      Data_Teachers(QStringLiteral("Data_Teachers"), QStringLiteral("teachers"))
{
    m_grid = std::make_unique<Txg_Screen_Host>(*this, Results_Grid);
    m_grid->onElementLeft([this](int box) { txg_element_LostFocus(box); });
    DataGrid &dates = *dataGrid(QStringLiteral("DBG_Dates"));
    dates.setDataControl(&Data_Dates);
    dates.onRowChange([this](const QByteArray &) { dbg_Dates_RowColChange(); });
    // A click that selects the row already current moves no row: it chooses that date all the same.
    dates.onSelectionChange([this, &dates] {
        // A row change has already put its bookmark in m_chosenDate, so the selection change that
        // comes with it is passed over here and the date is not loaded twice.
        if (dates.hasCurrentRow() && dates.selectedBookmarks().contains(dates.bookmark())
            && dates.bookmark() != m_chosenDate)
            dbg_Dates_RowColChange();
    });
    dates.onError([](int number, int &) {
        Report_Error(300009, kUnexpected, 64, kModule, QStringLiteral("dbg_dates_Error = ") + QString::number(number),
                     {number, QString()});
    });
    onClick("cmd_Update", [this] { cmd_Update_Click(); });
    onClick("cmd_Teachers", [this] { cmd_Teachers_Click(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
    connect(&Data_Dates, &DataControl::error, this, [](int number, int &) {
        Report_Error(300009, kUnexpected, 64, kModule, QStringLiteral("data_Dates_Error = ") + QString::number(number),
                     {number, QString()});
    });
}

// Defined here, where Txg_Screen_Host is a complete type, as deleting it through m_grid requires.
frm_ExamTimes::~frm_ExamTimes() = default;

void frm_ExamTimes::load()
{
    Glob_Setup_Form(*this, bx::kTrue16, Form_Back_Colour);
    frame(QStringLiteral("frame_status"))->setBackColour(Form_Back_Colour);
    textBox(QStringLiteral("txt_Status"))->setText(QString());
    Setup_Controls();
    Setup_Grid();
}

void frm_ExamTimes::Setup_Controls()
{
    try {
        // Both lists are snapshots taken once, as the screen loads. Find_Teacher_Name searches the
        // teachers for the rows shown, and Check_Date_on_List searches the dates.
        for (auto [data, source] : {std::pair{&Data_Dates, QStringLiteral("Qry_Select_Dates_Of_Exam")},
                                    std::pair{&Data_Teachers, QStringLiteral("Select * from Teachers")}}) {
            data->setDatabaseName(Database_Path);
            data->setRecordSource(source);
            data->setReadOnly(true);
            data->setRecordsetType(RecordsetType::Snapshot);
            data->setOptions(option::Consistent);
            data->refresh();
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, 64, kModule, QStringLiteral("Setup_Controls"), pendingOf(e));
    }
}

void frm_ExamTimes::Setup_Grid()
{
    // While the flag is set txg_element_LostFocus returns at once, so building the grid cannot be
    // mistaken for the user's edits.
    Grid_Loading = bx::kTrue16;
    txg_Initialise(*m_grid, Results_Grid, 1, kGridColumns);
    Grid_Loading = bx::kFalse16;
}

void frm_ExamTimes::dbg_Dates_RowColChange()
{
    try {
        DataGrid &dates = *dataGrid(QStringLiteral("DBG_Dates"));
        if (Data_Dates.bof() || Data_Dates.eof() || !dates.hasCurrentRow())
            return;
        // Noted before the selection is touched, so that a selection change raised by the add
        // below finds the date already chosen and does not start this method again.
        m_chosenDate = dates.bookmark();
        if (dates.selectedBookmarks().count() == 0)
            dates.selectedBookmarks().add(dates.bookmark());
        // The order matters: the open edit is stored first, so that its row counts as unsaved;
        // then the user decides; only then may the new date replace the rows. When saving leaves
        // failed rows, the method stops and they stay on screen to be corrected.
        Finish_Cell_Edit(dates);
        if (!Save_Or_Drop_Changes())
            return;
        Get_Register();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, 64, kModule, QStringLiteral("dbg_Dates_RowColChange"), pendingOf(e));
    }
}

// Replaces all the rows by those of the date list's current record. Edits not saved by now are
// lost, so callers settle them first: through Save_Or_Drop_Changes, or by an update without
// failures.
void frm_ExamTimes::Get_Register()
{
    if (!Date_Selected()) {
        showBox(QStringLiteral("Please select a date"), MsgOk);
        return;
    }
    TextBox &status = *textBox(QStringLiteral("txt_Status"));
    try {
        const QVariant date = Data_Dates.value(QStringLiteral("ActT_Date"));
        bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Select_Exam_Date"));
        query.setParameter(QStringLiteral("par_startDate"), date);
        // The query is opened before the grid is cleared, so a query that fails leaves the old
        // rows in place. The rows are read once from first to last, which is all that a
        // forward-only recordset allows.
        std::unique_ptr<bx::engine::Recordset> rows = query.openRecordset(RecordsetType::ForwardOnly);

        setHourglass(true);
        Grid_Loading = bx::kTrue16;
        status.setText(QString());
        txg_clear(*m_grid, Results_Grid);
        if (rows->eof())
            status.setText(QStringLiteral("No data for this date"));
        for (; !rows->eof(); rows->moveNext()) {
            const QVariant day = rows->value(QStringLiteral("EDay"));
            const QVariant teacher = rows->value(QStringLiteral("Teacher_id"));
            // Stays empty for an entry without a teacher; the lookup runs only when there is an
            // id.
            QString teacherName;
            if (!teacher.isNull())
                Find_Teacher_Name(teacher.toInt(), teacherName);
            // The values must follow the order of kGridColumns. The last one, Results_id, goes
            // into the hidden column, from where Update_Result_Row takes the key of the record to
            // change.
            txg_add_row(*m_grid, Results_Grid, bx::kTrue16,
                        {textOf(rows->value(QStringLiteral("DisplayName"))), textOf(rows->value(QStringLiteral("Title"))),
                         day.isNull() ? QString() : dateText(day.toDateTime()),
                         timeText(textOf(rows->value(QStringLiteral("ETime")))),
                         textOf(rows->value(QStringLiteral("EOrder"))), textOf(rows->value(QStringLiteral("Mark"))),
                         textOf(rows->value(QStringLiteral("Grade"))), teacherName,
                         textOf(rows->value(QStringLiteral("Results_id")))});
        }
        // Drawn once after the last row is in, while the flag still holds off the leave handling.
        txg_redisplay(*m_grid, Results_Grid);
        Grid_Loading = bx::kFalse16;
        setHourglass(false);
    } catch (const std::exception &e) {
        // The flag must be lowered on failure too; if it stayed up, txg_element_LostFocus would
        // ignore all further edits.
        Grid_Loading = bx::kFalse16;
        setHourglass(false);
        Report_Error(0, kUnexpected, 64, kModuleShort, QStringLiteral("Get_Register"), pendingOf(e));
    }
}

// The name may be filled even when the result is false: "eeee" stands for an empty teacher list,
// "uuuu" for an id that is not in it. Get_Register ignores the result, so these texts appear in
// the Teacher column. A teacher without a nickname is shown by first and last name with a blank
// between them.
qint16 frm_ExamTimes::Find_Teacher_Name(qint32 teacherId, QString &name)
{
    try {
        if (Data_Teachers.isEmpty()) {
            name = QStringLiteral("eeee");
            return bx::kFalse16;
        }
        if (!Data_Teachers.findFirst(QStringLiteral("Teacher_id"), teacherId)) {
            name = QStringLiteral("uuuu");
            return bx::kFalse16;
        }
        const QVariant nickname = Data_Teachers.value(QStringLiteral("Teacher_NickName"));
        name = nickname.isNull() ? textOf(Data_Teachers.value(QStringLiteral("Teacher_Name"))) + QLatin1Char(' ')
                                       + textOf(Data_Teachers.value(QStringLiteral("Teacher_SurName")))
                                 : nickname.toString();
        return bx::kTrue16;
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, 64, kModule, QStringLiteral("Find_Teacher_Name"), pendingOf(e));
        return bx::kFalse16;
    }
}

void frm_ExamTimes::txg_element_LostFocus(int box)
{
    if (Grid_Loading)
        return;
    try {
        TextBox &cell = *textBox(QStringLiteral("txg_element"), box);
        // The box's own text: when the grid is busy and stores nothing, the edit reads as unchanged.
        QString oldText = cell.text();
        // The call stores the box's text in the grid and hands the previous value back through
        // oldText, which is why the comparison below tells whether the user changed anything.
        txg_element_change(*m_grid, Results_Grid, box, oldText);
        const qint16 row = Results_Grid.Current_Row;
        const qint16 column = Results_Grid.Current_Col;
        if (row == -1 || column == -1 || cell.text() == oldText
            || Results_Grid.column(column).Col_Type != kTxgEditable)
            return;
        // Validation runs after the new value is already in the grid, so a refusal has to undo the
        // storing below.
        if (Validate_Cell(box, column)) {
            txg_change_colour(*m_grid, Results_Grid, row, kChangedColour, column);
            // The hidden id cell is coloured as well: Unsaved_Rows and cmd_Update_Click look at
            // that cell alone, and without its colour the edit would not be saved.
            txg_change_colour(*m_grid, Results_Grid, row, kChangedColour, kResultIdColumn);
            return;
        }
        // Refused: the grid keeps the previous value, the box shows the entry to put right.
        cell.setFocus();
        // The swap is done by a second store. If a mark was 55 and the user typed "abc", the box
        // is set to 55 and stored, the call hands back "abc", and that is shown again. The grid
        // holds 55, the row gets no change colour from this entry, and the user can mend the typed
        // text.
        cell.setText(oldText);
        QString rejected = oldText;
        txg_element_change(*m_grid, Results_Grid, box, rejected);
        cell.setText(rejected);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, 64, kModuleShort, QStringLiteral("txg_element_Lostfocus"), pendingOf(e));
    }
}

qint16 frm_ExamTimes::Validate_Cell(int box, qint16 column)
{
    const QString text = textBox(QStringLiteral("txg_element"), box)->text();
    const bool empty = bx::trimBlanks(text).isEmpty();
    const auto refuse = [](const QString &message) {
        showBox(message, MsgOk);
        return bx::kFalse16;
    };
    // Order and Grade fall to the default and pass here; an Order that is not a number is met only
    // on saving, when shortOrThrow raises an error for the row.
    switch (column) {
    case kDateColumn:
        if (empty)
            return refuse(QStringLiteral("Please enter a date"));
        if (!dateOf(text))
            return refuse(QStringLiteral("The entered date is invalid"));
        // Must come after the dateOf test above, since Check_Date_on_List relies on text that
        // converts.
        if (!Check_Date_on_List(text))
            return refuse(QStringLiteral("The entered date is NOT on the activities list"));
        break;
    case kTimeColumn:
        if (empty)
            return refuse(QStringLiteral("Please select a time"));
        if (!dateOf(text))
            return refuse(QStringLiteral("The time is invalid"));
        break;
    case kMarkColumn: {
        // The mark is judged as it will be stored, after rounding: 44.5 counts as 44 and 45.5 as
        // 46, while 101 and -1 are refused.
        const std::optional<qint16> mark = shortOf(text);
        if (!mark || *mark < 0 || *mark > kMarkLimit)
            return refuse(kMarkRefused);
        break;
    }
    default:
        break;
    }
    return bx::kTrue16;
}

// The text must already have passed dateOf, because the converted date is used without a further
// test.
qint16 frm_ExamTimes::Check_Date_on_List(const QString &dateText)
{
    try {
        if (Data_Dates.isEmpty())
            return bx::kFalse16;
        const std::optional<QDateTime> date = dateOf(dateText);
        // Searching a clone leaves the date list on its current row, from which Get_Register reads
        // the date to load.
        std::unique_ptr<bx::engine::Recordset> copy = Data_Dates.clone();
        // Criteria built from a date of ours, never from the typed text itself.
        copy->findFirst(QStringLiteral("ActT_Date = #") + QLocale::c().toString(date->date(), QStringLiteral("MM/dd/yyyy"))
                        + QStringLiteral(" #"));
        const bool found = !copy->noMatch();
        copy->close();
        return found ? bx::kTrue16 : bx::kFalse16;
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, 64, kModule, QStringLiteral("Check_Date_on_List"), pendingOf(e));
        return bx::kFalse16;
    }
}

// Moving the focus away makes the box being edited lose it, and processing the waiting events lets
// txg_element_LostFocus run now. Without this, callers would count unsaved rows before the last
// entry had reached the grid.
void frm_ExamTimes::Finish_Cell_Edit(Control &next)
{
    next.setFocus();
    QApplication::processEvents();
}

int frm_ExamTimes::Unsaved_Rows() const
{
    // A row count of -1 means an empty grid.
    if (Results_Grid.Row_Count == -1)
        return 0;
    int unsaved = 0;
    for (const Grid_Row &row : Results_Grid.Rows) {
        // Rows whose update failed count as well as changed ones, since neither has its present
        // values in the database.
        const quint32 mark = row.colour(kResultIdColumn);
        unsaved += mark == kChangedColour || mark == kFailedColour;
    }
    return unsaved;
}

// True means the caller may reload: nothing was unsaved, the user declined to save, or saving left
// no marked row. Declining does not clear the edits here; they go when the caller loads the grid
// again. False means some rows are still unsaved and must stay on screen.
bool frm_ExamTimes::Save_Or_Drop_Changes()
{
    if (Unsaved_Rows() == 0)
        return true;
    if (showBox(kUnsavedQuestion, MsgYesNo) != ReplyYes)
        return true;
    cmd_Update_Click();
    return Unsaved_Rows() == 0;
}

void frm_ExamTimes::cmd_Update_Click()
{
    TextBox &status = *textBox(QStringLiteral("txt_Status"));
    try {
        status.setText(QStringLiteral("beginning the update"));
        int failures = 0;
        // Rows count from 1 up to and including Row_Count.
        for (qint16 row = 1; Results_Grid.Row_Count != -1 && row <= Results_Grid.Row_Count; ++row) {
            const quint32 mark = Results_Grid.row(row).colour(kResultIdColumn);
            // Rows that failed earlier are tried again along with the newly changed ones, so a
            // corrected row needs nothing more than another update.
            if (mark != kChangedColour && mark != kFailedColour)
                continue;
            if (Update_Result_Row(row))
                continue;
            // A failure does not stop the loop. The row takes the failed colour in its hidden
            // cell, which keeps it among the unsaved ones, and is highlighted to match the status
            // message.
            txg_change_colour(*m_grid, Results_Grid, row, kFailedColour, kResultIdColumn);
            txg_highlight(*m_grid, Results_Grid, row);
            ++failures;
        }
        if (failures > 0) {
            status.setText(QStringLiteral("Highlighted rows NOT updated"));
            // Leaves without reloading, because Get_Register would replace the failed entries with
            // the stored values before the user could correct them.
            return;
        }
        Get_Register();
        // Written after Get_Register, which empties the status box or puts its own message there.
        status.setText(QStringLiteral("Update successful"));
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, 64, kModuleShort, QStringLiteral("cmd_Update_Click"), pendingOf(e));
    }
}

// Converts a row's texts and writes them through one stored update. A text that does not convert
// throws before execute, so nothing of that row is written. Errors are reported here and become a
// false result, which lets cmd_Update_Click go on with the next row.
qint16 frm_ExamTimes::Update_Result_Row(qint16 row)
{
    try {
        const auto cell = [this, row](qint16 column) {
            QString text;
            quint32 colour = 0;
            qint16 highlighted = 0;
            txg_get_data(Results_Grid, row, column, text, colour, highlighted);
            return text;
        };
        // A blank cell is stored as null, not as 0; text that is filled in but unusable throws.
        const auto shortOrNull = [](const QString &text) {
            return bx::trimBlanks(text).isEmpty() ? QVariant() : QVariant(shortOrThrow(text));
        };
        bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Update_Exam_Results"));
        bool idOk = false;
        // The key must be a whole number; without one there is no record to aim the update at, so
        // the row fails.
        const qint32 resultId = cell(kResultIdColumn).trimmed().toInt(&idOk);
        if (!idOk)
            throw ConversionError(13, "Type mismatch");
        query.setParameter(QStringLiteral("par_Result_id"), resultId);
        const std::optional<QDateTime> date = dateOf(cell(kDateColumn));
        if (!date)
            throw ConversionError(13, "Type mismatch");
        // An entry's date is a day: a time typed with it would take the entry off every date's list.
        query.setParameter(QStringLiteral("par_DAte"), QDateTime(date->date(), QTime(0, 0)));
        const QString time = cell(kTimeColumn);
        // A blank time is passed as empty text; a filled one is brought into "hh:mm" form, the
        // same form in which Get_Register shows it.
        query.setParameter(QStringLiteral("par_Time"), bx::trimBlanks(time).isEmpty() ? QString() : timeText(time));
        query.setParameter(QStringLiteral("par_Mark"), shortOrNull(cell(kMarkColumn)));
        query.setParameter(QStringLiteral("par_Grade"), cell(kGradeColumn));
        query.setParameter(QStringLiteral("par_order"), shortOrNull(cell(kOrderColumn)));
        // FailOnError asks for a failed update to be raised as an error, which the catch below
        // turns into a false result.
        query.execute(option::FailOnError | option::Consistent);
        return bx::kTrue16;
    } catch (const std::exception &e) {
        Report_Error(0, QStringLiteral("Could not update Exam Results table"), 16, kModuleShort, QString(),
                     pendingOf(e));
        return bx::kFalse16;
    }
}

// Runs the stored teacher update for the chosen date and loads the grid again to show its effect.
// That reload would wipe out open edits, so they are finished and then saved or dropped
// beforehand; if some cannot be saved, the reset is not carried out.
void frm_ExamTimes::cmd_Teachers_Click()
{
    try {
        if (!Date_Selected()) {
            showBox(QStringLiteral("Please select a date"), MsgOk);
            return;
        }
        Finish_Cell_Edit(*button(QStringLiteral("cmd_Teachers")));
        if (!Save_Or_Drop_Changes())
            return;
        bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Update_Exam_Teachers"));
        query.setParameter(QStringLiteral("par_startDate"), Data_Dates.value(QStringLiteral("ActT_Date")));
        query.execute(option::FailOnError);
        Get_Register();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, 64, kModuleShort, QStringLiteral("cmd_Teachers_Click"), pendingOf(e));
    }
}

void frm_ExamTimes::mnu_Exit_Click()
{
    try {
        Finish_Cell_Edit(*button(QStringLiteral("cmd_Update")));
        // Answering yes saves and keeps the screen open, whether or not the update succeeds, so
        // its status message can be read; the user then chooses Exit again. Answering no falls
        // through to the unload, and the edits are gone.
        if (Unsaved_Rows() > 0 && showBox(kUnsavedQuestion, MsgYesNo) == ReplyYes) {
            cmd_Update_Click();
            return;
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, 64, kModuleShort, QStringLiteral("mnu_Exit_Click"), pendingOf(e));
    }
    // Also reached after a caught error, so a failure in the checks above cannot keep the user
    // from leaving.
    Screens::unload(*this);
}

// Goes by the selection, not the current row; dbg_Dates_RowColChange therefore selects the current
// row when nothing is selected yet.
bool frm_ExamTimes::Date_Selected() const { return dataGrid(QStringLiteral("DBG_Dates"))->selectedBookmarks().count() > 0; }
