#pragma once
#include "engine/Errors.h"
#include "engine/Statement.h"
#include "engine/sql/Translator.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace bx::engine {

class Connection;
class Database;

// The lock file beside a database file: its extension replaced by "ldb".
QString lockFilePath(const QString &databasePath);

// The files SQLite may keep beside a database file while it is in use, or
// leave behind after a crash: "-journal", "-wal" and "-shm".
QStringList journalFilePaths(const QString &databasePath);

// A name that a new database file may not take: a file, a link, or a journal
// left beside the name (SQLite would replay it into the new file).
bool databaseNameTaken(const QString &path);

// The identity of a file on its device (links followed); none for a path
// that names no file. Two names are the same file when their identities match.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};
std::optional<FileIdentity> fileIdentity(const QString &path);
bool sameFile(const QString &a, const QString &b);

// What a workspace shares with its connections: the error list, the
// transaction level and the one connection of each open file.
struct WorkspaceState
{
    ErrorList errors;
    int level = 0;
    std::vector<std::weak_ptr<Connection>> connections;
    std::vector<std::weak_ptr<Database>> databases;   // the open handles, in the order opened

    std::shared_ptr<Connection> connectionFor(const QString &path) const;   // the same file, by identity
    std::vector<std::shared_ptr<Connection>> liveConnections() const;
    void transactionLost();   // SQLite ended a transaction by itself
};

// A foreign key: child columns that must name a row of the parent.
struct ForeignKey
{
    QString child;
    QStringList childColumns;
    QString parent;
    QStringList parentColumns;
};

// Values for the placeholders of a translation: the parameters in declared
// order (stored form; nullopt while not set).
using ParameterValues = std::vector<std::optional<QVariant>>;

// The one SQLite connection to one open file, shared by every Database
// handle and recordset on it. It is also the translator's view of the file.
class Connection : public sql::Catalog
{
public:
    static std::shared_ptr<Connection> open(const QString &path, const std::shared_ptr<WorkspaceState> &state);
    static std::shared_ptr<Connection> create(const QString &path, const std::shared_ptr<WorkspaceState> &state);
    ~Connection() override;

    void close();
    bool isOpen() const { return m_db != nullptr; }
    void ensureOpen() const;              // 3420 once closed
    sqlite3 *db() const { return m_db; }
    QString canonicalPath() const { return m_canonicalPath; }
    FileIdentity identity() const { return m_identity; }
    ErrorList &errors() const { return m_state->errors; }
    WorkspaceState &workspace() const { return *m_state; }

    // Savepoints of the workspace's transaction levels.
    void beginLevel(int level);
    void commitLevel(int level);
    void rollbackLevel(int level);
    int topLevel() const { return m_levels.empty() ? 0 : m_levels.back(); }
    void checkTransactionEnded();

    // While one is alive, the caches are trusted: the file's schema version is
    // read once, when the outermost one starts (and tables and translations
    // cached under another version are dropped then), not on every lookup.
    // table() and translation() make their own; a public call that looks up
    // several makes one around them all.
    class SchemaCheck
    {
    public:
        explicit SchemaCheck(const Connection &connection);
        ~SchemaCheck();
        SchemaCheck(const SchemaCheck &) = delete;
        SchemaCheck &operator=(const SchemaCheck &) = delete;

    private:
        const Connection &m_connection;
    };

    // Lookups made outside a transaction share one read transaction while it
    // is alive, so that SQLite takes the file's lock once for them all rather
    // than once for each statement. Only for reads: a write or a transaction
    // level begun inside it would end with it.
    class ReadTransaction
    {
    public:
        explicit ReadTransaction(const Connection &connection);
        ~ReadTransaction();
        ReadTransaction(const ReadTransaction &) = delete;
        ReadTransaction &operator=(const ReadTransaction &) = delete;

    private:
        sqlite3 *m_db = nullptr;   // set while it holds one
    };

