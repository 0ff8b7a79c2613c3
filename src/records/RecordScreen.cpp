/*
 * Runs a screen that edits one row of a record source at a time, driven by the tables of controls,
 * fields and texts that a derived screen passes in. load binds the boxes, activate hides the
 * opener and shows the first record, and unload shows the opener again. The data control's edit
 * mode is the state the screen turns on: leaving a changed box starts an edit, the buttons check
 * the mode before acting, and cmd_Update stores. After storing or deleting, the rows are fetched
 * again and the lists rebuilt before a row is looked up by its id.
 */
#include "records/RecordScreen.h"

#include "engine/Errors.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/RecordPattern.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QApplication>

namespace bx::records {

using namespace bx::forms;

namespace {

// The text a field shows (a check box shows none).
QString shownText(Control &field)
{
    // The casts rely on kind() telling the control's real class. A check box falls to the default,
    // so a caller has to test for it separately, as Check_LostFocus does.
    switch (field.kind()) {
    case Kind::TextBox: return static_cast<TextBox &>(field).text();
    case Kind::ComboBox: return static_cast<ComboBox &>(field).text();
    case Kind::ListBox: return static_cast<ListBox &>(field).text();
    default: return {};
    }
}

NavigatorTexts navigatorTexts(const RecordScreenValues &values)
{
    NavigatorTexts texts;
    texts.listOutOfDate = QString::fromUtf8(values.listOutOfDate);
    texts.selectedNotFound = QString::fromUtf8(values.selectedNotFound);
    texts.choosingWhileEditing = QString::fromUtf8(values.choosingWhileEditing);
    texts.moduleCode = QString::fromUtf8(values.moduleCode);
    texts.listModuleCode = QString::fromUtf8(values.listModuleCode);
    // When null, the default of NavigatorTexts stays, "cmd_Next_Click".
    if (values.nextWhere)
        texts.nextWhere = QString::fromUtf8(values.nextWhere);
    return texts;
}

} // namespace

// The navigator is built from m_data and two of the controls, so Screen and m_data have to be
// initialised before it. Its row callback keeps a reference to values, so the object passed in
// must live as long as the screen, as a file-level constant like kValues does. Only handlers are
// connected here; the record source is not set until load.
RecordScreen::RecordScreen(const ScreenSpec &screen, std::span<const ControlSpec> controls,
                           std::span<const MenuSpec> menus, const RecordScreenValues &values,
                           std::span<const RecordField> editFields, std::span<const RecordField> hiddenFields)
    : Screen(screen, controls, menus),
      m_values(values),
      m_fieldTable(editFields.begin(), editFields.end()),
      m_hiddenTable(hiddenFields.begin(), hiddenFields.end()),
      m_data(QString::fromUtf8(values.dataControl), QString::fromUtf8(values.dataCaption)),
      m_navigator(m_data, names(), status(), QString::fromUtf8(values.idColumn),
                  [&values](const engine::Recordset &row) -> std::optional<QString> {
                      const QVariant name = row.value(QString::fromUtf8(values.nameColumn));
                      // Without listsUnnamedRows a row with an empty name gets no entry, so it can
                      // be reached by the move buttons but not through the list. With it, the row
                      // gets an empty entry.
                      if (!values.listsUnnamedRows && name.toString().isEmpty())
                          return std::nullopt;
                      return name.toString();
                  },
                  [this] { return m_data.editMode(); }, navigatorTexts(values))
{
    for (const RecordField &field : m_fieldTable) {
        Control *c = control(QString::fromUtf8(field.name));
        // A field name that matches no control is a mistake in the screen's table, so the program
        // ends at once, before a null pointer gets into m_editFields.
        if (!c)
            qFatal("%s: no edit field %s", screen.name, field.name);
        m_editFields.push_back(c);
        onKeyPress(c->name(), [](int &key) { Glob_Enter_To_Tab(key); });
        // leaveField is called when the focus leaves, by which time the derived screen is complete
        // and its override runs.
        onLostFocus(c->name(), [this, c] { leaveField(*c); });
    }

    // takeFocus comes first so that the box being left runs its rule. If "&Next" is pressed from
    // the keyboard after typing in a box, that rule starts an edit, and move then sees the edit
    // and refuses. Without this step the move would go by an edit mode that does not yet know of
    // the typing.
    onClick("cmd_First", [this] { takeFocus("cmd_First"); m_navigator.move(RecordNavigator::Move::First); });
    onClick("cmd_Prev", [this] { takeFocus("cmd_Prev"); m_navigator.move(RecordNavigator::Move::Previous); });
    onClick("cmd_Next", [this] { takeFocus("cmd_Next"); m_navigator.move(RecordNavigator::Move::Next); });
    onClick("cmd_Last", [this] { takeFocus("cmd_Last"); m_navigator.move(RecordNavigator::Move::Last); });
    onClick("cmb_Names", [this] { m_navigator.listClicked(); });
    onClick("cmd_Add", [this] { takeFocus("cmd_Add"); cmd_Add_Click(); });
    onClick("cmd_Update", [this] { takeFocus("cmd_Update"); cmd_Update(); });
    onClick("cmd_Cancel", [this] {
        takeFocus("cmd_Cancel");
        cmd_Cancel_Click();
        // The refill reached only the bound boxes: a screen's own fields show the row again too.
        if (m_data.editMode() == engine::EditNone)
            showRecordExtras();
    });
    onClick("cmd_Delete", [this] { takeFocus("cmd_Delete"); cmd_Delete(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, m_values.helpContext); });

    QObject::connect(&m_data, &DataControl::reposition, this, [this] { data_Reposition(); });
    // The control never stores the boxes on its own: values reach the table only through "&Update".
    QObject::connect(&m_data, &DataControl::validate, this, [](DataAction, bool &save) { save = false; });
    QObject::connect(&m_data, &DataControl::error, this, [this](int number, int &response) {
        Report_Error(0, QString::fromUtf8(m_values.errorEventMessage) + QStringLiteral("Number = ") + QString::number(number),
                     MsgOk, QString::fromUtf8(m_values.moduleCode), QString());
        response = DataErrContinue;
    });
}

void RecordScreen::report(long code, const QString &where, const std::exception *error) const
{
    // Without an exception an empty Pending_Error is passed; that is how an unexpected edit mode
    // is reported, with code 300001.
    Report_Error(code, text::kUnexpected, MsgInformation, QString::fromUtf8(m_values.moduleCode), where,
                 error ? pendingError(*error) : Pending_Error{});
}

void RecordScreen::takeFocus(const QString &button) { bx::records::takeFocus(*this, button); }

// ---------------------------------------------------------------- loading and showing

void RecordScreen::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    // The derived screen's own controls are prepared before Setup_Controls, which comes last
    // because it opens the record source and fills the boxes.
    loadOwnControls();
    frame(QStringLiteral("frame_status"))->setBackColour(Form_Back_Colour);
    frame(QStringLiteral("frame_Navigation"))->setBackColour(Form_Back_Colour);
    status().setText(QString());
    Setup_Controls();
}

