/*
 * Runs the catalogue's queries on invoices, invoice lines and receipts against a small seeded
 * school and compares the rows they return or leave behind. Cases are tables of data handed to
 * runSelects() and runActions(): a label, the query's name, its parameters, statements to run
 * beforehand and the expected outcome. A row is written as its values joined by "|", with "~" for
 * Null. Cases do not build on each other: a first added line has id 9 in several of them, so
 * expected ids count from the seed's six invoices, eight lines and four receipts.
 */
#include "CatalogueFixture.h"

using namespace bx::test;

namespace {

const QVariant kExamDay = day(2024, 3, 10);

// Sorted by id so that the expected rows can be listed in a fixed order; an added receipt, number
// 5, comes last.
const char *kReceipts = "SELECT Receipt_id, Receipt_Invoice_id, Receipt_Date, Receipt_Amount, Receipt_Method, "
                        "Receipt_Notes FROM Receipts ORDER BY Receipt_id";
// The order of these columns is the order of the values in the expected rows, which differs from
// the order of the parameters in the cases below.
const char *kInvoice = "SELECT Invoice_Family_Id, Invoice_Term_Id, Invoice_Activity_Date, Invoice_Date, "
                       "Invoice_Reason, Invoice_Notes, Invoice_Generated FROM Invoices WHERE Invoice_id = %1";
const char *kLine = "SELECT Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Exam_id, "
                    "Inv_Line_Type, Description, Amount FROM Invoice_Lines WHERE Invoice_Line_id = %1";
const char *kLineIds = "SELECT Invoice_Line_id FROM Invoice_Lines ORDER BY Invoice_Line_id";

// Fills the %1 of kInvoice or kLine. Callers pass on c_str() of the returned temporary, which
// lives until the end of the whole runActions() statement. A pointer kept in a case list declared
// beforehand would outlive its string.
std::string at(const char *statement, int id) { return QString::fromUtf8(statement).arg(id).toStdString(); }

} // namespace

// The invoices, lines and receipts of seedInvoices() on top of the school.
class InvoiceQueries : public SchoolDatabase
{
protected:
    // The school must be there first, because the seeded invoices and lines refer to its families,
    // terms, pupils, courses and activities.
    void SetUp() override
    {
        SchoolDatabase::SetUp();
        seedInvoices();
    }
};

using PaidAndOwedQueries = InvoiceQueries;

