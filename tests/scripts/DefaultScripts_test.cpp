// The three default invoicing scripts that the program ships, run on a small
// school whose amounts are worked out by hand in scripts/school.sql.
#include "ScriptsFixture.h"

#include <QDate>

namespace {

QString shippedScript(const char *name)
{
    return QStringLiteral(BX_DATA_DIR "/shipped/scripts/") + QLatin1String(name);
}

// Every row, its fields joined by ":" (money plainly, Null as "Null").
QStringList table(const QString &sql)
{
    QStringList values;
    auto rows = Main_Database->openRecordset(sql, bx::engine::RecordsetType::Snapshot);
    for (; !rows->eof(); rows->moveNext()) {
        QStringList fields;
        for (int i = 0; i < rows->fieldCount(); ++i) {
            const QVariant value = rows->value(i);
            if (value.metaType() == QMetaType::fromType<bx::Currency>())
                fields << value.value<bx::Currency>().toString();
            else if (value.metaType().id() == QMetaType::QDateTime)
                fields << value.toDateTime().date().toString(Qt::ISODate);
            else
                fields << (value.isNull() ? QStringLiteral("Null") : value.toString());
        }
        values << fields.join(QLatin1Char(':'));
    }
    return values;
}

const QString kCosts = QStringLiteral("SELECT Tmp_Course_id, Tmp_Term_id, Tmp_Cost FROM Tmp_CourseCosts "
                                      "ORDER BY Tmp_Course_id, Tmp_Term_id;");
// What a run must leave alone: Brown's older invoice and the two made by hand.
const QString kEarlierInvoices = QStringLiteral(
    "SELECT I.Invoice_id, I.Invoice_Reason, I.Invoice_Generated, L.Description, L.Amount "
    "FROM Invoices I LEFT JOIN Invoice_Lines L ON L.Inv_Line_Inv_id = I.Invoice_id "
    "WHERE I.Invoice_id <= 3 ORDER BY I.Invoice_id;");
// The invoices a run made, with their lines: family, term, activity date, reason, generated flag,
// then per line pupil, course, activity, type, description and amount.
const QString kNewInvoiceLines = QStringLiteral(
    "SELECT I.Invoice_Family_Id, I.Invoice_Term_Id, I.Invoice_Activity_Date, I.Invoice_Reason, I.Invoice_Generated, "
    "L.Inv_Line_Pupil_id, L.Inv_Line_Course_id, L.Inv_Line_Exam_id, L.Inv_Line_Type, L.Description, L.Amount "
    "FROM Invoices I LEFT JOIN Invoice_Lines L ON L.Inv_Line_Inv_id = I.Invoice_id "
    "WHERE I.Invoice_id > 3 ORDER BY I.Invoice_Family_Id, I.Invoice_Reason, L.Inv_Line_Type, L.Description;");

} // namespace

TEST_F(ScriptsTest, TheTermRunCostsTheCoursesAndInvoicesOnlyItsOwnInvoices)
{
    const QStringList earlier = table(kEarlierInvoices);

    EXPECT_EQ(run(shippedScript("CrsCosts.sql")), bx::kTrue16);
    EXPECT_EQ(status, "Course costing finished. Script successfully applied");
    // Ballet 7.50 x 10 (Spring) and x 12 (Autumn); Tap 12 x 45 x 11 / 60; Jazz its alternative costing.
    EXPECT_EQ(table(kCosts), (QStringList{"1:1:75", "1:2:90", "2:1:99", "3:1:120"}));

    EXPECT_EQ(run(shippedScript("InTerms.sql")), bx::kTrue16);
    EXPECT_EQ(status, "Term invoicing finished. Script successfully applied");
    EXPECT_EQ(table(kNewInvoiceLines), (QStringList{
        "1:1:Null:Invoice for Spring 2025:0:2:3:Null:3:Alan's Jazz:120",
        "1:1:Null:Invoice for Spring 2025:0:1:1:Null:3:Amy's Ballet:75",
        "1:1:Null:Invoice for Spring 2025:0:1:2:Null:3:Amy's Tap:99",
        "2:1:Null:Invoice for Spring 2025:0:3:1:Null:3:Ben's Ballet:75",
    })) << "Clark (only on a suppressed course) keeps no invoice; Dixon was not chosen";
    EXPECT_EQ(table(kEarlierInvoices), earlier);
    EXPECT_EQ(count("Invoices WHERE Invoice_Generated = 2"), 0);
    EXPECT_EQ(table("SELECT DISTINCT Invoice_Date FROM Invoices WHERE Invoice_id > 3;"),
              QStringList{QDate::currentDate().toString(Qt::ISODate)});
    EXPECT_TRUE(messages->boxes().empty());
}

