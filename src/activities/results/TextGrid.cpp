/*
 * Shows a table of text through a fixed set of screen boxes: a window of Visible_Rows by
 * Visible_Cols cells whose top left cell is Top_Row, Left_Col. Changes go into Grid_State first,
 * and txg_display then fills the boxes from it. Scrolling only moves the window's corner and
 * repaints, while typing travels the other way, from box to cell. The busy flags keep the two
 * directions apart: while they are set, the scroll, click and change handlers return at once.
 * txg_Initialise has to run first, because the mapping from box to cell divides by Visible_Cols.
 * Rows and columns count from 1, boxes from 0, and -1 stands for none.
 */
#include "activities/results/TextGrid.h"

#include "shell/ErrorReport.h"
#include "shell/Globals.h"

namespace {

const QString kModule = QStringLiteral("gentxg");
constexpr long kMisuseError = 300001;
constexpr long kRangeError = 300005;
constexpr int kStopStyle = 16;

void programmingError(long code, const QString &message, const QString &where)
{
    Report_Error(code, QStringLiteral("Programming Error - ") + message, kStopStyle, kModule, where);
}

// Sets the busy flags it is given for its lifetime and clears them at its
// end, whatever they held before: the flags do not nest.
class Busy
{
public:
    // The flags are fields of the Grid_State, held by pointer, so the grid must outlive this
    // object. -1 is the set value; the handlers test only for non-zero.
    explicit Busy(std::initializer_list<qint16 *> flags) : m_flags(flags)
    {
        for (qint16 *flag : m_flags)
            *flag = -1;
    }
    ~Busy()
    {
        for (qint16 *flag : m_flags)
            *flag = 0;
    }
    // A copy would clear the flags when it died, while the first object still needed them set.
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    std::vector<qint16 *> m_flags;
};

// An empty grid has Row_Count -1 but still owns the placeholder row made by txg_reset, so row 1
// passes here even then.
bool validRow(const Grid_State &grid, int row)
{
    const int rows = grid.Row_Count == -1 ? 1 : grid.Row_Count;
    return row >= 1 && row <= rows;
}

// Hidden columns pass too: their cells can be read and written like others, they are just not
// painted.
bool validColumn(const Grid_State &grid, int column) { return column >= 1 && column <= grid.Col_Count; }

// The column must already be known to be in range, which is why callers put their range or -1 test
// first in the condition.
bool hidden(const Grid_State &grid, int column) { return grid.column(column).Col_Type == kTxgHidden; }

int shownColumns(const Grid_State &grid)
{
    int shown = 0;
    for (const Grid_Column &column : grid.Columns)
        shown += column.Col_Type != kTxgHidden;
    return shown;
}

// A row of Col_Count cells in the default colour, with no cell highlighted.
Grid_Row newRow(const Grid_State &grid)
{
    // Takes its width from Col_Count, which therefore has to be set before a row is made.
    return Grid_Row{.Colours = std::vector<quint32>(grid.Col_Count, kTxgDefaultColour), .Highlight_Col = -1};
}

// Stores the values into the row from column 1 on; those beyond the last
// column are reported and dropped.
void putValues(Grid_State &grid, int row, const QStringList &values, const QString &where)
{
    // Fewer values than columns leave the remaining cells as they were: three values on a
    // nine-column grid touch columns 1 to 3 only. Eleven values fill all nine and report twice.
    for (int i = 0; i < values.size(); ++i) {
        if (i + 1 > grid.Col_Count)
            programmingError(kMisuseError, QStringLiteral("too much or too little data for a row"), where);
        else
            grid.Cells(i + 1, row) = values.at(i);
    }
}

// For callers that hold no Busy themselves. Called under another Busy on Display_Busy, the inner
// one would clear the flag early; methods that already hold it call txg_display directly.
void repaint(Txg_Host &screen, Grid_State &grid)
{
    Busy busy{&grid.Display_Busy};
    txg_display(screen, grid);
}

// The cells of a drag: both boxes show cells of draggable, shown columns of one row.
struct DragCells
{
    qint16 row = -1;
    qint16 sourceColumn = -1;
    qint16 targetColumn = -1;
};

// Yields nothing unless the source is another box of this grid in the same row. With nine boxes
// across, boxes 2 and 5 can be paired, while 2 and 11 lie in different rows and are refused.
std::optional<DragCells> dragCells(const Txg_Host &screen, const Grid_State &grid, int target, int source)
{
    if (source < 0 || source >= screen.elementCount() || source == target)
        return std::nullopt;
    DragCells cells;
    qint16 sourceRow = -1;
    txg_element_to_cell(grid, source, sourceRow, cells.sourceColumn);
    txg_element_to_cell(grid, target, cells.row, cells.targetColumn);
    const auto draggable = [&grid](qint16 column) {
        return column != -1 && grid.column(column).Draggable != 0 && !hidden(grid, column);
    };
    if (sourceRow == -1 || cells.row == -1 || sourceRow != cells.row || !draggable(cells.sourceColumn)
        || !draggable(cells.targetColumn))
        return std::nullopt;
    return cells;
}

} // namespace

