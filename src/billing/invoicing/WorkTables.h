#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

// Building one work table from the selection: emptied and filled in one short
// transaction, so that a failure leaves it empty, never half filled. Values
// are always bound, never written into the statement's text.
namespace bx::invoicing {

// The results of building a work table.
inline constexpr int kBuilt = 1;
inline constexpr int kFailed = 2;

// A statement of the dialect whose parameters are named p0, p1, ... (declared
// in its PARAMETERS clause); it runs once for each list of values, in order.
struct Bound_Statement
{
    QString sql;
    std::vector<QVariantList> runs{QVariantList{}};
};

// "PARAMETERS p0 type0, p1 type1, ...; " (empty for no types).
QString declareParameters(const QStringList &types);
// "p0, p1, ..." : the placeholders of an IN list, from first on.
QString placeholders(int first, int count);

// The statement run once per id, the id bound as p0.
Bound_Statement perId(const QString &sqlUsingP0, const QList<qint32> &ids);

// Empties the table and runs fill, in one transaction; then afterFill (which
// reads what was built). Gives kBuilt when built. A failure is reported with
// code 0, message, style 16, module code "fRunSQL" and where followed by the
// statement being run; the table is then left empty and the result is kFailed.
// afterFill puts the statement it runs into sql, for the report.
int Rebuild_Work_Table(const QString &table, const Bound_Statement &fill, const QString &message,
                       const QString &where, const std::function<void(QString &sql)> &afterFill = {});

// DB_Setup_Changed_Pupils (which reports its own failure) inside one
// transaction; when it fails Tmp_Pupils is left empty. True when built.
bool Fill_Changed_Pupils();

} // namespace bx::invoicing
