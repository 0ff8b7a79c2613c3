/*
 * Puts chosen pupils on chosen courses and takes them off again, through three grids that each
 * show a snapshot held by a data control. Moving to a course row loads that course's register. The
 * add and delete buttons copy the selected bookmarks, step the data control to each one and call
 * the database operation for that row. A success is passed on as a changed pupil, and the register
 * is read again afterwards, because a snapshot does not show later changes. m_loadedCourse
 * remembers whose register is loaded, so that a selection change need not load it twice.
 */
#include "activities/registers/RegisterScreen.h"

#include "activities/registers/RegisterLists.h"
#include "database/operations/DataOperations.h"
#include "engine/Database.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/RecordPattern.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/Selection.h"

using namespace bx::forms;
using namespace bx::registers;
using bx::showBox;

namespace {

const ScreenSpec kScreen{.name = "frm_Register", .caption = "Register of Pupils attending Courses", .left = 1200,
                         .top = 900, .width = 9600, .height = 7380, .controlBox = false, .maxButton = false};

const GridColumn kPupilColumns[] = {{.caption = "Name", .field = "DisplayName", .width = 3900}};
const GridColumn kCourseColumns[] = {
    {.caption = "Title", .field = "Course_Title", .width = 3000},
    {.caption = "Description", .field = "Description", .width = 5700},
};
// Pid and Cid are hidden from the user but must stay in the register's query: cmd_Delete_Click
// reads them to know whom to take off which course, and onLoadedRegister compares them.
const GridColumn kRegisterColumns[] = {
    {.caption = "First Name", .field = "FirstName", .width = 1400},
    {.caption = "Family Name", .field = "FamilyName", .width = 1500},
    {.caption = "Surname", .field = "Surname", .width = 1400},
    {.caption = "pid", .field = "Pid", .visible = false},
    {.caption = "Cid", .field = "Cid", .visible = false},
};

const ControlSpec kControls[] = {
    {.kind = Kind::DataGrid, .name = "dbg_Course", .caption = "Course List", .left = 120, .top = 120, .width = 9360,
     .height = 1800, .tabIndex = 0, .columns = kCourseColumns},
    {.kind = Kind::DataGrid, .name = "dbg_Pupil", .caption = "Pupil List", .left = 120, .top = 2040, .width = 4560,
     .height = 3480, .tabIndex = 1, .columns = kPupilColumns},
    {.kind = Kind::DataGrid, .name = "dbg_Register", .caption = "Register", .left = 4800, .top = 2040, .width = 4680,
     .height = 3480, .tabIndex = 2, .columns = kRegisterColumns},
    {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add", .left = 120, .top = 5640, .width = 1350,
     .height = 420, .tabIndex = 3},
    {.kind = Kind::CommandButton, .name = "cmd_Delete", .caption = "&Delete", .left = 4800, .top = 5640, .width = 1350,
     .height = 420, .tabIndex = 4},
    {.kind = Kind::Label, .name = "lbl_Num_Records", .caption = "Pupils in Register", .left = 6480, .top = 5730,
     .width = 1860, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Num_Records", .left = 8460, .top = 5670, .width = 1020, .height = 315,
     .tabStop = false, .locked = true},
    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 6180,
     .width = 9360, .height = 780},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 9120, .height = 315,
     .container = "frame_status", .tabStop = false, .locked = true},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

const QString kModule = QStringLiteral("fregstr");
const QString kUnexpected = QStringLiteral("Unexpected error ");
constexpr qint32 kHelpContext = 1280;

} // namespace

