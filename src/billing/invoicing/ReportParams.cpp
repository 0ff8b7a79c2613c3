/*
 * Lets the user pick terms, courses, activities, activity dates and pupils, and writes the choices
 * into the shared Selection_Criteria. The table in kinds() drives the wiring of the options, their
 * colours, the reset in activate() and the question on exit. Choosing an all-option hides its
 * grids and empties its lists at once, while the rows picked under a specific option reach the
 * lists only through cmd_Go_Click. The caller's code sits in an invisible check box and has to be
 * set before the screen is shown, because activate() hides that caller and unload() shows it
 * again.
 */
#include "billing/invoicing/ReportParams.h"

#include "engine/Options.h"
#include "forms/DataGrid.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"

#include <functional>

using namespace bx::forms;
using bx::kCrLf;
using bx::engine::RecordsetType;
using bx::showBox;

namespace {

const QString kModule = QStringLiteral("freptpar");
const QString kUnexpected = QStringLiteral("Unexpected error ");
constexpr qint32 kHelpContext = 1290;
constexpr int kSeeChangesConsistent = bx::engine::option::SeeChanges | bx::engine::option::Consistent;   // 544

constexpr ScreenSpec kScreen{.name = "frm_Report_Params", .caption = "Select Report Criteria", .left = 0, .top = 0,
                             .width = 9600, .height = 7200, .controlBox = false, .maxButton = false};

constexpr GridColumn kTermColumns[] = {
    {.caption = "Name", .field = "Term_Name", .width = 1900},
    {.caption = "Start", .field = "Term_Start", .width = 1050, .format = "Medium Date"},
    {.caption = "End", .field = "Term_End", .width = 1050, .format = "Medium Date"},
};
constexpr GridColumn kCourseColumns[] = {
    {.caption = "Title", .field = "Course_Title", .width = 1700},
    {.caption = "Description", .field = "Description", .width = 2300},
};
// Exam_id is carried as an invisible column; cmd_Go_Click reads the id from data_Exams and not
// from what the grid displays.
constexpr GridColumn kExamColumns[] = {
    {.caption = "Title", .field = "Exam_Title", .width = 1700},
    {.caption = "Dance", .field = "Exam_Dance", .width = 900},
    {.caption = "Level", .field = "Exam_Level", .width = 600},
    {.caption = "Exam_id", .field = "Exam_id", .visible = false},
};
constexpr GridColumn kActivityDateColumns[] = {
    {.caption = "Date", .field = "Activity_Date", .width = 1650, .format = "Long Date"},
    {.caption = "Title", .field = "Activity_Title", .width = 1050},
};
constexpr GridColumn kPupilColumns[] = {
    {.caption = "Name", .field = "DisplayName", .width = 2300},
};

// The left and top of a control with a container count from that container: opt_All_Courses has
// left 240 inside frame_Courses at 4800, so it stands 5040 from the screen's edge. The tabIndex
// values run through the frames in reading order and end at cmd_Go. chk_calling_screen_home is
// never seen by the user; its value is the caller code that callerName() reads.
constexpr ControlSpec kControls[] = {
    {.kind = Kind::Frame, .name = "frame_Term", .caption = "Term", .left = 120, .top = 120, .width = 4560,
     .height = 2760},
    {.kind = Kind::OptionButton, .name = "opt_All_Terms", .caption = "All Terms", .left = 240, .top = 260,
     .width = 1800, .height = 255, .container = "frame_Term", .tabIndex = 0},
    {.kind = Kind::OptionButton, .name = "opt_Specific_Terms", .caption = "Specific Terms", .left = 2280, .top = 260,
     .width = 1800, .height = 255, .container = "frame_Term", .tabIndex = 1},
    {.kind = Kind::DataGrid, .name = "dbg_Term", .caption = "Term Dates", .left = 120, .top = 600, .width = 4320,
     .height = 2040, .container = "frame_Term", .tabIndex = 2, .columns = kTermColumns},

    {.kind = Kind::Frame, .name = "frame_Courses", .caption = "Courses", .left = 4800, .top = 120, .width = 4560,
     .height = 2760},
    {.kind = Kind::OptionButton, .name = "opt_All_Courses", .caption = "All Courses ", .left = 240, .top = 260,
     .width = 1800, .height = 255, .container = "frame_Courses", .tabIndex = 3},
    {.kind = Kind::OptionButton, .name = "opt_Specific_Courses", .caption = "Specific Courses ", .left = 2280,
     .top = 260, .width = 1800, .height = 255, .container = "frame_Courses", .tabIndex = 4},
    {.kind = Kind::DataGrid, .name = "dbg_Course", .caption = "Course Titles", .left = 120, .top = 600, .width = 4320,
     .height = 2040, .container = "frame_Courses", .tabIndex = 5, .columns = kCourseColumns},

    {.kind = Kind::Frame, .name = "frame_Activities", .caption = "Activities", .left = 120, .top = 3000,
     .width = 6240, .height = 2760},
    {.kind = Kind::OptionButton, .name = "opt_All_Exams", .caption = "All Activities", .left = 240, .top = 260,
     .width = 1800, .height = 255, .container = "frame_Activities", .tabIndex = 6},
    {.kind = Kind::OptionButton, .name = "opt_Specific_Exams", .caption = "Specific Activity", .left = 2280,
     .top = 260, .width = 1800, .height = 255, .container = "frame_Activities", .tabIndex = 7},
    {.kind = Kind::DataGrid, .name = "dbg_Exam", .caption = "Activity List", .left = 120, .top = 600, .width = 3000,
     .height = 2040, .container = "frame_Activities", .tabIndex = 8, .columns = kExamColumns},
    {.kind = Kind::DataGrid, .name = "dbg_Activity_Dates", .caption = "Activity Dates", .left = 3240, .top = 600,
     .width = 2880, .height = 2040, .container = "frame_Activities", .tabIndex = 9, .columns = kActivityDateColumns},

    {.kind = Kind::Frame, .name = "frame_Pupils", .caption = "for whom", .left = 6480, .top = 3000, .width = 2880,
     .height = 2760},
    {.kind = Kind::OptionButton, .name = "opt_All_Pupils", .caption = "All Pupils", .left = 120, .top = 260,
     .width = 1260, .height = 255, .container = "frame_Pupils", .tabIndex = 10},
    {.kind = Kind::OptionButton, .name = "opt_Specific_Pupils", .caption = "Specific Pupils", .left = 1380,
     .top = 260, .width = 1440, .height = 255, .container = "frame_Pupils", .tabIndex = 11},
    {.kind = Kind::DataGrid, .name = "dbg_Pupil", .caption = "Pupil List", .left = 120, .top = 600, .width = 2640,
     .height = 2040, .container = "frame_Pupils", .tabIndex = 12, .columns = kPupilColumns},

    {.kind = Kind::CommandButton, .name = "cmd_Go", .caption = "&Finished", .left = 7800, .top = 5880, .width = 1560,
     .height = 420, .tabIndex = 13},
    {.kind = Kind::CheckBox, .name = "chk_calling_screen_home", .caption = "called by", .left = 120, .top = 5940,
     .width = 1500, .height = 255, .visible = false, .tabStop = false},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The four kinds: their options, grids and the lists that their all-option
// empties, in the order in which an opening sets them to their all-option.
struct Kind_Of_Selection
{
    const char *allOption;
    const char *specificOption;
    // The activities have two grids, which are shown and hidden together; the other kinds have one
    // each.
    std::vector<const char *> grids;
    // Runs on the click of the all-option, so an empty list is how "all" is recorded.
    std::function<void()> emptyLists;
};

// The table is a local static, built on the first call and kept until the program ends. The click
// handlers made in the constructor hold references to its entries, so it must not become a
// temporary or be returned by value.
const std::vector<Kind_Of_Selection> &kinds()
{
    static const std::vector<Kind_Of_Selection> table = {
        {"opt_All_Courses", "opt_Specific_Courses", {"dbg_Course"}, [] { Selection_Criteria.Sel_Courses.reset(); }},
        {"opt_All_Exams", "opt_Specific_Exams", {"dbg_Exam", "dbg_Activity_Dates"},
         [] {
             // One option button governs both lists, so neither may keep entries when the user
             // goes back to all activities.
             Selection_Criteria.Sel_Activities.reset();
             Selection_Criteria.Sel_Activity_Dates.reset();
         }},
        {"opt_All_Pupils", "opt_Specific_Pupils", {"dbg_Pupil"}, [] { Selection_Criteria.Sel_Pupils.reset(); }},
        {"opt_All_Terms", "opt_Specific_Terms", {"dbg_Term"}, [] { Selection_Criteria.Sel_Terms.reset(); }},
    };
    return table;
}

// Each selected row of a grid, in the order chosen, with its data control
// positioned on it; the grid raises no row change meanwhile.
template <class F>
void forEachSelectedRow(DataGrid &grid, DataControl &data, F f)
{
    // Each setBookmark below moves the current row, and the row change handlers of three grids may
    // select a row. The guard therefore has to live until the loop has ended.
    DataGrid::RowChangeGuard quiet(grid);
    // The bookmarks are copied out first, so the loop does not depend on the grid's selection
    // while the data control moves about.
    const QList<QByteArray> rows = grid.selectedBookmarks().toList();
    for (const QByteArray &bookmark : rows) {
        data.setBookmark(bookmark);
        f();
    }
}

} // namespace

// Ties each grid to its data control and hooks up the handlers. No data is read here; load() does
// that through Setup_Controls().
frm_Report_Params::frm_Report_Params()
    : Screen(kScreen, kControls, kMenus), data_Term_Dates(QStringLiteral("data_Term_Dates"), QStringLiteral("Term_Dates")),
      Data_Courses(QStringLiteral("Data_Courses"), QStringLiteral("Courses")),
      data_Exams(QStringLiteral("data_Exams"), QStringLiteral("Exams")),
      data_Activity_Dates(QStringLiteral("data_Activity_Dates"), QStringLiteral("Dates")),
      data_Pupils(QStringLiteral("data_Pupils"), QStringLiteral("Pupils"))
{
    dataGrid(QStringLiteral("dbg_Term"))->setDataControl(&data_Term_Dates);
    dataGrid(QStringLiteral("dbg_Course"))->setDataControl(&Data_Courses);
    dataGrid(QStringLiteral("dbg_Exam"))->setDataControl(&data_Exams);
    dataGrid(QStringLiteral("dbg_Activity_Dates"))->setDataControl(&data_Activity_Dates);
    dataGrid(QStringLiteral("dbg_Pupil"))->setDataControl(&data_Pupils);

    // Capturing kind by reference is sound because it refers to an entry of the static table in
    // kinds(), not to a copy belonging to this loop.
    for (const Kind_Of_Selection &kind : kinds()) {
        onClick(QString::fromLatin1(kind.allOption), [this, &kind] {
            for (const char *grid : kind.grids)
                dataGrid(QString::fromLatin1(grid))->setVisible(false);
            kind.emptyLists();
        });
        // The specific option only shows the grids. The lists stay as they are until cmd_Go_Click
        // fills them from the selected rows.
        onClick(QString::fromLatin1(kind.specificOption), [this, &kind] {
            for (const char *grid : kind.grids)
                dataGrid(QString::fromLatin1(grid))->setVisible(true);
        });
    }
    // dbg_Exam and dbg_Activity_Dates are left out, so moving through them selects nothing by
    // itself. Either of the two may stay without a selection, and a row selected automatically
    // would narrow the result unasked.
    const std::pair<const char *, const char *> rowChangeWhere[] = {
        {"dbg_Term", "dbg_Term_RowColChange"},
        {"dbg_Course", "dbg_Course_RowColChange"},
        {"dbg_Pupil", "dbg_Pupil_RowColChange"},
    };
    for (const auto &[grid, where] : rowChangeWhere) {
        // The array ends with the constructor, but the lambda copies the two pointers. They point
        // to string literals, which last as long as the program.
        dataGrid(QString::fromLatin1(grid))->onRowChange([this, gridName = grid, whereText = where](const QByteArray &) {
            Select_Current_Row(gridName, whereText);
        });
    }
    const std::pair<const char *, const char *> errorWhere[] = {
        {"dbg_Term", "dbg_term_Error = "},
        {"dbg_Course", "dbg_course_Error = "},
        {"dbg_Exam", "dbg_exam_Error = "},
        {"dbg_Activity_Dates", "dbg_Activity_dates_Error = "},
        {"dbg_Pupil", "dbg_pupil_Error = "},
    };
    for (const auto &[grid, where] : errorWhere) {
        const QString whereText = QString::fromLatin1(where);
        // The error number is added to the text, so error 7 in dbg_Term is reported with
        // "dbg_term_Error = 7". The handler leaves its second argument as it was.
        dataGrid(QString::fromLatin1(grid))->onError([whereText](int number, int &) {
            Report_Error(300009, kUnexpected, MsgInformation, kModule, whereText + QString::number(number));
        });
    }

    onClick("cmd_Go", [this] { cmd_Go_Click(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

void frm_Report_Params::Open_From(int callerCode)
{
    frm_Report_Params &selection = Screens::get<frm_Report_Params>();
    // The code is stored before show(), since activate() asks callerName() which screen to hide.
    // In the other order a code left from an earlier opening could be used.
    selection.checkBox(QStringLiteral("chk_calling_screen_home"))->setValue(callerCode);
    Screens::show(selection);
}

// Code 0 gives the reports screen and 2 automated invoicing. Code 1, and any value not listed,
// ends at the main menu, so there is always a screen name to return to.
QString frm_Report_Params::callerName() const
{
    switch (checkBox(QStringLiteral("chk_calling_screen_home"))->value()) {
    case kCalledByReports: return QStringLiteral("frm_Reports");
    case kCalledByAutoInvoice: return QStringLiteral("frm_Auto_Invoice");
    default: return QStringLiteral("frm_Main_Menu");
    }
}

// ---------------------------------------------------------------- opening and closing

void frm_Report_Params::load()
{
    Glob_Setup_Form(*this, bx::kTrue16, Form_Back_Colour);
    for (const char *name : {"frame_Term", "frame_Courses", "frame_Activities", "frame_Pupils"})
        frame(QString::fromLatin1(name))->setBackColour(Form_Back_Colour);
    // The option buttons are coloured by way of the table, so a kind added to kinds() is covered
    // here too.
    for (const Kind_Of_Selection &kind : kinds()) {
        optionButton(QString::fromLatin1(kind.allOption))->setBackColour(Form_Back_Colour);
        optionButton(QString::fromLatin1(kind.specificOption))->setBackColour(Form_Back_Colour);
    }
    Setup_Controls();
}

void frm_Report_Params::Setup_Controls()
{
    // The try block surrounds the whole loop, so the first source that fails ends it. If
    // "Qry_Order_Courses" fails, data_Term_Dates is already filled while the activity and pupil
    // sources are not set up; the error is reported once.
    try {
        const std::pair<DataControl *, const char *> sources[] = {
            {&data_Term_Dates, "Qry_Select_Terms"},
            {&Data_Courses, "Qry_Order_Courses"},
            {&data_Exams, "Select * from Exams order by Exam_Dance, Exam_Level"},
            {&data_Activity_Dates, "Qry_Select_Activity_Dates"},
            {&data_Pupils, "Qry_Select_Pupils"},
        };
        for (const auto &[data, source] : sources) {
            data->setDatabaseName(Database_Path);
            data->setRecordSource(QString::fromLatin1(source));
            // A read-only snapshot is enough, because this screen only picks rows and never writes
            // to these tables.
            data->setRecordsetType(RecordsetType::Snapshot);
            data->setReadOnly(true);
            data->setOptions(kSeeChangesConsistent);
            // Refreshing comes last, so that it works with the database, source and options set
            // just above.
            data->refresh();
        }
    } catch (const std::exception &error) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Setup_Controls"), bx::pendingError(error));
    }
}

// Hides the caller and puts every kind back to its all-option. The lists are emptied by the clicks
// this raises, not by code in this method, so the reset depends on the handlers of the
// constructor.
void frm_Report_Params::activate()
{
    bx::screens::hideScreen(callerName());
    // Every opening starts from an empty selection.
    for (const Kind_Of_Selection &kind : kinds()) {
        OptionButton &all = *optionButton(QString::fromLatin1(kind.allOption));
        // Setting an option that is already on would raise no click and leave its lists filled.
        // With opt_All_Terms on, it is turned off, opt_Specific_Terms is turned on and shows
        // dbg_Term, and then opt_All_Terms is turned on again, whose click hides dbg_Term and
        // empties Sel_Terms.
        if (all.value()) {
            all.setValue(false);   // so that choosing it again raises its click
            optionButton(QString::fromLatin1(kind.specificOption))->setValue(true);
        }
        all.setValue(true);
    }
}

void frm_Report_Params::queryUnload(bool &, UnloadMode)
{
    // Each data control is closed in a try block of its own, so one that fails is reported and the
    // others are still closed. The cancel argument is not used: this method never stops the
    // unloading.
    for (DataControl *data : {&data_Term_Dates, &Data_Courses, &data_Exams, &data_Activity_Dates, &data_Pupils}) {
        try {
            data->close();
        } catch (const std::exception &error) {
            const Pending_Error pending = bx::pendingError(error);
            Report_Error(200000, QStringLiteral("Unexpected error"), MsgInformation, QStringLiteral("freppar"),
                         "Form_QueryUnload err = " + QString::number(pending.number) + " - " + pending.description);
        }
    }
}

// Counterpart of the hiding in activate(); it works from the same caller code, so that code must
// not change while the screen is open.
void frm_Report_Params::unload(bool &) { bx::screens::showScreen(callerName()); }

// ---------------------------------------------------------------- the user's choices

void frm_Report_Params::Select_Current_Row(const char *gridName, const char *where)
{
    try {
        DataGrid &grid = *dataGrid(QString::fromLatin1(gridName));
        // A grid without rows has no current row and so no bookmark to add. When something is
        // already selected the selection is left alone, so moving on to another row does not
        // extend it.
        if (grid.hasCurrentRow() && grid.selectedBookmarks().count() == 0)
            grid.selectedBookmarks().add(grid.bookmark());
    } catch (const std::exception &error) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QString::fromLatin1(where), bx::pendingError(error));
    }
}

// Serves courses, pupils and terms, which differ only in option, grid, id column and message. True
// at the all-option means that the list, emptied by that option's click, already says "all".
bool frm_Report_Params::Read_Chosen_Ids(const char *specificOption, const char *gridName, DataControl &data,
                                        const char *idField, bx::SlotList<qint32> &list, const char *missing)
{
    if (!optionButton(QString::fromLatin1(specificOption))->value())
        return true;
    DataGrid &grid = *dataGrid(QString::fromLatin1(gridName));
    // This check comes before the reset, so a refusal leaves the list as it was.
    if (grid.selectedBookmarks().count() == 0) {
        showBox(QString::fromLatin1(missing), MsgOk);
        return false;
    }
    list.reset();
    // The id comes from the data control, which forEachSelectedRow has placed on the row in
    // question. It is read as a 64-bit number and narrowed to the 32 bits the lists hold.
    forEachSelectedRow(grid, data, [&] { list.append(qint32(data.value(QString::fromLatin1(idField)).toLongLong())); });
    return true;
}

// Takes courses, activities, pupils and terms in turn and stops at the first kind that lacks a
// choice, with the screen still open. Lists handled before the stop are already written: with
// courses chosen but no pupil, Sel_Courses is filled when the message appears. Pressing the button
// again does no harm, because each list is reset before it is filled.
void frm_Report_Params::cmd_Go_Click()
{
    try {
        if (!Read_Chosen_Ids("opt_Specific_Courses", "dbg_Course", Data_Courses, "Course_id", Selection_Criteria.Sel_Courses,
                             "Please select a course"))
            return;
        // The activities do not go through Read_Chosen_Ids, since they have two grids and a
        // selection in either one is enough. Two dates and no activity give an empty
        // Sel_Activities and two entries in Sel_Activity_Dates.
        if (optionButton(QStringLiteral("opt_Specific_Exams"))->value()) {
            DataGrid &activities = *dataGrid(QStringLiteral("dbg_Exam"));
            DataGrid &dates = *dataGrid(QStringLiteral("dbg_Activity_Dates"));
            if (dates.selectedBookmarks().count() == 0 && activities.selectedBookmarks().count() == 0) {
                showBox(QStringLiteral("Please select an Activity and/or Date"), MsgOk);
                return;
            }
            Selection_Criteria.Sel_Activities.reset();
            forEachSelectedRow(activities, data_Exams, [this] {
                Selection_Criteria.Sel_Activities.append(qint32(data_Exams.value(QStringLiteral("Exam_id")).toLongLong()));
            });
            // Reset even when no date is selected, so dates from an earlier press cannot stay
            // beside newly chosen activities.
            Selection_Criteria.Sel_Activity_Dates.reset();
            forEachSelectedRow(dates, data_Activity_Dates, [this] {
                Selection_Criteria.Sel_Activity_Dates.append(
                    data_Activity_Dates.value(QStringLiteral("Activity_Date")).toDateTime());
            });
        }
        if (!Read_Chosen_Ids("opt_Specific_Pupils", "dbg_Pupil", data_Pupils, "Pid", Selection_Criteria.Sel_Pupils,
                             "Please select a pupil"))
            return;
        if (!Read_Chosen_Ids("opt_Specific_Terms", "dbg_Term", data_Term_Dates, "Term_Id", Selection_Criteria.Sel_Terms,
                             "Please select a term"))
            return;
        // Reached only when every kind was accepted. Unloading closes the data controls and brings
        // the caller back.
        Screens::unload(*this);
    } catch (const std::exception &error) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Go"), bx::pendingError(error));
    }
}

// Leaves the screen, asking first if some kind is not at its all-option.
void frm_Report_Params::mnu_Exit_Click()
{
    for (const Kind_Of_Selection &kind : kinds()) {
        // The question is put once, at the first such kind, however many there are. Yes hands over
        // to cmd_Go_Click, which unloads the screen itself or keeps it open when a choice is
        // missing; no ends the loop and unloads without writing the lists.
        if (!optionButton(QString::fromLatin1(kind.allOption))->value()) {
            if (showBox(QStringLiteral("You have not set up your selections. ") + kCrLf
                            + QStringLiteral("Do you wish to save them? "),
                        MsgQuestionYesNo)
                == ReplyYes) {
                cmd_Go_Click();
                return;
            }
            break;
        }
    }
    Screens::unload(*this);
}
