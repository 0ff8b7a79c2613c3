/*
 * Works out how a term lies on a fixed calendar of weeks, from its arguments alone and without
 * keeping state. layOutTerm asks termFit first and goes on only when the term fits, then walks the
 * days from the start and passes the holidays it met to holidayStrings.
 */
#include "activities/terms/TermCalendar.h"

#include <QLocale>
#include <algorithm>

namespace bx::terms {

QDate zeroDate() { return QDate(1899, 12, 30); }

int weekdayIndex(const QDate &date) { return date.dayOfWeek() % 7; }   // Qt counts Monday 1 to Sunday 7

TermFit termFit(const QDate &start, const QDate &end)
{
    const qint64 days = start.daysTo(end);
    if (days < 0)
        return TermFit::EndBeforeStart;
    // The last day's cell is the start's weekday plus the days between. From a Wednesday (3), 108
    // days end in cell 111, the last one; 109 are too many.
    if (weekdayIndex(start) + days > kCells - 1)
        return TermFit::TooLong;
    return TermFit::Fits;
}

QString refusalText(TermFit fit)
{
    switch (fit) {
    case TermFit::EndBeforeStart:
        return QStringLiteral("end date is before start date");
    case TermFit::TooLong:
        return QStringLiteral("Sorry, I cannot handle this number of weeks per term!");
    case TermFit::Fits:
        break;
    }
    return {};
}

TermLayout layOutTerm(const QDate &start, const QDate &end, const QList<QDate> &holidays)
{
    TermLayout layout;
    layout.firstDates.fill(zeroDate());
    layout.lastDates.fill(zeroDate());
    layout.fit = termFit(start, end);
    if (layout.fit != TermFit::Fits)
        return layout;

    // First dates come from the start alone: from Wednesday 4 Sep 2002, index 3 gets 4 Sep and
    // index 0 gets 8 Sep, even if the term ends sooner.
    const int firstCell = weekdayIndex(start);
    for (int k = 0; k < kWeekdays; ++k)
        layout.firstDates[(firstCell + k) % kWeekdays] = start.addDays(k);

    QList<QDate> termHolidays;
    for (int cell = firstCell; cell < kCells; ++cell) {
        const QDate day = start.addDays(cell - firstCell);
        if (day > end)
            break;
        const int weekday = cell % kWeekdays;
        layout.dates[cell] = day;
        layout.lastDates[weekday] = day;   // a holiday is that weekday's last date as well
        if (holidays.contains(day)) {
            layout.holidays[cell] = true;
            termHolidays << day;
        } else {
            ++layout.totals[weekday];
        }
    }
    layout.holidayStrings = holidayStrings(termHolidays);
    return layout;
}

std::array<QString, kWeekdays> holidayStrings(QList<QDate> holidays)
{
    // The list is a copy, so sorting leaves the caller's order alone.
    std::sort(holidays.begin(), holidays.end());
    std::array<QString, kWeekdays> lists;
    for (const QDate &day : holidays) {
        QString &list = lists[weekdayIndex(day)];
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        list += holidayText(day);
    }
    return lists;
}

// Month names as the rest of the program writes them (English abbreviations).
QString cellText(const QDate &date) { return QLocale::c().toString(date, QStringLiteral("dd MMM yyyy")); }
QString holidayText(const QDate &date) { return QLocale::c().toString(date, QStringLiteral("dd-MMM")); }

} // namespace bx::terms
