/*
 * Runs the screen that puts pupils into, and takes them out of, the register of an activity on a
 * date. Five data controls feed five grids: load() binds them, activate() makes the first
 * selections, and later moves in the activity, date and course grids requery the register through
 * Get_Register. Adding and deleting walk the bookmarks selected in the grids, pass each row to the
 * database operations and finish with Get_Register, so the register shown is read back from the
 * database. The date grid is the one that can be edited, and its changes are vetted before they
 * are stored.
 */
#include "activities/registers/ExamRegisterScreen.h"

#include "activities/registers/RegisterLists.h"
#include "database/operations/DataOperations.h"
#include "engine/Database.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/sql/DateText.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/RecordPattern.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/Selection.h"

#include <QCoreApplication>

using namespace bx::forms;
using namespace bx::registers;
using bx::showBox;

namespace {

// The control box is off, so the way out that the screen itself offers is mnu_Exit, which first
// sees to a date row not yet stored.
const ScreenSpec kScreen{.name = "frm_ExamRegister", .caption = "Pupils taking part in Activities", .left = 600,
                         .top = 600, .width = 11400, .height = 8400, .controlBox = false, .maxButton = false};

const GridColumn kExamColumns[] = {
    {.caption = "Title", .field = "Exam_Title", .width = 2400},
    {.caption = "id", .field = "Exam_Id", .width = 500},
    {.caption = "Dance", .field = "Exam_Dance", .width = 1200},
    {.caption = "Level", .field = "Exam_Level", .width = 700},
};
const GridColumn kPupilColumns[] = {{.caption = "Name", .field = "DisplayName", .width = 2200}};
const GridColumn kCourseColumns[] = {
    {.caption = "Title", .field = "Course_Title", .width = 1300},
    {.caption = "cid", .field = "Course_id", .visible = false},
    {.caption = "Description", .field = "Description", .width = 1800},
};
// Pid, Exam_id and EDate together tell cmd_Delete_Click which entry to remove. The two ids are of
// no use to the user and stay hidden.
const GridColumn kRegisterColumns[] = {
    {.caption = "Name", .field = "DisplayName", .width = 2200},
    {.caption = "Date", .field = "EDate", .width = 1200, .format = "Medium Date"},
    {.caption = "Activity", .field = "Title", .width = 1800},
    {.caption = "pid", .field = "Pid", .visible = false},
    {.caption = "Exam_id", .field = "Exam_id", .visible = false},
};
// The date must stay the first column, because kDateColumn refers to it by position.
const GridColumn kDateColumns[] = {
    {.caption = "Date", .field = "ActT_Date", .width = 1400, .format = "Medium Date"},
    {.caption = "Title", .field = "ActT_Title", .width = 3600},
};

// A control with a container is placed relative to it: opt_All has top 240 inside frame_Pupils,
// which itself lies at 2640. DBG_Dates alone allows adding, deleting and updating. dbg_Course
// starts hidden, in keeping with opt_All being the option set at the start.
const ControlSpec kControls[] = {
    {.kind = Kind::DataGrid, .name = "dbg_Exam", .caption = "Activity List", .left = 120, .top = 120, .width = 5400,
     .height = 2400, .tabIndex = 0, .columns = kExamColumns},
    {.kind = Kind::DataGrid, .name = "DBG_Dates", .caption = "Activity Dates", .left = 5640, .top = 120,
     .width = 5640, .height = 2400, .tabIndex = 1, .columns = kDateColumns, .allowAddNew = true,
     .allowDelete = true, .allowUpdate = true},
    {.kind = Kind::Frame, .name = "frame_Pupils", .caption = "Select Pupils by:", .left = 120, .top = 2640,
     .width = 5400, .height = 600},
    {.kind = Kind::OptionButton, .name = "opt_All", .caption = "All Pupils by First Name", .left = 120, .top = 240,
     .width = 2700, .height = 285, .container = "frame_Pupils", .tabIndex = 2, .value = 1},
    {.kind = Kind::OptionButton, .name = "opt_Course", .caption = "Course", .left = 2940, .top = 240, .width = 1500,
     .height = 285, .container = "frame_Pupils", .tabIndex = 3},
    {.kind = Kind::DataGrid, .name = "dbg_Pupil", .caption = "Pupil List", .left = 120, .top = 3360, .width = 2640,
     .height = 3240, .tabIndex = 4, .columns = kPupilColumns},
    {.kind = Kind::DataGrid, .name = "dbg_Course", .caption = "Course List", .left = 2880, .top = 3360,
     .width = 2640, .height = 3240, .tabIndex = 5, .visible = false, .columns = kCourseColumns},
    {.kind = Kind::DataGrid, .name = "dbg_Register", .caption = "Register", .left = 5640, .top = 2640, .width = 5640,
     .height = 3960, .tabIndex = 6, .columns = kRegisterColumns},
    {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add Pupil(s) to Register", .left = 120, .top = 6720,
     .width = 2640, .height = 420, .tabIndex = 7},
    {.kind = Kind::CommandButton, .name = "cmd_Delete", .caption = "&Delete Pupil from Register", .left = 5640,
     .top = 6720, .width = 2640, .height = 420, .tabIndex = 8},
    {.kind = Kind::Label, .name = "lbl_Num_Records", .caption = "Pupils in Register", .left = 8400, .top = 6810,
     .width = 1800, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Num_Records", .left = 10320, .top = 6750, .width = 960, .height = 315,
     .tabStop = false, .locked = true},
    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 7260,
     .width = 11160, .height = 780},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 10920, .height = 315,
     .container = "frame_status", .tabStop = false, .locked = true},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

