#pragma once
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/sql/Translator.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct sqlite3;

namespace bx::engine {

class Connection;
struct WorkspaceState;

// One open database: the main database or a bound data control's. Every
// handle on one file shares its one SQLite connection.
class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString name() const { return m_name; }   // the path as it was passed to open
    bool isOpen() const;
    // Closes this handle; the file is released (and its lock file removed)
    // when no handle on it remains. Recordsets on it are closed with it.
    void close();

    // Runs one statement of the dialect, a stored query's name included.
    // FailOnError (128, 160): a row that cannot be changed fails the whole
    // statement, which changes nothing. Without it (0, 32): such rows are
    // skipped and show only in recordsAffected().
    void execute(const QString &text, int options = 0);
    int recordsAffected() const { return m_recordsAffected; }

    // A recordset on a table, a stored query or a select of the dialect.
    std::unique_ptr<Recordset> openRecordset(const QString &source, RecordsetType type = RecordsetType::Dynaset,
                                             int options = 0);

    // Stored query definitions, names matched without regard to case.
    QueryDef createQueryDef(const QString &name, const QString &text); // 3012 when the name is taken
    QueryDef queryDef(const QString &name) const;                      // 3265 when there is none
    // A query definition that is never stored (the engine's unnamed one): a
    // statement of the dialect with PARAMETERS, run with its values bound.
    QueryDef temporaryQueryDef(const QString &text) const;
    void deleteQueryDef(const QString &name);                          // 3265 when there is none
    QStringList queryDefNames() const;

    // The user's tables (never the engine's own query table or SQLite's tables).
    QStringList tableNames() const;
    std::optional<sql::TableInfo> tableInfo(const QString &name) const;

    sqlite3 *handle() const;

private:
    friend class Workspace;
    Database(QString name, std::shared_ptr<Connection> connection);

    QString m_name;
    std::shared_ptr<Connection> m_connection;
    bool m_open = true;
    int m_recordsAffected = 0;
};

} // namespace bx::engine
