/*
 * Runs the screen on which a user browses, adds, changes and deletes rows of the Exams table, on
 * top of the record handling in RecordScreen. The tables at the top describe the controls, menus,
 * bound fields and texts, and the constructor hands them to the base class. Type, teacher and
 * style lists are not bound to the row: showing a record fills them from it, and a user's pick
 * sets a change flag. Leaving a list copies a picked type or teacher into a hidden bound box,
 * while the style's text is written to the row when storing. The m_showing flag keeps the screen's
 * own filling of the lists from counting as a user's choice. Validation has to accept the fields
 * before the values are stored, since storing converts some texts without testing them again.
 */
#include "activities/registers/ExamScreen.h"

#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/sql/Conversions.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/RecordPattern.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QScopedValueRollback>
#include <QSet>
#include <iterator>

using namespace bx::forms;
using namespace bx::records;

namespace {

const ScreenSpec kScreen{.name = "frm_Exam", .caption = "Activities", .left = 1200, .top = 900, .width = 9720,
                         .height = 6720, .controlBox = false, .maxButton = false};

// Labels of the money fields in magenta, of the examining body's fields in dark blue.
constexpr quint32 kMagenta = 0x00C000C0;    // RGB(192, 0, 192)
// Colour values hold blue in the high byte, then green, then red: 0xC0 in bits 16 to 23 is blue
// 192, and magenta adds the same 0xC0 in the lowest byte for red.
constexpr quint32 kDarkBlue = 0x00C00000;   // RGB(0, 0, 192)

// The code below finds controls by these names as strings, so a renamed control must be renamed in
// the field tables, the handlers and the lookups too. Positions of controls with a container count
// from that frame: txt_Status has top 330 inside frame_status, which itself starts at 5160. The
// last two boxes are invisible and outside the tab order; they carry the type number and the
// teacher's id for the lists.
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
    {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add New", .left = 6360, .top = 240, .width = 1350,
     .height = 420, .tabIndex = 5},
    {.kind = Kind::CommandButton, .name = "cmd_Delete", .caption = "&Delete", .left = 8040, .top = 240, .width = 1350,
     .height = 420, .tabIndex = 6},

    // The activity: what it is, what it costs and who teaches it.
    {.kind = Kind::Label, .name = "lbl_Title", .caption = "Title :", .left = 120, .top = 1440, .width = 2040,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Exam_Title", .left = 2220, .top = 1380, .width = 7170, .height = 315,
     .tabIndex = 7, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Type", .caption = "Type", .left = 120, .top = 1845, .width = 2040,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::ComboBox, .name = "lst_Exam_Types", .left = 2220, .top = 1785, .width = 2160, .height = 315,
     .tabIndex = 8, .style = DropDownList},
    {.kind = Kind::Label, .name = "lbl_Style", .caption = "Style of Dance :", .left = 120, .top = 2250, .width = 2040,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::ComboBox, .name = "cmb_Style", .left = 2220, .top = 2190, .width = 2160, .height = 315,
     .tabIndex = 9, .style = DropDownCombo},
    {.kind = Kind::Label, .name = "lbl_Level", .caption = "Level or Running Order :", .left = 120, .top = 2655,
     .width = 2040, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Level", .left = 2220, .top = 2595, .width = 900, .height = 315,
     .tabIndex = 10, .maxLength = 7},
    {.kind = Kind::Label, .name = "lbl_Duration", .caption = "Duration :", .left = 120, .top = 3060, .width = 2040,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Duration", .left = 2220, .top = 3000, .width = 900, .height = 315,
     .tabIndex = 11, .maxLength = 7},
    {.kind = Kind::Label, .name = "lbl_Minutes", .caption = "in minutes", .left = 3240, .top = 3060, .width = 1140,
     .height = 255},
    {.kind = Kind::Label, .name = "lbl_Price", .caption = "Price :", .left = 120, .top = 3465, .width = 2040,
     .height = 255, .alignment = AlignRight, .foreColour = kMagenta},
    {.kind = Kind::TextBox, .name = "txt_Price", .left = 2220, .top = 3405, .width = 900, .height = 315,
     .tabIndex = 12, .maxLength = 7},
    {.kind = Kind::Label, .name = "lbl_Expenses", .caption = "Expenses :", .left = 120, .top = 3870, .width = 2040,
     .height = 255, .alignment = AlignRight, .foreColour = kMagenta},
    {.kind = Kind::TextBox, .name = "txt_Expenses", .left = 2220, .top = 3810, .width = 900, .height = 315,
     .tabIndex = 13, .maxLength = 7},
    {.kind = Kind::Label, .name = "lbl_Marker", .caption = "Alternate Pricing :", .left = 120, .top = 4275,
     .width = 2040, .height = 255, .alignment = AlignRight, .foreColour = kMagenta},
    {.kind = Kind::TextBox, .name = "txt_Marker", .left = 2220, .top = 4215, .width = 2160, .height = 315,
     .tabIndex = 14, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Teacher", .caption = "Teacher :", .left = 120, .top = 4680, .width = 2040,
     .height = 255, .alignment = AlignRight, .foreColour = kDarkBlue},
    {.kind = Kind::ComboBox, .name = "cmb_Teachers", .left = 2220, .top = 4620, .width = 2160, .height = 315,
     .tabIndex = 15, .style = DropDownList},

