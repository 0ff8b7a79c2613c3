/*
 * Checks how the chosen terms, courses, pupils and dates become the record and group formulas of a
 * report. The choice lives in the globals Selection_Criteria and Run_Flags, which the tests fill
 * through choose and changePupils. The six codes of a list entry then decide which criteria
 * Build_Report_Selection uses, whether they are required, and which columns and which formula they
 * go to. Apply_Invoice_Selection is a separate step that adds the invoices waiting in Tmp_Invoices
 * to a finished formula. The fixture opens a fresh database copy for each test, which also resets
 * the selection.
 */
#include "ReportsFixture.h"

#include "billing/reports/ReportSelection.h"
#include "engine/Database.h"
#include "support/SchoolDatabase.h"

#include <sqlite3.h>

using namespace bx::forms;
using namespace bx::reports;

namespace {

// Midnight in UTC, so the date does not depend on the time zone of the machine.
QDateTime day(int year, int month, int dayOfMonth) { return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0), Qt::UTC); }

// The position of a code names its criterion: terms and courses come first, and pupils, dates and
// changed pupils are at 3, 4 and 5. Code 1 leaves a criterion unused.
Report_List_Entry entryWith(std::array<quint8, 6> codes, const QString &record = {}, const QString &group = {})
{
    Report_List_Entry entry;
    entry.Rpt_File_Name = QStringLiteral("a.rpt");
    entry.Rpt_Record_Selection = record;
    entry.Rpt_Group_Selection = group;
    entry.Rpt_Criteria = codes;
    return entry;
}

class ReportSelectionTest : public ReportsTest
{
protected:
    // Appends to the global selection, so a second call adds to the first. The ids are not looked
    // up, which lets a test choose pupils that are not on file.
    void choose(std::initializer_list<qint32> terms, std::initializer_list<qint32> courses,
                std::initializer_list<qint32> activities, std::initializer_list<qint32> pupils,
                std::initializer_list<QDateTime> dates)
    {
        for (const qint32 id : terms)
            Selection_Criteria.Sel_Terms.append(id);
        for (const qint32 id : courses)
            Selection_Criteria.Sel_Courses.append(id);
        for (const qint32 id : activities)
            Selection_Criteria.Sel_Activities.append(id);
        for (const qint32 id : pupils)
            Selection_Criteria.Sel_Pupils.append(id);
        for (const QDateTime &date : dates)
            Selection_Criteria.Sel_Activity_Dates.append(date);
    }
    void changePupils(std::initializer_list<qint32> pupils)
    {
        // The flag stays on after the call, because Build_Report_Selection accepts changed pupils
        // only while it is set.
        Run_Flags.Store_Changed_Pupils = bx::kTrue16;
        for (const qint32 id : pupils)
            Glob_Add_Changed_Pupil(id);
    }
};

using Builder = quint8 (*)(qint16, QString &);

