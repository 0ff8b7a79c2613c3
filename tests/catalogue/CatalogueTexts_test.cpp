/*
 * Pins the stored-query catalogue without opening a database: the number, names and order of its
 * entries, which queries build on others, and the exact wording. The narrower tests point to the
 * entry at fault, while the fingerprint at the end covers every name and text but tells only that
 * something differs. Adding, removing or moving a query therefore means updating the expected
 * order, the counts and the fingerprint together.
 */
#include "database/catalogue/Catalogue.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

using bx::database::StoredQueryText;

namespace {

// The order of creation: a script file or template may name any of them, and a
// query that is the source of another must exist before it.
const char *const kExpectedOrder[] = {
    "Qry_Delete_Lone_Invoices",
    "Qry_Setup_Course_Costs",
    "Qry_Setup_Default_Course_Costs",
    "Qry_Setup_Default_Zero_Course_Costs",
    "Qry_Setup_Alternate_Course_Costs",
    "Qry_Setup_Alternate_Costs_Insert",
    "Qry_Find_Lesson_Data",
    "Qry_Print_Course_Costs",
    "Qry_Setup_Invoice_Terms",
    "Qry_Setup_Invoice_Terms_Temp",
    "Qry_Update_Generation_to_Auto",
    "Qry_Setup_Invoice_Courses",
    "Qry_Select_Amounts_Receipt",
    "Qry_Select_Amounts_Line",
    "Qry_Select_Paid_Invoices",
    "Qry_Select_Unpaid_Invoices",
    "Qry_Select_Invoices_Balance_Zero",
    "Qry_Select_Family_Paid",
    "Qry_Select_Family_Owes",
    "Qry_Find_Family_Paid_and_Owed",
    "Qry_Check_Courses_Invoiced",
    "Qry_Setup_Invoice_ActivityDates",
    "Qry_Setup_Invoice_Activities",
    "Qry_Setup_Invoice_Default_Exam",
    "Qry_Insert_Invoice_Activity_Expenses",
    "Qry_Select_Invoices_Show",
    "Qry_Select_Pupil_Count_Show",
    "Qry_Setup_Invoice_Show_Expenses",
    "Qry_Check_Exams_Invoiced",
    "Qry_Select_Pupil_Courses",
    "Qry_Select_Pupil_Activities",
    "Qry_Insert_Receipt",
    "Qry_Update_Receipt",
    "Qry_Delete_Receipt",
    "Qry_Select_Receipt",
    "Qry_Select_Invoice_Receipts",
    "Qry_Delete_Invoice",
    "Qry_Insert_Invoice",
    "Qry_Select_Inserted_Invoice_Term",
    "Qry_Select_Inserted_Invoice_Date",
    "Qry_Select_Inserted_Invoice_Neither",
    "Qry_Update_Invoice",
    "Qry_Select_Invoice",
    "Qry_Select_Family_Invoices",
    "Qry_Delete_Invoice_Line",
    "Qry_Delete_All_Invoice_Lines",
    "Qry_Insert_Invoice_Line",
    "Qry_Update_Invoice_Line",
    "Qry_Update_Invoice_Line_Null_Course",
    "Qry_Update_Invoice_Line_Null_Activity",
    "Qry_Select_Invoice_Lines_Display",
    "Qry_Select_Invoice_Lines_NP_Display",
    "Qry_Select_Invoice_Line",
    "Qry_Select_Invoice_Amount",
    "Qry_Select_A_Pupil_Name",
    "Qry_Insert_Sys",
    "Qry_Update_Sys",
    "Qry_Select_Sys",
    "Qry_Order_Courses",
    "Qry_Select_Pupil_Details",
    "Qry_Delete_Pupil",
    "Qry_Insert_Pupil",
    "Qry_Insert_Family",
    "Qry_Select_Family_id",
    "Qry_Select_Family_Details",
    "Qry_Select_Pupil_Names",
    "Qry_Select_Pupils",
    "Qry_Select_Pupil_on_Course",
    "Qry_Insert_Pupil_on_Course",
    "Qry_Delete_Pupil_on_Course",
    "Qry_Delete_Pupil_from_Courses",
    "Qry_Delete_All_Pupils_from_Course",
    "Qry_Select_Exam_Dance_Styles",
    "Qry_Select_All_Pupil_doing_Exam",
    "Qry_Select_Course_Pupil_doing_Exam",
    "Qry_Insert_Pupil_doing_Activity",
    "Qry_Delete_Pupil_doing_Exam",
    "Qry_Delete_Pupil_from_Exams",
    "Qry_Delete_All_Pupils_from_Activity",
    "Qry_Select_Exam_Date",
    "Qry_Select_Dates_Of_Exam",
    "Qry_Select_Activity_Dates",
    "Qry_Update_Exam_Results",
    "Qry_Update_Exam_Teachers",
    "Qry_Exam_Results_Formats",
    "Qry_Add_Term",
    "Qry_Update_Term",
    "Qry_Insert_Number_Lessons",
    "Qry_Select_Number_Lessons",
    "Qry_Select_Terms",
    "Qry_Select_Term_Id",
    "Qry_Select_Holidays",
    "Qry_Insert_Holiday",
    "Qry_Delete_Holiday",
};

QString nameOf(const StoredQueryText &q) { return QString::fromUtf8(q.name); }
QString textOf(const StoredQueryText &q) { return QString::fromUtf8(q.text); }

// Finds a query's position by a linear search that ignores letter case, or returns -1. Callers
// have to check for -1 before they use the result as an index.
int indexOf(const QString &name)
{
    const auto all = bx::database::storedQueryCatalogue();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (nameOf(all[i]).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

TEST(CatalogueTexts, HoldsTheNinetyFourQueriesInTheirOrderOfCreation)
{
    const auto all = bx::database::storedQueryCatalogue();
    // The group sizes add up to the whole: 55 + 39 = 94.
    ASSERT_EQ(all.size(), 94u);
    EXPECT_EQ(bx::database::invoicingQueries().size(), 55u);
    EXPECT_EQ(bx::database::recordQueries().size(), 39u);
    // Comparing addresses shows that both groups are views into the one catalogue array and not
    // copies. The record queries start right after the 55 invoicing ones, at index 55, which is
    // Qry_Insert_Sys in the expected order.
    EXPECT_EQ(bx::database::invoicingQueries().data(), all.data());
    EXPECT_EQ(bx::database::recordQueries().data(), all.data() + 55);
    // Has to be fatal: the loop below indexes kExpectedOrder by the catalogue's size and would
    // read past its end if the list were shorter.
    ASSERT_EQ(std::size(kExpectedOrder), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_STREQ(all[i].name, kExpectedOrder[i]) << "at " << i;
}

TEST(CatalogueTexts, NamesAreUniqueAndBeginWithQry)
{
    QSet<QString> seen;
    for (const StoredQueryText &q : bx::database::storedQueryCatalogue()) {
        const QString name = nameOf(q);
        EXPECT_TRUE(name.startsWith(QLatin1String("Qry_"))) << q.name;
        // Names are compared in lower case because indexOf ignores case too; two names differing
        // in case alone would leave the second one out of its reach.
        EXPECT_FALSE(seen.contains(name.toLower())) << q.name;
        seen.insert(name.toLower());
    }
}

TEST(CatalogueTexts, FiftyEightDeclareParameters)
{
    int withParameters = 0;
    // The blank after the keyword is part of the match, so a longer word that merely begins with
    // it does not count. Extra blanks do no harm: Qry_Update_Sys has two after PARAMETERS and is
    // counted.
    for (const StoredQueryText &q : bx::database::storedQueryCatalogue())
        if (textOf(q).trimmed().startsWith(QLatin1String("PARAMETERS "), Qt::CaseInsensitive))
            ++withParameters;
    EXPECT_EQ(withParameters, 58);
}

TEST(CatalogueTexts, EverySourceQueryIsCreatedBeforeItsUser)
{
    // The greedy \w+ takes the whole name, so Qry_Setup_Invoice_Terms_Temp is not mistaken for the
    // shorter Qry_Setup_Invoice_Terms.
    static const QRegularExpression qryName(QStringLiteral("\\bQry_\\w+"));
    const auto all = bx::database::storedQueryCatalogue();
    int sources = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto it = qryName.globalMatch(textOf(all[i]));
        while (it.hasNext()) {
            const QString source = it.next().captured();
            const int at = indexOf(source);
            // An unknown name gives -1, which would pass the order check below, so it needs this
            // check of its own.
            EXPECT_GE(at, 0) << all[i].name << " names an unknown " << qPrintable(source);
            // Strictly less, so a query that names itself fails as well as one that uses a later
            // query.
            EXPECT_LT(at, int(i)) << all[i].name << " is created before its source "
                                  << qPrintable(source);
            ++sources;
        }
    }
    // Guards against an empty pass: if the pattern matched nothing, the loop would check nothing
    // and still succeed.
    EXPECT_GT(sources, 0);
}

// Every blank counts: the texts are kept as the program has always stored them.
TEST(CatalogueTexts, KeepBlanksAndLetterCaseAsWritten)
{
    struct Case { const char *name; const char *text; };
    const Case cases[] = {
        {"Qry_Insert_Sys",
         "PARAMETERS ss_DB_Type byte, ss_Creation_date date, ss_Backup_date date, "
         "ss_Backup_filename text; INSERT INTO sys_tab ( s_db_type , s_creation_date, "
         "s_backup_date, s_backup_filename)  VALUES ( ss_DB_Type , ss_Creation_date, "
         "ss_Backup_date, ss_Backup_filename ); "},
        {"Qry_Update_Sys",
         "PARAMETERS  ss_Backup_date date, ss_Backup_filename text; UPDATE sys_tab SET  "
         "s_backup_date = ss_Backup_date, s_backup_filename = ss_Backup_filename ; "},
        {"Qry_Select_Sys", "SELECT * FROM Sys_tab;"},
        {"Qry_Select_Activity_Dates",
         "SELECT DISTINCT ActT_Date AS Activity_Date,  ActT_Title AS Activity_Title  "
         "FROM Activity_Titles  ORDER BY ActT_Date Desc"},
        {"Qry_Select_Amounts_Line",
         "SELECT Inv_Line_Inv_id, SUM(Amount)AS Owed FROM Invoice_Lines GROUP BY "
         "Inv_Line_Inv_id; "},
        {"Qry_Delete_Pupil_from_Courses",
         "PARAMETERS p_Pupil_id long;DELETE from Register_Courses WHERE pupil_id = "
         "p_pupil_id; "},
    };
    // The samples hold spacing that a tidy-up would remove, such as the missing blank in
    // "SUM(Amount)AS" and the double one after PARAMETERS in Qry_Update_Sys. The comparison is
    // byte for byte, trailing blanks included.
    for (const Case &c : cases) {
        const int at = indexOf(QString::fromUtf8(c.name));
        // Fatal, because an index of -1 must not reach the lookup on the next line.
        ASSERT_GE(at, 0) << c.name;
        EXPECT_STREQ(bx::database::storedQueryCatalogue()[at].text, c.text) << c.name;
    }
}

// Script files and report templates outside the program rely on these texts:
// changing one must be deliberate, and then this fingerprint changes with it.
TEST(CatalogueTexts, AreUnchanged)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const StoredQueryText &q : bx::database::storedQueryCatalogue()) {
        // The line feed after each name and each text marks where it ends. Without it, moving a
        // character from the end of a name to the start of its text would leave the hash the same.
        // The order of the queries counts as well.
        hash.addData(QByteArray(q.name) + '\n');
        hash.addData(QByteArray(q.text) + '\n');
    }
    // toHex writes lower-case digits, so the expected value has to be in lower case too.
    EXPECT_EQ(hash.result().toHex().toStdString(),
              "f7f050f52ada279fb6d8796a5ca82415549811d23526421e3e0785f7390e141e");
}
