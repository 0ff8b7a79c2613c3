#pragma once
#include "engine/sql/Values.h"

#include <QString>
#include <QVariant>
#include <optional>

// Money on the billing screens: amounts are computed exactly as Currency and
// shown and read in the user's currency format (symbol, grouping, negative
// form) of the default locale.
namespace bx::billing {

// The amount rounded to the currency's decimals (half away from zero), as it is shown.
Currency shownAmount(Currency amount);

// The amount in the currency format ("£1,234.56", "-£60.00").
QString currencyText(Currency amount);

// The amount as plain number text without symbol or grouping, in the locale's
// decimal notation ("12.5", "-3").
QString plainAmountText(Currency amount);

// Reads an amount typed as a plain number or in the currency format (symbol,
// grouping, a leading or trailing minus, parentheses). Nullopt when the text
// is no amount (an empty text is none).
std::optional<Currency> parseAmount(const QString &text);

// A money value read from a recordset: Null counts 0.
Currency currencyValue(const QVariant &value);

} // namespace bx::billing
