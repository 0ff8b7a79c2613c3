/*
 * Forwards the calls on one database handle to the connection it shares with the other handles on
 * the same file. Calls that run or look up something first test the handle's own open flag, since
 * the connection may still be open for another handle. They run inside recording(), so a failure
 * replaces the workspace's error list before it reaches the caller. Closing marks this handle
 * closed, and the connection itself closes only when no open handle still uses it.
 */
#include "engine/Database.h"
#include "engine/Connection.h"

namespace bx::engine {

namespace {

// Gives the name to look up for a bracketed query: " [My Query] " becomes "My Query". Text without
// both brackets is only trimmed.
QString unbracketed(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

} // namespace

Database::Database(QString name, std::shared_ptr<Connection> connection)
    : m_name(std::move(name)), m_connection(std::move(connection))
{
}

Database::~Database()
{
    close();
}

bool Database::isOpen() const
{
    return m_open && m_connection->isOpen();
}

void Database::close()
{
    if (!m_open)
        return;
    // Cleared before the scan, so a second close, such as the destructor's after an explicit one,
    // returns at once and leaves the connection alone.
    m_open = false;
    // The file is released when the last handle on its connection closes.
    for (const auto &weak : m_connection->workspace().databases) {
        // The list holds weak pointers: a handle already destroyed locks to null and does not keep
        // the file open.
        const auto other = weak.lock();
        if (other && other.get() != this && other->m_open && other->m_connection == m_connection)
            return;
    }
    m_connection->close();
}

void Database::execute(const QString &text, int options)
{
    recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        m_connection->ensureOpen();
        // A stored query may be run by its name.
        const auto stored = m_connection->storedDefinition(unbracketed(text));
        // The brackets come off only for the lookup; when no stored query matches, the text is
        // translated exactly as passed.
        const sql::Translation translation = m_connection->translation(stored ? stored->text : text);
        // Assigned only once the statement has succeeded, so a failed call leaves the previous
        // count in place.
        m_recordsAffected = m_connection->execute(translation, {}, options);
    });
}

std::unique_ptr<Recordset> Database::openRecordset(const QString &source, RecordsetType type, int options)
{
    return recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        return Recordset::open(m_connection, source, type, options);
    });
}

QueryDef Database::createQueryDef(const QString &name, const QString &text)
{
    return recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        m_connection->createQueryDef(name, text);
        return QueryDef(m_connection, name, text);
    });
}

QueryDef Database::queryDef(const QString &name) const
{
    return recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        m_connection->ensureOpen();
        const Connection::ReadTransaction reading(*m_connection);   // the lookup and its translation
        const auto stored = m_connection->storedDefinition(name);
        if (!stored)
            raise(err::ItemNotFound);
        // Takes the name as stored, which may differ in case from the one asked for. The
        // constructor translates the text while the read transaction is still alive.
        return QueryDef(m_connection, stored->name, stored->text);
    });
}

QueryDef Database::temporaryQueryDef(const QString &text) const
{
    return recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        m_connection->ensureOpen();
        // The empty name marks the definition as temporary; QueryDef::openRecordset then uses its
        // text as the source.
        return QueryDef(m_connection, QString(), text);
    });
}

void Database::deleteQueryDef(const QString &name)
{
    recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        m_connection->deleteQueryDef(name);
    });
}

QStringList Database::queryDefNames() const
{
    return recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        return m_connection->queryDefNames();
    });
}

QStringList Database::tableNames() const
{
    return recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        return m_connection->userTableNames();
    });
}

std::optional<sql::TableInfo> Database::tableInfo(const QString &name) const
{
    return recording(m_connection->errors(), [&] {
        if (!m_open)
            raise(err::ObjectClosed);
        m_connection->ensureOpen();
        return m_connection->table(name);
    });
}

sqlite3 *Database::handle() const
{
    // Null once this handle is closed, even while another handle keeps the connection open.
    return m_open ? m_connection->db() : nullptr;
}

} // namespace bx::engine