    // Its description, the examining body's details and the dressing notes.
    {.kind = Kind::Label, .name = "lbl_Description", .caption = "Description :", .left = 4560, .top = 1845,
     .width = 1440, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Description", .left = 6060, .top = 1785, .width = 3330, .height = 315,
     .tabIndex = 16, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Grade", .caption = "Grade :", .left = 4560, .top = 2250, .width = 1440,
     .height = 255, .alignment = AlignRight, .foreColour = kDarkBlue},
    {.kind = Kind::TextBox, .name = "txt_Grade", .left = 6060, .top = 2190, .width = 3330, .height = 315,
     .tabIndex = 17, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Branch", .caption = "Branch :", .left = 4560, .top = 2655, .width = 1440,
     .height = 255, .alignment = AlignRight, .foreColour = kDarkBlue},
    {.kind = Kind::TextBox, .name = "txt_Branch", .left = 6060, .top = 2595, .width = 3330, .height = 315,
     .tabIndex = 18, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Category", .caption = "Category :", .left = 4560, .top = 3060, .width = 1440,
     .height = 255, .alignment = AlignRight, .foreColour = kDarkBlue},
    {.kind = Kind::TextBox, .name = "txt_Category", .left = 6060, .top = 3000, .width = 3330, .height = 315,
     .tabIndex = 19, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Faculty", .caption = "Faculty:", .left = 4560, .top = 3465, .width = 1440,
     .height = 255, .alignment = AlignRight, .foreColour = kDarkBlue},
    {.kind = Kind::TextBox, .name = "txt_Faculty", .left = 6060, .top = 3405, .width = 3330, .height = 315,
     .tabIndex = 20, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Notes", .caption = "Female Dressing Notes :", .left = 4560, .top = 3870,
     .width = 1440, .height = 435, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Notes", .left = 6060, .top = 3810, .width = 3330, .height = 555,
     .tabIndex = 21, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar},
    {.kind = Kind::Label, .name = "lbl_Notes_M", .caption = "Male Dressing Notes :", .left = 4560, .top = 4470,
     .width = 1440, .height = 435, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Notes_M", .left = 6060, .top = 4410, .width = 3330, .height = 555,
     .tabIndex = 22, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar},

    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 5160,
     .width = 5520, .height = 780},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 5280, .height = 315,
     .container = "frame_status", .tabStop = false, .locked = true},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 6360, .top = 5340, .width = 1350,
     .height = 420, .tabIndex = 23},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 8040, .top = 5340, .width = 1350,
     .height = 420, .tabIndex = 24},

    {.kind = Kind::TextBox, .name = "txt_Exam_Type", .left = 6360, .top = 6060, .width = 1215, .height = 315,
     .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Teacher_id", .left = 7680, .top = 6060, .width = 1215, .height = 315,
     .visible = false, .tabStop = false},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The edit fields, the thirteen text boxes and the three lists. The screen
