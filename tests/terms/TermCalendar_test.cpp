/*
 * Checks how a term's start date, end date and holidays become a calendar of numbered cells with
 * lesson totals, first and last dates and holiday texts per weekday. Weekdays count from Sunday as
 * 0, and a term's first date goes into the cell of its weekday in the first row, with the
 * following dates in the cells after it. The tests call the layout functions directly with fixed
 * dates, so they need no database or screen.
 */
#include "activities/terms/TermCalendar.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace bx::terms;

// GoogleTest finds this through QDate's own namespace, so it has to stay at global scope, outside
// the unnamed namespace below.
inline void PrintTo(const QDate &date, std::ostream *os) { *os << date.toString(Qt::ISODate).toStdString(); }

namespace {

using Totals = std::array<int, kWeekdays>;
using Strings = std::array<QString, kWeekdays>;

QDate d(int year, int month, int day) { return QDate(year, month, day); }

// The cells that hold a date, as a first and last index (-1, -1 for none),
// checking that every cell between them is filled and every other blank.
std::pair<int, int> filledRange(const TermLayout &layout)
{
    int first = -1, last = -1;
    for (int cell = 0; cell < kCells; ++cell) {
        if (layout.dates[cell].isValid()) {
            if (first < 0)
                first = cell;
            last = cell;
        }
    }
    // A gap inside the range or a date outside it fails here. When no cell is filled, first is
    // still -1 and every cell has to be blank. EXPECT is needed because a fatal assertion cannot
    // be used in a function that returns a value.
    for (int cell = 0; cell < kCells; ++cell)
        EXPECT_EQ(layout.dates[cell].isValid(), first >= 0 && cell >= first && cell <= last) << "cell " << cell;
    return {first, last};
}

QList<QDate> halfTerm2002()
{
    return {d(2002, 10, 28), d(2002, 10, 29), d(2002, 10, 30), d(2002, 10, 31), d(2002, 11, 1)};
}

} // namespace

TEST(TermLayout, TheAutumnTermOf2002FillsCellsThreeToHundredAndThree)
{
    const TermLayout layout = layOutTerm(d(2002, 9, 4), d(2002, 12, 13), {});
    ASSERT_EQ(layout.fit, TermFit::Fits);
    // 4 September 2002 is a Wednesday, hence cell 3. The term has 27 + 31 + 30 + 13 = 101 dates,
    // so the last one is in cell 3 + 100 = 103.
    EXPECT_EQ(filledRange(layout), std::make_pair(3, 103));
    for (int cell = 3; cell <= 103; ++cell) {
        EXPECT_EQ(layout.dates[cell], d(2002, 9, 4).addDays(cell - 3));
        EXPECT_EQ(weekdayIndex(layout.dates[cell]), cell % kWeekdays);
        EXPECT_FALSE(layout.holidays[cell]);
    }
    // 101 dates are 14 full weeks and 3 days more; the extra days are the Wednesday, Thursday and
    // Friday at the end, which therefore count 15.
    EXPECT_EQ(layout.totals, (Totals{14, 14, 14, 15, 15, 15, 14}));
    EXPECT_EQ(layout.firstDates[0], d(2002, 9, 8));
    EXPECT_EQ(layout.lastDates[0], d(2002, 12, 8));
    EXPECT_EQ(layout.firstDates[3], d(2002, 9, 4));
    EXPECT_EQ(layout.lastDates[3], d(2002, 12, 11));
    EXPECT_EQ(layout.holidayStrings, Strings{});
    EXPECT_EQ(cellText(layout.dates[3]), "04 Sep 2002");
}

TEST(TermLayout, TheHalfTermTakesOneLessonFromMondayToFriday)
{
    // Holidays outside the term count for nothing.
    QList<QDate> holidays = halfTerm2002();
    // These lie one day before the start, one day after the end and in the next year, so the first
    // two test both edges of the term.
    holidays << d(2002, 9, 3) << d(2002, 12, 14) << d(2003, 1, 1);
    const TermLayout layout = layOutTerm(d(2002, 9, 4), d(2002, 12, 13), holidays);
    EXPECT_EQ(layout.totals, (Totals{14, 13, 13, 14, 14, 14, 14}));
    EXPECT_EQ(layout.holidayStrings, (Strings{"", "28-Oct", "29-Oct", "30-Oct", "31-Oct", "01-Nov", ""}));
    // 28 October is 54 days after 4 September, so it falls in cell 3 + 54 = 57, and the Friday in
    // cell 61.
    for (int cell = 0; cell < kCells; ++cell)
        EXPECT_EQ(layout.holidays[cell], cell >= 57 && cell <= 61) << "cell " << cell;
    EXPECT_EQ(layout.dates[57], d(2002, 10, 28));
}

TEST(TermLayout, AHolidayIsStillItsWeekdaysFirstAndLastDate)
{
    const TermLayout layout = layOutTerm(d(2002, 9, 4), d(2002, 12, 13), {d(2002, 9, 4), d(2002, 12, 13)});
    EXPECT_EQ(layout.firstDates[3], d(2002, 9, 4));
    EXPECT_EQ(layout.lastDates[5], d(2002, 12, 13));
    // The term has 15 Wednesdays and 15 Fridays; each loses the one that is a holiday, though that
    // day stays the first or last date above.
    EXPECT_EQ(layout.totals[3], 14);
    EXPECT_EQ(layout.totals[5], 14);
}