void RecordScreen::Setup_Controls()
{
    try {
        m_data.setDatabaseName(Database_Path);
        m_data.setRecordSource(QString::fromUtf8(m_values.recordSource));
        m_data.setRecordsetType(engine::RecordsetType::Dynaset);
        m_data.setReadOnly(false);
        m_data.setOptions(engine::option::Consistent | engine::option::SeeChanges);   // 544
        // Hidden fields are bound in the same way as edit fields. A field without a column is
        // skipped, and its value is then not among those that storeBoundValues writes.
        for (const auto *table : {&m_fieldTable, &m_hiddenTable}) {
            for (const RecordField &field : *table) {
                if (!field.column)
                    continue;
                Control *c = control(QString::fromUtf8(field.name));
                // Whatever is not a check box is cast to a text box, so a table may give a column
                // only to these two kinds.
                if (c->kind() == Kind::CheckBox)
                    m_data.bind(static_cast<CheckBox &>(*c), QString::fromUtf8(field.column));
                else
                    m_data.bind(static_cast<TextBox &>(*c), QString::fromUtf8(field.column));
            }
        }
        m_data.refresh();
        m_data.updateControls();
    } catch (const std::exception &e) {
        report(0, QStringLiteral("Setup_Controls"), &e);
    }
}

void RecordScreen::activate()
{
    // The lists are built before the first record is chosen, because showFirstRecord takes its id
    // from the first list entry, and data_Reposition sets the list's text once a row becomes
    // current.
    hideScreen(openerName());
    Setup_List();
    setupOwnLists();
    if (m_data.isEmpty())
        cmd_Add_Click();   // an empty table opens adding
    else
        showFirstRecord();
}