// Fits the grid to the screen's boxes and leaves it empty. The screen needs at least one header
// and one element, since header 0 and element 0 are read outright and the header count is used as
// a divisor.
void txg_Initialise(Txg_Host &screen, Grid_State &grid, qint16 highlightType,
                    const std::vector<Grid_Column> &definitions)
{
    // Moving the bars and filling the boxes below may raise their events; with these flags set the
    // handlers ignore them.
    Busy busy{&grid.HScroll_Busy, &grid.VScroll_Busy, &grid.Display_Busy};

    // Type 1 highlights one whole row, type 2 one cell in a row, and 0 paints no highlight, which
    // is also the fallback for a wrong value.
    if (highlightType >= 0 && highlightType <= 2) {
        grid.Highlight_Type = highlightType;
    } else {
        grid.Highlight_Type = 0;
        programmingError(kMisuseError, QStringLiteral("invalid highlight type"), QStringLiteral("txg_Initialise"));
    }
    grid.Visible_Cols = qint16(screen.headerCount());

    grid.Columns.clear();
    int hiddenSoFar = 0;
    for (size_t position = 0; position < definitions.size(); ++position) {
        const Grid_Column &definition = definitions[position];
        grid.Columns.push_back(
            {.Title = bx::trimBlanks(definition.Title), .Col_Type = definition.Col_Type, .Draggable = definition.Draggable});
        // A wrong type is reported but the column stays, so the column numbers still match the
        // positions in the definitions.
        if (definition.Col_Type < kTxgReadOnly || definition.Col_Type > kTxgHidden)
            programmingError(kMisuseError, QStringLiteral("invalid col_type at ") + QString::number(position),
                             QStringLiteral("txg_initialise 2"));
        // Hidden columns have to come last because the window covers consecutive columns and the
        // horizontal bar ends at the count of shown ones. A hidden column in between would take up
        // a box and leave it blank.
        if (definition.Col_Type == kTxgHidden)
            ++hiddenSoFar;
        else if (hiddenSoFar > 0)
            programmingError(kMisuseError,
                             QStringLiteral("cannot have a visible column after an invisible one!"),
                             QStringLiteral("txg_initialise 3"));
    }
    // A default column is put in so that Col_Count is at least 1 and column 1 exists for the code
    // below.
    if (grid.Columns.empty()) {
        programmingError(kMisuseError, QStringLiteral("less than one column"), QStringLiteral("txg_initialise 4"));
        grid.Columns.push_back({});
    }
    // The header boxes take their titles from columns 1 to Visible_Cols:
    // boxes without a definition stand for hidden columns.
    if (int(grid.Columns.size()) < grid.Visible_Cols)
        programmingError(kMisuseError, QStringLiteral("fewer column definitions than txg_hdrs"),
                         QStringLiteral("txg_initialise 6"));
    // Must come before txg_reset, which sizes the cells and the placeholder row by it.
    grid.Col_Count = qint16(grid.Columns.size());

    txg_reset(screen, grid);

    // The first header's height is given to every header and element, so that the rows are evenly
    // spaced.
    const int h = screen.header(0).height();
    for (int j = 0; j < grid.Visible_Cols; ++j) {
        Txg_Box &header = screen.header(j);
        header.setBackColour(kTxgHeaderColour);
        header.setText(j < grid.Col_Count ? grid.column(j + 1).Title : QString());
        header.move(header.left(), header.top(), header.width(), h);
        header.setLocked(false);
        header.setEnabled(true);
        header.setTabStop(false);
    }

    const int elements = screen.elementCount();
    // Whole rows only: 92 elements under 9 headers make 10 rows, and the 2 left over are reported.
    grid.Visible_Rows = qint16(elements / grid.Visible_Cols);
    if (grid.Visible_Rows * grid.Visible_Cols < elements)
        programmingError(kMisuseError,
                         QStringLiteral("wrong number of txg_elements for number of txg_hdrs"),
                         QStringLiteral("txg_initialise 5"));

    // Elements are numbered along the rows. With 9 headers, element 20 gives k = 2 and r = 3:
    // under the third header, in the third row.
    for (int i = 0; i < elements; ++i) {
        const int k = i % grid.Visible_Cols;
        const int r = i / grid.Visible_Cols + 1;
        const Txg_Box &header = screen.header(k);
        Txg_Box &element = screen.element(i);
        // Rows lie 20 units apart below the header. With h = 300 and a header top of 100, row 1
        // starts at 420 and row 2 at 740.
        element.move(header.left(), r * (header.height() + 20) + header.top(), header.width(), h);
        element.setBackColour(kTxgDefaultColour);
        element.setText(QString());
    }

    Txg_Box &lastHeader = screen.header(grid.Visible_Cols - 1);
    Txg_Box &first = screen.element(0);
    Txg_Box &last = screen.element(elements - 1);
    Txg_Bar &vbar = screen.vscroll();
    // Reaches from the top of the first element to the bottom of the last, hence the added h.
    vbar.move(lastHeader.left() + lastHeader.width() + 40, first.top(), vbar.width(), last.top() - first.top() + h);
    vbar.setSmallChange(1);
    vbar.setLargeChange(grid.Visible_Rows);

    Txg_Bar &hbar = screen.hscroll();
    // The vertical bar's width serves as this bar's height, so both look equally thick.
    hbar.move(first.left(), last.top() + last.height() + 40, last.left() - first.left() + last.width(), vbar.width());
    hbar.setMin(1);
    // Left_Col takes the bar's value, so at the far end the last shown column stands in the first
    // box and the boxes to its right are blank.
    hbar.setMax(shownColumns(grid));
    hbar.setSmallChange(1);
    hbar.setLargeChange(grid.Visible_Cols);

    if (shownColumns(grid) > grid.Visible_Cols) {
        hbar.setVisible(true);
    } else {
        hbar.setVisible(false);
        // With everything in view and no scrolling, boxes without a shown column would stay blank
        // for good, so they are taken off the screen. For 9 headers and 7 shown columns these are
        // headers 7 and 8 with the elements below them.
        for (int j = 0; j < grid.Visible_Cols; ++j) {
            if (j < grid.Col_Count && !hidden(grid, j + 1))
                continue;
            screen.header(j).setVisible(false);
            // Stepping by Visible_Cols walks straight down one column of boxes: 7, 16, 25 and so
            // on.
            for (int i = j; i < elements; i += grid.Visible_Cols)
                screen.element(i).setVisible(false);
        }
    }
}

