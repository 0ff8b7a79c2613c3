// Speed of the report engine on a generated school. Not run by the tests:
//   QT_QPA_PLATFORM=offscreen build-dir/bench/reportengine/reportengine_bench
// (a) 2,000 one-page invoices (header, address, lines, totals) to a PDF file;
// (b) the first page of their preview ready;
// (c) a 20,000-row CSV export.
#include "reportengine/PreviewWindow.h"
#include "reportengine/ReportEngine.h"

#include "engine/Database.h"
#include "engine/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

using namespace bx::report;

namespace {

// Invoices and receipts are counted by this too, since buildSchool gives each family one of both
// under the family's own id.
constexpr int kFamilies = 2000;
constexpr int kLinesPerInvoice = 10;   // 20,000 invoice lines

// Lays out the tables first, then writes the rows. Ids are written out even into the COUNTER
// columns, so a child row's foreign id can be worked out from the loop counters without reading
// anything back.
void buildSchool(bx::engine::Workspace &workspace, bx::engine::Database &db)
{
    const char *tables[] = {
        "CREATE TABLE Standard_Values (stndrd_id LONG, School_Name TEXT(100), School_Address TEXT(100))",
        "CREATE TABLE Families (Family_id COUNTER CONSTRAINT Family_PK PRIMARY KEY, Family_Name TEXT(50), "
        "Family_Address TEXT(50), Family_Address3 TEXT(50), Family_PostCode TEXT(20))",
        "CREATE TABLE Invoices (Invoice_id COUNTER CONSTRAINT Invoices_PK PRIMARY KEY, Invoice_Family_Id LONG, "
        "Invoice_Date DATETIME, Invoice_Reason TEXT(100))",
        "CREATE TABLE Invoice_Lines (Invoice_Line_id COUNTER CONSTRAINT Invoice_Lines_PK PRIMARY KEY, "
        "Inv_Line_Inv_id LONG, Description TEXT(100), Amount CURRENCY)",
        "CREATE TABLE Receipts (Receipt_id COUNTER CONSTRAINT Receipts_PK PRIMARY KEY, Receipt_Invoice_id LONG, "
        "Receipt_Date DATETIME, Receipt_Amount CURRENCY)",
    };
    for (const char *sql : tables)
        db.execute(QString::fromLatin1(sql), 128);
    // One transaction spans 1 school row and 2,000 x 13 rows for the families, 26,001 inserts in
    // all, so they are committed together at the end.
    workspace.beginTransaction();
    db.execute("INSERT INTO Standard_Values (stndrd_id, School_Name, School_Address) VALUES (1, \"Bursalix School of Music\", \"10 Chapel Street\")", 128);
    int line = 0;
    for (int f = 1; f <= kFamilies; ++f) {
        // QString::arg replaces every %1 at once, so the id also makes the name and the address.
        // Family 95 becomes "Family 95" of "95 High Street", with the post code "AB5 3CD" from 95
        // % 90.
        db.execute(QStringLiteral("INSERT INTO Families (Family_id, Family_Name, Family_Address, Family_Address3, Family_PostCode) "
                                  "VALUES (%1, \"Family %1\", \"%1 High Street\", \"Oldtown\", \"AB%2 3CD\")")
                       .arg(f).arg(f % 90), 128);
        db.execute(QStringLiteral("INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, Invoice_Date, Invoice_Reason) "
                                  "VALUES (%1, %1, #09/02/2024#, \"Invoice for Autumn 2024\")").arg(f), 128);
        for (int l = 0; l < kLinesPerInvoice; ++l)
            db.execute(QStringLiteral("INSERT INTO Invoice_Lines (Invoice_Line_id, Inv_Line_Inv_id, Description, Amount) "
                                      "VALUES (%1, %2, \"Lessons for pupil %3, 12 weeks\", %4)")
                           .arg(++line).arg(f).arg(l + 1).arg(10 + (line % 50) * 1.25), 128);
        // Each invoice is part paid, which gives the balance formula both lists to sum. Invoice 1
        // has lines of 168.75 in total, so 143.75 is left after the 25.
        db.execute(QStringLiteral("INSERT INTO Receipts (Receipt_id, Receipt_Invoice_id, Receipt_Date, Receipt_Amount) "
                                  "VALUES (%1, %1, #09/10/2024#, 25)").arg(f), 128);
    }
    workspace.commitTransaction();
}

// The X in the raw string's delimiter is needed: the expr attributes contain a bracket followed by
// a quote, which would end a plain raw string. The group starts a new page after each invoice, and
// its bands come to 35 + 10 x 5 + 5 + 8 = 98 in height if no description grows.
const char *kInvoices = R"X(<?xml version="1.0"?>
<report title="Invoices">
  <data>
    <main table="Invoices">
      <join table="Families" from="Invoices.Invoice_Family_Id" to="Families.Family_Id"/>
    </main>
    <lookup table="Standard_Values"/>
    <list name="Invoice_Lines" table="Invoice_Lines" from="Invoices.Invoice_Id" to="Invoice_Lines.Inv_Line_Inv_id"/>
    <list name="Receipts" table="Receipts" from="Invoices.Invoice_Id" to="Receipts.Receipt_Invoice_id"/>
  </data>
  <group field="Invoices.Invoice_Id" newPageAfter="true">
    <header><band height="35">
      <field x="0" y="0" w="180" h="8" field="Standard_Values.School_Name" size="16" bold="true"/>
      <field x="0" y="10" w="90" h="5" field="Families.Family_Name"/>
      <field x="0" y="15" w="90" h="5" field="Families.Family_Address"/>
      <field x="0" y="20" w="90" h="5" field="Families.Family_Address3"/>
      <field x="0" y="25" w="90" h="5" field="Families.Family_PostCode"/>
      <text x="110" y="10" w="30" h="5">Invoice</text>
      <field x="140" y="10" w="40" h="5" field="Invoices.Invoice_Id" align="right"/>
      <field x="140" y="15" w="40" h="5" field="Invoices.Invoice_Date" format="dd mmm yyyy" align="right"/>
    </band></header>
  </group>
  <detail>
    <list name="Invoice_Lines"><detail><band height="5">
      <field x="0" y="0" w="140" h="5" field="Invoice_Lines.Description" grow="true"/>
      <field x="140" y="0" w="40" h="5" field="Invoice_Lines.Amount" format="Currency" align="right"/>
    </band></detail></list>
    <list name="Receipts"><detail><band height="5">
      <field x="0" y="0" w="40" h="5" field="Receipts.Receipt_Date" format="dd mmm yyyy"/>
      <field x="140" y="0" w="40" h="5" field="Receipts.Receipt_Amount" format="Currency" align="right"/>
    </band></detail></list>
    <band height="8">
      <line x1="100" y1="1" x2="180" y2="1" width="0.3"/>
      <text x="100" y="2" w="40" h="5" bold="true">Balance due</text>
      <formula x="140" y="2" w="40" h="5" expr="Sum({Invoice_Lines.Amount}) - Sum({Receipts.Receipt_Amount})" format="Currency" align="right" bold="true"/>
    </band>
  </detail>
  <pageFooter><band height="6">
    <formula x="0" y="0" w="90" h="5" expr="PrintDate" format="dd mmm yyyy" size="8"/>
    <formula x="90" y="0" w="90" h="5" expr="'Page ' &amp; ToText(PageNumber)" align="right" size="8"/>
  </band></pageFooter>
</report>
)X";