// Every builder with both column sets, over the selection of 3 and 7 (and for
// the families, pupils 1, 2 and 3 of families 1, 1 and 2).
TEST_F(ReportSelectionTest, EachBuilderNamesItsColumnsExactly)
{
    // Pupils 1 and 2 share family 1, so the family builder has a duplicate to merge and must name
    // that family once.
    choose({3, 7}, {3, 7}, {3, 7}, {1, 2, 3}, {day(2001, 3, 9), day(2001, 11, 12)});
    changePupils({3, 7});
    const struct
    {
        const char *name;
        Builder builder;
        // Expected text for bx::kFalse16, the columns of the master tables.
        const char *master;
        // Expected text for bx::kTrue16, the columns of the invoices and their lines. The
        // comparison is exact, down to the two blanks before Date in the invoice form.
        const char *invoice;
    } cases[] = {
        {"Setup_Terms", Setup_Terms, "({Term_Dates.Term_id} = 3 OR {Term_Dates.Term_id} = 7)",
         "({invoices.invoice_term_id} = 3 OR {invoices.invoice_term_id} = 7)"},
        {"Setup_courses", Setup_courses, "({Courses.Course_id} = 3 OR {Courses.Course_id} = 7)",
         "({Invoice_Lines.Inv_Line_Course_id} = 3 OR {Invoice_Lines.Inv_Line_Course_id} = 7)"},
        {"Setup_exams", Setup_exams, "({exams.exam_id} = 3 OR {exams.exam_id} = 7)",
         "({Invoice_Lines.Inv_Line_Exam_id} = 3 OR {Invoice_Lines.Inv_Line_Exam_id} = 7)"},
        {"Setup_pupils", Setup_pupils,
         "({pupils.pupil_id} = 1 OR {pupils.pupil_id} = 2 OR {pupils.pupil_id} = 3)",
         "({Invoice_Lines.Inv_Line_Pupil_id} = 1 OR {Invoice_Lines.Inv_Line_Pupil_id} = 2 OR "
         "{Invoice_Lines.Inv_Line_Pupil_id} = 3)"},
        {"Setup_Changed_Pupils", Setup_Changed_Pupils, "({pupils.pupil_id} = 3 OR {pupils.pupil_id} = 7)",
         "({Invoice_Lines.Inv_Line_Pupil_id} = 3 OR {Invoice_Lines.Inv_Line_Pupil_id} = 7)"},
        {"Setup_Dates", Setup_Dates,
         "({Exam_Results.Results_Date} = Date(2001,3,9) OR {Exam_Results.Results_Date} = Date(2001,11,12))",
         "({invoices.invoice_Activity_Date} =  Date(2001,3,9) OR {invoices.invoice_Activity_Date} =  Date(2001,11,12))"},
        {"Setup_Pupil_Families", Setup_Pupil_Families, "({families.family_id} = 1 OR {families.family_id} = 2)",
         "({invoices.invoice_family_id} = 1 OR {invoices.invoice_family_id} = 2)"},
        // Pupil 7 is not on file: one family.
        {"Setup_Changed_Families", Setup_Changed_Families, "({families.family_id} = 2)",
         "({invoices.invoice_family_id} = 2)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        EXPECT_EQ(c.builder(bx::kFalse16, text), Criterion_Built);
        EXPECT_EQ(text, c.master);
        // The text still holds the master formula here, so this also shows that a builder replaces
        // its output and does not append to it.
        EXPECT_EQ(c.builder(bx::kTrue16, text), Criterion_Built);
        EXPECT_EQ(text, c.invoice);
    }

    // Clears the changed pupils too, as their builders are expected to find nothing either.
    Glob_Reset_Selection();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with old text to show that a builder empties it even when it has nothing to
        // build.
        QString text = QStringLiteral("left over");
        EXPECT_EQ(c.builder(bx::kFalse16, text), Criterion_None);
        EXPECT_EQ(text, "");
    }
    // A changed pupil who is not on file is passed over without a log line as long as another one
    // yields a family.
    EXPECT_EQ(logLines(), QStringList{});
}

// Chosen pupils that are gone must not widen the report to every family.
TEST_F(ReportSelectionTest, AFamilyCriterionThatFindsNoFamilyMatchesNothing)
{
    choose({}, {}, {}, {40, 41}, {});
    QString text;
    EXPECT_EQ(Setup_Pupil_Families(bx::kFalse16, text), Criterion_Built);
    // Family 0 is a condition that selects nothing. Returning Criterion_None with an empty text
    // would put no restriction on the report at all.
    EXPECT_EQ(text, "({families.family_id} = 0)");
    EXPECT_EQ(Setup_Pupil_Families(bx::kTrue16, text), Criterion_Built);
    EXPECT_EQ(text, "({invoices.invoice_family_id} = 0)");
    // One line for each of the two calls, as every call looks the pupils up again.
    ASSERT_EQ(logLines().size(), 2);
    EXPECT_EQ(logLines().at(0), "fReport    : None of the chosen pupils (40, 41) is on file any more: the report "
                                "selects no family : Setup_Pupil_Families .");
}

