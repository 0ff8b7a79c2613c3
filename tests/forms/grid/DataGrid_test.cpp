/*
 * Checks that a DataGrid, its data control and its list of selected rows stay in step, whichever
 * of them moves first. Clicks and keys go through the driver, moves by code through data_Pupils or
 * the grid. The handlers set in SetUp() write to events, and tests clear that list before a step
 * and then compare it whole, so both the order and the absence of an event are checked. Bookmarks
 * are turned into pupils' names by nameAt(), which keeps the expected lists readable.
 */
#include "GridScreens.h"

#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "engine/sql/Conversions.h"

#include <QTableView>
#include <gtest/gtest.h>

using namespace gridtest;
using bx::engine::RecordsetType;

namespace {

class DataGridTest : public GridScreenTest
{
protected:
    void SetUp() override
    {
        // The rows are opened before the handlers are set, so the first positioning leaves nothing
        // in events. morePupils() is virtual and reaches the override because SetUp() runs after
        // construction.
        openSchool(morePupils());
        grid.onRowChange([this](const QByteArray &previous) {
            events << QStringLiteral("row %1 from %2").arg(nameAt(grid.bookmark()), nameAt(previous));
        });
        grid.onSelectionChange([this] { events << QStringLiteral("selection ") + selected().join(','); });
        grid.onHeadClick([this](int column) { events << QStringLiteral("head %1").arg(column); });
    }
    virtual int morePupils() const { return 0; }

    // A pupil's name by bookmark, read through a second cursor ("-" for none).
    QString nameAt(const QByteArray &bookmark) const
    {
        if (bookmark.isEmpty())
            return QStringLiteral("-");
        // Reading through the control itself would move it, the grid would follow, and the
        // handlers that call this would raise more events.
        auto rows = screen.data_Pupils.clone();
        rows->setBookmark(bookmark);
        return rows->value(QStringLiteral("DisplayName")).toString();
    }
    // Names in the order the rows were selected, which need not be their order in the grid.
    QStringList selected() const
    {
        QStringList names;
        for (const QByteArray &bookmark : grid.selectedBookmarks())
            names << nameAt(bookmark);
        return names;
    }

    DataGrid &grid = *screen.dataGrid("dbg_Pupil");
};

} // namespace

