#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "platform/ApplicationFolder.h"
#include "platform/Settings.h"
#include "shell/Globals.h"
#include "shell/screens/LogViewer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace bx::forms;

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// What paging through the whole log must show: the beginning marker, the
// file as it stands, and the end marker, each marker on a line of its own.
QString wholeLog(const QByteArray &file)
{
    return QString::fromUtf8(frm_auditlog::kBeginningMarker + kCrLf + file + kCrLf + frm_auditlog::kEndMarker
                             + kCrLf);
}

// n log lines in UTF-8 with blanks at both ends (which must survive a cut),
// and characters of two and three bytes that page boundaries fall inside.
QByteArray logLines(int n)
{
    QByteArray text;
    for (int i = 1; i <= n; ++i) {
        text += QStringLiteral("  21/12/2024 10:%1:00 -- globals    : Schüler Gebühr 12,50 € for line %2 : Report_Error .  ")
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i)
                    .toUtf8()
            + kCrLf;
    }
    return text;
}

class LogViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Screen::setDisplaySizeTwips(QSize(9600, 7200));   // as designed: unscaled
        App_Title = QStringLiteral("Bursalix 2.2");
        Log_File_Path = scratch.file("bursalix32v2.log");
    }
    void TearDown() override
    {
        Log_File_Path.clear();
    }

    void writeLog(const QByteArray &bytes)
    {
        QFile file(Log_File_Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    frm_auditlog &openViewer()
    {
        frm_auditlog &viewer = Screens::get<frm_auditlog>();
        Screens::show(viewer);
        TestDriver::settle();
        return viewer;
    }

    static QString shown(frm_auditlog &viewer) { return viewer.textBox("txt_Audit")->text(); }
    static bool upEnabled(frm_auditlog &viewer) { return viewer.button("cmd_Up")->enabled(); }
    static bool downEnabled(frm_auditlog &viewer) { return viewer.button("cmd_Down")->enabled(); }

    bx::test::ScratchDir scratch;
    bx::test::ScratchSettings settings{scratch.file("settings.conf"), scratch.file("app")};
    TestDriver driver;
};

TEST_F(LogViewerTest, EmptyLogShowsBothMarkersAndCannotPage)
{
    writeLog(QByteArray());
    frm_auditlog &viewer = openViewer();
    EXPECT_EQ(shown(viewer), QStringLiteral("  --  Beginning of File  --  \r\n\r\n  --  End of File  --  \r\n"));
    EXPECT_FALSE(upEnabled(viewer));
    EXPECT_FALSE(downEnabled(viewer));
    EXPECT_TRUE(driver.messages().boxes().empty());
}

TEST_F(LogViewerTest, ShortLogShowsItsLinesBetweenTheMarkers)
{
    const QByteArray log = logLines(3);
    ASSERT_LT(log.size(), frm_auditlog::kPageSize);
    writeLog(log);
    frm_auditlog &viewer = openViewer();
    EXPECT_EQ(shown(viewer), wholeLog(log));
    EXPECT_FALSE(upEnabled(viewer));
    EXPECT_FALSE(downEnabled(viewer));
}

// Paging up from the end and back down again, on logs whose page boundaries
// fall inside lines, inside characters, on a line end, and inside a line
// longer than a page.
struct PagingCase
{
    const char *name;
    QByteArray log;
    int pages;
};
void PrintTo(const PagingCase &c, std::ostream *os) { *os << c.name; }

class LogViewerPaging : public LogViewerTest, public ::testing::WithParamInterface<PagingCase>
{
};

TEST_P(LogViewerPaging, UpShowsEveryByteOnceAndDownComesBackWhole)
{
    const PagingCase &c = GetParam();
    writeLog(c.log);
    frm_auditlog &viewer = openViewer();
    EXPECT_TRUE(upEnabled(viewer));
    EXPECT_FALSE(downEnabled(viewer));

    // Up to page 1: each display goes in front of the one after it.
    QStringList up{shown(viewer)};
    while (upEnabled(viewer)) {
        driver.click(viewer, "cmd_Up");
        up.prepend(shown(viewer));
        ASSERT_LE(up.size(), c.pages);
    }
    EXPECT_EQ(up.size(), c.pages);
    EXPECT_TRUE(up.first().startsWith(QString::fromUtf8(frm_auditlog::kBeginningMarker)));
    EXPECT_EQ(up.join(QString()), wholeLog(c.log));   // nothing twice, nothing trimmed, no character cut
    EXPECT_TRUE(downEnabled(viewer));

    // Down to the end: page 1's display and the following ones overlap in
    // the one line that the first boundary cut; past it, nothing comes twice.
    QString down;
    while (downEnabled(viewer)) {
        driver.click(viewer, "cmd_Down");
        down += shown(viewer);
    }
    const QString whole = wholeLog(c.log);
    ASSERT_TRUE(whole.endsWith(down));
    const qsizetype overlap = up.first().size() + down.size() - whole.size();
    ASSERT_GE(overlap, 0);
    EXPECT_EQ(up.first().right(overlap), down.left(overlap));
    EXPECT_LE(down.left(overlap).count(QStringLiteral("\r\n")), 1);
    EXPECT_FALSE(down.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(down.endsWith(QString::fromUtf8(frm_auditlog::kEndMarker + kCrLf)));
    EXPECT_TRUE(upEnabled(viewer));
}

QByteArray exactPages(int pages)
{
    // Lines of 131 bytes with their line end: 16 of them fill a page exactly.
    QByteArray line(129, 'x');
    line[0] = ' ';
    line = line + kCrLf;
    QByteArray log;
    while (log.size() < pages * frm_auditlog::kPageSize)
        log += line;
    return log;
}

// A line of four pages and more, of three-byte characters only: as a page
// is not a multiple of three bytes, the boundaries fall inside characters.
QByteArray withLongLine()
{
    const QByteArray longLine = QString(3000, QChar(0x20AC)).toUtf8();
    return logLines(5) + longLine + kCrLf + logLines(5);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LogViewerPaging,
    ::testing::Values(PagingCase{"ManyLines", logLines(120), 1 + int(logLines(120).size() / 2096)},
                      // the last page is empty and holds only the end marker
                      PagingCase{"ExactMultipleOfAPage", exactPages(2), 3},
                      PagingCase{"LineLongerThanAPage", withLongLine(), 1 + int(withLongLine().size() / 2096)}),
    [](const ::testing::TestParamInfo<PagingCase> &info) { return std::string(info.param.name); });

TEST_F(LogViewerTest, ExactMultipleOpensOnTheEndMarkerAlone)
{
    writeLog(exactPages(2));
    frm_auditlog &viewer = openViewer();
    EXPECT_EQ(shown(viewer), QStringLiteral("  --  End of File  --  \r\n"));
}

struct OpenFailure
{
    const char *name;
    const char *path;   // below the scratch folder; "" no log path
    const char *message;
};
void PrintTo(const OpenFailure &c, std::ostream *os) { *os << c.name; }

class LogViewerOpenFailure : public LogViewerTest, public ::testing::WithParamInterface<OpenFailure>
{
};

TEST_P(LogViewerOpenFailure, SaysWhyAndStaysOpenAndEmptyWithNoPaging)
{
    const OpenFailure &c = GetParam();
    Log_File_Path = *c.path ? scratch.file(QString::fromUtf8(c.path)) : QString();
    driver.messages().answer(ReplyOk);
    frm_auditlog &viewer = openViewer();

    ASSERT_EQ(driver.messages().boxes().size(), 1u);
    EXPECT_EQ(driver.messages().boxes()[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(driver.messages().boxes()[0].style, 16);
    EXPECT_EQ(driver.messages().boxes()[0].title, QStringLiteral("Bursalix 2.2"));
    EXPECT_TRUE(Screens::isLoaded(viewer));
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(shown(viewer), QString());
    EXPECT_FALSE(upEnabled(viewer));
    EXPECT_FALSE(downEnabled(viewer));

    driver.click(viewer, "mnu_exit");
    EXPECT_FALSE(Screens::isLoaded(viewer));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LogViewerOpenFailure,
    ::testing::Values(OpenFailure{"MissingFile", "none.log", "Could not open Audit Log File, error:53 - File not found"},
                      OpenFailure{"MissingFolder", "gone/none.log",
                                  "Could not open Audit Log File, error:76 - Path not found"},
                      OpenFailure{"NoLogPath", "", "Could not open Audit Log File, error:52 - Bad file name or number"}),
    [](const ::testing::TestParamInfo<OpenFailure> &info) { return std::string(info.param.name); });

TEST_F(LogViewerTest, LinesAppendedMeanwhileShowOnPagesReadLater)
{
    writeLog(logLines(3));
    frm_auditlog &viewer = openViewer();
    QFile log(Log_File_Path);
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(logLines(1).replace("line 1", "line appended"));
    log.close();
    EXPECT_FALSE(shown(viewer).contains(QStringLiteral("line appended")));
    // Opened again, the viewer reads the file as it now stands.
    driver.click(viewer, "mnu_exit");
    frm_auditlog &again = openViewer();
    EXPECT_TRUE(shown(again).contains(QStringLiteral("line appended")));
}

TEST_F(LogViewerTest, LooksAsDesigned)
{
    writeLog(logLines(40));
    frm_auditlog &viewer = openViewer();
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Audit Log Viewer"));
    EXPECT_EQ(viewer.button("cmd_Up")->caption(), QStringLiteral("Page &Up"));
    EXPECT_EQ(viewer.button("cmd_Down")->caption(), QStringLiteral("Page &Down"));
    EXPECT_TRUE(viewer.textBox("txt_Audit")->locked());
    EXPECT_EQ(viewer.backColour(), 0x02C0FFC0u);
    EXPECT_EQ(viewer.twipsGeometry(), QRect(120, 684, 9360, 5832));   // centred
    driver.grab(viewer, bx::test::screensDir());
}

} // namespace
