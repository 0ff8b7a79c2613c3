/*
 * Tests the queries that prepare invoices in bulk. The choice of terms, courses, pupils and
 * activities sits in Tmp_ tables; one group of queries fills Tmp_CourseCosts, another creates
 * invoices from the choice, and a third adds lines to those invoices. The order matters: lines
 * attach to invoices that exist already, and course lines also need the costs. Setup lists
 * therefore mix SQL statements with names of stored queries, run from first to last, and each test
 * builds longer lists from shorter ones.
 */
#include "CatalogueFixture.h"

#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/sql/Values.h"

using namespace bx::test;

namespace {

// Row 1 of Standard_Values holds the rates the queries read; row 2 must be ignored.
QString rates(const char *courseRate, const char *examRate, const char *showCost)
{
    // The rates are passed as text and put into the statement unquoted, so "Null" can stand for an
    // empty rate as well as "0" for none.
    return QStringLiteral("INSERT INTO Standard_Values (stndrd_id, Deflt_Course_Hourly_Rate, "
                          "Deflt_Exam_Hourly_Rate, Show_Cost_per_Pupil) VALUES (1, %1, %2, %3)")
        .arg(QLatin1String(courseRate), QLatin1String(examRate), QLatin1String(showCost));
}
// A query that also read this row would show it: 99 would give costs where the rate in row 1 is 0,
// or add further rows.
const QString kOtherRates = QStringLiteral("INSERT INTO Standard_Values (stndrd_id, Deflt_Course_Hourly_Rate, "
                                           "Deflt_Exam_Hourly_Rate, Show_Cost_per_Pupil) VALUES (2, 99, 99, 99)");

// The first list is taken by value, so appending leaves the caller's list unchanged and it can
// start several cases. Its statements stay ahead of the new ones, which may depend on them.
QStringList with(QStringList first, const QStringList &then)
{
    first += then;
    return first;
}

const char *kCosts = "SELECT Tmp_Course_id, Tmp_Term_id, Tmp_Cost FROM Tmp_CourseCosts ORDER BY Tmp_Course_id, Tmp_Term_id";
// Invoice_Date is left out because the setup queries use the current time;
// AutomaticInvoicesAreDatedNow checks it. Term invoices have no activity date, so among them the
// family decides the order.
const char *kInvoices = "SELECT Invoice_Family_Id, Invoice_Term_Id, Invoice_Activity_Date, Invoice_Reason, "
                        "Invoice_Notes, Invoice_Generated FROM Invoices ORDER BY Invoice_Activity_Date, Invoice_Family_Id";
// Shows the family in place of the invoice's id, so the expected rows do not depend on the order
// in which invoices were numbered.
const char *kLines = "SELECT I.Invoice_Family_Id, L.Inv_Line_Pupil_id, L.Inv_Line_Course_id, L.Inv_Line_Exam_id, "
                     "L.Inv_Line_Type, L.Description, L.Amount FROM Invoice_Lines L, Invoices I "
                     "WHERE L.Inv_Line_Inv_id = I.Invoice_id "
                     "ORDER BY I.Invoice_Family_Id, L.Inv_Line_Pupil_id, L.Inv_Line_Type";

} // namespace

using CourseCostQueries = SchoolDatabase;
using TermInvoiceQueries = SchoolDatabase;
using ActivityInvoiceQueries = SchoolDatabase;

