/*
 * Turns numbers, serial dates and text into displayed text, and reads numbers back from text. A
 * serial date is a double whose whole part counts days and whose fraction is the time of day.
 * formatValue and formatText are the entry points: without a format they use a default form,
 * otherwise isDateFormat decides between the date path and the number path. The number path picks
 * a section of the format, splits it into items and fills these with rounded digits. The date path
 * replaces a format name by its pattern, cuts that into tokens and writes them one by one. Locale
 * settings are read afresh on each call.
 */
#include "engine/sql/Conversions.h"

#include "engine/sql/Values.h"
#include "engine/sql/DateText.h"

#include <QDate>
#include <algorithm>
#include <QLocale>
#include <cmath>
#include <vector>

namespace bx::sql {

// --- numbers ---

double roundHalfEven(double value)
{
    // So 2.5 gives 2 and 3.5 gives 4, unlike roundedDigits below, which moves a half away from
    // zero.
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

std::optional<double> parseNumberText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QString plain;
    plain.reserve(t.size());
    int i = 0;
    if (t[i] == u'-' || t[i] == u'+')
        plain += t[i++];
    bool digits = false, lastDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit also accepts the digits of other scripts; the limit of 128 keeps only 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            // lastDigit is true only straight after a digit, so a comma needs a digit before it:
            // "1,234" passes, while ",5" and "1,,2" are refused. The size of the groups is not
            // checked, so "1,2" reads as 12.
            digits = lastDigit = true;
        } else if (c == u',' && lastDigit) {
            lastDigit = false; // thousands separator
        } else {
            break;
        }
    }
    // Refuses a whole part that ends in a comma, such as "1," or "1,.5". Without digits the test
    // is skipped, which lets ".5" through to the next step.
    if (digits && !lastDigit)
        return std::nullopt;
    if (i < t.size() && t[i] == u'.') {
        plain += t[i++];
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            plain += t[i];
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        plain += u'e';
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            plain += t[i++];
        bool exponent = false;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            plain += t[i];
            exponent = true;
        }
        if (!exponent)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // A number beyond the range of a double, such as "1e999", counts as no number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString numberText(double value)
{
    // Catches negative zero too, which would otherwise print as "-0". Infinity and NaN are also
    // shown as "0".
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 prints as 0.3. From
    // 1E+15 upwards the G form changes to exponent notation.
    return QString::asprintf("%.15G", value);
}

