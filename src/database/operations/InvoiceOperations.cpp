// Invoice counts, the bulk invoice deletions and the work tables. Lines and
// receipts name their invoice, so every deletion removes receipts first, then
// lines, then the invoices; a bulk deletion removes all it chose or nothing.

#include "database/operations/DataOperations.h"
#include "database/operations/OperationSupport.h"

#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"

#include <QList>
#include <optional>

using namespace bx::dataops;
using bx::kFalse16;
using bx::kTrue16;
using bx::engine::ScopedTransaction;
using bx::showBox;

namespace {

// Builds ids into SQL text: QString::number writes plain digits with no locale grouping, so an id
// such as 12000 stays one number inside the statement.
QString number(qint64 value) { return QString::number(value); }

// The listed invoices are deleted by statements of at most this many ids, so
// that any number of them stays within what one statement may hold.
constexpr int kIdsPerStatement = 500;

// A count read forward only; -1 after a failure, reported under message.
qint32 invoiceCount(const QString &sql, const QString &message, const QString &noRowWhere)
{
    // Both ways of failing end in -1, so a caller must test for a negative result before using it
    // as a count; 0 is a real answer. A statement that yields no row raises nothing, so it is
    // reported without a pending error, while an exception passes its details on through
    // pendingError.
    try {
        const std::optional<qint32> count = readCount(sql);
        if (!count) {
            Report_Error(300000, message, bx::forms::MsgStop, kModule, noRowWhere);
            return -1;
        }
        return *count;
    } catch (const std::exception &error) {
        Report_Error(0, message, bx::forms::MsgStop, kModule, QString(), pendingError(error));
        return -1;
    }
}

// The paid and the settled deletion: Tmp_Invoices is filled by one statement,
// and the listed invoices go with their receipts and lines.
qint16 deleteListedInvoices(const QString &fillStatement, qint32 &count)
{
    // Declared outside the try and set before each statement runs, so that the report in the catch
    // block can quote the statement that was being worked on.
    QString sql;
    // Optional, so that opening the transaction happens inside the try: if that itself fails, the
    // variable is still empty and rollBackQuietly has nothing to undo.
    std::optional<ScopedTransaction> transaction;
    try {
        transaction.emplace(*Main_Workspace);
        // Rows left by an earlier selection would otherwise be deleted along with the new ones.
        // The clearing is part of the transaction, so a rollback brings the old rows back.
        sql = QStringLiteral("DELETE * FROM Tmp_Invoices;");
        runSql(sql);
        sql = fillStatement;
        qint32 deleted = 0;
        // The filling statement's row count decides whether there is anything to do. With no
        // invoice listed, the deletions are skipped, the emptied work table is committed and count
        // becomes 0.
        if (runSql(sql) > 0) {
            // SELECT * inside IN works only while Tmp_Invoices has a single column, the invoice
            // id. A second column would break this statement and the one for the lines. Both must
            // also run before DB_Delete_Tmp_Invoices, which empties the table they read.
            sql = QStringLiteral("DELETE * FROM Receipts ") + "WHERE Receipt_Invoice_id IN "
                  + "(SELECT * FROM Tmp_Invoices); ";
            runSql(sql);
            sql = QStringLiteral("DELETE * FROM Invoice_Lines WHERE Inv_Line_inv_id IN ")
                  + "(SELECT * FROM Tmp_Invoices); ";
            runSql(sql);
            // DB_Delete_Tmp_Invoices catches its own exceptions and answers False, so its failure
            // never reaches the catch block below and has to be rolled back here.
            if (DB_Delete_Tmp_Invoices(deleted) != kTrue16) {
                transaction->rollback();   // reported by DB_Delete_Tmp_Invoices
                return kFalse16;
            }
        }
        transaction->commit();
        // Handed over only after the commit, so a failed deletion leaves the caller's count as it
        // was.
        count = deleted;
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error deleting Paid Invoices and Receipts"), bx::forms::MsgStop,
                     kModule, "SQl = " + sql, pendingError(error));
        rollBackQuietly(transaction);
        return kFalse16;
    }
}

} // namespace

