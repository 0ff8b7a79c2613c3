/*
 * Checks a money type counted in whole ten-thousandths as a 64-bit integer, and the conversion
 * between QDateTime and a day count held in a double. Money cases compare the integer units, so
 * binary rounding cannot blur a result. Expected dates are built in UTC, the time spec that
 * localNow also reports.
 */
#include "engine/sql/Values.h"

#include <QLocale>
#include <QVariant>
#include <gtest/gtest.h>

using namespace bx;

namespace {

// Month names, day names and the currency sign follow the default locale.
class EnglishLocale : public ::testing::Environment
{
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};
// Namespace-scope initialisation registers this before RUN_ALL_TESTS, which then calls SetUp ahead
// of the tests; googletest owns and deletes the object.
[[maybe_unused]] auto *const englishLocale = ::testing::AddGlobalTestEnvironment(new EnglishLocale);

// UTC has no daylight-saving gaps, so every clock time exists and each day is 24 hours long.
QDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s), Qt::UTC);
}

} // namespace

TEST(Currency, RoundsHalfAwayFromZeroToFourPlaces)
{
    struct Case { double value; std::int64_t units; };
    // 1.00005 is 10000.5 units and goes to 10001, its negative to -10001; 0.00004 is 0.4 of a unit
    // and goes to 0.
    const Case cases[] = {
        {0.1, 1000}, {12.5, 125000}, {1.00005, 10001}, {-1.00005, -10001}, {2.675, 26750},
        {0.00004, 0}, {0.00005, 1}, {-0.00005, -1}, {1234567.89, 12345678900},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Currency::fromDouble(c.value).units(), c.units) << c.value;
    // 1e16 would need 1e20 units, while a signed 64-bit integer ends near 9.22e18.
    EXPECT_FALSE(Currency::fromDoubleChecked(1e16).has_value());
    EXPECT_FALSE(Currency::fromDoubleChecked(std::nan("")).has_value());
}

TEST(Currency, ReadsAndWritesPlainText)
{
    struct Case { const char *text; bool ok; std::int64_t units; };
    const Case cases[] = {
        {"12.5", true, 125000}, {"-3", true, -30000}, {"1,234.50", true, 12345000}, {" 7 ", true, 70000},
        {"0.00005", true, 1}, {"0.00004", true, 0}, {".5", true, 5000}, {"1e3", true, 10000000},
        {"", false, 0}, {"abc", false, 0}, {"1,2,", false, 0}, {"12.5x", false, 0}, {"-", false, 0},
        // The edge of the range, and just beyond it (refused, never wrapped round).
        {"922337203685477.5807", true, 9223372036854775807}, {"922337203685478", false, 0},
        {"922337203685477.5808", false, 0},
    };
    for (const Case &c : cases) {
        Currency value;
        EXPECT_EQ(Currency::fromString(QString::fromUtf8(c.text), &value), c.ok) << c.text;
        // Units count only for accepted text; the 0 in refused rows is filler.
        if (c.ok)
            EXPECT_EQ(value.units(), c.units) << c.text;
    }
    EXPECT_EQ(Currency::fromUnits(125000).toString(), "12.5");
    EXPECT_EQ(Currency::fromUnits(-30000).toString(), "-3");
    EXPECT_EQ(Currency::fromUnits(1).toString(), "0.0001");
    EXPECT_EQ(Currency::fromUnits(-1).toString(), "-0.0001");
}

TEST(Currency, TravelsInAVariant)
{
    // QVariant converts a custom type to a number or text only through registered converters, so
    // this comes first.
    registerValueTypes();
    const QVariant v = QVariant::fromValue(Currency::fromUnits(125000));
    EXPECT_EQ(v.value<Currency>().units(), 125000);
    EXPECT_DOUBLE_EQ(v.toDouble(), 12.5);
    EXPECT_EQ(v.toString(), "12.5");
}

TEST(SerialDate, CountsDaysFromTheZeroDateWithTheTimeAsFraction)
{
    EXPECT_EQ(toSerialDate(zeroDate()), 0.0);
    EXPECT_EQ(zeroDate(), at(1899, 12, 30));
    EXPECT_DOUBLE_EQ(toSerialDate(at(2024, 1, 15)), 45306.0);
    EXPECT_DOUBLE_EQ(toSerialDate(at(2024, 1, 15, 18)), 45306.75);
    EXPECT_DOUBLE_EQ(toSerialDate(at(1899, 12, 30, 12)), 0.5);
    // Before the zero date the fraction still runs forward from midnight.
    EXPECT_DOUBLE_EQ(toSerialDate(at(1899, 12, 29, 6)), -1.25);
    // The whole part counts days and the fraction's size gives the time: day -1 at 18:00 is -1.75,
    // below -1.25 for 06:00, so negative serials do not sort by time.
    EXPECT_DOUBLE_EQ(toSerialDate(at(1899, 12, 29, 18)), -1.75);
    EXPECT_EQ(fromSerialDate(-1.25), at(1899, 12, 29, 6));
    EXPECT_EQ(fromSerialDate(-1.75), at(1899, 12, 29, 18));
    EXPECT_EQ(fromSerialDate(45306.75), at(2024, 1, 15, 18));
    EXPECT_EQ(fromSerialDate(toSerialDate(at(2024, 3, 1, 23, 59, 59))), at(2024, 3, 1, 23, 59, 59));
    EXPECT_FALSE(fromSerialDate(3e6).isValid());
    // NaN equals nothing, itself included, hence isnan.
    EXPECT_TRUE(std::isnan(toSerialDate(QDateTime())));
}

TEST(SerialDate, LocalNowIsAPlainDateAndTime)
{
    const QDateTime now = localNow();
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    // The two clock readings happen at different moments, so a small gap is allowed.
    EXPECT_LE(std::abs(now.secsTo(QDateTime(QDate::currentDate(), QTime::currentTime(), Qt::UTC))), 2);
}
