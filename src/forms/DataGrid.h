#pragma once
#include "forms/Controls.h"
#include "forms/DataControl.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTableView;

namespace bx::engine {
class Recordset;
}

namespace bx::forms {

class DataControl;
class GridModel;
class GridView;

// The selected rows of a data grid: bookmarks in the order in which they were
// selected, none twice. Changing them from code repaints the grid and raises
// no event.
class BookmarkList
{
public:
    int count() const { return int(m_items.size()); }
    const QByteArray &item(int index) const { return m_items.at(index); }   // 0 .. count() - 1
    bool contains(const QByteArray &bookmark) const { return m_set.contains(bookmark); }
    // Adds at the end; a bookmark already in the list (or an empty one) is passed over.
    void add(const QByteArray &bookmark);
    void removeAt(int index);
    void remove(const QByteArray &bookmark);   // passed over when not in the list
    void clear();
    const QList<QByteArray> &toList() const { return m_items; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend class DataGrid;
    QList<QByteArray> m_items;
    QSet<QByteArray> m_set;
    std::function<void()> m_changed;
};

// A grid of the rows of a bound data control, as the program's list screens
// use it. The grid's current row is the data control's current row: a click
// or a key moves the control (which raises its validate and reposition and
// refills its bound boxes), and moving the control from code moves the grid
// (moving the control's recordset directly does not: screens move the control).
// When the control's rows are opened, read again or replaced (a recordset set
// at run time through DataControl::setRecordset), the grid redraws from them
// with its current row where they stand, and its selection is emptied; no row
// change is raised for that. Rows are read as they are shown, so a grid over
// many thousands of rows opens at once.
//
// Columns come from the table (ControlSpec::columns): caption, field, width,
// hidden or shown, display format. Column indexes count every column, hidden
// ones included; code reads hidden key columns ("pid") like any other.
//
// The user's gestures: a plain click on a row (cell or record selector)
// selects that row alone; Ctrl+click adds the row at the end of the selection,
// or removes it when it is selected; Shift+click adds the rows from the
// current row to the clicked one, in row order; each click makes the row
// current. Arrow, page, Home and End keys (Ctrl+Home, Ctrl+End) move the
// current row and leave the selection alone. The current row carries a mark
// in its record selector; selected rows are highlighted.
//
// Events, in the order they come for one gesture: the selection is changed,
// the current row moves (rowChange, with the previous row's bookmark; not for
// a move within the row, nor under a RowChangeGuard), then selectionChange
// when the gesture changed the selection. headClick(column) for a click on a
// column head.
//
// An editable grid (allowUpdate, allowAddNew, allowDelete) edits the rows of
// an updatable data control. A cell edit ends with Enter, Tab, or a move to
// another cell: beforeColumnUpdate(column, old text, new text, cancel) comes
// first, and a cancel puts the old text back (no error). The changed row is
// stored when the user leaves it (another row, or the focus leaves the grid);
// when the engine refuses it (a duplicate or a Null key) the error event gets
// the engine's number and the row stays, with what was typed, for correction.
// Esc drops the changes of the row. Delete removes the current row after
// beforeDelete(cancel). The error event's response starts as DataErrDisplay
// (the grid shows the engine's text in a message box); DataErrContinue keeps
// the grid quiet.
class DataGrid : public Control
{
public:
    DataGrid(Screen &screen, const ControlSpec &spec, QWidget *parent);
    ~DataGrid() override;

    // The data control whose rows the grid shows; nullptr shows none.
    void setDataControl(DataControl *data);
    DataControl *dataControl() const { return m_data; }

    QString caption() const override;
    void setCaption(const QString &caption) override;

    // Columns, by index in the table.
    int columnCount() const { return int(m_columns.size()); }
    QString columnCaption(int column) const;
    QString columnField(int column) const;
    bool columnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    int firstShownColumn() const;                   // the last column when none is shown
    int columnWidth(int column) const;              // twips
    void setColumnWidth(int column, int twips);

    // Rows. Row numbers count the data rows from 0; on an editable grid the
    // row for a new row follows them, at rowCount().
    int rowCount() const;
    int row() const;                 // the current row, -1 when none
    bool hasCurrentRow() const;      // on a stored row (not none, not the new row)
    QByteArray bookmark() const;     // the current row's; empty when none
    // Moves the current row from code, through the data control.
    void setBookmark(const QByteArray &bookmark);
    QByteArray rowBookmark(int row) const;          // empty for no such row
    int rowOf(const QByteArray &bookmark) const;    // -1 when not a row of the grid
    // The current row's value (Null when there is none) and a cell's text as shown.
    QVariant value(int column) const;
    QString cellText(int row, int column) const;

