/*
 * Drives an editable, bound date grid the way a user or calling code would, and checks when an
 * edited row reaches the database. SetUp opens a new school file and attaches handlers that log
 * row changes and errors to one list in order; tests clear it before the step they examine. What
 * the grid shows is compared with the titles read back through a separate recordset, so a pending
 * row and a stored row can be told apart. Grid rows count from 0: with the two seeded dates, row 2
 * is the row for a new date.
 */
#include "GridScreens.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"

#include <gtest/gtest.h>

using namespace gridtest;
using bx::engine::RecordsetType;

namespace {

// The date list of the activity register: Summer Show (1 Jun 2025) and
// Winter Exams (1 Dec 2025), then the row for a new date.
class EditableGridTest : public GridScreenTest
{
protected:
    // The handlers are attached after openSchool, so row changes during loading leave nothing in
    // events.
    void SetUp() override
    {
        openSchool();
        grid.onRowChange([this](const QByteArray &) { events << QStringLiteral("row %1").arg(grid.row()); });
        grid.onError([this](int number, int &response) {
            events << QStringLiteral("error %1").arg(number);
            // Setting the response keeps the grid's own message box away. With quietErrors false
            // the response stays as the grid passed it in, and the message appears.
            if (quietErrors)
                response = DataErrContinue;
        });
    }
    // Reads the file through a new snapshot, so a row still pending in the grid does not show
    // here. The titles come in date order, so their places also show which date was stored.
    QStringList stored() const
    {
        QStringList titles;
        auto rows = bx::engine::Workspace::defaultWorkspace().database(path)->openRecordset(
            QStringLiteral("SELECT ActT_Title FROM Activity_Titles ORDER BY ActT_Date"), RecordsetType::Snapshot);
        // An empty table is at eof at once and gives an empty list.
        for (; !rows->eof(); rows->moveNext())
            titles << rows->value(0).toString();
        return titles;
    }

    // The base class is constructed first, so screen is already bound when this initializer uses
    // it.
    DataGrid &grid = *screen.dataGrid("DBG_Dates");
    bool quietErrors = true;
};

} // namespace

TEST_F(EditableGridTest, ANewRowIsStoredWhenTheUserLeavesIt)
{
    driver.editCell(screen, "DBG_Dates", 2, 0, "15-Mar-26");
    driver.editCell(screen, "DBG_Dates", 2, 1, "Spring Show");
    EXPECT_TRUE(grid.rowPending());
    EXPECT_EQ(driver.cellText(screen, "DBG_Dates", 2, 1), "Spring Show");
    EXPECT_EQ(stored(), QStringList({"Summer Show", "Winter Exams"}));   // nothing stored while on the row
    // Two cells were edited but the row was entered once, hence one event.
    EXPECT_EQ(events, QStringList({"row 2"}));
    events.clear();

    // Leaving the row is what stores it: the pending row is written first, then row 0 becomes
    // current.
    driver.selectRow(screen, "DBG_Dates", 0);
    EXPECT_FALSE(grid.rowPending());
    EXPECT_EQ(stored(), QStringList({"Summer Show", "Winter Exams", "Spring Show"}));
    // The count covers stored rows and leaves out the row for a new date: two before, three now.
    // The next new row is therefore row 3.
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(driver.cellText(screen, "DBG_Dates", 2, 0), "15-Mar-26");
    EXPECT_EQ(grid.row(), 0);
    EXPECT_EQ(events, QStringList({"row 0"}));

    // Leaving the grid for another field stores the row too; the grid stays on it.
    driver.editCell(screen, "DBG_Dates", 3, 0, "1-Apr-2026");
    driver.editCell(screen, "DBG_Dates", 3, 1, "Outing");
    driver.focus(screen, "txt_Status");
    TestDriver::settle();
    EXPECT_FALSE(grid.rowPending());
    EXPECT_EQ(stored().last(), "Outing");
    EXPECT_EQ(grid.row(), 3);
    // The data control stands on the stored record as well, not just the grid.
    EXPECT_EQ(screen.Data_Dates.value(QStringLiteral("ActT_Title")).toString(), "Outing");
}