TEST_F(DataGridTest, ShowsTheColumnsOfTheRowsInTheirFormats)
{
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(grid.caption(), "Pupil List");
    EXPECT_EQ(driver.cellText(screen, "dbg_Pupil", 2, 0), "Cat");
    EXPECT_EQ(driver.cellText(screen, "dbg_Pupil", 2, 1), "03-Mar-15");
    // The expected text comes from the engine's own formatter, so the test does not fix how
    // Currency looks.
    EXPECT_EQ(driver.cellText(screen, "dbg_Pupil", 2, 2), bx::sql::formatValue(37.5, false, QStringLiteral("Currency")));
    // The hidden key column is not shown but is read like any other.
    EXPECT_FALSE(grid.columnVisible(3));
    EXPECT_TRUE(grid.view()->isColumnHidden(3));
    // Column 3 of the current row, the first, where Ann has key 1.
    EXPECT_EQ(grid.value(3).toInt(), 1);
    // The grid stands where its data control stands.
    EXPECT_EQ(grid.row(), 0);
    EXPECT_EQ(grid.bookmark(), screen.data_Pupils.bookmark());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(DataGridTest, ReplacedRowsRedrawTheGridWhereTheyStandWithoutARowChange)
{
    // Leaves Bob selected, so there is a selection for the new rows to drop.
    driver.selectRow(screen, "dbg_Pupil", 1);
    events.clear();
    auto rows = bx::engine::Workspace::defaultWorkspace().database(path)->openRecordset(
        QStringLiteral("SELECT * FROM Pupils WHERE Pid > 3 ORDER BY Pid"), RecordsetType::Snapshot);
    // Pid > 3 gives Dan, Eve and Fay. The set is handed over standing on its last row, and the
    // grid must show row 2, not go back to row 0.
    rows->moveLast();
    screen.data_Pupils.setRecordset(std::move(rows));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(nameAt(grid.bookmark()), "Fay");
    EXPECT_EQ(grid.selectedBookmarks().count(), 0);   // the old rows' bookmarks mean nothing here
    EXPECT_TRUE(events.isEmpty());
    // Empty rows: no current row.
    screen.data_Pupils.setRecordset(bx::engine::Workspace::defaultWorkspace().database(path)->openRecordset(
        QStringLiteral("SELECT * FROM Pupils WHERE Pid = 0"), RecordsetType::Snapshot));
    EXPECT_EQ(grid.rowCount(), 0);
    // With no rows the row is -1, the bookmark is empty and values are invalid, so a caller can
    // ask without checking first.
    EXPECT_EQ(grid.row(), -1);
    EXPECT_FALSE(grid.hasCurrentRow());
    EXPECT_TRUE(grid.bookmark().isEmpty());
    EXPECT_FALSE(grid.value(0).isValid());
}

// Each case starts with nothing selected on row 0; a click is a row and its modifiers.
TEST_F(DataGridTest, GesturesKeepTheSelectionInTheOrderChosen)
{
    struct Click { int row; Qt::KeyboardModifiers modifiers; };
    struct Case { const char *what; std::vector<Click> clicks; QStringList selection; const char *current; };
    const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // In the fourth case the range runs from row 4, clicked first, back to row 1: Eve keeps her
    // place and Bob, Cat and Dan follow in row order. In the third case Ctrl takes Dan out of the
    // selection but still makes his row current, so the current row need not be a selected one.
    const Case cases[] = {
        {"a plain click selects the row alone", {{1, none}, {3, none}}, {"Dan"}, "Dan"},
        {"Ctrl adds at the end", {{3, none}, {1, ctrl}, {5, ctrl}}, {"Dan", "Bob", "Fay"}, "Fay"},
        {"Ctrl on a selected row removes it", {{3, none}, {1, ctrl}, {3, ctrl}}, {"Bob"}, "Dan"},
        {"Shift adds the range in row order", {{4, none}, {1, shift}}, {"Eve", "Bob", "Cat", "Dan"}, "Bob"},
        {"Shift after Ctrl keeps what is there", {{0, none}, {2, ctrl}, {4, shift}}, {"Ann", "Cat", "Dan", "Eve"}, "Eve"},
        {"Ctrl twice on one row leaves nothing", {{2, ctrl}, {2, ctrl}}, {}, "Cat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the selection and goes back to Ann, so that no case depends on the one before.
        grid.selectedBookmarks().clear();
        screen.data_Pupils.moveFirst();
        for (const Click &click : c.clicks)
            driver.selectRow(screen, "dbg_Pupil", click.row, click.modifiers);
        EXPECT_EQ(selected(), c.selection);
        EXPECT_EQ(nameAt(grid.bookmark()), c.current);
        // The control must have followed the click as well, not only the grid.
        EXPECT_EQ(screen.data_Pupils.value(QStringLiteral("DisplayName")).toString(), c.current);
    }
    // A click on a cell is a click on its row.
    grid.selectedBookmarks().clear();
    driver.clickCell(screen, "dbg_Pupil", 1, 1);
    driver.clickCell(screen, "dbg_Pupil", 4, 2, Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringList({"Bob", "Eve"}));
}

TEST_F(DataGridTest, RowChangeComesOnlyForANewRowAndAfterTheSelection)
{
    driver.selectRow(screen, "dbg_Pupil", 2);
    // The change of row is reported first, then the selection.
    EXPECT_EQ(events, QStringList({"row Cat from Ann", "selection Cat"}));
    events.clear();
    driver.selectRow(screen, "dbg_Pupil", 2);          // the same row
    driver.clickCell(screen, "dbg_Pupil", 2, 2);       // another cell of it
    EXPECT_TRUE(events.isEmpty());
    driver.selectRow(screen, "dbg_Pupil", 4, Qt::ControlModifier);
    EXPECT_EQ(events, QStringList({"row Eve from Cat", "selection Cat,Eve"}));
    events.clear();
    // Keys move the current row and leave the selection alone.
    driver.pressKey(screen, "dbg_Pupil", Qt::Key_Down);
    driver.pressKey(screen, "dbg_Pupil", Qt::Key_Down);   // already on the last row
    driver.pressKey(screen, "dbg_Pupil", Qt::Key_Up);
    // Three keys but two entries: the second Down is pressed on Fay, the last row, and changes
    // nothing.
    EXPECT_EQ(events, QStringList({"row Fay from Eve", "row Eve from Fay"}));
    events.clear();
    driver.pressKey(screen, "dbg_Pupil", Qt::Key_PageUp);
    // All six rows fit on one page, so PageUp goes from row 4 straight to row 0.
    EXPECT_EQ(events, QStringList({"row Ann from Eve"}));
    EXPECT_EQ(selected(), QStringList({"Cat", "Eve"}));
    events.clear();
    // Code that moves the data control moves the grid, with a row change.
    screen.data_Pupils.moveNext();
    grid.setBookmark(grid.rowBookmark(5));
    EXPECT_EQ(events, QStringList({"row Bob from Ann", "row Fay from Bob"}));
    EXPECT_EQ(grid.row(), 5);
}

TEST_F(DataGridTest, AGuardedLoopMovesRowsWithoutRowChanges)
{
    driver.selectRow(screen, "dbg_Pupil", 1);
    driver.selectRow(screen, "dbg_Pupil", 3, Qt::ControlModifier);
    events.clear();
    QStringList walked;
    {
        // Row changes are held back while this object lives; the braces end it before the move
        // that should be reported. The loop reads the selection in place, which works because
        // moving the control does not alter it.
        DataGrid::RowChangeGuard quiet(grid);
        for (const QByteArray &bookmark : grid.selectedBookmarks()) {
            screen.data_Pupils.setBookmark(bookmark);
            walked << screen.data_Pupils.value(QStringLiteral("DisplayName")).toString();
        }
        screen.data_Pupils.moveFirst();
    }
    EXPECT_EQ(walked, QStringList({"Bob", "Dan"}));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(grid.row(), 0);   // the grid followed all the same
    screen.data_Pupils.moveNext();
    // The previous row is Ann, where the guarded block ended, and not Dan, the last row that was
    // reported before it.
    EXPECT_EQ(events, QStringList({"row Bob from Ann"}));
}

TEST_F(DataGridTest, CodeChangesTheSelectionWithoutEvents)
{
    BookmarkList &selection = grid.selectedBookmarks();
    // Adding rows 4, 1 and 4 again gives Eve, Bob: a repeated row keeps its first place, and an
    // empty bookmark is ignored.
    selection.add(grid.rowBookmark(4));
    selection.add(grid.rowBookmark(1));
    selection.add(grid.rowBookmark(4));   // never twice
    selection.add(QByteArray());          // no row
    EXPECT_EQ(selected(), QStringList({"Eve", "Bob"}));
    selection.add(grid.rowBookmark(0));
    // The position is the place in the selection, not a grid row: from Eve, Bob, Ann it takes out
    // Bob.
    selection.removeAt(1);
    EXPECT_EQ(selected(), QStringList({"Eve", "Ann"}));
    selection.remove(grid.rowBookmark(4));
    selection.remove(grid.rowBookmark(5));   // not selected: passed over
    EXPECT_EQ(selected(), QStringList({"Ann"}));
    EXPECT_TRUE(selection.contains(grid.rowBookmark(0)));
    selection.clear();
    EXPECT_EQ(selection.count(), 0);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(DataGridTest, AHeadClickNamesItsColumnAndAScreenCanSelectEveryRow)
{
    // Replaces the handler from SetUp(), so a click on the head leaves one entry and not two.
    grid.onHeadClick([this](int column) {
        events << QStringLiteral("head %1").arg(column);
        // Walks a clone, so the grid stays on row 3 while every row is added.
        auto rows = screen.data_Pupils.clone();
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            grid.selectedBookmarks().add(rows->bookmark());
    });
    driver.selectRow(screen, "dbg_Pupil", 3);
    events.clear();
    driver.clickHeader(screen, "dbg_Pupil", 1);
    EXPECT_EQ(events, QStringList({"head 1"}));
    // Dan was selected already and keeps the first place; the others follow in row order.
    EXPECT_EQ(selected(), QStringList({"Dan", "Ann", "Bob", "Cat", "Eve", "Fay"}));
    EXPECT_EQ(grid.row(), 3);
}

namespace {

// The same fixture with 900 more pupils. Only tests written for this class use it; those of
// DataGridTest are not run again.
class LongGridTest : public DataGridTest
{
protected:
    int morePupils() const override { return 900; }
};

} // namespace

TEST_F(LongGridTest, RowsFarDownAreFoundAndShown)
{
    EXPECT_EQ(grid.rowCount(), 906);
    screen.data_Pupils.moveLast();
    EXPECT_EQ(grid.row(), 905);
    // Row 905 is the last of the added pupils, who are numbered from 0 and follow the first six: 6
    // + 899 = 905.
    EXPECT_EQ(driver.cellText(screen, "dbg_Pupil", 905, 0), "Pupil 00899");
    driver.selectRow(screen, "dbg_Pupil", 905);
    driver.pressKey(screen, "dbg_Pupil", Qt::Key_PageUp);
    // How far a page goes depends on the height of the grid, so only the direction is checked, and
    // that the control and the cell show the same pupil.
    EXPECT_LT(grid.row(), 905);
    EXPECT_EQ(screen.data_Pupils.value(QStringLiteral("DisplayName")).toString(),
              driver.cellText(screen, "dbg_Pupil", grid.row(), 0));
    driver.selectRow(screen, "dbg_Pupil", 3);
    driver.selectRow(screen, "dbg_Pupil", 900, Qt::ShiftModifier);
    // Rows 3 to 900, both included, are 898. Row 905 is no longer among them, because the plain
    // click on row 3 replaced that selection.
    EXPECT_EQ(grid.selectedBookmarks().count(), 898);
}