// Invoice_Lines is the main table here and the invoice and family are joined to it, so the detail
// band comes once per invoice line. There are no groups, headers or footers to add anything to the
// rows.
const char *kLines = R"X(<?xml version="1.0"?>
<report title="Lines">
  <data>
    <main table="Invoice_Lines">
      <join table="Invoices" from="Invoice_Lines.Inv_Line_Inv_id" to="Invoices.Invoice_Id"/>
      <join table="Families" from="Invoices.Invoice_Family_Id" to="Families.Family_Id"/>
    </main>
  </data>
  <detail><band height="5">
    <field x="0" y="0" w="15" h="5" field="Invoice_Lines.Invoice_Line_id"/>
    <field x="15" y="0" w="40" h="5" field="Families.Family_Name"/>
    <field x="55" y="0" w="30" h="5" field="Invoices.Invoice_Date" format="dd mmm yyyy"/>
    <field x="85" y="0" w="70" h="5" field="Invoice_Lines.Description"/>
    <field x="155" y="0" w="25" h="5" field="Invoice_Lines.Amount" format="0.00" align="right"/>
  </band></detail>
</report>
)X";

// The path comes back even when the write failed. The failure is only printed, and main's exit
// code depends on what check() finds after the report runs.
QString writeFile(const QString &path, const char *content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return path;
}