namespace {

// |value| rounded half away from zero to the given decimals, as digits
// before and after the point; read from its 15 significant digits so that
// 2.675 rounds as written.
void roundedDigits(double value, int decimals, QString *whole, QString *fraction)
{
    // Fourteen places after the point make fifteen digits in all. For 2.675 the text is
    // 2.67500000000000e+00, so mantissa becomes 267500000000000 and exponent 0. With two decimals
    // the digit after "2.67" is a 5, and the result is "2" and "68".
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const int ePos = int(e.indexOf(u'e'));
    const QString mantissa = e.left(1) + e.mid(2, ePos - 2);
    const int exponent = e.mid(ePos + 1).toInt();
    QString intPart, fracPart;
    if (exponent >= 0) {
        // A large number has fewer stored digits than whole places, so zeros fill the rest.
        intPart = mantissa.left(exponent + 1).leftJustified(exponent + 1, u'0');
        fracPart = mantissa.mid(exponent + 1);
    } else {
        intPart = QStringLiteral("0");
        // A negative exponent becomes zeros after the point: 0.05 has exponent -2, so one zero
        // goes before the mantissa and the fraction starts "05".
        fracPart = QString(-exponent - 1, u'0') + mantissa;
    }
    // Guarantees that the digit at index decimals, which decides the rounding, exists even when
    // the number has fewer places.
    fracPart = fracPart.leftJustified(decimals + 1, u'0');
    const bool up = fracPart[decimals] >= u'5';
    QString digits = intPart + fracPart.left(decimals);
    if (up) {
        // Carries through the nines over whole and fraction digits together. 9.99 with one decimal
        // starts as "99", turns into "00" and gets a 1 in front; cutting the last digit off "100"
        // leaves "10" and "0".
        int k = int(digits.size()) - 1;
        while (k >= 0 && digits[k] == u'9')
            digits[k--] = u'0';
        if (k < 0)
            digits.prepend(u'1');
        else
            digits[k] = QChar(digits[k].unicode() + 1);
    }
    *whole = digits.left(digits.size() - decimals);
    *fraction = digits.right(decimals);
    while (whole->size() > 1 && whole->startsWith(u'0'))
        whole->remove(0, 1);
    if (whole->isEmpty())
        *whole = QStringLiteral("0");
}

// Expects bare digits without sign or point. A comma goes wherever the number of digits still to
// come is a multiple of three: "1234567" becomes "1,234,567".
QString groupThousands(const QString &digits)
{
    QString grouped;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return grouped;
}

// Cuts at semicolons outside quotes that are not escaped. Quotes and backslashes stay in the
// pieces because formatNumberSection interprets them again. Empty pieces are kept, so "0;;z" gives
// three sections, and the list has at least one entry even for an empty format, which formatNumber
// relies on for its front().
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < format.size()) {
            current += c;
            current += format[++i];
            continue;
        }
        if (!quoted && c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// One section of a custom number format, such as "#,##0.00" or "0%".
QString formatNumberSection(double value, const QString &section, bool withSign)
{
    struct Item
    {
        enum Kind { Zero, Hash, Point, Percent, Exponent, Literal } kind;
        QString text;
        int count = 0; // Exponent: its digits
    };
    // The section is read completely before a digit is written, because scaling, rounding and the
    // placement of the whole digits depend on how many placeholders there are and on signs that
    // may come late, such as "%".
    std::vector<Item> items;
    bool group = false, seenPoint = false, percent = false, exponent = false;
    int intPlaces = 0, intZeros = 0, decimals = 0;
    bool lastWasIntDigit = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0' || c == u'#') {
            items.push_back({c == u'0' ? Item::Zero : Item::Hash, {}, 0});
            if (seenPoint) {
                ++decimals;
            } else {
                ++intPlaces;
                // Counts from the first "0" onwards, so a "#" to the right of a "0" also forces a
                // digit: "#,##0" needs one whole digit, "0##" needs three.
                intZeros += c == u'0' || intZeros > 0 ? 1 : 0;
                lastWasIntDigit = true;
            }
            continue;
        }
        if (c == u'.' && !seenPoint && !exponent) {
            seenPoint = true;
            items.push_back({Item::Point, {}, 0});
        } else if (c == u',' && !seenPoint) {
            // A comma switches grouping on only between two whole-digit placeholders. Any other
            // comma before the point is dropped, as it adds no item; after the point a comma is
            // ordinary text.
            if (lastWasIntDigit && i + 1 < section.size() && (section[i + 1] == u'0' || section[i + 1] == u'#'))
                group = true;
        } else if (c == u'%') {
            percent = true;
            items.push_back({Item::Percent, {}, 0});
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size()
                   && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            exponent = true;
            Item item{Item::Exponent, QString(c) + section[i + 1], 0};
            i += 2;
            while (i < section.size() && (section[i] == u'0' || section[i] == u'#')) {
                ++item.count;
                ++i;
            }
            // The loop's own ++i steps over the last character consumed, so i must point at it,
            // not behind it.
            --i;
            items.push_back(item);
        } else if (c == u'"') {
            const int close = int(section.indexOf(u'"', i + 1));
            // An unclosed quote runs to the end of the section.
            const int end = close < 0 ? int(section.size()) : close;
            items.push_back({Item::Literal, section.mid(i + 1, end - i - 1), 0});
            i = end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            items.push_back({Item::Literal, QString(section[++i]), 0});
        } else {
            items.push_back({Item::Literal, QString(c), 0});
        }
        if (c != u',')
            lastWasIntDigit = false;
    }
    // The sign is dropped here and decided again after rounding. Several "%" signs still scale by
    // 100 only once, though each is written.
    double v = std::fabs(value) * (percent ? 100.0 : 1.0);
    int exp = 0;
    if (exponent && v != 0) {
        // Chooses the exponent so that the whole part fills its placeholders. For 12345 and
        // "0.00E+00" it is 4, which leaves 1.2345; with three whole placeholders it is 2, which
        // leaves 123.45. Zero is skipped above because it has no logarithm, and keeps exponent 0.
        exp = int(std::floor(std::log10(v))) - std::max(intPlaces, 1) + 1;
        v /= std::pow(10.0, exp);
        QString w, f;
        roundedDigits(v, decimals, &w, &f);
        // This trial rounding only detects the extra digit. With two decimals 9.999 rounds to
        // 10.00, so v becomes 0.9999 and the exponent goes up by one; the real rounding below then
        // gives 1.00.
        if (w.size() > std::max(intPlaces, 1)) { // 9.99 rounded up to 10.0
            v /= 10;
            ++exp;
        }
    }
    QString whole, fraction;
    roundedDigits(v, decimals, &whole, &fraction);
    // With only "#" before the point a zero whole part disappears, so 0.5 in "#.##" gives ".5".
    if (whole == u"0" && intZeros == 0)
        whole.clear();
    // Pads with zeros up to the forced digits: 7 in "000" gives "007".
    if (whole.size() < intZeros)
        whole = QString(intZeros - whole.size(), u'0') + whole;
    // '#' after the point shows no trailing zero; '0' always shows its digit.
    int required = 0;
    {
        // required ends up as the position of the last "0" after the point. In "0.0#" it is 1, so
        // the fraction "50" is cut to "5" and "00" to "0".
        int k = 0;
        bool afterPoint = false;
        for (const Item &item : items) {
            if (item.kind == Item::Point)
                afterPoint = true;
            else if (afterPoint && (item.kind == Item::Zero || item.kind == Item::Hash)) {
                ++k;
                if (item.kind == Item::Zero)
                    required = k;
            }
        }
    }
    while (fraction.size() > required && fraction.endsWith(u'0'))
        fraction.chop(1);

    auto nonZero = [](const QString &digits) {
        return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; });
    };
    // Looks at the rounded digits, so that -0.001 in "0.00" shows "0.00" and not "-0.00". A
    // section written for negative numbers passes withSign as false, since it brings its own
    // marking.
    const bool negative = withSign && value < 0 && (nonZero(whole) || nonZero(fraction));
    QString out;
    // Whole digits: the leftmost placeholder takes every digit beyond the placeholders.
    const QString wholeText = group ? groupThousands(whole) : whole;
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false;
    for (const Item &item : items) {
        switch (item.kind) {
        case Item::Zero:
        case Item::Hash:
            if (afterPoint) {
                // Placeholders whose zeros were trimmed write nothing, but are still counted.
                if (fracSeen < fraction.size())
                    out += fraction[fracSeen];
                ++fracSeen;
            } else {
                // A grouped number is written whole at the first placeholder and the other whole
                // placeholders add nothing, because the commas no longer match placeholder
                // positions.
                if (group) {
                    if (intSeen == 0)
                        out += wholeText;
                } else {
                    // Placeholders are matched to digits from the right. For 12345 in "00-00" the
                    // first placeholder stands for digit index 1, so it also writes the "1" before
                    // it, and the result is "123-45". A negative index means the number is shorter
                    // than the format, and nothing is written.
                    const int fromRight = intPlaces - 1 - intSeen;
                    const int digitIndex = int(whole.size()) - 1 - fromRight;
                    if (intSeen == 0 && digitIndex > 0)
                        out += whole.left(digitIndex);
                    if (digitIndex >= 0)
                        out += whole[digitIndex];
                }
                ++intSeen;
            }
            break;
        // The point is written even when no decimals follow: 2 in "0.##" gives "2.".
        case Item::Point:
            afterPoint = true;
            out += u'.';
            break;
        case Item::Percent:
            out += u'%';
            break;
        case Item::Exponent: {
            // The count is a minimum width, so a longer exponent is written in full. A minus is
            // always shown, but a plus only if the format has "E+".
            QString digits = QString::number(std::abs(exp)).rightJustified(item.count, u'0');
            out += item.text[0];
            if (exp < 0)
                out += u'-';
            else if (item.text[1] == u'+')
                out += u'+';
            out += digits;
            break;
        }
        case Item::Literal:
            out += item.text;
            break;
        }
    }
    // The sign goes before the whole section, including leading text: -5 in "$0.00" gives
    // "-$5.00".
    return negative ? u'-' + out : out;
}

