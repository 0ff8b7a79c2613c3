/*
 * Keeps the Teachers table by handing the RecordScreen pattern a set of constant tables: the
 * controls, the menus, the box-to-column bindings and the texts. Browsing, adding, updating and
 * deleting run in the base class, which comes back here through two hooks. leaveField decides
 * whether leaving a box may start an edit, and Validate_Data decides whether the pending record
 * may be stored. Both refuse a double quote in the teaching name with the same text, so a change
 * to that rule has to be made in both.
 */
#include "records/TeacherScreen.h"

#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/RecordPattern.h"
#include "shell/Globals.h"

using namespace bx::forms;
using namespace bx::records;

namespace {

// The size has to hold the outermost controls: cmd_Delete and cmd_Cancel end at 7560 + 1350 = 8910
// of the 9120 width, and frame_status ends at 5970 + 780 = 6750 of the 6960 height.
const ScreenSpec kScreen{.name = "frm_Teachers", .caption = "Teachers", .left = 1200, .top = 900, .width = 9120,
                         .height = 6960, .controlBox = false, .maxButton = false};

// Controls are found by name, so a name changed here must also change in kFields, kValues and the
// lookups below. A control with a container is placed relative to that frame, which is why
// txt_Status has top 330 while its frame starts at 5970. The edit rows are 405 apart: after
// txt_Notes at 5025, one more row at 5430 would end at 5745, still above the status frame. The tab
// indexes run from 0 to 19 without gaps, so a control put in between means renumbering those after
// it.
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

    {.kind = Kind::Label, .name = "lbl_Name", .caption = "First Name :", .left = 120, .top = 1440, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Name", .left = 1740, .top = 1380, .width = 3900, .height = 315, .tabIndex = 7,
     .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Surname", .caption = "Surname :", .left = 120, .top = 1845, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Surname", .left = 1740, .top = 1785, .width = 3900, .height = 315,
     .tabIndex = 8, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Nickname", .caption = "Teaching Name :", .left = 120, .top = 2250,
     .width = 1500, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Nickname", .left = 1740, .top = 2190, .width = 3900, .height = 315,
     .tabIndex = 9, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Address", .caption = "Address :", .left = 120, .top = 2655, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Address", .left = 1740, .top = 2595, .width = 3900, .height = 315,
     .tabIndex = 10, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Phone_1", .caption = "Phone 1 :", .left = 120, .top = 3060, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Phone_1", .left = 1740, .top = 3000, .width = 2400, .height = 315,
     .tabIndex = 11, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Phone_2", .caption = "Phone 2 :", .left = 120, .top = 3465, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Phone_2", .left = 1740, .top = 3405, .width = 2400, .height = 315,
     .tabIndex = 12, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Reference_1", .caption = "Reference 1:", .left = 120, .top = 3870,
     .width = 1500, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Reference_1", .left = 1740, .top = 3810, .width = 3900, .height = 315,
     .tabIndex = 13, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Reference_2", .caption = "Reference 2:", .left = 120, .top = 4275,
     .width = 1500, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Reference_2", .left = 1740, .top = 4215, .width = 3900, .height = 315,
     .tabIndex = 14, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Description", .caption = "Description :", .left = 120, .top = 4680,
     .width = 1500, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Description", .left = 1740, .top = 4620, .width = 3900, .height = 315,
     .tabIndex = 15, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Notes", .caption = "Notes :", .left = 120, .top = 5085, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Notes", .left = 1740, .top = 5025, .width = 3900, .height = 315,
     .tabIndex = 16, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Exam_Ref_No", .caption = "Latest Exam Reference Number", .left = 6000,
     .top = 1425, .width = 2910, .height = 255},
    {.kind = Kind::TextBox, .name = "txt_Exam_Ref_No", .left = 6000, .top = 1740, .width = 1000, .height = 315,
     .tabIndex = 17, .maxLength = 5},

    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 5970,
     .width = 5520, .height = 780},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 5280, .height = 315,
     .container = "frame_status", .tabStop = false, .locked = true},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 6000, .top = 6150, .width = 1350,
     .height = 420, .tabIndex = 18},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 7560, .top = 6150, .width = 1350,
     .height = 420, .tabIndex = 19},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// Each box must be declared in kControls under the same name. The order differs from the tab
// order: the exam number stands before the description here but is reached after the notes on the
// screen. Every entry has a column, so no value is left for storeUnboundValues to write.
const RecordField kFields[] = {
    {"txt_Name", "Teacher_Name"},
    {"txt_Surname", "Teacher_SurName"},
    {"txt_Nickname", "Teacher_NickName"},
    {"txt_Address", "Teacher_Address"},
    {"txt_Phone_1", "Teacher_Phone1"},
    {"txt_Phone_2", "Teacher_Phone2"},
    {"txt_Reference_1", "Teacher_Ref1"},
    {"txt_Reference_2", "Teacher_Ref2"},
    {"txt_Exam_Ref_No", "Teacher_Exam_No"},
    {"txt_Description", "Teacher_Description"},
    {"txt_Notes", "Teacher_Notes"},
};

