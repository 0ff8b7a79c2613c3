/*
 * Moves a data control's current row, by name or by button, and keeps the drop-down list of names
 * in step with it. Setup_List stores each row's id as item data; a click takes that id to
 * Move_Selected, while the buttons step the data control directly. Both ask the edit-state
 * callback first and refuse while a record is pending. Errors in these actions become reports to
 * the user, so callers get no sign of failure.
 */
#include "records/RecordNavigator.h"

#include "engine/Recordset.h"
#include "forms/Controls.h"
#include "forms/DataControl.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/RecordPattern.h"

namespace bx::records {

using bx::forms::MsgInformation;
using bx::forms::MsgOk;

// The data control, list and status box are held by reference and must outlive the navigator.
RecordNavigator::RecordNavigator(forms::DataControl &data, forms::ComboBox &list, forms::TextBox &status,
                                 QString idColumn, EntryText entryText, EditState editState, NavigatorTexts texts)
    : m_data(data),
      m_list(list),
      m_status(status),
      m_idColumn(std::move(idColumn)),
      m_entryText(std::move(entryText)),
      m_editState(std::move(editState)),
      m_texts(std::move(texts))
{
}

void RecordNavigator::Setup_List()
{
    forms::setHourglass(true);
    try {
        m_list.clear();
        if (!m_data.isEmpty()) {
            const auto names = m_data.clone();
            // Entries are collected first and added in one go, so an error halfway through the
            // rows leaves the list empty and not half filled. Namesakes get an entry each and
            // differ by their id.
            QList<forms::ComboBox::Entry> entries;
            for (names->moveFirst(); !names->eof(); names->moveNext()) {
                if (const std::optional<QString> entry = m_entryText(*names))
                    entries.push_back({*entry, names->value(m_idColumn).toLongLong()});
            }
            names->close();
            m_list.addItems(entries);
        }
    } catch (const std::exception &e) {
        // Switched off before the report, so the hourglass does not stay on while the message
        // waits for an answer.
        forms::setHourglass(false);
        Report_Error(0, text::kUnexpected, MsgInformation, m_texts.listModuleCode, m_texts.setupListWhere, pendingError(e));
        return;
    }
    forms::setHourglass(false);
}

void RecordNavigator::Move_Selected(qint32 id)
{
    try {
        if (m_data.isEmpty()) {
            Report_Error(300000, m_texts.listOutOfDate, MsgInformation, m_texts.listModuleCode, m_texts.moveSelectedWhere);
            return;
        }
        if (!m_data.findFirst(m_idColumn, id))
            Report_Error(300000, m_texts.selectedNotFound, MsgInformation, m_texts.listModuleCode, m_texts.moveSelectedWhere);
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, m_texts.listModuleCode, m_texts.moveSelectedWhere, pendingError(e));
    }
}

void RecordNavigator::listClicked()
{
    try {
        const int chosen = m_list.listIndex();
        if (chosen < 0)
            return;
        switch (m_editState()) {
        case 0:
            // With no rows left, a click on a remaining entry is ignored without a report.
            if (!m_data.isEmpty())
                Move_Selected(qint32(m_list.itemData(chosen)));
            return;
        case 1:
        case 2:
            showBox(m_texts.choosingWhileEditing, MsgOk);
            // The list already shows the refused choice, so its text has to be put back to match
            // the record still being edited.
            m_list.setText(m_texts.emptyListOnRefusal ? QString() : currentEntry());
            return;
        default:
            Report_Error(300001, text::kUnexpected, MsgInformation, m_texts.moduleCode, m_texts.listClickWhere);
            return;
        }
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, m_texts.moduleCode, m_texts.listClickWhere, pendingError(e));
    }
}

void RecordNavigator::move(Move move)
{
    const QString where = move == Move::First      ? m_texts.firstWhere
                          : move == Move::Previous ? m_texts.previousWhere
                          : move == Move::Next     ? m_texts.nextWhere
                                                   : m_texts.lastWhere;
    try {
        // Checked before the status text is cleared, so a refused move leaves the last message
        // standing.
        if (m_editState() != 0) {
            showBox(text::kOutstandingCannotMove, MsgOk);
            return;
        }
        m_status.setText(QString());
        if (m_data.isEmpty()) {
            showBox(text::kNoRecords, MsgOk);
            return;
        }
        switch (move) {
        case Move::First:
            m_data.moveFirst();
            break;
        case Move::Last:
            m_data.moveLast();
            break;
        case Move::Previous:
            m_data.movePrevious();
            // Stepping back from the first row lands before it, and moveFirst makes that row
            // current again. Next mirrors this: from row 5 of 5 it passes the end and returns to
            // row 5.
            if (m_data.bof()) {
                m_status.setText(text::kNoMoreRecords);
                m_data.moveFirst();
            }
            break;
        case Move::Next:
            m_data.moveNext();
            if (m_data.eof()) {
                m_status.setText(text::kNoMoreRecords);
                m_data.moveLast();
            }
            break;
        }
    } catch (const std::exception &e) {
        Report_Error(0, text::kUnexpected, MsgInformation, m_texts.moduleCode, where, pendingError(e));
    }
}

void RecordNavigator::showCurrentEntry()
{
    // Without a current row the list keeps its text. Nothing is caught here; data_Reposition
    // reports an exception.
    if (m_data.hasCurrentRecord())
        m_list.setText(currentEntry());
}

QString RecordNavigator::currentEntry() const
{
    // A pending addition passes this test even without a current row. A row that is not listed
    // gives an empty text.
    if (!m_data.hasCurrentRecord() && m_data.editMode() == 0)
        return {};
    return m_entryText(*m_data.recordset()).value_or(QString());
}

} // namespace bx::records
