#include "reportengine/EngineTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace bx::report;

namespace bx::test {
namespace {

class Outputs : public ReportTest
{
};

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(missing %1)").arg(path);
}

// Every file type of one small report against its golden file (quotes
// doubled, money exact, a date with a time, sums of two linked lists).
// BX_WRITE_GOLDEN=1 rewrites the golden files from what the engine writes.
TEST_F(Outputs, EachFileTypeMatchesItsGoldenFile)
{
    const struct { int type; const char *golden; } cases[] = {
        {RecordFormat, "balances.rec"}, {TabSeparated, "balances.tab"}, {TextPages, "balances.txt"},
        {Dif, "balances.dif"},          {Csv, "balances.csv"},          {TabSeparatedText, "balances.tabtext"},
    };
    for (const auto &c : cases) {
        const QString written = runToFile(fixturePath("reportengine/balances.rpt"), c.type);
        const QString golden = fixturePath(QStringLiteral("reportengine/golden/") + c.golden);
        if (qEnvironmentVariableIntValue("BX_WRITE_GOLDEN") == 1) {
            QDir().mkpath(QFileInfo(golden).absolutePath());
            touch(golden, written.toUtf8());
        }
        EXPECT_EQ(written.toStdString(), readText(golden).toStdString()) << c.golden;
    }
}

TEST_F(Outputs, AFileIsReplacedOnlyWhenComplete)
{
    touch(outputPath(), "the old report");
    // A template that fails while laying out leaves the old file alone.
    toFile(writeTemplate(simpleTemplate(R"(<band height="5"><formula x="0" y="0" w="20" h="5" expr="1 / 0"/></band>)")), Csv);
    EXPECT_EQ(engine.printReport(), error::FormulaEvaluation);
    EXPECT_EQ(readText(outputPath()), "the old report");
    // A folder that does not exist is reported, with the file's name.
    engine.setPrintFileName(m_dir.file("no/such/folder/out.csv"));
    engine.setReportFileName(fixturePath("reportengine/balances.rpt"));
    EXPECT_EQ(engine.printReport(), error::FileWriteFailed);
    EXPECT_TRUE(engine.lastErrorString().contains("no/such/folder/out.csv")) << engine.lastErrorString().toStdString();
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.txt", "test.rpt"}));
}

} // namespace
} // namespace bx::test