TEST_F(ReportSelectionTest, CriteriaFollowTheBaseFormulasInIndexOrder)
{
    // No activity is chosen, so an optional activity criterion adds nothing, not even an empty
    // pair of brackets.
    choose({3, 7}, {5}, {}, {1, 2}, {day(2024, 6, 1)});
    // Parts are joined with AND, and a blank base is dropped, so that no formula starts with a
    // dangling AND. For example, code 18 for the courses with the group base {c.d} = 2 leaves the
    // record formula empty and gives {c.d} = 2 AND ({Courses.Course_id} = 5) for the group. Code 6
    // turns pupils 1 and 2 into their common family 1.
    const struct
    {
        const char *name;
        Report_List_Entry entry;
        const char *record;
        const char *group;
    } cases[] = {
        {"all unused", entryWith({1, 1, 1, 1, 1, 1}, "{a.b} = 1", "{c.d} = 2"), "{a.b} = 1", "{c.d} = 2"},
        {"invoice terms, blank base", entryWith({11, 1, 1, 1, 1, 1}, "  "),
         "({invoices.invoice_term_id} = 3 OR {invoices.invoice_term_id} = 7)", ""},
        {"courses into the group formula", entryWith({1, 18, 1, 1, 1, 1}, "", "{c.d} = 2"), "",
         "{c.d} = 2 AND ({Courses.Course_id} = 5)"},
        {"families of pupils", entryWith({1, 1, 1, 6, 1, 1}), "({families.family_id} = 1)", ""},
        {"pupils", entryWith({1, 1, 1, 2, 1, 1}), "({pupils.pupil_id} = 1 OR {pupils.pupil_id} = 2)", ""},
        {"choose myself", builtInReportEntry(),
         "({Term_Dates.Term_id} = 3 OR {Term_Dates.Term_id} = 7) AND ({Courses.Course_id} = 5) AND "
         "({pupils.pupil_id} = 1 OR {pupils.pupil_id} = 2) AND ({Exam_Results.Results_Date} = Date(2024,6,1))",
         ""},
        {"invoice dates onto a base", entryWith({1, 1, 1, 1, 10, 1}, "{x.y} > 0"),
         "{x.y} > 0 AND ({invoices.invoice_Activity_Date} =  Date(2024,6,1))", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Selection_Formulas formulas;
        EXPECT_TRUE(Build_Report_Selection(c.entry, formulas));
        EXPECT_EQ(formulas.record, c.record);
        EXPECT_EQ(formulas.group, c.group);
    }
}

TEST_F(ReportSelectionTest, AMandatoryCriterionWithNothingChosenStopsThePass)
{
    Selection_Formulas formulas;
    driver.messages().answer(ReplyOk);
    // Nothing is chosen, but only code 3 for the terms is mandatory; the criteria with code 2 are
    // optional. A single answer is scripted, so a second message would fail the test.
    EXPECT_FALSE(Build_Report_Selection(entryWith({3, 2, 2, 2, 2, 2}), formulas));
    EXPECT_EQ(driver.messages().texts(), QStringList{"This report needs a Term."});
    EXPECT_EQ(driver.messages().boxes().at(0).style, MsgOk);
    EXPECT_EQ(driver.messages().boxes().at(0).title, "Bursalix 2.2");
    EXPECT_EQ(Msg_Reply, ReplyOk);

    // The changed pupils count only while they are being collected.
    changePupils({1});
    // The pupil stays in the list and only the flag goes off, which is enough to make the build
    // refuse.
    Run_Flags.Store_Changed_Pupils = bx::kFalse16;
    driver.messages().answer(ReplyOk);
    EXPECT_FALSE(Build_Report_Selection(entryWith({1, 1, 1, 1, 1, 3}), formulas));
    EXPECT_EQ(driver.messages().texts().last(),
              "This report needs a list of Changed Pupils as displayed on the Automated Invoicing Screen.");
    // The label counts the list and ignores the flag, so it still says One although the build has
    // just failed.
    EXPECT_EQ(Criteria_Labels(entryWith({1, 1, 1, 1, 1, 3}))[Criterion_Changed_Pupils].all, "One");

    Run_Flags.Store_Changed_Pupils = bx::kTrue16;
    // With the flag back on the same list serves again, and formulas is reused after the failed
    // pass without a trace of it.
    EXPECT_TRUE(Build_Report_Selection(entryWith({1, 1, 1, 1, 1, 3}), formulas));
    EXPECT_EQ(formulas.record, "({pupils.pupil_id} = 1)");
}

TEST_F(ReportSelectionTest, LabelsSayHowMuchIsChosenAndWhatTheReportRequires)
{
    choose({3}, {5, 6}, {}, {}, {});
    // The codes cover each kind of label: 3 is mandatory, 18 and 2 are optional, 0 is unknown, and
    // 1 hides the criterion.
    const auto labels = Criteria_Labels(entryWith({3, 18, 0, 1, 2, 33}));
    const QStringList all{labels[0].all, labels[1].all, labels[2].all, labels[3].all, labels[4].all, labels[5].all};
    // One chosen id reads One, two read Some, and none reads All, since a criterion without a
    // choice does not restrict the report.
    EXPECT_EQ(all, (QStringList{"One", "Some", "All", "All", "All", "All"}));
    EXPECT_EQ(labels[0].requirement, "Mandatory");
    EXPECT_EQ(labels[1].requirement, "Optional");
    EXPECT_EQ(labels[2].requirement, "Unknown");
    EXPECT_FALSE(labels[3].shown);
    EXPECT_TRUE(labels[4].shown);
    EXPECT_FALSE(labels[5].shown);   // 33 reads as 1
}

TEST_F(ReportSelectionTest, EachRunCarriesTheInvoicesItsScriptLeftAndEmptiesTheTable)
{
    // With an empty table the formula comes back unchanged.
    EXPECT_EQ(Apply_Invoice_Selection("{a.b} = 1"), "{a.b} = 1");

    Main_Database->execute("INSERT INTO Tmp_Invoices (Tmp_Invoice_id) VALUES (12);", 128);
    Main_Database->execute("INSERT INTO Tmp_Invoices (Tmp_Invoice_id) VALUES (15);", 128);
    EXPECT_EQ(Apply_Invoice_Selection("{a.b} = 1"),
              "{a.b} = 1 AND ({Invoices.Invoice_id} = 12 OR {Invoices.Invoice_id} = 15)");
    // Reading and emptying belong together: rows left behind would restrict the next report to the
    // invoices of this one.
    EXPECT_EQ(count("Tmp_Invoices"), 0);

    Main_Database->execute("INSERT INTO Tmp_Invoices (Tmp_Invoice_id) VALUES (15);", 128);
    // Only 15 appears, as 12 went with the run before. The blank formula is dropped, so no AND is
    // added.
    EXPECT_EQ(Apply_Invoice_Selection(" "), "({Invoices.Invoice_id} = 15)");
    // The call above emptied the table again, so this run is unrestricted.
    EXPECT_EQ(Apply_Invoice_Selection("{a.b} = 1"), "{a.b} = 1");
}

// The invoices of the last run are printed even when their table cannot be
// emptied: without them the report would print every invoice of the school.
TEST_F(ReportSelectionTest, InvoicesReadAreKeptWhenTheirTableCannotBeEmptied)
{
    Main_Database->execute("INSERT INTO Tmp_Invoices (Tmp_Invoice_id) VALUES (15);", 128);
    // The trigger aborts each delete, so the rows can still be read but not removed. It is created
    // directly through SQLite, on the same connection the program uses.
    ASSERT_EQ(sqlite3_exec(Main_Database->handle(),
                           "CREATE TRIGGER Keep BEFORE DELETE ON Tmp_Invoices BEGIN SELECT RAISE(ABORT, 'kept'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The failed delete is reported in one box, while the formula still names the invoice.
    driver.messages().answer(ReplyOk);
    EXPECT_EQ(Apply_Invoice_Selection(" "), "({Invoices.Invoice_id} = 15)");
    ASSERT_EQ(driver.messages().boxes().size(), 1u);
    EXPECT_TRUE(driver.messages().texts().at(0).startsWith("Unexpected error reading the invoices chosen for the report"));
}

} // namespace
