/*
 * Converts values between the typed form callers use and the stored form SQLite holds. On the way
 * in, toStoredAs applies a declared type's rules, or toStored goes by the value's own type, and
 * bindStored hands the result to a statement; on the way out, storedColumn reads a column and
 * fromStored gives it its declared type back. The helpers at the top reduce values to a double or
 * to text, so the numeric types share one reading of text, flags and dates. Text that cannot be
 * read comes back from them as an empty optional, and the caller picks the error.
 */
#include "engine/ValueCodec.h"
#include "engine/Errors.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace bx::engine {

namespace {

// A date alone counts as midnight and a time alone is placed on 30 December 1899; both are built
// in UTC so that no daylight-saving shift moves the clock time.
double serialOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return toSerialDate(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QTime:
        return toSerialDate(QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC));
    default:
        return toSerialDate(value.toDateTime());
    }
}

bool isTextValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

bool isDateValue(const QVariant &value)
{
    const int id = value.typeId();
    return id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime;
}

std::optional<double> numberFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale goes first so that text with a decimal point reads alike on every system;
    // 1234,56 fails there and becomes 1234.56 only if the system's locale uses a decimal comma.
    double number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        number = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// Dates typed as text: ISO (yyyy-mm-dd), the engine's month/day/year, or
// day, month name and year, each optionally followed by a time; or a time alone.
std::optional<double> dateFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const char *dateFormats[] = {"yyyy-MM-dd", "M/d/yyyy", "d MMM yyyy", "d MMMM yyyy"};
    static const char *timeFormats[] = {"", " H:mm", " H:mm:ss", " h:mm AP", " h:mm:ss AP"};
    // Formats are tried in order and must match the whole text, so 3/4/2020 is March 4; the C
    // locale keeps month names English whatever the system's language.
    for (const char *dateFormat : dateFormats) {
        for (const char *timeFormat : timeFormats) {
            const QString format = QString::fromLatin1(dateFormat) + QString::fromLatin1(timeFormat);
            QDateTime parsed = QLocale::c().toDateTime(trimmed, format);
            if (parsed.isValid()) {
                // Relabels the parsed time as UTC without shifting the clock, so the local time
                // zone plays no part in the serial.
                parsed.setTimeSpec(Qt::UTC);
                return toSerialDate(parsed);
            }
        }
    }
    static const char *clockFormats[] = {"H:mm", "H:mm:ss", "h:mm AP", "h:mm:ss AP"};
    for (const char *clockFormat : clockFormats) {
        const QTime time = QLocale::c().toTime(trimmed, QString::fromLatin1(clockFormat));
        if (time.isValid())
            return toSerialDate(QDateTime(QDate(1899, 12, 30), time, Qt::UTC));
    }
    return std::nullopt;
}

std::optional<double> numberOf(const QVariant &value)
{
    if (isTextValue(value))
        return numberFromText(value.toString());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1.0 : 0.0;
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toDouble();
    if (isDateValue(value))
        return serialOf(value);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// Whole numbers are rounded half to even, as the original's conversions did.
QVariant wholeNumber(const QVariant &value, qint64 low, qint64 high, int mismatchError)
{
    const std::optional<double> number = numberOf(value);
    if (!number)
        raise(mismatchError);
    const double rounded = std::nearbyint(*number);
    // The range is checked after rounding: for a Byte, 255.4 becomes 255 and passes, while 255.5
    // becomes 256 and raises NumericOverflow. NaN and infinities fail isfinite, so the cast below
    // never sees them.
    if (!std::isfinite(rounded) || rounded < double(low) || rounded > double(high))
        raise(err::NumericOverflow);
    return QVariant(qint64(rounded));
}

QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toString();
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives 0.3.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    if (isDateValue(value)) {
        // Dates, times and date-times all pass through the serial so they share one text form, and
        // the time is left out at midnight.
        const QDateTime when = fromSerialDate(serialOf(value));
        return when.time() == QTime(0, 0) ? when.toString(QStringLiteral("M/d/yyyy"))
                                          : when.toString(QStringLiteral("M/d/yyyy H:mm:ss"));
    }
    return value.toString();
}

} // namespace