TEST_F(ScriptsTest, TheActivityRunChargesPricesRatesExpensesAndShowCosts)
{
    const QStringList earlier = table(kEarlierInvoices);

    EXPECT_EQ(run(shippedScript("InActDts.sql")), bx::kTrue16);
    EXPECT_EQ(status, "Activity invoicing finished. Script successfully applied");
    // The exam: its price 40 and expenses 2.50. The show: no price, so the
    // default exam rate 30 a pupil, and 5 for each of the family's pupils in it.
    EXPECT_EQ(table(kNewInvoiceLines), (QStringList{
        "1:Null:2025-06-14:Invoice for Exam Day:0:1:Null:1:1:Amy's Grade 1 Ballet:40",
        "1:Null:2025-06-14:Invoice for Exam Day:0:1:Null:1:2:Amy's Grade 1 Ballet Expenses:2.5",
        "1:Null:2025-07-05:Invoice for Summer Show:0:2:Null:2:1:Alan's Summer Show:30",
        "1:Null:2025-07-05:Invoice for Summer Show:0:1:Null:2:1:Amy's Summer Show:30",
        "1:Null:2025-07-05:Invoice for Summer Show:0:Null:Null:Null:6:Cost per Pupil Expenses:10",
        "2:Null:2025-07-05:Invoice for Summer Show:0:3:Null:2:1:Ben's Summer Show:30",
        "2:Null:2025-07-05:Invoice for Summer Show:0:Null:Null:Null:6:Cost per Pupil Expenses:5",
    })) << "Brown's hand-made invoice for the show's date gets nothing; Dixon was not chosen";
    EXPECT_EQ(table(kEarlierInvoices), earlier);
    EXPECT_EQ(count("Invoices WHERE Invoice_Generated = 2"), 0);
    EXPECT_TRUE(messages->boxes().empty());
}

TEST_F(ScriptsTest, CourseCostsWithoutADefaultRateAndASecondRun)
{
    execute("UPDATE Standard_Values SET Deflt_Course_Hourly_Rate = Null;");
    // The costs of an earlier, cancelled run are still there.
    execute("INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (1, 1, 1);");
    EXPECT_EQ(run(shippedScript("CrsCosts.sql")), bx::kTrue16);
    EXPECT_EQ(run(shippedScript("CrsCosts.sql")), bx::kTrue16);
    // Tap has neither a price, a rate nor an alternative costing: no cost, for the check to list.
    // Jazz: 0 for every term, then its alternative costing.
    EXPECT_EQ(table(kCosts), (QStringList{"1:1:75", "1:2:90", "3:1:120", "3:2:120"}));
    EXPECT_TRUE(messages->boxes().empty());
}

TEST_F(ScriptsTest, AStaleRunMarkIsNeverChargedAgain)
{
    // An invoice left marked 2 by some earlier run is cleared, not charged.
    execute("UPDATE Invoices SET Invoice_Generated = 2 WHERE Invoice_id = 2;");
    EXPECT_EQ(run(shippedScript("CrsCosts.sql")), bx::kTrue16);
    EXPECT_EQ(run(shippedScript("InTerms.sql")), bx::kTrue16);
    EXPECT_EQ(table("SELECT Invoice_Generated FROM Invoices WHERE Invoice_id = 2;"), QStringList{"0"});
    EXPECT_EQ(count("Invoice_Lines WHERE Inv_Line_Inv_id = 2"), 0);
    EXPECT_EQ(count("Invoices WHERE Invoice_Generated = 2"), 0);
}

TEST_F(ScriptsTest, TheLastRunReportChoosesTheInvoicesOfTheNewestRunOnly)
{
    EXPECT_EQ(run(shippedScript("CrsCosts.sql")), bx::kTrue16);
    EXPECT_EQ(run(shippedScript("InTerms.sql")), bx::kTrue16);
    EXPECT_EQ(run(shippedScript("LastRun.sql")), bx::kTrue16);
    EXPECT_EQ(status, "The invoices of the last run chosen Script successfully applied");
    // The two invoices the run made: not Brown's automatic one of an earlier term, nor the two made by hand.
    EXPECT_EQ(table("SELECT Tmp_Invoice_id FROM Tmp_Invoices ORDER BY 1;"), (QStringList{"4", "5"}));
    EXPECT_TRUE(messages->boxes().empty());
}
