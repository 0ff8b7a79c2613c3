/*
 * Splits the text into numbers, words and separators, takes the time out of that list, and reads
 * what remains as a date. Both halves meet at the end in one UTC date-time that becomes the serial
 * value. Separators matter to the time, while the date is told apart by the count, length and
 * order of its numbers. A part that cannot be read makes the whole text fail, so no half-read
 * value comes back.
 */
#include "engine/sql/DateText.h"

#include "engine/sql/Values.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <vector>

namespace bx::sql {

namespace {

// The kind decides which field counts: text for numbers and words, separator for separators.
// Numbers stay text because their digit count later tells a year from a day.
struct Part
{
    enum class Kind { Number, Word, Separator };
    Kind kind;
    QString text;
    QChar separator;
};

// 1..12 for a month name or its abbreviation (three letters at least), else 0.
int monthFromName(const QString &word)
{
    static const char *const english[] = {"january", "february", "march", "april", "may", "june",
                                          "july", "august", "september", "october", "november",
                                          "december"};
    const QString lower = word.toLower();
    // Three letters are the least that tell the English months apart: "ju" would fit June and
    // July, while "jul" gives 7 and "sept" gives 9.
    if (lower.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QString full = QLatin1String(english[m]);
        if (full.startsWith(lower))
            return m + 1;
    }
    // The default locale's names must match in full, long or short, with dots dropped from the
    // short form.
    const QLocale locale;
    for (int m = 1; m <= 12; ++m) {
        if (locale.monthName(m, QLocale::LongFormat).toLower() == lower
            || locale.monthName(m, QLocale::ShortFormat).toLower().remove(u'.') == lower)
            return m;
    }
    return 0;
}

// Takes the digits as written, not the size of the value: "29" gives 2029 and "30" gives 1930, but
// "0029" stays 29 and fails the range check in parseDateText().
int expandYear(int year, int digits)
{
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

} // namespace

std::optional<double> parseDateText(const QString &text)
{
    std::vector<Part> parts;
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        if (c.isDigit()) {
            int j = i;
            while (j < n && text[j].isDigit())
                ++j;
            parts.push_back({Part::Kind::Number, text.mid(i, j - i), {}});
            i = j;
        } else if (c.isLetter()) {
            int j = i;
            while (j < n && text[j].isLetter())
                ++j;
            parts.push_back({Part::Kind::Word, text.mid(i, j - i), {}});
            i = j;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u':' || c == u',') {
            parts.push_back({Part::Kind::Separator, {}, c});
            ++i;
        } else if (c.isSpace()) {
            // A space ends a part but leaves none behind, so "15Jan2024" and "15 Jan 2024" give
            // the same list.
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (parts.empty())
        return std::nullopt;

    // The time: a number followed by ":" (h:nn[:ss]) or by AM/PM, with its AM/PM.
    bool haveTime = false;
    int hour = 0, minute = 0, second = 0, ms = 0;
    std::vector<Part> dateParts;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &p = parts[i];
        // The following word is compared whole, so the A of "5 Apr" is not taken for a morning
        // marker.
        const bool startsTime = p.kind == Part::Kind::Number && !haveTime
            && ((i + 1 < parts.size() && parts[i + 1].kind == Part::Kind::Separator
                 && parts[i + 1].separator == u':')
                || (i + 1 < parts.size() && parts[i + 1].kind == Part::Kind::Word
                    && (parts[i + 1].text.compare(u"AM", Qt::CaseInsensitive) == 0
                        || parts[i + 1].text.compare(u"PM", Qt::CaseInsensitive) == 0
                        || parts[i + 1].text.compare(u"A", Qt::CaseInsensitive) == 0
                        || parts[i + 1].text.compare(u"P", Qt::CaseInsensitive) == 0)));
        if (!startsTime) {
            dateParts.push_back(p);
            continue;
        }
        haveTime = true;
        int fields[3] = {p.text.toInt(), 0, 0};
        int count = 1;
        size_t j = i + 1;
        // On leaving this loop j stands at the first part that the time has not used.
        while (count < 3 && j + 1 < parts.size() && parts[j].kind == Part::Kind::Separator
               && parts[j].separator == u':' && parts[j + 1].kind == Part::Kind::Number) {
            if (parts[j + 1].text.size() > 2)
                return std::nullopt;
            fields[count++] = parts[j + 1].text.toInt();
            j += 2;
        }
        if (count == 3 && j + 1 < parts.size() && parts[j].kind == Part::Kind::Separator
            && parts[j].separator == u'.' && parts[j + 1].kind == Part::Kind::Number) {
            // The fraction is padded or cut to three digits: ".5" gives 500 ms and ".1234" gives
            // 123 ms.
            ms = int(parts[j + 1].text.left(3).leftJustified(3, u'0').toInt());
            j += 2;
        }
        hour = fields[0];
        minute = fields[1];
        second = fields[2];
        if (j < parts.size() && parts[j].kind == Part::Kind::Word) {
            const QString w = parts[j].text.toUpper();
            if (w == u"AM" || w == u"A" || w == u"PM" || w == u"P") {
                // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM
                // becomes 13.
                if (hour < 1 || hour > 12)
                    return std::nullopt;
                if (w.startsWith(u'A'))
                    hour = hour == 12 ? 0 : hour;
                else
                    hour = hour == 12 ? 12 : hour + 12;
                ++j;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        // The loop's own ++i then resumes at part j, so the time's parts never reach dateParts.
        i = j - 1;
    }

    // The date: numbers and at most one month name; separators between them.
    std::vector<QString> numbers;
    int namedMonth = 0;
    for (const Part &p : dateParts) {
        if (p.kind == Part::Kind::Number) {
            numbers.push_back(p.text);
        } else if (p.kind == Part::Kind::Word) {
            const int m = monthFromName(p.text);
            if (m == 0 || namedMonth != 0)
                return std::nullopt;
            namedMonth = m;
        }
    }
    QDate date;
    if (numbers.empty() && namedMonth == 0) {
        if (!haveTime)
            return std::nullopt;
        date = QDate(1899, 12, 30);
    } else if (namedMonth != 0) {
        if (numbers.empty() || numbers.size() > 2)
            return std::nullopt;
        int day = 0;
        int year = 0;
        if (numbers.size() == 1) {
            day = numbers[0].toInt();
            year = QDate::currentDate().year();
        } else if (numbers[0].size() >= 3) { // 2024 Jan 15
            year = numbers[0].toInt();
            day = numbers[1].toInt();
        } else {
            day = numbers[0].toInt();
            year = expandYear(numbers[1].toInt(), int(numbers[1].size()));
        }
        date = QDate(year, namedMonth, day);
    } else if (numbers.size() == 3 || numbers.size() == 2) {
        int a = numbers[0].toInt(), b = numbers[1].toInt();
        int year;
        int month, day;
        if (numbers.size() == 3 && numbers[0].size() >= 3) { // year first
            year = a;
            month = b;
            day = numbers[2].toInt();
        } else {
            month = a;
            day = b;
            // 15/1 becomes January 15, while 13/13 is left alone and fails as an invalid date
            // below.
            if (month > 12 && day <= 12)
                std::swap(month, day);
            year = numbers.size() == 3 ? expandYear(numbers[2].toInt(), int(numbers[2].size()))
                                       : QDate::currentDate().year();
        }
        date = QDate(year, month, day);
    } else {
        return std::nullopt;
    }
    // QDate turns days such as February 30 into an invalid date, which is refused here.
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    // UTC has no daylight-saving gap, so the clock time stays as written; without a time it is
    // midnight.
    return toSerialDate(QDateTime(date, QTime(hour, minute, second, ms), Qt::UTC));
}

} // namespace bx::sql
