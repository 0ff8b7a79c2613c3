#pragma once
#include <QString>
#include <optional>

// Text forms of numbers and dates as the dialect's functions read and write them.
namespace bx::sql {

// A number written as text: blanks around it, a sign, thousands separators
// between digits, a decimal point, an exponent ("1,234.5", " -3 ", "2E3").
// Nullopt when the text is no number (an empty text is none).
std::optional<double> parseNumberText(const QString &text);

// A number as text in the general form: up to 15 significant digits, no
// trailing zeros, an exponent only for very large or small values ("0.5", "1E+20").
QString numberText(double value);

// A serial date as text in the general date form: the short date, the
// long time, or both ("1/15/2024", "10:30:00 AM", "1/15/2024 10:30:00 AM").
QString dateText(double serial);

// The original engine's Format(value, format). isDate: the value is a date
// (a number is then read as a serial date also for a date format).
// Returns the value unchanged as text where the format does not apply.
QString formatValue(double number, bool isDate, const QString &format);
QString formatText(const QString &text, const QString &format);

// Rounds half to even, as the conversions to whole numbers do.
double roundHalfEven(double value);

} // namespace bx::sql