// Reads the error the engine holds from its latest run, so it has to be called after each
// printReport and before the next.
bool check(ReportEngine &engine, const char *what)
{
    if (engine.lastErrorNumber() == 0)
        return true;
    std::fprintf(stderr, "%s failed: %d %s\n", what, engine.lastErrorNumber(), qPrintable(engine.lastErrorString()));
    return false;
}

} // namespace

// The exit code tells whether the three runs went through without an engine error. The targets are
// printed beside the timings and do not affect it.
int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable must be set
    // before that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Deletes the folder with the database and all output when main ends. It is declared before
    // the engine and is therefore destroyed after it.
    QTemporaryDir dir;
    const QString dbPath = dir.filePath("school.mdb");
    auto &workspace = bx::engine::Workspace::defaultWorkspace();
    {
        QElapsedTimer build;
        build.start();
        auto db = workspace.createDatabase(dbPath);
        buildSchool(workspace, *db);
        // Closed before the engine is given the same file.
        db->close();
        std::printf("generated school: %d families, %d invoices, %d invoice lines in %.2f s\n", kFamilies, kFamilies,
                    kFamilies * kLinesPerInvoice, build.elapsed() / 1000.0);
    }
    const QString invoices = writeFile(dir.filePath("invoices.rpt"), kInvoices);
    const QString lines = writeFile(dir.filePath("lines.rpt"), kLines);
    bool ok = true;
    ReportEngine engine;
    // Set once for all three runs; between them only the report file, the destination and the
    // output settings change.
    engine.setDataFiles(0, dbPath);
    engine.setReportFileName(invoices);

    // (a) the invoices to a PDF file, as the print dialog's print-to-file makes it.
    QPrinter &printer = sharedPrinter();
    // The engine is not handed a printer, so format and file name go on the shared one, and they
    // must be there before printReport starts.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("invoices.pdf"));
    engine.setDestination(ToPrinter);
    QElapsedTimer timer;
    timer.start();
    engine.printReport();
    const double pdfSeconds = timer.elapsed() / 1000.0;
    // check() stands first so that it runs, and prints its message, even when an earlier part has
    // failed. With the operands swapped, && would skip it.
    ok = check(engine, "PDF") && ok;
    std::printf("(a) %d invoices to PDF: %.2f s (target < 10 s), %lld KiB\n", kFamilies, pdfSeconds,
                QFileInfo(dir.filePath("invoices.pdf")).size() / 1024);

    // (b) the preview: the run until its window shows the first page.
    engine.setDestination(ToWindow);
    timer.restart();
    engine.printReport();
    // Still inside the timed span: the window's pending events, painting among them, are handled
    // before the clock is read.
    app.processEvents();
    const double previewSeconds = timer.elapsed() / 1000.0;
    ok = check(engine, "preview") && ok;
    // Without a preview window the page count is given as 0, and check() has already printed any
    // engine error.
    const int pages = engine.previewWindow() ? engine.previewWindow()->pageCount() : 0;
    std::printf("(b) preview of %d pages, first page shown: %.3f s (target < 1 s)\n", pages, previewSeconds);
    if (engine.previewWindow())
        engine.previewWindow()->close();

    // (c) every invoice line to CSV.
    engine.setReportFileName(lines);
    engine.setDestination(ToFile);
    engine.setPrintFileType(Csv);
    engine.setPrintFileName(dir.filePath("lines.csv"));
    timer.restart();
    engine.printReport();
    const double csvSeconds = timer.elapsed() / 1000.0;
    ok = check(engine, "CSV") && ok;
    std::printf("(c) %d rows to CSV: %.3f s (target < 2 s), %lld KiB\n", kFamilies * kLinesPerInvoice, csvSeconds,
                QFileInfo(dir.filePath("lines.csv")).size() / 1024);
    // Comes after the last report and before the temporary folder is removed on return.
    workspace.closeAll();
    return ok ? 0 : 1;
}
