/*
 * Converts the engine's currency and date values to and from doubles and text. Currency is held as
 * a whole number of ten-thousandths, and its conversions check the range before or while scaling.
 * Dates are serial numbers of days from 30 December 1899 with the time as a fraction. The Currency
 * conversions are also registered with Qt's meta-type system during static initialisation.
 */
#include "engine/sql/Values.h"

#include <QMetaType>
#include <cmath>
#include <limits>

namespace bx {

namespace {

// An amount of 1.25 is therefore 12500 units.
constexpr std::int64_t kUnitsPerWhole = 10000;
// The largest magnitude the int64 units can hold, in whole currency.
constexpr double kMaxCurrency = 922337203685477.0;

const QDate &zeroDay()
{
    static const QDate day(1899, 12, 30);
    return day;
}

// Rounds value x 10^4 half away from zero. A product that lies within a hair of
// a tie is decided on the value's 15 significant decimal digits, so 1.00005
// (stored in binary a little below) still rounds up as the user wrote it.
std::int64_t roundToUnits(double value)
{
    const double scaled = value * double(kUnitsPerWhole);
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    // Away from a tie, plain rounding is right; only products this close to one half need the
    // decimal path below.
    if (std::fabs(fraction - 0.5) > 1e-6)
        return std::int64_t(std::llround(scaled));
    // |value| = digits x 10^(exponent - 14), so |value| x 10^4 = digits x 10^(exponent - 10).
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const int ePos = int(e.indexOf(u'e'));
    // Drops the decimal point to get 15 digits. 1.00005 prints as 1.00005000000000e+00, giving
    // digits 100005000000000 and shift -10; divided by 10^10 that is 10000 with a remainder of
    // exactly half, so the result is 10001.
    const std::int64_t digits = (e.left(1) + e.mid(2, ePos - 2)).toLongLong();
    const int shift = e.mid(ePos + 1).toInt() - 10;
    std::int64_t units;
    // The callers' limit keeps the exponent at 14 or less, so at most four zeros are added and the
    // result fits in 64 bits.
    if (shift >= 0) {
        units = digits;
        for (int i = 0; i < shift; ++i)
            units *= 10;
    } else if (shift < -16) {
        // Fifteen digits divided by 10^17 or more round to zero, and leaving here keeps the
        // divisor from overflowing.
        units = 0;
    } else {
        std::int64_t divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        units = digits / divisor + ((digits % divisor) * 2 >= divisor ? 1 : 0);
    }
    // The sign is put back last, so that ties round away from zero on both sides.
    return value < 0 ? -units : units;
}

} // namespace

std::optional<Currency> Currency::fromDoubleChecked(double value)
{
    // Must come before the scaling, which would otherwise exceed the 64-bit units.
    if (!std::isfinite(value) || std::fabs(value) > kMaxCurrency)
        return std::nullopt;
    return fromUnits(roundToUnits(value));
}

// A value that is not finite or is out of range becomes a default Currency; use
// fromDoubleChecked() where that must be noticed.
Currency Currency::fromDouble(double value)
{
    if (auto checked = fromDoubleChecked(value))
        return *checked;
    return {};
}

// Writes *out only when it returns true. Surrounding blanks, a sign, commas between digits and an
// exponent are accepted; anything left over is refused.
bool Currency::fromString(const QString &text, Currency *out)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    int digits = 0;
    bool lastWasDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            // Keeps the next step from overflowing. A few values just past the limit still get
            // through and are caught by the checked multiplication at the end.
            if (whole > (std::numeric_limits<std::int64_t>::max() / kUnitsPerWhole) / 10)
                return false;
            whole = whole * 10 + (c.unicode() - '0');
            ++digits;
            lastWasDigit = true;
        } else if (c == u',' && lastWasDigit) {
            lastWasDigit = false; // a thousands separator must sit between digits
        } else {
            break;
        }
    }
    // Refuses "1," and "1,,2". The size of the groups is not checked, so "12,34" reads as 1234.
    if (digits > 0 && !lastWasDigit)
        return false;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            // Four decimals are kept and the fifth alone decides the rounding: 0.12345 gives 1234
            // and rounds up to 1235.
            const int d = t[i].unicode() - '0';
            if (fractionDigits < 4)
                fraction = fraction * 10 + d;
            else if (fractionDigits == 4)
                roundUp = d >= 5;
            ++fractionDigits;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        // An exponent: exact decimal rounding no longer matters at this size.
        bool ok = false;
        // Parses the whole text again, sign included. A thousands separator makes this fail, so
        // commas and an exponent do not go together.
        const double value = t.toDouble(&ok);
        if (!ok)
            return false;
        const auto checked = fromDoubleChecked(value);
        if (!checked)
            return false;
        *out = *checked;
        return true;
    }
    if (i != t.size())
        return false;
    // Scales short fractions to ten-thousandths: the 5 of "1.5" becomes 5000.
    for (int k = fractionDigits; k < 4; ++k)
        fraction *= 10;
    std::int64_t units = 0;
    if (__builtin_mul_overflow(whole, kUnitsPerWhole, &units)
        || __builtin_add_overflow(units, fraction + (roundUp ? 1 : 0), &units))
        return false;   // beyond the currency range
    *out = fromUnits(negative ? -units : units);
    return true;
}