// Tries the format names first, ignoring case, and otherwise treats the format as custom sections.
// A name added here must also be added to isNamedNumberFormat, or its letters may send it down the
// date path.
QString formatNumber(double value, const QString &format)
{
    const QString named = format.toLower();
    if (named == u"general number")
        return numberText(value);
    // The currency form follows the locale, while the numeric patterns below write "," and "."
    // everywhere.
    if (named == u"currency")
        return QLocale().toCurrencyString(value, QString(), 2);
    if (named == u"fixed")
        return formatNumberSection(value, QStringLiteral("0.00"), true);
    if (named == u"standard")
        return formatNumberSection(value, QStringLiteral("#,##0.00"), true);
    if (named == u"percent")
        return formatNumberSection(value, QStringLiteral("0.00%"), true);
    if (named == u"scientific")
        return formatNumberSection(value, QStringLiteral("0.00E+00"), true);
    if (named == u"yes/no")
        return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (named == u"true/false")
        return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (named == u"on/off")
        return value != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    const QStringList sections = splitSections(format);
    // A missing section and an empty one look the same to the tests below, so both fall back to
    // the first section.
    auto section = [&](int i) { return i < sections.size() && !sections[i].isEmpty() ? sections[i] : QString(); };
    // The section is chosen from the value before rounding: -3 in "0.00;(0.00)" gives "(3.00)",
    // and -0.001 in "0;(0)" gives "(0)". The sign is left out because this section shows
    // negativity itself.
    if (value < 0 && !section(1).isEmpty())
        return formatNumberSection(value, section(1), false);
    if (value == 0 && !section(2).isEmpty())
        return formatNumberSection(value, section(2), false);
    return formatNumberSection(value, sections.front(), true);
}