// Gives the number of invoices for the term, 0 when it has none and -1 when the count failed,
// which has then been reported already.
qint32 DB_Term_Invoice_Count(qint32 termId)
{
    return invoiceCount("Select count(*) AS count from Invoices WHERE Invoice_Term_id = " + number(termId) + ";",
                        QStringLiteral("Unexpected error Counting Term Invoices"),
                        QStringLiteral("DB_Term_Invoice_Count no count of invoices "));
}

// Matches invoices to tmp_Activities by date alone, so the caller must fill that table first;
// while it is empty the count is 0. As with the term count, -1 means a failure already reported.
qint32 DB_Activity_Invoice_Count()
{
    return invoiceCount(QStringLiteral("Select count(*) AS count from Invoices I ") + "inner join tmp_Activities A "
                            + "on I.Invoice_Activity_Date = A.Tmp_Date ;",
                        QStringLiteral("Unexpected error Counting Activity Invoices"),
                        QStringLiteral("DB_Activity_Invoice_Count no count of invoices "));
}

// Empties the work tables one after another without opening a transaction. The first failure ends
// the loop, so the tables later in the list keep their rows and the result is False.
qint16 DB_Clear_Temp_Tables()
{
    try {
        for (const char *sql : {"DELETE * FROM Tmp_Courses;", "DELETE * FROM Tmp_Pupils;", "DELETE * FROM Tmp_Terms;",
                                "DELETE * FROM Tmp_Activities;", "DELETE * FROM Tmp_Invoices;",
                                "DELETE * FROM Tmp_CourseCosts;"})
            runSql(QString::fromLatin1(sql));
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error clearing the temporary tables"), bx::forms::MsgStop, kModule,
                     QString(), pendingError(error));
        return kFalse16;
    }
}

// Refills Tmp_Pupils from the Changed_Pupils array, one insert for each used slot. It opens no
// transaction of its own, so after a failure the table may hold only some of the pupils.
qint16 DB_Setup_Changed_Pupils()
{
    QString sql = QStringLiteral("DELETE * FROM Tmp_Pupils;");
    try {
        runSql(sql);
        // The array supplies its own bounds and the upper one is included. Slots holding 0 or a
        // negative number count as unused and are passed over.
        for (int slot = Changed_Pupils.lowerBound(); slot <= Changed_Pupils.upperBound(); ++slot) {
            const qint32 pupilId = Changed_Pupils[slot];
            if (pupilId <= 0)
                continue;
            // The family id is looked up in Pupils because DB_Delete_Selected_Invoices matches
            // invoices by family, not by pupil. An id not found in Pupils adds no row and raises
            // no error.
            sql = QStringLiteral("INSERT INTO Tmp_Pupils ") + "SELECT Pupil_id AS tmp_Pupil_id, "
                  + "Pupil_Family_id AS tmp_Family_id " + "FROM Pupils WHERE pupil_id = " + number(pupilId) + ";";
            runSql(sql);
        }
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error selecting a pupil"), bx::forms::MsgStop, kModule,
                     "DB_Setup_Changed_Pupils - " + sql, pendingError(error));
        return kFalse16;
    }
}

// Empties the three tables in one transaction, without using Tmp_Invoices. As in the other
// deletions, count is set only on success.
qint16 DB_Delete_All_Invoices(qint32 &count)
{
    QString sql;
    std::optional<ScopedTransaction> transaction;
    try {
        transaction.emplace(*Main_Workspace);
        int deleted = 0;
        for (const char *statement : {"DELETE * FROM Receipts;", "DELETE * FROM Invoice_Lines;", "Delete * from Invoices;"}) {
            sql = QString::fromLatin1(statement);
            // Overwritten on each pass, so after the loop it holds the result of the last
            // statement, the number of invoices. Moving Invoices away from the end of the list
            // would change what count reports, as well as break the order of deletion.
            deleted = runSql(sql);
        }
        transaction->commit();
        count = deleted;
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error deleting All Invoices and Receipts"), bx::forms::MsgStop,
                     kModule, "SQl = " + sql, pendingError(error));
        rollBackQuietly(transaction);
        return kFalse16;
    }
}

