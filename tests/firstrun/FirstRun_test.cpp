// The office's first run, as the office works it: a fresh application folder
// seeded from the shipped data, the demo school opened, and then a term and an
// activity invoiced and their invoices printed, all through the screens.
#include "startup/StartupTestSupport.h"
#include "support/TestSupport.h"

#include "activities/terms/TermDates.h"
#include "billing/invoicing/AutoInvoice.h"
#include "billing/invoicing/ReportParams.h"
#include "billing/reports/screen/ReportsScreen.h"
#include "support/SchoolDatabase.h"
#include "reportengine/ReportEngine.h"
#include "shell/startup/MainMenu.h"
#include "shell/startup/Startup.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

using namespace bx::forms;

namespace {

class FirstRunTest : public bx::test::StartupTest
{
protected:
    // The first run answered Yes and its default database taken: the demo
    // school is open on the main menu.
    frm_Main_Menu &startFirstRun()
    {
        driver.messages().answer(ReplyYes);
        driver.messages().answer(ReplyOk);
        Start_Up();
        EXPECT_EQ(newBoxes().size(), 2);
        frm_Main_Menu *menu = Screens::find<frm_Main_Menu>();
        EXPECT_NE(menu, nullptr);
        EXPECT_EQ(Database_Path, appFolder + QStringLiteral("/database/Demo.mdb"));
        return *menu;
    }

    // The texts of the message boxes shown since the last call.
    QStringList newBoxes()
    {
        const QStringList texts = driver.messages().texts().mid(m_boxesSeen);
        m_boxesSeen = driver.messages().texts().size();
        return texts;
    }
    qsizetype m_boxesSeen = 0;

    // The row of a grid whose cell shows the text, or -1.
    int rowOf(Screen &screen, const QString &grid, int column, const QString &text)
    {
        const int rows = screen.dataGrid(grid)->rowCount();
        for (int row = 0; row < rows; ++row) {
            if (driver.cellText(screen, grid, row, column) == text)
                return row;
        }
        ADD_FAILURE() << qPrintable(grid) << " has no row showing " << qPrintable(text);
        return -1;
    }

    static int count(const QString &fromWhere) { return bx::test::firstValue("SELECT Count(*) FROM " + fromWhere + ";").toInt(); }

    // Chooses the criteria on the selection screen that the invoicing screen opens.
    template <class Choose>
    void chooseCriteria(frm_Auto_Invoice &invoicing, Choose choose)
    {
        driver.click(invoicing, "mnu_Criteria");
        frm_Report_Params *criteria = Screens::find<frm_Report_Params>();
        ASSERT_NE(criteria, nullptr);
        choose(*criteria);
        driver.grab(*criteria, bx::test::screensDir() + "/firstrun");
        driver.click(*criteria, "cmd_Go");
        ASSERT_TRUE(invoicing.isVisible());
    }

    // Runs the report list's entry to a PDF file, as "Print to file" in the
    // printer options would, and returns the number of its pages.
    int printToPdf(frm_Main_Menu &menu, const QString &entry, const QString &pdf)
    {
        driver.click(menu, "cmd_Reports");
        frm_Reports *reports = Screens::find<frm_Reports>();
        EXPECT_NE(reports, nullptr);
        if (!reports)
            return -1;
        EXPECT_TRUE(driver.choose(*reports, "lst_Reports", entry));
        driver.click(*reports, "opt_Printer");
        bx::report::sharedPrinter().setOutputFormat(QPrinter::PdfFormat);
        bx::report::sharedPrinter().setOutputFileName(pdf);
        driver.click(*reports, "cmd_Do");
        EXPECT_EQ(newBoxes(), QStringList());
        EXPECT_TRUE(reports->textBox("txt_Status")->text().startsWith("report run successfully of "))
            << qPrintable(reports->textBox("txt_Status")->text());
        driver.grab(*reports, bx::test::screensDir() + "/firstrun");
        driver.click(*reports, "mnu_Exit");
        EXPECT_TRUE(menu.isVisible());
        return pdfPages(pdf);
    }

    // The pages of a PDF file, counted by its page objects, each written as a
    // PNG beside the screens when pdftoppm is there to do it.
    static int pdfPages(const QString &pdf)
    {
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray data = file.readAll();
        const int pages = data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page>")
                          + data.count("/Type /Page/");
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (!pdftoppm.isEmpty()) {
            const QString stem = bx::test::screensDir() + "/firstrun/" + QFileInfo(pdf).completeBaseName();
            QProcess::execute(pdftoppm, {"-png", "-r", "60", pdf, stem});
        }
        return pages;
    }
};

} // namespace

