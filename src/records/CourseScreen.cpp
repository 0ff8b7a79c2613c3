/*
 * Shows, edits and stores courses one at a time: the tables describe the controls and columns to
 * RecordScreen, and the overrides handle the fields that plain binding does not cover. showStored
 * puts a stored course into the start time, the day list and the teacher box; a later change there
 * raises a flag, and when a list is left, leaveField has takeChoice copy the choice into a hidden
 * box. Validate_Data must succeed before storeUnboundValues runs, which unwraps conversions
 * without testing them again. The changed flags and m_showing are the state these steps share.
 */
#include "records/CourseScreen.h"

#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/sql/Conversions.h"
#include "engine/sql/DateText.h"
#include "engine/sql/Values.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/RecordPattern.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScopedValueRollback>
#include <cmath>
#include <iterator>
#include <optional>

using namespace bx::forms;
using namespace bx::records;

namespace {

const ScreenSpec kScreen{.name = "frm_Courses", .caption = "Courses", .left = 1200, .top = 900, .width = 9120,
                         .height = 6960, .controlBox = false, .maxButton = false};

// A control with a container is placed relative to it: txt_Status has top 330 inside frame_status,
// which itself starts at 5970. The names are the keys of the field tables and of the lookups
// further down, so a renamed control must be renamed there too. Tab index 11 puts lst_Day between
// the duration and the price, the same order as in kFields, although it stands in the right-hand
// column.
const ControlSpec kControls[] = {
    {.kind = Kind::Frame, .name = "frame_Navigation", .left = 120, .top = 60, .width = 5520, .height = 1155},
    {.kind = Kind::ComboBox, .name = "cmb_Names", .left = 120, .top = 270, .width = 5280, .height = 315,
     .container = "frame_Navigation", .tabIndex = 0, .style = DropDownList},
    {.kind = Kind::CommandButton, .name = "cmd_First", .caption = "&First", .left = 120, .top = 705, .width = 1215,
     .height = 345, .container = "frame_Navigation", .tabIndex = 1},
    {.kind = Kind::CommandButton, .name = "cmd_Prev", .caption = "&Previous", .left = 1475, .top = 705, .width = 1215,
     .height = 345, .container = "frame_Navigation", .tabIndex = 2},
    {.kind = Kind::CommandButton, .name = "cmd_Next", .caption = "&Next", .left = 2830, .top = 705, .width = 1215,
     .height = 345, .container = "frame_Navigation", .tabIndex = 3},
    {.kind = Kind::CommandButton, .name = "cmd_Last", .caption = "&Last", .left = 4185, .top = 705, .width = 1215,
     .height = 345, .container = "frame_Navigation", .tabIndex = 4},
    {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add New", .left = 6000, .top = 240, .width = 1350,
     .height = 420, .tabIndex = 5},
    {.kind = Kind::CommandButton, .name = "cmd_Delete", .caption = "&Delete", .left = 7560, .top = 240, .width = 1350,
     .height = 420, .tabIndex = 6},

    {.kind = Kind::Label, .name = "lbl_Course_Title", .caption = "Title :", .left = 120, .top = 1440, .width = 1560,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Course_Title", .left = 1740, .top = 1380, .width = 3900, .height = 315,
     .tabIndex = 7, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Description", .caption = "Description :", .left = 120, .top = 1845,
     .width = 1560, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Description", .left = 1740, .top = 1785, .width = 3900, .height = 315,
     .tabIndex = 8, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Start_Time", .caption = "Start Time :", .left = 120, .top = 2250,
     .width = 1560, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Start_Time", .left = 1740, .top = 2190, .width = 1200, .height = 315,
     .tabIndex = 9, .maxLength = 12},
    {.kind = Kind::Label, .name = "lbl_Duration", .caption = "Duration :", .left = 120, .top = 2655, .width = 1560,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Duration", .left = 1740, .top = 2595, .width = 700, .height = 315,
     .tabIndex = 10, .maxLength = 4},
    {.kind = Kind::Label, .name = "lbl_Minutes", .caption = "in minutes", .left = 2520, .top = 2655, .width = 1200,
     .height = 255},
    {.kind = Kind::Label, .name = "lbl_Price", .caption = "Price per lesson :", .left = 120, .top = 3060,
     .width = 1560, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Price", .left = 1740, .top = 3000, .width = 1200, .height = 315,
     .tabIndex = 12, .maxLength = 7},
    {.kind = Kind::Label, .name = "lbl_Teacher", .caption = "Teacher :", .left = 120, .top = 3465, .width = 1560,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::ComboBox, .name = "cmb_Teachers", .left = 1740, .top = 3405, .width = 3900, .height = 315,
     .tabIndex = 13, .style = DropDownList},
    {.kind = Kind::Label, .name = "lbl_Altn_Costing", .caption = "Alternative Costing :", .left = 120, .top = 3870,
     .width = 1560, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Altn_Costing", .left = 1740, .top = 3810, .width = 3900, .height = 315,
     .tabIndex = 14, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Location", .caption = "Location :", .left = 120, .top = 4275, .width = 1560,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Location", .left = 1740, .top = 4215, .width = 3900, .height = 315,
     .tabIndex = 15, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Notes", .caption = "Notes :", .left = 120, .top = 4680, .width = 1560,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Notes", .left = 1740, .top = 4620, .width = 3900, .height = 315,
     .tabIndex = 16, .maxLength = 255},

    {.kind = Kind::Label, .name = "lbl_Day", .caption = "Day of Week :", .left = 6000, .top = 1425, .width = 2910,
     .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Day", .left = 6000, .top = 1740, .width = 2910, .height = 1680,
     .tabIndex = 11},
    {.kind = Kind::CheckBox, .name = "chk_Cancelled", .caption = "Course Cancelled", .left = 6000, .top = 3810,
     .width = 2910, .height = 315, .tabIndex = 17},
    {.kind = Kind::CheckBox, .name = "chk_Suppressed", .caption = "Suppress Invoicing", .left = 6000, .top = 4215,
     .width = 2910, .height = 315, .tabIndex = 18},

    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 5970,
     .width = 5520, .height = 780},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 5280, .height = 315,
     .container = "frame_status", .tabStop = false, .locked = true},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 6000, .top = 6150, .width = 1350,
     .height = 420, .tabIndex = 19},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 7560, .top = 6150, .width = 1350,
     .height = 420, .tabIndex = 20},

    {.kind = Kind::TextBox, .name = "txt_Day", .left = 6000, .top = 5025, .width = 1215, .height = 315,
     .visible = false, .tabStop = false, .maxLength = 255},
    {.kind = Kind::TextBox, .name = "txt_Teacher_id", .left = 7320, .top = 5025, .width = 1215, .height = 315,
     .visible = false, .tabStop = false, .maxLength = 255},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The fields in screen order. The screen shows and stores the start time