// stores the type, the teacher (through the hidden boxes) and the style itself.
const RecordField kFields[] = {
    {"txt_Exam_Title", "Exam_Title"},
    {"lst_Exam_Types"},
    {"cmb_Style"},
    {"txt_Level", "Exam_Level"},
    {"txt_Duration", "Exam_Duration"},
    {"txt_Price", "Exam_Price"},
    {"txt_Expenses", "Exam_Expenses"},
    {"txt_Marker", "Exam_Marker"},
    {"cmb_Teachers"},
    {"txt_Description", "Exam_Description"},
    {"txt_Grade", "Exam_Grade"},
    {"txt_Branch", "Exam_Branch"},
    {"txt_Category", "Exam_Category"},
    {"txt_Faculty", "Exam_Faculty"},
    {"txt_Notes", "Exam_Notes"},
    {"txt_Notes_M", "Exam_Notes_M"},
};

// These boxes are the bound side of two lists. takeChoice writes the picked entry's number into
// them, and chosenType and Find_Teachers_Name read them back to select the matching entry, so the
// lists themselves need no column.
const RecordField kHiddenFields[] = {
    {"txt_Exam_Type", "Exam_Type"},
    {"txt_Teacher_id", "Exam_Teacher"},
};

// The order by clause of recordSource does more than sort the display: idAfterDeletion walks the
// rows in this order to choose which activity to show next.
const RecordScreenValues kValues{
    .dataControl = "data_Exams",
    .dataCaption = "Exams",
    .recordSource = "Select * from Exams order by Exam_Type, Exam_Dance, Exam_Level",
    .idColumn = "Exam_id",
    .nameColumn = "Exam_Title",
    .nameBox = "txt_Exam_Title",
    .firstField = "txt_Exam_Title",
    .listsUnnamedRows = true,
    .choosingWhileEditing = "There are outstanding changes.",
    .listOutOfDate = "Unexpected error - titles are out of date",
    .selectedNotFound = "Unexpected error - selected title could not be found",
    .chooseLine = "Choose a Title to edit, or ",
    .addingText = "Adding a new Activity",
    .uniqueKeyMessage = "The Title must be unique, as must the combination of Dance and Level",
    .notFoundAfterUpdate = "Could not find the Activity that has just been updated!",
    .deletionRule = Deletion_Rule::Exam,
    .refusedDeletion = "Deletion abandoned",
    .errorEventMessage = "Error accessing Exam Control ",
    .repositionWhere = "data_exams_Reposition",
    .moduleCode = "fExam",
    .listModuleCode = "fExams",
    .repositionModuleCode = "fExams",
    .helpContext = 1230,
    .closeAfterExitFailure = true,
    .closingModuleCode = "fexams",
    .nextWhere = "Check_LostFocus",
};

// The activity types; an entry's position is its type number.
const char *const kTypes[] = {"Unknown", "Exam", "Show", "Outing", "Competition", "Spare"};
// These three are positions in kTypes and also the numbers stored in Exam_Type. Inserting or
// moving an entry in kTypes would shift them and give existing rows another type; a new type
// belongs at the end.
constexpr int kUnknownType = 0;
constexpr int kShow = 2;
constexpr int kOuting = 3;

// Both title messages are used twice, on leaving the title and again in Validate_Data, so the two
// checks word their refusal alike.
const QString kNoTitle = QStringLiteral("There must be a Title");
const QString kTitleQuotes = QStringLiteral("The title cannot include quotes");

} // namespace