TEST_F(FirstRunTest, ANewTermIsInvoicedAndItsInvoicesPrintedOnePagePerFamily)
{
    frm_Main_Menu &menu = startFirstRun();
    QDir().mkpath(bx::test::screensDir() + "/firstrun");
    driver.grab(menu, bx::test::screensDir() + "/firstrun");

    // The summer term set up on "Term &Dates": the end that the start proposes is typed over.
    driver.click(menu, "cmd_Dates");
    frm_Dates *dates = Screens::find<frm_Dates>();
    ASSERT_NE(dates, nullptr);
    driver.click(*dates, "cmd_Add");
    driver.type(*dates, "txt_Start_Date", "21 Apr 2025");
    driver.leave(*dates, "txt_Start_Date");
    driver.type(*dates, "txt_End_Date", "18 Jul 2025");
    driver.leave(*dates, "txt_End_Date");
    driver.type(*dates, "txt_Term_Name", "Summer Term 2025");
    driver.messages().answer(ReplyOk);
    driver.click(*dates, "cmd_Save");
    EXPECT_EQ(newBoxes(), QStringList({"Saved successfully"}));
    driver.grab(*dates, bx::test::screensDir() + "/firstrun");
    driver.click(*dates, "mnu_Exit");
    EXPECT_TRUE(menu.isVisible());
    const int summer = bx::test::firstValue("SELECT Term_Id FROM Term_Dates WHERE Term_Name = \"Summer Term 2025\" "
                                            "AND Term_Start = #04/21/2025# AND Term_End = #07/18/2025#;")
                           .toInt();
    ASSERT_GT(summer, 0);
    const QString ofSummer = QStringLiteral(" = %1").arg(summer);

    // A pupil goes on one more course.
    const int lyricalPupils = count("Register_Courses R INNER JOIN Courses C ON R.Course_id = C.Course_id "
                                    "WHERE C.Course_Title = \"Lyrical\"");
    driver.whenModal([&](Screen &reg) {
        driver.selectRow(reg, "dbg_Course", rowOf(reg, "dbg_Course", 0, "Lyrical"));
        driver.selectRow(reg, "dbg_Pupil", rowOf(reg, "dbg_Pupil", 0, "Jasper Fennick Fennick"));
        driver.click(reg, "cmd_Add");
        EXPECT_EQ(reg.textBox("txt_Status")->text(), "Pupils successfully added to Course Register");
        EXPECT_EQ(reg.textBox("txt_Num_Records")->text(), QString::number(lyricalPupils + 1));
        driver.grab(reg, bx::test::screensDir() + "/firstrun");
        driver.click(reg, "mnu_Exit");
    });
    driver.click(menu, "cmd_Reg_Course");
    EXPECT_TRUE(menu.isVisible());
    const QStringList families = bx::test::firstColumn(
        "SELECT DISTINCT P.Pupil_Family_Id FROM Register_Courses R INNER JOIN Pupils P ON R.Pupil_id = P.Pupil_id;");
    const int registrations = count("Register_Courses");

    // The summer term invoiced: its criteria chosen first.
    driver.click(menu, "cmd_Auto_Invoice");
    frm_Auto_Invoice *invoicing = Screens::find<frm_Auto_Invoice>();
    ASSERT_NE(invoicing, nullptr);
    chooseCriteria(*invoicing, [&](Screen &criteria) {
        driver.click(criteria, "opt_Specific_Terms");
        driver.selectRow(criteria, "dbg_Term", rowOf(criteria, "dbg_Term", 0, "Summer Term 2025"));
    });
    driver.click(*invoicing, "cmd_Insert_Term");
    EXPECT_EQ(newBoxes(), QStringList());
    EXPECT_EQ(invoicing->textBox("txt_Status")->text(), "Term invoicing finished. Script successfully applied");
    driver.grab(*invoicing, bx::test::screensDir() + "/firstrun");
    driver.click(*invoicing, "mnu_Exit");
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(count("Invoices WHERE Invoice_Term_Id" + ofSummer), families.size());
    EXPECT_EQ(count("Invoice_Lines L INNER JOIN Invoices I ON L.Inv_Line_Inv_id = I.Invoice_id "
                    "WHERE L.Inv_Line_Type = 3 AND I.Invoice_Term_Id" + ofSummer),
              registrations);
    EXPECT_EQ(count("Invoice_Lines L INNER JOIN Invoices I ON L.Inv_Line_Inv_id = I.Invoice_id "
                    "WHERE L.Description = \"Jasper's Lyrical\" AND I.Invoice_Term_Id" + ofSummer),
              1);

    // Printed: one page for each family invoiced.
    EXPECT_EQ(printToPdf(menu, "Term Invoices", scratch.file("term-invoices.pdf")), families.size());
}