// Drops the rows but keeps the column definitions. It neither repaints nor sets a busy flag, so
// the caller should hold the scroll flags while the bars are moved.
void txg_reset(Txg_Host &screen, Grid_State &grid)
{
    // The placeholder row has its colours, so colour reads and writes on an empty grid are safe.
    grid.Rows.assign(1, newRow(grid));
    grid.Cells.reset(grid.Col_Count);
    // Empty is -1, not 0, although Rows still holds one entry; txg_add_row relies on this to reuse
    // the placeholder.
    grid.Row_Count = -1;
    grid.Top_Row = 1;
    grid.Left_Col = 1;
    grid.Current_Row = -1;
    grid.Current_Col = -1;
    grid.Highlighted_Row = -1;
    Txg_Bar &vbar = screen.vscroll();
    vbar.setMin(1);
    vbar.setMax(1);
    vbar.setValue(1);
    // Only the position goes back; the bar's range depends on the columns, which have not changed.
    screen.hscroll().setValue(1);
}

void txg_clear(Txg_Host &screen, Grid_State &grid)
{
    Busy busy{&grid.HScroll_Busy, &grid.VScroll_Busy, &grid.Display_Busy};
    txg_reset(screen, grid);
    txg_display(screen, grid);
}

// Rewrites every box from the grid state. The caller must hold Display_Busy, or the texts set here
// could come back through txg_element_change as if typed.
void txg_display(Txg_Host &screen, Grid_State &grid)
{
    for (int j = 0; j < grid.Visible_Cols; ++j) {
        const int column = grid.Left_Col + j;
        screen.header(j).setText(validColumn(grid, column) && !hidden(grid, column) ? grid.column(column).Title
                                                                                    : QString());
    }
    for (int i = 0; i < screen.elementCount(); ++i) {
        Txg_Box &box = screen.element(i);
        // A box may have shown another cell before scrolling, so it first goes back to blank and
        // locked. Boxes past the last row or column simply stay that way.
        box.setText(QString());
        box.setBackColour(kTxgDefaultColour);
        box.setLocked(true);
        box.setEnabled(true);
        box.setTabStop(false);

        qint16 row = -1;
        qint16 column = -1;
        txg_element_to_cell(grid, i, row, column);
        if (row != -1 && column != -1 && !hidden(grid, column)) {
            box.setText(grid.Cells(column, row));
            // The highlight only covers the cell's own colour; the stored one is untouched and
            // shows again once the highlight goes.
            box.setBackColour(grid.Highlight_Type == 2 && grid.row(row).Highlight_Col == column
                                  ? kTxgHighlightColour
                                  : grid.row(row).colour(column));
            if (grid.column(column).Col_Type == kTxgEditable) {
                box.setLocked(false);
                box.setEnabled(true);
                box.setTabStop(true);
            }
        }
        // Painted last, so it covers the colours of the cells in the row. Without the test for -1,
        // boxes below the last row would match a Highlighted_Row of -1 and light up when nothing
        // is highlighted.
        if (grid.Highlight_Type == 1 && row != -1 && row == grid.Highlighted_Row)
            box.setBackColour(kTxgHighlightColour);
    }
}