void RecordScreen::showFirstRecord()
{
    if (names().count() == 0) {
        // Rows without a name only: the first row of the record source.
        try {
            m_data.moveFirst();
        } catch (const std::exception &e) {
            Report_Error(0, text::kUnexpected, MsgInformation, QString::fromUtf8(m_values.listModuleCode),
                         QStringLiteral("Move_Selected"), pendingError(e));
        }
        return;
    }
    // The row is looked up by the entry's id and not by its text, so a namesake cannot be taken
    // for it.
    names().setListIndex(0);
    Move_Selected(qint32(names().itemData(0)));
}

void RecordScreen::Setup_List() { m_navigator.Setup_List(); }

void RecordScreen::Move_Selected(qint32 id) { m_navigator.Move_Selected(id); }

void RecordScreen::data_Reposition()
{
    try {
        // Skipped while a record is pending, so that a reposition during an addition or edit does
        // not replace the list's text or the extra fields.
        if (m_data.hasCurrentRecord() && m_data.editMode() == engine::EditNone) {
            m_navigator.showCurrentEntry();
            showRecordExtras();
        }
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, QString::fromUtf8(m_values.repositionModuleCode),
                     QString::fromUtf8(m_values.repositionWhere), pendingError(e));
    }
}

// ---------------------------------------------------------------- fields

bool RecordScreen::fieldChanged(Control &field) const { return m_data.dataChanged(field); }

void RecordScreen::Check_LostFocus(Control &field)
{
    const QString where = QStringLiteral("Check_LostFocus");
    try {
        switch (m_data.editMode()) {
        case engine::EditAdd:
            // An addition has no stored value to compare with, so any text that is not blank
            // counts as entered. A check box has no blank state and is marked each time it is
            // left.
            if (field.kind() == Kind::CheckBox || !shownText(field).trimmed().isEmpty())
                markPending(field);
            return;
        case engine::EditInProgress:
            if (fieldChanged(field))
                markPending(field);
            return;
        case engine::EditNone:
            if (!fieldChanged(field))
                return;
            // An empty table has no row to put into edit mode, so the user is pointed to "&Add
            // New" instead.
            if (m_data.isEmpty()) {
                showBox(text::kNoRecordToEdit + QString(kCrLf) + QString::fromUtf8(m_values.chooseLine) + text::kPressAddNew,
                        MsgOk);
                m_data.updateControls();   // what was typed goes
                return;
            }
            // The first changed box opens the edit; boxes left after it take the EditInProgress
            // branch and are only marked. Leaving a box unchanged does not get this far, so
            // tabbing through a record starts no edit.
            m_data.edit();
            markPending(field);
            return;
        default:
            report(300001, where);
            return;
        }
    } catch (const std::exception &e) {
        report(0, where, &e);
    }
}

void RecordScreen::Clear_highlights()
{
    try {
        for (Control *field : m_editFields) {
            // A check box stands on the form's colour when nothing is pending, so it goes back to
            // that and not to white.
            if (field->kind() == Kind::CheckBox)
                field->setBackColour(Form_Back_Colour);
            else
                clearMark(*field);
        }
    } catch (const std::exception &e) {
        report(0, QStringLiteral("Clear_highlights"), &e);
    }
}

void RecordScreen::Clear_screen()
{
    try {
        // Only edit fields are emptied, each in the way of its kind; a list box loses its
        // selection but keeps its entries. A derived screen with further controls to empty
        // overrides this method and calls it, as frm_Family does.
        for (Control *field : m_editFields) {
            switch (field->kind()) {
            case Kind::TextBox: static_cast<TextBox *>(field)->setText(QString()); break;
            case Kind::CheckBox: static_cast<CheckBox *>(field)->setValue(0); break;
            case Kind::ComboBox: static_cast<ComboBox *>(field)->setText(QString()); break;
            case Kind::ListBox: static_cast<ListBox *>(field)->setListIndex(-1); break;
            default: break;
            }
        }
        Clear_highlights();
    } catch (const std::exception &e) {
        report(0, QStringLiteral("Clear_screen"), &e);
    }
}

// ---------------------------------------------------------------- the buttons

void RecordScreen::cmd_Add_Click()
{
    try {
        status().setText(QString());
        if (m_data.editMode() != engine::EditNone) {
            showBox(text::kAlreadyInProgress, MsgOk);
            return;
        }
        // addNew comes before the clearing, so that a failure to start the addition leaves the
        // shown record in the boxes.
        m_data.addNew();
        Clear_screen();
        status().setText(QString::fromUtf8(m_values.addingText));
        control(QString::fromUtf8(m_values.firstField))->setFocus();
    } catch (const std::exception &e) {
        report(0, QStringLiteral("cmd_Add_Click"), &e);
    }
}

