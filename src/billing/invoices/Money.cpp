/*
 * Converts amounts between Currency and the text a user sees or types. currencyText rounds through
 * shownAmount first, while plainAmountText works from the unrounded amount. parseAmount goes the
 * other way: it strips parentheses, sign and symbol, reduces the rest to digits with a '.' and
 * leaves the conversion to Currency::fromString. The default locale is looked up on each call, so
 * a change of it takes effect at once.
 */
#include "billing/invoices/Money.h"

#include <QLocale>
#include <QRegularExpression>

namespace bx::billing {

namespace {
constexpr std::int64_t kUnitsPerCent = 100;   // Currency keeps 1/10,000
}

Currency shownAmount(Currency amount)
{
    const std::int64_t units = amount.units();
    // Integer division cuts towards zero, so half a cent with the amount's own sign is added
    // first: 12350 units become 12400, and -12350 become -12400.
    const std::int64_t half = units < 0 ? -kUnitsPerCent / 2 : kUnitsPerCent / 2;
    return Currency::fromUnits((units + half) / kUnitsPerCent * kUnitsPerCent);
}

QString currencyText(Currency amount)
{
    // Whole cents only: the double below holds them exactly for any amount an office meets.
    const double cents = double(shownAmount(amount).units() / kUnitsPerCent);
    return QLocale().toCurrencyString(cents / 100.0, QString(), 2);
}

QString plainAmountText(Currency amount)
{
    QString text = amount.toString();
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

std::optional<Currency> parseAmount(const QString &text)
{
    const QLocale locale;
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    const QString symbol = locale.currencySymbol();
    const QString minus = locale.negativeSign();
    // Takes at most one minus per call and flips the sign instead of setting it, so "(-5)" comes
    // out as plus 5. Trying before and after the symbol is removed lets both "-£5" and "£-5" read
    // as minus 5.
    auto takeMinus = [&] {
        if (t.startsWith(u'-') || (!minus.isEmpty() && t.startsWith(minus))) {
            t = t.mid(t.startsWith(u'-') ? 1 : minus.size()).trimmed();
            negative = !negative;
            return true;
        }
        if (t.endsWith(u'-')) {
            t.chop(1);
            t = t.trimmed();
            negative = !negative;
            return true;
        }
        return false;
    };
    const bool signBefore = takeMinus();
    if (!symbol.isEmpty()) {
        if (t.startsWith(symbol))
            t = t.mid(symbol.size()).trimmed();
        else if (t.endsWith(symbol))
            t = t.left(t.size() - symbol.size()).trimmed();
    }
    if (!signBefore)
        takeMinus();
    // Digits with the locale's grouping between them and its decimal point.
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    static thread_local QString lastPattern;
    static thread_local QRegularExpression grouped;
    const QString pattern = QStringLiteral("^(\\d{1,3}(?:%1\\d{3})+|\\d+)?(?:%2(\\d+))?$").arg(group, point);
    if (pattern != lastPattern) {
        grouped = QRegularExpression(pattern);
        lastPattern = pattern;
    }
    QString digits;
    QRegularExpressionMatch match = grouped.match(t);
    // Both groups are optional, so the pattern also matches the empty text a lone symbol leaves;
    // one group must hold digits. In a German locale "1.234" matches as 1234, while "12.50" breaks
    // the three-digit grouping and falls to the plain form below.
    if (match.hasMatch() && (!match.captured(1).isEmpty() || !match.captured(2).isEmpty())) {
        digits = match.captured(1).remove(locale.groupSeparator());
        if (!match.captured(2).isEmpty())
            digits += QLatin1Char('.') + match.captured(2);
    } else {
        // A plain number in the C notation ("12.50") is read whatever the locale.
        static const QRegularExpression plain(QStringLiteral("^(\\d+)?(?:\\.(\\d+))?$"));
        match = plain.match(t);
        if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
            return std::nullopt;
        digits = t;
    }
    if (digits.startsWith(u'.'))
        digits.prepend(QLatin1Char('0'));
    Currency value;
    if (!Currency::fromString(digits, &value))
        return std::nullopt;
    return negative ? Currency() - value : value;
}

Currency currencyValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // A Currency is taken as it is; only other types pass through a double.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    return Currency::fromDouble(value.toDouble());
}

} // namespace bx::billing