// Repaints after changes made without painting, such as a run of txg_add_row calls with noRepaint
// set. Data, current cell and scroll position stay as they are.
void txg_redisplay(Txg_Host &screen, Grid_State &grid)
{
    Busy busy{&grid.Display_Busy, &grid.VScroll_Busy};
    txg_display(screen, grid);
}

// With 9 boxes across, Top_Row 4 and Left_Col 1, element 20 gives a = 2 and so row 6, column 3. If
// the grid has only 5 rows, both results are -1.
void txg_element_to_cell(const Grid_State &grid, int element, qint16 &row, qint16 &column)
{
    row = -1;
    column = -1;
    if (grid.Row_Count == -1)
        return;
    const int a = element / grid.Visible_Cols;
    if (a + grid.Top_Row > grid.Row_Count)
        return;
    row = qint16(a + grid.Top_Row);
    const int c = element - a * grid.Visible_Cols + grid.Left_Col;
    // The row can be valid while the column is -1: with Left_Col 3 and 9 columns, the ninth box
    // would be column 11. Callers have to test both.
    column = c > grid.Col_Count ? qint16(-1) : qint16(c);
}

void txg_set_current(Grid_State &grid, int element)
{
    txg_element_to_cell(grid, element, grid.Current_Row, grid.Current_Col);
}

// Position of a row within the window, from 1, or -1 when scrolled out of view. With Top_Row 4 and
// 10 visible rows, row 13 gives 10 and row 14 gives -1.
qint16 txg_row_position(const Grid_State &grid, qint16 row)
{
    if (row == -1 || row < grid.Top_Row || row > grid.Top_Row + grid.Visible_Rows - 1)
        return -1;
    return qint16(row - grid.Top_Row + 1);
}

void txg_vscroll_change(Txg_Host &screen, Grid_State &grid)
{
    if (grid.VScroll_Busy || grid.Row_Count == -1)
        return;
    grid.Top_Row = qint16(screen.vscroll().value());
    repaint(screen, grid);
}

void txg_hscroll_change(Txg_Host &screen, Grid_State &grid)
{
    // Unlike the vertical handler, this one works on an empty grid too, because the headers still
    // have to scroll.
    if (grid.HScroll_Busy)
        return;
    grid.Left_Col = qint16(screen.hscroll().value());
    repaint(screen, grid);
}

void txg_set_data(Txg_Host &screen, Grid_State &grid, qint16 row, qint16 column, const QString &text)
{
    // A cell outside the grid is not reported here; the caller can tell only from the current
    // cell, which becomes -1.
    if (!validRow(grid, row) || !validColumn(grid, column)) {
        grid.Current_Row = -1;
        grid.Current_Col = -1;
        return;
    }
    grid.Cells(column, row) = text;
    grid.Current_Row = row;
    grid.Current_Col = column;
    repaint(screen, grid);
}

