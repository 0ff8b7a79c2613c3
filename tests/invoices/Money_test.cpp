/*
 * Pins how amounts of money are written and read: currencyText and plainAmountText turn a Currency
 * into text, parseAmount turns text back, and shownAmount gives the value that the rounded text
 * stands for. Amounts are built from raw units, 10000 to the pound, and the notation follows the
 * default QLocale, which the fixture sets before each test.
 */
#include "billing/invoices/Money.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>

using bx::Currency;
using namespace bx::billing;

namespace {

class MoneyTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    // The default locale is shared by the whole process, so a test that changes it must not leave
    // it behind.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    static Currency units(std::int64_t u) { return Currency::fromUnits(u); }
};

} // namespace

TEST_F(MoneyTest, AmountsShowInTheCurrencyFormatRoundedToPence)
{
    const struct { std::int64_t units; const char *shown; } cases[] = {
        {12345600, "£1,234.56"}, {-600000, "(£60.00)"}, {0, "£0.00"},
        {40, "£0.00"},           // 0.004 rounds to nothing
        {50, "£0.01"},           // half a penny rounds away from zero
        {-50, "(£0.01)"},
        {123456789012345, "£12,345,678,901.23"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(currencyText(units(c.units)), QString::fromUtf8(c.shown));
    }
    // shownAmount rounds the value itself, not only its text: 12355 units are 123.55 pence, so the
    // negative amount goes to 124 pence, or -12400 units.
    EXPECT_EQ(shownAmount(units(40)), Currency());
    EXPECT_EQ(shownAmount(units(-12355)), units(-12400));
}

TEST_F(MoneyTest, AmountsAreReadAsPlainNumbersOrInTheCurrencyFormat)
{
    const struct { const char *typed; std::int64_t units; } good[] = {
        {"12", 120000},           {"12.5", 125000},      {" 12.50 ", 125000},     {"-3", -30000},
        {"£1,234.56", 12345600},  {"1,234.56", 12345600}, {"-£60.00", -600000},   {"(£60.00)", -600000},
        {"£-5", -50000},          {".5", 5000},           {"0.0001", 1},
    };
    for (const auto &c : good) {
        SCOPED_TRACE(c.typed);
        const std::optional<Currency> read = parseAmount(QString::fromUtf8(c.typed));
        // Stops here before an empty optional is dereferenced.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->units(), c.units);
    }
    // A currency sign alone, a misplaced group separator, a doubled sign or another currency gives
    // no value rather than zero.
    for (const char *bad : {"", "  ", "12x", "x12", "£", "1,23.4", "1.2.3", "--3", "$12"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseAmount(QString::fromUtf8(bad)).has_value());
    }
}

TEST_F(MoneyTest, AmountsAreReadInTheLocalesOwnNotation)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(parseAmount(QString::fromUtf8("1.234,56\u00A0€"))->units(), 12345600);
    EXPECT_EQ(parseAmount(QStringLiteral("12,5"))->units(), 125000);
    EXPECT_EQ(plainAmountText(units(125000)), QStringLiteral("12,5"));
    EXPECT_EQ(currencyText(units(-600000)), QString::fromUtf8("-60,00\u00A0€"));
}