void RecordScreen::cmd_Update()
{
    const QString where = QStringLiteral("cmd_Update");
    try {
        // Kept from the start, because the success text and the way to the row's id still depend
        // on it after update() has ended the edit.
        const int mode = m_data.editMode();
        if (mode == engine::EditNone) {
            status().setText(text::kNoChangesToUpdate);
            return;
        }
        qint16 ok = 0;
        // ok starts as 0, so a Validate_Data that leaves it alone refuses. Nothing is shown here
        // on a refusal, so Validate_Data has to tell the user why.
        Validate_Data(ok);
        if (!ok)
            return;
        const QString name = textBox(QString::fromUtf8(m_values.nameBox))->text();
        const QString success = name + (mode == engine::EditAdd ? text::kAddedSuccessfully : text::kUpdatedSuccessfully);
        const QString idColumn = QString::fromUtf8(m_values.idColumn);
        // A changed row's id is read before storing. A new row has none yet, so the id stays
        // invalid until lastInsertId supplies it after update().
        QVariant id = mode == engine::EditAdd ? QVariant() : m_data.value(idColumn);
        try {
            m_data.storeBoundValues();
            storeUnboundValues();
            m_data.update();
        } catch (const DbException &e) {
            // A duplicate key is something the user can put right, so it gets the screen's own
            // message and the focus goes to the name box. Other engine errors are reported as
            // unexpected.
            if (e.number() == engine::err::DuplicateKey) {
                showBox(QString::fromUtf8(m_values.uniqueKeyMessage), MsgOk);
                control(QString::fromUtf8(m_values.nameBox))->setFocus();
            } else {
                report(0, where, &e);
            }
            return;   // still pending
        }
        if (mode == engine::EditAdd)
            id = m_data.lastInsertId();

        Clear_highlights();
        status().setText(success);
        // The rows are fetched again first because Setup_List clones them. The new list must be
        // complete before findFirst, since the row that becomes current has its entry shown in it.
        m_data.requery();
        Setup_List();
        rebuildOwnLists();
        // The record just stored, by its id: a namesake is never shown in its place.
        if (!m_data.findFirst(idColumn, id))
            Report_Error(0, QString::fromUtf8(m_values.notFoundAfterUpdate), MsgInformation,
                         QString::fromUtf8(m_values.moduleCode), where);
        m_data.updateControls();
    } catch (const std::exception &e) {
        report(0, where, &e);
    }
}

void RecordScreen::cmd_Cancel_Click()
{
    const QString where = QStringLiteral("cmd_Cancel_Click");
    try {
        switch (m_data.editMode()) {
        case engine::EditNone:
            status().setText(text::kNothingToCancel);
            break;
        case engine::EditAdd:
            m_data.cancelUpdate();   // back on the record that was current before "&Add New"
            status().setText(text::kAdditionCancelled);
            break;
        case engine::EditInProgress:
            m_data.cancelUpdate();
            status().setText(text::kChangeCancelled);
            break;
        default:
            report(300001, where);
            break;
        }
        // Every branch comes here, even with nothing pending, so the marks go and the boxes are
        // refilled from the data control in each case.
        Clear_highlights();
        m_data.updateControls();
    } catch (const std::exception &e) {
        report(0, where, &e);
    }
}

// The id of the first row after the namesakes of the current one, in the
// record source's order (which is the engine's text order): the row that
// follows a deleted name. Invalid when the current row's name sorts last.
QVariant RecordScreen::idAfterDeletion()
{
    // Namesakes stand together in that order, and the typed find compares
    // names as the engine orders them (without regard to case).
    const QString nameColumn = QString::fromUtf8(m_values.nameColumn);
    // The search runs on a clone set to the same row, so the data control stays on the row that is
    // about to be deleted.
    const auto rows = m_data.clone();
    rows->setBookmark(m_data.bookmark());
    const QVariant name = m_data.value(nameColumn);
    // With names A, B, B, C and ids 3, 7, 9, 4, deleting id 7 goes like this: the first find
    // reaches 9, the second finds nothing, and moveNext gives C, so the answer is 4. Starting on 9
    // gives 4 as well.
    do
        rows->findNext(nameColumn, name);   // no match: the last namesake stays current
    while (!rows->noMatch());
    rows->moveNext();
    return rows->eof() ? QVariant() : rows->value(QString::fromUtf8(m_values.idColumn));
}

