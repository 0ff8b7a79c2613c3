/*
 * Adds rows to a grid's selection, reads the selection back and closes the lists behind the grids.
 * Rows travel as bookmarks: the selecting functions add them, and callers use a copied list of
 * them to find the same rows again. Walking and reading go through clones, so the data control's
 * current record stays put.
 */
#include "activities/registers/RegisterLists.h"

#include "engine/Recordset.h"
#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "forms/MessageBox.h"
#include "shell/ErrorReport.h"

namespace bx::registers {

void selectCurrentRow(bx::forms::DataGrid &grid)
{
    const bx::forms::DataControl *data = grid.dataControl();
    if (!data || data->isEmpty() || !grid.hasCurrentRow())
        return;
    grid.selectedBookmarks().add(grid.bookmark());
}

void selectEveryRow(bx::forms::DataGrid &grid, bx::forms::DataControl &data)
{
    if (data.isEmpty())
        return;
    // Bookmarks taken from a clone also hold in the recordset it was cloned from, so the grid can
    // use them.
    const auto rows = data.clone();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        grid.selectedBookmarks().add(rows->bookmark());
    rows->close();
}

QList<QByteArray> selectedRows(const bx::forms::DataGrid &grid) { return grid.selectedBookmarks().toList(); }

QVariant valueAt(const bx::forms::DataControl &data, const QByteArray &bookmark, const QString &column)
{
    const auto row = data.clone();
    row->setBookmark(bookmark);
    return row->value(column);
}

void closeList(bx::forms::DataControl &data, const QString &moduleCode, bool passOverNothingOpen)
{
    try {
        data.close();   // a list that was never opened has nothing to close
    } catch (const std::exception &e) {
        const Pending_Error pending = pendingError(e);
        if (passOverNothingOpen && pending.number == 91)
            return;
        Report_Error(200000, QStringLiteral("Unexpected error"), bx::forms::MsgInformation, moduleCode,
                     QStringLiteral("Form_QueryUnload err = ") + QString::number(pending.number) + QStringLiteral(" - ")
                         + pending.description);
    }
}

} // namespace bx::registers
