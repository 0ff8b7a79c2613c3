/*
 * Shows one pupil together with the family, and keeps showing apart from storing. The read-only
 * query in m_navigation fills the bound boxes, while changes go through m_pupils and m_families,
 * where the shown record is looked up by its id before it is edited. The edit modes of those two
 * tell what is pending; since leaving a box can start an edit, Changes_Outstanding moves the focus
 * before it reads them. load opens the data controls, and activation then fills the lists and
 * moves to a pupil. The hidden txt_Saved_Pupil_id carries that pupil from one activation to the
 * next.
 */
#include "records/pupils/PupilScreen.h"

#include "engine/Errors.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/FamilyScreen.h"
#include "records/RecordPattern.h"
#include "records/pupils/PupilDates.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

using namespace bx::forms;
using namespace bx::records;

namespace {

const ScreenSpec kScreen{.name = "frm_Pupil", .caption = "Pupil Details", .left = 0, .top = 0, .width = 9480,
                         .height = 6840, .controlBox = false, .maxButton = false};

// Rows of the pupil boxes and of the family boxes below them.
constexpr int kRow = 345;
// Leaves room for the navigation frame, which ends at 60 + 1035 = 1095.
constexpr int kTop = 1260;
constexpr int row(int n) { return kTop + n * kRow; }
// The pupil fills rows 0 to 9, so the family starts below row 10: 1260 + 10 * 345 + 150 = 4860.
// Its third row is at 5550 and that box ends at 5835, just above the status frame at 5985. Another
// pupil row would push the family into that frame.
constexpr int kFamilyTop = row(10) + 150;
constexpr int familyRow(int n) { return kFamilyTop + n * kRow; }
constexpr int kBox = 285;
constexpr int kLabelTop = 60;   // a label sits level with the text of its box

// Left column: labels and boxes; right column likewise.
constexpr int kLeftLabel = 120, kLeftLabelWidth = 1500, kLeftBox = 1740, kLeftBoxWidth = 2760;
// The columns are spaced 120 apart: left labels end at 1620 and their boxes start at 1740; those
// end at 4500 and the right labels start at 4620; those end at 5760 and the right boxes start at
// 5880. The right boxes end at 9360, 120 short of the screen's width.
constexpr int kRightLabel = 4620, kRightLabelWidth = 1140, kRightBox = 5880, kRightBoxWidth = 3480;

ControlSpec leftLabel(const char *name, const char *caption, int n)
{
    return {.kind = Kind::Label, .name = name, .caption = caption, .left = kLeftLabel, .top = row(n) + kLabelTop,
            .width = kLeftLabelWidth, .height = 255, .alignment = AlignRight};
}
ControlSpec rightLabel(const char *name, const char *caption, int n)
{
    return {.kind = Kind::Label, .name = name, .caption = caption, .left = kRightLabel, .top = row(n) + kLabelTop,
            .width = kRightLabelWidth, .height = 255, .alignment = AlignRight};
}

// The names are the keys by which box(), the handlers and the tables below find a control, so a
// renamed control must be renamed there too. A control with a container is placed relative to it:
// the navigation list is 5520 wide at 120 inside a frame of 5760. The tab indexes run without a
// gap from 0 to 29. The two invisible boxes at the end hold the ids of the shown family and pupil.
const ControlSpec kControls[] = {
    {.kind = Kind::Frame, .name = "frame_Navigation", .left = 120, .top = 60, .width = 5760, .height = 1035},
    {.kind = Kind::ComboBox, .name = "cmb_Navigation", .left = 120, .top = 240, .width = 5520, .height = 315,
     .container = "frame_Navigation", .tabIndex = 0, .style = DropDownList},
    {.kind = Kind::CommandButton, .name = "cmd_First", .caption = "&First", .left = 120, .top = 630, .width = 1275,
     .height = 330, .container = "frame_Navigation", .tabIndex = 1},
    {.kind = Kind::CommandButton, .name = "cmd_Prev", .caption = "&Previous", .left = 1535, .top = 630, .width = 1275,
     .height = 330, .container = "frame_Navigation", .tabIndex = 2},
    {.kind = Kind::CommandButton, .name = "cmd_Next", .caption = "&Next", .left = 2950, .top = 630, .width = 1275,
     .height = 330, .container = "frame_Navigation", .tabIndex = 3},
    {.kind = Kind::CommandButton, .name = "cmd_Last", .caption = "&Last", .left = 4365, .top = 630, .width = 1275,
     .height = 330, .container = "frame_Navigation", .tabIndex = 4},
    {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add New", .left = 6360, .top = 240, .width = 1400,
     .height = 420, .tabIndex = 5},
    {.kind = Kind::CommandButton, .name = "cmd_Delete", .caption = "&Delete", .left = 7920, .top = 240, .width = 1400,
     .height = 420, .tabIndex = 6},

    // The pupil: names, dates, gender and notes on the left ...
    leftLabel("lbl_First_Name", "First Name :", 0),
    {.kind = Kind::TextBox, .name = "txt_First_Name", .left = kLeftBox, .top = row(0), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 7, .maxLength = 255},
    leftLabel("lbl_Alt_Surname", "Alternate Surname :", 1),
    {.kind = Kind::TextBox, .name = "txt_Alt_Surname", .left = kLeftBox, .top = row(1), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 8, .maxLength = 255},
    leftLabel("lbl_BirthDate", "Date of Birth :", 2),
    {.kind = Kind::TextBox, .name = "txt_BirthDate", .left = kLeftBox, .top = row(2), .width = 1500, .height = kBox,
     .tabIndex = 9},
    leftLabel("lbl_StartDate", "Start Date :", 3),
    {.kind = Kind::TextBox, .name = "txt_StartDate", .left = kLeftBox, .top = row(3), .width = 1500, .height = kBox,
     .tabIndex = 10},
    leftLabel("lbl_Gender", "Gender :", 4),
    {.kind = Kind::TextBox, .name = "txt_Gender", .left = kLeftBox, .top = row(4), .width = 420, .height = kBox,
     .tabIndex = 11, .maxLength = 1},
    leftLabel("lbl_Medical", "Medical Info :", 5),
    {.kind = Kind::TextBox, .name = "txt_Medical", .left = kLeftBox, .top = row(5), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 12, .maxLength = 255},
    leftLabel("lbl_Special_Needs", "Special Needs :", 6),
    {.kind = Kind::TextBox, .name = "txt_Special_Needs", .left = kLeftBox, .top = row(6), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 13, .maxLength = 255},
    leftLabel("lbl_Regn_Fee", "Registration :", 7),
    {.kind = Kind::TextBox, .name = "txt_Regn_Fee", .left = kLeftBox, .top = row(7), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 14, .maxLength = 255},
    leftLabel("lbl_Ethnicity", "Ethnicity :", 8),
    {.kind = Kind::TextBox, .name = "txt_Ethnicity", .left = kLeftBox, .top = row(8), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 15, .maxLength = 255},
    leftLabel("lbl_Pupil_Notes", "Pupil Notes :", 9),
    {.kind = Kind::TextBox, .name = "txt_Pupil_Notes", .left = kLeftBox, .top = row(9), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 16, .maxLength = 255},

    // ... e-mail, type and the four references on the right.
    rightLabel("lbl_E_Mail", "E-Mail :", 0),
    {.kind = Kind::TextBox, .name = "txt_E_Mail", .left = kRightBox, .top = row(0), .width = kRightBoxWidth,
     .height = kBox, .tabIndex = 17, .maxLength = 255},
    rightLabel("lbl_Marker", "Type :", 1),
    {.kind = Kind::TextBox, .name = "txt_Marker", .left = kRightBox, .top = row(1), .width = 1500, .height = kBox,
     .tabIndex = 18, .maxLength = 10},
    rightLabel("lbl_Ref", "References :", 2),
    {.kind = Kind::TextBox, .name = "txt_Ref", .left = kRightBox, .top = row(2), .width = kRightBoxWidth,
     .height = kBox, .tabIndex = 19, .maxLength = 255},
    {.kind = Kind::TextBox, .name = "txt_Ref2", .left = kRightBox, .top = row(3), .width = kRightBoxWidth,
     .height = kBox, .tabIndex = 20, .maxLength = 255},
    {.kind = Kind::TextBox, .name = "txt_Ref3", .left = kRightBox, .top = row(4), .width = kRightBoxWidth,
     .height = kBox, .tabIndex = 21, .maxLength = 255},
    {.kind = Kind::TextBox, .name = "txt_Ref4", .left = kRightBox, .top = row(5), .width = kRightBoxWidth,
     .height = kBox, .tabIndex = 22, .maxLength = 255},

    // The family, below the pupil; its list and "Add New Family" to the right of the family name.
    {.kind = Kind::Line, .name = "lin_Family", .x1 = 120, .y1 = kFamilyTop - 90, .x2 = 9360, .y2 = kFamilyTop - 90},
    {.kind = Kind::Label, .name = "lbl_Family_Name", .caption = "Family Name :", .left = kLeftLabel,
     .top = familyRow(0) + kLabelTop, .width = kLeftLabelWidth, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Family_Name", .left = kLeftBox, .top = familyRow(0), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 23, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Family_Names", .caption = "To Change the Family Name, select a new name here:",
     .left = kRightLabel, .top = familyRow(0) + kLabelTop, .width = 4740, .height = 255},
    {.kind = Kind::ComboBox, .name = "cmb_Family_Names", .left = kRightLabel, .top = familyRow(1) - 15, .width = 3000,
     .height = 315, .tabIndex = 24},
    {.kind = Kind::CommandButton, .name = "cmd_Add_Family", .caption = "Add New Fa&mily", .left = 7800,
     .top = familyRow(1) - 45, .width = 1560, .height = 375, .tabIndex = 25},
    {.kind = Kind::Label, .name = "lbl_Address", .caption = "Address :", .left = kLeftLabel,
     .top = familyRow(1) + kLabelTop, .width = kLeftLabelWidth, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Address", .left = kLeftBox, .top = familyRow(1), .width = kLeftBoxWidth,
     .height = kBox, .tabIndex = 26, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Post_Code", .caption = "Post Code :", .left = kLeftLabel,
     .top = familyRow(2) + kLabelTop, .width = kLeftLabelWidth, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Post_Code", .left = kLeftBox, .top = familyRow(2), .width = 1500,
     .height = kBox, .tabIndex = 27, .maxLength = 255},

    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 5985, .width = 5760,
     .height = 735},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 300, .width = 5520, .height = kBox,
     .container = "frame_status", .tabStop = false, .locked = true},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 6360, .top = 6180, .width = 1400,
     .height = 420, .tabIndex = 28},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 7920, .top = 6180, .width = 1400,
     .height = 420, .tabIndex = 29},

    {.kind = Kind::TextBox, .name = "txt_Family_id", .left = 6360, .top = 5000, .width = 1215, .height = kBox,
     .visible = false, .tabStop = false},
    {.kind = Kind::TextBox, .name = "txt_Saved_Pupil_id", .left = 7920, .top = 5000, .width = 1215, .height = kBox,
     .visible = false, .tabStop = false},
};

