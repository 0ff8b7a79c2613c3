#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace bx::records {

// A date of the import file, read with the system's date conventions: its
// short date form (day and month with or without a leading zero, the year in
// two or four digits; two-digit years 00-29 are 2000-2029), its long form, or
// year-month-day. Nullopt when the text is no date. Checking a field and
// storing it both use this one reading.
std::optional<QDate> importDate(const QString &text);

} // namespace bx::records