// The handlers only set flags; no value reaches the record from here. The flags are read through
// fieldChanged when a list is left, and the style's flag once more when the record is stored.
frm_Exam::frm_Exam() : RecordScreen(kScreen, kControls, kMenus, kValues, kFields, kHiddenFields)
{
    onKeyPress("lst_Exam_Types", [](int &) {});   // Enter as Tab is not the type list's

    // Without the m_showing test, selecting the stored type while a record is being shown could
    // mark the record as changed by the user.
    onClick("lst_Exam_Types", [this] {
        if (!m_showing)
            m_typeChosen = true;
    });
    onClick("cmb_Teachers", [this] {
        if (!m_showing)
            m_teacherChosen = true;
    });
    // One handler serves two events because the style box accepts typed text as well as a pick
    // from its list.
    const auto styleChanged = [this] {
        if (!m_showing)
            m_styleChanged = true;
    };
    onClick("cmb_Style", styleChanged);
    onChange("cmb_Style", styleChanged);
}

// ---------------------------------------------------------------- loading and showing

void frm_Exam::loadOwnControls()
{
    // Each entry gets its type number as item data as well as its position. takeChoice stores the
    // item data, while showStored uses the number as list index, so the two must stay equal.
    ComboBox &types = *comboBox(QStringLiteral("lst_Exam_Types"));
    types.clear();
    for (int type = 0; type < int(std::size(kTypes)); ++type)
        types.addItem(QString::fromLatin1(kTypes[type]), type);
}

void frm_Exam::setupOwnLists()
{
    Setup_Style();
    Setup_Teachers();
}

// Only the styles are read again here; the teacher list keeps the entries that setupOwnLists gave
// it.
void frm_Exam::rebuildOwnLists() { Setup_Style(); }

// Refills the style list from a query without losing the text in the box: the text is saved, the
// list cleared and filled, and the text put back. A style that the query does not return can
// therefore still be shown.
void frm_Exam::Setup_Style()
{
    try {
        ComboBox &styles = *comboBox(QStringLiteral("cmb_Style"));
        // Clearing the list and resetting its text may raise the change event, which must not set
        // m_styleChanged. The rollback restores the former value of m_showing rather than false,
        // so this also works when called while the flag is already set, and when an exception
        // leaves the block.
        const QScopedValueRollback<bool> showing(m_showing, true);
        const QString shown = styles.text();   // the activity's style stays shown
        styles.clear();
        const auto rows = Main_Database->openRecordset(QStringLiteral("Qry_Select_Exam_Dance_Styles"),
                                                       bx::engine::RecordsetType::Snapshot,
                                                       bx::engine::option::ForwardOnly);
        for (; !rows->eof(); rows->moveNext()) {
            const QVariant style = rows->value(QStringLiteral("Exam_Dance"));
            // Activities without a style would yield a null here; it is left out rather than
            // listed as an empty entry.
            if (!style.isNull())
                styles.addItem(style.toString());
        }
        rows->close();
        styles.setText(shown);
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, QStringLiteral("fExams"), QStringLiteral("Setup_Style"),
                     pendingError(e));
    }
}

// Fills the teacher list under the same m_showing guard as the styles, with the hourglass shown
// meanwhile.
void frm_Exam::Setup_Teachers()
{
    setHourglass(true);
    try {
        const QScopedValueRollback<bool> showing(m_showing, true);
        fillTeacherBox(*comboBox(QStringLiteral("cmb_Teachers")));
    } catch (const std::exception &e) {
        // The hourglass goes off before the message appears, so that the user does not answer a
        // box under a busy pointer; the early return then skips the second call at the end.
        setHourglass(false);
        Report_Error(0, text::kUnexpected, MsgInformation, QStringLiteral("fExams"), QStringLiteral("Setup_Teachers"),
                     pendingError(e));
        return;
    }
    setHourglass(false);
}

void frm_Exam::showRecordExtras() { showStored(); }