// The constructor attaches a click handler to each of these by its name.
const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Family", .caption = "&Family"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The boxes bound to data_Navigation and the columns they show.
struct Bound
{
    // Both are plain pointers, so an entry must be made of string literals or other text that
    // outlives the screen.
    const char *box;
    const char *column;
};
// Serves twice: the constructor gives the visible boxes their Enter key, and Setup_Controls binds
// each box to its column. Since txt_Family_id is among them, a move to another pupil also changes
// that box and runs txt_Family_id_Change. txt_Saved_Pupil_id is not bound;
// data_Navigation_Reposition fills it.
const Bound kBound[] = {
    {"txt_First_Name", "Pupil_FirstName"},
    {"txt_Alt_Surname", "Pupil_SurName"},
    {"txt_BirthDate", "Pupil_Birthdate"},
    {"txt_Gender", "Pupil_Gender"},
    {"txt_Marker", "Pupil_Marker"},
    {"txt_E_Mail", "Pupil_E_Mail"},
    {"txt_Ref", "Pupil_Ref_Num"},
    {"txt_Ref2", "Pupil_Ref_Num2"},
    {"txt_Ref3", "Pupil_Ref_Num3"},
    {"txt_Ref4", "Pupil_Ref_Num4"},
    {"txt_Medical", "Pupil_Medical"},
    {"txt_Special_Needs", "Pupil_Special_Needs"},
    {"txt_StartDate", "Pupil_Startdate"},
    {"txt_Regn_Fee", "Pupil_Regn_Fee"},
    {"txt_Ethnicity", "Pupil_Ethnicity"},
    {"txt_Pupil_Notes", "Pupil_Notes"},
    {"txt_Family_Name", "Family_Name"},
    {"txt_Address", "Family_Address"},
    {"txt_Post_Code", "Family_PostCode"},
    {"txt_Family_id", "Family_id"},
};

