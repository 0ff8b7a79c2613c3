/*
 * Holds one query text with its declared parameters and the values set for them. The constructor
 * translates the text once to learn the parameters; names, types and values then share one
 * position per parameter. Execution passes the values by position, while a recordset gets them by
 * name.
 */
#include "engine/QueryDef.h"
#include "engine/Connection.h"
#include "engine/Recordset.h"
#include "engine/ValueCodec.h"

namespace bx::engine {

QueryDef::QueryDef(std::shared_ptr<Connection> connection, QString name, QString text)
    : m_connection(std::move(connection)), m_name(std::move(name)), m_text(std::move(text))
{
    for (const sql::Parameter &parameter : m_connection->translation(m_text).parameters) {
        // The current size is the position this parameter is about to take, so the index entry has
        // to be added before the name is appended.
        m_parameterIndex.add(parameter.name, int(m_parameterNames.size()));
        m_parameterNames << parameter.name;
        m_parameterTypes.push_back(parameter.type);
    }
    // Each slot starts as nullopt, meaning not set, which differs from a value set to Null.
    m_values.resize(m_parameterNames.size());
}

QStringList QueryDef::parameterNames() const
{
    return recording(m_connection->errors(), [&] {
        m_connection->ensureOpen();
        return m_parameterNames;
    });
}

int QueryDef::parameterIndex(const QString &name) const
{
    m_connection->ensureOpen();
    const int index = m_parameterIndex.indexOf(name);
    if (index < 0)
        raise(err::ItemNotFound);
    return index;
}

DataType QueryDef::parameterType(const QString &name) const
{
    return recording(m_connection->errors(), [&] { return m_parameterTypes[size_t(parameterIndex(name))]; });
}

void QueryDef::setParameter(const QString &name, const QVariant &value)
{
    recording(m_connection->errors(), [&] {
        const int index = parameterIndex(name);
        // Converted to the declared type before it is stored; if the conversion throws, the
        // earlier value remains.
        m_values[size_t(index)] = toStoredAs(value, m_parameterTypes[size_t(index)], 0, err::TypeMismatch);
    });
}

QVariant QueryDef::parameter(const QString &name) const
{
    return recording(m_connection->errors(), [&] {
        const int index = parameterIndex(name);
        const auto &value = m_values[size_t(index)];
        return value ? fromStored(*value, m_parameterTypes[size_t(index)]) : QVariant();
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
        // Unset parameters are left out of the map, and the keys are in lower case.
        for (size_t i = 0; i < m_values.size(); ++i)
            if (m_values[i])
                byName.insert(m_parameterNames.at(qsizetype(i)).toLower(), *m_values[i]);
        // A temporary definition has no name: its rows come from its text.
        return Recordset::open(m_connection, m_name.isEmpty() ? m_text : m_name, type, options, byName);
    });
}

} // namespace bx::engine