// Sets the three unbound lists to what the record holds, then drops the pending-change flags. It
// serves both when a record is shown and when leaveField has to discard a choice that no edit can
// take up.
void frm_Exam::showStored()
{
    try {
        const QScopedValueRollback<bool> showing(m_showing, true);
        // A type that the list lacks (or none) shows no entry.
        ComboBox &types = *comboBox(QStringLiteral("lst_Exam_Types"));
        // The number comes from the hidden box, not from the list. With six entries the indexes 0
        // to 5 are valid: type 2 selects Show, while 6 or the -1 for an empty box gives index -1,
        // no entry.
        const int type = chosenType();
        types.setListIndex(type >= 0 && type < types.count() ? type : -1);
        Find_Teachers_Name();
        // Without a current record the value is a null variant, whose text is empty, so the style
        // box is blanked instead of reading a row that is not there.
        const QVariant style = data().hasCurrentRecord() ? data().value(QStringLiteral("Exam_Dance")) : QVariant();
        comboBox(QStringLiteral("cmb_Style"))->setText(style.toString());
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, QString::fromUtf8(values().repositionModuleCode),
                     QString::fromUtf8(values().repositionWhere), pendingError(e));
    }
    // The flags are reset outside the try block, so they are cleared even if showing the record
    // failed; otherwise an old choice could be taken for a change to the record now shown.
    m_typeChosen = false;
    m_teacherChosen = false;
    m_styleChanged = false;
}

// Selects the teacher's entry from the id in txt_Teacher_id. It has its own try block, so a
// failure here is reported and showStored still goes on to the style.
void frm_Exam::Find_Teachers_Name()
{
    try {
        chooseTeacher(*comboBox(QStringLiteral("cmb_Teachers")), *textBox(QStringLiteral("txt_Teacher_id")));
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, QStringLiteral("fExamss"),
                     QStringLiteral("Find_Teachers_Name"), pendingError(e));
    }
}

// Gives -1 when the hidden box holds no number. That is no valid type, so callers test for below
// zero and need no separate case for an empty box.
int frm_Exam::chosenType() const { return hiddenNumber(*textBox(QStringLiteral("txt_Exam_Type"))).value_or(-1); }

// Blanks the screen through the base class, then clears the flags, so that a choice made on the
// previous record does not carry over to the empty screen or a new activity.
void frm_Exam::Clear_screen()
{
    {
        // Blanking the lists shows no entry in them; that is no choice of the user's.
        const QScopedValueRollback<bool> showing(m_showing, true);
        RecordScreen::Clear_screen();
    }
    m_typeChosen = false;
    m_teacherChosen = false;
    m_styleChanged = false;
}

// ---------------------------------------------------------------- fields

bool frm_Exam::fieldChanged(Control &field) const
{
    // The three lists have no bound column to compare with, so their flags answer for them; the
    // remaining fields are left to the base class.
    if (field.name() == QLatin1String("lst_Exam_Types"))
        return m_typeChosen;
    if (field.name() == QLatin1String("cmb_Teachers"))
        return m_teacherChosen;
    if (field.name() == QLatin1String("cmb_Style"))
        return m_styleChanged;
    return RecordScreen::fieldChanged(field);
}

// Handles the focus leaving a field in a fixed order: refuse a bad title, let the base class do
// its usual work, then pass a changed list on to the record. A refused title returns early, so the
// later steps do not run for it.
void frm_Exam::leaveField(Control &field)
{
    const QString &name = field.name();
    if (name == QLatin1String("txt_Exam_Title")) {
        // Refused whenever the title is left, whether or not a change is pending;
        // but the blank title of an empty screen (no activity shown, none being
        // added) holds nothing to refuse and must not keep the focus.
        TextBox &title = static_cast<TextBox &>(field);
        const bool shown = data().hasCurrentRecord() || data().editMode() != bx::engine::EditNone;
        if (bx::trimBlanks(title.text()).isEmpty() && shown) {
            showBox(kNoTitle, MsgOk);
            title.setFocus();
            return;
        }
        if (title.text().contains(QLatin1Char('"'))) {
            showBox(kTitleQuotes, MsgOk);
            title.setFocus();
            return;
        }
    } else if (name == QLatin1String("lst_Exam_Types") && static_cast<ComboBox &>(field).listIndex() < 0) {
        // With no type selected there is nothing to store, and takeChoice would otherwise ask for
        // the item data of index -1.
        return;
    }
    Check_LostFocus(field);

    const bool unbound = name == QLatin1String("lst_Exam_Types") || name == QLatin1String("cmb_Teachers")
                         || name == QLatin1String("cmb_Style");
    if (!unbound)
        return;
    // The edit mode must be read after Check_LostFocus, not before, because it decides here
    // whether the choice can be kept. With no edit under way, showStored puts the list back to the
    // stored value and clears its flag.
    if (data().editMode() == bx::engine::EditNone) {
        // There was no record to edit: the change goes, as the bound boxes' do.
        if (fieldChanged(field))
            showStored();
        return;
    }
    // The style has no hidden box; its text stays in the list with m_styleChanged set until
    // storeUnboundValues writes it.
    if (name != QLatin1String("cmb_Style"))
        takeChoice(field);
}

