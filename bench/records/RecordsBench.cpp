// Speed of the record screens on a large school. Not run by the tests:
//   QT_QPA_PLATFORM=offscreen build-dir/bench/records/records_bench
// Opening the pupil screen on 3,000 and 6,000 families (one pupil each) is
// set against the same reads done through SQLite's C API directly: every
// family by name, the pupils, and the pupils joined to their families.
#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/pupils/PupilScreen.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace bx::engine;

namespace {

constexpr int kRuns = 5;   // the median is reported

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Answers every box quietly (the creation's "has been created").
class QuietMessages : public bx::forms::MessageService
{
public:
    int show(const QString &, int, const QString &) override { return bx::forms::ReplyOk; }
};

void buildSchool(const QString &path, int families)
{
    DB_Create_Database(path);
    auto db = Main_Workspace->openDatabase(path);
    Main_Workspace->beginTransaction();
    for (int i = 1; i <= families; ++i) {
        db->execute(QStringLiteral("INSERT INTO Families (Family_Name, Family_Address) VALUES (\"Family %1\", \"%2 High Street\")")
                        .arg(i % 997 * 7919 % 100000, 5, 10, QLatin1Char('0')).arg(i),
                    option::FailOnError);
        db->execute(QStringLiteral("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES (\"Pupil\", %1)").arg(i),
                    option::FailOnError);
    }
    Main_Workspace->commitTransaction();
    db->close();
}

double openPupilScreenMs()
{
    QElapsedTimer timer;
    timer.start();
    auto &screen = bx::forms::Screens::get<frm_Pupil>();
    bx::forms::Screens::show(screen);
    QCoreApplication::processEvents();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    bx::forms::Screens::unload(screen);
    QCoreApplication::processEvents();
    return elapsed;
}

double directReadsMs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char *queries[] = {
        "SELECT * FROM Families ORDER BY Family_Name",
        "SELECT * FROM Pupils",
        "SELECT *, P.Pupil_FirstName || ' ' || F.Family_Name || ' ' || P.Pupil_Surname AS DisplayName FROM Families F, "
        "Pupils P WHERE P.Pupil_Family_id = F.Family_id ORDER BY F.Family_Name, P.Pupil_FirstName",
    };
    long long cells = 0;
    for (const char *sql : queries) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                cells += sqlite3_column_bytes(statement, c);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (cells < 0)
        std::puts("");
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietMessages quiet;
    bx::forms::setMessageService(&quiet);
    Main_Workspace = &Workspace::defaultWorkspace();
    App_Title = QStringLiteral("Bursalix bench");
    QTemporaryDir dir;
    Log_File_Path = dir.filePath(QStringLiteral("bench.log"));

    std::printf("Opening the pupil screen (median of %d runs)\n", kRuns);
    std::printf("%10s %14s %14s %8s\n", "families", "screen ms", "SQLite ms", "ratio");
    for (const int families : {3000, 6000}) {
        const QString path = dir.filePath(QStringLiteral("school%1.mdb").arg(families));
        buildSchool(path, families);
        DB_Open_Database(path);
        std::vector<double> screen, direct;
        for (int run = 0; run < kRuns; ++run) {
            screen.push_back(openPupilScreenMs());
            direct.push_back(directReadsMs(path));
        }
        DB_Close_Database();
        std::printf("%10d %14.1f %14.1f %8.2f\n", families, median(screen), median(direct), median(screen) / median(direct));
    }
    bx::forms::setMessageService(nullptr);
    return 0;
}
