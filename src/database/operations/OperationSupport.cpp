/*
 * Runs SQL and stored queries on the shared Main_Database and hands back counts or affected rows.
 * Engine errors pass through to the caller, which reports them and then calls rollBackQuietly for
 * the transaction it opened. Main_Database must therefore be open before any query helper is
 * called.
 */
#include "database/operations/OperationSupport.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"

namespace bx::dataops {

std::optional<qint32> readCount(const QString &sql, const QString &column)
{
    auto counted = Main_Database->openRecordset(sql, engine::RecordsetType::ForwardOnly);
    if (counted->eof())
        return std::nullopt;
    const QVariant value = counted->value(column);
    return value.isNull() ? 0 : qint32(value.toLongLong());
}

qint32 requireCount(const QString &sql, const QString &column)
{
    const std::optional<qint32> count = readCount(sql, column);
    if (!count)
        engine::raise(engine::err::NoCurrentRecord);
    return *count;
}

int runSql(const QString &sql, int options)
{
    Main_Database->execute(sql, options);
    // Read straight after execute, because another statement on the same database would replace
    // the figure.
    return Main_Database->recordsAffected();
}

int runSql(const QString &sql)
{
    return runSql(sql, engine::option::FailOnError);
}

int runStoredQuery(const QString &name, const Parameters &parameters, int options)
{
    engine::QueryDef query = Main_Database->queryDef(name);
    // Parameters are set before execution and matched by name, so their order in the list does not
    // matter.
    for (const auto &[parameter, value] : parameters)
        query.setParameter(parameter, value);
    query.execute(options);
    return query.recordsAffected();
}

void rollBackQuietly(std::optional<engine::ScopedTransaction> &transaction)
{
    try {
        if (transaction)
            transaction->rollback();
    } catch (...) {
        // The level is gone either way, and the failure has been reported.
    }
}


QString dateLiteral(const QDate &date)
{
    // Month first and zero-padded: 5 March 2024 becomes #03/05/2024#.
    return QString::asprintf("#%02d/%02d/%04d#", date.month(), date.day(), date.year());
}

bool askYesNo(const QString &text)
{
    return showBox(text, forms::MsgQuestionYesNo) == forms::ReplyYes;
}

} // namespace bx::dataops
