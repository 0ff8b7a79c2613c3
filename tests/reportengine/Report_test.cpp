/*
 * Tests whole runs of the report engine on the school database, from the choice of records to the
 * finished pages. Most tests write a small template, run it to a file and compare the text: the
 * Csv type shows which records came through and in what order, TextPages shows the layout with a
 * form feed between pages. The last two send the invoice report to the preview window and to a
 * PDF. The expected values rest on the four invoices of the school file, so a change to its data
 * changes them too.
 */
#include "reportengine/EngineTestSupport.h"
#include "reportengine/PreviewWindow.h"

#include "engine/Workspace.h"

#include <QFile>
#include <QTest>
#include <QPrinter>
#include <QRegularExpression>

using namespace bx::report;

namespace bx::test {
namespace {

// Adds a short way to ask which invoices a pair of selection formulas keeps; the layout tests
// write their own templates.
class Report : public ReportTest
{
protected:
    // The invoice ids the report prints, one detail line each, for the
    // formulas and the template parts before <detail>.
    QString ids(const QString &selection, const QString &groupSelection = {}, const QString &rest = {})
    {
        // Both formulas are set on every call, even when empty, so that one from an earlier case
        // cannot carry over.
        engine.setSelectionFormula(selection);
        engine.setGroupSelectionFormula(groupSelection);
        // The formula Pupil is defined in every template made here, so that a selection can reach
        // a list field through {@Pupil} as well as directly.
        const QString path = writeTemplate(
            simpleTemplate(R"X(<band height="5"><field x="0" y="0" w="20" h="5" field="Invoices.Invoice_Id"/></band>)X",
                           "<formulas><formula name=\"Pupil\">{Invoice_Lines.Inv_Line_Pupil_id}</formula></formulas>" + rest));
        // Each detail line holds just an id, so "1\r\n3\r\n" comes back as "1 3".
        return runToFile(path, Csv).replace("\r\n", " ").trimmed();
    }
};

TEST_F(Report, TheRecordSelectionFormulaChoosesTheRecords)
{
    // 500 terms for the ids 100 to 599, none of which exists, except that the term for 300 asks
    // for 4. Only invoice 4 may come through, found by a term in the middle of the chain.
    QStringList manyTerms;
    for (int i = 100; i < 600; ++i)
        manyTerms << QStringLiteral("{Invoices.Invoice_Id} = %1").arg(i == 300 ? 4 : i);
    // The ids also show that a record is printed once however many of its list rows hold: a
    // repeated invoice would give "1 1 3".
    const struct { QString formula; const char *expected; } cases[] = {
        {"", "1 2 3 4"},
        {"   ", "1 2 3 4"},
        // a date with a time against Date(): the day decides
        {"{Invoices.Invoice_Date} = Date(2024,9,2)", "1 2"},
        {"{invoices.invoice_date} =  Date(2025,1,6) OR {INVOICES.INVOICE_DATE} = Date(2025,1,7)", "3 4"},
        // the builders' shapes: parenthesised OR chains ANDed on
        {"({Invoices.Invoice_Term_id} = 1 OR {Invoices.Invoice_Term_id} = 7) AND {Families.Family_Name} = 'BAKER'", "2"},
        {"(" + manyTerms.join(" OR ") + ")", "4"},
        // a field of a list: a record is kept when one of its rows holds
        {"({Invoice_Lines.Inv_Line_Pupil_id} = 1)", "1 3"},
        {"{Invoice_Lines.Amount} > 100 AND {Invoice_Lines.Inv_Line_Pupil_id} = 1", "1 3"},
        {"{Invoice_Lines.Description} = 'Theory'", "1"},
        {"{@Pupil} = 2", "2"},
        // look-up fields and Null
        {"{Standard_Values.School_Name} = 'Bursalix School of Music' AND {Families.Family_Address3} = 'Oldtown'", "1 3"},
        {"IsNull({Families.Family_Address3})", "2 4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(c.formula).toStdString(), c.expected) << c.formula.left(200).toStdString();
}

TEST_F(Report, TheGroupSelectionFormulaKeepsWholeOutermostGroups)
{
    // The inner group by invoice is there to be ignored. Adams passes 200 only as a family, with
    // 260.50; judged by invoice, 150.50 and 110 would both fail.
    const QString groups = R"X(<group field="Families.Family_Name"/><group field="Invoices.Invoice_Id"/>)X";
    // Adams owes 150.50 + 110, Baker 99.99, O'Neil 80: groups by family, sums over the group
    EXPECT_EQ(ids("", "Sum({Invoice_Lines.Amount}) > 200", groups), "1 3");
    // Judged by the inner group every invoice would count 1 and all four would stay; by family,
    // Adams has two and drops out.
    EXPECT_EQ(ids("", "Count({Invoices.Invoice_Id}) = 1", groups), "2 4");
    // with the record selection applied first
    EXPECT_EQ(ids("{Invoices.Invoice_Id} <> 3", "Sum({Invoice_Lines.Amount}) > 200", groups), "");
    // groups sort by their fields, descending where asked
    EXPECT_EQ(ids("", "", R"X(<group field="Families.Family_Name" order="desc"/><sort field="Invoices.Invoice_Date" order="desc"/>)X"),
              "4 2 3 1");
}

// Stored queries and SELECTs expose their columns under the source's name,
// and under Table.Column where an alias says so.
TEST_F(Report, QueriesAndAliasesExposeTheirColumns)
{
    // The query is asked for in lower case though it was stored as Qry_Family_Totals. Its column
    // Fam can be read as Totals.Fam, which the join uses, and through the alias as
    // Families.Family_Id.
    const QString path = writeTemplate(R"X(<report>
  <data>
    <main name="Totals" query="qry_family_totals">
      <alias field="Families.Family_Id" column="Fam"/>
      <join table="Families" from="Totals.Fam" to="Families.Family_Id"/>
    </main>
    <lookup name="Latest"><sql>SELECT MAX(Invoice_Date) AS Last_Date FROM Invoices</sql></lookup>
  </data>
  <sort field="Totals.Total" order="desc"/>
  <detail><band height="5">
    <field x="0" y="0" w="10" h="5" field="families.family_id"/>
    <field x="10" y="0" w="30" h="5" field="Families.Family_Name"/>
    <field x="40" y="0" w="20" h="5" field="Totals.Total" format="0.00"/>
    <field x="60" y="0" w="30" h="5" field="Latest.Last_Date" format="dd mmm yyyy"/>
  </band></detail>
</report>)X");
    engine.setSelectionFormula("{Families.Family_Id} IN [1, 3]");
    // Family 2 is removed by the selection, and the larger total comes first. In this file type
    // the money is written as 260.5 despite its format 0.00, while the date follows its format,
    // and quotes inside a text are doubled.
    EXPECT_EQ(runToFile(path, Csv).toStdString(),
              "1,\"Adams\",260.5,\"07 Jan 2025\"\r\n3,\"O'Neil \"\"Jr\"\"\",80,\"07 Jan 2025\"\r\n");
}

TEST_F(Report, GroupsSumAndCountAndStartANewPage)
{
    // The same sum stands in the detail, the group footer and the report footer, and takes its
    // range from the place: 150.50 for invoice 1, 260.50 for Adams and 440.49 for the whole
    // report. The joining sign is escaped because the expressions are XML attributes.
    const QString path = writeTemplate(simpleTemplate(
        R"X(<band height="5">
             <field x="10" y="0" w="20" h="5" field="Invoices.Invoice_Id"/>
             <formula x="40" y="0" w="30" h="5" expr="Sum({Invoice_Lines.Amount})" format="0.00"/>
           </band>)X",
        R"X(<pageHeader><band height="5"><formula x="0" y="0" w="60" h="5" expr="'Page ' &amp; ToText(PageNumber)"/></band></pageHeader>
           <group field="Families.Family_Name" newPageAfter="true">
             <header><band height="5"><field x="0" y="0" w="60" h="5" field="Families.Family_Name"/></band></header>
             <footer><band height="5">
               <formula x="0" y="0" w="60" h="5" expr="ToText(Count({Invoices.Invoice_Id})) &amp; ' invoices'"/>
               <formula x="40" y="0" w="30" h="5" expr="Sum({Invoice_Lines.Amount})" format="0.00"/>
             </band></footer>
           </group>
           <reportFooter><band height="5">
             <text x="0" y="0" w="30" h="5">All</text>
             <formula x="40" y="0" w="30" h="5" expr="Sum({Invoice_Lines.Amount})" format="0.00"/>
           </band></reportFooter>)X"));
    // No page is started after the last group, so the report footer shares page 3 with O'Neil. The
    // page number in the header must be that of the page being started.
    EXPECT_EQ(runToFile(path, TextPages).toStdString(),
              "Page 1\r\n"
              "Adams\r\n"
              "    1           150.50\r\n"
              "    3           110.00\r\n"
              "2 invoices      260.50\r\n"
              "\fPage 2\r\n"
              "Baker\r\n"
              "    2           99.99\r\n"
              "1 invoices      99.99\r\n"
              "\fPage 3\r\n"
              "O'Neil \"Jr\"\r\n"
              "    4           80.00\r\n"
              "1 invoices      80.00\r\n"
              "All             440.49\r\n");
    // the data files take the detail lines only
    EXPECT_EQ(runToFile(path, Csv).toStdString(), "1,150.5\r\n3,110\r\n2,99.99\r\n4,80\r\n");
}

TEST_F(Report, SuppressedBandsTakeNoRoomAndSuppressedObjectsAreNotDrawn)
{
    const QString path = writeTemplate(simpleTemplate(
        R"X(<band height="5" suppress="{Invoices.Invoice_Id} = 2">
             <field x="0" y="0" w="20" h="5" field="Invoices.Invoice_Id"/>
             <field x="20" y="0" w="40" h="5" field="Families.Family_Name" suppress="{Families.Family_Name} = 'Adams'"/>
           </band>
           <band height="5" suppress="NOT IsNull({Families.Family_Address3})">
             <text x="0" y="0" w="60" h="5">no town</text>
           </band>)X"));
    // Invoices 1 and 3 lose the name, as they belong to Adams, and the second band, as they have a
    // town. Invoice 2 loses its first band and leaves no blank line, only "no town"; invoice 4
    // keeps everything.
    EXPECT_EQ(runToFile(path, TextPages).toStdString(), "1\r\nno town\r\n3\r\n4       O'Neil \"Jr\"\r\nno town\r\n");
}

TEST_F(Report, LinkedListsDoNotMultiplyEachOther)
{
    // invoice 1 has two lines and two receipts: each shows twice, not four times
    engine.setSelectionFormula("{Invoices.Invoice_Id} = 1 OR {Invoices.Invoice_Id} = 2");
    // The balance shows any doubling. Invoice 1 has lines of 120 and 30.50 and receipts of 50 and
    // 20, which leaves 80.50; with each list repeated for the other it would be 301 less 140, or
    // 161.
    const QString text = runToFile(fixturePath("reportengine/invoice.rpt"), TextPages);
    EXPECT_EQ(text.count("Piano lessons"), 1) << text.toStdString();
    EXPECT_EQ(text.count("Theory"), 1);
    EXPECT_EQ(text.count("Received"), 1) << "invoice 2 has no receipts and no empty list";
    EXPECT_TRUE(text.contains(QRegularExpression("10 Sep 2024 +50\\.00")) || text.contains("10 Sep 2024")) << text.toStdString();
    EXPECT_TRUE(text.contains("Balance due")) << text.toStdString();
    // the detail lines of the lists go to the data files in layout order
    EXPECT_EQ(runToFile(fixturePath("reportengine/invoice.rpt"), TabSeparated).toStdString(),
              "Piano lessons, 12 weeks\t120\r\nTheory\t30.5\r\n2024-09-10\t50\r\n2024-09-20\t20\r\n80.5\r\n"
              "Violin\t99.99\r\n99.99\r\n");
}

TEST_F(Report, AGrowingFieldWrapsAndPushesWhatFollows)
{
    const QString longText = "Piano lessons for the whole of the autumn term including two concerts and an exam fee";
    // The long text is filled in here, for both formulas at once, before simpleTemplate() fills
    // its own places.
    const QString path = writeTemplate(simpleTemplate(
        QStringLiteral(R"X(<band height="5">
             <formula x="0" y="0" w="40" h="5" expr="'%1'" grow="true"/>
             <formula x="100" y="0" w="40" h="5" expr="'fixed ' &amp; '%1'"/>
           </band>
           <band height="5"><text x="0" y="0" w="20" h="5">next</text></band>)X").arg(longText)));
    engine.setSelectionFormula("{Invoices.Invoice_Id} = 1");
    const QStringList lines = runToFile(path, TextPages).split("\r\n", Qt::SkipEmptyParts);
    // Stops the test here when the text did not wrap, as the checks below take a first and a last
    // line for granted.
    ASSERT_GE(lines.size(), 4) << lines.join("|").toStdString();
    EXPECT_EQ(lines.last(), "next");
    EXPECT_TRUE(lines.first().endsWith(" fixed Piano lessons for")) << "a field that does not grow keeps one line";
    QString rejoined;
    // Puts the wrapped text together again to show that no word was lost or repeated. In the text
    // pages x = 20 falls at character 8 and x = 40 at 16, so the fixed field at x = 100 starts at
    // 40; the first 38 characters hold the growing field alone. The last line, "next", is left
    // out.
    for (const QString &line : lines.mid(0, lines.size() - 1))
        rejoined += line.left(38).trimmed() + " ";
    EXPECT_EQ(rejoined.trimmed(), longText) << lines.join("|").toStdString();
}

TEST_F(Report, ABandThatDoesNotFitStartsANewPageBetweenHeaderAndFooter)
{
    // A5: 210 mm less 30 of margins, 10 of header and 10 of footer leave 160 mm: two 70 mm bands a page.
    const QString path = writeTemplate(simpleTemplate(
        R"X(<band height="70"><field x="0" y="0" w="20" h="5" field="Invoices.Invoice_Id"/></band>)X",
        R"X(<page size="A5"/>
            <pageHeader><band height="10"><text x="0" y="0" w="20" h="5">Head</text></band></pageHeader>
            <pageFooter><band height="10"><formula x="0" y="0" w="40" h="5" expr="'Page ' &amp; ToText(PageNumber)"/></band></pageFooter>)X"));
    // The footer comes after the bands on both pages, and no empty third page follows although the
    // second is as full as the first.
    EXPECT_EQ(runToFile(path, TextPages).toStdString(),
              "Head\r\n1\r\n2\r\nPage 1\r\n\fHead\r\n3\r\n4\r\nPage 2\r\n");
}

TEST_F(Report, ABandIsAtLeastAsTallAsItsObjects)
{
    // The bands have no height or one of 1 mm, yet hold texts of 5 mm. Each must still get a line
    // of its own, with the next band starting below it.
    const QString path = writeTemplate(simpleTemplate(
        R"X(<band><text x="0" y="0" w="20" h="5">first</text></band>
            <band height="1"><text x="0" y="0" w="20" h="5">second</text></band>
            <band><text x="0" y="0" w="20" h="5">third</text></band>)X"));
    engine.setSelectionFormula("{Invoices.Invoice_Id} = 1");
    EXPECT_EQ(runToFile(path, TextPages).toStdString(), "first\r\nsecond\r\nthird\r\n");
}

TEST_F(Report, ThePreviewShowsTheRunsPagesInItsWindow)
{
    toFile(fixturePath("reportengine/invoice.rpt"), Csv);
    // Replaces the file destination that toFile() has just set; the school file and the template
    // stay as they are.
    engine.setDestination(ToWindow);
    engine.setWindowTitle("Bursalix Report Screen");
    engine.setWindowLeft(10);
    engine.setWindowTop(10);
    engine.setWindowWidth(600);
    engine.setWindowHeight(400);
    ASSERT_EQ(engine.printReport(), 0) << engine.lastErrorString().toStdString();
    PreviewWindow *window = engine.previewWindow();
    // The window is used through this pointer from here on, so a missing one has to end the test.
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Bursalix Report Screen");
    EXPECT_EQ(window->size(), QSize(600, 400));
    EXPECT_EQ(window->pageCount(), 4) << "one invoice a page";
    // Page numbers count from 1 and are brought into range: 99 becomes the last page, 4, and 0 the
    // first.
    window->showPage(99);
    EXPECT_EQ(window->currentPage(), 4);
    window->showPage(0);
    EXPECT_EQ(window->currentPage(), 1);
    // The keys go on from page 1, where the call above left the window: Page Down leads to 2,
    // Ctrl+End to 4.
    QTest::keyClick(window, Qt::Key_PageDown);
    EXPECT_EQ(window->currentPage(), 2);
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(window->currentPage(), 4);
    // The window holds its own pages: closing the school file changes nothing.
    bx::engine::Workspace::defaultWorkspace().closeAll();
    // Goes to a page other than the current one, so the window has to show something new with the
    // database closed.
    window->showPage(2);
    EXPECT_EQ(window->currentPage(), 2);
    window->close();
}

TEST_F(Report, PrintingToAFileWritesAPdfWithTheCopies)
{
    // This printer is shared beyond the test, so its format and file name have to be put back
    // afterwards. With PDF output to a file no installed printer is needed, and the test is never
    // skipped.
    QPrinter &printer = sharedPrinter();
    const QString pdf = m_dir.file("invoices.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    toFile(fixturePath("reportengine/invoice.rpt"), Csv);
    engine.setDestination(ToPrinter);
    engine.setCopiesToPrinter(2);
    const int result = engine.printReport();
    // Restored before the result is checked: a failing ASSERT leaves the function at once, and
    // later tests would then print into this PDF.
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    ASSERT_EQ(result, 0) << engine.lastErrorString().toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    // The character after "Page" is part of the search, so that the "/Type /Pages" entry of the
    // page tree is not counted. Four invoices on a page each, twice over, make 8.
    EXPECT_EQ(content.count("/Type /Page\n") + content.count("/Type /Page\r") + content.count("/Type /Page "), 8)
        << "four invoices, two copies";
}

} // namespace
} // namespace bx::test
