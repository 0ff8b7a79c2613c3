// Speed of the data grid over a large snapshot. Not run by the tests:
//   QT_QPA_PLATFORM=offscreen build-dir/bench/grid/grid_bench
// (a) a grid over 50,000 rows shown with its first page (target: under 100 ms);
// (a') the same rows set standing on their last row (informative);
// (b) a head click whose handler selects all of 5,000 rows, as the register
//     screens do it (target: under 50 ms).
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/DataControl.h"
#include "forms/Screens.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace bx::forms;
using bx::bench::median;

namespace {

constexpr int kRows = 50000;
constexpr int kSelectAll = 5000;
constexpr int kRuns = 7;   // the median is reported

class frm_Bench : public Screen
{
public:
    frm_Bench() : Screen(kScreen, kControls) {}
    DataControl data{QStringLiteral("data_Pupils")};

    static constexpr ScreenSpec kScreen{.name = "frm_Bench", .width = 9600, .height = 7200};
    static constexpr GridColumn kColumns[] = {
        {.caption = "Name", .field = "DisplayName", .width = 3000},
        {.caption = "Born", .field = "Born", .width = 1500, .format = "Medium Date"},
        {.caption = "pid", .field = "Pid", .visible = false},
    };
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::DataGrid, .name = "dbg_Pupil", .caption = "Pupil List", .left = 120, .top = 120,
         .width = 9000, .height = 6600, .columns = kColumns},
    };
};

double elapsedMs(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

void clickHead(QHeaderView *heads, int column)
{
    QWidget *target = heads->viewport();
    const QPointF at(heads->sectionViewportPosition(column) + 5, heads->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    auto &workspace = bx::engine::Workspace::defaultWorkspace();
    {
        auto db = workspace.createDatabase(path);
        db->execute(QStringLiteral("CREATE TABLE Pupils (Pid COUNTER CONSTRAINT pk PRIMARY KEY, DisplayName TEXT(50), Born DATETIME)"));
        workspace.beginTransaction();
        for (int i = 0; i < kRows; ++i)
            db->execute(QStringLiteral("INSERT INTO Pupils (DisplayName, Born) VALUES (\"Pupil %1\", #1/1/2015# + %2)")
                            .arg(i)
                            .arg(i % 3000));
        workspace.commitTransaction();
        db->close();
    }

    auto &screen = Screens::get<frm_Bench>();
    screen.show();
    DataGrid &grid = *screen.dataGrid("dbg_Pupil");
    DataControl &data = screen.data;
    data.setDatabaseName(path);
    data.setRecordsetType(bx::engine::RecordsetType::Snapshot);
    data.setReadOnly(true);
    data.setOptions(544);

    // (a) The snapshot is opened by the engine; the grid then shows its first page.
    data.setRecordSource(QStringLiteral("SELECT * FROM Pupils ORDER BY Pid"));
    std::vector<double> opens, shows;
    for (int run = 0; run < kRuns; ++run) {
        grid.setDataControl(nullptr);
        QElapsedTimer timer;
        timer.start();
        data.refresh();
        opens.push_back(elapsedMs(timer));
        timer.restart();
        grid.setDataControl(&data);
        grid.view()->viewport()->repaint();
        grid.view()->verticalHeader()->viewport()->repaint();
        shows.push_back(elapsedMs(timer));
    }
    std::printf("(a) %d-row snapshot: opened by the engine in %.1f ms; grid shown with its first page in %.1f ms "
                "(target < 100 ms); rows %d, current row %d\n",
                kRows, median(opens), median(shows), grid.rowCount(), grid.row());

    // (a') Rows that stand on their last row, as the pupil list is replaced: the
    // grid reads down to it to show it.
    std::vector<double> lasts;
    for (int run = 0; run < kRuns; ++run) {
        auto rows = bx::engine::Workspace::defaultWorkspace().database(path)->openRecordset(
            QStringLiteral("SELECT * FROM Pupils ORDER BY Pid"), bx::engine::RecordsetType::Snapshot);
        rows->moveLast();
        QElapsedTimer timer;
        timer.start();
        data.setRecordset(std::move(rows));
        grid.view()->viewport()->repaint();
        lasts.push_back(elapsedMs(timer));
    }
    std::printf("(a') the same rows standing on the last: shown in %.1f ms; current row %d\n", median(lasts), grid.row());

    // (b) A head click that selects every row, walking a copy of the rows as the screens do.
    data.setRecordSource(QStringLiteral("SELECT * FROM Pupils WHERE Pid <= %1 ORDER BY Pid").arg(kSelectAll));
    data.refresh();
    grid.onHeadClick([&](int) {
        auto rows = data.clone();
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            grid.selectedBookmarks().add(rows->bookmark());
    });
    std::vector<double> clicks;
    for (int run = 0; run < kRuns; ++run) {
        grid.selectedBookmarks().clear();
        QElapsedTimer timer;
        timer.start();
        clickHead(grid.view()->horizontalHeader(), 0);
        grid.view()->viewport()->repaint();
        clicks.push_back(elapsedMs(timer));
    }
    std::printf("(b) head click selecting all of %d rows: %.1f ms (target < 50 ms); selected %d\n", kSelectAll,
                median(clicks), grid.selectedBookmarks().count());
    data.close();
    Screens::resetForTests();
    return 0;
}
