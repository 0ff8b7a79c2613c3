/*
 * Builds the screen on which families are browsed, added, changed and deleted, as a set of tables
 * plus a few overrides of the shared record screen. The tables give the layout, the bound columns
 * and the texts, and the base class navigates, stores and deletes by them. Particular to families
 * are the pupils' list, refilled when the hidden id box changes, the upper-case post code, the
 * name checks before storing, and the hand-over box. That box must be filled after loading and
 * before showing, because it decides both the first record and which screen is hidden and shown
 * again.
 */
#include "records/FamilyScreen.h"

#include "engine/Database.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/RecordPattern.h"
#include "shell/Globals.h"

#include <QStringList>
#include <algorithm>

using namespace bx::forms;
using namespace bx::records;

namespace {

const ScreenSpec kScreen{.name = "frm_Family", .caption = "Families", .left = 1200, .top = 900, .width = 9120,
                         .height = 6960, .controlBox = false, .maxButton = false};

// A control with a container has its left and top counted from that container: txt_Status has top
// 330 inside frame_status, which itself starts at 5970. Controls are looked up by these names, so
// renaming one here means changing the field tables and the textBox and listBox calls as well. The
// tab order runs from the navigation frame through Add and Delete to the fields, and ends at
// Update and Cancel.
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

    {.kind = Kind::Label, .name = "lbl_Family_Name", .caption = "Family Name :", .left = 120, .top = 1440,
     .width = 1500, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Family_Name", .left = 1740, .top = 1380, .width = 3900, .height = 315,
     .tabIndex = 7, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Address", .caption = "Address :", .left = 120, .top = 1845, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Address", .left = 1740, .top = 1785, .width = 3900, .height = 315,
     .tabIndex = 8, .maxLength = 255},
    {.kind = Kind::TextBox, .name = "txt_Address2", .left = 1740, .top = 2190, .width = 3900, .height = 315,
     .tabIndex = 9, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Address3", .caption = "Town :", .left = 120, .top = 2655, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Address3", .left = 1740, .top = 2595, .width = 3900, .height = 315,
     .tabIndex = 10, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Address4", .caption = "County :", .left = 120, .top = 3060, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Address4", .left = 1740, .top = 3000, .width = 3900, .height = 315,
     .tabIndex = 11, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Post_Code", .caption = "Post Code :", .left = 120, .top = 3465, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Post_Code", .left = 1740, .top = 3405, .width = 1500, .height = 315,
     .tabIndex = 12, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Phone_1", .caption = "Phone 1 :", .left = 120, .top = 3870, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Phone_1", .left = 1740, .top = 3810, .width = 2400, .height = 315,
     .tabIndex = 13, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Phone_2", .caption = "Phone 2 :", .left = 120, .top = 4275, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Phone_2", .left = 1740, .top = 4215, .width = 2400, .height = 315,
     .tabIndex = 14, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Correspondence", .caption = "Correspondence :", .left = 120, .top = 4680,
     .width = 1500, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Correspondence", .left = 1740, .top = 4620, .width = 3900, .height = 315,
     .tabIndex = 15, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Marker", .caption = "Marker :", .left = 120, .top = 5085, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Marker", .left = 1740, .top = 5025, .width = 1500, .height = 315,
     .tabIndex = 16, .maxLength = 255},
    {.kind = Kind::Label, .name = "lbl_Notes", .caption = "Notes  :", .left = 120, .top = 5490, .width = 1500,
     .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Notes", .left = 1740, .top = 5430, .width = 3900, .height = 315,
     .tabIndex = 17, .maxLength = 255},

    {.kind = Kind::Label, .name = "lbl_Members", .caption = "Family Members :", .left = 6000, .top = 1425,
     .width = 2910, .height = 255},
    {.kind = Kind::ListBox, .name = "lst_Members", .left = 6000, .top = 1740, .width = 2910, .height = 2610,
     .enabled = false, .tabStop = false},

    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 5970,
     .width = 5520, .height = 780},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 5280, .height = 315,
     .container = "frame_status", .tabStop = false, .locked = true},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 6000, .top = 6150, .width = 1350,
     .height = 420, .tabIndex = 18},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 7560, .top = 6150, .width = 1350,
     .height = 420, .tabIndex = 19},

    {.kind = Kind::TextBox, .name = "txt_Family_id", .left = 6000, .top = 4560, .width = 1215, .height = 315,
     .visible = false, .tabStop = false, .maxLength = 255},
    {.kind = Kind::TextBox, .name = "txt_Xfer_Id", .left = 7320, .top = 4560, .width = 1215, .height = 315,
     .visible = false, .tabStop = false, .maxLength = 255},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// Pairs each editable box with its column in the record source. The base class takes its edit