// The fifteen pupil boxes that Clear_Pupil empties (the gender box gets "F").
const char *const kPupilBoxes[] = {
    "txt_First_Name", "txt_BirthDate", "txt_Alt_Surname", "txt_Medical", "txt_Ref", "txt_Ref2", "txt_Ref3",
    "txt_Ref4", "txt_Marker", "txt_E_Mail", "txt_Special_Needs", "txt_Pupil_Notes", "txt_StartDate",
    "txt_Regn_Fee", "txt_Ethnicity",
};
// The hidden id box is left out because it carries no highlight; Clear_Family empties it by
// itself.
const char *const kFamilyBoxes[] = {"txt_Family_Name", "txt_Address", "txt_Post_Code"};

const QString kModule = QStringLiteral("fpupils");
const QString kListModule = QStringLiteral("fPupils");
const QString kMainMenu = QStringLiteral("frm_Main_Menu");

// The navigator's code is not tied to pupils, so this screen hands it the wording of its messages
// and the procedure names under which its errors are reported.
NavigatorTexts navigatorTexts()
{
    NavigatorTexts texts;
    texts.listOutOfDate = QStringLiteral("Unexpected error - pupil names are out of date");
    texts.selectedNotFound = QStringLiteral("Unexpected error - selected pupil name could not be found");
    texts.choosingWhileEditing = QStringLiteral("Cannot move - there are outstanding changes.");
    texts.moduleCode = kModule;
    texts.listModuleCode = kListModule;
    texts.setupListWhere = QStringLiteral("Setup_Navig_List");
    texts.moveSelectedWhere = QStringLiteral("Move_Selected_Navigation");
    texts.listClickWhere = QStringLiteral("cmb_Navigation_Click");
    texts.firstWhere = QStringLiteral("cmd_first");
    texts.previousWhere = QStringLiteral("cmd_Prev");
    texts.nextWhere = QStringLiteral("cmn_Next_Click");
    texts.lastWhere = QStringLiteral("cmd_last");
    texts.emptyListOnRefusal = true;
    return texts;
}