QString Currency::toString() const
{
    // Negating as unsigned also works for the smallest 64-bit value, which has no positive
    // counterpart.
    const std::uint64_t magnitude = m_units < 0 ? std::uint64_t(0) - std::uint64_t(m_units)
                                                : std::uint64_t(m_units);
    QString text = QString::number(magnitude / kUnitsPerWhole);
    std::uint64_t fraction = magnitude % kUnitsPerWhole;
    if (fraction != 0) {
        // The zeros on the left carry the place value: 5 units are "0005" and print as 0.0005,
        // while 2500 is trimmed to "25".
        QString decimals = QString::number(fraction).rightJustified(4, u'0');
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        text += u'.' + decimals;
    }
    return m_units < 0 ? u'-' + text : text;
}

double toSerialDate(const QDateTime &value)
{
    if (!value.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    const qint64 days = zeroDay().daysTo(value.date());
    const double time = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the time is subtracted, so the fraction's size is always the time of day: 29
    // December 1899, 06:00 is -1.25.
    return days >= 0 ? double(days) + time : double(days) - time;
}

QDateTime fromSerialDate(double serial)
{
    // The lower limit has a day to spare because a time on the earliest day makes its serial
    // smaller still.
    if (!std::isfinite(serial) || serial < kMinSerialDate - 1 || serial >= kMaxSerialDate + 0.00001)
        return {};
    const double days = std::trunc(serial);
    // Takes the fraction without its sign, the reverse of toSerialDate(), so -0.25 and 0.25 are
    // both 06:00 on day zero. Rounding may reach a full day, which addMSecs() carries into the
    // next date.
    const qint64 msecs = std::llround(std::fabs(serial - days) * 86400000.0);
    QDateTime result(zeroDay().addDays(qint64(days)), QTime(0, 0), Qt::UTC);
    return result.addMSecs(msecs);
}

QDateTime zeroDate()
{
    return QDateTime(zeroDay(), QTime(0, 0), Qt::UTC);
}

QDateTime localNow()
{
    // The clock is read once, so date and time belong together even at midnight. The local reading
    // is then labelled UTC, which keeps daylight saving shifts out of later arithmetic.
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

void registerValueTypes()
{
    // The static runs the registration once however often this is called; Qt refuses a second
    // converter for the same pair of types.
    static const bool registered = [] {
        qRegisterMetaType<Currency>("bx::Currency");
        QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
        QMetaType::registerConverter<Currency, QString>(&Currency::toString);
        return true;
    }();
    (void)registered;
}

namespace {
// Currency travels in QVariants from the first use of this library on.
[[maybe_unused]] const bool valueTypesRegistered = (registerValueTypes(), true);
} // namespace

} // namespace bx
