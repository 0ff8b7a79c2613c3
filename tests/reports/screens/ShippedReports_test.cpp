/*
 * Runs the shipped report list, with its real templates and scripts, against the demo school. The
 * fixture points the shared folders at the shipped data; the tests then choose lines on the
 * reports screen, run them to the preview window and read the texts out of the preview's document.
 * One test checks what each report prints with nothing chosen, one that every criterion fits its
 * template, and one that a chosen course narrows the output. Criteria are put into
 * Selection_Criteria before the screen is opened.
 */
#include "ReportsScreenFixture.h"

#include "reportengine/Document.h"

#include <QDir>
#include <QImage>

using namespace reportstest;

namespace {

// The shipped report list and its scripts, as the first run seeds them.
class ShippedReportsTest : public ReportsScreenTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the values set below replace the ones its set-up leaves in
        // Default_Values.
        ReportsScreenTest::SetUp();
        Default_Values.Report_Format_Dir = QStringLiteral(BX_DATA_DIR "/shipped/repfmts");
        Default_Values.Report_List_File = Default_Values.Report_Format_Dir + "/zrepfmt.lst";
        Default_Values.Script_Dir = QStringLiteral(BX_DATA_DIR "/shipped/scripts");
    }

    // Joins the texts of all pages with line breaks. A phrase is therefore found only if it stands
    // within a single item; one split over two items would not match.
    static QString pageTexts(const bx::report::Document &document)
    {
        QStringList texts;
        for (const bx::report::Page &page : document.pages)
            for (const bx::report::PageItem &item : page.items)
                texts << item.text;
        return texts.join(u'\n');
    }
};

// Every report of the list runs on the demo school and prints what the school
// would look for in it; its pages are written under build/screens/reports.
TEST_F(ShippedReportsTest, EveryReportOfTheListPrintsTheDemoSchool)
{
    // One row per report of the list. The title must match the list line exactly, and the second
    // text must appear somewhere on the printed pages.
    const struct
    {
        const char *title;
        const char *shows;
    } expected[] = {
        {"Term Invoices", "Amelia's Primary Ballet"},
        {"Activity Invoices", "Freya's Grade 3 Ballet Exam"},
        {"Invoices of the Last Run", "Invoice for Ballet Exam Day"},
        {"Outstanding Invoices", "Dunsmere"},
        {"Family Balances", "Corvane"},
        {"Notices Letters to Course Pupils", "Lessons for Amelia Ashcombe"},
        {"Notices Letters to Activity Pupils", "Lessons for Amelia Ashcombe"},
        {"Course Registers (Class Lists)", "Teacher: Miss Nell"},
        {"Activity Timetable", "10:45"},
        {"Results Sheet", "Distinction"},
        {"Course Costs", "Autumn Term 2024"},
        {"Course Pupils Not Yet Invoiced", "Spring Term 2025"},
        {"Activity Pupils Not Yet Invoiced", "Winter Showcase"},
        {"Address List", "3 Lantern Close"},
    };
    const QString pages = bx::test::screensDir() + "/reports";
    QDir(pages).removeRecursively();   // the pages of an earlier list go
    QDir().mkpath(pages);

    frm_Reports &reports = openReports();
    ListBox &list = *reports.listBox("lst_Reports");
    int run = 0;
    for (int line = 1; line < list.count(); ++line) {
        if (list.itemData(line) < 0)
            continue;
        const QString title = list.list(line);
        SCOPED_TRACE(title.toStdString());
        // Chosen by item data, the value that tells the entries apart, not by title.
        ASSERT_TRUE(driver.chooseData(reports, "lst_Reports", list.itemData(line)));
        ASSERT_TRUE(reports.button("cmd_Do")->enabled());
        driver.click(reports, "cmd_Do");
        // Nothing clears the recorded boxes in the loop, so once a report raises one, the later
        // reports fail here as well; the streamed texts tell which message it was.
        EXPECT_EQ(driver.messages().boxes().size(), 0u) << driver.messages().texts().join("\n").toStdString();
        EXPECT_TRUE(status(reports).startsWith("report run successfully of ")) << status(reports).toStdString();
        bx::report::PreviewWindow *preview = reports.engine().previewWindow();
        ASSERT_TRUE(preview);
        const bx::report::Document &document = preview->document();
        ASSERT_GT(document.pages.size(), 0u);

        const auto shown = std::find_if(std::begin(expected), std::end(expected),
                                        [&](const auto &e) { return title == e.title; });
        // A report added to the list without a row in the table above stops the test here.
        ASSERT_NE(shown, std::end(expected)) << "no expectation for this report";
        EXPECT_TRUE(pageTexts(document).contains(shown->shows)) << shown->shows;

        const QString stem = pages + "/" + QString::number(line).rightJustified(2, u'0') + " "
                             + QString(title).replace(u'/', u'-');
        // At most three pages per report are saved; the count from 0 becomes p1 to p3 in the
        // names.
        for (int page = 0; page < int(document.pages.size()) && page < 3; ++page)
            EXPECT_TRUE(bx::report::renderPage(document, page, 60).save(stem + QStringLiteral(" p%1.png").arg(page + 1)));
        preview->close();
        ++run;
    }
    // The counterpart of the lookup in the loop: a row of the table whose report has gone from the
    // list makes the two counts differ.
    EXPECT_EQ(run, int(std::size(expected)));
    EXPECT_EQ(tmpInvoices(), 0);
}

