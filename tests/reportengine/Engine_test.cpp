/*
 * Checks how the report engine tells of failure: its return value, last error number and last
 * error text must agree on the cause. The tests set properties on the fixture's engine and mostly
 * leave the run and the checks to expectError(). One table spoils an otherwise good run in one way
 * at a time, another feeds faulty templates written to the test's folder. The other tests show
 * that setters take wrong values without complaint and that a good run clears an earlier error.
 */
#include "reportengine/EngineTestSupport.h"

#include <QPrinterInfo>

using namespace bx::report;

namespace bx::test {
namespace {

class Engine : public ReportTest
{
protected:
    // Runs the engine itself, so a test only sets properties before calling it. The error text
    // need only contain the given part, which leaves the wording around it free to change.
    void expectError(int number, const char *inText)
    {
        EXPECT_EQ(engine.printReport(), number) << engine.lastErrorString().toStdString();
        EXPECT_EQ(engine.lastErrorNumber(), number);
        EXPECT_TRUE(engine.lastErrorString().contains(inText))
            << "wanted \"" << inText << "\" in: " << engine.lastErrorString().toStdString();
    }
};

TEST_F(Engine, PropertiesAreHeldVerbatimAndCheckedOnlyWhenRun)
{
    // The blanks at both ends and the doubled one after OR must come back unchanged, so the
    // setters may neither trim nor tidy a formula.
    engine.setSelectionFormula("  ({Term_Dates.Term_id} = 3 OR  {Term_Dates.Term_id} = 7) ");
    engine.setGroupSelectionFormula("{nothing.at_all} = ");
    engine.setFormulas(0, "Notice_Type= 2");
    // The next test has a run refuse destination 3 and 0 copies; here 9 and -4 are merely stored
    // and leave the error number at 0.
    engine.setDestination(9);
    engine.setCopiesToPrinter(-4);
    EXPECT_EQ(engine.selectionFormula(), "  ({Term_Dates.Term_id} = 3 OR  {Term_Dates.Term_id} = 7) ");
    EXPECT_EQ(engine.groupSelectionFormula(), "{nothing.at_all} = ");
    EXPECT_EQ(engine.formulas(0), "Notice_Type= 2");
    EXPECT_EQ(engine.destination(), 9);
    EXPECT_EQ(engine.lastErrorNumber(), 0);
}

TEST_F(Engine, EachFailureHasItsNumberAndNamesItsCause)
{
    const QString good = fixturePath("reportengine/balances.rpt");
    const QString missing = m_dir.file("missing.rpt");
    // Each case changes the engine through a function, because one needs two properties set and
    // others use a path known only at run time.
    struct Case {
        const char *name;
        std::function<void(ReportEngine &)> set;
        int number;
        const char *inText;
    };
    // Positions in a formula count from 1: "{Invoices.Invoice_Id} = " has 24 characters, so the
    // missing operand is reported at 25. The case without copies expects BadCopies even where no
    // printer is installed, so the copies must be checked before a printer is looked for.
    const Case cases[] = {
        {"no template", [](ReportEngine &e) { e.setReportFileName("   "); }, error::NoTemplate, "No report template"},
        {"missing template", [&](ReportEngine &e) { e.setReportFileName(missing); }, error::TemplateNotFound, "missing.rpt"},
        {"bad destination", [](ReportEngine &e) { e.setDestination(3); }, error::BadDestination, "3"},
        {"bad file type", [](ReportEngine &e) { e.setPrintFileType(5); }, error::BadFileType, "5"},
        {"no file name", [](ReportEngine &e) { e.setPrintFileName(" "); }, error::NoFileName, "file name"},
        {"no copies", [](ReportEngine &e) { e.setDestination(ToPrinter); e.setCopiesToPrinter(0); }, error::BadCopies, "0"},
        {"no database", [](ReportEngine &e) { e.setDataFiles(0, ""); }, error::NoDatabase, "No database"},
        {"missing database", [&](ReportEngine &e) { e.setDataFiles(0, m_dir.file("gone.mdb")); }, error::NoDatabase, "gone.mdb"},
        {"selection syntax", [](ReportEngine &e) { e.setSelectionFormula("{Invoices.Invoice_Id} = "); },
         error::FormulaSyntax, "record selection formula at position 25"},
        {"unknown field", [](ReportEngine &e) { e.setSelectionFormula("{Pupils.Pupil_id} = 3"); },
         error::UnknownField, "{Pupils.Pupil_id}"},
        {"group formula", [](ReportEngine &e) { e.setGroupSelectionFormula("{Families.Family_Name} > 3"); },
         error::FormulaEvaluation, "group selection formula"},
        {"no such formula", [](ReportEngine &e) { e.setFormulas(0, "Nothing= 2"); }, error::UnknownFormula, "Nothing= 2"},
        {"not an assignment", [](ReportEngine &e) { e.setFormulas(0, "Due"); }, error::UnknownFormula, "\"Due\""},
        {"bad override", [](ReportEngine &e) { e.setFormulas(0, "due= 1 +"); }, error::FormulaSyntax, "report formula Due"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back every property that a case may have changed, as one engine serves the whole
        // table; a value left over from the case before could fail first and hide the one under
        // test.
        toFile(good, Csv);
        engine.setSelectionFormula("");
        engine.setGroupSelectionFormula("");
        engine.setFormulas(0, "");
        engine.setCopiesToPrinter(1);
        c.set(engine);
        expectError(c.number, c.inText);
    }
}

TEST_F(Engine, ASuccessfulRunResetsTheLastError)
{
    toFile(m_dir.file("missing.rpt"), Csv);
    // This run has to fail, or the zero number and the empty text below would prove nothing.
    expectError(error::TemplateNotFound, "missing.rpt");
    engine.setReportFileName(fixturePath("reportengine/balances.rpt"));
    EXPECT_EQ(engine.printReport(), 0);
    EXPECT_EQ(engine.lastErrorNumber(), 0);
    EXPECT_EQ(engine.lastErrorString(), "");
}

TEST_F(Engine, NoPrinterIsAnError)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    toFile(fixturePath("reportengine/balances.rpt"), Csv);
    // Has to follow toFile(), which sets the destination to a file.
    engine.setDestination(ToPrinter);
    expectError(error::NoPrinter, "no printer");
}

// Template errors name the file, the line and the column.
TEST_F(Engine, TemplateErrorsNameTheirPlace)
{
    // The column is where the faulty tag ends: the data tag has 6 characters and the main tag with
    // its colour 37, which gives 43. For the circular formulas, 73 is the end of the opening tag
    // of A; the circle runs from A through {@b} to {@A}, so names must match in any case.
    const struct { const char *xml; int number; const char *inText; } cases[] = {
        {"<report>\n<data><main table=\"Invoices\"></data>\n</report>", error::TemplateNotXml, "line 2, column"},
        {"", error::TemplateNotXml, "line"},
        {"<rapport/>", error::TemplateInvalid, "must start with <report>"},
        {"<report>\n  <detail/>\n</report>", error::TemplateInvalid, "has no <data>"},
        {"<report>\n<data><main table=\"Invoices\" colour=\"red\"/></data></report>", error::TemplateInvalid,
         "line 2, column 43: <main> has no attribute \"colour\""},
        {"<report><data><main table=\"Invoices\"/></data>\n<detail><band height=\"tall\"/></detail></report>",
         error::TemplateInvalid, "line 2"},
        {"<report><data><main table=\"Invoices\"/></data>\n<detail><para/></detail></report>", error::TemplateInvalid,
         "<para> is not allowed here"},
        {"<report><data><main/></data></report>", error::TemplateInvalid, "needs a table, a query or <sql>"},
        {"<report><data><main><sql>SELECT * FROM Invoices</sql></main></data></report>", error::TemplateInvalid,
         "needs a name"},
        {"<report><data><main table=\"Invoices\" name=\"I\"><sql>SELECT * FROM Invoices</sql></main></data></report>",
         error::TemplateInvalid, "either a table, a query or one <sql>"},
        {"<report><data><main table=\"Invoices\"/></data>\n<detail><list name=\"Lines\"/></detail></report>",
         error::TemplateInvalid, "there is no list Lines"},
        {"<report><data><main table=\"Invoices\"/></data>\n<detail><band>\n<field field=\"Invoices.Nope\"/></band></detail></report>",
         error::UnknownField, "{Invoices.Nope}"},
        {"<report><data><main table=\"Invoices\"/></data>\n<group field=\"Families.Family_Name\"/></report>",
         error::UnknownField, "line 2"},
        {"<report><data><main table=\"Invoices\"/></data><formulas><formula name=\"A\">{@b} + 1</formula>"
         "<formula name=\"B\">{@A}</formula></formulas>\n<detail><band><formula expr=\"{@a}\"/></band></detail></report>",
         error::TemplateInvalid, "line 1, column 73: the formula A refers to itself"},
        {"<report><data><main table=\"Nowhere\"/></data></report>", error::DataSourceFailed, "table Nowhere"},
        {"<report><data><main query=\"Qry_Nothing\"/></data></report>", error::DataSourceFailed, "stored query Qry_Nothing"},
        {"<report><data><main name=\"X\"><sql>DELETE FROM Invoices</sql></main></data></report>",
         error::DataSourceFailed, "only a SELECT"},
        {"<report><data><main name=\"X\"><sql>SELECT Nope FROM Invoices</sql></main></data></report>",
         error::DataSourceFailed, "SELECT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        // Each case is written under the default name test.rpt, the name that the check below
        // looks for.
        toFile(writeTemplate(c.xml), Csv);
        expectError(c.number, c.inText);
        // Only faults in the template's own form must name the file here; unknown fields and
        // failed data sources are not held to it.
        if (c.number == error::TemplateInvalid || c.number == error::TemplateNotXml)
            EXPECT_TRUE(engine.lastErrorString().contains("test.rpt")) << engine.lastErrorString().toStdString();
    }
}

} // namespace
} // namespace bx::test