// A data control of this screen as Setup_Controls opens it.
void openOn(DataControl &data, const QString &source, bool readOnly)
{
    // These are settings alone; the caller's refresh afterwards reads the rows.
    data.setDatabaseName(Database_Path);
    data.setRecordSource(source);
    data.setRecordsetType(bx::engine::RecordsetType::Dynaset);
    data.setReadOnly(readOnly);
    data.setOptions(bx::engine::option::Consistent | bx::engine::option::SeeChanges);   // 544
}

} // namespace

// The base class gets the control table first, because the navigator is then handed two of those
// controls by reference along with m_navigation. The navigator asks about pending changes through
// Changes_Outstanding, so a question from it also moves the focus. Nothing is read from the
// database here; load does that.
frm_Pupil::frm_Pupil()
    : Screen(kScreen, kControls, kMenus),
      m_navigation(QStringLiteral("data_Navigation"), QStringLiteral("Navigation")),
      m_pupils(QStringLiteral("data_Pupils"), QStringLiteral("Pupil")),
      m_families(QStringLiteral("data_Families"), QStringLiteral("family")),
      m_navigator(m_navigation, *comboBox(QStringLiteral("cmb_Navigation")), *textBox(QStringLiteral("txt_Status")),
                  QStringLiteral("Pupil_id"),
                  [](const bx::engine::Recordset &row) -> std::optional<QString> { return Pupil_Display_Name(row); },
                  [this] { return Changes_Outstanding() ? 1 : 0; }, navigatorTexts())
{
    // Enter moves on in every visible bound box.
    for (const Bound &bound : kBound) {
        // This leaves out txt_Family_id, the one bound box that the user cannot see.
        if (box(bound.box).visible())
            onKeyPress(QString::fromLatin1(bound.box), [](int &key) { Glob_Enter_To_Tab(key); });
    }

    // Leaving a pupil box.
    for (const char *name : kPupilBoxes) {
        const QString boxName = QString::fromLatin1(name);
        // The two dates get their own handlers below, each with its own question about a date in
        // the future.
        if (boxName == QLatin1String("txt_BirthDate") || boxName == QLatin1String("txt_StartDate"))
            continue;
        // The handler keeps this pointer, so the box has to live as long as the handler does.
        TextBox *pupilBox = textBox(boxName);
        onLostFocus(boxName, [this, pupilBox] { Check_lostfocus_Pupil(*pupilBox); });
    }
    onLostFocus("txt_BirthDate", [this] {
        dateBoxLeft(box("txt_BirthDate"), QStringLiteral("The birthdate is in the future! OK?"));
    });
    onLostFocus("txt_StartDate", [this] {
        dateBoxLeft(box("txt_StartDate"), QStringLiteral("The Startdate is in the future! OK?"));
    });
    onLostFocus("txt_Gender", [this] { txt_Gender_LostFocus(); });

    // The family section.
    onLostFocus("txt_Family_Name", [this] { txt_Family_Name_LostFocus(); });
    // For the list, a click means that an entry was chosen.
    onClick("cmb_Family_Names", [this] { cmb_Family_Names_Click(); });
    onLostFocus("txt_Address", [this] { txt_Address_LostFocus(); });
    onLostFocus("txt_Post_Code", [this] { txt_Post_Code_LostFocus(); });
    // The button takes the focus before the click is handled, so that the box being left can deal
    // with its text first. A name just typed may thus already have begun a new family, and the
    // click then finds an addition pending and adds no second one.
    onClick("cmd_Add_Family", [this] { takeFocus("cmd_Add_Family"); cmd_Add_Family_Click(); });
    // Runs for changes made by code as well as by the navigation; the handler itself tells which
    // of them concern the pupil.
    onChange("txt_Family_id", [this] { txt_Family_id_Change(); });

    // Navigation.
    onClick("cmd_First", [this] { m_navigator.move(RecordNavigator::Move::First); });
    // These buttons need no focus handling of their own, because the navigator's question to
    // Changes_Outstanding moves the focus.
    onClick("cmd_Prev", [this] { m_navigator.move(RecordNavigator::Move::Previous); });
    onClick("cmd_Next", [this] { m_navigator.move(RecordNavigator::Move::Next); });
    onClick("cmd_Last", [this] { m_navigator.move(RecordNavigator::Move::Last); });
    onClick("cmb_Navigation", [this] { cmb_Navigation_Click(); });

    // Editing.
    onClick("cmd_Add", [this] { cmd_Add_Click(); });
    onClick("cmd_Cancel", [this] { takeFocus("cmd_Cancel"); cmd_Cancel_Click(); });
    onClick("cmd_Update", [this] { cmd_Update(); });
    onClick("cmd_Delete", [this] { cmd_Delete(); });

    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_Family", [this] { mnu_Family_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, 1270); });

    // The data controls' events.
    QObject::connect(&m_navigation, &DataControl::reposition, this, [this] { data_Navigation_Reposition(); });
    QObject::connect(&m_families, &DataControl::reposition, this, [this] { data_Families_Reposition(); });
    // Box values reach the tables only through "&Update": the navigation and
    // the pupil never store on their own; the family stores when it is told to.
    QObject::connect(&m_navigation, &DataControl::validate, this, [](DataAction, bool &save) { save = false; });
    QObject::connect(&m_pupils, &DataControl::validate, this, [](DataAction, bool &save) { save = false; });
    // Update_Family calls updateRecord, which arrives here as an Update and is let through. Any
    // other action, such as a move or a close, stores nothing, so a half-finished family is not
    // written by accident.
    QObject::connect(&m_families, &DataControl::validate, this,
                     [](DataAction action, bool &save) { save = action == DataAction::Update; });
    // The inner handler copies the message pointer because it runs long after this call has ended;
    // the literals passed below live as long as the program. The changed response tells the data
    // control to carry on after the error has been reported.
    const auto errorEvent = [this](DataControl &data, const char *message) {
        QObject::connect(&data, &DataControl::error, this, [message](int, int &response) {
            Report_Error(0, QString::fromLatin1(message), MsgOk, kModule, QString());
            response = DataErrContinue;
        });
    };
    errorEvent(m_navigation, "Error accessing Navigation Control ");
    errorEvent(m_pupils, "Error accessing Pupil Control ");
    errorEvent(m_families, "Error accessing Family Control ");
}

