#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <array>

// The lay-out of one term on the term calendar: 16 weeks of 7 days, Sunday
// first, so that a column always holds one weekday. Pure: the screen reads
// the holidays, asks for the lay-out and shows it.
namespace bx::terms {

inline constexpr int kWeekdays = 7;
inline constexpr int kWeeks = 16;
inline constexpr int kCells = kWeeks * kWeekdays;   // cell index = 7 x week + weekday

// The date that stands for no date.
QDate zeroDate();

// Weekday index of a date: 0 Sunday to 6 Saturday.
int weekdayIndex(const QDate &date);

// Whether a term's dates fit on the calendar.
enum class TermFit {
    Fits,
    EndBeforeStart,   // "end date is before start date"
    TooLong,          // "Sorry, I cannot handle this number of weeks per term!"
};
TermFit termFit(const QDate &start, const QDate &end);
// The message that refuses a term that does not fit (empty when it fits).
QString refusalText(TermFit fit);

struct TermLayout
{
    TermFit fit = TermFit::Fits;
    // Each cell's date (invalid: a blank cell) and whether it is a holiday.
    std::array<QDate, kCells> dates{};
    std::array<bool, kCells> holidays{};
    // Per weekday (0 Sunday to 6 Saturday): the lesson days, the first date
    // on or after the start, the last date laid into the grid (the zero date
    // when the term has none on that weekday) and the holidays as "dd-mmm"
    // joined by ", ". A term that does not fit has blank cells, no lessons,
    // the zero date as every first and last date and no holidays, so that
    // nothing of an earlier term is kept.
    std::array<int, kWeekdays> totals{};
    std::array<QDate, kWeekdays> firstDates{};
    std::array<QDate, kWeekdays> lastDates{};
    std::array<QString, kWeekdays> holidayStrings{};
};

// Lays out the term from start to end; holidays may hold dates outside the term.
TermLayout layOutTerm(const QDate &start, const QDate &end, const QList<QDate> &holidays);

// The holiday lists per weekday of the given holidays, in ascending date order.
std::array<QString, kWeekdays> holidayStrings(QList<QDate> holidays);

// A day cell's text ("04 Sep 2002") and a holiday's in its list ("04-Sep").
QString cellText(const QDate &date);
QString holidayText(const QDate &date);

} // namespace bx::terms