// The base class keeps only a reference to this object, so it must outlive the screen, as a
// namespace constant does. The record source is sorted by the same column that nameColumn gives,
// and the two must stay in step because the default choice of the row shown after a deletion
// relies on name order. Adding starts in txt_Name, although the record is listed under its
// teaching name.
const RecordScreenValues kValues{
    .dataControl = "data_Teachers",
    .dataCaption = "Teachers",
    .recordSource = "Select * from Teachers order by teacher_nickname",
    .idColumn = "Teacher_id",
    .nameColumn = "Teacher_NickName",
    .nameBox = "txt_Nickname",
    .firstField = "txt_Name",
    .listsUnnamedRows = false,
    .choosingWhileEditing = "There are outstanding changes.",
    .listOutOfDate = "Unexpected error - names are out of date",
    .selectedNotFound = "Unexpected error - selected title could not be found",
    .chooseLine = "Choose a Teaching Name to edit, or ",
    .addingText = "Adding a new Teacher",
    .uniqueKeyMessage = "The Teaching Name must be unique",
    .notFoundAfterUpdate = "Could not find the Teacher who has just been updated!",
    .deletionRule = Deletion_Rule::Teacher,
    .refusedDeletion = "Deletion abandoned",
    .errorEventMessage = "Error accessing Teacher Control ",
    .repositionWhere = "data_Teachers_Reposition",
    .moduleCode = "fTeach",
    .listModuleCode = "fTeachs",
    .repositionModuleCode = "fTeach",
    .helpContext = 1360,
    .closeAfterExitFailure = true,
};

const QString kQuotesRefused = QStringLiteral("The teaching name cannot include quotes");
// Serves both exam number tests, for text that is no number and for a number that cannot be kept.
const QString kExamNumberRefused = QStringLiteral("The latest exam reference number must be a number");

} // namespace

// No hidden fields are passed, so that list stays empty and Teacher_id is not bound to a box.
frm_Teachers::frm_Teachers() : RecordScreen(kScreen, kControls, kMenus, kValues, kFields) {}

// The caller gets a reference to the very screen that was shown and does not own it.
frm_Teachers &frm_Teachers::openModeless()
{
    frm_Teachers &teachers = Screens::get<frm_Teachers>();
    Screens::show(teachers);
    return teachers;
}

void frm_Teachers::leaveField(Control &field)
{
    // The static_cast below rests on this test: txt_Nickname is declared as a text box in
    // kControls.
    if (field.name() != QLatin1String("txt_Nickname")) {
        Check_LostFocus(field);
        return;
    }
    // A blank teaching name starts nothing; one with a quote is refused at once.
    TextBox &nickname = static_cast<TextBox &>(field);
    if (bx::trimBlanks(nickname.text()).isEmpty())
        return;
    // Only the double quote is refused, so O'Neil passes. The return skips Check_LostFocus, so a
    // refused name does not turn a browsed record into an edited one. The text stays in the box,
    // and Validate_Data tests it again.
    if (nickname.text().contains(QLatin1Char('"'))) {
        showBox(kQuotesRefused, MsgOk);
        nickname.setFocus();
        return;
    }
    Check_LostFocus(field);
}

// The rules run in order and the first failure ends the check, so the user sees one message at a
// time. Duplicate teaching names are not looked for here; the pattern has uniqueKeyMessage for
// that refusal.
void frm_Teachers::Validate_Data(qint16 &ok)
{
    // Refusal is set first, so every early return and the catch block leave the record unstored
    // without setting ok themselves.
    ok = bx::kFalse16;
    try {
        TextBox &nickname = *textBox(QStringLiteral("txt_Nickname"));
        TextBox &examNumber = *textBox(QStringLiteral("txt_Exam_Ref_No"));
        // Returns nothing, which lets the rules below write "return refuse(...)" in a void method.
        const auto refuse = [](TextBox &box, const QString &message) {
            showBox(message, MsgOk);
            box.setFocus();
        };
        if (bx::trimBlanks(nickname.text()).isEmpty())
            return refuse(nickname, QStringLiteral("There must be a Teaching name"));
        if (nickname.text().contains(QLatin1Char('"')))
            return refuse(nickname, kQuotesRefused);
        // The exam number is optional: an empty box skips both number tests.
        const bool examNumberGiven = !bx::trimBlanks(examNumber.text()).isEmpty();
        if (examNumberGiven && !isNumericText(examNumber.text()))
            return refuse(examNumber, kExamNumberRefused);
        // Five characters do not keep a number within 16 bits: 99999 can be typed and is numeric,
        // but is too large, so it is refused here.
        if (examNumberGiven && !typedWhole16(examNumber.text()))
            return refuse(examNumber, kExamNumberRefused);
        ok = bx::kTrue16;
    } catch (const std::exception &e) {
        // After an exception ok is still 0, so a check that could not finish counts as a refusal.
        report(0, QStringLiteral("Validate_Data"), &e);
    }
}