// Gives a reference, so the name must be that of a text box in kControls.
TextBox &frm_Pupil::box(const char *name) const { return *textBox(QString::fromLatin1(name)); }

QString frm_Pupil::boxText(const char *name) const { return box(name).text(); }

void frm_Pupil::takeFocus(const char *button) { bx::records::takeFocus(*this, QString::fromLatin1(button)); }

// Called from the catch blocks of the handlers, which end the exception there instead of letting
// it pass into the event loop. The error's own number and text go along through pendingError.
void frm_Pupil::report(const QString &moduleCode, const QString &where, const std::exception &error) const
{
    Report_Error(0, text::kUnexpected, MsgInformation, moduleCode, where, pendingError(error));
}

// ---------------------------------------------------------------- shared procedures

bool frm_Pupil::Changes_Outstanding()
{
    // Asking has a side effect: the focus leaves the current box and waiting events are handled.
    // That is needed because an edit may begin only when its box is left. After typing a new
    // address, for example, the family is still in EditNone until Check_lostfocus_Family has run,
    // and reading the modes earlier would miss the change.
    button(QStringLiteral("cmd_Update"))->setFocus();
    QCoreApplication::processEvents();   // the box being left is handled first
    return m_pupils.editMode() != bx::engine::EditNone || m_families.editMode() != bx::engine::EditNone;
}

