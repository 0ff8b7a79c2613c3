#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// Text_Grid: an editable grid built from a screen's ordinary text boxes and
// two scroll bars. The grid keeps its table of texts and cell colours in a
// Grid_State that the screen owns, and shows a window of that table in the
// boxes: one row of header boxes (txg_hdr) above a block of cell boxes
// (txg_element, taken row by row), a vertical bar (txg_VScroll) through the
// rows and a horizontal one (txg_HScroll) through the columns.
//
// The operations hold no state of their own: each takes the host that
// reaches the screen's boxes and bars, and the grid. Rows and columns count
// from 1. A caller's misuse (a row or column that does not exist, a wrong
// definition) is reported with "Programming Error - ..." under module code
// "gentxg" and the operation does no more; anything else that goes wrong
// (a run-time error) goes back to the screen code that called it.
//
// A screen initialises the grid once; for each set of data it clears the
// grid, adds the rows with txg_add_row without repainting, and repaints once
// with txg_redisplay.

// Colours (palette-relative: &H02, then blue, green and red).
inline constexpr quint32 kTxgDefaultColour = 0x02C0FFFF;    // a cell
inline constexpr quint32 kTxgHeaderColour = 0x02008000;     // a header box
inline constexpr quint32 kTxgHighlightColour = 0x02FFC0C0;  // the highlighted row or cell
inline constexpr quint32 kTxgDropTargetColour = 0x02C0C000; // the cell a drag is over

// Column types.
enum : qint16 { kTxgReadOnly = 0, kTxgEditable = 1, kTxgHidden = 2 };

// Drag-over states as the toolkit numbers them.
enum : qint16 { kTxgDragEnter = 0, kTxgDragLeave = 1, kTxgDragOver = 2 };

// One box of the grid as the grid sees it: a header or a cell box.
class Txg_Box
{
public:
    virtual ~Txg_Box() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    virtual quint32 backColour() const = 0;
    virtual void setBackColour(quint32 colour) = 0;
    virtual void setLocked(bool locked) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setTabStop(bool tabStop) = 0;
    virtual void setVisible(bool visible) = 0;
    // Place and size in twips.
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void move(int left, int top, int width, int height) = 0;
};

// A scroll bar as the grid sees it. Setting its value (or a range that moves
// the value) raises its change event at once, before the setter returns.
class Txg_Bar
{
public:
    virtual ~Txg_Bar() = default;
    virtual int min() const = 0;
    virtual int max() const = 0;
    virtual int value() const = 0;
    virtual void setMin(int value) = 0;
    virtual void setMax(int value) = 0;
    virtual void setValue(int value) = 0;
    virtual void setSmallChange(int value) = 0;
    virtual void setLargeChange(int value) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual int width() const = 0;
    virtual void move(int left, int top, int width, int height) = 0;
};

// The screen's side of the grid: its header and cell boxes (by index from
// 0), its two bars, and the drag of a cell box begun from code.
class Txg_Host
{
public:
    virtual ~Txg_Host() = default;
    virtual int headerCount() const = 0;
    virtual Txg_Box &header(int index) = 0;
    virtual int elementCount() const = 0;
    virtual Txg_Box &element(int index) = 0;
    virtual Txg_Bar &vscroll() = 0;
    virtual Txg_Bar &hscroll() = 0;
    virtual void beginDrag(int element) = 0;
};

// One column, and one column definition.
struct Grid_Column
{
    QString Title;
    qint16 Col_Type = kTxgReadOnly;
    qint16 Draggable = 0;   // -1: its cells may be dragged onto others of the row
};

// One data row.
struct Grid_Row
{
    std::vector<quint32> Colours;   // per column, Colours[column - 1]
    qint16 Highlight_Col = -1;      // under highlight type 2: the highlighted column; 0 or -1 none

    quint32 colour(int column) const { return Colours.at(column - 1); }
    quint32 &colour(int column) { return Colours.at(column - 1); }
};

// The texts, by column and row from 1.
class Grid_Cells
{
public:
    QString &operator()(int column, int row) { return m_columns.at(column - 1).at(row - 1); }
    const QString &operator()(int column, int row) const { return m_columns.at(column - 1).at(row - 1); }
    int rowCount() const { return m_columns.empty() ? 0 : int(m_columns.front().size()); }
    void reset(int columns) { m_columns.assign(columns, std::vector<QString>(1)); }
    void resizeRows(int rows)
    {
        for (auto &column : m_columns)
            column.resize(rows);
    }

private:
    std::vector<std::vector<QString>> m_columns;
};

