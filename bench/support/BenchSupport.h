#pragma once
// What the benchmarks share: timing figures, a school's rows written through
// the engine, and a copy of a school for the same work by hand in SQLite.
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"

#include <QString>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace bx::bench {

double median(std::vector<double> values);
QString ms(double value, int decimals = 2);

// Boxes a benchmark shows: any other than a file's creation is printed, and
// nothing is ever agreed to.
class BenchMessages : public bx::forms::MessageService
{
public:
    int show(const QString &text, int style, const QString &title) override;
};

// Rows 1..rows of a table, added through an append-only dynaset.
void fillTable(bx::engine::Database &db, const QString &table, int rows,
               const std::function<void(bx::engine::Recordset &, int)> &setRow);

// The families and pupils of a generated school in the real schema: pupil i
// belongs to family familyOfPupil(i), so with more pupils than families the
// first families have two.
void fillFamiliesAndPupils(bx::engine::Database &db, int families, int pupils);
int familyOfPupil(int pupil, int families);

// Throws on an SQLite failure of `what`.
void check(sqlite3 *db, int rc, const char *what);

// The fields of the first row of a select, as text joined by " / ".
QString firstRowText(sqlite3 *db, const char *sql);

// A copy of an open file, opened as the engine opens its own: foreign keys on
// and the dialect's functions and text collation registered.
sqlite3 *copyForHandSql(sqlite3 *from, const QString &path);

} // namespace bx::bench
