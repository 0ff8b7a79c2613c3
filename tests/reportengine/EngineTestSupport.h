#pragma once
#include "reportengine/ReportEngine.h"
#include "support/TestSupport.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace bx::test {

// One small school file for a whole suite (the engine only reads it) and a
// scratch folder per test for templates and outputs.
class ReportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static QString databasePath();

    // A template file of the given XML in this test's folder.
    QString writeTemplate(const QString &xml, const QString &name = QStringLiteral("test.rpt"));
    // An engine on the school file writing the template to a file of the type.
    void toFile(const QString &templatePath, int fileType);
    // Runs the engine to a file and gives the file's text (failing the test on an error).
    QString runToFile(const QString &templatePath, int fileType);
    // The template of an invoice list with the given bands in its <detail>
    // and everything else as given before it.
    static QString simpleTemplate(const QString &detail, const QString &rest = QString());

    QString outputPath() const { return m_dir.file(QStringLiteral("out.txt")); }

    ScratchDir m_dir;
    bx::report::ReportEngine engine;
};

} // namespace bx::test