struct Grid_State
{
    qint16 Row_Count = -1;       // -1 while empty, else the number of data rows
    qint16 Col_Count = 0;
    qint16 Visible_Rows = 0;
    qint16 Visible_Cols = 0;
    qint16 Top_Row = 1;          // data row in the first row of boxes
    qint16 Left_Col = 1;         // data column in the first column of boxes
    qint16 Current_Row = -1;     // cell the last operation touched; -1 none
    qint16 Current_Col = -1;
    quint32 Saved_Colour = 0;    // the drop target's own colour while a drag is over it
    qint16 Highlight_Type = 0;   // 0 none, 1 one whole row, 2 one cell in each row
    qint16 Highlighted_Row = -1; // under type 1; -1 none
    qint16 VScroll_Busy = 0;
    qint16 HScroll_Busy = 0;
    qint16 Display_Busy = 0;
    std::vector<Grid_Row> Rows;         // Rows[row - 1]; one placeholder while empty
    std::vector<Grid_Column> Columns;   // Columns[column - 1]
    Grid_Cells Cells;

    Grid_Row &row(int row) { return Rows.at(row - 1); }
    const Grid_Row &row(int row) const { return Rows.at(row - 1); }
    const Grid_Column &column(int column) const { return Columns.at(column - 1); }
};

// Set-up, display and scrolling.
void txg_Initialise(Txg_Host &screen, Grid_State &grid, qint16 highlightType,
                    const std::vector<Grid_Column> &definitions);
void txg_reset(Txg_Host &screen, Grid_State &grid);
void txg_clear(Txg_Host &screen, Grid_State &grid);
void txg_display(Txg_Host &screen, Grid_State &grid);
void txg_redisplay(Txg_Host &screen, Grid_State &grid);
void txg_element_to_cell(const Grid_State &grid, int element, qint16 &row, qint16 &column);
void txg_set_current(Grid_State &grid, int element);
qint16 txg_row_position(const Grid_State &grid, qint16 row);
void txg_vscroll_change(Txg_Host &screen, Grid_State &grid);
void txg_hscroll_change(Txg_Host &screen, Grid_State &grid);

// Cell texts and colours.
void txg_set_data(Txg_Host &screen, Grid_State &grid, qint16 row, qint16 column, const QString &text);
void txg_get_data(Grid_State &grid, qint16 row, qint16 column, QString &text, quint32 &colour, qint16 &highlighted);
void txg_get_element_colour(const Grid_State &grid, qint16 row, qint16 column, quint32 &colour);
void txg_change_colour(Txg_Host &screen, Grid_State &grid, qint16 row, quint32 colour,
                       std::optional<qint16> column = std::nullopt);
void txg_set_row_colour(Grid_State &grid, qint16 row, quint32 colour);

// Rows.
void txg_add_row(Txg_Host &screen, Grid_State &grid, qint16 noRepaint, const QStringList &values);
void txg_amend_row(Txg_Host &screen, Grid_State &grid, qint16 row, const QStringList &values);
void txg_clear_row(Txg_Host &screen, Grid_State &grid, qint16 row);
void txg_remove_row(Txg_Host &screen, Grid_State &grid, qint16 row);

// Highlights.
void txg_highlight(Txg_Host &screen, Grid_State &grid, qint16 row, std::optional<qint16> column = std::nullopt);
void txg_remove_highlight(Txg_Host &screen, Grid_State &grid, std::optional<qint16> row = std::nullopt);

// What the user does in the cell boxes. oldText is left as the caller gave
// it while the grid is busy, so callers pass the box's own text.
void txg_element_click(Txg_Host &screen, Grid_State &grid, int element);
void txg_element_change(Txg_Host &screen, Grid_State &grid, int element, QString &oldText);

// Dragging one cell onto another of its row. source is the cell box the
// drag came from, or -1 when it came from anything else.
void txg_start_drag(Txg_Host &screen, Grid_State &grid, int element);
void txg_drag_over(Txg_Host &screen, Grid_State &grid, int element, int source, qint16 state);
void txg_drag_drop(Txg_Host &screen, Grid_State &grid, int element, int source);
