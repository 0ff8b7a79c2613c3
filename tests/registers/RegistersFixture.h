#pragma once
// The small school of the record screens, with courses, activities and
// dates, for the register screens; changed pupils are being stored.
#include "records/RecordsFixture.h"
#include "shell/Selection.h"

#include <QList>

namespace registerstest {

using namespace bx::forms;

class RegistersTest : public recordstest::RecordsTest
{
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        Glob_Reset_Selection();
        Run_Flags.Store_Changed_Pupils = bx::kTrue16;
    }

    void TearDown() override
    {
        Glob_Reset_Selection();
        RecordsTest::TearDown();
    }

    static void run(std::initializer_list<const char *> statements)
    {
        for (const char *statement : statements)
            execute(QString::fromLatin1(statement));
    }

    // The shown texts of one column of a grid, row by row.
    QStringList gridColumn(Screen &screen, const char *grid, int column)
    {
        QStringList texts;
        const int rows = screen.dataGrid(QString::fromLatin1(grid))->rowCount();
        for (int row = 0; row < rows; ++row)
            texts << driver.cellText(screen, QString::fromLatin1(grid), row, column);
        return texts;
    }
    // The rows of a grid that are selected, in the order chosen.
    static QList<int> selectedRows(Screen &screen, const char *grid)
    {
        const DataGrid &list = *screen.dataGrid(QString::fromLatin1(grid));
        QList<int> rows;
        for (const QByteArray &bookmark : list.selectedBookmarks())
            rows << list.rowOf(bookmark);
        return rows;
    }
    // Clicks rows of a grid: the first plainly, the others with Ctrl, so that
    // they are selected in this order.
    void chooseRows(Screen &screen, const char *grid, std::initializer_list<int> rows)
    {
        bool first = true;
        for (const int row : rows) {
            driver.selectRow(screen, QString::fromLatin1(grid), row, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }

    static QString numRecords(Screen &screen) { return screen.textBox("txt_Num_Records")->text(); }
    static QList<qint32> changedPupils() { return Changed_Pupils.chosen(); }
};

} // namespace registerstest