// --- dates ---

// A date pattern of the locale in the dialect's letters (M becomes m; quoted text kept).
QString fromQtPattern(const QString &pattern)
{
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            const int close = int(pattern.indexOf(u'\'', i + 1));
            const int end = close < 0 ? int(pattern.size()) : close;
            out += u'"' + pattern.mid(i + 1, end - i - 1) + u'"';
            i = end;
        } else if (c == u'M') {
            out += u'm';
        } else if (c == u'd' || c == u'y' || c.isPunct() || c.isSpace()) {
            out += c;
        } else if (c.isLetter()) {
            continue; // eras, zones: not in the dialect's patterns
        } else {
            out += c;
        }
    }
    // Dropped letters can leave spaces at either end.
    return out.trimmed();
}

QString shortDatePattern()
{
    QString pattern = fromQtPattern(QLocale().dateFormat(QLocale::ShortFormat));
    // Widens a two-digit year so that the century stays visible: "m/d/yy" becomes "m/d/yyyy". The
    // test comes first because "yyyy" also contains "yy" and would be doubled.
    if (!pattern.contains(QStringLiteral("yyyy")))
        pattern.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return pattern;
}

QString longDatePattern()
{
    return fromQtPattern(QLocale().dateFormat(QLocale::LongFormat));
}

