#include "records/pupils/PupilDates.h"

#include "shell/Globals.h"

#include <QLocale>
#include <QRegularExpression>

namespace bx::records {

namespace {

// The engine keeps dates from the year 100 on.
constexpr int kFirstYear = 100;

// The locale's short date as it is typed: a four-digit year, day and month
// with or without their leading zeros.
QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    format.replace(QLatin1String("dd"), QLatin1String("d"));
    format.replace(QLatin1String("MM"), QLatin1String("M"));
    return format;
}

std::optional<QDate> checked(const QDate &date)
{
    if (!date.isValid() || date.year() < kFirstYear)
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QDate> pupilDate(const QString &text)
{
    const QString typed = bx::trimBlanks(text);
    if (typed.isEmpty())
        return std::nullopt;

    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (iso.match(typed).hasMatch())
        return checked(QDate::fromString(typed, Qt::ISODate));

    // Qt's "yyyy" also reads fewer digits as a year; only four count here.
    static const QRegularExpression fourDigitYear(QStringLiteral("(^|\\D)\\d{4}($|\\D)"));
    if (!fourDigitYear.match(typed).hasMatch())
        return std::nullopt;
    if (const auto shown = checked(QLocale::c().toDate(typed, QStringLiteral("d MMM yyyy"))))
        return shown;
    return checked(QLocale().toDate(typed, shortDateFormat()));
}

QString pupilDateText(const QDate &date)
{
    return QLocale::c().toString(date, QStringLiteral("dd MMM yyyy"));
}

} // namespace bx::records