// itself (its own form, and the time converted), and the two lists through
// the hidden boxes.
const RecordField kFields[] = {
    {"txt_Course_Title", "Course_Title"},
    {"txt_Description", "Description"},
    {"txt_Start_Time"},
    {"txt_Duration", "Lesson_Duration"},
    {"lst_Day"},
    {"txt_Price", "Course_LessonPrice"},
    {"cmb_Teachers"},
    {"txt_Altn_Costing", "Course_Type"},
    {"txt_Location", "Course_Location"},
    {"txt_Notes", "Course_Notes"},
    {"chk_Cancelled", "Course_Cancelled"},
    {"chk_Suppressed", "Course_Suppressed"},
};

// These boxes link the two lists to their columns: choosing Tuesday puts 3 in txt_Day, which
// belongs to Day_of_Week. The entries of kFields without a column are the ones whose changes this
// class tracks itself, in fieldChanged.
const RecordField kHiddenFields[] = {
    {"txt_Day", "Day_of_Week"},
    {"txt_Teacher_id", "Course_Teacher_id"},
};

// The texts, names and rules in which this screen differs from other users of RecordScreen.
// repositionWhere and repositionModuleCode also label the errors that showStored reports.
const RecordScreenValues kValues{
    .dataControl = "data_Courses",
    .dataCaption = "Courses",
    .recordSource = "Qry_Order_Courses",
    .idColumn = "Course_id",
    .nameColumn = "Course_Title",
    .nameBox = "txt_Course_Title",
    .firstField = "txt_Course_Title",
    .listsUnnamedRows = true,
    .choosingWhileEditing = "There are outstanding changes.",
    .listOutOfDate = "Unexpected error - titles are out of date",
    .selectedNotFound = "Unexpected error - selected title could not be found",
    .chooseLine = "Choose a Course Title to edit, or ",
    .addingText = "Adding a new Course",
    .uniqueKeyMessage = "The Course Title must be unique",
    .notFoundAfterUpdate = "Could not find the Course that has just been updated!",
    .deletionRule = Deletion_Rule::Course,
    .refusedDeletion = "Deletion abandoned",
    .errorEventMessage = "Error accessing Course Control ",
    .repositionWhere = "data_Courses_Reposition",
    .moduleCode = "fCourse",
    .listModuleCode = "fcourses",
    .repositionModuleCode = "fcourse",
    .helpContext = 1210,
    .closeAfterExitFailure = true,
};

