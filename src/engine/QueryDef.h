#pragma once
#include "engine/NameIndex.h"
#include "engine/Options.h"
#include "engine/sql/Values.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace bx::engine {

class Connection;
class Recordset;

// A stored query looked up in an open database, with its declared, typed
// parameters. A parameter is set by name without regard to case and converted
// to its declared type (a text that does not convert raises 3464); running
// with one left unset raises 3061.
class QueryDef
{
public:
    QString name() const { return m_name; }
    QString sql() const { return m_text; }   // the dialect text exactly as stored

    QStringList parameterNames() const;      // as declared, in order
    DataType parameterType(const QString &name) const;
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const;

    void execute(int options = 0);
    int recordsAffected() const { return m_recordsAffected; }
    std::unique_ptr<Recordset> openRecordset(RecordsetType type = RecordsetType::Dynaset, int options = 0);

private:
    friend class Database;
    QueryDef(std::shared_ptr<Connection> connection, QString name, QString text);
    int parameterIndex(const QString &name) const;

    std::shared_ptr<Connection> m_connection;
    QString m_name;
    QString m_text;
    // The declared parameters as the definition was made with them: set once
    // a record by a run, so looked up rather than translated again.
    QStringList m_parameterNames;
    std::vector<DataType> m_parameterTypes;
    NameIndex m_parameterIndex;
    std::vector<std::optional<QVariant>> m_values; // stored form, per declared parameter
    int m_recordsAffected = 0;
};

} // namespace bx::engine