// Reading also makes the cell the current one. On a bad row or column the three results keep what
// the caller had in them, so they should be given values beforehand.
void txg_get_data(Grid_State &grid, qint16 row, qint16 column, QString &text, quint32 &colour, qint16 &highlighted)
{
    if (!validRow(grid, row)) {
        programmingError(kRangeError, QStringLiteral("invalid row number"), QStringLiteral("txg_get_data"));
        grid.Current_Row = -1;
        return;
    }
    if (!validColumn(grid, column)) {
        programmingError(kRangeError, QStringLiteral("invalid column number"), QStringLiteral("txg_get_data 2"));
        grid.Current_Col = -1;
        return;
    }
    text = grid.Cells(column, row);
    colour = grid.row(row).colour(column);
    // True, as -1, if either the cell itself or its whole row is highlighted.
    highlighted = grid.row(row).Highlight_Col == column || grid.Highlighted_Row == row ? -1 : 0;
    grid.Current_Row = row;
    grid.Current_Col = column;
}

// Unlike txg_get_data, leaves the current cell alone. The result is the stored colour, even where
// a highlight covers it on screen.
void txg_get_element_colour(const Grid_State &grid, qint16 row, qint16 column, quint32 &colour)
{
    if (!validRow(grid, row)) {
        programmingError(kRangeError, QStringLiteral("invalid row number"), QStringLiteral("txg_get_element_colour"));
        return;
    }
    if (!validColumn(grid, column)) {
        programmingError(kRangeError, QStringLiteral("invalid column number"), QStringLiteral("txg_get_element_colour"));
        return;
    }
    colour = grid.row(row).colour(column);
}

void txg_change_colour(Txg_Host &screen, Grid_State &grid, qint16 row, quint32 colour, std::optional<qint16> column)
{
    if (!validRow(grid, row)) {
        programmingError(kMisuseError, QStringLiteral("invalid row number"), QStringLiteral("txg_change_colour"));
        return;
    }
    // No column means the whole row, hidden columns included.
    if (!column) {
        txg_set_row_colour(grid, row, colour);
    } else if (!validColumn(grid, *column)) {
        programmingError(kMisuseError, QStringLiteral("invalid column number"),
                         QStringLiteral("txg_change_colour 2"));
        return;
    } else {
        grid.row(row).colour(*column) = colour;
    }
    repaint(screen, grid);
}

// Neither checks the row nor repaints; both are left to the caller.
void txg_set_row_colour(Grid_State &grid, qint16 row, quint32 colour)
{
    for (quint32 &cell : grid.row(row).Colours)
        cell = colour;
}

// Appends a row and makes its last cell current. A non-zero noRepaint spares the painting when
// many rows are added; the caller then repaints once at the end.
void txg_add_row(Txg_Host &screen, Grid_State &grid, qint16 noRepaint, const QStringList &values)
{
    Busy busy{&grid.Display_Busy, &grid.VScroll_Busy};
    qint16 n = 1;
    // The first row takes over the placeholder, so nothing grows: Row_Count goes from -1 to 1, and
    // only from the second row on are cells, rows and bar extended.
    if (grid.Row_Count != -1) {
        n = qint16(grid.Row_Count + 1);
        grid.Cells.resizeRows(n);
        grid.Rows.resize(n);
        screen.vscroll().setMax(n);
    }
    grid.Row_Count = n;
    // Needed in both cases: a row from resize has no colours yet, and the placeholder may carry
    // some from earlier use.
    grid.row(n) = newRow(grid);
    putValues(grid, n, values, QStringLiteral("txg_add_row"));
    grid.Current_Row = n;
    grid.Current_Col = grid.Col_Count;
    if (!noRepaint)
        txg_display(screen, grid);
}

void txg_amend_row(Txg_Host &screen, Grid_State &grid, qint16 row, const QStringList &values)
{
    // An invalid row is passed over without a report and the current cell stays as it was.
    if (!validRow(grid, row))
        return;
    Busy busy{&grid.Display_Busy};
    putValues(grid, row, values, QStringLiteral("txg_amend_row"));
    grid.Current_Row = row;
    grid.Current_Col = grid.Col_Count;
    txg_display(screen, grid);
}