// fields from this table in this order, gives each one the leaving rule and the Enter key
// handling, binds it, and later clears and unmarks it. A name that matches no control in kControls
// ends the program at construction.
const RecordField kFields[] = {
    {"txt_Family_Name", "Family_Name"},
    {"txt_Address", "Family_Address"},
    {"txt_Address2", "Family_Address2"},
    {"txt_Address3", "Family_Address3"},
    {"txt_Address4", "Family_Address4"},
    {"txt_Post_Code", "Family_PostCode"},
    {"txt_Phone_1", "Family_Phone_1"},
    {"txt_Phone_2", "Family_Phone_2"},
    {"txt_Correspondence", "Family_Correspondence"},
    {"txt_Marker", "Family_Marker"},
    {"txt_Notes", "Family_Notes"},
};

// Bound like the fields above but left out of the edit fields, so the id gets no pending mark and
// Clear_screen does not empty it. txt_Xfer_Id is in neither table, so it is not bound and moving
// from row to row does not overwrite the handed-over id.
const RecordField kHiddenFields[] = {
    {"txt_Family_id", "Family_id"},
};

// With listsUnnamedRows true, a family without a name still gets an entry in the drop-down list,
// an empty one. Rows are looked up by idColumn, while nameColumn and nameBox supply the list
// entries and the name used in messages. With closeAfterExitFailure false, an error during Exit is
// only reported and does not force the screen to close.
const RecordScreenValues kValues{
    .dataControl = "data_Families",
    .dataCaption = "Families",
    .recordSource = "Qry_Select_Family_Details",
    .idColumn = "Family_id",
    .nameColumn = "Family_Name",
    .nameBox = "txt_Family_Name",
    .firstField = "txt_Family_Name",
    .listsUnnamedRows = true,
    .choosingWhileEditing = "There are outstanding changes.",
    .listOutOfDate = "Unexpected error - titles are out of date",
    .selectedNotFound = "Unexpected error - selected title could not be found",
    .chooseLine = "Choose a Family Name to edit, or ",
    .addingText = "Adding a new Family",
    .uniqueKeyMessage = "The Family Name and Address must be unique",
    .notFoundAfterUpdate = "Could not find the Family that has just been updated!",
    .deletionRule = Deletion_Rule::Family,
    .refusedDeletion = "Deletion Abandoned",
    .errorEventMessage = "Error accessing Family Control ",
    .repositionWhere = "data_Families_Reposition",
    .moduleCode = "ffamily",
    .listModuleCode = "ffamilies",
    .repositionModuleCode = "ffamily",
    .helpContext = 1260,
    .closeAfterExitFailure = false,
};

// The opener is hidden on activation and shown again on closing by one of these two names.
const QString kPupilScreen = QStringLiteral("frm_Pupil");
const QString kMainMenu = QStringLiteral("frm_Main_Menu");

} // namespace

// The box is bound to Family_id, so a move to another row changes its text and refreshes the
// members without a call from the navigation code.
frm_Family::frm_Family() : RecordScreen(kScreen, kControls, kMenus, kValues, kFields, kHiddenFields)
{
    // Each time another family becomes current.
    onChange("txt_Family_id", [this] { Get_Members(); });
}

frm_Family &frm_Family::openModeless(const QString &familyId)
{
    // Loading blanks the hand-over box, so the id is set only once get has returned the screen. It
    // must be there before show, since activation reads it to pick the first record.
    frm_Family &family = Screens::get<frm_Family>();
    family.txt_Xfer_Id().setText(familyId);
    Screens::show(family);
    return family;
}

void frm_Family::loadOwnControls()
{
    // A blank hand-over box stands for no family, which makes the main menu the opener.
    txt_Xfer_Id().setText(QString());
}

// Parses the hand-over box afresh on each call: "42" gives 42, while an empty text or "abc" gives
// none. Whether such a family exists is not checked here; Move_Selected reports it when no row has
// the id.
std::optional<qint32> frm_Family::handedOverFamily() const
{
    return hiddenNumber(txt_Xfer_Id());   // none when blank, or not a family id at all
}