TEST_F(EditableGridTest, ARefusedRowReachesTheErrorEventAndStaysForCorrection)
{
    // ActT_Date is the primary key, so a second 1 June is refused as a duplicate when the row is
    // stored, not while it is typed.
    driver.editCell(screen, "DBG_Dates", 2, 0, "1-Jun-2025");   // the date of the Summer Show
    driver.editCell(screen, "DBG_Dates", 2, 1, "Again");
    events.clear();
    driver.selectRow(screen, "DBG_Dates", 0);
    // There is no "row 0" after the error: a refused row cancels the user's move, and the typed
    // text stays pending.
    EXPECT_EQ(events, QStringList({QStringLiteral("error %1").arg(bx::engine::err::DuplicateKey)}));
    EXPECT_TRUE(driver.messages().boxes().empty());   // the handler kept the grid quiet
    EXPECT_EQ(grid.row(), 2);
    EXPECT_TRUE(grid.rowPending());
    EXPECT_EQ(driver.cellText(screen, "DBG_Dates", 2, 1), "Again");
    EXPECT_EQ(stored(), QStringList({"Summer Show", "Winter Exams"}));

    // Corrected, it is stored on the next leaving.
    driver.editCell(screen, "DBG_Dates", 2, 0, "2-Jun-2025");
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Up);
    // 2 June falls between 1 June and 1 December, so the corrected row reads back in the middle.
    EXPECT_EQ(stored(), QStringList({"Summer Show", "Again", "Winter Exams"}));
    EXPECT_EQ(grid.row(), 1);

    // A new row without its key: the grid's own message when the handler leaves the response.
    quietErrors = false;
    // Only the title is typed. The date stays null, which the primary key does not accept.
    driver.editCell(screen, "DBG_Dates", 3, 1, "No date");
    events.clear();
    // The reply is queued before the move that brings up the message box.
    driver.messages().answer(ReplyOk);
    driver.selectRow(screen, "DBG_Dates", 0);
    // ASSERT rather than EXPECT, because the next line indexes the first box.
    ASSERT_EQ(driver.messages().boxes().size(), 1u);
    EXPECT_EQ(driver.messages().boxes()[0].style, MsgStop);
    EXPECT_EQ(events, QStringList({QStringLiteral("error %1").arg(bx::engine::err::NullInIndex)}));
    EXPECT_EQ(grid.row(), 3);
    // Esc drops the new row; leaving then stores nothing.
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Escape);
    EXPECT_FALSE(grid.rowPending());
    EXPECT_EQ(driver.cellText(screen, "DBG_Dates", 3, 1), "");
    driver.selectRow(screen, "DBG_Dates", 0);
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(EditableGridTest, ACancelledColumnUpdateKeepsTheOldTextAndIsNoError)
{
    QStringList asked;
    // The handler refuses a changed date only where the old text is not blank, so the date of a
    // new row could still be typed. Titles pass in every case.
    grid.onBeforeColumnUpdate([&](int column, const QString &oldText, const QString &newText, bool &cancel) {
        asked << QStringLiteral("%1: %2 -> %3").arg(column).arg(oldText, newText);
        if (column == 0 && !oldText.trimmed().isEmpty() && newText != oldText) {
            messageBox(QStringLiteral("You cannot change the dates"), MsgOk, QStringLiteral("Bursalix 2.2"));
            cancel = true;
        }
    });
    driver.messages().answer(ReplyOk);
    driver.editCell(screen, "DBG_Dates", 0, 0, "2-Jun-2025");
    EXPECT_EQ(driver.messages().texts(), QStringList({"You cannot change the dates"}));
    EXPECT_EQ(driver.cellText(screen, "DBG_Dates", 0, 0), "01-Jun-25");
    // The cancelled edit was the only one, so the row has nothing to store.
    EXPECT_FALSE(grid.rowPending());

    driver.editCell(screen, "DBG_Dates", 0, 1, "Summer Gala");
    driver.editCell(screen, "DBG_Dates", 0, 1, "Summer Gala");   // no change: not asked again
    // The old text is the cell as displayed, in its column format, while the new text is exactly
    // what was typed. The repeated "Summer Gala" equals the old text and adds no entry.
    EXPECT_EQ(asked, QStringList({"0: 01-Jun-25 -> 2-Jun-2025", "1: Summer Show -> Summer Gala"}));
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Down);
    EXPECT_EQ(stored(), QStringList({"Summer Gala", "Winter Exams"}));
    EXPECT_EQ(events, QStringList({"row 1"}));   // no error
}