// Empties the row but keeps it in place, so the rows below keep their numbers.
void txg_clear_row(Txg_Host &screen, Grid_State &grid, qint16 row)
{
    if (!validRow(grid, row)) {
        programmingError(kMisuseError, QStringLiteral("invalid row number"), QStringLiteral("txg_clear_row"));
        return;
    }
    Busy busy{&grid.Display_Busy};
    if (grid.Highlighted_Row == row)
        grid.Highlighted_Row = -1;
    grid.Current_Row = -1;
    grid.Current_Col = -1;
    txg_set_row_colour(grid, row, kTxgDefaultColour);
    for (int column = 1; column <= grid.Col_Count; ++column)
        grid.Cells(column, row).clear();
    txg_display(screen, grid);
}

void txg_remove_row(Txg_Host &screen, Grid_State &grid, qint16 row)
{
    // The rows below are about to be renumbered, so a remembered current cell could point at the
    // wrong row.
    grid.Current_Row = -1;
    grid.Current_Col = -1;
    if (!validRow(grid, row)) {
        programmingError(kRangeError, QStringLiteral("invalid row number"), QStringLiteral("txg_remove_row"));
        return;
    }
    Busy busy{&grid.Display_Busy, &grid.VScroll_Busy};
    // Taken from Rows and not from Row_Count, which is -1 for an empty grid while Rows still has
    // its one entry.
    const int rows = int(grid.Rows.size());
    // Moves later rows up by one, colours and highlight included. Removing row 2 of 5 copies 3, 4
    // and 5 onto 2, 3 and 4; the spare fifth is then cut off.
    for (int later = row + 1; later <= rows; ++later) {
        for (int column = 1; column <= grid.Col_Count; ++column)
            grid.Cells(column, later - 1) = grid.Cells(column, later);
        grid.row(later - 1) = grid.row(later);
    }
    Txg_Bar &vbar = screen.vscroll();
    if (rows > 1) {
        grid.Cells.resizeRows(rows - 1);
        grid.Rows.resize(rows - 1);
        grid.Row_Count = qint16(rows - 1);
        vbar.setMax(vbar.max() - 1);
    } else {
        // The last remaining row is kept as the placeholder and only emptied; txg_add_row gives it
        // fresh colours when it is used again.
        for (int column = 1; column <= grid.Col_Count; ++column)
            grid.Cells(column, 1).clear();
        grid.Row_Count = -1;
        vbar.setMax(vbar.min());
    }
    // The highlight stays with its row: if row 4 is highlighted and row 2 goes, it becomes row 3.
    if (grid.Highlighted_Row == row)
        grid.Highlighted_Row = -1;
    else if (grid.Highlighted_Row > row)
        --grid.Highlighted_Row;
    txg_display(screen, grid);
}

// Without a column it acts on highlight type 1, with one on type 2; a call that does not fit the
// grid's type sets no highlight.
void txg_highlight(Txg_Host &screen, Grid_State &grid, qint16 row, std::optional<qint16> column)
{
    if (!validRow(grid, row)) {
        grid.Current_Row = -1;
        return;
    }
    if (!column) {
        if (grid.Highlight_Type == 1) {
            grid.Highlighted_Row = row;
            grid.Current_Row = row;
            grid.Current_Col = 1;
        }
        repaint(screen, grid);
        return;
    }
    if (!validColumn(grid, *column)) {
        programmingError(kRangeError, QStringLiteral("invalid column number"), QStringLiteral("txg_highlight"));
        grid.Current_Col = -1;
        return;
    }
    if (grid.Highlight_Type != 2)
        return;
    // Kept per row, so several rows can have a highlighted cell at once, whereas Highlighted_Row
    // allows one row for the whole grid.
    grid.row(row).Highlight_Col = *column;
    grid.Current_Row = row;
    grid.Current_Col = *column;
    repaint(screen, grid);
}

void txg_remove_highlight(Txg_Host &screen, Grid_State &grid, std::optional<qint16> row)
{
    grid.Current_Row = -1;
    grid.Current_Col = -1;
    grid.Highlighted_Row = -1;
    // Cell highlights are stored in their rows, so one goes only when its row is named; without a
    // row just the whole-row highlight is removed.
    if (row) {
        if (!validRow(grid, *row)) {
            programmingError(kRangeError, QStringLiteral("invalid row number"), QStringLiteral("txg_remove_highlight"));
            return;
        }
        grid.row(*row).Highlight_Col = -1;
    }
    repaint(screen, grid);
}