QString longTimePattern()
{
    const QString qt = QLocale().timeFormat(QLocale::LongFormat);
    // The locale decides only between the 12-hour and 24-hour clock; the colons are fixed. Minutes
    // are written "nn", which can't be mistaken for a month.
    return qt.contains(u'A') || qt.contains(u'a') ? QStringLiteral("h:nn:ss AM/PM") : QStringLiteral("hh:nn:ss");
}

QString formatDate(double serial, const QString &format);

// Returns an empty text for anything that is not one of these names, and callers test for that.
// "General Date" is not resolved here because it has no single pattern: dateText picks the parts
// to show from the value.
QString namedDatePattern(const QString &format)
{
    const QString named = format.toLower();
    if (named == u"short date")
        return shortDatePattern();
    if (named == u"long date")
        return longDatePattern();
    if (named == u"medium date")
        return QStringLiteral("dd-mmm-yy");
    if (named == u"long time")
        return longTimePattern();
    if (named == u"medium time")
        return QStringLiteral("hh:nn AM/PM");
    if (named == u"short time")
        return QStringLiteral("hh:nn");
    return {};
}

bool isNamedNumberFormat(const QString &format)
{
    static const QStringList names = {
        QStringLiteral("general number"), QStringLiteral("currency"), QStringLiteral("fixed"),
        QStringLiteral("standard"), QStringLiteral("percent"), QStringLiteral("scientific"),
        QStringLiteral("yes/no"), QStringLiteral("true/false"), QStringLiteral("on/off"),
    };
    return names.contains(format.toLower());
}

bool isDateFormat(const QString &format)
{
    if (format.compare(u"General Date", Qt::CaseInsensitive) == 0 || !namedDatePattern(format).isEmpty())
        return true;
    // Must come before the letter scan, since names such as "Fixed" and "Standard" contain date
    // letters.
    if (isNamedNumberFormat(format))
        return false;
    // One date letter outside quotes and escapes makes the format a date format. "0 days" is
    // therefore a date format, but 0 "days" with the word quoted is a number format. "E" is not in
    // the list, so "0.00E+00" stays numeric.
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\\') {
            ++i;
        } else if (!quoted) {
            const char16_t lower = c.toLower().unicode();
            if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u'n'
                || lower == u's' || lower == u'w' || lower == u'q' || lower == u'c' || lower == u't'
                || lower == u'a')
                return true;
        }
    }
    return false;
}

struct DateToken
{
    enum Kind { Literal, Day, Weekday, Month, Minute, Quarter, Year, Hour, Second, LongTime, General, AmPm };
    Kind kind;
    int count = 0;
    QString text;    // Literal; AmPm: its written form ("AM/PM", "am/pm", "A/P", "a/p", "AMPM")
};

