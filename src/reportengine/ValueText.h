#pragma once
#include <QString>
#include <QVariant>

namespace bx::report {

// A value as a report shows it: with a format ("Currency", "dd mmm yyyy",
// "hh:mm", "#,##0.00", ...) as the database engine's Format() writes it, or
// without one in its plain form (dates in the short date form). Null is "".
QString displayText(const QVariant &value, const QString &format);

// A value in its raw form for data files: numbers plain, dates as
// yyyy-mm-dd (and hh:mm:ss when they have a time), Null "".
QString rawText(const QVariant &value);

// The serial day number of a calendar date (QDate) or a date and time
// (QDateTime), as the database stores dates.
double serialDate(const QVariant &value);

// Whether a value is a number (written unquoted in data files).
bool isNumeric(const QVariant &value);

} // namespace bx::report