    // The selected rows, in the order chosen.
    BookmarkList &selectedBookmarks() { return m_selected; }
    const BookmarkList &selectedBookmarks() const { return m_selected; }

    // Events.
    void onRowChange(std::function<void(const QByteArray &previous)> handler) { m_rowChange = std::move(handler); }
    void onSelectionChange(std::function<void()> handler) { m_selectionChange = std::move(handler); }
    void onHeadClick(std::function<void(int column)> handler) { m_headClick = std::move(handler); }
    void onBeforeColumnUpdate(std::function<void(int column, const QString &oldText, const QString &newText, bool &cancel)> handler)
    {
        m_beforeColumnUpdate = std::move(handler);
    }
    void onBeforeDelete(std::function<void(bool &cancel)> handler) { m_beforeDelete = std::move(handler); }
    void onError(std::function<void(int number, int &response)> handler) { m_error = std::move(handler); }

    // While one lives, moves of the current row raise no row change: screens
    // walk their selected rows through the data control under it.
    //   { DataGrid::RowChangeGuard quiet(*grid); for (...) data.setBookmark(...); }
    class RowChangeGuard
    {
    public:
        explicit RowChangeGuard(DataGrid &grid) : m_grid(&grid) { ++grid.m_guards; }
        ~RowChangeGuard() { --m_grid->m_guards; }
        RowChangeGuard(const RowChangeGuard &) = delete;
        RowChangeGuard &operator=(const RowChangeGuard &) = delete;

    private:
        DataGrid *m_grid;
    };

    bool allowAddNew() const { return m_allowAddNew; }
    bool allowDelete() const { return m_allowDelete; }
    bool allowUpdate() const { return m_allowUpdate; }
    bool rowPending() const { return m_pending; }   // the current row has changes not yet stored

    QTableView *view() const;

private:
    friend class GridModel;
    friend class GridView;
    struct Column
    {
        QString caption, field, format;
        int width;
        bool visible;
    };

    // Reading the rows as they are shown.
    void reload();                        // the rows from the data control, read again
    bool fetchTo(int row) const;          // true when the row is there
    int shownRows() const;                // data rows plus the new row
    bool isNewRow(int row) const;
    QString formatted(const QVariant &value, const Column &column) const;
    QString rowMarker(int row) const;
    bool rowSelected(int row) const;

    // The user's doing.
    void clicked(int row, int column, Qt::KeyboardModifiers modifiers);
    void keyMove(int row);
    void moveTo(int row, int column);
    bool editCell(int row, int column, const QString &text);
    QVariant typedValue(const QString &field, const QString &text) const;
    bool storeRow();
    void cancelRow();
    void deleteRow();
    void leftGrid();
    void headClicked(int column);

    // Following the data control.
    void rowsReplaced();
    void repositioned();
    void rereadCurrent();                 // the current row's values, as the data control has them now
    void raiseRowChange(const QByteArray &previous);
    void raiseError(int number, const QString &description);
    void repaintRows();
    void showCurrent(int column = -1);

    std::vector<Column> m_columns;
    bool m_allowAddNew, m_allowDelete, m_allowUpdate;
    QLabel *m_caption = nullptr;
    GridView *m_view = nullptr;
    GridModel *m_model = nullptr;
    QPointer<DataControl> m_data;

    // What has been read of the rows: their bookmarks and the columns' values.
    mutable std::unique_ptr<engine::Recordset> m_reader;
    mutable std::vector<QByteArray> m_bookmarks;
    mutable std::vector<QVariantList> m_values;
    mutable QHash<QByteArray, int> m_rowOf;
    mutable bool m_readAll = true;
    std::vector<int> m_fieldIndex;        // per column, the field's index in the rows, -1 none
    int m_rowCount = 0;

    QByteArray m_current;                 // the current row's bookmark; empty: none or the new row
    bool m_onNewRow = false;
    bool m_pending = false;               // the current row is being edited or added
    bool m_adding = false;                // the pending row is a new one
    QHash<int, QString> m_pendingText;    // texts typed into the pending row, by column
    bool m_busy = false;                  // the grid itself is moving its data control
    int m_guards = 0;
    BookmarkList m_selected;

    std::function<void(const QByteArray &)> m_rowChange;
    std::function<void()> m_selectionChange;
    std::function<void(int)> m_headClick;
    std::function<void(int, const QString &, const QString &, bool &)> m_beforeColumnUpdate;
    std::function<void(bool &)> m_beforeDelete;
    std::function<void(int, int &)> m_error;
};

} // namespace bx::forms
