#pragma once
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace bx {

// The engine's data types, as a column, a parameter or a result column has them.
enum class DataType {
    Unknown,   // an expression whose type the translator cannot tell
    Boolean,   // Yes/No: stored INTEGER -1/0, never Null
    Byte,      // 0..255
    Integer,   // 16-bit (SHORT, SMALLINT)
    Long,      // 32-bit (LONG, INTEGER)
    Counter,   // 32-bit, given by the engine on insert (the table's key)
    Currency,  // exact to 1/10,000: stored REAL rounded to 4 places
    Single,
    Double,
    DateTime,  // stored REAL: serial days since 30 Dec 1899, time as the fraction
    Text,      // TEXT(n), n <= 255
    Memo,      // long text
};

// Money exact to 1/10,000 (the original engine's CURRENCY).
class Currency
{
public:
    Currency() = default;
    static Currency fromUnits(std::int64_t units) { Currency c; c.m_units = units; return c; }
    static Currency fromDouble(double value);          // rounded half away from zero to 4 places
    // As fromDouble, but nullopt for a value outside the currency range (or not a number).
    static std::optional<Currency> fromDoubleChecked(double value);
    static bool fromString(const QString &text, Currency *out); // "12.5", "-3", "1,234.50"
    std::int64_t units() const { return m_units; }     // value x 10,000
    double toDouble() const { return double(m_units) / 10000.0; }
    QString toString() const;                          // plain: "12.5", "-3", "0.0001"
    friend bool operator==(Currency a, Currency b) { return a.m_units == b.m_units; }
    friend auto operator<=>(Currency a, Currency b) { return a.m_units <=> b.m_units; }
    friend Currency operator+(Currency a, Currency b) { return fromUnits(a.m_units + b.m_units); }
    friend Currency operator-(Currency a, Currency b) { return fromUnits(a.m_units - b.m_units); }

private:
    std::int64_t m_units = 0;
};

// Dates travel as QDateTime in Qt::UTC used as a plain calendar date and
// time (no zone arithmetic); the serial form is what the file stores.
// Before the zero date the integer part counts the days back and the fraction is
// still the time forward from midnight: 29 Dec 1899 06:00 is -1.25.
double toSerialDate(const QDateTime &value);   // NaN for an invalid value
QDateTime fromSerialDate(double serial);       // invalid outside the serial range
QDateTime zeroDate();          // 30 Dec 1899 00:00, serial 0
QDateTime localNow();          // the wall-clock now, as a plain date and time
// The serial range of the original engine: 1 Jan 100 to 31 Dec 9999 (23:59:59).
inline constexpr double kMinSerialDate = -657434.0;
inline constexpr double kMaxSerialDate = 2958465.99999;
// Registers bx::Currency with Qt's meta-type system (name and conversions to
// double and QString). Called by registerDialect; safe to call more than once.
void registerValueTypes();

} // namespace bx

Q_DECLARE_METATYPE(bx::Currency)
