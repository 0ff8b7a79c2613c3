/*
 * Gives the benchmarks their timing figures, test rows and a hand-driven SQLite copy. Rows go in
 * through the engine's recordsets, while the raw SQLite helpers work on a plain handle and pass
 * their result codes through check(), which turns a failure into an exception.
 */
#include "BenchSupport.h"

#include "engine/Options.h"
#include "engine/sql/Translator.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace bx::bench {

using namespace bx::engine;

// Sorts its own copy. An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString ms(double value, int decimals) { return QString::number(value, 'f', decimals); }

int BenchMessages::show(const QString &text, int style, const QString &)
{
    if (style != bx::forms::MsgInformation)
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
    // The low three bits are compared alone, so other style bits do not hide a yes/no box.
    return (style & 7) == bx::forms::MsgYesNo ? bx::forms::ReplyNo : bx::forms::ReplyOk;
}

void fillTable(Database &db, const QString &table, int rows, const std::function<void(Recordset &, int)> &setRow)
{
    auto recordset = db.openRecordset(table, RecordsetType::Dynaset, option::AppendOnly);
    for (int i = 1; i <= rows; ++i) {
        recordset->addNew();
        setRow(*recordset, i);
        recordset->update();
    }
}

// Wraps round from 1, so families must not be 0: with 3 families, pupils 1 to 4 get 1, 2, 3, 1.
int familyOfPupil(int pupil, int families) { return 1 + (pupil - 1) % families; }

// Pupil_Family_Id takes it that the new families are numbered from 1, so start with an empty
// table.
void fillFamiliesAndPupils(Database &db, int families, int pupils)
{
    fillTable(db, "Families", families, [](Recordset &r, int i) {
        r.setValue("Family_Name", QStringLiteral("Family %1").arg(i));
        r.setValue("Family_Address", QStringLiteral("%1 High Street").arg(i));
    });
    fillTable(db, "Pupils", pupils, [families](Recordset &r, int i) {
        r.setValue("Pupil_FirstName", QStringLiteral("Pupil %1").arg(i));
        r.setValue("Pupil_SurName", QStringLiteral("Family %1").arg(familyOfPupil(i, families)));
        r.setValue("Pupil_Family_Id", familyOfPupil(i, families));
    });
}

void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

QString firstRowText(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), sql);
    const int rc = sqlite3_step(statement);
    QStringList fields;
    for (int column = 0; rc == SQLITE_ROW && column < sqlite3_column_count(statement); ++column)
        fields << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    // Finalized before rc is checked, so a failed step does not leak the statement. No row gives
    // an empty text.
    sqlite3_finalize(statement);
    check(db, rc, sql);
    return fields.join(QStringLiteral(" / "));
}

sqlite3 *copyForHandSql(sqlite3 *from, const QString &path)
{
    sqlite3 *copy = nullptr;
    check(copy, sqlite3_open_v2(path.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          "open the copy");
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", from, "main");
    if (!backup)
        throw std::runtime_error(std::string("copy: ") + sqlite3_errmsg(copy));
    // -1 copies all pages in one step; an error in it is returned by sqlite3_backup_finish.
    sqlite3_backup_step(backup, -1);
    check(copy, sqlite3_backup_finish(backup), "copy");
    bx::sql::registerDialect(copy);
    // SQLite keeps this setting per connection, so the backup does not bring it along.
    check(copy, sqlite3_exec(copy, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), "foreign keys");
    return copy;
}

} // namespace bx::bench
