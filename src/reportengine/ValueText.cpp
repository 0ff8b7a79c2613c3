/*
 * Turns a QVariant into text in two forms: displayText for what a report shows, rawText for data
 * files. Both give Null the empty string, then choose by the value's type id, with Currency tested
 * after the switch because its id comes from qMetaTypeId and not from the built-in enum. Formatted
 * output and dates shown without a format go through a serial day number or a double, which the
 * sql helpers turn into text.
 */
#include "reportengine/ValueText.h"

#include "engine/sql/Conversions.h"
#include "engine/sql/Values.h"

#include <QDate>
#include <QDateTime>

namespace bx::report {

namespace {

bool isCurrency(const QVariant &v) { return v.typeId() == qMetaTypeId<bx::Currency>(); }

} // namespace

double serialDate(const QVariant &value)
{
    // A plain date is taken as midnight in UTC, where no daylight-saving change can make midnight
    // missing on some day.
    if (value.typeId() == QMetaType::QDate)
        return bx::toSerialDate(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    return bx::toSerialDate(value.toDateTime());
}

bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return isCurrency(value);
    }
}

QString displayText(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const bool formatted = !format.isEmpty();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return sql::formatValue(serialDate(value), true, formatted ? format : QStringLiteral("Short Date"));
    case QMetaType::QDateTime:
        return formatted ? sql::formatValue(serialDate(value), true, format) : sql::dateText(serialDate(value));
    case QMetaType::Bool:
        // True goes to the formatter as -1, so a numeric format sees -1 and 0, while the
        // unformatted branch writes the words.
        return formatted ? sql::formatValue(value.toBool() ? -1 : 0, false, format)
                         : (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case QMetaType::QString:
        return formatted ? sql::formatText(value.toString(), format) : value.toString();
    default:
        break;
    }
    // Must come before the isNumeric test, which accepts Currency too and would send an
    // unformatted amount through a double instead of its own toString.
    if (isCurrency(value))
        return formatted ? sql::formatValue(value.value<bx::Currency>().toDouble(), false, format)
                         : value.value<bx::Currency>().toString();
    if (isNumeric(value))
        return formatted ? sql::formatValue(value.toDouble(), false, format) : sql::numberText(value.toDouble());
    return value.toString();
}

QString rawText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is dropped: 5 March 2024 00:00 gives 2024-03-05, and 14:30 on
        // that day gives 2024-03-05 14:30:00.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    if (isCurrency(value))
        return value.value<bx::Currency>().toString();
    if (isNumeric(value))
        return sql::numberText(value.toDouble());
    return value.toString();
}

} // namespace bx::report
