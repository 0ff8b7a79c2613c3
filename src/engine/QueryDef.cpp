#include "engine/QueryDef.h"
#include "engine/Connection.h"
#include "engine/Recordset.h"
#include "engine/ValueCodec.h"

namespace bx::engine {

QueryDef::QueryDef(std::shared_ptr<Connection> connection, QString name, QString text)
    : m_connection(std::move(connection)), m_name(std::move(name)), m_text(std::move(text))
{
    m_values.resize(m_connection->translation(m_text).parameters.size());
}

QStringList QueryDef::parameterNames() const
{
    return recording(m_connection->errors(), [&] {
        QStringList names;
        for (const sql::Parameter &parameter : m_connection->translation(m_text).parameters)
            names << parameter.name;
        return names;
    });
}

int QueryDef::parameterIndex(const QString &name) const
{
    const auto &parameters = m_connection->translation(m_text).parameters;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    raise(err::ItemNotFound);
}

DataType QueryDef::parameterType(const QString &name) const
{
    return recording(m_connection->errors(), [&] {
        const Connection::SchemaCheck check(*m_connection);   // one look at the schema for both lookups
        return m_connection->translation(m_text).parameters[size_t(parameterIndex(name))].type;
    });
}

void QueryDef::setParameter(const QString &name, const QVariant &value)
{
    recording(m_connection->errors(), [&] {
        const Connection::SchemaCheck check(*m_connection);   // one look at the schema for both lookups
        m_connection->ensureOpen();
        const int index = parameterIndex(name);
        const DataType type = m_connection->translation(m_text).parameters[size_t(index)].type;
        m_values[size_t(index)] = toStoredAs(value, type, 0, err::TypeMismatch);
    });
}

QVariant QueryDef::parameter(const QString &name) const
{
    return recording(m_connection->errors(), [&] {
        const Connection::SchemaCheck check(*m_connection);   // one look at the schema for both lookups
        const int index = parameterIndex(name);
        const auto &value = m_values[size_t(index)];
        return value ? fromStored(*value, m_connection->translation(m_text).parameters[size_t(index)].type) : QVariant();
    });
}

void QueryDef::execute(int options)
{
    recording(m_connection->errors(), [&] {
        m_recordsAffected = m_connection->execute(m_connection->translation(m_text), m_values, options);
    });
}

std::unique_ptr<Recordset> QueryDef::openRecordset(RecordsetType type, int options)
{
    return recording(m_connection->errors(), [&] {
        QHash<QString, QVariant> byName;
        const auto &parameters = m_connection->translation(m_text).parameters;
        for (size_t i = 0; i < parameters.size() && i < m_values.size(); ++i)
            if (m_values[i])
                byName.insert(parameters[i].name.toLower(), *m_values[i]);
        // A temporary definition has no name: its rows come from its text.
        return Recordset::open(m_connection, m_name.isEmpty() ? m_text : m_name, type, options, byName);
    });
}

} // namespace bx::engine