// Deletes the invoices listed in Tmp_Invoices, but not their lines or receipts, which the caller
// must have removed already. It opens no transaction: several statements may run, so a caller that
// needs all or nothing must hold one and roll back when the answer is False.
qint16 DB_Delete_Tmp_Invoices(qint32 &count)
{
    QString sql = QStringLiteral("SELECT * FROM Tmp_Invoices;");
    try {
        QList<qint32> ids;
        {
            // The ids are copied into memory first, since the table they come from is emptied
            // before the invoices are deleted. The inner block ends the reading before that
            // happens.
            auto listed = Main_Database->openRecordset(sql, bx::engine::RecordsetType::ForwardOnly);
            for (; !listed->eof(); listed->moveNext())
                ids << qint32(listed->value(QStringLiteral("Tmp_Invoice_id")).toLongLong());
        }
        // An empty list is a success with count 0; going on would leave statements empty and make
        // first() below invalid.
        if (ids.isEmpty()) {
            count = 0;
            return kTrue16;
        }
        // Tmp_Invoices names the invoices, so it is emptied before they go.
        QStringList statements;
        // With 1200 ids the passes start at 0, 500 and 1000 and give statements of 500, 500 and
        // 200 ids; mid() stops at the end of the list.
        for (int first = 0; first < ids.size(); first += kIdsPerStatement) {
            QString statement = QStringLiteral("DELETE * FROM Invoices ") + " WHERE Invoices.Invoice_id IN (";
            for (const qint32 invoiceId : ids.mid(first, kIdsPerStatement))
                statement += number(invoiceId) + ", ";
            // Removes the comma and space after the last id: "7, 9, " becomes "7, 9" before the
            // bracket is closed.
            statement.chop(2);
            statements << statement + ");";
        }
        sql = statements.first();
        runSql(QStringLiteral("DELETE * FROM Tmp_Invoices;"));
        qint32 deleted = 0;
        for (const QString &statement : statements) {
            sql = statement;
            // Adds up over the statements, so count is the number of invoices really deleted; a
            // listed id with no invoice adds nothing.
            deleted += runSql(sql);
        }
        count = deleted;
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error deleting Invoices"), bx::forms::MsgStop, kModule,
                     "SQl = " + sql, pendingError(error));
        return kFalse16;
    }
}

// Which invoices count as paid is decided by the stored query alone; everything after the
// selection is shared with the settled deletion.
qint16 DB_Delete_Paid_Invoices(qint32 &count)
{
    return deleteListedInvoices(QStringLiteral("INSERT INTO Tmp_Invoices SELECT Invoice_id AS tmp_Invoice_id ")
                                    + "  FROM Qry_Select_Paid_Invoices; ",
                                count);
}

// A family without any lines or without any receipts gives a Null sum, and a comparison with Null
// is not true, so it is not chosen. Example: one invoice owes 50 with 30 paid, another has no
// lines but 20 paid; the sums are 50 and 50, so both go. This holds while the two amount queries
// give at most one row per invoice, as further rows would repeat the other side's amount.
qint16 DB_Delete_Settled_Family_Invoices(qint32 &count)
{
    // Qry_Select_Invoices_Balance_Zero weighs only the invoices with lines
    // that are not exactly paid; a family is settled only when, over all its
    // invoices (those with receipts but no lines too), receipts equal lines.
    return deleteListedInvoices(
        QStringLiteral("INSERT INTO tmp_Invoices ") + "SELECT Invoices.Invoice_id AS tmp_Invoice_id FROM "
            + " Qry_Select_Invoices_Balance_Zero LEFT JOIN Invoices " + " ON Invoices.Invoice_Family_id = "
            + "    Qry_Select_Invoices_Balance_Zero.Family_id"
            + " WHERE Invoices.Invoice_Family_id IN (SELECT A.Invoice_Family_Id"
            + " FROM (Invoices AS A LEFT JOIN Qry_Select_Amounts_Line AS L ON L.Inv_Line_Inv_id = A.Invoice_id)"
            + " LEFT JOIN Qry_Select_Amounts_Receipt AS R ON R.Receipt_Invoice_id = A.Invoice_id"
            + " GROUP BY A.Invoice_Family_Id HAVING Sum(L.Owed) = Sum(R.Paid)); ",
        count);
}

