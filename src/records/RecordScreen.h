#pragma once
#include "database/operations/DataOperations.h"
#include "forms/DataControl.h"
#include "forms/Screen.h"
#include "records/RecordNavigator.h"

#include <QString>
#include <span>
#include <vector>

namespace bx::records {

// One edit field of a record screen and the column it is bound to (none for
// a field that the screen stores itself, such as a list).
struct RecordField
{
    const char *name;
    const char *column = nullptr;
};

// What a record screen gives the pattern: its own texts, settings and codes.
struct RecordScreenValues
{
    const char *dataControl;            // "data_Families"
    const char *dataCaption;            // "Families"
    const char *recordSource;           // a stored query or SQL text in name order
    const char *idColumn;               // "Family_id"
    const char *nameColumn;             // "Family_Name": the names list, the questions and the statuses
    const char *nameBox;                // the box of the name column
    const char *firstField;             // the focus when adding
    bool listsUnnamedRows;              // false: rows without a name are left out of the names list
    const char *choosingWhileEditing;   // "There are outstanding changes."
    const char *listOutOfDate;          // "Unexpected error - titles are out of date"
    const char *selectedNotFound;       // "Unexpected error - selected title could not be found"
    const char *chooseLine;             // "Choose a Family Name to edit, or "
    const char *addingText;             // "Adding a new Family"
    const char *uniqueKeyMessage;       // the duplicate-key (3022) refusal
    const char *notFoundAfterUpdate;    // "Could not find the Family that has just been updated!"
    Deletion_Rule deletionRule;
    const char *refusedDeletion;        // "Deletion Abandoned"
    const char *errorEventMessage;      // "Error accessing Family Control "
    const char *repositionWhere;        // "data_Families_Reposition"
    const char *moduleCode;             // "ffamily"
    const char *listModuleCode;         // "ffamilies": the names list, Move_Selected and closing
    const char *repositionModuleCode;   // the reposition handler's reports (usually the module code)
    qint32 helpContext;
    bool closeAfterExitFailure;         // "E&xit" closes the screen even after a reported failure
    const char *closingModuleCode = nullptr;   // closing, when it differs from the list's
    const char *nextWhere = nullptr;           // the "&Next" button's where text, when not "cmd_Next_Click"
};

// The record-screen pattern for a screen that keeps one table through one
// bound data control: binding, the names list and the move buttons, the
// leave-field rule that turns a browsed record into an edited one, "&Add New",
// "&Update", "&Cancel", "&Delete" (through the table's deletion rule, in one
// transaction with the row's deletion), the light-blue marking of pending
// values, "E&xit" with its question, opening and closing. The edit mode of
// the data control (0 browsing, 1 editing, 2 adding) decides every action.
//
// A screen derives from it, declares its controls (the pattern's controls
// carry the pattern's names: cmb_Names, cmd_First, cmd_Prev, cmd_Next,
// cmd_Last, cmd_Add, cmd_Delete, cmd_Update, cmd_Cancel, txt_Status in
// frame_status, frame_Navigation, the menus mnu_Exit and mnu_Help), lists its
// edit fields and hidden bound boxes, gives its values and implements
// Validate_Data; the other hooks are for what a screen adds.
class RecordScreen : public forms::Screen
{
public:
    // The pattern's procedures, public for the screens' openers and tests.
    void Setup_Controls();
    void Setup_List();
    void Move_Selected(qint32 id);
    void Check_LostFocus(forms::Control &field);
    virtual void Clear_highlights();
    virtual void Clear_screen();

    forms::DataControl &data() { return m_data; }
    const RecordScreenValues &values() const { return m_values; }

protected:
    RecordScreen(const forms::ScreenSpec &screen, std::span<const forms::ControlSpec> controls,
                 std::span<const forms::MenuSpec> menus, const RecordScreenValues &values,
                 std::span<const RecordField> editFields, std::span<const RecordField> hiddenFields = {});

    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, forms::UnloadMode mode) override;
    void unload(bool &cancel) override;

    // The screen's field rules: ok := -1 when the record may be stored, else 0
    // after the rule's message, with the focus in the offending field.
    virtual void Validate_Data(qint16 &ok) = 0;
    // The screen hidden on activation and shown again on closing.
    virtual QString openerName() const { return QStringLiteral("frm_Main_Menu"); }
    // Called on activation after the names list is built, before the first
    // record is shown or adding starts (a screen's own lists).
    virtual void setupOwnLists() {}
    // What activation shows when there are rows: the first entry of the names list.
    virtual void showFirstRecord();
    // Leaving an edit field; screens with rules of their own for a field
    // override it and call Check_LostFocus where the rule says.
    virtual void leaveField(forms::Control &field) { Check_LostFocus(field); }
    // Whether a field holds a pending change (bound boxes: their changed flag).
    virtual bool fieldChanged(forms::Control &field) const;
    // Right after Glob_Setup_Form, before the binding (a screen's own set-up).
    virtual void loadOwnControls() {}
    // Called by the reposition event when a row is shown while browsing, after
    // the names list, by "&Cancel" once nothing is pending, and when a deletion
    // leaves no row to show.
    virtual void showRecordExtras() {}
    // Called by "&Update" after the boxes are written into the pending row
    // and before it is stored: the columns that no box is bound to.
    virtual void storeUnboundValues() {}
    // Called inside the deletion's transaction, right before the row goes.
    virtual void beforeRowDeletion() {}
    // Called by "&Update" and "&Delete" right after they rebuild the names
    // list (a screen's own lists that follow the stored rows).
    virtual void rebuildOwnLists() {}
    // The id of the row to show after the current one is deleted; invalid for
    // the first row. By default the row that follows the current one's
    // namesakes in the record source's (name) order.
    virtual QVariant idAfterDeletion();

    // The pattern's buttons and menus.
    void cmd_Add_Click();
    void cmd_Update();
    void cmd_Cancel_Click();
    void cmd_Delete();
    void mnu_Exit_Click();
    // Before a button's action: the button has the focus (a click from the
    // keyboard leaves it in the box being edited) and the leaving of the box
    // it came from has run, however fast the click.
    void takeFocus(const QString &button);

    forms::TextBox &status() const { return *textBox(QStringLiteral("txt_Status")); }
    forms::ComboBox &names() const { return *comboBox(QStringLiteral("cmb_Names")); }
    const std::vector<forms::Control *> &editFields() const { return m_editFields; }
    void report(long code, const QString &where, const std::exception *error = nullptr) const;

private:
    void data_Reposition();

    const RecordScreenValues &m_values;
    std::vector<RecordField> m_fieldTable;
    std::vector<RecordField> m_hiddenTable;
    std::vector<forms::Control *> m_editFields;
    forms::DataControl m_data;
    RecordNavigator m_navigator;
};

} // namespace bx::records