// The fifth item of a case lists the query's columns and the sixth a choice of them to compare.
// Where the sixth is empty, the expected rows follow the fifth; where the fifth is empty, only the
// chosen columns are named, as for an invoice's receipts. Statements in the fourth item add the
// row that makes a case telling: a second Costume invoice gets id 7 and must come before 3, and
// Amy's photos at 4 must come before her exam at 20.
TEST_F(InvoiceQueries, SelectsReadWhatTheyDescribe)
{
    runSelects({
        {"a pupil's courses by title", "Qry_Select_Pupil_Courses", {{"par_Pupil_Id", 2}}, {},
         {"Course_Title", "Course_id"}, {}, {"Jazz|2", "Tap|3"}},
        {"a pupil's activities on a date", "Qry_Select_Pupil_Activities",
         {{"par_Pupil_Id", 1}, {"par_DAte", kExamDay}}, {}, {"Activity_Title", "Activity_id", "Activity_Date"}, {},
         {"Grade 1 Ballet|1|2024-03-10"}},
        {"a pupil's name", "Qry_Select_A_Pupil_Name", {{"par_Pupil_Id", 3}}, {}, {"DisplayName"}, {},
         {"Cara Brown Brook"}},
        {"one receipt", "Qry_Select_Receipt", {{"par_Receipt_Id", 2}}, {},
         {"Receipt_id", "Receipt_Invoice_id", "Receipt_Date", "Receipt_Amount", "Receipt_Method", "Receipt_Notes"},
         {}, {"2|1|2024-02-01|16|Cheque|~"}},
        {"an invoice's receipts", "Qry_Select_Invoice_Receipts", {{"par_Invoice_Id", 1}}, {}, {},
         {"Receipt_id", "Receipt_Amount"}, {"1|100", "2|16"}, false},
        {"the invoice of a family, term, date and reason", "Qry_Select_Inserted_Invoice_Term",
         {{"par_Invoice_Family_Id", 1}, {"par_Invoice_Term_Id", 1}, {"par_Invoice_Date", day(2024, 1, 10)},
          {"par_Invoice_Reason", "Invoice for Spring 2024"}},
         {}, {"Invoice_id"}, {}, {"1"}},
        {"the invoice of a family, activity date, date and reason", "Qry_Select_Inserted_Invoice_Date",
         {{"par_Invoice_Family_Id", 1}, {"par_Invoice_Activity_Date", kExamDay},
          {"par_Invoice_Date", day(2024, 3, 1)}, {"par_Invoice_Reason", "Invoice for Spring Exams"}},
         {}, {"Invoice_id"}, {}, {"2"}},
        // Nothing keeps such invoices unique: the one just added must come first.
        {"the newest invoice of a family, date and reason", "Qry_Select_Inserted_Invoice_Neither",
         {{"par_Invoice_Family_Id", 2}, {"par_Invoice_Date", day(2024, 2, 1)}, {"par_Invoice_Reason", "Costume"}},
         {R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (2, #02/01/2024#, "Costume", 1))"},
         {"Invoice_id"}, {}, {"7", "3"}},
        {"one invoice", "Qry_Select_Invoice", {{"par_Invoice_Id", 2}}, {},
         {"Invoice_id", "Invoice_Family_Id", "Invoice_Term_Id", "Invoice_Date", "Invoice_Activity_Date",
          "Invoice_Reason", "Invoice_Notes", "Invoice_Generated"},
         {}, {"2|1|~|2024-03-01|2024-03-10|Invoice for Spring Exams|~|0"}},
        {"a family's invoices, latest first", "Qry_Select_Family_Invoices", {{"par_Family_Id", 1}}, {}, {},
         {"Invoice_id", "Invoice_Date", "Invoice_Reason", "Invoice_Activity_Date"},
         {"2|2024-03-01|Invoice for Spring Exams|2024-03-10", "1|2024-01-10|Invoice for Spring 2024|~"}},
        // Between them the two lists show each of the invoice's lines once.
        {"an invoice's lines with a pupil", "Qry_Select_Invoice_Lines_Display", {{"par_Invoice_Id", 2}},
         {R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Type, Description, Amount) VALUES (2, 1, 0, "Amy's photos", 4))"},
         {"Pupil_Name", "Description", "Amount", "Line_id"}, {},
         {"Amy|Amy's photos|4|9", "Amy|Amy's Grade 1 Ballet|20|3", "Ben|Ben's Grade 1 Ballet Expenses|5|4"}},
        {"an invoice's lines without a pupil, by amount", "Qry_Select_Invoice_Lines_NP_Display",
         {{"par_Invoice_Id", 2}},
         {R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Type, Description, Amount) VALUES (2, 0, "Programme", 2.5))"},
         {"Description", "Amount", "Line_id"}, {}, {"Programme|2.5|9", "Cost per Pupil Expenses|7.5|5"}},
        {"one line", "Qry_Select_Invoice_Line", {{"par_Line_Id", 3}}, {},
         {"Invoice_Line_id", "Inv_Line_Inv_id", "Inv_Line_Pupil_id", "Inv_Line_Course_id", "Inv_Line_Exam_id",
          "Inv_Line_Type", "Description", "Amount"},
         {}, {"3|2|1|~|1|1|Amy's Grade 1 Ballet|20"}},
        {"an invoice's total", "Qry_Select_Invoice_Amount", {{"par_Invoice_Id", 1}}, {}, {"total"}, {}, {"116"}},
        {"an invoice without lines has one empty total", "Qry_Select_Invoice_Amount", {{"par_Invoice_Id", 4}}, {},
         {"total"}, {}, {"~"}},
        // Register rows of live courses, one row for each line of the pupil and course.
        {"courses invoiced", "Qry_Check_Courses_Invoiced", {},
         {R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Type, Description, Amount) VALUES (3, 2, 2, 3, "Ben's Jazz", 66))"},
         {"Pupil_id", "Course_id", "Invoice_Line_id"}, {}, {"1|1|1", "2|2|2", "2|2|9", "3|1|~"}, false},
        {"activities invoiced", "Qry_Check_Exams_Invoiced", {},
         {R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Exam_id, Inv_Line_Type, Description, Amount) VALUES (2, 1, 1, 2, "Amy's Grade 1 Ballet Expenses", 5))"},
         {"Results_Pupil_id", "Results_Exam_id", "Results_id", "Invoice_Line_id"}, {},
         {"1|1|1|3", "1|1|1|9", "2|1|2|4", "3|4|3|~", "1|2|4|~", "2|2|5|~", "3|2|6|~", "3|3|7|~", "4|1|8|~"},
         false},
    });
}

