/*
 * Turns the text of a date field into a QDate by trying a short list of formats in turn until one
 * fits. The list is built from the default locale and kept in function statics until that locale
 * changes.
 */
#include "records/import/ImportDates.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace bx::records {

namespace {

QStringList dateFormatsOf(const QLocale &locale)
{
    QString shortForm = locale.dateFormat(QLocale::ShortFormat);
    // A pair is shortened when it stands alone: dd/MM/yyyy becomes d/M/yyyy, while the day name
    // dddd and the month name MMM stay whole.
    static const QRegularExpression twoDays(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression twoMonths(QStringLiteral("(?<!M)MM(?!M)"));
    shortForm.replace(twoDays, QStringLiteral("d")).replace(twoMonths, QStringLiteral("M"));
    QString otherYears = shortForm;
    if (shortForm.contains(QLatin1String("yyyy")))
        otherYears.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    else
        otherYears.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return {shortForm, otherYears, locale.dateFormat(QLocale::LongFormat), QStringLiteral("yyyy-M-d")};
}

// The forms of a date that the system's conventions give (worked out once
// for each locale: every record of an import reads two dates).
QStringList dateFormats()
{
    const QLocale locale;
    static QLocale formatsLocale;
    static QStringList formats;
    if (formats.isEmpty() || formatsLocale != locale) {
        formats = dateFormatsOf(locale);
        formatsLocale = locale;
    }
    return formats;
}

} // namespace

std::optional<QDate> importDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QLocale locale;
    for (const QString &format : dateFormats()) {
        QDate date = locale.toDate(trimmed, format);
        if (!date.isValid())
            continue;
        const bool twoDigitYear = format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
        // Qt reads a two-digit year as 19xx: 29 gives 1929 and moves to 2029, while 30 stays 1930.
        // Formats with yyyy are left alone, so a written 1925 is kept.
        if (twoDigitYear && date.year() < 1930)
            date = date.addYears(100);
        return date;
    }
    return std::nullopt;
}

} // namespace bx::records