// Groups a run of the same letter, in either case, into one token whose count selects the form, so
// "dd" is one Day token with count 2. Characters without a meaning become literals. Whether an "m"
// is a month or a minute is settled in a second pass, once its neighbours are known.
std::vector<DateToken> tokenizeDate(const QString &format)
{
    std::vector<DateToken> tokens;
    const int n = int(format.size());
    for (int i = 0; i < n;) {
        const QChar c = format[i];
        const char16_t lower = c.toLower().unicode();
        if (c == u'"') {
            const int close = int(format.indexOf(u'"', i + 1));
            const int end = close < 0 ? n : close;
            tokens.push_back({DateToken::Literal, 0, format.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < n) {
            tokens.push_back({DateToken::Literal, 0, QString(format[i + 1])});
            i += 2;
            continue;
        }
        if (lower == u'a') {
            for (const char *form : {"AM/PM", "A/P", "AMPM"}) {
                const QString f = QLatin1String(form);
                if (format.mid(i, f.size()).compare(f, Qt::CaseInsensitive) == 0) {
                    // Keeps the marker as typed, because formatDate copies its letters and so its
                    // case.
                    tokens.push_back({DateToken::AmPm, 0, format.mid(i, f.size())});
                    i += int(f.size());
                    // A continue here would only move on to the next form in the inner loop, so
                    // the jump leads to the end of the outer one.
                    goto next;
                }
            }
            tokens.push_back({DateToken::Literal, 0, QString(c)});
            ++i;
            continue;
        }
        {
            DateToken::Kind kind;
            switch (lower) {
            case u'd': kind = DateToken::Day; break;
            case u'w': kind = DateToken::Weekday; break;
            case u'm': kind = DateToken::Month; break;
            case u'n': kind = DateToken::Minute; break;
            case u'q': kind = DateToken::Quarter; break;
            case u'y': kind = DateToken::Year; break;
            case u'h': kind = DateToken::Hour; break;
            case u's': kind = DateToken::Second; break;
            case u't': kind = DateToken::LongTime; break;
            case u'c': kind = DateToken::General; break;
            default:
                tokens.push_back({DateToken::Literal, 0, QString(c)});
                ++i;
                // Inside the switch, continue belongs to the outer loop, so the run counting below
                // is skipped for a literal.
                continue;
            }
            int j = i;
            while (j < n && format[j].toLower().unicode() == lower)
                ++j;
            tokens.push_back({kind, j - i, {}});
            i = j;
        }
    next:;
    }
    // m or mm right after an hour, or right before seconds, is the minute.
    for (size_t k = 0; k < tokens.size(); ++k) {
        // Three or more letters ask for a month name and are never minutes.
        if (tokens[k].kind != DateToken::Month || tokens[k].count > 2)
            continue;
        // Literals on both sides are skipped, so the colon in "hh:mm" does not hide the hour. In
        // "dd/mm/yyyy hh:mm" the first "mm" has a day before it and a year after it and stays a
        // month; the second becomes the minute.
        size_t p = k;
        while (p > 0 && tokens[p - 1].kind == DateToken::Literal)
            --p;
        size_t q = k + 1;
        while (q < tokens.size() && tokens[q].kind == DateToken::Literal)
            ++q;
        if ((p > 0 && tokens[p - 1].kind == DateToken::Hour)
            || (q < tokens.size() && tokens[q].kind == DateToken::Second))
            tokens[k].kind = DateToken::Minute;
    }
    return tokens;
}

QString two(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString formatDate(double serial, const QString &format)
{
    const QString named = format.toLower();
    if (named.isEmpty() || named == u"general date")
        return dateText(serial);
    const QString pattern = namedDatePattern(format);
    const std::vector<DateToken> tokens = tokenizeDate(pattern.isEmpty() ? format : pattern);
    const QDateTime dt = fromSerialDate(serial);
    // Without a valid date and time for the serial, the plain number is shown instead.
    if (!dt.isValid())
        return numberText(serial);
    const QDate date = dt.date();
    const QTime time = dt.time();
    const QLocale locale;
    const int weekday = date.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    // Found out before writing starts, because the hour normally comes before the AM/PM marker
    // that changes it.
    bool twelveHour = false;
    for (const DateToken &t : tokens)
        twelveHour = twelveHour || t.kind == DateToken::AmPm;
    QString out;
    for (const DateToken &t : tokens) {
        switch (t.kind) {
        case DateToken::Literal:
            out += t.text;
            break;
        case DateToken::Day:
            if (t.count == 1)
                out += QString::number(date.day());
            else if (t.count == 2)
                out += two(date.day());
            else if (t.count == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (t.count == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (t.count == 5)
                out += formatDate(std::trunc(serial), shortDatePattern());
            else
                out += formatDate(std::trunc(serial), longDatePattern());
            break;
        case DateToken::Weekday:
            if (t.count == 1) {
                out += QString::number(weekday);
            } else {
                // Weeks begin on Sunday; the week holding 1 January is week 1.
                const QDate first(date.year(), 1, 1);
                // The number of days in week 1 that lie before 1 January. If 1 January is a Monday
                // the offset is 1: 6 January gives (6 - 1 + 1) / 7 + 1 = 1, and 7 January, a
                // Sunday, gives 2.
                const int offset = first.dayOfWeek() % 7;
                out += QString::number((date.dayOfYear() - 1 + offset) / 7 + 1);
            }
            break;
        case DateToken::Month:
            if (t.count == 1)
                out += QString::number(date.month());
            else if (t.count == 2)
                out += two(date.month());
            else if (t.count == 3)
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                out += locale.monthName(date.month(), QLocale::LongFormat);
            break;
        case DateToken::Minute:
            out += t.count == 1 ? QString::number(time.minute()) : two(time.minute());
            break;
        case DateToken::Quarter:
            // Integer division groups the months by three: May gives 4 / 3 + 1 = 2.
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case DateToken::Year:
            // A single "y" is the day of the year, not a short year, and "yyy" is the two-digit
            // year followed by that day.
            if (t.count == 1)
                out += QString::number(date.dayOfYear());
            else if (t.count == 2)
                out += two(date.year() % 100);
            else if (t.count == 3)
                out += two(date.year() % 100) + QString::number(date.dayOfYear());
            else
                out += QString::number(date.year());
            break;
        case DateToken::Hour: {
            int h = time.hour();
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelveHour)
                h = h % 12 == 0 ? 12 : h % 12;
            out += t.count == 1 ? QString::number(h) : two(h);
            break;
        }
        case DateToken::Second:
            out += t.count == 1 ? QString::number(time.second()) : two(time.second());
            break;
        case DateToken::LongTime:
            out += formatDate(serial, longTimePattern());
            break;
        case DateToken::General:
            out += dateText(serial);
            break;
        case DateToken::AmPm: {
            const bool pm = time.hour() >= 12;
            const QString &form = t.text;
            // Only this form takes its words from the locale. It has to be tested first, as the
            // slices below expect a slash in the middle.
            if (form.compare(u"AMPM", Qt::CaseInsensitive) == 0)
                out += pm ? locale.pmText() : locale.amText();
            else if (form.size() == 3) // A/P
                out += form[pm ? 2 : 0];
            else
                out += pm ? form.mid(3, 2) : form.left(2);
            break;
        }
        }
    }
    return out;
}

} // namespace

// The default form shows only the parts that carry something: 0.5 and 0 show a time alone, a whole
// number other than 0 a date alone, and the rest both. It passes explicit patterns to formatDate,
// because an empty format would lead straight back here without end.
QString dateText(double serial)
{
    // Cuts towards zero, so -1.25 has day -1 and a fraction of 0.25, and values between -1 and 0
    // also count as a time alone.
    const double days = std::trunc(serial);
    const double time = std::fabs(serial - days);
    if (days == 0)
        return formatDate(serial, longTimePattern());
    if (time == 0)
        return formatDate(serial, shortDatePattern());
    return formatDate(serial, shortDatePattern()) + u' ' + formatDate(serial, longTimePattern());
}

// isDate matters only without a format. With one, the format alone decides, so a plain number
// given a date format is read as a serial date.
QString formatValue(double number, bool isDate, const QString &format)
{
    if (format.isEmpty())
        return isDate ? dateText(number) : numberText(number);
    if (isDateFormat(format))
        return formatDate(number, format);
    return formatNumber(number, format);
}

// Text that can't be read as the kind of value the format asks for comes back unchanged. "1,234.5"
// with "0.00" gives "1234.50".
QString formatText(const QString &text, const QString &format)
{
    if (format.isEmpty())
        return text;
    if (isDateFormat(format)) {
        if (const auto serial = parseDateText(text))
            return formatDate(*serial, format);
        // The number path is not tried after a failed date, since the format has no use for a
        // plain number.
        return text;
    }
    if (const auto number = parseNumberText(text))
        return formatNumber(*number, format);
    return text;
}

} // namespace bx::sql