TEST_F(EditableGridTest, DeleteRemovesTheCurrentRowUnlessBeforeDeleteCancels)
{
    bool refuse = true;
    int asked = 0;
    // refuse is captured by reference, so changing it below changes the answer of the same
    // handler.
    grid.onBeforeDelete([&](bool &cancel) {
        ++asked;
        cancel = refuse;
    });
    driver.selectRow(screen, "DBG_Dates", 0);
    events.clear();
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Delete);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stored(), QStringList({"Summer Show", "Winter Exams"}));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(events.isEmpty());

    refuse = false;
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Delete);
    EXPECT_EQ(stored(), QStringList({"Winter Exams"}));
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(driver.cellText(screen, "DBG_Dates", 0, 1), "Winter Exams");
    // Winter Exams moves up from row 1 to row 0. The row number is the same as before the delete,
    // yet a row event is expected because the current record is another one.
    EXPECT_EQ(grid.row(), 0);
    EXPECT_EQ(screen.Data_Dates.value(QStringLiteral("ActT_Title")).toString(), "Winter Exams");
    EXPECT_EQ(grid.selectedBookmarks().count(), 0);   // the deleted row left the selection
    EXPECT_EQ(events, QStringList({"row 0"}));

    // The last row gone: no current row.
    driver.pressKey(screen, "DBG_Dates", Qt::Key_Delete);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(grid.hasCurrentRow());
}

TEST_F(EditableGridTest, AClickOnARecordSelectorEndsAnOpenCellEditFirst)
{
    driver.clickCell(screen, "DBG_Dates", 0, 1);
    driver.pressKey(screen, "DBG_Dates", Qt::Key_F2);
    driver.pressKey(screen, "DBG_Dates", Qt::Key_End);
    // End put the caret behind "Summer Show", so the typed text is appended: "Summer Show Gala".
    driver.type(screen, "DBG_Dates", " Gala");   // still in the open editor
    // One click has to close the cell editor, store the row and then move. If the editor closed
    // after the store, " Gala" would be missing from the file.
    driver.selectRow(screen, "DBG_Dates", 1);
    EXPECT_EQ(stored(), QStringList({"Summer Show Gala", "Winter Exams"}));
    EXPECT_EQ(grid.row(), 1);
}

TEST_F(EditableGridTest, CodeThatMovesTheDataControlStoresTheChangedRowFirst)
{
    driver.editCell(screen, "DBG_Dates", 0, 1, "Summer Gala");
    // The move comes from code and not from the grid, yet the pending title must be stored before
    // the record changes.
    screen.Data_Dates.moveLast();
    EXPECT_EQ(stored(), QStringList({"Summer Gala", "Winter Exams"}));
    EXPECT_EQ(grid.row(), 1);

    // A row that cannot be stored is reported and goes with the move.
    driver.editCell(screen, "DBG_Dates", 2, 0, "1-Jun-2025");
    events.clear();
    screen.Data_Dates.moveFirst();
    // The error comes first and the move follows. Unlike a user's move, one made by code is not
    // held back by a refused row; the row is dropped instead.
    EXPECT_EQ(events, QStringList({QStringLiteral("error %1").arg(bx::engine::err::DuplicateKey), "row 0"}));
    EXPECT_FALSE(grid.rowPending());
    EXPECT_EQ(grid.row(), 0);
    EXPECT_EQ(grid.rowCount(), 2);
    // The dropped row must not block later moves by the user.
    driver.selectRow(screen, "DBG_Dates", 1);
    EXPECT_EQ(grid.row(), 1);
}