    // The translator's view: tables and stored queries, names without regard to case.
    std::optional<sql::TableInfo> table(const QString &name) const override;
    std::optional<QString> storedQuery(const QString &name) const override;
    const sql::Translation &translation(const QString &text);
    void schemaChanged();
    // A name under which the translator sees an SQL text as a stored query
    // (finds on a recordset over SQL text select from it).
    QString sourceName(const QString &text);

    // Statements. Values are in stored form.
    QVariantList placeholderValues(const sql::Translation &translation, const ParameterValues &parameters) const;
    // Runs an action or data definition with the engine's options; returns the rows affected.
    int execute(sql::Translation translation, const ParameterValues &parameters, int options);
    int runAction(const sql::Translation &translation, const QVariantList &values, bool failOnError);
    void runDataDefinition(const sql::Translation &translation);
    int runWrite(const QString &sql, const QVariantList &values, sql::StatementKind kind, const QString &table);
    void exec(const QString &sql);
    // A prepared statement of sql from the connection's cache: statements
    // run once a record (a row's fetch, an import's inserts) are prepared
    // once. It goes back to the cache, reset so that it keeps nothing locked,
    // when its last holder drops it; while it is held, another asking for the
    // same text gets one of its own. All are dropped when the connection
    // closes, so that closing really releases the file.
    std::shared_ptr<Statement> cachedStatement(const QString &sql) const;
    DbError mapFailure(const SqliteFailure &failure, sql::StatementKind kind, const QString &table,
                       const QString &sql = {}, const QVariantList &values = {});

    // Query definitions, kept in a table of our own inside the file.
    struct StoredDefinition
    {
        QString name;   // as stored
        QString text;   // the dialect text exactly as stored
    };
    std::optional<StoredDefinition> storedDefinition(const QString &name) const;
    QStringList queryDefNames() const;
    void createQueryDef(const QString &name, const QString &text);
    void deleteQueryDef(const QString &name);

    QStringList userTableNames() const;
    std::vector<ForeignKey> foreignKeysFrom(const QString &child) const;
    std::vector<ForeignKey> foreignKeysTo(const QString &parent) const;
    QStringList primaryKey(const QString &table) const;

private:
    Connection(sqlite3 *db, QString canonicalPath, FileIdentity identity, QString lockPath, int lockFd,
               std::shared_ptr<WorkspaceState> state);
    static std::shared_ptr<Connection> attach(sqlite3 *db, const QString &path,
                                              const std::shared_ptr<WorkspaceState> &state);
    bool hasQueryDefTable() const;
    void dropStaleCaches() const;
    DbError diagnoseForeignKey(sql::StatementKind kind, const QString &table, const QString &sql,
                               const QVariantList &values);
    QStringList installSkipTriggers(const QString &table, sql::StatementKind kind);

    sqlite3 *m_db = nullptr;
    QString m_canonicalPath;
    FileIdentity m_identity;
    QString m_lockPath;
    int m_lockFd = -1;   // held (locked) while this connection owns the lock file
    std::shared_ptr<WorkspaceState> m_state;
    std::vector<int> m_levels;
    mutable QHash<QString, sql::Translation> m_translations;
    mutable QHash<QString, std::optional<sql::TableInfo>> m_tables;
    mutable qint64 m_cachedSchemaVersion = -1;   // the file's schema cookie the caches were made under
    mutable int m_schemaChecks = 0;              // SchemaCheck scopes alive
    QHash<QString, QString> m_sources;     // lower-case name -> SQL text
    QHash<QString, QString> m_sourceNames; // SQL text -> name
    int m_triggerSerial = 0;
    struct CachedStatement
    {
        std::unique_ptr<Statement> statement;
        bool inUse = false;
    };
    mutable QHash<QString, std::shared_ptr<CachedStatement>> m_statementCache;
};

inline constexpr const char *kQueryDefTable = "BxQueryDefs";

} // namespace bx::engine