// Reads the work tables for terms or activities, pupils and courses, which must be filled
// beforehand. Unlike the paid and settled deletions, it refuses to touch invoices that have
// receipts.
qint16 DB_Delete_Selected_Invoices(qint16 byTerm, qint32 &count)
{
    QString middle;
    // Any value other than kTrue16 selects by activity. Each branch builds only the FROM and WHERE
    // part, which is put into the same insert statement below.
    if (byTerm == kTrue16) {
        // With no course chosen the lines are not joined, so invoices without lines are found too.
        // With courses chosen, one line for a chosen course is enough, and the whole invoice then
        // goes, including its lines for other courses.
        if (Selection_Criteria.Sel_Courses.nothingChosen())
            middle = QStringLiteral("  FROM Invoices I, tmp_Terms T, tmp_Pupils P ")
                     + "  WHERE I.Invoice_Term_Id = T.tmp_Term_id " + "  AND I.Invoice_Family_id = P.Tmp_Family_id ";
        else
            middle = QStringLiteral("  FROM Invoice_Lines L, Invoices I, ")
                     + "       tmp_Terms T, tmp_Courses C, tmp_Pupils P " + "  WHERE I.Invoice_id = L.Inv_Line_Inv_id "
                     + "  AND I.Invoice_Term_Id = T.tmp_Term_id " + "  AND I.Invoice_Family_id = P.Tmp_Family_id "
                     + "  AND L.Inv_Line_Course_id = C.Tmp_Course_id ";
    } else {
        // With no activity chosen the date alone decides. Otherwise the date and the line's exam
        // id must both match the same row of tmp_Activities.
        if (Selection_Criteria.Sel_Activities.nothingChosen())
            middle = QStringLiteral("  FROM Invoices I, tmp_Activities A, tmp_Pupils P ")
                     + "  WHERE I.Invoice_Activity_Date = A.tmp_Date " + "  AND I.Invoice_Family_id = P.Tmp_Family_id ";
        else
            middle = QStringLiteral("  FROM Invoice_Lines L, Invoices I, ") + "       tmp_Activities A, tmp_Pupils P "
                     + "  WHERE I.Invoice_id = L.Inv_Line_Inv_id " + "  AND I.Invoice_Activity_Date = A.tmp_Date "
                     + "  AND I.Invoice_Family_id = P.Tmp_Family_id " + "  AND L.Inv_Line_Exam_id = A.Tmp_Activity_id ";
    }

    QString sql;
    std::optional<ScopedTransaction> transaction;
    try {
        transaction.emplace(*Main_Workspace);
        sql = QStringLiteral("DELETE * FROM Tmp_Invoices;");
        runSql(sql);
        // GROUP BY lists each invoice once. Two pupils of one family in tmp_Pupils, for example,
        // both match the family's invoice and would otherwise enter it twice.
        sql = "INSERT INTO tmp_Invoices SELECT I.Invoice_id AS tmp_Invoice_id " + middle + "  GROUP BY I.Invoice_id ; ";
        runSql(sql);

        // Money received against any chosen invoice stops the whole deletion.
        sql = QStringLiteral("SELECT DISTINCT count(Receipt_id) AS Num_Receipts ") + " FROM Receipts "
              + " WHERE Receipt_Invoice_id IN " + "(SELECT * FROM Tmp_Invoices); ";
        const qint32 receipts = requireCount(sql, QStringLiteral("Num_Receipts"));
        if (receipts > 0) {
            showBox("Cannot delete the Invoices because there are " + number(receipts) + " receipts for them",
                    bx::forms::MsgStop);
            // Also undoes the refilling of Tmp_Invoices, so a refused deletion leaves the database
            // as it was before the call.
            transaction->rollback();
            return kFalse16;
        }

        // Receipts need no deletion here, as the check above has just shown that the chosen
        // invoices have none.
        sql = QStringLiteral("DELETE * FROM Invoice_Lines WHERE Inv_Line_inv_id IN ") + "(SELECT * FROM Tmp_Invoices); ";
        runSql(sql);
        qint32 deleted = 0;
        if (DB_Delete_Tmp_Invoices(deleted) != kTrue16) {
            transaction->rollback();   // reported by DB_Delete_Tmp_Invoices
            return kFalse16;
        }
        transaction->commit();
        count = deleted;
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error deleting selected Invoices and Receipts"), bx::forms::MsgStop,
                     kModule, "SQl = " + sql, pendingError(error));
        rollBackQuietly(transaction);
        return kFalse16;
    }
}