// Copies a list's pick into its hidden bound box. The flag is not cleared here, so leaving the
// list again writes the same number again, which does no harm; showStored and Clear_screen clear
// it.
void frm_Exam::takeChoice(Control &list)
{
    // Merely passing through a list changes nothing: the hidden box keeps the stored value.
    if (!fieldChanged(list))
        return;
    const ComboBox &box = static_cast<ComboBox &>(list);
    const int chosen = box.listIndex();
    if (list.name() == QLatin1String("lst_Exam_Types")) {
        // Picking Competition, for example, puts 4 into txt_Exam_Type. The index is not tested
        // here: leaveField has already turned back for a type list without a selection.
        textBox(QStringLiteral("txt_Exam_Type"))->setText(QString::number(box.itemData(chosen)));
        return;
    }
    // No entry, or the blank one: no teacher.
    const bool none = chosen < 0 || box.itemData(chosen) == 0;
    // An empty text, not 0, stands for no teacher; item data 0 marks the blank entry and must not
    // be stored as an id.
    textBox(QStringLiteral("txt_Teacher_id"))->setText(none ? QString() : QString::number(box.itemData(chosen)));
}

// ---------------------------------------------------------------- storing

void frm_Exam::Validate_Data(qint16 &ok)
{
    // The answer starts as false and turns true only on the last line, so each early return,
    // refusals and exceptions alike, leaves the record unaccepted.
    ok = bx::kFalse16;
    // Shows the message and puts the focus on the field at fault. It returns nothing, so the
    // checks can write "return refuse(...)" to report and leave in one statement; only the first
    // fault found is shown.
    const auto refuse = [](Control &field, const QString &message) {
        showBox(message, MsgOk);
        field.setFocus();
    };
    TextBox &title = *textBox(QStringLiteral("txt_Exam_Title"));
    try {
        if (bx::trimBlanks(title.text()).isEmpty())
            return refuse(title, kNoTitle);
        if (title.text().contains(QLatin1Char('"')))
            return refuse(title, kTitleQuotes);
    } catch (const std::exception &e) {
        report(0, QStringLiteral("Validate_Data"), &e);
        return;
    }

    TextBox &price = *textBox(QStringLiteral("txt_Price"));
    if (!typedCurrency(price.text()))   // a blank price is no number either
        return refuse(price, QStringLiteral("The price must be a decimal number"));

    TextBox &level = *textBox(QStringLiteral("txt_Level"));
    // A blank level is allowed, and storeUnboundValues leaves it out when it converts the level.
    // Text that is present must pass two tests, so that the user learns whether it is no number at
    // all or a number that is not a usable integer.
    if (!bx::trimBlanks(level.text()).isEmpty()) {
        if (!isNumericText(level.text()))
            return refuse(level, QStringLiteral("The level must be a number"));
        if (!typedWhole16(level.text()))
            return refuse(level, QStringLiteral("The level must be an integer"));
    }

    TextBox &duration = *textBox(QStringLiteral("txt_Duration"));
    // Unlike the level, a blank duration is turned into 0 in the box itself, so the checks below
    // and the later conversion find a number there.
    if (bx::trimBlanks(duration.text()).isEmpty())
        duration.setText(QStringLiteral("0"));
    if (!isNumericText(duration.text()))
        return refuse(duration, QStringLiteral("The duration must be a number"));
    if (!typedWhole16(duration.text()))
        return refuse(duration, QStringLiteral("The duration must be an integer"));

    ComboBox &types = *comboBox(QStringLiteral("lst_Exam_Types"));
    // Both the list and the hidden box must hold a type, since the box is what gets stored. Type
    // 0, Unknown, can be picked from the list but is refused here.
    const int type = chosenType();
    if (types.listIndex() < 0 || type < 0 || type == kUnknownType)
        return refuse(types, QStringLiteral("There must be a type"));

    ComboBox &style = *comboBox(QStringLiteral("cmb_Style"));
    if (bx::trimBlanks(style.text()).isEmpty()) {
        // Only types 2 and 3 may go without a style. An Exam with a blank style is refused; a Show
        // gets a single space as its style, which storeUnboundValues can then write as Exam_Dance.
        if (type != kShow && type != kOuting)
            return refuse(style, QStringLiteral("There must be a dance style"));
        style.setText(QStringLiteral(" "));   // a show or an outing without a style
    }
    ok = bx::kTrue16;
}