TEST_F(InvoiceQueries, ActionsChangeWhatTheyDescribe)
{
    // One set of values serves the insert and both updates, so the added receipt 5 and the changed
    // receipt 1 must end with the same date, amount, method and notes.
    const Params receipt = {{"p_Invoice_id", 1}, {"p_Amount", 90.5}, {"p_Method", "Card"},
                            {"p_date", day(2024, 1, 21)}, {"p_Notes", "corrected"}};
    Params receiptElsewhere = receipt;
    // Index 0 is p_Invoice_id, as listed above. The lists for updates get p_Receipt_Id in front,
    // which would shift it, so the invoice is changed before that.
    receiptElsewhere[0].value = 2;
    Params receiptChange = receipt;
    receiptChange.insert(receiptChange.begin(), Param{"p_Receipt_Id", 1});
    Params receiptMove = receiptElsewhere;
    // Receipt 1 belongs to invoice 1 but is sent with invoice 2. The update must match no row,
    // raise no error and leave the four receipts as they were.
    receiptMove.insert(receiptMove.begin(), Param{"p_Receipt_Id", 1});

    // Term is Null and the activity date is set, the reverse of a term invoice; both must arrive
    // in their own columns of invoice 7.
    const Params newInvoice = {
        {"par_Invoice_Family_Id", 2}, {"par_Invoice_Term_Id", QVariant()},
        {"par_Invoice_Activity_Date", day(2024, 7, 20)}, {"par_Invoice_Date", day(2024, 7, 1)},
        {"par_Invoice_Reason", "Invoice for Summer Show Night"}, {"par_Invoice_Generated", 1},
        {"par_Invoice_Notes", "by hand"}};
    // Family, term and reason are those of invoice 1, while the date is 1 February instead of 10
    // January. The expected error 3022 shows that another date does not let a second invoice
    // through.
    const Params repeatedInvoice = {
        {"par_Invoice_Family_Id", 1}, {"par_Invoice_Term_Id", 1}, {"par_Invoice_Activity_Date", QVariant()},
        {"par_Invoice_Date", day(2024, 2, 1)}, {"par_Invoice_Reason", "Invoice for Spring 2024"},
        {"par_Invoice_Generated", 1}, {"par_Invoice_Notes", QVariant()}};
    // The family moves from 2 to 3 and the term becomes 2, so the update is seen to write the
    // links as well as the texts.
    const Params changedInvoice = {
        {"par_Invoice_Id", 3}, {"par_Invoice_Family_Id", 3}, {"par_Invoice_Date", day(2024, 2, 2)},
        {"par_Invoice_Activity_Date", QVariant()}, {"par_Invoice_Term_Id", 2}, {"par_Invoice_Reason", "Costumes"},
        {"par_Invoice_Generated", 1}, {"par_Invoice_Notes", "changed"}};
    const Params newLine = {{"par_Invoice_Id", 3}, {"par_Pupil_Id", 3}, {"par_Course_Id", 1},
                            {"par_Activity_Id", QVariant()}, {"par_Type", 3}, {"par_Amount", 45.5},
                            {"par_Description", "Cara's Ballet"}};
    // The amount 12.3456 must come back with all four decimals, so a query that rounded to pennies
    // would fail.
    const Params changedLine = {{"par_Line_Id", 6}, {"par_Invoice_Id", 3}, {"par_Pupil_Id", 3},
                                {"par_Course_Id", QVariant()}, {"par_Activity_Id", 4}, {"par_Type", 1},
                                {"par_Amount", 12.3456}, {"par_Description", "Cara's Jazz Festival"}};

    runActions({
        {"receipt added", "Qry_Insert_Receipt", receipt, {}, 1, kReceipts,
         {"1|1|2024-01-20|100|Cash|~", "2|1|2024-02-01|16|Cheque|~", "3|2|2024-03-05|32.5|Card|~",
          "4|6|2024-02-10|150|Cash|~", "5|1|2024-01-21|90.5|Card|corrected"}},
        {"receipt changed", "Qry_Update_Receipt", receiptChange, {}, 1, kReceipts,
         {"1|1|2024-01-21|90.5|Card|corrected", "2|1|2024-02-01|16|Cheque|~", "3|2|2024-03-05|32.5|Card|~",
          "4|6|2024-02-10|150|Cash|~"}},
        {"a receipt never moves to another invoice", "Qry_Update_Receipt", receiptMove, {}, 0, kReceipts,
         {"1|1|2024-01-20|100|Cash|~", "2|1|2024-02-01|16|Cheque|~", "3|2|2024-03-05|32.5|Card|~",
          "4|6|2024-02-10|150|Cash|~"}},
        {"receipt deleted", "Qry_Delete_Receipt", {{"par_Receipt_Id", 2}}, {}, 1, "SELECT Receipt_id FROM Receipts ORDER BY Receipt_id",
         {"1", "3", "4"}},
        {"invoice deleted", "Qry_Delete_Invoice", {{"par_Invoice_Id", 4}}, {}, 1,
         "SELECT Invoice_id FROM Invoices ORDER BY Invoice_id", {"1", "2", "3", "5", "6"}},
        {"an invoice with lines is kept", "Qry_Delete_Invoice", {{"par_Invoice_Id", 1}}, {}, 0,
         "SELECT Count(*) FROM Invoices", {"6"}, 3200},
        {"invoice added from seven values", "Qry_Insert_Invoice", newInvoice, {}, 1, at(kInvoice, 7).c_str(),
         {"2|~|2024-07-20|2024-07-01|Invoice for Summer Show Night|by hand|1"}},
        {"a family's term and reason are invoiced once", "Qry_Insert_Invoice", repeatedInvoice, {}, 0,
         "SELECT Count(*) FROM Invoices", {"6"}, 3022},
        {"invoice changed", "Qry_Update_Invoice", changedInvoice, {}, 1, at(kInvoice, 3).c_str(),
         {"3|2|~|2024-02-02|Costumes|changed|1"}},
        {"line deleted", "Qry_Delete_Invoice_Line", {{"par_Line_Id", 1}, {"par_Invoice_Id", 1}}, {}, 1, kLineIds,
         {"2", "3", "4", "5", "6", "7", "8"}},
        {"a line of another invoice is not deleted", "Qry_Delete_Invoice_Line",
         {{"par_Line_Id", 1}, {"par_Invoice_Id", 2}}, {}, 0, kLineIds,
         {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"an invoice's lines all deleted", "Qry_Delete_All_Invoice_Lines", {{"par_Invoice_Id", 2}}, {}, 3,
         kLineIds, {"1", "2", "6", "7", "8"}},
        {"line added from seven values", "Qry_Insert_Invoice_Line", newLine, {}, 1, at(kLine, 9).c_str(),
         {"3|3|1|~|3|Cara's Ballet|45.5"}},
        {"line changed", "Qry_Update_Invoice_Line", changedLine, {}, 1, at(kLine, 6).c_str(),
         {"3|3|~|4|1|Cara's Jazz Festival|12.3456"}},
        {"lines of a deleted course kept as type 7", "Qry_Update_Invoice_Line_Null_Course", {{"par_Course_Id", 1}},
         {}, 1, at(kLine, 1).c_str(), {"1|1|~|~|7|Amy's Ballet|50"}},
        {"lines of a deleted activity kept as type 7", "Qry_Update_Invoice_Line_Null_Activity",
         {{"p_Activity_Id", 1}}, {}, 2,
         "SELECT Invoice_Line_id, Inv_Line_Exam_id, Inv_Line_Type, Description, Amount FROM Invoice_Lines "
         "WHERE Inv_Line_Inv_id = 2 ORDER BY Invoice_Line_id",
         {"3|~|7|Amy's Grade 1 Ballet|20", "4|~|7|Ben's Grade 1 Ballet Expenses|5", "5|~|6|Cost per Pupil Expenses|7.5"}},
    });
}

// Invoices 1 and 2 (Adams) are paid to the penny; 3 (Brown) has no receipt;
// Clark's 5 (100, nothing received) and 6 (50, 150 received) balance out.
TEST_F(PaidAndOwedQueries, SumsOfLinesAndReceipts)
{
    // Invoice 2 owes 20 + 5 + 7.5 = 32.5, so Adams comes to 116 + 32.5 = 148.5 on both sides. The
    // wrong sums noted below arise because invoice 1 has two lines and two receipts and invoice 2
    // three lines and one receipt: 2 x 116 + 3 x 32.5 = 329.5 paid, 2 x 116 + 32.5 = 264.5 owed.
    // Each side must therefore be summed before they are joined. Without receipts Paid is Null,
    // not 0, as Brown's row shows, and invoice 4 is in none of the lists by invoice.
    runSelects({
        {"receipts per invoice", "Qry_Select_Amounts_Receipt", {}, {}, {"Receipt_Invoice_id", "Paid"}, {},
         {"1|116", "2|32.5", "6|150"}, false},
        {"lines per invoice", "Qry_Select_Amounts_Line", {}, {}, {"Inv_Line_Inv_id", "Owed"}, {},
         {"1|116", "2|32.5", "3|12.25", "5|100", "6|50"}, false},
        {"invoices whose receipts add up to their lines", "Qry_Select_Paid_Invoices", {}, {}, {"Invoice_id"}, {},
         {"1", "2"}, false},
        {"invoices without receipts or with other sums", "Qry_Select_Unpaid_Invoices", {}, {},
         {"Invoice_id", "Owed", "Paid"}, {}, {"3|12.25|~", "5|100|~", "6|50|150"}, false},
        {"families whose unpaid invoices balance out", "Qry_Select_Invoices_Balance_Zero", {}, {},
         {"Family_id", "SumOwed", "SumPaid"}, {}, {"3|150|150"}, false},
        {"a family's receipts", "Qry_Select_Family_Paid", {{"par_Family_Id", 1}}, {},
         {"Invoice_Family_id", "Paid"}, {}, {"1|148.5"}},
        {"no row for a family without receipts", "Qry_Select_Family_Paid", {{"par_Family_Id", 2}}, {}, {}, {}, {}},
        {"a family's lines", "Qry_Select_Family_Owes", {{"par_Family_Id", 3}}, {}, {"Invoice_Family_id", "Owes"},
         {}, {"3|150"}},
        {"no row for a family without lines", "Qry_Select_Family_Owes", {{"par_Family_Id", 4}}, {}, {}, {}, {}},
        // Summed over invoice x line x receipt this gave Adams 329.5 paid and
        // 264.5 owed, and Brown no row at all.
        {"a family's true totals", "Qry_Find_Family_Paid_and_Owed", {{"par_Family_Id", 1}}, {},
         {"Family_id", "Paid", "Owed"}, {}, {"1|148.5|148.5"}},
        {"invoices without receipts count", "Qry_Find_Family_Paid_and_Owed", {{"par_Family_Id", 2}}, {},
         {"Family_id", "Paid", "Owed"}, {}, {"2|~|12.25"}},
        {"invoices without lines count nothing", "Qry_Find_Family_Paid_and_Owed", {{"par_Family_Id", 3}}, {},
         {"Family_id", "Paid", "Owed"}, {}, {"3|150|150"}},
        {"no row for a family without invoices", "Qry_Find_Family_Paid_and_Owed", {{"par_Family_Id", 4}}, {},
         {"Family_id", "Paid", "Owed"}, {}, {}},
    });
}

// An invoice with lines and no receipts is neither paid nor part of a balance.
TEST_F(PaidAndOwedQueries, AnInvoiceWithoutReceiptsIsNotPaid)
{
    // Run outside the cases so that both see it. Clark's invoices 5 and 6 still owe 150 together
    // but now have nothing received, so the balance row 3|150|150 of the test above must vanish.
    exec(QStringLiteral("DELETE * FROM Receipts WHERE Receipt_Invoice_id = 6"));
    runSelects({
        {"not paid", "Qry_Select_Paid_Invoices", {}, {}, {"Invoice_id"}, {}, {"1", "2"}, false},
        {"not settled", "Qry_Select_Invoices_Balance_Zero", {}, {}, {"Family_id", "SumOwed", "SumPaid"}, {}, {}},
    });
}
