/*
 * Runs one prepared SQLite statement through its life: compiled in the constructor, given values
 * by bind, advanced a row at a time by step, and read through value in stored form. A failure to
 * prepare or step leaves as a thrown SqliteFailure built by lastFailure. After finalize the handle
 * is null: bind then throws, while step reports no more rows.
 */
#include "engine/Statement.h"
#include "engine/ValueCodec.h"

#include <sqlite3.h>

namespace bx::engine {

SqliteFailure lastFailure(sqlite3 *db, int code)
{
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    // The connection's extended code is used only if its low byte matches the code just returned,
    // as 2067 (8 * 256 + 19) does for 19; otherwise it tells of some other call.
    return SqliteFailure{(extended & 0xff) == (code & 0xff) ? extended : code,
                         db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code))};
}

QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        const SqliteFailure failure = lastFailure(db, rc);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw failure;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void Statement::bind(const QVariantList &stored)
{
    if (!m_statement)
        throw SqliteFailure{SQLITE_MISUSE, QStringLiteral("the database is closed")};
    // SQLite refuses to bind to a statement that is still being stepped, and a reset alone keeps
    // old values; clearing them makes parameters past the end of the list Null.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    for (int i = 0; i < stored.size(); ++i)
        bindStored(m_statement, i + 1, stored.at(i));
}

bool Statement::step()
{
    if (!m_statement)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Taken before the reset, which can change the error the connection holds.
    const SqliteFailure failure = lastFailure(m_db, rc);
    sqlite3_reset(m_statement);
    throw failure;
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
}

void Statement::finalize()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

int Statement::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

QVariant Statement::value(int column) const
{
    if (!m_statement)
        return {};
    return storedColumn(m_statement, column);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QString Statement::originTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_statement, column));
}

QString Statement::originColumn(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_statement, column));
}

} // namespace bx::engine
