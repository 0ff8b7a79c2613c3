#pragma once
#include "engine/sql/Values.h"

#include <QVariant>

struct sqlite3_stmt;

namespace bx::engine {

// Values travel in two forms. The typed form is what callers see (bool,
// int, bx::Currency, double, QDateTime, QString; Null is an invalid
// QVariant). The stored form is what the file holds: Null, qint64, double
// or QString (Yes/No -1/0, money rounded to 4 places, dates as serial days).

// Stored form of any typed value, without a declared type (constants).
QVariant toStored(const QVariant &value);

// Stored form of a value written to a column or parameter of a declared
// type. A value that cannot be converted raises mismatchError (3464 for
// parameters, 3421 for fields); one out of the type's range 3349; a text
// longer than size (when size > 0) 3163.
QVariant toStoredAs(const QVariant &value, DataType type, int size, int mismatchError);

// Typed form of a stored value read from a column of the given type
// (Unknown: the natural type of what is stored).
QVariant fromStored(const QVariant &stored, DataType type);

void bindStored(sqlite3_stmt *statement, int index, const QVariant &stored);
QVariant storedColumn(sqlite3_stmt *statement, int column);

} // namespace bx::engine
