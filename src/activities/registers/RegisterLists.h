#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace bx::forms {
class DataControl;
class DataGrid;
}

// What the course register and the activity register do alike with their
// lists: each a data grid over a read-only data control, whose selected rows
// (in the order chosen) the screens' actions work on.
namespace bx::registers {

// The grid's current row joins its selection (nothing without a current row).
void selectCurrentRow(bx::forms::DataGrid &grid);
// Every row of the list joins the grid's selection, first to last.
void selectEveryRow(bx::forms::DataGrid &grid, bx::forms::DataControl &data);
// The selected rows as they stand now: an action walks this copy, so that
// reloading a list inside the action cannot change what it works on.
QList<QByteArray> selectedRows(const bx::forms::DataGrid &grid);
// A column of the row with that bookmark, read without moving the list.
QVariant valueAt(const bx::forms::DataControl &data, const QByteArray &bookmark, const QString &column);

// The names of the pupils an action did and did not manage, each after ", ".
struct Outcome
{
    QString done;
    QString failed;
    void add(bool succeeded, const QString &name) { (succeeded ? done : failed) += QStringLiteral(", ") + name; }
};

// Closes a screen's list on unloading; a failure is only logged
// ("Form_QueryUnload err = ..."), and error 91 (nothing open) is passed over
// where the screen says so.
void closeList(bx::forms::DataControl &data, const QString &moduleCode, bool passOverNothingOpen);

} // namespace bx::registers
