// Speed of the record screens on a large school. Not run by the tests:
//   QT_QPA_PLATFORM=offscreen build-dir/bench/records/records_bench
// (a) Opening the pupil screen on 3,000 and 6,000 families (one pupil each)
// is set against the same reads done through SQLite's C API directly (the
// engine's translations of them, every column of every row read): every
// family by name, the pupils, and the pupils joined to their families.
// (b) Importing 2,500 and 10,000 pupils (each of a new family) through the
// import screen is set against the same checks and inserts through the C API,
// one transaction per record on both sides.
#include "support/BenchSupport.h"

#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Workspace.h"
#include "engine/sql/Translator.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/import/PupilImport.h"
#include "records/pupils/PupilScreen.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

using namespace bx::engine;
using bx::bench::median;

namespace {

constexpr int kRuns = 9;   // the median is reported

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

// Stops the benchmark when a C-API step fails: a failed prepare or step would
// time nothing.
void check(sqlite3 *db, int rc, int expected)
{
    if (rc != expected) {
        std::fprintf(stderr, "SQLite failed (%d): %s\n", rc, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The pupil screen's three reads, as the engine translates them for SQLite:
// the families by name, the pupils, and the pupils joined to their families.
struct DirectRead
{
    QByteArray sql;
    std::vector<bx::sql::Binding> bindings;   // the translation's bound constants
};

class OpenSchool : public bx::sql::Catalog
{
public:
    std::optional<bx::sql::TableInfo> table(const QString &name) const override { return Main_Database->tableInfo(name); }
    std::optional<QString> storedQuery(const QString &) const override { return std::nullopt; }
};

std::vector<DirectRead> pupilScreenReads()
{
    const OpenSchool school;
    std::vector<DirectRead> reads;
    for (const QString &text : {QStringLiteral("Select * from Families order by Family_Name"), QStringLiteral("SELECT * FROM Pupils"),
                                Main_Database->queryDef(QStringLiteral("Qry_Select_Pupil_Details")).sql()}) {
        const bx::sql::Translation translation = bx::sql::translate(text, school);
        reads.push_back({translation.statements.first().toUtf8(), translation.bindings});
    }
    return reads;
}

double directReadsMs(const QString &path, const std::vector<DirectRead> &reads)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bx::sql::registerDialect(db);   // the tables' text columns use the dialect's collation
    long long cells = 0;
    for (const DirectRead &read : reads) {
        sqlite3_stmt *statement = nullptr;
        check(db, sqlite3_prepare_v2(db, read.sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        for (size_t i = 0; i < read.bindings.size(); ++i) {
            const QVariant &constant = read.bindings[i].constant;
            if (constant.typeId() == QMetaType::QString) {
                const QByteArray text = constant.toString().toUtf8();
                sqlite3_bind_text(statement, int(i + 1), text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else if (constant.typeId() == QMetaType::Double) {
                sqlite3_bind_double(statement, int(i + 1), constant.toDouble());
            } else {
                sqlite3_bind_int64(statement, int(i + 1), constant.toLongLong());
            }
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                cells += sqlite3_column_bytes(statement, c);
        check(db, rc, SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (cells < 0)
        std::puts("");
    return elapsed;
}

// An import file of that many records, each a pupil of a family of its own.
QString importFile(const QString &folder, int records)
{
    const QString path = folder + QStringLiteral("/pupils%1.csv").arg(records);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int i = 1; i <= records; ++i)
        file.write(QStringLiteral("Pupil%1,Family%1,,14/03/2015,F,,,,,,,,,,,06/09/2021,,%1 High Street,,,,UP1 2AB,01234 567890,,,,\n")
                       .arg(i, 6, 10, QLatin1Char('0')).toUtf8());
    return path;
}

double importThroughScreenMs(const QString &file)
{
    auto &screen = bx::forms::Screens::get<frm_Pupil_Import>();
    bx::forms::Screens::show(screen);
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    screen.textBox(QStringLiteral("txt_File_Name"))->setText(file);
    screen.button(QStringLiteral("cmd_Add"))->click();
    while (!screen.button(QStringLiteral("cmd_Add"))->enabled())
        QCoreApplication::processEvents();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    bx::forms::Screens::unload(screen);
    return elapsed;
}

// The connection's sync level and journal mode, to show that both sides
// commit with the same durability.
QString durability(sqlite3 *db)
{
    QString result;
    for (const char *pragma : {"PRAGMA synchronous", "PRAGMA journal_mode"}) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            result += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) + u' ';
        sqlite3_finalize(statement);
    }
    return result.trimmed();
}

double importThroughCApiMs(const QString &path, int records)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    bx::sql::registerDialect(db);   // the tables' text columns use the dialect's collation
    // The same settings as the program's own connection, durability included.
    check(db, sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    if (records == 2500)
        std::printf("(sync level and journal of the C-API connection: %s)\n", qPrintable(durability(db)));
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *family = nullptr, *pupil = nullptr, *addFamily = nullptr, *addPupil = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT Family_id FROM Families WHERE Family_Name = ? AND Family_Address = ?", -1, &family, nullptr), SQLITE_OK);
    check(db, sqlite3_prepare_v2(db, "SELECT Pupil_id FROM Pupils WHERE Pupil_FirstName = ? AND Pupil_Family_Id = ?", -1, &pupil, nullptr), SQLITE_OK);
    check(db, sqlite3_prepare_v2(db, "INSERT INTO Families (Family_Name, Family_Address, Family_PostCode, Family_Phone_1) VALUES (?, ?, ?, ?)",
                                 -1, &addFamily, nullptr), SQLITE_OK);
    check(db, sqlite3_prepare_v2(db, "INSERT INTO Pupils (Pupil_FirstName, Pupil_Gender, Pupil_Family_Id) VALUES (?, ?, ?)", -1,
                                 &addPupil, nullptr), SQLITE_OK);
    const auto text = [](sqlite3_stmt *statement, int column, const QByteArray &value) {
        sqlite3_bind_text(statement, column, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    };
    for (int i = 1; i <= records; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(6, '0');
        check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        text(family, 1, "Family" + number);
        text(family, 2, QByteArray::number(i) + " High Street");
        const int found = sqlite3_step(family);
        sqlite3_reset(family);
        if (found != SQLITE_ROW) {
            check(db, found, SQLITE_DONE);
            text(addFamily, 1, "Family" + number);
            text(addFamily, 2, QByteArray::number(i) + " High Street");
            text(addFamily, 3, "UP1 2AB");
            text(addFamily, 4, "01234 567890");
            check(db, sqlite3_step(addFamily), SQLITE_DONE);
            sqlite3_reset(addFamily);
        }
        const sqlite3_int64 familyId = sqlite3_last_insert_rowid(db);
        text(pupil, 1, "Pupil" + number);
        sqlite3_bind_int64(pupil, 2, familyId);
        check(db, sqlite3_step(pupil), SQLITE_DONE);
        sqlite3_reset(pupil);
        text(addPupil, 1, "Pupil" + number);
        text(addPupil, 2, "F");
        sqlite3_bind_int64(addPupil, 3, familyId);
        check(db, sqlite3_step(addPupil), SQLITE_DONE);
        sqlite3_reset(addPupil);
        check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    for (sqlite3_stmt *statement : {family, pupil, addFamily, addPupil})
        sqlite3_finalize(statement);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));   // the file's dates are day/month/year
    bx::bench::BenchMessages quiet;   // no header record, nothing agreed to
    bx::forms::setMessageService(&quiet);
    Main_Workspace = &Workspace::defaultWorkspace();
    App_Title = QStringLiteral("Bursalix bench");
    // The files on a RAM disk where there is one: the shared disk's sync
    // times swing far more than the work being measured.
    const QString ramDisk = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(ramDisk).isWritable() ? ramDisk + QStringLiteral("/records_bench-XXXXXX")
                                                      : QDir::tempPath() + QStringLiteral("/records_bench-XXXXXX"));
    std::printf("(files in %s)\n", qPrintable(dir.path()));
    Log_File_Path = dir.filePath(QStringLiteral("bench.log"));

    // "import" as the argument times only the import, "pupils" only the screen.
    const bool importOnly = argc > 1 && qstrcmp(argv[1], "import") == 0;
    const bool pupilsOnly = argc > 1 && qstrcmp(argv[1], "pupils") == 0;
    std::printf("Opening the pupil screen (median of %d runs)\n", kRuns);
    std::printf("%10s %14s %14s %8s\n", "families", "screen ms", "SQLite ms", "ratio");
    for (const int families : {3000, 6000}) {
        if (importOnly)
            break;
        const QString path = dir.filePath(QStringLiteral("school%1.mdb").arg(families));
        buildSchool(path, families);
        DB_Open_Database(path);
        const std::vector<DirectRead> reads = pupilScreenReads();
        std::vector<double> screen, direct;
        for (int run = 0; run < kRuns; ++run) {
            screen.push_back(openPupilScreenMs());
            direct.push_back(directReadsMs(path, reads));
        }
        DB_Close_Database();
        std::printf("%10d %14.1f %14.1f %8.2f\n", families, median(screen), median(direct), median(screen) / median(direct));
    }

    if (pupilsOnly)
        return 0;
    std::printf("\nImporting pupils (one transaction per record on both sides)\n");
    std::printf("%10s %12s %12s %14s %14s %8s\n", "records", "import ms", "C API ms", "import ms/rec", "C API ms/rec", "ratio");
    for (const int records : {2500, 10000}) {
        const QString file = importFile(dir.path(), records);
        const QString screenSide = dir.filePath(QStringLiteral("import%1.mdb").arg(records));
        const QString directSide = dir.filePath(QStringLiteral("direct%1.mdb").arg(records));
        buildSchool(screenSide, 0);
        buildSchool(directSide, 0);
        DB_Open_Database(screenSide);
        if (records == 2500)
            std::printf("(sync level and journal of the program's connection: %s)\n", qPrintable(durability(Main_Database->handle())));
        const double imported = importThroughScreenMs(file);
        const auto stored = Main_Database->openRecordset(QStringLiteral("SELECT Count(*) FROM Pupils"), RecordsetType::Snapshot);
        const int pupils = stored->value(0).toInt();
        DB_Close_Database();
        if (pupils != records)
            std::printf("(the import stored %d pupils of %d)\n", pupils, records);
        const double direct = importThroughCApiMs(directSide, records);
        std::printf("%10d %12.0f %12.0f %14.3f %14.3f %8.2f\n", records, imported, direct, imported / records,
                    direct / records, imported / direct);
    }
    bx::forms::setMessageService(nullptr);
    return 0;
}
