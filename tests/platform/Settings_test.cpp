/*
 * Checks that settings survive being written and read again, that missing keys give the default
 * and that a failed write is reported without harm to the old values; the build's version
 * information is checked as well. The fixture points the process-wide settings file name into a
 * scratch folder, and its tests then go through writeSetting() and readSetting(). Failures are
 * provoked by a path that cannot exist and by a full disk.
 */
#include "platform/AppInfo.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace bx::platform;

namespace {

// Keeps the tests away from the user's own settings. The name is reset after each test because the
// scratch folder goes with the fixture.
class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override { setSettingsFileName(scratch.file("bursalix32v2.conf")); }
    void TearDown() override { setSettingsFileName(QString()); }
    bx::test::ScratchDir scratch;
};

} // namespace

TEST_F(SettingsStore, KeysBeginningWithDollarRoundTripAcrossStores)
{
    const struct { const char *key; QString value; } cases[] = {
        {"$DF", QStringLiteral("/home/office/database/Demo.mdb")},
        {"$LF", QStringLiteral("  a value of blanks and = ; , \" # [x]  ")},
        {"$GD", QString::fromUtf8("/home/\xc3\xa9t\xc3\xa9/r\xc3\xa9ports")},
        {"$$", QStringLiteral("two dollars")},
        {"$CT", QString()},
    };
    // All keys are written before the first is read, so a write that disturbed another key would
    // show. $CT holds an empty value, which must come back as empty and not as the default.
    for (const auto &c : cases)
        ASSERT_TRUE(writeSetting(QString::fromLatin1(c.key), c.value)) << c.key;
    // Each read opens the store afresh, as another run of the program would.
    for (const auto &c : cases)
        EXPECT_EQ(readSetting(QString::fromLatin1(c.key), QStringLiteral("default")), c.value) << c.key;

    QFile file(settingsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[Startup]"));
}

TEST_F(SettingsStore, MissingKeyGivesTheDefault)
{
    EXPECT_EQ(readSetting(QStringLiteral("$XD")), QString());
    EXPECT_EQ(readSetting(QStringLiteral("$XD"), QStringLiteral("d")), QStringLiteral("d"));
    // Now the store exists but still lacks $XD, a different case from no file at all.
    ASSERT_TRUE(writeSetting(QStringLiteral("$UD"), QStringLiteral("/s")));
    EXPECT_EQ(readSetting(QStringLiteral("$XD"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(SettingsStore, FailedWriteIsReportedAndChangesNothing)
{
    ASSERT_TRUE(writeSetting(QStringLiteral("$GD"), QStringLiteral("/before")));
    // A settings file below a plain file can never be written.
    QFile blocker(scratch.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setSettingsFileName(scratch.file("blocker/bursalix32v2.conf"));
    int number = 0;
    QString text;
    EXPECT_FALSE(writeSetting(QStringLiteral("$GD"), QStringLiteral("/after"), &number, &text));
    EXPECT_GT(number, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("blocker/bursalix32v2.conf"))) << text.toStdString();

    setSettingsFileName(scratch.file("bursalix32v2.conf"));
    EXPECT_EQ(readSetting(QStringLiteral("$GD")), QStringLiteral("/before"));
}

TEST(SettingsLocation, PerUserStoreIsNamedByTheProductAndShowsItsSection)
{
    // No fixture here: the override is cleared to see the real per-user path, and nothing is
    // written to it.
    setSettingsFileName(QString());
    EXPECT_TRUE(settingsFileName().contains(QStringLiteral("/bursalix32v2/bursalix32v2")));
    EXPECT_TRUE(settingsLocation().endsWith(QStringLiteral(" [Startup]")));
}

TEST(AppInfo, VersionInformationOfTheBuild)
{
    const AppInfo &info = appInfo();
    EXPECT_EQ(info.title, QStringLiteral("Bursalix"));
    EXPECT_EQ(info.productName, QStringLiteral("bursalix32v2"));
    EXPECT_EQ(info.major, 2);
    EXPECT_EQ(info.minor, 2);
    EXPECT_GE(info.revision, 0);
    EXPECT_EQ(info.helpFile, QStringLiteral("Bursalixhelp.hlp"));
    EXPECT_EQ(info.shippedDataDir, QStringLiteral(BX_BUILD_DATA_DIR));
}

// A nearly full disk: the store's file lies on a small file system of its own.
TEST_F(SettingsStore, AWriteThatDidNotReachTheDiskFailsAndKeepsTheFileWhole)
{
    bx::test::SmallDisk disk(scratch.file("small"));
    if (!disk.mounted())
        GTEST_SKIP() << "needs a small file system of its own (root)";
    setSettingsFileName(disk.file(QStringLiteral("bursalix32v2.conf")));
    // A small value is stored while there is room, so that there is a file to lose.
    ASSERT_TRUE(writeSetting(QStringLiteral("$DF"), QStringLiteral("/home/office/School.mdb")));
    disk.fill(0);
    // Taken after the disk is filled, to compare the whole file byte by byte and not just its
    // keys.
    const QByteArray before = [&] {
        QFile file(settingsFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    int number = 0;
    QString text;
    EXPECT_FALSE(writeSetting(QStringLiteral("$LF"), QString(8000, QLatin1Char('L')), &number, &text));
    EXPECT_NE(number, 0);
    EXPECT_FALSE(text.isEmpty());
    QFile file(settingsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(readSetting(QStringLiteral("$DF")), QStringLiteral("/home/office/School.mdb"));
    EXPECT_EQ(QDir(disk.file(QString())).entryList(QDir::Files).size(), 2);   // no temporary file left
}