// Ballet has a lesson price (5 on Mondays: 10 lessons in spring, 12 in
// summer); Jazz (Tuesdays, 45 minutes, 11 lessons in spring, none in summer)
// and Drama (Mondays, 60 minutes) have none; Jazz's alternative cost is "40",
// Drama's "ask"; Tap is suppressed and Modern cancelled.
TEST_F(CourseCostQueries, CostsComeFromThePriceTheRateOrTheAlternativeCost)
{
    const QStringList noRate = {rates("0", "0", "0"), kOtherRates};
    // At a rate of 8, Jazz costs 8 x 45 x 11 / 60 = 66 in spring, and Drama 8 x 60 x 10 / 60 = 80
    // in spring and 96 with the 12 lessons of summer.
    const QStringList rate8 = {rates("8", "0", "0"), kOtherRates};
    // Zero costs do not depend on lessons: Jazz gets one for summer too, where the default rate
    // gave it no row. They are placeholders that an alternative cost overwrites: Jazz's "40"
    // replaces both, Drama's "ask" is not a number and leaves 0. Modern is given "70" and a zero
    // row by hand to show that a cancelled course is passed over. The insert variant writes only
    // terms in Tmp_Terms, so 2|2|40 alone; if that course and term already have a row it fails
    // with 3022 and the zeros remain.
    runActions({
        {"lesson price times lessons, live courses only, every term", "Qry_Setup_Course_Costs", {}, rate8, 2,
         kCosts, {"1|1|50", "1|2|60"}},
        {"default rate times minutes times lessons / 60 for courses without a price",
         "Qry_Setup_Default_Course_Costs", {}, rate8, 3, kCosts, {"2|1|66", "5|1|80", "5|2|96"}},
        {"no default rate, no default cost", "Qry_Setup_Default_Course_Costs", {}, noRate, 0, kCosts, {}},
        {"an empty default rate neither", "Qry_Setup_Default_Course_Costs", {}, {rates("Null", "0", "0")}, 0,
         kCosts, {}},
        {"zero for courses with an alternative cost, no price and no rate, every term",
         "Qry_Setup_Default_Zero_Course_Costs", {}, noRate, 4, kCosts, {"2|1|0", "2|2|0", "5|1|0", "5|2|0"}},
        {"no zero costs while there is a default rate", "Qry_Setup_Default_Zero_Course_Costs", {}, rate8, 0,
         kCosts, {}},
        {"numeric alternative costs replace the zeros of live courses", "Qry_Setup_Alternate_Course_Costs", {},
         with(noRate, {"Qry_Setup_Default_Zero_Course_Costs",
                       R"(UPDATE Courses SET Course_Type = "70" WHERE Course_id = 4)",
                       "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (4, 1, 0)"}),
         2, kCosts, {"2|1|40", "2|2|40", "4|1|0", "5|1|0", "5|2|0"}},
        {"alternative costs inserted for the chosen terms only", "Qry_Setup_Alternate_Costs_Insert", {},
         with(noRate, {"INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (2)"}), 1, kCosts, {"2|2|40"}},
        {"a course and term that have a cost already are refused", "Qry_Setup_Alternate_Costs_Insert", {},
         with(noRate, {"INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (2)", "Qry_Setup_Default_Zero_Course_Costs"}),
         0, kCosts, {"2|1|0", "2|2|0", "5|1|0", "5|2|0"}, 3022},
    });

    // Unlike the cost queries, these two include suppressed Tap (3); only cancelled Modern (4) is
    // absent. Jazz has no summer row because it has no lessons then. Day numbers are 2 for Monday
    // and 3 for Tuesday. The second query must return the same seven rows, with Null where
    // Tmp_CourseCosts has no entry: only Ballet's costs were set up, although a default rate
    // exists.
    runSelects({
        {"lesson counts of every course not cancelled on its weekday", "Qry_Find_Lesson_Data", {}, {},
         {"Term_Id", "Course_id", "Day_Number", "First_Date", "Last_Date", "Hols_Str", "Num_Lessons"},
         {"Term_Id", "Course_id", "Day_Number", "Num_Lessons"},
         {"1|1|2|10", "2|1|2|12", "1|2|3|11", "1|3|2|10", "2|3|2|12", "1|5|2|10", "2|5|2|12"}, false},
        {"with the cost where the work table has one", "Qry_Print_Course_Costs", {},
         {rates("8", "0", "0"), "Qry_Setup_Course_Costs"},
         {"Term_Id", "Course_id", "Day_Number", "First_Date", "Last_Date", "Hols_Str", "Num_Lessons", "Tmp_Cost"},
         {"Term_Id", "Course_id", "Tmp_Cost"},
         {"1|1|50", "2|1|60", "1|2|~", "1|3|~", "2|3|~", "1|5|~", "2|5|~"}, false},
    });
}