QVariant toStored(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(qint64(value.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
        return QVariant(qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return QVariant(serialOf(value));
    default:
        break;
    }
    // Currency's type id is handed out at run time and cannot be a case label, so it is tested
    // after the switch, but before the last line, which would store money as text.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return QVariant(value.value<Currency>().toDouble());
    return QVariant(value.toString());
}

QVariant toStoredAs(const QVariant &value, DataType type, int size, int mismatchError)
{
    if (!value.isValid() || value.isNull()) {
        // Yes/No is never Null: a cleared flag is No.
        return type == DataType::Boolean ? QVariant(qint64(0)) : QVariant();
    }
    switch (type) {
    case DataType::Unknown:
        return toStored(value);
    case DataType::Boolean: {
        // Words are tried first; other text must read as a number, so 2 gives -1, 0 gives 0 and
        // maybe raises mismatchError.
        if (isTextValue(value)) {
            const QString word = value.toString().trimmed().toLower();
            if (word == "true" || word == "yes" || word == "on")
                return QVariant(qint64(-1));
            if (word == "false" || word == "no" || word == "off")
                return QVariant(qint64(0));
        }
        const std::optional<double> number = numberOf(value);
        if (!number)
            raise(mismatchError);
        return QVariant(qint64(*number != 0 ? -1 : 0));
    }
    case DataType::Byte:
        return wholeNumber(value, 0, 255, mismatchError);
    case DataType::Integer:
        return wholeNumber(value, -32768, 32767, mismatchError);
    case DataType::Long:
    case DataType::Counter:
        return wholeNumber(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                           mismatchError);
    case DataType::Currency: {
        Currency money;
        if (value.metaType() == QMetaType::fromType<Currency>()) {
            money = value.value<Currency>();
        } else if (isTextValue(value)) {
            // Text is parsed straight into Currency, without a double in between; other numbers
            // take the checked conversion below, which lets one too large raise NumericOverflow.
            if (!Currency::fromString(value.toString().trimmed(), &money))
                raise(mismatchError);
        } else {
            const std::optional<double> number = numberOf(value);
            if (!number)
                raise(mismatchError);
            const std::optional<Currency> checked = Currency::fromDoubleChecked(*number);
            if (!checked)
                raise(err::NumericOverflow);
            money = *checked;
        }
        return QVariant(money.toDouble());
    }
    case DataType::Single:
    case DataType::Double: {
        const std::optional<double> number = numberOf(value);
        if (!number)
            raise(mismatchError);
        // A Single is only checked against the range of float; the value kept is the full double.
        if (!std::isfinite(*number)
            || (type == DataType::Single && std::fabs(*number) > double(std::numeric_limits<float>::max())))
            raise(err::NumericOverflow);
        return QVariant(*number);
    }
    case DataType::DateTime: {
        if (isDateValue(value)) {
            const double serial = serialOf(value);
            if (!std::isfinite(serial))
                raise(mismatchError);
            return QVariant(serial);
        }
        // Text has to match one of the date formats: a serial typed as text, such as 43831, raises
        // mismatchError, although the same value passed as a number is taken as a serial below.
        if (isTextValue(value)) {
            if (const std::optional<double> serial = dateFromText(value.toString()))
                return QVariant(*serial);
            raise(mismatchError);
        }
        const std::optional<double> number = numberOf(value);
        if (!number)
            raise(mismatchError);
        return QVariant(*number);
    }
    case DataType::Text:
    case DataType::Memo: {
        const QString text = textOf(value);
        // Length is counted in UTF-16 units, so a character outside the basic plane counts as two;
        // with size 10, ten units pass and eleven raise FieldTooSmall.
        if (size > 0 && text.size() > size)
            raise(err::FieldTooSmall);
        return QVariant(text);
    }
    }
    return toStored(value);
}

QVariant fromStored(const QVariant &stored, DataType type)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (type) {
    case DataType::Boolean:
        return QVariant(stored.toLongLong() != 0);
    case DataType::Byte:
    case DataType::Integer:
    case DataType::Long:
    case DataType::Counter:
        return QVariant(int(stored.toLongLong()));
    case DataType::Currency:
        return QVariant::fromValue(Currency::fromDouble(stored.toDouble()));
    case DataType::Single:
    case DataType::Double:
        return QVariant(stored.toDouble());
    case DataType::DateTime:
        return QVariant(fromSerialDate(stored.toDouble()));
    case DataType::Text:
    case DataType::Memo:
        return QVariant(stored.toString());
    case DataType::Unknown:
        break;
    }
    // For Unknown, whole numbers that fit become int, the type callers get from whole-number
    // columns; 3000000000 does not fit and stays a qint64. Doubles and text pass unchanged.
    if (stored.typeId() == QMetaType::LongLong) {
        const qint64 whole = stored.toLongLong();
        if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
            return QVariant(int(whole));
    }
    return stored;
}

void bindStored(sqlite3_stmt *statement, int index, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    // Only qint64 and double are bound as numbers; any other type, a plain int included, goes in
    // as text, so values must be in stored form before they come here.
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, stored.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, stored.toDouble());
        return;
    default: {
        const QByteArray text = stored.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local buffer
        // is destroyed on return while the statement runs later.
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

QVariant storedColumn(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return {};
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    }
}

} // namespace bx::engine