// The day list: an entry's position is its day number (1 Sunday to 7 Saturday).
const char *const kDays[] = {"Unknown", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// A stored 0 can be shown in the list, but Validate_Data refuses it, so a course has to get a real
// day before it can be stored.
constexpr int kUnknownDay = 0;

// Serves both the start-time box and the stored texts Course_Start_txt and Course_End_txt, so
// another format here would also change what new rows hold. "nn" stands for minutes: 0.5625 of a
// day reads 1:30 pm.
const QString kTimeFormat = QStringLiteral("h:nn am/pm");
const QString kTitleQuotes = QStringLiteral("The title cannot include quotes");
// Used for two refusals: text that is not numeric, and numeric text that typedCurrency cannot
// convert.
const QString kPriceRefused = QStringLiteral("The price must be a decimal number");
// Turns minutes into the fraction of a day in which times are reckoned: 90 minutes are 90 / 1440 =
// 0.0625. It is also the upper limit for a duration.
constexpr int kMinutesPerDay = 1440;

// The time of day of a start time, as the fraction of a day; nothing when the text is no time.
std::optional<double> timeOfDay(const QString &text)
{
    // The serial counts days: the whole part is the date, the fraction the time. A date typed
    // along with the time is therefore accepted here and dropped below.
    const std::optional<double> serial = bx::sql::parseDateText(text);
    if (!serial)
        return std::nullopt;
    // 36526.75 gives 0.75, which is 6 pm. For -1.25, trunc gives -1 and the result is 0.25, 6 am;
    // floor would give 0.75 and so the wrong time.
    return std::fabs(*serial - std::trunc(*serial));   // before the zero date the fraction still runs forward
}

// A time in the screen's form ("9:30 am"); text that is no time stays as it is.
QString clockText(const QString &text) { return bx::sql::formatText(text, kTimeFormat); }
QString clockText(double time) { return bx::sql::formatValue(time, true, kTimeFormat); }

} // namespace

// The tables handed to the base have static storage, so they outlast the screen. The handlers set
// here only note that something changed; the work is done when the field is left or the record is
// stored.
frm_Courses::frm_Courses() : RecordScreen(kScreen, kControls, kMenus, kValues, kFields, kHiddenFields)
{
    // Enter as Tab is not the day list's nor the check boxes'.
    for (const char *field : {"lst_Day", "chk_Cancelled", "chk_Suppressed"})
        onKeyPress(QString::fromLatin1(field), [](int &) {});

    // This handler and the next two stay quiet while m_showing is set. Otherwise showStored, by
    // filling the fields, could mark a course as changed that nobody has touched.
    onChange("txt_Start_Time", [this] {
        if (!m_showing)
            m_startChanged = true;
    });
    onClick("lst_Day", [this] {
        if (!m_showing)
            m_dayChosen = true;
    });
    onClick("cmb_Teachers", [this] {
        if (!m_showing)
            m_teacherChosen = true;
    });
}

// ---------------------------------------------------------------- loading and showing

void frm_Courses::loadOwnControls()
{
    checkBox(QStringLiteral("chk_Cancelled"))->setBackColour(Form_Back_Colour);
    checkBox(QStringLiteral("chk_Suppressed"))->setBackColour(Form_Back_Colour);
    // The list is emptied first, so a second call does not double the entries. Each entry's item
    // data equals its position, which lets showStored use a stored day number directly as the list
    // index.
    ListBox &days = *listBox(QStringLiteral("lst_Day"));
    days.clear();
    for (int day = 0; day < int(std::size(kDays)); ++day)
        days.addItem(QString::fromLatin1(kDays[day]), day);
}