// The spring term is chosen with Amy (Adams), Dora (Clark, only on a
// cancelled course) and Eve (Dunn, on no course).
TEST_F(TermInvoiceQueries, OneInvoiceAFamilyAndTheLinesOfItsPupilsCourses)
{
    // Eve is pupil 5 of family 4 because the school starts with four pupils and three families;
    // her family must be inserted before her. She gets no invoice, while Dora's cancelled course
    // is still enough for one.
    const QStringList chosen = {
        R"(INSERT INTO Families (Family_Name, Family_Address) VALUES ("Dunn", "4 Elm Row"))",
        R"(INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES ("Eve", "Dunn", 4))",
        "INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (1)",
        "INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 1)",
        "INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (4, 3)",
        "INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (5, 4)",
    };
    // Ballet, Jazz and Modern chosen; costs for spring (and one for summer).
    const QStringList costs = with(chosen, {
        "INSERT INTO Tmp_Courses (Tmp_Course_id) VALUES (1)",
        "INSERT INTO Tmp_Courses (Tmp_Course_id) VALUES (2)",
        "INSERT INTO Tmp_Courses (Tmp_Course_id) VALUES (4)",
        "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (1, 1, 50)",
        "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (2, 1, 66)",
        "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (3, 1, 40)",
        "INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (1, 2, 60)",
    });
    // The last column is Invoice_Generated: 0 for a finished automatic invoice, 2 while a run is
    // in progress. An invoice with 1 must be left alone by Qry_Update_Generation_to_Auto.
    const QStringList termInvoices = {"1|1|~|Invoice for Spring 2024|~|0", "3|1|~|Invoice for Spring 2024|~|0"};

    // Course lines follow the family's invoice, not the choice of pupils. Amy's Ballet takes the
    // spring cost 50, not the summer 60, since the invoice is for term 1. Tap has a cost but is
    // not chosen; Modern is chosen but has no cost, so Clark's invoice gets no line and is the one
    // deleted as lone. In that case the Deposit invoice is inserted first to get id 1, which the
    // receipt refers to; the receipt alone keeps it.
    runActions({
        {"families of chosen pupils on a register, for each chosen term", "Qry_Setup_Invoice_Terms", {}, chosen,
         2, kInvoices, termInvoices},
        {"a second run is refused whole", "Qry_Setup_Invoice_Terms", {},
         with(chosen, {"Qry_Setup_Invoice_Terms"}), 0, kInvoices, termInvoices, 3022},
        {"the same invoices marked as a run in progress", "Qry_Setup_Invoice_Terms_Temp", {}, chosen, 2,
         kInvoices, {"1|1|~|Invoice for Spring 2024|~|2", "3|1|~|Invoice for Spring 2024|~|2"}},
        {"a run's invoices made automatic, others left", "Qry_Update_Generation_to_Auto", {},
         with(chosen, {"Qry_Setup_Invoice_Terms_Temp",
                       R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (2, #02/01/2024#, "Costume", 1))"}),
         2, "SELECT Invoice_Family_Id, Invoice_Reason, Invoice_Generated FROM Invoices ORDER BY Invoice_Family_Id",
         {"1|Invoice for Spring 2024|0", "2|Costume|1", "3|Invoice for Spring 2024|0"}},
        // Ben is not chosen but is charged on his family's invoice; his Tap is
        // not a chosen course; Cara's family has no invoice.
        {"a line for each pupil of the family on a chosen course with a cost for the term",
         "Qry_Setup_Invoice_Courses", {}, with(costs, {"Qry_Setup_Invoice_Terms"}), 2, kLines,
         {"1|1|1|~|3|Amy's Ballet|50", "1|2|2|~|3|Ben's Jazz|66"}},
        {"invoices without lines or receipts deleted", "Qry_Delete_Lone_Invoices", {},
         with(costs, {R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (2, #02/01/2024#, "Deposit", 1))",
                      R"(INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Date, Receipt_Amount) VALUES (1, #02/02/2024#, 10))",
                      "Qry_Setup_Invoice_Terms", "Qry_Setup_Invoice_Courses"}),
         1, "SELECT Invoice_Family_Id, Invoice_Reason FROM Invoices ORDER BY Invoice_Family_Id",
         {"1|Invoice for Spring 2024", "2|Deposit"}},
    });
}

TEST_F(TermInvoiceQueries, AutomaticInvoicesAreDatedNow)
{
    execAll({"INSERT INTO Tmp_Terms (Tmp_Term_id) VALUES (1)",
             "INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 1)",
             "Qry_Setup_Invoice_Terms"});
    // The window is taken after the queries ran, so it reaches two minutes back as well as
    // forward. It has to use local time, as the stored dates do.
    const QDateTime before = bx::localNow().addSecs(-120);
    const QDateTime after = bx::localNow().addSecs(120);
    auto invoices = db().openRecordset(QStringLiteral("SELECT Invoice_Date FROM Invoices"),
                                       bx::engine::RecordsetType::Snapshot);
    // Stops the test if no invoice was written, as there would be no row to read the date from.
    ASSERT_FALSE(invoices->eof());
    const QDateTime dated = invoices->value(QStringLiteral("Invoice_Date")).toDateTime();
    EXPECT_TRUE(dated > before && dated < after) << dated.toString(Qt::ISODate).toStdString();
}

// All four pupils are chosen. On 10 March Amy and Ben (Adams) sit the exam
// (price 20, expenses 5) and Cara (Brown) the competition (no price, expenses
// 3); on 20 July all three are in the show; 1 June, Dora's exam, has no title.
TEST_F(ActivityInvoiceQueries, OneInvoiceAFamilyAndDateAndTheLinesOfItsEntries)
{
    const QStringList pupils = {
        "INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (1, 1)",
        "INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (2, 1)",
        "INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (3, 2)",
        "INSERT INTO Tmp_Pupils (Tmp_Pupil_id, Tmp_Family_id) VALUES (4, 3)",
    };
    // Dates between # signs are month first, so this is 10 March. A choice is an activity on a
    // date: activity 1 is chosen again below for 1 June.
    const QString exam = QStringLiteral("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (1, #03/10/2024#)");
    const QString competition = QStringLiteral("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (4, #03/10/2024#)");
    const QString show = QStringLiteral("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (2, #07/20/2024#)");
    const QString untitled = QStringLiteral("INSERT INTO Tmp_Activities (Tmp_Activity_id, Tmp_Date) VALUES (1, #06/01/2024#)");
    const QStringList marchInvoices = with(pupils, {exam, competition, "Qry_Setup_Invoice_ActivityDates"});
    // Two activities are chosen for 10 March, yet a family gets one invoice for the date. The
    // reason comes from the date's title, so Cara's competition is billed under "Spring Exams"
    // too.
    const QStringList activityInvoices = {
        "1|~|2024-03-10|Invoice for Spring Exams|~|0", "2|~|2024-03-10|Invoice for Spring Exams|~|0",
        "1|~|2024-07-20|Invoice for Summer Show Night|~|0", "2|~|2024-07-20|Invoice for Summer Show Night|~|0"};
    // A hand-made invoice of Clark's (no pupil in the show) on the show's date.
    const QStringList showInvoices = with(pupils, {
        show, R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Activity_Date, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (3, #07/20/2024#, #07/01/2024#, "Extra", 1))",
        "Qry_Setup_Invoice_ActivityDates"});

    // Without a price the competition still gets a line of 0 from the first line query, even with
    // a default rate of 12. The default query adds a line of its own and skips the priced exam.
    // Expenses are separate lines of type 2; the show has none and adds nothing. Show cost is one
    // line of type 6 for the whole family, without a pupil: Adams has two in the show, 2 x 7.5 =
    // 15, and Brown one, 7.5. Clark's hand-made invoice gets no line, having no pupil to multiply
    // by.
    runActions({
        {"families of chosen pupils in chosen activities on titled dates", "Qry_Setup_Invoice_ActivityDates", {},
         with(pupils, {exam, competition, show, untitled}), 4, kInvoices, activityInvoices},
        {"a second run is refused whole", "Qry_Setup_Invoice_ActivityDates", {},
         with(pupils, {exam, competition, show, untitled, "Qry_Setup_Invoice_ActivityDates"}), 0, kInvoices,
         activityInvoices, 3022},
        {"the activity's price for each entry", "Qry_Setup_Invoice_Activities", {},
         with(marchInvoices, {rates("0", "12", "0")}), 3, kLines,
         {"1|1|~|1|1|Amy's Grade 1 Ballet|20", "1|2|~|1|1|Ben's Grade 1 Ballet|20",
          "2|3|~|4|1|Cara's Jazz Festival|0"}},
        {"the default exam rate for an activity without a price", "Qry_Setup_Invoice_Default_Exam", {},
         with(marchInvoices, {rates("0", "12", "0"), kOtherRates}), 1, kLines,
         {"2|3|~|4|1|Cara's Jazz Festival|12"}},
        {"nothing without a default exam rate", "Qry_Setup_Invoice_Default_Exam", {},
         with(marchInvoices, {rates("0", "0", "0"), kOtherRates}), 0, kLines, {}},
        {"nor with an empty one", "Qry_Setup_Invoice_Default_Exam", {},
         with(marchInvoices, {rates("0", "Null", "0")}), 0, kLines, {}},
        {"expenses lines for activities with expenses only", "Qry_Insert_Invoice_Activity_Expenses", {},
         with(pupils, {exam, competition, show, "Qry_Setup_Invoice_ActivityDates"}), 3, kLines,
         {"1|1|~|1|2|Amy's Grade 1 Ballet Expenses|5", "1|2|~|1|2|Ben's Grade 1 Ballet Expenses|5",
          "2|3|~|4|2|Cara's Jazz Festival Expenses|3"}},
        {"the show's cost per pupil times the family's pupils in it", "Qry_Setup_Invoice_Show_Expenses", {},
         with(showInvoices, {rates("0", "0", "7.5"), kOtherRates}), 2, kLines,
         {"1|~|~|~|6|Cost per Pupil Expenses|15", "2|~|~|~|6|Cost per Pupil Expenses|7.5"}},
    });

    // Clark's invoice is listed here although it gets no show line, so this list alone does not
    // say who is charged. The last query supplies the pupils to count: two rows for family 1, one
    // for family 2. It needs no setup, so it covers the shows' entries whether or not they are
    // chosen in Tmp_Activities.
    runSelects({
        {"every invoice on a chosen show's date, whatever its family", "Qry_Select_Invoices_Show", {},
         with(showInvoices, {rates("0", "0", "7.5"), kOtherRates}),
         {"Show_Cost_per_Pupil", "invoice_id", "Invoice_Family_id", "Invoice_Activity_Date"},
         {"Show_Cost_per_Pupil", "Invoice_Family_id", "Invoice_Activity_Date"},
         {"7.5|1|2024-07-20", "7.5|2|2024-07-20", "7.5|3|2024-07-20"}, false},
        {"none while the show cost is 0", "Qry_Select_Invoices_Show", {}, with(showInvoices, {rates("0", "0", "0")}),
         {}, {"invoice_id"}, {}},
        {"none while it is empty", "Qry_Select_Invoices_Show", {}, with(showInvoices, {rates("0", "0", "Null")}),
         {}, {"invoice_id"}, {}},
        {"each date, family and pupil of the shows' entries", "Qry_Select_Pupil_Count_Show", {}, {},
         {"Results_Date", "Family_id", "Pupil_id"}, {},
         {"2024-07-20|1|1", "2024-07-20|1|2", "2024-07-20|2|3"}, false},
    });
}