// Only builds the controls and wires their handlers; the lists get their sources later, when load
// calls Setup_Controls.
frm_Register::frm_Register()
    : Screen(kScreen, kControls, kMenus),
      m_register(QStringLiteral("data_Register"), QStringLiteral("Register")),
      m_pupils(QStringLiteral("data_Pupils"), QStringLiteral("Pupils")),
      m_courses(QStringLiteral("data_Courses"), QStringLiteral("Courses"))
{
    courseGrid().onRowChange([this](const QByteArray &) { dbg_Course_RowColChange(); });
    courseGrid().onSelectionChange([this] { dbg_Course_SelChange(); });
    // A head click on the course list does nothing.

    // A row moved to in the pupil list or the register joins its selection.
    const struct
    {
        // The pupil list and the register behave alike, so one table drives both; the texts are
        // the places named in their error reports.
        DataGrid &grid;
        DataControl &data;
        const char *rowChangeWhere, *headClickWhere, *errorWhere;
    } lists[] = {
        {pupilGrid(), m_pupils, "dbg_pupil_RowColChange", "dbg_Pupil_headclick", "dbg_pupil_Error = "},
        {registerGrid(), m_register, "dbg_register_RowColChange", "dbg_Register_headclick", "dbg_register_Error = "},
    };
    for (const auto &list : lists) {
        // The handlers outlive this constructor but the table does not, so they take their own
        // pointers and strings. Capturing list by reference would leave them reading an array that
        // is gone.
        DataGrid *grid = &list.grid;
        DataControl *data = &list.data;
        const QString rowChangeWhere = QString::fromLatin1(list.rowChangeWhere);
        const QString headClickWhere = QString::fromLatin1(list.headClickWhere);
        grid->onRowChange([this, grid, rowChangeWhere](const QByteArray &) {
            try {
                selectCurrentRow(*grid);
            } catch (const std::exception &e) {
                if (bx::pendingError(e).number != 91)   // nothing to select: passed over
                    report(rowChangeWhere, e);
            }
        });
        // The column number is ignored: a click on any heading selects all the rows.
        grid->onHeadClick([this, grid, data, headClickWhere](int) {
            try {
                selectEveryRow(*grid, *data);
            } catch (const std::exception &e) {
                report(headClickWhere, e);
            }
        });
        const QString errorWhere = QString::fromLatin1(list.errorWhere);
        grid->onError([errorWhere](int number, int &) {
            Report_Error(300009, kUnexpected, MsgInformation, kModule, errorWhere + QString::number(number));
        });
    }
    courseGrid().onError([](int number, int &) {
        Report_Error(300009, kUnexpected, MsgInformation, kModule, QStringLiteral("dbg_Course_Error = ") + QString::number(number));
    });

    onClick("cmd_Add", [this] { cmd_Add_Click(); });
    onClick("cmd_Delete", [this] { cmd_Delete_Click(); });
    onClick("mnu_Exit", [this] { Screens::unload(*this); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

// The number and description are drawn from the exception itself; the caller supplies the place
// where it was caught.
void frm_Register::report(const QString &where, const std::exception &error) const
{
    Report_Error(0, kUnexpected, MsgInformation, kModule, where, bx::pendingError(error));
}

// ---------------------------------------------------------------- loading

void frm_Register::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    frame(QStringLiteral("frame_status"))->setBackColour(Form_Back_Colour);
    status().setText(QString());
    Setup_Controls();
}

// One try covers the whole loop, so when a list fails, the lists after it are not set up either.
// The failure is reported once and goes no further.
void frm_Register::Setup_Controls()
{
    try {
        // The register first, on a source that matches no row: it starts empty.
        const struct
        {
            DataControl &data;
            DataGrid &grid;
            const char *source;
        } lists[] = {
            {m_register, registerGrid(), "Select Register_id from Register_Courses Where Register_id= 0"},
            {m_pupils, pupilGrid(), "Qry_Select_Pupils"},
            {m_courses, courseGrid(), "Select * from Courses order by Course_Title"},
        };
        for (const auto &list : lists) {
            // Source, type and read-only state are set, and the grid is joined, before refresh
            // opens the source with those settings.
            list.data.setDatabaseName(Database_Path);
            list.data.setRecordSource(QString::fromLatin1(list.source));
            list.data.setRecordsetType(bx::engine::RecordsetType::Snapshot);
            list.data.setReadOnly(true);
            list.grid.setDataControl(&list.data);
            list.data.refresh();
        }
    } catch (const std::exception &e) {
        report(QStringLiteral("Setup_Controls"), e);
    }
}

// Runs the stored query for one course and swaps its result into m_register. The course list is
// not moved, so callers can use this while they stand on a course row; the title serves the
// caption only.
void frm_Register::Get_Register(qint32 courseId, const QString &courseTitle)
{
    setHourglass(true);
    try {
        // Caption and count are reset before the query runs. If it fails, the screen shows a plain
        // "Register" and no number, not the new course's name above the old rows.
        registerGrid().setCaption(QStringLiteral("Register"));
        textBox(QStringLiteral("txt_Num_Records"))->setText(QString());
        bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Select_Pupil_on_Course"));
        query.setParameter(QStringLiteral("par_Course_id"), courseId);
        m_register.setRecordset(query.openRecordset(bx::engine::RecordsetType::Snapshot, bx::engine::option::ReadOnly));
        // Set after the new recordset is in place. A load that fails earlier leaves the previous
        // course here, so dbg_Course_SelChange still sees a difference and tries again.
        m_loadedCourse = courseId;
        registerGrid().setCaption(QStringLiteral("Register for ") + courseTitle);
        textBox(QStringLiteral("txt_Num_Records"))->setText(QString::number(m_register.recordCount()));
    } catch (const std::exception &e) {
        // Both ways out must switch the hourglass off; here it happens before the error is
        // reported.
        setHourglass(false);
        report(QStringLiteral("Get_Register"), e);
        return;
    }
    setHourglass(false);
}

// ---------------------------------------------------------------- the course list

void frm_Register::dbg_Course_RowColChange()
{
    try {
        if (m_courses.isEmpty() || !courseGrid().hasCurrentRow())
            return;
        // The row moved to also joins the selection, because cmd_Add_Click works on the selected
        // courses and not on the current one.
        courseGrid().selectedBookmarks().add(courseGrid().bookmark());
        Get_Register(m_courses.value(QStringLiteral("course_id")).toInt(),
                     m_courses.value(QStringLiteral("Course_Title")).toString());
    } catch (const std::exception &e) {
        report(QStringLiteral("dbg_course_RowColChange"), e);
    }
}

void frm_Register::dbg_Course_SelChange()
{
    // Acts when the register shown is not that of the course list's current
    // row (a row change has loaded it already otherwise).
    try {
        if (m_courses.isEmpty() || !courseGrid().hasCurrentRow())
            return;
        // The data control is put on the grid's current row first, so that the id and title read
        // below belong to that row.
        m_courses.setBookmark(courseGrid().bookmark());
        const qint32 course = m_courses.value(QStringLiteral("course_id")).toInt();
        // With course 7 loaded, a selection change that leaves the grid on course 7 does nothing;
        // one that finds it on course 9 loads the register of course 9.
        if (course != m_loadedCourse)
            Get_Register(course, m_courses.value(QStringLiteral("Course_Title")).toString());
    } catch (const std::exception &e) {
        report(QStringLiteral("dbg_course_SelChange"), e);
    }
}

// Both ids must match, so a register loaded for another course cannot give a false hit. With
// course 4 loaded and pupil 12 on it, the pair 12 and 4 is found, but 12 and 5 is not.
bool frm_Register::onLoadedRegister(qint32 pupilId, qint32 courseId) const
{
    if (m_loadedCourse == 0 || m_register.isEmpty())
        return false;
    // The search walks a clone, which leaves the register's own current row where it is.
    const auto rows = m_register.clone();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        if (rows->value(QStringLiteral("Pid")).toInt() == pupilId && rows->value(QStringLiteral("Cid")).toInt() == courseId)
            return true;
    return false;
}

// ---------------------------------------------------------------- the buttons

void frm_Register::cmd_Add_Click()
{
    try {
        // The message of the previous action goes first, so it cannot be taken for the result of
        // this one.
        status().setText(QString());
        if (courseGrid().selectedBookmarks().count() == 0) {
            showBox(QStringLiteral("Please select a course"), MsgOk);
            return;
        }
        if (pupilGrid().selectedBookmarks().count() == 0) {
            showBox(QStringLiteral("Please select at least one pupil"), MsgOk);
            return;
        }
        Outcome outcome;
        const QList<QByteArray> chosenCourses = selectedRows(courseGrid());
        const QList<QByteArray> chosenPupils = selectedRows(pupilGrid());
        // The loops move the lists themselves: their row-change handling is held off.
        const DataGrid::RowChangeGuard quietCourses(courseGrid());
        // Both guards last until the try block ends. Without them a setBookmark in the loops could
        // set off dbg_Course_RowColChange or the pupil list's handler, which load registers and
        // add rows to the selections.
        const DataGrid::RowChangeGuard quietPupils(pupilGrid());
        // Every chosen pupil is tried on every chosen course: 2 courses and 3 pupils make at most
        // 6 inserts, fewer when some are already on the loaded register.
        for (const QByteArray &course : chosenCourses) {
            m_courses.setBookmark(course);
            const qint32 courseId = m_courses.value(QStringLiteral("course_id")).toInt();
            const QString title = m_courses.value(QStringLiteral("Course_Title")).toString();
            for (const QByteArray &pupil : chosenPupils) {
                m_pupils.setBookmark(pupil);
                const qint32 pupilId = m_pupils.value(QStringLiteral("Pid")).toInt();
                const QString name = m_pupils.value(QStringLiteral("DisplayName")).toString();
                if (onLoadedRegister(pupilId, courseId))
                    continue;   // already on it: passed over in silence
                // A refused insert comes back as a value other than kTrue16, so the loop carries
                // on with the next pupil and the name joins the failed ones.
                const bool added = DB_Insert_Pupil_On_Course(courseId, pupilId, name) == bx::kTrue16;
                outcome.add(added, name);
                if (added)
                    Glob_Add_Changed_Pupil(pupilId);
                // The later pupils of this course are tested against its register.
                Get_Register(courseId, title);
            }
        }
        // Names were stored with a leading ", ", so two failures read "The following could NOT be
        // added, Ann, Ben". One failure is enough to hide the success message. "No-one added" is
        // left for the case where each pair was passed over as already registered.
        if (!outcome.failed.isEmpty())
            status().setText(QStringLiteral("The following could NOT be added") + outcome.failed);
        else if (!outcome.done.isEmpty())
            status().setText(QStringLiteral("Pupils successfully added to Course Register"));
        else
            status().setText(QStringLiteral("No-one added"));
    } catch (const std::exception &e) {
        report(QStringLiteral("cmd_add_click"), e);
    }
}

void frm_Register::cmd_Delete_Click()
{
    try {
        status().setText(QString());
        if (registerGrid().selectedBookmarks().count() == 0) {
            showBox(QStringLiteral("Please select a pupil in the Register"), MsgOk);
            return;
        }
        if (showBox(QStringLiteral("Do you really want to remove the pupil(s) from the register?"), MsgYesNo) != ReplyYes)
            return;
        Outcome outcome;
        {
            // The guard has a block of its own so that it ends before the register is reloaded
            // below; row changes from then on are handled as usual.
            const DataGrid::RowChangeGuard quiet(registerGrid());
            // The register is not reloaded inside this loop: the bookmarks belong to the present
            // snapshot, and replacing it halfway would leave the remaining ones without their
            // rows.
            for (const QByteArray &row : selectedRows(registerGrid())) {
                m_register.setBookmark(row);
                const qint32 pupilId = m_register.value(QStringLiteral("Pid")).toInt();
                const bool deleted =
                    DB_Delete_Pupil_From_Course(m_register.value(QStringLiteral("Cid")).toInt(), pupilId) == bx::kTrue16;
                outcome.add(deleted, m_register.value(QStringLiteral("FirstName")).toString());
                if (deleted)
                    Glob_Add_Changed_Pupil(pupilId);
            }
        }
        status().setText(outcome.failed.isEmpty() ? QStringLiteral("Pupils successfully deleted from the Register")
                                                   : QStringLiteral("The following could NOT be deleted") + outcome.failed);
        // The deleted rows are still in the old snapshot, so the register is read again, for the
        // course list's current record if it has one.
        if (m_courses.hasCurrentRecord())
            Get_Register(m_courses.value(QStringLiteral("course_id")).toInt(),
                         m_courses.value(QStringLiteral("Course_Title")).toString());
    } catch (const std::exception &e) {
        report(QStringLiteral("cmd_delete_click"), e);
    }
}

// ---------------------------------------------------------------- closing

void frm_Register::queryUnload(bool &, UnloadMode)
{
    // Error 91 is not passed over here, so it is logged like other failures. closeList catches the
    // error itself, so a list that fails to close does not keep the next from being closed. The
    // cancel argument is left alone: this screen never refuses to close.
    for (DataControl *list : {&m_pupils, &m_courses, &m_register})
        closeList(*list, kModule, false);
}