bool frm_Pupil::Find_Pupil()
{
    try {
        // The navigation is a read-only query, so a pupil is edited in m_pupils. This makes the
        // shown pupil the current record there, and callers begin their edit only after a true
        // answer.
        const QVariant id = m_navigation.value(QStringLiteral("Pupil_id"));
        if (m_pupils.findFirst(QStringLiteral("Pupil_id"), id))
            return true;
        Report_Error(300007, text::kUnexpected, MsgInformation, kModule,
                     QStringLiteral("Find_Pupil couldnt find id ") + QStringLiteral("Pupil_id = ") + id.toString());
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Find_Pupil"), e);
    }
    return false;
}

// Gives the text of a pupil in the navigation list and also the text shown after a move, so both
// stay alike. Family "Smith", first name "Ann" and no alternate surname give "SMITH Ann " with the
// last blank kept.
QString frm_Pupil::Pupil_Display_Name(const bx::engine::Recordset &rows)
{
    // A missing value (Null) reads as an empty text.
    return rows.value(QStringLiteral("Family_Name")).toString().toUpper() + QLatin1Char(' ')
           + rows.value(QStringLiteral("Pupil_FirstName")).toString() + QLatin1Char(' ')
           + rows.value(QStringLiteral("Pupil_SurName")).toString();
}

// Empties what the screen shows; the records and their edit modes stay as they are.
void frm_Pupil::Clear_Pupil()
{
    try {
        for (const char *name : kPupilBoxes)
            box(name).setText(QString());
        // Gender is not in kPupilBoxes because it gets a starting value instead of being emptied.
        box("txt_Gender").setText(QStringLiteral("F"));
        Clear_Pupil_Highlights();
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Clear_Pupil"), e);
    }
}

void frm_Pupil::Clear_Pupil_Highlights()
{
    try {
        for (const char *name : kPupilBoxes)
            clearMark(box(name));
        // Done by itself, as the gender box is not in kPupilBoxes.
        clearMark(box("txt_Gender"));
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Clear_Pupil_Highlights"), e);
    }
}

void frm_Pupil::Clear_Family()
{
    try {
        // The empty id makes txt_Family_id_Change return at once, so clearing the boxes does not
        // re-link the pupil. It also tells Check_lostfocus_Family that no family is shown.
        box("txt_Family_id").setText(QString());
        for (const char *name : kFamilyBoxes)
            box(name).setText(QString());
        Clear_Family_Highlights();
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Clear_Family"), e);
    }
}

void frm_Pupil::Clear_Family_Highlights()
{
    try {
        for (const char *name : kFamilyBoxes)
            clearMark(box(name));
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Clear_Family_Highlights"), e);
    }
}

void frm_Pupil::Clear_Pupil_And_Family()
{
    Clear_Family();
    Clear_Pupil();
}

// Locks the details alone. The family name and the list stay usable, so that a family can still be
// chosen; leaving a filled name box or beginning a new family unlocks the details again.
void frm_Pupil::Lock_Family(bool locked)
{
    try {
        box("txt_Address").setLocked(locked);
        box("txt_Post_Code").setLocked(locked);
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Lock_Family"), e);
    }
}

// ---------------------------------------------------------------- loading and activation

void frm_Pupil::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    frame(QStringLiteral("frame_status"))->setBackColour(Form_Back_Colour);
    frame(QStringLiteral("frame_Navigation"))->setBackColour(Form_Back_Colour);
    status().setText(QString());
    // Emptied before Setup_Controls, whose last refresh writes the first pupil's id here. In the
    // other order that id would be lost and activation would have no pupil to return to.
    box("txt_Saved_Pupil_id").setText(QString());
    Setup_Controls();
    // Good for one activation: Form_Activate takes the value and resets it.
    m_justLoaded = true;
}

void frm_Pupil::Setup_Controls()
{
    try {
        // The families and pupils are opened before the navigation, because showing its first
        // pupil fills the family id box, and the handler of that box looks at m_pupils.
        openOn(m_families, QStringLiteral("Select * from Families order by Family_Name"), false);
        m_families.refresh();
        openOn(m_pupils, QStringLiteral("Pupils"), false);
        m_pupils.refresh();
        // Opened read-only, since it serves for showing and moving.
        openOn(m_navigation, QStringLiteral("Qry_Select_Pupil_Details"), true);
        // Bound before the refresh, so that the first pupil appears in the boxes as soon as it
        // becomes current.
        for (const Bound &bound : kBound)
            m_navigation.bind(box(bound.box), QString::fromLatin1(bound.column));
        m_navigation.refresh();   // the first pupil becomes current (and saved)
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Setup_Controls"), e);
    }
}

