/*
 * Inserts and deletes invoices in bulk and runs SQL scripts from one screen. Each activation
 * clears the temporary tables and refills them from Selection_Criteria, or from Changed_Pupils for
 * the pupils. Failures are kept in m_clearFailed and m_rowFailed, and the insert buttons and the
 * deletion of selected invoices refuse to start while any of these is set. An insert puts its
 * script path into txt_Filename and runs it from there. The deletions share Delete_Invoices, which
 * asks before it acts, and outcomes are written to txt_Status.
 */
#include "billing/invoicing/AutoInvoice.h"

#include "billing/invoicing/ReportParams.h"
#include "billing/invoicing/WorkTables.h"
#include "billing/scripts/ScriptRunner.h"
#include "database/operations/DataOperations.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/ErrorReport.h"
#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"
#include "shell/screens/LogViewer.h"
#include "shell/screens/SelectFile.h"

using namespace bx::forms;
using namespace bx::invoicing;
using bx::kCrLf;
using bx::engine::RecordsetType;
using bx::showBox;

namespace {

const QString kModule = QStringLiteral("fRunSQL");
constexpr qint32 kHelpContext = 1370;

const QString kUsingSelected = QStringLiteral("Using Selected Pupils");
const QString kUsingChanged = QStringLiteral("Using Changed Pupils");
const QString kNoTerm = QStringLiteral("There must be one specified term. \r\nPlease choose one by pressing 'Criteria'.");
const QString kNoActivityDate =
    QStringLiteral("There must be one specified activity date. \r\nPlease choose one by pressing 'Criteria'.");
const QString kAbandoned = QStringLiteral("Insert Invoices abandoned");
const QString kNotReady = QStringLiteral("The selection could not be set up, so nothing has been done.\r\n"
                                         "Please choose it again by pressing 'Criteria'.");

constexpr ScreenSpec kScreen{.name = "frm_Auto_Invoice", .caption = "Automated Invoicing", .left = 0, .top = 0,
                             .width = 9600, .height = 7200, .controlBox = false, .maxButton = false};

// Top of the first criteria row; the others follow at kRowStep. Row 4 lies at 330 + 4 * 360 =
// 1770, which is where lbl_Activity_Date is placed beside it.
constexpr int kRowTop = 330;
constexpr int kRowStep = 360;
// Indexed by the Row_ values that Show_Count_Word switches on, as is the array below. A new or
// moved row needs a change in both, and neither may be shorter than Row_Count.
constexpr const char *kRowNames[] = {"Term Dates", "Courses", "Activities", "Pupils", "Activity Dates"};
// These words stand only until Setup_Criteria_Tables writes the real ones.
constexpr const char *kFirstCounts[] = {"Some", "All", "All", "All", "All"};

// The criteria labels are made in a loop as indexed controls, so that Show_Count_Word can reach
// one by name and row. The position of a control with a container counts from that frame:
// cmd_Toggle at 120, 1740 lies inside frame_Changed, which itself starts at 5640, 120. The names
// must match those used by the constructor's handlers and by the lookups in the methods.
std::vector<ControlSpec> controlTable()
{
    std::vector<ControlSpec> controls = {
        {.kind = Kind::Frame, .name = "frame_Params", .caption = "Selected Criteria", .left = 120, .top = 120,
         .width = 5400, .height = 2280},
    };
    for (int row = 0; row < frm_Auto_Invoice::Row_Count; ++row) {
        controls.push_back({.kind = Kind::Label, .name = "lbl_All", .index = row, .caption = kFirstCounts[row],
                            .left = 180, .top = kRowTop + row * kRowStep, .width = 720, .height = 255,
                            .container = "frame_Params", .bold = true});
        controls.push_back({.kind = Kind::Label, .name = "lbl_Reqmnt", .index = row, .caption = kRowNames[row],
                            .left = 960, .top = kRowTop + row * kRowStep, .width = 1560, .height = 255,
                            .container = "frame_Params"});
    }
    const std::vector<ControlSpec> rest = {
        {.kind = Kind::Label, .name = "lbl_Term_Name", .left = 2580, .top = kRowTop, .width = 2700, .height = 255,
         .container = "frame_Params"},
        {.kind = Kind::Label, .name = "lbl_Activity_Date", .left = 2580, .top = kRowTop + 4 * kRowStep,
         .width = 2700, .height = 255, .container = "frame_Params"},

        {.kind = Kind::Frame, .name = "frame_Changed", .caption = "Changed Pupils", .left = 5640, .top = 120,
         .width = 3720, .height = 2280},
        {.kind = Kind::ListBox, .name = "lst_Selected_Pupils", .left = 120, .top = 300, .width = 3480, .height = 1350,
         .container = "frame_Changed", .tabIndex = 1},
        {.kind = Kind::CommandButton, .name = "cmd_Toggle", .left = 120, .top = 1740, .width = 3480, .height = 420,
         .container = "frame_Changed", .tabIndex = 2},

        {.kind = Kind::Frame, .name = "frame_Inserts", .caption = "Invoice Families", .left = 120, .top = 2520,
         .width = 2880, .height = 900},
        {.kind = Kind::CommandButton, .name = "cmd_Insert_Term", .caption = "Term Dates", .left = 120, .top = 300,
         .width = 1260, .height = 480, .container = "frame_Inserts", .tabIndex = 3},
        {.kind = Kind::CommandButton, .name = "cmd_Insert_Activities", .caption = "Activity Dates", .left = 1500,
         .top = 300, .width = 1260, .height = 480, .container = "frame_Inserts", .tabIndex = 4},

        {.kind = Kind::Frame, .name = "frame_Delete_Selected", .caption = "Delete Selected Family Invoices Only",
         .left = 3120, .top = 2520, .width = 3120, .height = 900},
        {.kind = Kind::CommandButton, .name = "cmd_Del_Sel_Terms", .caption = "Term Dates", .left = 120, .top = 300,
         .width = 1380, .height = 480, .container = "frame_Delete_Selected", .tabIndex = 5},
        {.kind = Kind::CommandButton, .name = "cmd_Del_Sel_Activities", .caption = "Activity Dates", .left = 1620,
         .top = 300, .width = 1380, .height = 480, .container = "frame_Delete_Selected", .tabIndex = 6},

        {.kind = Kind::Frame, .name = "frame_Deletes", .caption = "Delete Invoices and Receipts :", .left = 6360,
         .top = 2520, .width = 3000, .height = 900},
        {.kind = Kind::CommandButton, .name = "cmd_Del_Paid_All", .caption = "All Paid", .left = 120, .top = 300,
         .width = 1320, .height = 480, .container = "frame_Deletes", .tabIndex = 7},
        {.kind = Kind::CommandButton, .name = "cmd_Del_All", .caption = "ALL", .left = 1560, .top = 300,
         .width = 1320, .height = 480, .container = "frame_Deletes", .tabIndex = 8},

        {.kind = Kind::Frame, .name = "frame_Scripts", .caption = "Scripts", .left = 120, .top = 3540, .width = 9240,
         .height = 900},
        {.kind = Kind::Label, .name = "lbl_FileName", .caption = "File Name :", .left = 120, .top = 400, .width = 960,
         .height = 255, .container = "frame_Scripts", .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_Filename", .left = 1140, .top = 340, .width = 5400, .height = 315,
         .container = "frame_Scripts", .tabIndex = 9},
        {.kind = Kind::CommandButton, .name = "cmd_Script_Select", .caption = "&View Files", .left = 6660, .top = 300,
         .width = 1200, .height = 420, .container = "frame_Scripts", .tabIndex = 10},
        {.kind = Kind::CommandButton, .name = "cmd_Do", .caption = "&Run Script", .left = 7920, .top = 300,
         .width = 1200, .height = 420, .container = "frame_Scripts", .tabIndex = 11},

        {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 4560,
         .width = 9240, .height = 1680},
        {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 300, .width = 9000, .height = 1260,
         .container = "frame_status", .tabIndex = 12, .tabStop = false, .locked = true, .multiLine = true,
         .scrollBars = VerticalBar},
    };
    controls.insert(controls.end(), rest.begin(), rest.end());
    return controls;
}

// The table is built on the first call and kept, so the reference handed to the Screen constructor
// stays valid after this returns.
const std::vector<ControlSpec> &autoInvoiceControls()
{
    static const std::vector<ControlSpec> table = controlTable();
    return table;
}

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Criteria", .caption = "&Criteria"},
    {.name = "mnu_Script", .caption = "&Script"},
    {.name = "mnu_View_Errors", .caption = "&Errors"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The action frames: pure colours on a palette-based display, pale ones otherwise.
struct Frame_Colours
{
    const char *frame;
    // load() picks this colour or the next one by Run_Flags.Palette_Display.
    quint32 palette;
    quint32 otherwise;
};
constexpr Frame_Colours kFrameColours[] = {
    {"frame_Deletes", 0x00FF00FF, 0x02FFC0FF},
    {"frame_Delete_Selected", 0x00FF00FF, 0x02FFC0FF},
    {"frame_Inserts", 0x0000FF00, 0x02008000},
    {"frame_Scripts", 0x0000FFFF, 0x02C0FFFF},
};

// The count word of a selection list: nothing chosen "All", one "One", more "Some".
template <class T>
QString countWord(const bx::SlotList<T> &list)
{
    // The span between the bounds is the number chosen: bounds 0 and 0 give "All", 0 and 1 "One",
    // 0 and 3 "Some". "All" fits an empty choice because the Setup_ methods then take in every row
    // of the source table. An upper bound below the lower one gives "?".
    const int chosen = list.upperBound() - list.lowerBound();
    if (chosen < 0)
        return QStringLiteral("?");
    return chosen == 0 ? QStringLiteral("All") : chosen == 1 ? QStringLiteral("One") : QStringLiteral("Some");
}

} // namespace

// Handlers are tied to controls by name. The two buttons for selected invoices share
// Delete_Selected and differ only in the flag they pass.
frm_Auto_Invoice::frm_Auto_Invoice() : Screen(kScreen, autoInvoiceControls(), kMenus)
{
    onClick("cmd_Insert_Term", [this] { cmd_Insert_Term_Click(); });
    onClick("cmd_Insert_Activities", [this] { cmd_Insert_Activities_Click(); });
    onClick("cmd_Do", [this] { cmd_Do_Click(); });
    onKeyPress("txt_Filename", [](int &key) { Glob_Enter_To_Tab(key); });
    onClick("cmd_Toggle", [this] { cmd_Toggle_Click(); });
    onClick("cmd_Del_All", [this] { cmd_Del_All_Click(); });
    onClick("cmd_Del_Paid_All", [this] { cmd_Del_Paid_All_Click(); });
    onClick("cmd_Del_Sel_Terms", [this] { Delete_Selected(true); });
    onClick("cmd_Del_Sel_Activities", [this] { Delete_Selected(false); });
    onClick("cmd_Script_Select", [this] { Choose_Script_File(); });
    onClick("mnu_Exit", [this] { Screens::unload(*this); });
    // The selection screen hides this one; showing it again rebuilds the work tables.
    onClick("mnu_Criteria", [] { frm_Report_Params::Open_From(frm_Report_Params::kCalledByAutoInvoice); });
    onClick("mnu_Script", [this] {
        // Hiding the frame only takes its controls out of view: the insert buttons still write
        // their path into txt_Filename, and Run_Script still reads it from there.
        Frame &scripts = *frame(QStringLiteral("frame_Scripts"));
        scripts.setVisible(!scripts.visible());
    });
    onClick("mnu_View_Errors", [this] { mnu_View_Errors_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

// ---------------------------------------------------------------- opening and closing

void frm_Auto_Invoice::load()
{
    Glob_Setup_Form(*this, bx::kTrue16, Form_Back_Colour);
    for (const char *name : {"frame_status", "frame_Params", "frame_Changed"})
        frame(QString::fromLatin1(name))->setBackColour(Form_Back_Colour);
    const bool palette = Run_Flags.Palette_Display == bx::kTrue16;
    for (const Frame_Colours &colours : kFrameColours)
        frame(QString::fromLatin1(colours.frame))->setBackColour(palette ? colours.palette : colours.otherwise);
    setStatus(QString());
    frame(QStringLiteral("frame_Scripts"))->setVisible(false);
    // The main menu stays hidden until unload() shows it again.
    bx::screens::hideScreen(QStringLiteral("frm_Main_Menu"));
    // Filled once here, whereas the work tables are rebuilt on each activation.
    List_Changed_Pupils();
}

void frm_Auto_Invoice::activate()
{
    // A failed clearing does not stop the refill, but the flag then keeps Work_Tables_Ready()
    // false until a later activation clears successfully, even if each row was filled.
    m_clearFailed = DB_Clear_Temp_Tables() != bx::kTrue16;   // reported by the operation
    Setup_Criteria_Tables();
}

void frm_Auto_Invoice::unload(bool &)
{
    // The result is dropped here; activate() clears the tables again before they are next used.
    DB_Clear_Temp_Tables();
    bx::screens::showScreen(QStringLiteral("frm_Main_Menu"));
}

// ---------------------------------------------------------------- the work tables

void frm_Auto_Invoice::Setup_Criteria_Tables()
{
    // One variable serves the three calls because each Setup_ method assigns it on every path. A
    // failure marks its own row and the next table is still built, so the user can see from the
    // "?" which criterion went wrong.
    int result = kBuilt;
    Setup_Terms(result);
    m_rowFailed[Row_Terms] = result != kBuilt;
    Setup_courses(result);
    m_rowFailed[Row_Courses] = result != kBuilt;
    Setup_exams(result);
    m_rowFailed[Row_Activities] = result != kBuilt;
    // The activity dates go into Tmp_Activities with the activities.
    m_rowFailed[Row_Activity_Dates] = m_rowFailed[Row_Activities];

    // Changed pupils win whenever storing is on and at least one is recorded, so a choice made
    // with cmd_Toggle lasts only until the next activation. This call sets the flag of the pupils'
    // row and so has to come before the loop that shows the flags.
    Fill_Pupils(Run_Flags.Store_Changed_Pupils == bx::kTrue16 && !Changed_Pupils.nothingChosen());

    for (int row = 0; row < Row_Count; ++row)
        Show_Count_Word(row);
}

// The word comes from the selection, not from the rows in the work table, so a failed fill has to
// override it: with three terms chosen and Tmp_Terms not built, the label reads "?" and not
// "Some".
void frm_Auto_Invoice::Show_Count_Word(int row)
{
    QString word;
    switch (row) {
    case Row_Terms: word = countWord(Selection_Criteria.Sel_Terms); break;
    case Row_Courses: word = countWord(Selection_Criteria.Sel_Courses); break;
    case Row_Activities: word = countWord(Selection_Criteria.Sel_Activities); break;
    case Row_Pupils: word = countWord(Selection_Criteria.Sel_Pupils); break;   // also when changed pupils are used
    case Row_Activity_Dates: word = countWord(Selection_Criteria.Sel_Activity_Dates); break;
    }
    label(QStringLiteral("lbl_All"), row)->setCaption(m_rowFailed[row] ? QStringLiteral("?") : word);
}

// The caption of cmd_Toggle doubles as the record of which source fills Tmp_Pupils, and
// cmd_Toggle_Click reads it back. Setup_Selected_Pupils sets it before the fill, so it changes
// even when that fails. The changed pupils set it only after success, so when they fail from
// "Using Selected Pupils" the next click tries them again.
void frm_Auto_Invoice::Fill_Pupils(bool changed)
{
    if (!changed) {
        int result = kBuilt;
        Setup_Selected_Pupils(result);
        m_rowFailed[Row_Pupils] = result != kBuilt;
        return;
    }
    m_rowFailed[Row_Pupils] = !Fill_Changed_Pupils();
    // A failure leaves the caption as it was.
    if (!m_rowFailed[Row_Pupils])
        button(QStringLiteral("cmd_Toggle"))->setCaption(kUsingChanged);
}

// An empty selection means all terms, so every Term_id of Term_Dates goes into Tmp_Terms;
// otherwise only the chosen ids do. The name label is emptied first and filled only for a single
// term, so it stays blank when none or several are chosen or the term has no row.
void frm_Auto_Invoice::Setup_Terms(int &result)
{
    Label &termName = *label(QStringLiteral("lbl_Term_Name"));
    termName.setCaption(QString());
    const QList<qint32> terms = Selection_Criteria.Sel_Terms.chosen();
    const Bound_Statement fill =
        terms.isEmpty() ? Bound_Statement{.sql = QStringLiteral("INSERT INTO Tmp_Terms SELECT Term_id AS tmp_Term_id FROM Term_Dates;")}
                        : perId(QStringLiteral("INSERT INTO Tmp_Terms (tmp_Term_id) VALUES (p0 );"), terms);
    result = Rebuild_Work_Table(QStringLiteral("Tmp_Terms"), fill, QStringLiteral("Unexpected error selecting a term"),
                                QStringLiteral("Setup_Terms - "), [&](QString &sql) {
                                    if (terms.size() != 1)
                                        return;
                                    // The text goes into sql before the query runs, so the caller
                                    // of this lambda holds the statement concerned if the query
                                    // throws.
                                    sql = declareParameters({QStringLiteral("LONG")})
                                          + "SELECT term_name FROM Term_Dates  WHERE Term_id = p0;";
                                    bx::engine::QueryDef query = Main_Database->temporaryQueryDef(sql);
                                    query.setParameter(QStringLiteral("p0"), terms.first());
                                    const auto rows = query.openRecordset(RecordsetType::Snapshot);
                                    if (!rows->eof())
                                        termName.setCaption("- " + rows->value(QStringLiteral("Term_Name")).toString());
                                });
}

// Same scheme as Setup_Terms but with no name to show. With no course chosen, all of Courses goes
// in, suppressed and cancelled ones included.
void frm_Auto_Invoice::Setup_courses(int &result)
{
    const QList<qint32> courses = Selection_Criteria.Sel_Courses.chosen();
    const Bound_Statement fill =
        courses.isEmpty()
            ? Bound_Statement{.sql = QStringLiteral("INSERT INTO Tmp_Courses SELECT Course_id AS tmp_Course_id FROM Courses;")}
            : perId(QStringLiteral("INSERT INTO Tmp_Courses (tmp_Course_id) VALUES (p0 );"), courses);
    result = Rebuild_Work_Table(QStringLiteral("Tmp_Courses"), fill, QStringLiteral("Unexpected error selecting a course"),
                                QStringLiteral("Setup_courses - "));
}

// Without dates, Tmp_Activities gets activity ids only, from all of Exams or from the chosen ones.
// With dates it is filled from Exam_Results with ids and dates, so an activity that has no result
// row on those dates is left out even when it was chosen.
void frm_Auto_Invoice::Setup_exams(int &result)
{
    Label &activityDate = *label(QStringLiteral("lbl_Activity_Date"));
    activityDate.setCaption(QString());
    const QList<qint32> activities = Selection_Criteria.Sel_Activities.chosen();
    const QList<QDateTime> dates = Selection_Criteria.Sel_Activity_Dates.chosen();
    Bound_Statement fill;
    if (dates.isEmpty()) {
        fill = activities.isEmpty()
                   ? Bound_Statement{.sql = QStringLiteral("INSERT INTO Tmp_Activities  SELECT Exam_id AS tmp_Activity_id FROM Exams ;")}
                   : perId(QStringLiteral("INSERT INTO Tmp_Activities (tmp_Activity_id) VALUES( p0);"), activities);
    } else {
        // The pairs of activity and date that have register rows on the chosen
        // dates, of the chosen activities when there are any: dates are bound
        // as p0 .. and the activity ids after them.
        QVariantList values;
        for (const QDateTime &date : dates)
            values << date;
        // With two dates and three activities the lists are p0, p1 and then p2, p3, p4. Values and
        // types are appended in that same order, dates first, so that each parameter is declared
        // with the type of the value bound to it. DISTINCT leaves one row per activity and date
        // however many results match.
        QString sql = "INSERT INTO Tmp_Activities SELECT DISTINCT Results_Exam_id AS tmp_Activity_id, "
                      "Results_Date AS tmp_Date FROM Exam_Results WHERE Results_Date IN ( "
                      + placeholders(0, int(dates.size())) + " )";
        QStringList types(dates.size(), QStringLiteral("DATETIME"));
        if (!activities.isEmpty()) {
            sql += " AND Results_Exam_id IN ( " + placeholders(int(dates.size()), int(activities.size())) + " )";
            for (const qint32 id : activities) {
                values << id;
                types << QStringLiteral("LONG");
            }
        }
        // A single run carries all the values, since the IN lists need them together.
        fill = {.sql = declareParameters(types) + sql + ";", .runs = {values}};
    }
    result = Rebuild_Work_Table(QStringLiteral("Tmp_Activities"), fill, QStringLiteral("Unexpected error selecting a exam"),
                                QStringLiteral("Setup_exams - "), [&](QString &sql) {
                                    // The join relies on tmp_Date, which only the insert by dates
                                    // fills. When the dates have several titles just the first row
                                    // is shown, and with no title the label stays blank.
                                    sql = QStringLiteral("SELECT DISTINCT ActT_Title  FROM Tmp_Activities T inner join "
                                                         "Activity_Titles A  ON T.tmp_Date = A.ActT_Date; ");
                                    const auto titles = Main_Database->openRecordset(sql, RecordsetType::Snapshot);
                                    if (!titles->eof())
                                        activityDate.setCaption("- " + titles->value(QStringLiteral("ActT_Title")).toString());
                                });
}

void frm_Auto_Invoice::Setup_Selected_Pupils(int &result)
{
    button(QStringLiteral("cmd_Toggle"))->setCaption(kUsingSelected);
    const QList<qint32> pupils = Selection_Criteria.Sel_Pupils.chosen();
    // Even chosen ids are inserted by way of Pupils, because Tmp_Pupils also needs the family id.
    // A chosen id without a row in Pupils therefore adds nothing, whereas Setup_Terms inserts the
    // chosen ids as they are.
    const Bound_Statement fill =
        pupils.isEmpty() ? Bound_Statement{.sql = QStringLiteral("INSERT INTO Tmp_Pupils SELECT Pupil_id AS tmp_Pupil_id, "
                                                                 "Pupil_Family_id AS tmp_Family_id FROM Pupils;")}
                         : perId(QStringLiteral("INSERT INTO Tmp_Pupils SELECT Pupil_id AS tmp_Pupil_id, "
                                                "Pupil_Family_id AS tmp_Family_id FROM Pupils WHERE pupil_id = p0;"),
                                 pupils);
    result = Rebuild_Work_Table(QStringLiteral("Tmp_Pupils"), fill, QStringLiteral("Unexpected error selecting a pupil"),
                                QStringLiteral("Setup_Selected_Pupils - "));
}

void frm_Auto_Invoice::List_Changed_Pupils()
{
    ListBox &list = *listBox(QStringLiteral("lst_Selected_Pupils"));
    list.clear();
    if (Run_Flags.Store_Changed_Pupils != bx::kTrue16) {
        list.addItem(QStringLiteral("Not Stored"));
        return;
    }
    try {
        // One query serves all the pupils, with only its parameter replaced on each pass. An error
        // ends the listing but keeps the names already added; it is reported and not passed on, so
        // load() still completes.
        bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Select_A_Pupil_Name"));
        for (const qint32 pupilId : Changed_Pupils.chosen()) {
            query.setParameter(QStringLiteral("par_Pupil_id"), pupilId);
            const auto name = query.openRecordset(RecordsetType::Snapshot);
            // A pupil deleted since is shown by id.
            list.addItem(name->eof() ? QString::number(pupilId) : name->value(QStringLiteral("DisplayName")).toString(),
                         pupilId);
        }
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error listing the changed pupils"), MsgStop, kModule,
                     QStringLiteral("List_Changed_Pupils"), bx::pendingError(error));
    }
}

// One failed table holds up the whole set, because a run on partly rebuilt tables could act on
// other families or terms than the ones chosen.
bool frm_Auto_Invoice::Work_Tables_Ready() const
{
    if (m_clearFailed)
        return false;
    for (const bool failed : m_rowFailed) {
        if (failed)
            return false;
    }
    return true;
}

// Shows the message itself, so callers only have to return on false. They call it after testing
// that a term or date is chosen, which gives the user the more specific message first.
bool frm_Auto_Invoice::Check_Work_Tables()
{
    if (Work_Tables_Ready())
        return true;
    showBox(kNotReady, MsgStop);
    return false;
}

// The caption decides the direction: "Using Changed Pupils" passes false and goes back to the
// selected pupils, and any other caption passes true.
void frm_Auto_Invoice::cmd_Toggle_Click()
{
    // Offered whatever the state of storing; an empty list leaves Tmp_Pupils empty.
    Fill_Pupils(button(QStringLiteral("cmd_Toggle"))->caption() != kUsingChanged);
    // The count word stays; only a failure (or the end of one) shows.
    Show_Count_Word(Row_Pupils);
}

// ---------------------------------------------------------------- the invoice runs

bool frm_Auto_Invoice::Use_Default_Script(const QString &path)
{
    // The path goes into the box before the check, because Run_Script takes the file name from
    // there and the user can then see which file was refused. Only result 2 stops the run at this
    // point.
    textBox(QStringLiteral("txt_Filename"))->setText(path);
    QString errorText;
    if (Glob_File_Exists(path, errorText) != 2)
        return true;   // a missing file is the runner's to report
    showBox("The script file could not be opened " + errorText + kCrLf + "Please choose another using View Files.",
            MsgOk);
    return false;
}

bool frm_Auto_Invoice::Run_Script(QString &status)
{
    setHourglass(true);
    // The runner fills status whether or not the script is applied; callers put that text into the
    // status box. Any result other than kTrue16 counts as not applied.
    const bool applied = Run_Script_File(textBox(QStringLiteral("txt_Filename"))->text(), status) == bx::kTrue16;
    setHourglass(false);
    return applied;
}

// Two scripts run in order, course costs and then invoices, with a check of the costs between
// them. The tests of terms, work tables and existing invoices all come before the first script, so
// one already invoiced term among three stops the run before any script has started. An empty
// selection is refused because Tmp_Terms then holds every term.
void frm_Auto_Invoice::cmd_Insert_Term_Click()
{
    setStatus(QString());
    if (Selection_Criteria.Sel_Terms.nothingChosen()) {
        showBox(kNoTerm, MsgOk);
        return;
    }
    if (!Check_Work_Tables())
        return;
    for (const qint32 termId : Selection_Criteria.Sel_Terms.chosen()) {
        const qint32 invoices = DB_Term_Invoice_Count(termId);
        if (invoices < 0) {   // the count failed and has been reported
            setStatus(kAbandoned);
            return;
        }
        if (invoices > 0) {
            showBox("There are already " + QString::number(invoices) + " invoices for this term. " + kCrLf
                        + "Please choose another term using Criteria.",
                    MsgOk);
            return;
        }
    }

    // The costs are committed by their own run before they are checked.
    if (!Use_Default_Script(Default_Values.Course_Costs_Script))
        return;
    QString status;
    // A failed cost run ends here with the runner's own text, since Check_Course_Costs would
    // otherwise judge costs that were not properly worked out.
    if (!Run_Script(status)) {
        setStatus(status);
        return;
    }
    qint16 goOn = bx::kFalse16;
    Check_Course_Costs(goOn);
    if (goOn != bx::kTrue16) {
        setStatus(kAbandoned);
        return;
    }
    if (!Use_Default_Script(Default_Values.Term_Invoice_Script))
        return;
    // Drops what the cost run reported, so that the box shows the outcome of the invoice run
    // alone.
    status.clear();
    Run_Script(status);
    setStatus(status);
}

// Needs the cost script to have filled Tmp_CourseCosts. The left join gives a Null cost to a
// course that has no row there, so missing and zero costs are both caught; suppressed and
// cancelled courses are left out. goOn starts false and turns true in one place only, so each
// other way out stops the run.
void frm_Auto_Invoice::Check_Course_Costs(qint16 &goOn)
{
    goOn = bx::kFalse16;
    try {
        const auto uncosted = Main_Database->openRecordset(
            QStringLiteral("SELECT DISTINCT Courses.Course_Title  FROM Courses LEFT JOIN Tmp_CourseCosts  "
                           "ON Courses.Course_id = Tmp_CourseCosts.Tmp_Course_id  "
                           "WHERE ( Tmp_CourseCosts.Tmp_Cost Is Null    Or Tmp_CourseCosts.Tmp_Cost =0)  "
                           "AND Courses.Course_Suppressed= false  AND Courses.Course_Cancelled = false ;"),
            RecordsetType::ForwardOnly);
        QString titles;
        for (; !uncosted->eof(); uncosted->moveNext())
            titles += uncosted->value(QStringLiteral("Course_Title")).toString() + ", ";
        uncosted->close();
        // The question is whether to cancel, so Yes stops the run and any other reply lets it go
        // on. With no titles the box is not shown at all.
        if (titles.isEmpty() || showBox("There are no costs set up for " + titles + kCrLf
                                            + "Do you want to cancel the invoice run?",
                                        MsgQuestionYesNo)
                                    != ReplyYes)
            goOn = bx::kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error Checking course costs"), MsgStop, QStringLiteral("gendbde"),
                     QString(), bx::pendingError(error));
        // A failed check counts as a stop, because nothing is then known about the costs.
        goOn = bx::kFalse16;
    }
}

// Existing invoices lead to a question here and not to a refusal as in cmd_Insert_Term_Click,
// since they may belong to other activities on the same dates. There is no cost check, so a single
// script does the whole run.
void frm_Auto_Invoice::cmd_Insert_Activities_Click()
{
    if (Selection_Criteria.Sel_Activity_Dates.nothingChosen()) {
        showBox(kNoActivityDate, MsgOk);
        return;
    }
    if (!Check_Work_Tables())
        return;
    const qint32 invoices = DB_Activity_Invoice_Count();
    if (invoices < 0) {   // the count failed and has been reported
        setStatus(kAbandoned);
        return;
    }
    if (invoices > 0
        && showBox("There are already " + QString::number(invoices) + " invoices for these dates. " + kCrLf
                       + "They MAY be for the same activities." + kCrLf + "Do you wish to continue?",
                   MsgYesNo)
               != ReplyYes)
        return;
    if (!Use_Default_Script(Default_Values.Activity_Invoice_Script))
        return;
    QString status;
    Run_Script(status);
    setStatus(status);
}

// Runs whichever file the box names, be it picked, typed or left there by an insert button. A name
// made of blanks counts as none.
void frm_Auto_Invoice::cmd_Do_Click()
{
    if (bx::trimBlanks(textBox(QStringLiteral("txt_Filename"))->text()).isEmpty()) {
        showBox(QStringLiteral("Please choose a script file"), MsgOk);
        return;
    }
    QString status;
    Run_Script(status);
    setStatus(status);
}

// ---------------------------------------------------------------- the bulk deletions

void frm_Auto_Invoice::setStatus(const QString &text) { textBox(QStringLiteral("txt_Status"))->setText(text); }

// The action returns whether it succeeded and hands back the number deleted through count, which
// starts at 0. On success the count is set between the two texts, as in "Deletion of (12) selected
// invoices successful". Failure is tested before the count, so a number from a partly completed
// deletion is not shown as a success.
void frm_Auto_Invoice::Delete_Invoices(const QString &question, const std::function<bool(qint32 &count)> &deleteInvoices,
                                       const QString &failed, const QString &doneBefore, const QString &doneAfter)
{
    if (showBox(question, MsgQuestionYesNo) != ReplyYes) {
        setStatus(QStringLiteral("Deletion Cancelled"));
        return;
    }
    setHourglass(true);
    qint32 count = 0;
    const bool deleted = deleteInvoices(count);
    setHourglass(false);
    if (!deleted)
        setStatus(failed);
    else if (count <= 0)
        setStatus(QStringLiteral("Nothing Deleted"));
    else
        setStatus(doneBefore + QString::number(count) + doneAfter);
}

void frm_Auto_Invoice::cmd_Del_All_Click()
{
    // The lambda turns the 16-bit result into the bool that Delete_Invoices expects; anything but
    // kTrue16 is a failure.
    Delete_Invoices(QStringLiteral("Do you REALLY want to delete EVERY invoice and receipt in the database?"),
                    [](qint32 &count) { return DB_Delete_All_Invoices(count) == bx::kTrue16; },
                    QStringLiteral("Error during Deletion of all invoices"), QStringLiteral("All ("),
                    QStringLiteral(") Invoices and Receipts successfully Deleted"));
}

void frm_Auto_Invoice::cmd_Del_Paid_All_Click()
{
    // The settled families' invoices go whatever became of the paid ones; a
    // failure of either is what the status keeps.
    const auto deletePaid = [](qint32 &count) {
        qint32 paid = 0;
        qint32 settled = 0;
        // Both results are stored before they are combined, because calls written straight into
        // the && would skip the second after a failure of the first. With 3 paid and 2 settled the
        // status reads "Deletion of Paid Invoices (5) successful".
        const bool paidDeleted = DB_Delete_Paid_Invoices(paid) == bx::kTrue16;
        const bool settledDeleted = DB_Delete_Settled_Family_Invoices(settled) == bx::kTrue16;
        count = (paidDeleted ? paid : 0) + settled;
        return paidDeleted && settledDeleted;
    };
    Delete_Invoices(QStringLiteral("Do you want to delete all the paid invoices and receipts?"), deletePaid,
                    QStringLiteral("Error during Deletion of Paid Invoices"), QStringLiteral("Deletion of Paid Invoices ("),
                    QStringLiteral(") successful"));
}

// An empty criterion means "all" to the Setup_ methods: with no term chosen, Tmp_Terms holds every
// term. Asking for an explicit choice keeps this deletion from starting in that state. The work
// tables are checked before the question, so the user is not asked to confirm a deletion that then
// cannot start.
void frm_Auto_Invoice::Delete_Selected(bool byTerm)
{
    const bool chosen = byTerm ? !Selection_Criteria.Sel_Terms.nothingChosen()
                               : !Selection_Criteria.Sel_Activity_Dates.nothingChosen();
    if (!chosen) {
        showBox(byTerm ? kNoTerm : kNoActivityDate, MsgOk);
        return;
    }
    if (!Check_Work_Tables())
        return;
    Delete_Invoices(byTerm ? QStringLiteral("Do you want to delete invoices for the given term dates and families?")
                           : QStringLiteral("Do you want to delete invoices for the given activity dates and families?"),
                    [byTerm](qint32 &count) {
                        return DB_Delete_Selected_Invoices(byTerm ? bx::kTrue16 : bx::kFalse16, count) == bx::kTrue16;
                    },
                    QStringLiteral("Error during Deletion of selected invoices"), QStringLiteral("Deletion of ("),
                    QStringLiteral(") selected invoices successful"));
}

// ---------------------------------------------------------------- scripts and menus

void frm_Auto_Invoice::Choose_Script_File()
{
    // File_Request is shared with frm_Select_File: the request is written before the modal call
    // and the answer read after it. The fields are set afresh, and the filters emptied first, so
    // that nothing from an earlier request carries over.
    File_Request.Start_Path = Default_Values.Script_Dir;
    File_Request.Want_File = bx::kTrue16;
    File_Request.Existing_Only = bx::kTrue16;
    File_Request.New_Only = bx::kFalse16;
    File_Request.Removable_Drives_Only = bx::kFalse16;
    File_Request.Removable_Dirs_Only = bx::kFalse16;
    File_Request.Filters = {};
    File_Request.Filters[0] = {QStringLiteral("SQL scripts"), QStringLiteral("*.sql")};
    File_Request.Filters[1] = {QStringLiteral("All Files"), QStringLiteral("*.*")};
    File_Request.Default_Ext = QStringLiteral("sql");
    setHourglass(true);
    Screens::showModal(Screens::get<frm_Select_File>());
    // Emptied again so that the next user of the shared request does not inherit the "sql"
    // extension.
    File_Request.Default_Ext = QString();
    // Cancelling empties the box even if it named a file before, and Run Script then asks for one.
    textBox(QStringLiteral("txt_Filename"))->setText(File_Request.Cancelled ? QString() : File_Request.Chosen_Path);
}

void frm_Auto_Invoice::mnu_View_Errors_Click()
{
    // The log screen is fetched before this one is hidden. The modal call returns when the log is
    // closed; showing this screen again then rebuilds the work tables, as it does after the
    // criteria screen.
    frm_auditlog &log = Screens::get<frm_auditlog>();
    Screens::hide(*this);
    Screens::showModal(log);
    Screens::show(*this);
}