TEST(TermLayout, AOneDayTerm)
{
    for (const bool holiday : {false, true}) {
        SCOPED_TRACE(holiday ? "a holiday" : "a lesson day");
        const QDate day = d(2002, 9, 4);   // a Wednesday
        const TermLayout layout = layOutTerm(day, day, holiday ? QList<QDate>{day} : QList<QDate>{});
        EXPECT_EQ(filledRange(layout), std::make_pair(3, 3));
        EXPECT_EQ(layout.totals, (Totals{0, 0, 0, holiday ? 0 : 1, 0, 0, 0}));
        // The first dates are the seven days from the start, also after the end.
        const std::array<QDate, kWeekdays> firsts{d(2002, 9, 8), d(2002, 9, 9), d(2002, 9, 10), day,
                                                  d(2002, 9, 5), d(2002, 9, 6), d(2002, 9, 7)};
        EXPECT_EQ(layout.firstDates, firsts);
        // A weekday that does not occur in the term has no last date and keeps zeroDate(),
        // although it does have a first date.
        for (int weekday = 0; weekday < kWeekdays; ++weekday)
            EXPECT_EQ(layout.lastDates[weekday], weekday == 3 ? day : zeroDate());
        EXPECT_EQ(layout.holidayStrings[3], holiday ? "04-Sep" : "");
    }
}

TEST(TermLayout, TheLongestTermsTheCalendarHoldsAndTheFirstItRefuses)
{
    struct Case
    {
        const char *what;
        QDate start;
        int dates;
        TermFit fit;
        int firstCell, lastCell;
    };
    // The limit is the last cell, 111, and not a number of dates, so the start's weekday counts.
    // From a Sunday, 112 dates fill cells 0 to 111; from a Monday the same 112 would need cell
    // 112. A Saturday starts in cell 6, so 106 dates end in cell 111 and 107 do not fit.
    const Case cases[] = {
        {"16 weeks from a Sunday", d(2002, 9, 1), 112, TermFit::Fits, 0, 111},
        {"one day more from a Sunday", d(2002, 9, 1), 113, TermFit::TooLong, -1, -1},
        {"112 dates from a Monday", d(2002, 9, 2), 112, TermFit::TooLong, -1, -1},
        {"106 dates from a Saturday", d(2002, 9, 7), 106, TermFit::Fits, 6, 111},
        {"107 dates from a Saturday", d(2002, 9, 7), 107, TermFit::TooLong, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both ends belong to the term, so a term of 112 dates ends 111 days after its start.
        const QDate end = c.start.addDays(c.dates - 1);
        EXPECT_EQ(termFit(c.start, end), c.fit);
        const TermLayout layout = layOutTerm(c.start, end, {});
        EXPECT_EQ(layout.fit, c.fit);
        EXPECT_EQ(filledRange(layout), std::make_pair(c.firstCell, c.lastCell));
        if (c.fit == TermFit::Fits)
            EXPECT_EQ(layout.dates[c.lastCell], end);
    }
    EXPECT_EQ(layOutTerm(d(2002, 9, 1), d(2002, 12, 21), {}).totals, (Totals{16, 16, 16, 16, 16, 16, 16}));
    EXPECT_EQ(refusalText(TermFit::TooLong), "Sorry, I cannot handle this number of weeks per term!");
}

TEST(TermLayout, ARefusedTermKeepsNothingOfAnEarlierOne)
{
    struct Case
    {
        const char *what;
        QDate start, end;
        TermFit fit;
    };
    // The end one day before the start is the nearest refused case, as a term that starts and ends
    // on the same day is accepted.
    const Case cases[] = {
        {"end the day before the start", d(2002, 9, 4), d(2002, 9, 3), TermFit::EndBeforeStart},
        {"too long", d(2002, 9, 4), d(2003, 9, 4), TermFit::TooLong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Holidays are passed in as well, so the empty holiday texts below show that a refused
        // term does not take them up.
        const TermLayout layout = layOutTerm(c.start, c.end, halfTerm2002());
        EXPECT_EQ(layout.fit, c.fit);
        EXPECT_EQ(filledRange(layout), std::make_pair(-1, -1));
        EXPECT_EQ(layout.totals, Totals{});
        for (int weekday = 0; weekday < kWeekdays; ++weekday) {
            EXPECT_EQ(layout.firstDates[weekday], zeroDate());
            EXPECT_EQ(layout.lastDates[weekday], zeroDate());
        }
        EXPECT_EQ(layout.holidayStrings, Strings{});
    }
    EXPECT_EQ(refusalText(TermFit::EndBeforeStart), "end date is before start date");
    EXPECT_EQ(refusalText(TermFit::Fits), "");
}

TEST(TermLayout, HolidayListsAreInDateOrderPerWeekday)
{
    // Two Mondays and a Saturday, given out of order.
    const Strings lists = holidayStrings({d(2002, 10, 14), d(2002, 10, 12), d(2002, 10, 7)});
    // The Mondays come out as 7 then 14 October although 14 was given first; the Saturday goes
    // into the last entry.
    EXPECT_EQ(lists, (Strings{"", "07-Oct, 14-Oct", "", "", "", "", "12-Oct"}));
    EXPECT_EQ(holidayStrings({}), Strings{});
}