const QString kModule = QStringLiteral("fexamreg");
const QString kUnexpected = QStringLiteral("Unexpected error ");
constexpr int kDateColumn = 0;
// Reaches the date grid's error event when a before-update or before-delete handler has set
// cancel. By then the user has had that handler's message, so the event does not report it again.
constexpr int kCancelledByAssociatedObject = 3426;
constexpr qint32 kHelpContext = 1240;

// A typed date as a serial date, or nothing when the text is no date.
std::optional<double> dateOf(const QString &text)
{
    // Blank and unreadable texts give the same empty result, so a caller that must tell them apart
    // has to test for blanks itself, as dbg_Dates_BeforeColUpdate does with the old text.
    return bx::trimBlanks(text).isEmpty() ? std::nullopt : bx::sql::parseDateText(text);
}

} // namespace

// Only names the data controls and wires the events. No list holds data until load() has run
// Setup_Controls.
frm_ExamRegister::frm_ExamRegister()
    : Screen(kScreen, kControls, kMenus),
      m_register(QStringLiteral("data_Register"), QStringLiteral("Exam Register")),
      m_pupils(QStringLiteral("data_Pupils"), QStringLiteral("Pupils")),
      m_exams(QStringLiteral("data_Exams"), QStringLiteral("Exams")),
      m_courses(QStringLiteral("data_Courses"), QStringLiteral("Courses")),
      m_dates(QStringLiteral("Data_Dates"), QStringLiteral("Dates"))
{
    onClick("opt_All", [this] { opt_All_Click(); });
    onClick("opt_Course", [this] { opt_Course_Click(); });

    // A row moved to joins its list's selection when none of its rows is
    // selected; the activity and the date lists then load the register.
    const struct
    {
        const char *grid;
        bool loadsRegister;
        const char *where;
    } rowChanges[] = {
        {"dbg_Exam", true, "dbg_Exam_RowColChange"},
        {"dbg_Pupil", false, "dbg_Pupil_RowColChange"},
        {"dbg_Register", false, "dbg_Register_RowColChange"},
        {"DBG_Dates", true, "dbg_Dates_RowColChange"},
    };
    for (const auto &change : rowChanges) {
        // The handler outlives the constructor and with it the rowChanges table, so it captures
        // copies of the grid pointer, the flag and the name and no reference to the entry.
        DataGrid *list = &grid(change.grid);
        const bool loadsRegister = change.loadsRegister;
        const QString where = QString::fromLatin1(change.where);
        list->onRowChange([this, list, loadsRegister, where](const QByteArray &) {
            try {
                if (!list->dataControl()->hasCurrentRecord() || !list->hasCurrentRow())
                    return;
                // A selection of several rows is left alone when the user moves about in the list;
                // only an empty selection takes in the row moved to.
                if (list->selectedBookmarks().count() == 0)
                    selectCurrentRow(*list);
                if (loadsRegister)
                    Get_Register();
            } catch (const std::exception &e) {
                report(where, e);
            }
        });
    }
    // The course list is wired apart from the others because choosing a course reloads the pupils
    // as well as the register. It needs both events, since choosing the row that is already
    // current raises no row change.
    grid("dbg_Course").onRowChange([this](const QByteArray &) { dbg_Course_RowColChange(); });
    grid("dbg_Course").onSelectionChange([this] { dbg_Course_SelChange(); });

    // Whichever heading is clicked, the whole list is selected, so that one press of cmd_Add can
    // take every pupil shown.
    grid("dbg_Pupil").onHeadClick([this](int) {
        try {
            selectEveryRow(grid("dbg_Pupil"), m_pupils);
        } catch (const std::exception &e) {
            report(QStringLiteral("dbg_Pupil_headclick"), e);
        }
    });
    // The same for the register: cmd_Delete_Click then works on all of its rows, after one
    // question.
    grid("dbg_Register").onHeadClick([this](int) {
        try {
            selectEveryRow(grid("dbg_Register"), m_register);
        } catch (const std::exception &e) {
            report(QStringLiteral("dbg_Register_headclick"), e);
        }
    });

    // Error events: reported; the date control's and the date list's own
    // messages are suppressed, the others' shown.
    const struct
    {
        DataControl *data;
        const char *where;
    } controlErrors[] = {
        {&m_exams, "data_Exams_Error = "},
        {&m_pupils, "data_Pupils_Error = "},
        {&m_register, "data_Register_Error = "},
        {&m_dates, "data_Dates_Error = "},
    };
    for (const auto &source : controlErrors) {
        const QString where = QString::fromLatin1(source.where);
        const bool quiet = source.data == &m_dates;
        // With this as the context object, Qt drops the connection when the screen is destroyed,
        // so the handler cannot run after it. The number is appended to the source's name: error
        // 3021 in the activities is reported as "data_Exams_Error = 3021".
        QObject::connect(source.data, &DataControl::error, this, [where, quiet](int number, int &response) {
            Report_Error(300009, kUnexpected, MsgInformation, kModule, where + QString::number(number));
            if (quiet)
                response = DataErrContinue;
        });
    }
    const struct
    {
        const char *grid, *where;
    } gridErrors[] = {
        {"dbg_Exam", "dbg_Exam_Error = "},
        {"dbg_Pupil", "dbg_pupil_Error = "},
        {"dbg_Course", "dbg_Course_Error = "},
        {"dbg_Register", "dbg_register_Error = "},
    };
    for (const auto &list : gridErrors) {
        const QString where = QString::fromLatin1(list.where);
        // The response argument is left untouched, so the grid goes on to show its own message
        // after the report.
        grid(list.grid).onError([where](int number, int &) {
            Report_Error(300009, kUnexpected, MsgInformation, kModule, where + QString::number(number));
        });
    }
    grid("DBG_Dates").onError([](int number, int &response) {
        // A change that this screen refused has been explained already.
        if (number != kCancelledByAssociatedObject)
            Report_Error(300009, QStringLiteral("Unexpected error in dbg_dates. Error = ") + QString::number(number),
                         MsgInformation, kModule, QString());
        response = DataErrContinue;
    });
    grid("DBG_Dates").onBeforeColumnUpdate([this](int column, const QString &oldText, const QString &newText, bool &cancel) {
        dbg_Dates_BeforeColUpdate(column, oldText, newText, cancel);
    });
    grid("DBG_Dates").onBeforeDelete([this](bool &cancel) { dbg_Dates_BeforeDelete(cancel); });

    onClick("cmd_Add", [this] { cmd_Add_Click(); });
    onClick("cmd_Delete", [this] { cmd_Delete_Click(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

// The catch blocks of the handlers end here with their own name in where, so an exception becomes
// a reported message and does not travel on into the event code.
void frm_ExamRegister::report(const QString &where, const std::exception &error) const
{
    Report_Error(0, kUnexpected, MsgInformation, kModule, where, bx::pendingError(error));
}

// Asked of the button each time, so there is no second copy of the choice to keep in step. It
// decides which query Get_Register runs.
bool frm_ExamRegister::allPupils() const { return optionButton(QStringLiteral("opt_All"))->value(); }

// ---------------------------------------------------------------- loading

void frm_ExamRegister::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    for (const char *painted : {"frame_Pupils", "frame_status", "opt_All", "opt_Course"})
        control(QString::fromLatin1(painted))->setBackColour(Form_Back_Colour);
    status().setText(QString());
    // Only binds and opens the lists; selecting rows and loading the register wait for activate().
    Setup_Controls();
}

// Works through one table of settings, a line per list. An exception is reported and ends the
// loop, so the lists after the failing one stay unbound.
void frm_ExamRegister::Setup_Controls()
{
    try {
        using bx::engine::RecordsetType;
        namespace option = bx::engine::option;
        // The register opens on Results_id = 0 just to give its grid a recordset with which to
        // start; Get_Register replaces it once an activity and a date are known. The dates are the
        // one list that is not read-only, and they use a dynaset so that rows can be edited and
        // added.
        const struct
        {
            DataControl &data;
            const char *grid, *source;
            RecordsetType type;
            bool readOnly;
            int options;
        } lists[] = {
            {m_register, "dbg_Register", "Select Results_id from Exam_Results where Results_id = 0",
             RecordsetType::Snapshot, true, option::Consistent | option::SeeChanges},
            {m_pupils, "dbg_Pupil", "Qry_Select_Pupils", RecordsetType::Snapshot, true,
             option::Consistent | option::SeeChanges},
            {m_exams, "dbg_Exam", "Select * from Exams order by Exam_Type, Exam_Dance, Exam_Level",
             RecordsetType::Snapshot, true, option::Consistent | option::SeeChanges},
            {m_courses, "dbg_Course", "Qry_Order_Courses", RecordsetType::Dynaset, true,
             option::Consistent | option::SeeChanges},
            {m_dates, "DBG_Dates", "Select * from Activity_Titles order by ActT_Date Desc", RecordsetType::Dynaset,
             false, option::Consistent},
        };
        for (const auto &list : lists) {
            list.data.setDatabaseName(Database_Path);
            list.data.setRecordSource(QString::fromLatin1(list.source));
            list.data.setRecordsetType(list.type);
            list.data.setReadOnly(list.readOnly);
            list.data.setOptions(list.options);
            grid(list.grid).setDataControl(&list.data);
            // Must come last, because it opens the recordset with the source, type and options set
            // above.
            list.data.refresh();
        }
    } catch (const std::exception &e) {
        report(QStringLiteral("Setup_Controls"), e);
    }
}

void frm_ExamRegister::activate()
{
    optionButton(QStringLiteral("opt_All"))->setValue(true);
    // Called outright, so loading the pupils does not depend on setValue raising a click. The
    // pupils are there even if the checks below end the method early.
    opt_All_Click();
    if (m_exams.isEmpty()) {
        status().setText(QStringLiteral("There are NO Activities"));
        return;
    }
    if (m_dates.isEmpty()) {
        status().setText(QStringLiteral("There are NO Dates"));
        return;
    }
    // Both rows must be selected before Get_Register is called, since it answers a missing
    // selection with a message box.
    selectCurrentRow(grid("dbg_Exam"));
    selectCurrentRow(grid("DBG_Dates"));
    Get_Register();
}

// ---------------------------------------------------------------- the pupils

void frm_ExamRegister::opt_All_Click()
{
    DataGrid &courseList = grid("dbg_Course");
    courseList.setVisible(false);
    // Dropping the selection means that a course has to be chosen afresh after opt_Course is
    // clicked. The register is not reloaded here; activate() does that itself after its call.
    courseList.selectedBookmarks().clear();
    Get_Pupils(true);
}

void frm_ExamRegister::opt_Course_Click()
{
    grid("dbg_Course").setVisible(true);   // the pupils follow once a course is chosen
}

// Opens the new rows completely before handing them to the data control, so a query that fails
// leaves the pupils shown as they were.
void frm_ExamRegister::Get_Pupils(bool all)
{
    try {
        std::unique_ptr<bx::engine::Recordset> rows;
        QVariant course;
        if (all) {
            rows = Main_Database->queryDef(QStringLiteral("Qry_Select_Pupils"))
                       .openRecordset(bx::engine::RecordsetType::Snapshot);
        } else {
            // The one selected course, or else the current one.
            const DataGrid &courseList = grid("dbg_Course");
            // The selected row need not be the current record, so its course is read through its
            // bookmark.
            course = courseList.selectedBookmarks().count() == 1
                         ? valueAt(m_courses, courseList.selectedBookmarks().item(0), QStringLiteral("course_id"))
                         : m_courses.value(QStringLiteral("course_id"));
            bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Select_Pupil_on_Course"));
            query.setParameter(QStringLiteral("par_Course_id"), course);
            rows = query.openRecordset(bx::engine::RecordsetType::Snapshot);
        }
        // Remembers whose pupils are loaded, for dbg_Course_SelChange to compare with. 0 stands
        // for all pupils, so after a return to opt_All even the course loaded last counts as new.
        m_pupilsCourse = all ? 0 : course.toInt();
        // bof and eof hold together only when there are no rows, and then there is no last row to
        // move to. The empty recordset is still passed on, which clears the list.
        if (rows->eof() && rows->bof())
            status().setText(QStringLiteral("There are NO Pupils"));
        else
            rows->moveLast();
        m_pupils.setRecordset(std::move(rows));
    } catch (const std::exception &e) {
        report(QStringLiteral("Get_Pupils"), e);
    }
}

void frm_ExamRegister::dbg_Course_RowColChange()
{
    try {
        DataGrid &courseList = grid("dbg_Course");
        if (m_courses.isEmpty() || !courseList.hasCurrentRow())
            return;
        // Selected before the loading starts, because Get_Register takes the course from the
        // selection and stops with a message when there is none.
        courseList.selectedBookmarks().add(courseList.bookmark());
        Get_Pupils(false);
        Get_Register();
    } catch (const std::exception &e) {
        report(QStringLiteral("dbg_course_RowColChange"), e);
    }
}

void frm_ExamRegister::dbg_Course_SelChange()
{
    // A click on the course that is current already moves nothing, yet the
    // user has chosen it: its pupils and register are loaded as for a move.
    try {
        DataGrid &courseList = grid("dbg_Course");
        // The event is raised for deselecting too; only a selection that contains the current row
        // counts as a choice.
        if (m_courses.isEmpty() || !courseList.hasCurrentRow()
            || !courseList.selectedBookmarks().contains(courseList.bookmark()))
            return;
        // Once a move to course 5 has loaded its pupils, m_pupilsCourse is 5 and the selection
        // event for the same click returns here. After opt_All it is 0, so a click on course 5
        // goes on and loads it.
        if (m_courses.value(QStringLiteral("course_id")).toInt() == m_pupilsCourse)
            return;   // a row change has loaded them already
        Get_Pupils(false);
        Get_Register();
    } catch (const std::exception &e) {
        report(QStringLiteral("dbg_course_RowColChange"), e);
    }
}

// ---------------------------------------------------------------- the register

void frm_ExamRegister::Get_Register()
{
    try {
        // With no activities or no dates there is nothing the user could select, so the method
        // leaves without a message. The boxes below are for lists that have rows but no selection.
        if (m_exams.isEmpty())
            return;
        if (grid("dbg_Exam").selectedBookmarks().count() == 0) {
            showBox(QStringLiteral("Please select an exam, show or outing"), MsgOk);
            return;
        }
        if (m_dates.isEmpty())
            return;
        if (grid("DBG_Dates").selectedBookmarks().count() == 0 || !m_dates.hasCurrentRecord()) {
            showBox(QStringLiteral("Please select a date"), MsgOk);
            return;
        }
        // From here on every way out has to switch the hourglass off again: the missing course,
        // the normal end and the catch block each do so.
        setHourglass(true);
        // Activity and date come from the current records; the selections were only tested for
        // being there. With several activities selected, the register shows the current one.
        const QVariant activity = m_exams.value(QStringLiteral("exam_id"));
        const QVariant date = m_dates.value(QStringLiteral("ActT_Date"));
        // The two stored queries share the activity and date parameters. The one for a course
        // needs par_Course_id as well, which is set only in that case.
        bx::engine::QueryDef query = Main_Database->queryDef(allPupils() ? QStringLiteral("Qry_Select_All_Pupil_doing_Exam")
                                                                        : QStringLiteral("Qry_Select_Course_Pupil_doing_Exam"));
        query.setParameter(QStringLiteral("par_Exam_id"), activity);
        query.setParameter(QStringLiteral("par_DAte"), date);
        if (!allPupils()) {
            const DataGrid &courseList = grid("dbg_Course");
            if (courseList.selectedBookmarks().count() == 0) {
                showBox(QStringLiteral("Please select a course"), MsgOk);
                setHourglass(false);
                return;
            }
            query.setParameter(QStringLiteral("par_Course_id"),
                               valueAt(m_courses, courseList.selectedBookmarks().item(0), QStringLiteral("course_id")));
        }
        // Emptied before the query runs, so a failure does not leave the old count standing as if
        // it belonged to the new choice.
        textBox(QStringLiteral("txt_Num_Records"))->setText(QString());
        m_register.setRecordset(query.openRecordset(bx::engine::RecordsetType::Snapshot));
        textBox(QStringLiteral("txt_Num_Records"))->setText(QString::number(m_register.recordCount()));
        setHourglass(false);
    } catch (const std::exception &e) {
        // Switched off before the error is reported, so that the message does not appear under an
        // hourglass.
        setHourglass(false);
        report(QStringLiteral("Get_Register"), e);
    }
}

// Adds every selected pupil to every selected activity on one date: 2 activities and 3 pupils make
// 6 inserts. When no activity or no pupil is selected, the current row is taken. A date has no
// such fallback and must have been selected.
void frm_ExamRegister::cmd_Add_Click()
{
    try {
        status().setText(QString());
        DataGrid &activityList = grid("dbg_Exam");
        DataGrid &pupilList = grid("dbg_Pupil");
        DataGrid &dateList = grid("DBG_Dates");
        if (activityList.selectedBookmarks().count() == 0) {
            if (!m_exams.hasCurrentRecord()) {
                showBox(QStringLiteral("There are no Activities to add"), MsgOk);
                return;
            }
            selectCurrentRow(activityList);
        }
        if (pupilList.selectedBookmarks().count() == 0) {
            if (!m_pupils.hasCurrentRecord()) {
                showBox(QStringLiteral("There are no pupils to add"), MsgOk);
                return;
            }
            selectCurrentRow(pupilList);
        }
        if (dateList.selectedBookmarks().count() == 0 || !m_dates.hasCurrentRecord()) {
            showBox(QStringLiteral("Please enter a date"), MsgOk);
            dateList.setFocus();
            return;
        }
        // Read once before the loops, so all entries of one press get the same date.
        const QDateTime date = m_dates.value(QStringLiteral("ActT_Date")).toDateTime();

        Outcome outcome;
        {
            // The loops move the lists themselves: their row-change handling is held off.
            const DataGrid::RowChangeGuard quietActivities(activityList);
            // Without the guards, each setBookmark below could set off the row-change handlers,
            // and for the activities that means a reload of the register at every step. They end
            // with this block, before Get_Register is called.
            const DataGrid::RowChangeGuard quietPupils(pupilList);
            // Collected once, up front: the same pupils are needed for each activity, and the loop
            // moves the list while it works.
            const QList<QByteArray> chosenPupils = selectedRows(pupilList);
            for (const QByteArray &activity : selectedRows(activityList)) {
                m_exams.setBookmark(activity);
                const qint32 activityId = m_exams.value(QStringLiteral("exam_id")).toInt();
                for (const QByteArray &pupil : chosenPupils) {
                    m_pupils.setBookmark(pupil);
                    const qint32 pupilId = m_pupils.value(QStringLiteral("PID")).toInt();
                    // A refused insert does not stop the loop. It is noted under the pupil's name,
                    // and the remaining pairs are still tried.
                    const bool added = DB_Insert_Pupil_Into_Activity(activityId, pupilId, date) == bx::kTrue16;
                    outcome.add(added, m_pupils.value(QStringLiteral("DisplayName")).toString());
                    // Only a pupil whose insert went through is noted as changed.
                    if (added)
                        Glob_Add_Changed_Pupil(pupilId);
                }
            }
        }
        // Failures take precedence: with 5 pupils added and 1 refused, the message names the
        // refused one and does not mention the others. If both texts are empty, the loops found
        // nothing to add.
        if (!outcome.failed.isEmpty())
            status().setText(QStringLiteral("The following could NOT be added") + outcome.failed);
        else if (!outcome.done.isEmpty())
            status().setText(QStringLiteral("Pupils successfully added to Register"));
        else
            status().setText(QStringLiteral("No-one added"));
        Get_Register();
    } catch (const std::exception &e) {
        report(QStringLiteral("cmd_add_click"), e);
    }
}

// Takes activity, pupil and date from each register row itself, not from the activity and date
// lists, so an entry is removed by its own values whatever those lists point to.
void frm_ExamRegister::cmd_Delete_Click()
{
    try {
        status().setText(QString());
        DataGrid &registerList = grid("dbg_Register");
        if (registerList.selectedBookmarks().count() == 0) {
            if (!m_register.hasCurrentRecord() || !registerList.hasCurrentRow()) {
                showBox(QStringLiteral("There are no pupils in the Register to delete"), MsgOk);
                return;
            }
            selectCurrentRow(registerList);
        }
        // Any answer but yes leaves the register unchanged. The question comes after the fallback
        // above, so there is a row selected by the time it is asked.
        if (showBox(QStringLiteral("Do you really want to remove the pupil(s) from the register?"), MsgYesNo) != ReplyYes)
            return;
        Outcome outcome;
        {
            const DataGrid::RowChangeGuard quiet(registerList);
            // Get_Register filled the register with a snapshot, which does not follow the deletes,
            // so the bookmarks collected here stay good until the reload at the end.
            for (const QByteArray &row : selectedRows(registerList)) {
                m_register.setBookmark(row);
                const qint32 pupilId = m_register.value(QStringLiteral("PID")).toInt();
                const bool deleted = DB_Delete_Pupil_From_Activity(m_register.value(QStringLiteral("exam_id")).toInt(),
                                                                   pupilId,
                                                                   m_register.value(QStringLiteral("EDate")).toDateTime())
                                     == bx::kTrue16;
                outcome.add(deleted, m_register.value(QStringLiteral("DisplayName")).toString());
                if (deleted)
                    Glob_Add_Changed_Pupil(pupilId);
            }
        }
        status().setText(outcome.failed.isEmpty() ? QStringLiteral("Pupils successfully deleted from Register")
                                                   : QStringLiteral("The following could NOT be deleted") + outcome.failed);
        // Needed to make the deleted rows disappear and to bring the count up to date, since the
        // loop changes the database and not the rows shown.
        Get_Register();
    } catch (const std::exception &e) {
        report(QStringLiteral("cmd_delete_click"), e);
    }
}

// ---------------------------------------------------------------- the date list

void frm_ExamRegister::dbg_Dates_BeforeColUpdate(int column, const QString &oldText, const QString &newText,
                                                 bool &cancel)
{
    if (column != kDateColumn)
        return;   // titles change freely
    const std::optional<double> newDate = dateOf(newText);
    // A date once stored is fixed, while a blank one, as in a new row, may be filled in. The
    // parsed values are compared and not the texts, so typing the same day in another form passes.
    // Unreadable text over a stored date gives an empty result, which differs, and is refused
    // here.
    if (!bx::trimBlanks(oldText).isEmpty() && newDate != dateOf(oldText)) {
        showBox(QStringLiteral("You cannot change the dates"), MsgOk);
        cancel = true;
        return;
    }
    // Reached mainly by a new row, whose old text is blank: it must get a date that can be read.
    if (!newDate) {
        showBox(QStringLiteral("Please enter a valid date"), MsgOk);
        cancel = true;
    }
}

// Refuses to delete a date that results still refer to. Without a current record, or with an empty
// date, the deletion is cancelled without a message.
void frm_ExamRegister::dbg_Dates_BeforeDelete(bool &cancel)
{
    try {
        const QVariant date = m_dates.hasCurrentRecord() ? m_dates.value(QStringLiteral("ActT_Date")) : QVariant();
        if (date.isNull() || bx::trimBlanks(date.toString()).isEmpty()) {
            cancel = true;
            return;
        }
        // The uses of each date, and this date found by a typed find: the date
        // is compared as a value, never written into the statement.
        const auto uses = Main_Database->openRecordset(
            QStringLiteral("SELECT Results_Date, Count(*) AS numUses FROM Exam_Results GROUP BY Results_Date;"),
            bx::engine::RecordsetType::Snapshot, bx::engine::option::ReadOnly);
        // The query has one row per date in use. A date with 3 results is found with numUses 3 and
        // the deletion is refused; an unused date has no row, noMatch() is true and cancel stays
        // as it was.
        uses->findFirst(QStringLiteral("Results_Date"), date);
        if (!uses->noMatch() && uses->value(QStringLiteral("numUses")).toInt() > 0) {
            showBox(QStringLiteral("This date is used in the results so cannot be deleted"), MsgOk);
            cancel = true;
        }
        uses->close();
    } catch (const std::exception &e) {
        cancel = true;   // a date whose use could not be checked stays
        report(QStringLiteral("dbg_Dates_BeforeDelete"), e);
    }
}

// ---------------------------------------------------------------- leaving

void frm_ExamRegister::mnu_Exit_Click()
{
    // A date row typed and not yet stored is stored as leaving it would
    // store it; when that is refused (and reported) the screen stays open.
    DataGrid &dateList = grid("DBG_Dates");
    if (dateList.rowPending()) {
        // Taking the focus away from the grid is what makes it store the row, through the same
        // checks as any other edit. The events have to be processed before rowPending() can tell
        // whether that worked.
        button(QStringLiteral("cmd_Add"))->setFocus();
        QCoreApplication::processEvents();
        if (dateList.rowPending())
            return;
    }
    Screens::unload(*this);
}

// Leaves the cancel argument alone, so unloading is not refused here. Keeping the screen open for
// a pending date row is up to mnu_Exit_Click, before it calls unload.
void frm_ExamRegister::queryUnload(bool &, UnloadMode)
{
    for (DataControl *list : {&m_courses, &m_exams, &m_pupils, &m_register})
        closeList(*list, kModule, true);
}