void RecordScreen::cmd_Delete()
{
    try {
        status().setText(QString());
        if (m_data.editMode() != engine::EditNone) {
            showBox(text::kInProgressCannotDelete, MsgOk);
            return;
        }
        if (m_data.isEmpty() || !m_data.hasCurrentRecord()) {
            showBox(text::kNoRecords, MsgOk);
            return;
        }
        // Read before the deletion, since the status text still needs the name when the row is
        // gone.
        const QString name = m_data.value(QString::fromUtf8(m_values.nameColumn)).toString();
        if (showBox(text::kReallyDelete + name, MsgQuestionYesNo) != ReplyYes) {
            status().setText(text::kDeletionCancelled);
            return;
        }
        const qint32 id = m_data.value(QString::fromUtf8(m_values.idColumn)).toInt();
        // Has to be worked out while the row still exists, because the search starts from its
        // bookmark and name.
        const QVariant following = idAfterDeletion();
        // The rule and the row's deletion stand or fall together.
        const qint16 deleted = DB_Delete_With_Rule(m_values.deletionRule, id, [this] {
            beforeRowDeletion();
            m_data.deleteRecord();
        });
        // Any answer but kTrue16 counts as not deleted: the rows and lists are left alone and the
        // status shows the refusal.
        if (deleted != kTrue16) {
            status().setText(QString::fromUtf8(m_values.refusedDeletion));
            return;
        }
        status().setText(name + text::kDeleted);

        // This path returns before Setup_List, which is why the name list is cleared directly.
        if (m_data.recordCount() == 0) {
            // The empty set, with no record shown: "&Add New" is the way on.
            m_data.updateControls();
            showRecordExtras();
            showBox(text::kNoMoreRecords, MsgOk);
            names().clear();
            return;
        }
        // Steps off the deleted row before the rows are fetched again.
        m_data.moveNext();
        m_data.requery();
        Setup_List();
        rebuildOwnLists();
        // An invalid id means that the deleted name sorted last; the find is then skipped and the
        // first row shown. The same happens when the following row can no longer be found.
        if (!following.isValid() || !m_data.findFirst(QString::fromUtf8(m_values.idColumn), following))
            m_data.moveFirst();
    } catch (const std::exception &e) {
        report(0, QStringLiteral("cmd_Delete"), &e);
    }
}

void RecordScreen::mnu_Exit_Click()
{
    try {
        // The field being left has its rule run first.
        button(QStringLiteral("cmd_Update"))->setFocus();
        QCoreApplication::processEvents();
        // The mode is read only now, because the rule that has just run may have started an edit
        // for text typed in the last box. Read earlier, it could say that nothing was pending and
        // the screen would close without asking.
        if (m_data.editMode() == engine::EditNone) {
            Screens::unload(*this);
            return;
        }
        if (askSaveChanges()) {
            cmd_Update();   // the screen stays open whatever the outcome
            return;
        }
        // On a No the pending record is dropped before the screen is unloaded.
        m_data.cancelUpdate();
        Screens::unload(*this);
    } catch (const std::exception &e) {
        report(0, QStringLiteral("mnu_Exit"), &e);
        // Lets a screen choose to close even when leaving failed; otherwise it stays open after
        // the report.
        if (m_values.closeAfterExitFailure)
            Screens::unload(*this);
    }
}

// ---------------------------------------------------------------- closing

void RecordScreen::queryUnload(bool &, UnloadMode)
{
    // A screen can report closing under a module code of its own; with none given, the list's code
    // serves.
    const QString module = QString::fromUtf8(m_values.closingModuleCode ? m_values.closingModuleCode : m_values.listModuleCode);
    // A pending record is discarded with the rows (also when the program ends).
    try {
        // A failure here is reported but does not stop the closing, as neither parameter is used
        // to refuse it.
        m_data.close();
    } catch (const DbException &e) {
        Report_Error(200000, text::kUnexpectedClosing, MsgInformation, module,
                     QStringLiteral("Form_QueryUnload err = ") + QString::number(e.number()) + QStringLiteral(" - ")
                         + e.description());
    } catch (const std::exception &e) {
        const Pending_Error pending = pendingError(e);
        Report_Error(200000, text::kUnexpectedClosing, MsgInformation, module,
                     QStringLiteral("Form_QueryUnload err = ") + QString::number(pending.number) + QStringLiteral(" - ")
                         + pending.description);
    }
}

// openerName is asked again here, so whatever it depends on must be unchanged since activate for
// the same screen to come back.
void RecordScreen::unload(bool &) { showScreen(openerName()); }

} // namespace bx::records
