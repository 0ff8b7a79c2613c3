#pragma once
#include <QString>
#include <optional>

namespace bx::sql {

// Reads a date, a time, or a date and a time from text, as the dialect's
// #...# literals and its text-to-date conversions do: numeric dates are
// month/day/year (when the first number cannot be a month and the second
// can, day/month/year), year-month-day when the year comes first, month
// names in English or the default locale ("15 Jan 2024", "Jan 15, 2024",
// "15-Jan-24"); times h[:nn[:ss]] with an optional AM/PM; two-digit years
// 00-29 are 2000-2029, 30-99 are 1930-1999. A time alone lies on the zero date.
// Gives the serial date, or nullopt when the text is not a date.
std::optional<double> parseDateText(const QString &text);

} // namespace bx::sql