void frm_Pupil::activate() { Form_Activate(); }

// Runs on each activation, not just the first. It reads the data again if the screen was left in
// between, rebuilds both lists and goes back to the pupil last shown, or begins a new pupil if
// there are none.
void frm_Pupil::Form_Activate()
{
    try {
        // The counterpart is in unload, which shows the main menu again.
        hideScreen(kMainMenu);
        // Copied before anything is read again, because each reposition of the navigation on the
        // way overwrites the box.
        const QString saved = bx::trimBlanks(boxText("txt_Saved_Pupil_id"));
        // Straight after loading, the controls already hold the file as it is
        // and stand on the saved (first) pupil: reading it all again is waste.
        const bool justLoaded = std::exchange(m_justLoaded, false);
        if (!saved.isEmpty() && !justLoaded)
            Refresh_After_Return(saved.toInt());
        Setup_Navig_List();
        Setup_Family_List();
        if (m_pupils.isEmpty()) {
            cmd_Add_Click();   // no pupils: start adding one
            return;
        }
        ComboBox &pupils = *comboBox(QStringLiteral("cmb_Navigation"));
        int entry = 0;
        if (!saved.isEmpty())
            entry = std::max<int>(Glob_Search_Combo(pupils, saved.toInt()), 0);
        // Both settings of the index may raise a click, and cmb_Navigation_Click ignores clicks
        // while this flag is up. The single move is then made below.
        m_choosingByCode = true;
        pupils.setListIndex(-1);
        pupils.setListIndex(entry);
        m_choosingByCode = false;
        // An empty list leaves the index negative, and there is nothing to move to.
        if (pupils.listIndex() >= 0)
            Move_Selected_Navigation(qint32(pupils.itemData(pupils.listIndex())));
    } catch (const std::exception &e) {
        // An error between the two settings would otherwise leave the flag up, and the list would
        // ignore the user's clicks from then on.
        m_choosingByCode = false;
        report(kModule, QStringLiteral("Form_Activate"), e);
    }
}

// Brings in what was changed while another screen was in front, then looks for the same pupil
// again. If that pupil is gone, the first one is shown; with no pupils at all it stops early and
// Form_Activate starts an addition.
void frm_Pupil::Refresh_After_Return(qint32 pupilId)
{
    try {
        status().setText(QString());
        m_families.requery();
        m_pupils.requery();
        // The navigation comes after the families and pupils here and in the refreshes below,
        // because its repositions fill the boxes whose handlers use the other two.
        m_navigation.requery();
        m_families.refresh();
        m_pupils.refresh();
        m_navigation.refresh();
        if (m_navigation.isEmpty())
            return;
        if (!m_navigation.findFirst(QStringLiteral("Pupil_id"), pupilId))
            m_navigation.moveFirst();
    } catch (const std::exception &e) {
        report(kListModule, QStringLiteral("Refresh_After_Return"), e);
    }
}

// ---------------------------------------------------------------- the lists

void frm_Pupil::Setup_Navig_List() { m_navigator.Setup_List(); }

void frm_Pupil::Setup_Family_List()
{
    ComboBox &families = *comboBox(QStringLiteral("cmb_Family_Names"));
    try {
        // Cleared before the test for families, so that an empty table leaves an empty list and
        // not the old names.
        families.clear();
        if (m_families.isEmpty())
            return;
        setHourglass(true);
        // The family recordset itself is walked: it is left after its last
        // family. The walk is one pass: no row shows itself in the list on
        // the way (which would search the list once a row).
        const QScopedValueRollback<bool> filling(m_fillingFamilyList, true);
        const bx::engine::Recordset::Reading reading(*m_families.recordset());   // one lock for the whole walk
        // Gathered first and added in one call, so that the list is filled once instead of row by
        // row.
        QList<ComboBox::Entry> entries;
        // The id goes along as item data, by which Move_Selected_Family finds the family again.
        // Afterwards m_families has no current record, so code that needs the shown family must
        // find it first.
        for (m_families.moveFirst(); !m_families.eof(); m_families.moveNext())
            entries.push_back({m_families.value(QStringLiteral("Family_Name")).toString(),
                               m_families.value(QStringLiteral("Family_id")).toLongLong()});
        families.addItems(entries);
    } catch (const std::exception &e) {
        // The hourglass has to be taken off on this way out too, before the error is reported.
        setHourglass(false);
        report(kListModule, QStringLiteral("Setup_Family_List"), e);
        return;
    }
    setHourglass(false);
}

void frm_Pupil::Move_Selected_Navigation(qint32 pupilId) { m_navigator.Move_Selected(pupilId); }