TEST_F(FirstRunTest, AnActivityDateIsInvoicedAndItsInvoicesPrintedOnePagePerFamily)
{
    frm_Main_Menu &menu = startFirstRun();
    QDir().mkpath(bx::test::screensDir() + "/firstrun");

    // A new activity date, and two pupils of two families on an activity that day.
    driver.whenModal([&](Screen &reg) {
        const int newRow = reg.dataGrid("DBG_Dates")->rowCount();
        driver.editCell(reg, "DBG_Dates", newRow, 0, "14-Jun-25");
        driver.editCell(reg, "DBG_Dates", newRow, 1, "Summer Festival");
        driver.selectRow(reg, "DBG_Dates", 0);
        EXPECT_EQ(newBoxes(), QStringList());
        driver.selectRow(reg, "DBG_Dates", rowOf(reg, "DBG_Dates", 1, "Summer Festival"));
        driver.selectRow(reg, "dbg_Exam", rowOf(reg, "dbg_Exam", 0, "Vale Festival of Tap"));
        driver.selectRow(reg, "dbg_Pupil", rowOf(reg, "dbg_Pupil", 0, "Oscar Ashcombe Ashcombe"));
        driver.selectRow(reg, "dbg_Pupil", rowOf(reg, "dbg_Pupil", 0, "Jasper Fennick Fennick"), Qt::ControlModifier);
        driver.click(reg, "cmd_Add");
        EXPECT_EQ(newBoxes(), QStringList());
        EXPECT_EQ(reg.textBox("txt_Num_Records")->text(), "2");
        driver.grab(reg, bx::test::screensDir() + "/firstrun");
        driver.click(reg, "mnu_Exit");
    });
    driver.click(menu, "cmd_Exam_Register");
    EXPECT_TRUE(menu.isVisible());
    const QString onTheDay = "Exam_Results WHERE Results_Date = #06/14/2025#";
    ASSERT_EQ(count(onTheDay), 2);

    // That date invoiced.
    driver.click(menu, "cmd_Auto_Invoice");
    frm_Auto_Invoice *invoicing = Screens::find<frm_Auto_Invoice>();
    ASSERT_NE(invoicing, nullptr);
    chooseCriteria(*invoicing, [&](Screen &criteria) {
        driver.click(criteria, "opt_Specific_Exams");
        driver.selectRow(criteria, "dbg_Activity_Dates", rowOf(criteria, "dbg_Activity_Dates", 1, "Summer Festival"));
    });
    driver.click(*invoicing, "cmd_Insert_Activities");
    EXPECT_EQ(newBoxes(), QStringList());
    EXPECT_EQ(invoicing->textBox("txt_Status")->text(), "Activity invoicing finished. Script successfully applied");
    driver.grab(*invoicing, bx::test::screensDir() + "/firstrun");
    driver.click(*invoicing, "mnu_Exit");
    EXPECT_TRUE(menu.isVisible());
    const QString invoicesOfTheDay = "Invoices WHERE Invoice_Activity_Date = #06/14/2025#";
    EXPECT_EQ(count(invoicesOfTheDay), 2);
    EXPECT_EQ(bx::test::firstColumn("SELECT L.Description & \" \" & Format(L.Amount, \"0.00\") FROM Invoice_Lines L "
                                    "INNER JOIN Invoices I ON L.Inv_Line_Inv_id = I.Invoice_id "
                                    "WHERE I.Invoice_Activity_Date = #06/14/2025# ORDER BY 1;"),
              QStringList({"Jasper's Vale Festival of Tap 15.00", "Jasper's Vale Festival of Tap Expenses 2.50",
                           "Oscar's Vale Festival of Tap 15.00", "Oscar's Vale Festival of Tap Expenses 2.50"}));

    // Printed, for the date chosen: one page for each family invoiced.
    EXPECT_EQ(printToPdf(menu, "Activity Invoices", scratch.file("activity-invoices.pdf")), 2);
}