void frm_Courses::setupOwnLists() { Setup_Teachers(); }

void frm_Courses::Setup_Teachers()
{
    // The hourglass is taken down on both ways out, and in the failing case before the error is
    // reported, so that the user does not meet the report under a busy pointer.
    setHourglass(true);
    try {
        fillTeacherBox(*comboBox(QStringLiteral("cmb_Teachers")));
    } catch (const std::exception &e) {
        setHourglass(false);
        Report_Error(0, text::kUnexpected, MsgInformation, QStringLiteral("fCourses"), QStringLiteral("Setup_Teachers"),
                     pendingError(e));
        return;
    }
    setHourglass(false);
}

void frm_Courses::showRecordExtras() { showStored(); }

// Reads the hidden boxes, so they must already hold the current course's values. It also serves to
// undo: leaveField calls it to throw away a change made when no record is being edited.
void frm_Courses::showStored()
{
    try {
        // The rollback lowers m_showing again at the end of the try block, also when something
        // throws; a flag left raised would make the handlers ignore real changes from then on.
        const QScopedValueRollback<bool> showing(m_showing, true);
        // No current record and a stored Null are treated alike: both leave the start time blank.
        const QVariant time = data().hasCurrentRecord() ? data().value(QStringLiteral("Course_Time")) : QVariant();
        textBox(QStringLiteral("txt_Start_Time"))
            ->setText(time.isNull() ? QString() : clockText(bx::toSerialDate(time.toDateTime())));

        ListBox &days = *listBox(QStringLiteral("lst_Day"));
        // An empty or unreadable day becomes -1, and so no selection. With the eight entries 0 to
        // 7, a stored 3 selects Tuesday and a stored 9 selects nothing.
        const qint32 day = hiddenNumber(*textBox(QStringLiteral("txt_Day"))).value_or(-1);
        // A course without a day (or with one the list lacks) shows none.
        days.setListIndex(day >= 0 && day < days.count() ? day : -1);
        Find_Teachers_Name();
    } catch (const std::exception &e) {
        // Showing the course is the reposition's work, wherever it is asked for.
        Report_Error(0, text::kUnexpected, MsgInformation, QString::fromUtf8(values().repositionModuleCode),
                     QString::fromUtf8(values().repositionWhere), pendingError(e));
    }
    // Lowered outside the try block, so the fields count as unchanged even if showing the course
    // failed part way.
    m_startChanged = false;
    m_dayChosen = false;
    m_teacherChosen = false;
}

// The teacher id comes from the hidden box, not from the record. Errors are caught and reported
// here under this method's own name, so a failure in the teacher box does not reach the handler in
// showStored.
void frm_Courses::Find_Teachers_Name()
{
    try {
        chooseTeacher(*comboBox(QStringLiteral("cmb_Teachers")), *textBox(QStringLiteral("txt_Teacher_id")));
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, QStringLiteral("fCourses"),
                     QStringLiteral("Find_Teachers_Name"), pendingError(e));
    }
}

void frm_Courses::Clear_screen()
{
    // The base clears first and the flags are lowered afterwards: m_showing is not set during the
    // clearing, so a handler that runs then could raise one of them.
    RecordScreen::Clear_screen();
    m_startChanged = false;
    m_dayChosen = false;
    m_teacherChosen = false;
}

// ---------------------------------------------------------------- fields

bool frm_Courses::fieldChanged(Control &field) const
{
    // The fields that no data control fills are answered from their own flags, the others by the
    // base. A further unbound field needs a branch here, and its flag has to be lowered in both
    // showStored and Clear_screen.
    if (field.name() == QLatin1String("txt_Start_Time"))
        return m_startChanged;
    if (field.name() == QLatin1String("lst_Day"))
        return m_dayChosen;
    if (field.name() == QLatin1String("cmb_Teachers"))
        return m_teacherChosen;
    return RecordScreen::fieldChanged(field);
}