void frm_Pupil::cmb_Navigation_Click()
{
    if (m_choosingByCode)
        return;   // activation moves to the entry itself
    m_navigator.listClicked();
}

// Completes what the binding does for a newly current pupil: the name in the navigation list, the
// saved id and the two dates in the screen's own format.
void frm_Pupil::data_Navigation_Reposition()
{
    try {
        // An empty query repositions too, and has no values to read.
        if (!m_navigation.hasCurrentRecord())
            return;
        comboBox(QStringLiteral("cmb_Navigation"))->setText(Pupil_Display_Name(*m_navigation.recordset()));
        // This is the id that the next activation reads to come back to the same pupil.
        box("txt_Saved_Pupil_id").setText(m_navigation.value(QStringLiteral("Pupil_id")).toString());
        // The dates as the screen shows them; showing them is no change.
        const struct
        {
            const char *box;
            const char *column;
        } dates[] = {{"txt_BirthDate", "Pupil_Birthdate"}, {"txt_StartDate", "Pupil_Startdate"}};
        for (const auto &date : dates) {
            const QVariant value = m_navigation.value(QString::fromLatin1(date.column));
            TextBox &dateBox = box(date.box);
            dateBox.setText(value.isNull() ? QString() : pupilDateText(value.toDateTime().date()));
            // Has to follow setText, which would otherwise leave the box counted as changed by the
            // user.
            m_navigation.setDataChanged(dateBox, false);
        }
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("data_navigation_Reposition"), e);
    }
}

void frm_Pupil::data_Families_Reposition()
{
    try {
        // Set by Setup_Family_List while it walks through all the families.
        if (m_fillingFamilyList)
            return;
        // During a pending change the list keeps its text. With none pending it follows the
        // current family, whether that was found by name or by id.
        if (m_families.hasCurrentRecord() && m_families.editMode() == bx::engine::EditNone)
            comboBox(QStringLiteral("cmb_Family_Names"))->setText(m_families.value(QStringLiteral("Family_Name")).toString());
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("data_Families_Reposition"), e);
    }
}

// ---------------------------------------------------------------- the family screen, closing

void frm_Pupil::mnu_Family_Click()
{
    try {
        if (Changes_Outstanding()) {
            showBox(text::kOutstandingCannotMove, MsgOk);
            return;
        }
        frm_Family &family = Screens::get<frm_Family>();   // loading it empties its txt_Xfer_Id
        // Set after the screen has been fetched, since loading it would empty the id again. When
        // the user comes back, Form_Activate reads the families anew and so picks up changes made
        // there.
        family.txt_Xfer_Id().setText(boxText("txt_Family_id"));
        Screens::show(family);
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("mnu_Family_Click"), e);
    }
}

// With changes pending, a yes stores them and stays on the screen, and a no drops them and closes
// it.
void frm_Pupil::mnu_Exit_Click()
{
    try {
        if (!Changes_Outstanding()) {
            Screens::unload(*this);
            return;
        }
        if (askSaveChanges()) {
            cmd_Update();   // the screen stays open whatever the outcome
            return;
        }
        // The pupil's edit is cancelled before the screen closes. The family needs no such step,
        // because its validate handler stores on an Update only.
        if (m_pupils.editMode() != bx::engine::EditNone)
            m_pupils.cancelUpdate();
        Screens::unload(*this);   // closing the data controls drops a pending family change
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("mnu_Exit"), e);
        // The screen closes even when dropping the changes failed, so that an error cannot hold
        // the user in it.
        Screens::unload(*this);
    }
}

// Leaves the cancel argument alone and so does not stop the closing; pending changes were asked
// about in mnu_Exit_Click.
void frm_Pupil::queryUnload(bool &, UnloadMode)
{
    // Each closing goes ahead whatever the one before it did; failures are only logged.
    for (DataControl *data : {&m_pupils, &m_families, &m_navigation}) {
        // Caught inside the loop, so that one control that fails to close does not keep the next
        // ones open.
        try {
            data->close();
        } catch (const std::exception &e) {
            // Taken apart here because the number and description are written into the place text
            // of the report.
            const Pending_Error error = pendingError(e);
            Report_Error(200000, text::kUnexpectedClosing, MsgInformation, kModule,
                         QStringLiteral("Form_QueryUnload err = ") + QString::number(error.number)
                             + QStringLiteral(" - ") + error.description);
        }
    }
}

void frm_Pupil::unload(bool &)
{
    try {
        // Form_Activate hid the main menu, so without this the user would be left with no screen
        // to go on from.
        showScreen(kMainMenu);
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Form_Unload"), e);
    }
}