// Asked on activation, to hide the opener, and again on unloading, to show it. The hand-over box
// therefore has to keep its text while the screen is open; blanking it in between would bring up
// the main menu instead of the pupil screen.
QString frm_Family::openerName() const
{
    return handedOverFamily() ? kPupilScreen : kMainMenu;
}

void frm_Family::showFirstRecord()
{
    // Reached only when there are rows, because activate starts an addition on an empty table. The
    // drop-down list is not set for a handed-over family here: data_Reposition gives it the entry
    // of the row that becomes current.
    if (const std::optional<qint32> family = handedOverFamily())
        Move_Selected(*family);
    else
        RecordScreen::showFirstRecord();
}

void frm_Family::Get_Members()
{
    try {
        ListBox &members = *listBox(QStringLiteral("lst_Members"));
        // Cleared first, so that a failing query leaves an empty list and not the pupils of the
        // family shown before.
        members.clear();
        const QString id = bx::trimBlanks(textBox(QStringLiteral("txt_Family_id"))->text());
        // A blank id gives nothing to query for, so the list gets the same placeholder as a family
        // without pupils.
        if (id.isEmpty()) {
            members.addItem(QStringLiteral("(None)"));
            return;
        }
        bx::engine::QueryDef query = Main_Database->queryDef(QStringLiteral("Qry_Select_Pupil_Names"));
        query.setParameter(QStringLiteral("par_fid"), id.toInt());
        const auto pupils = query.openRecordset(bx::engine::RecordsetType::Dynaset);
        // The names are gathered before the list is filled because they are sorted here, without
        // regard to case: "adam", "Bea", "carl" stay in that order, where a plain comparison would
        // put "Bea" first.
        QStringList names;
        for (; !pupils->eof(); pupils->moveNext())
            names << pupils->value(QStringLiteral("Pupil_FirstName")).toString();
        pupils->close();
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        if (names.isEmpty())
            members.addItem(QStringLiteral("(None)"));
        for (const QString &name : names)
            members.addItem(name);
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, QStringLiteral("ffamily"), QStringLiteral("Get_Members"),
                     pendingError(e));
    }
}

void frm_Family::Clear_screen()
{
    // The base method empties only the boxes of kFields. The members list is not among them and
    // could go on showing the previous family's pupils during an addition.
    RecordScreen::Clear_screen();
    listBox(QStringLiteral("lst_Members"))->clear();
}

void frm_Family::leaveField(Control &field)
{
    // Upper case is applied before Check_LostFocus, so that the change test and the later storing
    // work on the final text: "ab1 2cd" becomes "AB1 2CD". The cast holds because kControls makes
    // txt_Post_Code a text box.
    if (field.name() == QLatin1String("txt_Post_Code")) {
        TextBox &postCode = static_cast<TextBox &>(field);
        postCode.setText(postCode.text().toUpper());
    }
    Check_LostFocus(field);
}

void frm_Family::Validate_Data(qint16 &ok)
{
    // Refusal is the starting value, so a failed check or an exception leaves the record pending.
    // Only the last line of the try block lets cmd_Update go on to store.
    ok = bx::kFalse16;
    try {
        TextBox &name = *textBox(QStringLiteral("txt_Family_Name"));
        // A name of nothing but blanks counts as missing. The trimmed text serves this test alone;
        // the box keeps what was typed.
        if (bx::trimBlanks(name.text()).isEmpty()) {
            showBox(QStringLiteral("There must be a Family Name"), MsgOk);
            name.setFocus();
            return;
        }
        // Only the double quote is refused here; an apostrophe passes.
        if (name.text().contains(QLatin1Char('"'))) {
            showBox(QStringLiteral("The name cannot include quotes"), MsgOk);
            name.setFocus();
            return;
        }
        ok = bx::kTrue16;
    } catch (const std::exception &e) {
        report(0, QStringLiteral("Validate_Data"), &e);
    }
}

// Called by cmd_Delete within the deletion's callback, after the user has answered Yes and
// directly before deleteRecord.
void frm_Family::beforeRowDeletion()
{
    // Lets the engine finish its pending work before the family row goes.
    Main_Workspace->idle();
}
