/*
 * Prepares the data and the engine for the report tests. The suite's set-up builds one school
 * database with a stored query of invoice totals by family, and its tear-down removes it. In
 * between, a test writes a template, and runToFile() points the engine at both, prints to a file
 * and returns the text. The folder made at set-up must exist before databasePath() is called.
 */
#include "reportengine/EngineTestSupport.h"
#include "support/SchoolDatabase.h"

#include "engine/Database.h"
#include "engine/Workspace.h"

#include <QFile>

namespace bx::test {

namespace {
std::unique_ptr<ScratchDir> suiteDir;
}

void ReportTest::SetUpTestSuite()
{
    suiteDir = std::make_unique<ScratchDir>();
    createSchoolDatabase(databasePath(), QStringLiteral("reportengine/school.sql"));
    auto db = bx::engine::Workspace::defaultWorkspace().openDatabase(databasePath());
    db->createQueryDef(QStringLiteral("Qry_Family_Totals"),
                       QStringLiteral("SELECT I.Invoice_Family_Id AS Fam, SUM(L.Amount) AS Total FROM Invoices AS I "
                                      "INNER JOIN Invoice_Lines AS L ON L.Inv_Line_Inv_id = I.Invoice_id "
                                      "GROUP BY I.Invoice_Family_Id"));
    db->close();
}

void ReportTest::TearDownTestSuite()
{
    // Files still open in the shared workspace are closed before their folder goes, since some
    // platforms refuse to delete an open file.
    bx::engine::Workspace::defaultWorkspace().closeAll();
    suiteDir.reset();
}

QString ReportTest::databasePath() { return suiteDir->file(QStringLiteral("school.mdb")); }

QString ReportTest::writeTemplate(const QString &xml, const QString &name)
{
    const QString path = m_dir.file(name);
    touch(path, xml.toUtf8());
    return path;
}

void ReportTest::toFile(const QString &templatePath, int fileType)
{
    engine.setReportFileName(templatePath);
    engine.setDataFiles(0, databasePath());
    engine.setDestination(bx::report::ToFile);
    engine.setPrintFileType(fileType);
    engine.setPrintFileName(outputPath());
}

QString ReportTest::runToFile(const QString &templatePath, int fileType)
{
    toFile(templatePath, fileType);
    // Clears the output of an earlier run in the same test, so that a run that writes nothing
    // gives "(no file)" and not the old text.
    QFile::remove(outputPath());
    const int result = engine.printReport();
    EXPECT_EQ(result, 0) << engine.lastErrorString().toStdString();
    QFile file(outputPath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no file)");
    return QString::fromUtf8(file.readAll());
}

QString ReportTest::simpleTemplate(const QString &detail, const QString &rest)
{
    // Both parts go in with one arg() call, so a %1 or %2 inside them stays as it is.
    return QStringLiteral(R"(<?xml version="1.0"?>
<report>
  <data>
    <main table="Invoices">
      <join table="Families" from="Invoices.Invoice_Family_Id" to="Families.Family_Id"/>
    </main>
    <lookup table="Standard_Values"/>
    <list name="Invoice_Lines" table="Invoice_Lines" from="Invoices.Invoice_Id" to="Invoice_Lines.Inv_Line_Inv_id"/>
    <list name="Receipts" table="Receipts" from="Invoices.Invoice_Id" to="Receipts.Receipt_Invoice_id"/>
  </data>
  %1
  <detail>%2</detail>
</report>
)").arg(rest, detail);
}

} // namespace bx::test