// With something chosen in every list, each report applies every criterion its
// entry names: each must name fields its template has.
TEST_F(ShippedReportsTest, EveryCriterionOfEveryReportNamesFieldsOfItsTemplate)
{
    Selection_Criteria.Sel_Terms.append(1);
    Selection_Criteria.Sel_Courses.append(1);
    Selection_Criteria.Sel_Activities.append(1);
    Selection_Criteria.Sel_Pupils.append(2);
    // Given in UTC, so that the date does not depend on the time zone of the machine running the
    // test.
    Selection_Criteria.Sel_Activity_Dates.append(QDateTime(QDate(2024, 11, 23), QTime(0, 0), Qt::UTC));
    Run_Flags.Store_Changed_Pupils = bx::kTrue16;
    Glob_Add_Changed_Pupil(2);

    frm_Reports &reports = openReports();
    ListBox &list = *reports.listBox("lst_Reports");
    for (int line = 1; line < list.count(); ++line) {
        if (list.itemData(line) < 0)
            continue;
        SCOPED_TRACE(list.list(line).toStdString());
        ASSERT_TRUE(driver.chooseData(reports, "lst_Reports", list.itemData(line)));
        driver.click(reports, "cmd_Do");
        // A criterion naming a field the template lacks would surface as a failed run, with an
        // error box and another status.
        EXPECT_EQ(driver.messages().boxes().size(), 0u) << driver.messages().texts().join("\n").toStdString();
        EXPECT_TRUE(status(reports).startsWith("report run successfully of ")) << status(reports).toStdString();
        // These checks do not end the test, so the loop also gets here after a failed run, when
        // there may be no preview to close.
        if (bx::report::PreviewWindow *preview = reports.engine().previewWindow())
            preview->close();
    }
}

// Term invoices of one course: only the invoices with a line for it; letters: its pupils.
TEST_F(ShippedReportsTest, AChosenCourseNarrowsTheInvoicesAndTheLetters)
{
    Selection_Criteria.Sel_Courses.append(1);   // Baby Ballet: only Oscar's family has a term invoice for it
    frm_Reports &reports = openReports();
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Term Invoices"));
    // The condition from the list entry comes first and the criterion is joined to it with AND, so
    // a chosen course can only narrow the report.
    EXPECT_EQ(reports.engine().selectionFormula(),
              "NOT IsNull({Invoices.Invoice_Term_Id}) AND ({Invoice_Lines.Inv_Line_Course_id} = 1)");
    driver.click(reports, "cmd_Do");
    ASSERT_TRUE(reports.engine().previewWindow());
    const bx::report::Document &document = reports.engine().previewWindow()->document();
    EXPECT_EQ(document.pages.size(), 1u);
    EXPECT_TRUE(pageTexts(document).contains("Oscar's Baby Ballet"));
    EXPECT_TRUE(pageTexts(document).contains("Amelia's Primary Ballet"));   // the whole invoice is printed
    reports.engine().previewWindow()->close();

    // The letters go to the course's pupils.
    ASSERT_TRUE(driver.choose(reports, "lst_Reports", "Notices Letters to Course Pupils"));
    // The same chosen course is compared with another field here: the list entry decides which
    // field a criterion applies to.
    EXPECT_EQ(reports.engine().selectionFormula(), "({Courses.Course_id} = 1)");
    driver.click(reports, "cmd_Do");
    ASSERT_TRUE(reports.engine().previewWindow());
    const bx::report::Document &letters = reports.engine().previewWindow()->document();
    // One page for each of the three pupils named below.
    EXPECT_EQ(letters.pages.size(), 3u);
    for (const char *pupil : {"Oscar Ashcombe", "Hattie Hollisford", "Marnie Kellaway"})
        EXPECT_TRUE(pageTexts(letters).contains(QString("Lessons for ") + pupil)) << pupil;
}

} // namespace
