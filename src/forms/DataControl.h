#pragma once
#include "engine/Options.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace bx::engine {
class Database;
class Recordset;
}

namespace bx::forms {

class CheckBox;
class Control;
class TextBox;

// What the data control is about to do when it raises validate, numbered as
// the toolkit numbered its actions.
enum class DataAction : int {
    Cancel = 0,
    MoveFirst = 1,
    MovePrevious = 2,
    MoveNext = 3,
    MoveLast = 4,
    AddNew = 5,
    Update = 6,
    Delete = 7,
    Find = 8,
    Bookmark = 9,
    Close = 10,
    Unload = 11,
};

// The answer of an error handler: keep quiet, or let the control show the error itself.
enum DataErrorResponse : int { DataErrContinue = 0, DataErrDisplay = 1 };

// A bound data control: a record source (a table, a stored query's name or a
// select of the dialect) opened on a database file through the engine's
// default workspace, whose handles on one file share its one connection (so
// the control sees the rows that the program's open transaction holds, and
// its changes run inside that transaction). The control is never shown;
// screens move it from their own buttons.
//
// The current row and its moves, finds, bookmarks, the edit mode (0 none,
// 1 editing, 2 adding) and the changes are the engine recordset's, with
// these additions:
// - bound boxes: text boxes and check boxes bound to columns are refilled
//   from the current row whenever it changes (the row is made current first,
//   then the boxes are filled, then reposition is raised) and by
//   updateControls(); each filling clears the boxes' changed flags, and any
//   change of a box's text (or a check box's value) after it sets its flag.
//   Without a current row the boxes are blank.
// - validate(action, save) is raised before the control moves, finds, goes to
//   a bookmark, adds, deletes, stores the bound boxes or closes. save starts
//   false: the control never writes what the boxes hold unless a handler
//   answers save, and then writes the changed boxes into the current row
//   (editing it first when nothing is pending) and stores it before going on.
// - error(number, response) is raised for an engine error in work the control
//   does of its own accord (filling the boxes, storing after validate asked
//   for it); response starts as DataErrDisplay, which shows the error in a
//   message box, and DataErrContinue keeps the control quiet. Every method
//   called by code throws the engine's DbException instead, as the engine does.
// - a box whose text is empty (or only blanks) stores Null, in text columns
//   too, so that empty names never clash in a unique key; a check box stores
//   Yes/No. Counter columns are never written.
class DataControl : public QObject
{
    Q_OBJECT

public:
    explicit DataControl(const QString &name, const QString &caption = {}, QObject *parent = nullptr);
    ~DataControl() override;

    QString name() const { return objectName(); }
    QString caption() const { return m_caption; }

    // Settings, used by the next refresh().
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &path) { m_databaseName = path; }
    QString recordSource() const { return m_recordSource; }
    void setRecordSource(const QString &source) { m_recordSource = source; }
    engine::RecordsetType recordsetType() const { return m_type; }
    void setRecordsetType(engine::RecordsetType type) { m_type = type; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int options() const { return m_options; }   // the engine's option bits (544: see changes, consistent)
    void setOptions(int options) { m_options = options; }

    // (Re)opens the record source with the settings: its first row becomes current.
    void refresh();
    // Reads the rows again: the first row becomes current.
    void requery();
    // Puts rows opened elsewhere on the same file (a stored query with its
    // parameters set) in place of the record source's; their current row stays.
    void setRecordset(std::unique_ptr<engine::Recordset> rows);
    // The open rows, or nullptr. Moving them directly raises no events and
    // refills no box: screens move through the control.
    engine::Recordset *recordset() const { return m_rows.get(); }
    // Closes the rows (validate Close first) and lets go of the file; the settings stay.
    void close();
    bool isOpen() const;

    // The current row.
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;            // no rows (or not open): start and end both reached
    bool hasCurrentRecord() const;   // on a row that is not deleted
    int recordCount() const;
    QVariant value(const QString &column) const;   // the pending values while editing or adding
    void setValue(const QString &column, const QVariant &value);
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Typed finds: the row whose column equals the value as the engine
    // compares it. True when found; otherwise the current row stays.
    bool findFirst(const QString &column, const QVariant &value);
    bool findNext(const QString &column, const QVariant &value);
    // Finds with the dialect's criteria, for criteria that code builds from
    // ids or dates, never from typed text.
    bool findFirst(const QString &criteria);
    bool findNext(const QString &criteria);
    QByteArray bookmark() const;
    void setBookmark(const QByteArray &bookmark);
    // A second cursor over the same rows; it starts without a current row, and moving it moves nothing here.
    std::unique_ptr<engine::Recordset> clone() const;

    // Changes.
    int editMode() const;            // 0 none, 1 editing, 2 adding
    void addNew();                   // the boxes show the new row's values (blank)
    void edit();                     // the boxes keep what they show
    // Writes every bound box whose changed flag is set into the pending row.
    void storeBoundValues();
    // Stores the pending row. After an addition the row that was current
    // before it is current again; the boxes are refilled either way.
    void update();
    // Discards the pending row; a cancelled addition returns to the row that
    // was current before it. The boxes are refilled.
    void cancelUpdate();
    // Stores what the boxes hold, as the toolkit's own update did, when a
    // validate handler answers save to action Update.
    void updateRecord();
    // Deletes the current row; it stays current, as deleted, until a move.
    void deleteRecord();
    QVariant lastInsertId() const;   // the counter of the row last added

    // Bound boxes.
    void bind(TextBox &box, const QString &column);
    void bind(CheckBox &box, const QString &column);
    QString boundColumn(const Control &box) const;   // empty when not bound here
    void updateControls();           // refills every bound box from the current row
    bool dataChanged(const Control &box) const;
    void setDataChanged(const Control &box, bool changed);

    // The text a bound box shows for a value: Null is empty, dates "dd MMM yyyy"
    // (with "hh:mm:ss" when there is a time; a time alone "hh:mm"), money and
    // numbers plainly, Yes/No "True" or "False".
    static QString displayText(const QVariant &value);

signals:
    // The rows were opened, read again, replaced or closed; a reposition follows
    // when there are rows. Bound grids redraw from them.
    void rowsReplaced();
    void reposition();
    void validate(bx::forms::DataAction action, bool &save);
    void error(int number, int &response);

private:
    struct Binding
    {
        Control *box = nullptr;
        QPointer<QWidget> widget;
        QString column;
        bool checkBox = false;
        bool changed = false;
    };

    engine::Recordset &rows() const;
    void addBinding(Control &box, QWidget *widget, const QString &column, bool checkBox);
    Binding *bindingOf(const Control &box);
    const Binding *bindingOf(const Control &box) const;
    void boxChanged(QWidget *widget);
    // Before an action: validate, and store the boxes when a handler asks for it.
    void validateBefore(DataAction action);
    void storeFromBoxes();
    // After the current row changed: fill the boxes, then reposition.
    void currentChanged();
    void raiseError(int number, const QString &description);

    QString m_caption;
    QString m_databaseName;
    QString m_recordSource;
    engine::RecordsetType m_type = engine::RecordsetType::Dynaset;
    bool m_readOnly = false;
    int m_options = 0;
    std::shared_ptr<engine::Database> m_database;
    std::unique_ptr<engine::Recordset> m_rows;
    std::vector<Binding> m_bindings;
    bool m_filling = false;
};

} // namespace bx::forms