void txg_element_click(Txg_Host &screen, Grid_State &grid, int element)
{
    if (grid.Display_Busy)
        return;
    qint16 row = -1;
    qint16 column = -1;
    txg_element_to_cell(grid, element, row, column);
    if (row == -1)
        return;
    grid.Current_Row = row;
    grid.Current_Col = column;
    if (grid.Highlight_Type == 1) {
        // A second click on the same row takes the highlight off again.
        grid.Highlighted_Row = grid.Highlighted_Row == row ? qint16(-1) : row;
    } else if (grid.Highlight_Type == 2) {
        qint16 &highlighted = grid.row(row).Highlight_Col;
        // Clicking the highlighted cell clears it. So does a click in a box past the last column,
        // where column is -1.
        highlighted = highlighted == column ? qint16(-1) : column;
    }
    repaint(screen, grid);
}

// Stores what was typed into the cell and hands back the text it replaced, so the caller can
// compare or restore it. No repaint is needed, as the box already shows the new text.
void txg_element_change(Txg_Host &screen, Grid_State &grid, int element, QString &oldText)
{
    if (grid.Display_Busy)
        return;
    qint16 row = -1;
    qint16 column = -1;
    txg_element_to_cell(grid, element, row, column);
    Txg_Box &box = screen.element(element);
    // A box with no shown cell behind it has nowhere to store text, so it is blanked again.
    if (row == -1 || column == -1 || hidden(grid, column)) {
        box.setText(QString());
        oldText.clear();
        return;
    }
    grid.Current_Row = row;
    grid.Current_Col = column;
    oldText = grid.Cells(column, row);
    grid.Cells(column, row) = box.text();
}

void txg_start_drag(Txg_Host &screen, Grid_State &grid, int element)
{
    qint16 row = -1;
    qint16 column = -1;
    txg_element_to_cell(grid, element, row, column);
    if (row == -1 || column == -1 || hidden(grid, column) || grid.column(column).Draggable == 0)
        return;
    grid.Current_Row = row;
    grid.Current_Col = column;
    screen.beginDrag(element);
}

// Entering a target cell puts its colour aside and marks it; leaving puts the colour back. There
// is a single Saved_Colour, so one target must be left before the next is entered.
void txg_drag_over(Txg_Host &screen, Grid_State &grid, int element, int source, qint16 state)
{
    const std::optional<DragCells> cells = dragCells(screen, grid, element, source);
    if (!cells)
        return;
    Busy busy{&grid.Display_Busy};
    quint32 &target = grid.row(cells->row).colour(cells->targetColumn);
    if (state == kTxgDragEnter) {
        grid.Saved_Colour = target;
        target = kTxgDropTargetColour;
    } else if (state == kTxgDragLeave) {
        target = grid.Saved_Colour;
    }
    txg_display(screen, grid);
}

// Swaps the two cells, with text, colour and highlight moving together. It relies on txg_drag_over
// having entered the target first, which filled Saved_Colour.
void txg_drag_drop(Txg_Host &screen, Grid_State &grid, int element, int source)
{
    const std::optional<DragCells> cells = dragCells(screen, grid, element, source);
    if (!cells)
        return;
    Busy busy{&grid.Display_Busy};
    const qint16 row = cells->row;
    std::swap(grid.Cells(cells->sourceColumn, row), grid.Cells(cells->targetColumn, row));
    Grid_Row &gridRow = grid.row(row);
    // The target shows the drop mark by now, so its own colour comes from Saved_Colour. With a red
    // source and a blue target, the target turns red and the source blue. The source's colour must
    // be read before the next line overwrites it.
    gridRow.colour(cells->targetColumn) = gridRow.colour(cells->sourceColumn);
    gridRow.colour(cells->sourceColumn) = grid.Saved_Colour;
    if (gridRow.Highlight_Col == cells->sourceColumn)
        gridRow.Highlight_Col = cells->targetColumn;
    else if (gridRow.Highlight_Col == cells->targetColumn)
        gridRow.Highlight_Col = cells->sourceColumn;
    grid.Current_Row = row;
    grid.Current_Col = cells->targetColumn;
    txg_display(screen, grid);
}