// The early returns for the title and the day list skip Check_LostFocus as well as everything
// after it. The start time is tidied before that call, so the call meets the text in its final
// form.
void frm_Courses::leaveField(Control &field)
{
    const QString &name = field.name();
    const bool isList = name == QLatin1String("lst_Day") || name == QLatin1String("cmb_Teachers");
    if (name == QLatin1String("txt_Course_Title")) {
        // A blank title starts nothing; one with a quote is refused at once.
        TextBox &title = static_cast<TextBox &>(field);
        if (bx::trimBlanks(title.text()).isEmpty())
            return;
        if (title.text().contains(QLatin1Char('"'))) {
            showBox(kTitleQuotes, MsgOk);
            title.setFocus();
            return;
        }
    } else if (name == QLatin1String("txt_Start_Time")) {
        TextBox &start = static_cast<TextBox &>(field);
        // Text is written back only when it differs, so a time already in the screen's form is
        // left alone, along with its changed flag. Text that is no time passes unaltered and is
        // caught later by Validate_Data.
        const QString shown = clockText(start.text());
        if (shown != start.text())
            start.setText(shown);
    } else if (name == QLatin1String("lst_Day") && static_cast<ListBox &>(field).listIndex() < 0) {
        return;
    }
    Check_LostFocus(field);

    if (name != QLatin1String("txt_Start_Time") && !isList)
        return;
    // Asked after Check_LostFocus, so it sees the edit mode as that call leaves it. Only the start
    // time and the two lists get this far.
    if (data().editMode() == bx::engine::EditNone) {
        // There was no record to edit: the change goes, as the bound boxes' do.
        if (fieldChanged(field))
            showStored();
        return;
    }
    if (isList)
        takeChoice(field);
}

// Expects the day list to have a selection, which leaveField makes sure of before calling. While a
// course is being added the choice is taken even without a change, so the hidden box follows what
// the list shows.
void frm_Courses::takeChoice(Control &list)
{
    // Merely passing through a list changes nothing (a teacher that the box
    // does not offer stays the course's).
    if (data().editMode() != bx::engine::EditAdd && !fieldChanged(list))
        return;
    if (list.name() == QLatin1String("lst_Day")) {
        const ListBox &days = static_cast<ListBox &>(list);
        textBox(QStringLiteral("txt_Day"))->setText(QString::number(days.itemData(days.listIndex())));
    } else {
        // Without a teacher the hidden box is emptied rather than set to 0, since 0 only marks the
        // blank entry of the box and is no teacher's id.
        const QVariant teacher = chosenTeacher();
        textBox(QStringLiteral("txt_Teacher_id"))->setText(teacher.isNull() ? QString() : teacher.toString());
    }
}

// Item data holds the teacher id, so an entry with item data 12 gives 12. Null covers both an
// unselected box and the blank entry.
QVariant frm_Courses::chosenTeacher() const
{
    const ComboBox &teachers = *comboBox(QStringLiteral("cmb_Teachers"));
    const int chosen = teachers.listIndex();
    if (chosen < 0 || teachers.itemData(chosen) == 0)
        return QVariant();   // no entry or the blank one: no teacher
    return QVariant(qint32(teachers.itemData(chosen)));
}

// ---------------------------------------------------------------- storing