// Writes the converted price, level and duration and the style to the row. It must run only after
// Validate_Data has accepted the same texts: the conversion results are dereferenced without a
// test, and a text that does not convert has no value to give.
void frm_Exam::storeUnboundValues()
{
    // The row takes the values that the checks converted, never the text as typed.
    TextBox &price = *textBox(QStringLiteral("txt_Price"));
    TextBox &level = *textBox(QStringLiteral("txt_Level"));
    TextBox &duration = *textBox(QStringLiteral("txt_Duration"));
    if (data().dataChanged(price))
        data().setValue(QStringLiteral("Exam_Price"), *typedNumber(price.text()));
    // The blank test repeats the one in Validate_Data, which lets a blank level through
    // unconverted; without it an empty result could be dereferenced.
    if (data().dataChanged(level) && !bx::trimBlanks(level.text()).isEmpty())
        data().setValue(QStringLiteral("Exam_Level"), int(*typedWhole16(level.text())));
    if (data().dataChanged(duration))
        data().setValue(QStringLiteral("Exam_Duration"), int(*typedWhole16(duration.text())));
    // A new row gets its style whether or not the flag is set; an existing row keeps its stored
    // style unless the user changed it.
    if (m_styleChanged || data().editMode() == bx::engine::EditAdd)
        data().setValue(QStringLiteral("Exam_Dance"), comboBox(QStringLiteral("cmb_Style"))->text());
}

// Returns the id of the activity to show once the current one is gone, or a null variant if none
// follows. It must be called while the row is still current and still in Exams, as its id is read
// from there and then looked up in title order.
QVariant frm_Exam::idAfterDeletion()
{
    // The first activity, in the screen's order, whose title sorts after the
    // deleted one's: the titles are unique, so those are the rows that follow
    // it in title order (the engine's text order).
    const QVariant deleted = data().value(QStringLiteral("Exam_id"));
    // Holds the ids after the deleted one in title order. With titles A, B, C, D as ids 3, 5, 1, 9
    // and B deleted, the set becomes 1 and 9; if the screen lists 9, 3, 5, 1, the result is 9,
    // although C is the next title.
    QSet<qint64> later;
    const auto byTitle = Main_Database->openRecordset(QStringLiteral("SELECT Exam_id FROM Exams ORDER BY Exam_Title;"),
                                                      bx::engine::RecordsetType::Snapshot,
                                                      bx::engine::option::ForwardOnly);
    bool passed = false;
    for (; !byTitle->eof(); byTitle->moveNext()) {
        const qint64 id = byTitle->value(QStringLiteral("Exam_id")).toLongLong();
        // The test on passed comes first, so the deleted row only switches the flag and is not
        // itself added to the set.
        if (passed)
            later.insert(id);
        else if (id == deleted.toLongLong())
            passed = true;
    }
    byTitle->close();

    // The second pass runs over a clone, in the order of the screen's own recordset, so data() is
    // not moved off the row about to be deleted.
    const auto rows = data().clone();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QVariant id = rows->value(QStringLiteral("Exam_id"));
        if (later.contains(id.toLongLong()))
            return id;
    }
    // Reached when the deleted title was the last in order, or its id was not found: the set is
    // then empty and no row matches.
    return {};
}
