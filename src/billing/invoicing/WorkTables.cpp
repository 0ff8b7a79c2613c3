/*
 * Fills work tables through statements whose values are bound as p0, p1 and so on. Deleting the
 * old rows and running the fill share one transaction on Main_Workspace. An exception is reported,
 * the transaction is rolled back and the table is then emptied separately, so callers see either a
 * full table or an empty one.
 */
#include "billing/invoicing/WorkTables.h"

#include "database/operations/DataOperations.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Transaction.h"
#include "forms/MessageBox.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <QStringList>
#include <optional>

namespace bx::invoicing {

namespace {

const QString kModule = QStringLiteral("fRunSQL");
constexpr int kFailOnErrorConsistent = engine::option::FailOnError | engine::option::Consistent;

// A failed table is emptied outside the transaction that was rolled back
// (which gave it back the rows it had before); a failure here has nothing
// more to report.
void emptyQuietly(const QString &table, std::optional<engine::ScopedTransaction> &transaction)
{
    // Has its own try block, so a failed rollback does not keep the delete below from being tried.
    try {
        if (transaction)
            transaction->rollback();
    } catch (...) {
    }
    try {
        Main_Database->execute("DELETE * FROM " + table + ";", kFailOnErrorConsistent);
    } catch (...) {
    }
}

} // namespace

// "LONG" and "DATETIME" give "PARAMETERS p0 LONG, p1 DATETIME; ".
QString declareParameters(const QStringList &types)
{
    if (types.isEmpty())
        return {};
    QStringList declared;
    for (int i = 0; i < types.size(); ++i)
        declared << QStringLiteral("p%1 %2").arg(i).arg(types.at(i));
    return "PARAMETERS " + declared.join(QStringLiteral(", ")) + "; ";
}

// placeholders(2, 3) gives "p2, p3, p4"; a count of 0 gives an empty string.
QString placeholders(int first, int count)
{
    QStringList names;
    for (int i = first; i < first + count; ++i)
        names << QStringLiteral("p%1").arg(i);
    return names.join(QStringLiteral(", "));
}

Bound_Statement perId(const QString &sqlUsingP0, const QList<qint32> &ids)
{
    // The runs start empty instead of with the default single run, so without ids the statement
    // never executes and the table is just emptied.
    Bound_Statement statement{.sql = declareParameters({QStringLiteral("LONG")}) + sqlUsingP0, .runs = {}};
    for (const qint32 id : ids)
        statement.runs.push_back({id});
    return statement;
}

int Rebuild_Work_Table(const QString &table, const Bound_Statement &fill, const QString &message,
                       const QString &where, const std::function<void(QString &sql)> &afterFill)
{
    QString sql = "DELETE * FROM " + table + ";";
    std::optional<engine::ScopedTransaction> transaction;
    try {
        transaction.emplace(*Main_Workspace);
        Main_Database->execute(sql, kFailOnErrorConsistent);
        // Kept in step with the statement being run, because the report quotes it.
        sql = fill.sql;
        engine::QueryDef statement = Main_Database->temporaryQueryDef(fill.sql);
        for (const QVariantList &values : fill.runs) {
            for (int i = 0; i < values.size(); ++i)
                statement.setParameter(QStringLiteral("p%1").arg(i), values.at(i));
            statement.execute(kFailOnErrorConsistent);
        }
        transaction->commit();
        // Released before afterFill, so a failure there finds no transaction to roll back and only
        // the delete runs.
        transaction.reset();
        if (afterFill)
            afterFill(sql);
        return kBuilt;
    } catch (const std::exception &error) {
        Report_Error(0, message, bx::forms::MsgStop, kModule, where + sql, bx::pendingError(error));
        emptyQuietly(table, transaction);
        return kFailed;
    }
}

bool Fill_Changed_Pupils()
{
    std::optional<engine::ScopedTransaction> transaction;
    try {
        transaction.emplace(*Main_Workspace);
        if (DB_Setup_Changed_Pupils() == bx::kTrue16) {
            transaction->commit();
            return true;
        }
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error selecting a pupil"), bx::forms::MsgStop,
                     kModule, QStringLiteral("DB_Setup_Changed_Pupils"), bx::pendingError(error));
    }
    // Also reached without an exception, when the result was not kTrue16; the open transaction is
    // then rolled back.
    emptyQuietly(QStringLiteral("Tmp_Pupils"), transaction);
    return false;
}

} // namespace bx::invoicing