void frm_Courses::Validate_Data(qint16 &ok)
{
    // The answer starts as false and turns true only in the last step, so a refusal, a bad start
    // time or an exception all leave the record unaccepted.
    ok = bx::kFalse16;
    try {
        TextBox &title = *textBox(QStringLiteral("txt_Course_Title"));
        TextBox &price = *textBox(QStringLiteral("txt_Price"));
        TextBox &duration = *textBox(QStringLiteral("txt_Duration"));
        TextBox &start = *textBox(QStringLiteral("txt_Start_Time"));
        ListBox &days = *listBox(QStringLiteral("lst_Day"));
        // Returns nothing, which lets each check show its message, move the focus to the field at
        // fault and leave the method in a single return statement. The first failing check ends
        // the validation, so the user sees one message at a time.
        const auto refuse = [](Control &field, const QString &message) {
            showBox(message, MsgOk);
            field.setFocus();
        };

        if (bx::trimBlanks(title.text()).isEmpty())
            return refuse(title, QStringLiteral("There must be a Course Title"));
        if (title.text().contains(QLatin1Char('"')))
            return refuse(title, kTitleQuotes);
        if (!bx::trimBlanks(price.text()).isEmpty() && !isNumericText(price.text()))
            return refuse(price, kPriceRefused);
        // A blank price means 0 and is written into the box, so that the conversion below and
        // storeUnboundValues both find a number there. The numeric test above lets blanks through
        // for this reason.
        if (bx::trimBlanks(price.text()).isEmpty())
            price.setText(QStringLiteral("0"));
        if (!typedCurrency(price.text()))
            return refuse(price, kPriceRefused);
        if (!isNumericText(duration.text()))
            return refuse(duration, QStringLiteral("The duration must be a number"));
        // The number has to fit 16 bits before its range is tested: -5 converts and is then
        // refused as negative, 1500 as too long, while 0 passes.
        const std::optional<qint16> minutes = typedWhole16(duration.text());
        if (!minutes)
            return refuse(duration, QStringLiteral("The duration must be an integer"));
        if (*minutes < 0)
            return refuse(duration, QStringLiteral("The duration must be positive!"));
        if (*minutes > kMinutesPerDay)
            return refuse(duration, QStringLiteral("The duration must be less than a day!"));
        // A blank start time becomes midnight, fraction 0, rather than an error.
        if (bx::trimBlanks(start.text()).isEmpty())
            start.setText(QStringLiteral("00:00"));
        // Refuses both no selection and the entry "Unknown". After this the index is 1 to 7, so
        // reading its item data below is valid.
        if (days.listIndex() < 0 || days.listIndex() == kUnknownDay)
            return refuse(days, QStringLiteral("There must be a day"));

        // Written again whatever takeChoice did before, so the hidden box agrees with the list at
        // the moment of storing.
        textBox(QStringLiteral("txt_Day"))->setText(QString::number(days.itemData(days.listIndex())));
        const std::optional<double> startTime = timeOfDay(start.text());
        // Unlike the refusals above, this goes out as an error report with number 13, and the
        // focus stays where it is.
        if (!startTime) {
            Report_Error(0, text::kUnexpected, MsgInformation, QStringLiteral("fCourse"), QStringLiteral("Validate_Data"),
                         Pending_Error{13, QStringLiteral("Type mismatch")});
            return;
        }
        // Past midnight the end is the time of the next day.
        data().setValue(QStringLiteral("Course_Start_txt"), clockText(*startTime));
        // A start at 11:30 pm with 90 minutes gives 0.9792 + 0.0625 = 1.0417; the format shows
        // only the time, so the end reads 1:00 am. Both texts are set on every successful check,
        // changed start or not, because a new duration alone already moves the end.
        data().setValue(QStringLiteral("Course_End_txt"), clockText(*startTime + double(*minutes) / kMinutesPerDay));
        ok = bx::kTrue16;
    } catch (const std::exception &e) {
        report(0, QStringLiteral("Validate_Data"), &e);
    }
}

// Needs a successful Validate_Data on the same texts first: the price, the duration and the start
// time are unwrapped here without a test, and an empty optional must not be dereferenced.
void frm_Courses::storeUnboundValues()
{
    // The row takes the values that the checks converted, never the text as typed.
    TextBox &price = *textBox(QStringLiteral("txt_Price"));
    TextBox &duration = *textBox(QStringLiteral("txt_Duration"));
    TextBox &start = *textBox(QStringLiteral("txt_Start_Time"));
    // Price and duration are converted only when their boxes differ from the record; otherwise the
    // stored values stay as they are.
    if (data().dataChanged(price))
        data().setValue(QStringLiteral("Course_LessonPrice"), typedCurrency(price.text())->toDouble());
    if (data().dataChanged(duration))
        data().setValue(QStringLiteral("Lesson_Duration"), int(*typedWhole16(duration.text())));
    // Stores the bare fraction of the day without a date part. An untouched start time is not
    // written, so a stored value is not replaced by one read back from its rounded display text.
    if (m_startChanged)
        data().setValue(QStringLiteral("Course_Time"), *timeOfDay(start.text()));
    // A new row gets its teacher straight from the box, so that no teacher is stored as Null and
    // not as the hidden box's empty text. For an existing course the id travels through
    // txt_Teacher_id, which keeps a teacher that the box does not offer.
    if (data().editMode() == bx::engine::EditAdd)
        data().setValue(QStringLiteral("Course_Teacher_id"), chosenTeacher());   // Null: no teacher
}
