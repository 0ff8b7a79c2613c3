#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace bx::engine {
class Recordset;
}
namespace bx::forms {
class ComboBox;
class DataControl;
class TextBox;
}

namespace bx::records {

// The texts and report labels of one screen's navigation.
struct NavigatorTexts
{
    QString listOutOfDate;          // code 300000: a choice while the record source is empty
    QString selectedNotFound;       // code 300000: no row has the chosen entry's id
    QString choosingWhileEditing;   // a choice in the list refused while a change is pending
    QString moduleCode;             // the list choice and the move buttons
    QString listModuleCode;         // building the list and Move_Selected
    QString setupListWhere = QStringLiteral("Setup_List");
    QString moveSelectedWhere = QStringLiteral("Move_Selected");
    QString listClickWhere = QStringLiteral("cmb_Names_Click");
    QString firstWhere = QStringLiteral("cmd_first");
    QString previousWhere = QStringLiteral("cmd_Prev");
    QString nextWhere = QStringLiteral("cmd_Next_Click");
    QString lastWhere = QStringLiteral("cmd_last");
    // After a refused choice the list shows the current record's entry again,
    // or (the pupil screen) nothing.
    bool emptyListOnRefusal = false;
};

// The navigation of a record screen over one data control: the drop-down
// list of names (one entry per row, in the record source's order, with the
// row's id as item data, built from a clone so that the current row does not
// move), the choice of a name, and the "&First", "&Previous", "&Next" and
// "&Last" buttons, each refused while a change is pending. Every failure is
// reported through Report_Error with the screen's module codes; nothing
// escapes.
class RecordNavigator
{
public:
    enum class Move { First, Previous, Next, Last };
    // The entry of a row, or nullopt when the row is not listed.
    using EntryText = std::function<std::optional<QString>(const engine::Recordset &row)>;
    // 0 when nothing is pending, 1 or 2 while a change is, any other value an impossible state.
    using EditState = std::function<int()>;

    RecordNavigator(forms::DataControl &data, forms::ComboBox &list, forms::TextBox &status, QString idColumn,
                    EntryText entryText, EditState editState, NavigatorTexts texts);

    // Rebuilds the list (hourglass meanwhile).
    void Setup_List();
    // Makes the row with that id current; 300000 reports when it cannot.
    void Move_Selected(qint32 id);
    // The user's choice of an entry (the list's Click).
    void listClicked();
    // A move button.
    void move(Move move);
    // The list shows the current row's entry (nothing without a current row).
    void showCurrentEntry();
    // The current row's entry ("" without a current row).
    QString currentEntry() const;

    forms::ComboBox &list() const { return m_list; }
    const NavigatorTexts &texts() const { return m_texts; }

private:
    forms::DataControl &m_data;
    forms::ComboBox &m_list;
    forms::TextBox &m_status;
    QString m_idColumn;
    EntryText m_entryText;
    EditState m_editState;
    NavigatorTexts m_texts;
};

} // namespace bx::records
