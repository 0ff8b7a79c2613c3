/*
 * Opens, creates and closes SQLite database files and runs translated statements on them. A path
 * passes header and access checks, then attach takes the lock file and lists the connection in the
 * shared WorkspaceState. Statement text goes through translation and execute to runWrite, which
 * borrows prepared statements from a cache, and mapFailure turns SQLite's failures into the
 * engine's numbered errors. Cached tables and translations hold only while the schema stays the
 * same. m_levels must agree with SQLite's own transaction state, so checkTransactionEnded compares
 * the two after failures and before a level ends.
 */
#include "engine/Connection.h"
#include "engine/Options.h"
#include "engine/ValueCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

namespace bx::engine {

namespace {

constexpr int kApplicationId = 0x42584442; // "BXDB": marks files this program created
// The order of the text collation that a file's indexes were built in (kept
// as the file's user version): 2 sorts letters with a stroke or a ligature
// beside their base letters.
constexpr int kCollationVersion = 2;

bool equalNames(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Reads the file's header without writing anything: 0 when it is a database
// of this program, else the engine's number for why it cannot be opened.
int headerError(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return err::CannotOpenFile;
    // The explicit length of 16 keeps the zero byte that ends SQLite's signature; without it the
    // comparison would cover only 15 bytes.
    static const QByteArray magic("SQLite format 3\0", 16);
    const QByteArray header = file.read(100);
    // 100 bytes is the length of SQLite's file header and 512 its smallest page, so anything
    // shorter cannot be a database.
    if (header.size() < 100 || !header.startsWith(magic) || file.size() < 512)
        return err::UnrecognisedFormat;
    // A SQLite file of another program (whatever its journal mode) is not ours to change.
    const auto byte = [&](int i) { return quint32(quint8(header.at(68 + i))); };
    // The application id is stored at offset 68 with its highest byte first: bytes 42 58 44 42
    // give 0x42584442. Each byte passes through quint8 first, because a negative char would
    // otherwise spread its sign over the higher bits.
    const quint32 applicationId = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    return applicationId == quint32(kApplicationId) ? 0 : err::UnrecognisedFormat;
}

// Runs every statement in the text, stopping at the first failure. It throws the bare
// SqliteFailure; callers turn that into an engine error.
void execRaw(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message is copied into the failure before sqlite3_free, since the text belongs to
        // SQLite's allocator and must be released before the throw.
        SqliteFailure failure{sqlite3_extended_errcode(db), QString::fromUtf8(message ? message : "")};
        sqlite3_free(message);
        throw failure;
    }
}

// Indexes built in an older order of the text collation would no longer find
// their rows: they are rebuilt once, in one transaction with the new mark.
void reindexForCollation(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    // Starts at the current version, so a mark that cannot be read leads to no rebuild.
    int version = kCollationVersion;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    // A file with a higher mark is left alone too. A file marked 1 goes on, is rebuilt and marked
    // 2, and returns here at its next opening.
    if (version >= kCollationVersion)
        return;
    // IMMEDIATE asks for the write lock at once, so a busy file is found out before any index is
    // rebuilt.
    execRaw(db, "BEGIN IMMEDIATE");
    try {
        // REINDEX with a collation's name rebuilds every index that uses it. The mark is written
        // in the same transaction, so the file cannot carry the new mark with old indexes.
        execRaw(db, (QStringLiteral("REINDEX \"%1\"; PRAGMA user_version = %2;")
                         .arg(QLatin1String(sql::kTextCollation))
                         .arg(kCollationVersion))
                        .toUtf8()
                        .constData());
        execRaw(db, "COMMIT");
    } catch (...) {
        // Called directly and not through execRaw, so that a failing rollback cannot replace the
        // error being passed on.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Turns SQLite's open failures into the engine's numbers.
[[noreturn]] void raiseOpenFailure(const SqliteFailure &failure, const QString &path)
{
    // The connection reports extended codes, whose low byte is the primary code: 517, a form of
    // busy, gives 517 & 0xff = 5, SQLITE_BUSY.
    switch (failure.code & 0xff) {
    case SQLITE_NOTADB:
        raise(err::UnrecognisedFormat, path);
    case SQLITE_CORRUPT:
        raise(err::CorruptDatabase, path);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raise(err::FileInUse, path);
    case SQLITE_IOERR:
        raise(err::DiskError);
    default:
        raise(err::CannotOpenFile, path);
    }
}

// Returns the first group of the pattern, or a null string without a match; mapFailure tells the
// two apart with isEmpty.
QString captured(const QString &message, const QString &pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(message);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// ---------------------------------------------------------------- workspace state

std::shared_ptr<Connection> WorkspaceState::connectionFor(const QString &path) const
{
    // Compares device and inode numbers instead of names, so a relative path or a link finds the
    // connection already open on the same file. A path that cannot be examined finds none.
    const std::optional<FileIdentity> identity = fileIdentity(path);
    if (!identity)
        return nullptr;
    for (const auto &weak : connections) {
        auto connection = weak.lock();
        if (connection && connection->isOpen() && connection->identity() == *identity)
            return connection;
    }
    return nullptr;
}

// Hands out owning pointers, so no connection in the list can be destroyed while a caller walks
// through it.
std::vector<std::shared_ptr<Connection>> WorkspaceState::liveConnections() const
{
    std::vector<std::shared_ptr<Connection>> live;
    for (const auto &weak : connections)
        if (auto connection = weak.lock(); connection && connection->isOpen())
            live.push_back(connection);
    return live;
}

// Lowers the workspace's level to the deepest one that a live connection still holds. If two
// connections report 1 and 2, the level becomes 2; with none left it becomes 0.
void WorkspaceState::transactionLost()
{
    int highest = 0;
    for (const auto &connection : liveConnections())
        highest = std::max(highest, connection->topLevel());
    level = highest;
}

QString lockFilePath(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is replaced: "stock.mdb" gives "stock.ldb" and "a.b.mdb" gives
    // "a.b.ldb". A dot in first place does not count, so ".mdb" gives ".mdb.ldb". Databases that
    // differ only in extension share one lock name.
    const QString stem = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(stem + QStringLiteral(".ldb"));
}

QStringList journalFilePaths(const QString &databasePath)
{
    return {databasePath + QStringLiteral("-journal"), databasePath + QStringLiteral("-wal"),
            databasePath + QStringLiteral("-shm")};
}

// Side files count as well, because SQLite would take a leftover journal as belonging to a new
// database of that name. The test for links catches one whose target is missing, which exists does
// not see.
bool databaseNameTaken(const QString &path)
{
    QStringList names = journalFilePaths(path);
    names.prepend(path);
    for (const QString &name : names) {
        const QFileInfo info(name);
        if (info.exists() || info.isSymLink())
            return true;
    }
    return false;
}

// Device and inode number together name a file whatever path leads to it. stat follows links, so a
// link has the identity of its target.
std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

bool sameFile(const QString &a, const QString &b)
{
    // The test of first is needed because two empty optionals compare equal: two missing files
    // would otherwise count as the same file.
    const std::optional<FileIdentity> first = fileIdentity(a);
    return first && first == fileIdentity(b);
}

// ---------------------------------------------------------------- open, create, close

namespace {

// Kept apart from -1 because attach treats them differently: -1 lets the database open without a
// lock file of its own, this value refuses the opening.
constexpr int kLockFileUnwritable = -2;
constexpr char kLockFileText[] = "Bursalix lock file\n";

// The lock file is ours while we hold a lock on it. One that our program left
// when it was killed is held by nobody and is taken over (and removed at
// close); one held by a live connection, or a file of the same name that is
// not ours, is left alone. Returns the held descriptor, -1 when the file is
// not ours, or kLockFileUnwritable.
int takeLockFile(const QString &lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)   // another user's lock file is no reason to refuse the database
        return errno == EACCES && ::access(name.constData(), F_OK) == 0 ? -1 : kLockFileUnwritable;
    // sizeof counts the terminating zero, which is not written to the file: the text has 19 bytes
    // and the array 20.
    const qint64 textSize = qint64(sizeof kLockFileText) - 1;
    // LOCK_NB makes a lock held elsewhere an immediate refusal instead of a wait.
    bool ours = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct stat status {};
    // An empty file has just been made, or was left before its text was written, and receives the
    // text now. A file with content must match the text exactly in length and bytes to count as
    // ours.
    if (ours && ::fstat(fd, &status) == 0 && status.st_size == 0) {
        ours = ::write(fd, kLockFileText, size_t(textSize)) == textSize;
    } else if (ours) {
        char text[sizeof kLockFileText] = {};
        ours = status.st_size == textSize && ::pread(fd, text, size_t(textSize), 0) == textSize
               && std::memcmp(text, kLockFileText, size_t(textSize)) == 0;
    }
    if (!ours) {
        ::close(fd);
        return -1;
    }
    // The descriptor stays open on purpose: closing it would give up the lock.
    return fd;
}

} // namespace

// Takes over db and lockFd, which close later releases. The state is shared with the workspace and
// the other connections.
Connection::Connection(sqlite3 *db, QString canonicalPath, FileIdentity identity, QString lockPath, int lockFd,
                       std::shared_ptr<WorkspaceState> state)
    : m_db(db), m_canonicalPath(std::move(canonicalPath)), m_identity(identity), m_lockPath(std::move(lockPath)),
      m_lockFd(lockFd), m_state(std::move(state))
{
}

Connection::~Connection()
{
    close();
}

std::shared_ptr<Connection> Connection::attach(sqlite3 *db, const QString &path,
                                               const std::shared_ptr<WorkspaceState> &state)
{
    // Links are resolved first, so the lock file stands beside the real file whichever path was
    // used to open it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const std::optional<FileIdentity> identity = fileIdentity(canonical);
    if (!identity)
        raise(err::CannotOpenFile, path); // the caller closes db
    const QString lockPath = lockFilePath(canonical);
    const int fd = takeLockFile(lockPath);
    if (fd == kLockFileUnwritable)
        raise(err::CannotOpenFile, path); // the caller closes db
    // From here the connection owns db. A lock descriptor of -1 is kept as it is and tells close
    // not to remove the lock file.
    auto connection = std::shared_ptr<Connection>(new Connection(db, canonical, *identity, lockPath, fd, state));
    state->connections.push_back(connection);
    return connection;
}

// Goes from checks that only look at the file to those that need SQLite, so an unsuitable file is
// refused before SQLite opens it. Failures are raised in the engine's numbers.
std::shared_ptr<Connection> Connection::open(const QString &path, const std::shared_ptr<WorkspaceState> &state)
{
    const QFileInfo info(path);
    if (!info.exists())
        raise(err::FileNotFound, path);
    if (!info.isFile())
        raise(err::InvalidPath, path);
    if (const int error = headerError(path))
        raise(error, path);
    // A file we could only read would fail on the first change: refuse it now.
    const QByteArray name = QFile::encodeName(path);
    // The folder must be writable too, since SQLite creates its journal beside the database and
    // the lock file goes there as well.
    if (::access(name.constData(), R_OK | W_OK) != 0
        || ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) != 0)
        raise(err::CannotOpenFile, path);

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message is read from it
        // first, and then it must still be closed.
        const SqliteFailure failure = lastFailure(db, rc);
        sqlite3_close_v2(db);
        raiseOpenFailure(failure, path);
    }
    try {
        // SQLite may open a file for reading only although writing was asked for; such a
        // connection is refused here.
        if (sqlite3_db_readonly(db, "main") != 0)
            raise(err::CannotOpenFile, path);
        // Must come before statements that touch the tables, because the file's schema names the
        // collation registered here.
        sql::registerDialect(db);
        // sqlite3_open_v2 does not read the file's content yet. This first read brings damage or a
        // lock to light now, while the failure can still be reported as one of opening.
        execRaw(db, "SELECT count(*) FROM sqlite_schema");
        // SQLite keeps this setting per connection, not in the file, and ignores it inside a
        // transaction, so it is set at each opening before any level begins.
        execRaw(db, "PRAGMA foreign_keys = ON");
        execRaw(db, "PRAGMA journal_mode = DELETE");
        // From here on a lock held by someone else is waited for up to 2000 milliseconds; the
        // statements above report it at once.
        sqlite3_busy_timeout(db, 2000);
        reindexForCollation(db);
        return attach(db, path, state);
    } catch (const SqliteFailure &failure) {
        // Only SQLite's bare failures need translating. Errors that already carry an engine number
        // pass through the second handler unchanged, and both close db, which no Connection owns
        // yet.
        sqlite3_close_v2(db);
        raiseOpenFailure(failure, path);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
}

std::shared_ptr<Connection> Connection::create(const QString &path, const std::shared_ptr<WorkspaceState> &state)
{
    if (databaseNameTaken(path))
        raise(err::DatabaseExists);
    // Exclusive: the file is made here or not at all, so an existing one is never touched.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        // The name was free a moment ago, but another process may have created the file since;
        // that gives the same error as the check above.
        if (errno == EEXIST)
            raise(err::DatabaseExists);
        if (errno == ENOENT || errno == ENOTDIR)
            raise(err::InvalidPath, path);
        raise(err::CannotOpenFile, path);
    }
    ::close(fd);

    sqlite3 *db = nullptr;
    // SQLite accepts the empty file just made as a new database and writes its header with the
    // first change.
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    try {
        // Thrown inside the try, so that a failed opening goes through the same closing and
        // removal as later failures.
        if (rc != SQLITE_OK)
            throw lastFailure(db, rc);
        sql::registerDialect(db);
        execRaw(db, "PRAGMA journal_mode = DELETE");
        execRaw(db, "PRAGMA foreign_keys = ON");
        // Without this id headerError would refuse the file at its next opening.
        execRaw(db, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId).toUtf8().constData());
        // A new file has no indexes in an older order, so it is marked as current and
        // reindexForCollation passes it by.
        execRaw(db, QStringLiteral("PRAGMA user_version = %1").arg(kCollationVersion).toUtf8().constData());
        execRaw(db, QStringLiteral("CREATE TABLE %1 (Name TEXT COLLATE %2 PRIMARY KEY, SqlText TEXT NOT NULL)")
                        .arg(QLatin1String(kQueryDefTable), QLatin1String(sql::kTextCollation))
                        .toUtf8()
                        .constData());
        sqlite3_busy_timeout(db, 2000);
        return attach(db, path, state);
    } catch (const SqliteFailure &failure) {
        sqlite3_close_v2(db);
        // Reached only after the exclusive creation succeeded, so the file removed is the one made
        // here. SQLite lets go of it first.
        QFile::remove(path);
        raiseOpenFailure(failure, path);
    } catch (...) {
        sqlite3_close_v2(db);
        QFile::remove(path);
        throw;
    }
}

// May be called repeatedly, since a null m_db returns at once; the destructor relies on that. The
// order below matters: transaction, statements, database, workspace level, lock file.
void Connection::close()
{
    if (!m_db)
        return;
    // Remembered before m_levels is cleared, because the workspace is told further down. The
    // rollback is skipped when SQLite has already ended the transaction by itself.
    const bool inTransaction = !m_levels.empty();
    if (inTransaction && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_levels.clear();
    for (const auto &cached : std::as_const(m_statementCache))
        cached->statement->finalize();   // also those still held: they read nothing more
    m_statementCache.clear();
    // With statements still unfinished, sqlite3_close_v2 puts off the real closing until they are
    // gone, which is why the cached ones are finalized first.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    // Called after this connection has dropped its levels and its handle, so that the workspace's
    // level is worked out from the others.
    if (inTransaction)
        m_state->transactionLost();
    if (m_lockFd >= 0) {
        // The name is removed while the lock is still held. In the opposite order another process
        // could lock the file in between, and its lock file would then be deleted.
        QFile::remove(m_lockPath);
        ::close(m_lockFd);
    }
    m_lockFd = -1;
    m_translations.clear();
    m_tables.clear();
}

void Connection::ensureOpen() const
{
    if (!m_db)
        raise(err::ObjectClosed);
}

void Connection::exec(const QString &sql)
{
    ensureOpen();
    try {
        execRaw(m_db, sql.toUtf8().constData());
    } catch (const SqliteFailure &failure) {
        // Some failures make SQLite roll back the whole transaction, so the levels are put right
        // before the error goes out.
        checkTransactionEnded();
        throw DbException(mapFailure(failure, sql::StatementKind::DataDefinition, {}));
    }
}

// Lends out a prepared statement for this text. The returned pointer does not own the statement:
// letting go of it resets the statement and makes it available again.
std::shared_ptr<Statement> Connection::cachedStatement(const QString &sql) const
{
    ensureOpen();
    constexpr int kMostCached = 64;
    auto found = m_statementCache.constFind(sql);
    if (found == m_statementCache.constEnd()) {
        // At 64 entries all idle statements are dropped. Those in use stay, so the cache can grow
        // past 64 while many are held.
        if (m_statementCache.size() >= kMostCached)
            m_statementCache.removeIf([](const auto &entry) { return !entry.value()->inUse; });
        auto cached = std::make_shared<CachedStatement>();
        // Created before it is inserted, so text that SQLite cannot prepare throws here and is not
        // cached.
        cached->statement = std::make_unique<Statement>(m_db, sql);
        found = m_statementCache.insert(sql, cached);
    }
    const std::shared_ptr<CachedStatement> cached = *found;
    // The same text is already being stepped further up. Sharing that statement would reset the
    // outer loop, so this caller gets a separate one outside the cache.
    if (cached->inUse)
        return std::make_shared<Statement>(m_db, sql);
    cached->inUse = true;
    // The holder shares the entry, so the statement outlives a cleared cache.
    return std::shared_ptr<Statement>(cached->statement.get(), [cached](Statement *statement) {
        // The reset ends the statement's read; without it an unfinished query would go on holding
        // its lock on the file.
        statement->reset();
        cached->inUse = false;
    });
}

// ---------------------------------------------------------------- transactions

void Connection::beginLevel(int level)
{
    // In autocommit mode the first savepoint also starts the transaction. The level is noted only
    // after SQLite has accepted it.
    exec(QStringLiteral("SAVEPOINT bx_tx%1").arg(level));
    m_levels.push_back(level);
}

void Connection::commitLevel(int level)
{
    checkTransactionEnded();
    // A level that is not the topmost one here was not begun on this connection, or was lost when
    // SQLite rolled back, so there is nothing to commit.
    if (m_levels.empty() || m_levels.back() != level)
        return;
    // Releasing the outermost savepoint is a real commit and can be refused while others read. The
    // level is removed only afterwards, so after a refusal rollbackLevel still finds it.
    exec(QStringLiteral("RELEASE bx_tx%1").arg(level));
    m_levels.pop_back();
}

void Connection::rollbackLevel(int level)
{
    checkTransactionEnded();
    if (m_levels.empty() || m_levels.back() != level)
        return;
    // Removed before the SQL runs, unlike in commitLevel: a level being rolled back is given up
    // even if the statement fails.
    m_levels.pop_back();
    if (m_levels.empty()) {
        // The outermost level: a plain rollback, which needs no lock. Releasing
        // the savepoint would be a commit, and another reader can refuse that.
        exec(QStringLiteral("ROLLBACK"));
        return;
    }
    // ROLLBACK TO undoes the changes but leaves the savepoint in place, so a RELEASE has to follow
    // to remove it.
    exec(QStringLiteral("ROLLBACK TO bx_tx%1").arg(level));
    exec(QStringLiteral("RELEASE bx_tx%1").arg(level));
}

void Connection::checkTransactionEnded()
{
    // Autocommit being on while levels are still noted means that SQLite ended the transaction by
    // itself, as it can after a full disk or an I/O error.
    if (m_db && !m_levels.empty() && sqlite3_get_autocommit(m_db)) {
        m_levels.clear();
        m_state->transactionLost();
    }
}

// ---------------------------------------------------------------- catalogue

// Tables and translations are kept while the file's schema stays as it was,
// also when it changes through another way than this engine.
void Connection::dropStaleCaches() const
{
    qint64 version = -1;
    try {
        // SQLite keeps this counter in the file and raises it with each change of the schema, so
        // changes made by other programs are noticed too.
        const auto statement = cachedStatement(QStringLiteral("PRAGMA schema_version"));
        if (statement->step())
            version = statement->value(0).toLongLong();
    } catch (const SqliteFailure &) {
        // Unknown: nothing cached can be trusted.
    }
    if (version < 0 || version != m_cachedSchemaVersion) {
        m_translations.clear();
        m_tables.clear();
        m_cachedSchemaVersion = version;
    }
}

Connection::SchemaCheck::SchemaCheck(const Connection &connection) : m_connection(connection)
{
    // Only the outermost check looks at the version. translation calls table while it works, and a
    // nested check must not empty the caches under it.
    if (m_connection.m_schemaChecks++ == 0 && m_connection.m_db)
        m_connection.dropStaleCaches();
}

Connection::SchemaCheck::~SchemaCheck()
{
    --m_connection.m_schemaChecks;
}

Connection::ReadTransaction::ReadTransaction(const Connection &connection)
{
    // Starts a read transaction only when none is running, so that several reads see one state of
    // the file. If the savepoint fails, m_db stays unset and the reads go on without it.
    if (connection.m_db && sqlite3_get_autocommit(connection.m_db)
        && sqlite3_exec(connection.m_db, "SAVEPOINT bx_read", nullptr, nullptr, nullptr) == SQLITE_OK)
        m_db = connection.m_db;
}

Connection::ReadTransaction::~ReadTransaction()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "RELEASE bx_read", nullptr, nullptr, nullptr);
}

std::optional<sql::TableInfo> Connection::table(const QString &name) const
{
    // Hides the table of stored queries and SQLite's own tables, so statements that name them find
    // no such table.
    if (!m_db || equalNames(name, QLatin1String(kQueryDefTable)) || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return std::nullopt;
    const SchemaCheck check(*this);
    const QString key = name.toLower();
    auto found = m_tables.constFind(key);
    if (found != m_tables.constEnd())
        return *found;
    std::optional<sql::TableInfo> info = sql::readTable(m_db, name);
    // A name without a table is cached as well, so repeated questions about it read the schema
    // only once until the caches are dropped.
    m_tables.insert(key, info);
    return info;
}

std::optional<QString> Connection::storedQuery(const QString &name) const
{
    // Texts registered by sourceName are looked up first; only other names lead to a read of the
    // file.
    const auto source = m_sources.constFind(name.toLower());
    if (source != m_sources.constEnd())
        return *source;
    if (const std::optional<StoredDefinition> stored = storedDefinition(name))
        return stored->text;
    return std::nullopt;
}

// The result refers into the cache and may not outlive schemaChanged or a later translation. A
// text that cannot be translated throws before anything is inserted.
const sql::Translation &Connection::translation(const QString &text)
{
    ensureOpen();
    const SchemaCheck check(*this);
    auto found = m_translations.constFind(text);
    if (found != m_translations.constEnd())
        return *found;
    const ReadTransaction reading(*this);   // translating reads tables and stored queries
    return *m_translations.insert(text, sql::translate(text, *this));
}

void Connection::schemaChanged()
{
    m_translations.clear();
    m_tables.clear();
}

QString Connection::sourceName(const QString &text)
{
    // Equal texts share one name, the first being "~bx source 1". The name is registered in lower
    // case because storedQuery looks it up that way.
    auto found = m_sourceNames.constFind(text);
    if (found != m_sourceNames.constEnd())
        return *found;
    const QString name = QStringLiteral("~bx source %1").arg(m_sourceNames.size() + 1);
    m_sourceNames.insert(text, name);
    m_sources.insert(name.toLower(), text);
    return name;
}

bool Connection::hasQueryDefTable() const
{
    Statement statement(m_db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    statement.bind({QString::fromLatin1(kQueryDefTable)});
    return statement.step();
}

std::optional<Connection::StoredDefinition> Connection::storedDefinition(const QString &name) const
{
    if (!m_db)
        return std::nullopt;
    try {
        std::shared_ptr<Statement> statement;
        try {
            statement = cachedStatement(QStringLiteral("SELECT Name, SqlText FROM %1 WHERE Name = ?").arg(QLatin1String(kQueryDefTable)));
        } catch (const SqliteFailure &) {
            // Whether the table exists is asked only after preparing has failed, so an ordinary
            // lookup costs one statement. If the table does exist, the failure has another cause
            // and is passed on.
            if (!hasQueryDefTable())   // a file without definitions yet
                return std::nullopt;
            throw;
        }
        statement->bind({name});
        std::optional<StoredDefinition> found;
        if (statement->step())
            found = StoredDefinition{statement->value(0).toString(), statement->value(1).toString()};
        return found;
    } catch (const SqliteFailure &failure) {
        throw DbException(const_cast<Connection *>(this)->mapFailure(failure, sql::StatementKind::Select, {}));
    }
}

QStringList Connection::queryDefNames() const
{
    ensureOpen();
    QStringList names;
    if (!hasQueryDefTable())
        return names;
    Statement statement(m_db, QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(QLatin1String(kQueryDefTable)));
    while (statement.step())
        names << statement.value(0).toString();
    return names;
}

void Connection::createQueryDef(const QString &name, const QString &text)
{
    ensureOpen();
    if (name.trimmed().isEmpty())
        raise(err::InvalidOperation);
    const SchemaCheck check(*this);
    // Stored queries and tables share one set of names, since a statement can use either as its
    // source.
    if (storedDefinition(name) || table(name))
        raise(err::ObjectExists, name);
    sql::translate(text, *this); // a statement that cannot be translated is refused now, not when used
    if (!hasQueryDefTable())
        exec(QStringLiteral("CREATE TABLE %1 (Name TEXT COLLATE %2 PRIMARY KEY, SqlText TEXT NOT NULL)")
                 .arg(QLatin1String(kQueryDefTable), QLatin1String(sql::kTextCollation)));
    runWrite(QStringLiteral("INSERT INTO %1 (Name, SqlText) VALUES (?, ?)").arg(QLatin1String(kQueryDefTable)),
             {name, text}, sql::StatementKind::Insert, QString::fromLatin1(kQueryDefTable));
    // Adding a row does not raise SQLite's schema version, so dropStaleCaches would not notice the
    // new query; the caches are emptied here.
    schemaChanged();
}

void Connection::deleteQueryDef(const QString &name)
{
    ensureOpen();
    if (!storedDefinition(name))
        raise(err::ItemNotFound);
    runWrite(QStringLiteral("DELETE FROM %1 WHERE Name = ?").arg(QLatin1String(kQueryDefTable)), {name},
             sql::StatementKind::Delete, QString::fromLatin1(kQueryDefTable));
    // Needed for the same reason as after creating one: a cached translation may still contain the
    // deleted query.
    schemaChanged();
}

QStringList Connection::userTableNames() const
{
    ensureOpen();
    QStringList names;
    // The underscore is escaped because LIKE reads it as "any character"; unescaped, a user table
    // named sqliteData would be left out as well.
    Statement statement(m_db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> ? ORDER BY name"));
    statement.bind({QString::fromLatin1(kQueryDefTable)});
    while (statement.step())
        names << statement.value(0).toString();
    return names;
}

QStringList Connection::primaryKey(const QString &table) const
{
    QList<QPair<int, QString>> columns;
    Statement statement(m_db, QStringLiteral("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0"));
    statement.bind({table});
    while (statement.step())
        columns.append({int(statement.value(1).toLongLong()), statement.value(0).toString()});
    // pk is the column's place in the key, counted from 1, and can differ from the table's column
    // order: A with 2 and B with 1 give the key B, A.
    std::sort(columns.begin(), columns.end());
    QStringList names;
    for (const auto &column : columns)
        names << column.second;
    return names;
}

std::vector<ForeignKey> Connection::foreignKeysFrom(const QString &child) const
{
    std::vector<ForeignKey> keys;
    Statement statement(m_db, QStringLiteral("SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) ORDER BY id, seq"));
    statement.bind({child});
    qint64 current = -1;
    while (statement.step()) {
        const qint64 id = statement.value(0).toLongLong();
        // SQLite returns one row per column, and rows with the same id form one key. A key of two
        // columns arrives as two rows and ends as one ForeignKey with two entries on each side.
        if (id != current) {
            keys.push_back(ForeignKey{child, {}, statement.value(1).toString(), {}});
            current = id;
        }
        keys.back().childColumns << statement.value(2).toString();
        keys.back().parentColumns << statement.value(3).toString();
    }
    for (ForeignKey &key : keys) {
        // A reference declared without parent columns comes back with Null names; it means the
        // parent's primary key, which is filled in here.
        if (std::any_of(key.parentColumns.begin(), key.parentColumns.end(), [](const QString &c) { return c.isEmpty(); }))
            key.parentColumns = primaryKey(key.parent);
    }
    return keys;
}

std::vector<ForeignKey> Connection::foreignKeysTo(const QString &parent) const
{
    // SQLite lists foreign keys from the child's side only, so every user table is searched. A
    // table that refers to itself is found too.
    std::vector<ForeignKey> keys;
    for (const QString &name : userTableNames())
        for (const ForeignKey &key : foreignKeysFrom(name))
            if (equalNames(key.parent, parent))
                keys.push_back(key);
    return keys;
}

// ---------------------------------------------------------------- statements

QVariantList Connection::placeholderValues(const sql::Translation &translation, const ParameterValues &parameters) const
{
    // Counts entries without a value and entries not supplied. With three parameters, two supplied
    // and one of those unset, the error says 1 + 1 = 2.
    int unset = 0;
    for (const auto &value : parameters)
        if (!value)
            ++unset;
    if (parameters.size() < translation.parameters.size())
        unset += int(translation.parameters.size() - parameters.size());
    if (unset > 0)
        raise(err::TooFewParameters, QString::number(unset));
    QVariantList values;
    const QVariant now(toSerialDate(localNow())); // one now for the whole statement
    // Follows the order of the placeholders, not of the parameters, so one parameter can supply
    // several of them.
    for (const sql::Binding &binding : translation.bindings) {
        switch (binding.kind) {
        case sql::Binding::Kind::Parameter:
            values << *parameters.at(size_t(binding.parameter));
            break;
        case sql::Binding::Kind::Constant:
            values << toStored(binding.constant);
            break;
        case sql::Binding::Kind::Now:
            values << now;
            break;
        }
    }
    return values;
}

int Connection::runWrite(const QString &sql, const QVariantList &values, sql::StatementKind kind, const QString &table)
{
    ensureOpen();
    try {
        const std::shared_ptr<Statement> statement = cachedStatement(sql);
        statement->bind(values);
        while (statement->step()) {
        }
        // Counts the rows that the statement changed itself, not those changed by triggers or
        // foreign-key actions.
        return sqlite3_changes(m_db);
    } catch (const SqliteFailure &failure) {
        // By now the statement has been released and reset, so diagnoseForeignKey can run the same
        // text again. The levels are checked first because mapping the error may run SQL of its
        // own.
        checkTransactionEnded();
        throw DbException(mapFailure(failure, kind, table, sql, values));
    }
}

// Takes the translation by value: a data definition empties the cache that a reference from
// translation would point into.
int Connection::execute(sql::Translation translation, const ParameterValues &parameters, int options)
{
    ensureOpen();
    switch (translation.kind) {
    case sql::StatementKind::Select:
        raise(err::CannotExecuteSelect);
    case sql::StatementKind::DataDefinition:
        runDataDefinition(translation);
        return 0;
    default:
        return runAction(translation, placeholderValues(translation, parameters), options & option::FailOnError);
    }
}

// With failOnError one refused row fails the whole statement; without it, refused rows are left
// out and the rest are changed.
int Connection::runAction(const sql::Translation &translation, const QVariantList &values, bool failOnError)
{
    ensureOpen();
    const QString sql = translation.statements.value(0);
    if (failOnError)
        return runWrite(sql, values, translation.kind, translation.targetTable);

    // Rows that cannot be changed are skipped: unique, Null and CHECK refusals
    // through SQLite's IGNORE, foreign-key refusals through temporary triggers.
    QString skipping = sql;
    static const QRegularExpression leading(QStringLiteral("^\\s*(INSERT|UPDATE)\\s"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = leading.match(sql);
    // Inserted right after the keyword: "UPDATE T SET" becomes "UPDATE OR IGNORE T SET". A DELETE
    // does not match and depends on the triggers alone.
    if (match.hasMatch())
        skipping.insert(match.capturedEnd(1), QLatin1String(" OR IGNORE"));
    const QStringList triggers = translation.targetTable.isEmpty()
                                     ? QStringList()
                                     : installSkipTriggers(translation.targetTable, translation.kind);
    // Run after success and failure alike, because a trigger left behind would silently skip rows
    // in later statements that ought to fail.
    auto dropTriggers = [&] {
        for (const QString &trigger : triggers)
            sqlite3_exec(m_db, QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(quoted(trigger)).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
    };
    try {
        const int changed = runWrite(skipping, values, translation.kind, translation.targetTable);
        dropTriggers();
        return changed;
    } catch (...) {
        dropTriggers();
        throw;
    }
}

// Builds one temporary trigger whose condition is true for a row that a foreign key would refuse.
// SQLite's OR IGNORE does not cover foreign keys, so such a row has to be stopped before it is
// changed.
QStringList Connection::installSkipTriggers(const QString &table, sql::StatementKind kind)
{
    auto rowMatches = [](const ForeignKey &key, const QString &row, bool childSide) {
        // childSide: the row is the child's NEW row, matched against the parent table;
        // otherwise the row is the parent's OLD row, matched against the child table.
        QStringList terms;
        for (int i = 0; i < key.childColumns.size(); ++i) {
            const QString other = childSide ? quoted(key.parent) + "." + quoted(key.parentColumns.value(i))
                                            : quoted(key.child) + "." + quoted(key.childColumns.at(i));
            const QString own = row + "." + quoted(childSide ? key.childColumns.at(i) : key.parentColumns.value(i));
            terms << other + " = " + own;
        }
        return terms.join(QLatin1String(" AND "));
    };
    QStringList conditions;
    if (kind == sql::StatementKind::Insert || kind == sql::StatementKind::Update) {
        // The new row is skipped when it names a parent that does not exist. If one of its key
        // columns is Null, SQLite does not enforce the key, so the row is let through.
        for (const ForeignKey &key : foreignKeysFrom(table)) {
            QStringList present;
            for (const QString &column : key.childColumns)
                present << "NEW." + quoted(column) + " IS NOT NULL";
            conditions << "(" + present.join(" AND ") + " AND NOT EXISTS (SELECT 1 FROM " + quoted(key.parent)
                              + " WHERE " + rowMatches(key, "NEW", true) + "))";
        }
    }
    if (kind == sql::StatementKind::Delete || kind == sql::StatementKind::Update) {
        for (const ForeignKey &key : foreignKeysTo(table)) {
            QString condition = "EXISTS (SELECT 1 FROM " + quoted(key.child) + " WHERE " + rowMatches(key, "OLD", false) + ")";
            // Changing a parent row matters only if a referenced column takes another value. IS
            // NOT compares Nulls as well, where <> would give Null and miss the change.
            if (kind == sql::StatementKind::Update) {
                QStringList changed;
                for (const QString &column : key.parentColumns)
                    changed << "NEW." + quoted(column) + " IS NOT OLD." + quoted(column);
                condition = "((" + changed.join(" OR ") + ") AND " + condition + ")";
            }
            conditions << condition;
        }
    }
    if (conditions.isEmpty())
        return {};
    const QString event = kind == sql::StatementKind::Insert   ? QStringLiteral("INSERT")
                          : kind == sql::StatementKind::Update ? QStringLiteral("UPDATE")
                                                               : QStringLiteral("DELETE");
    const QString name = QStringLiteral("bx_skip_%1").arg(++m_triggerSerial);
    // A temporary trigger lives outside the database file, so the file's schema is not changed.
    // RAISE(IGNORE) abandons the current row without an error and goes on with the next.
    exec("CREATE TEMP TRIGGER " + quoted(name) + " BEFORE " + event + " ON " + quoted(table) + " FOR EACH ROW WHEN "
         + conditions.join(" OR ") + " BEGIN SELECT RAISE(IGNORE); END");
    return {name};
}

void Connection::runDataDefinition(const sql::Translation &translation)
{
    ensureOpen();
    // All statements of one definition, or none of them.
    exec(QStringLiteral("SAVEPOINT bx_ddl"));
    try {
        for (const QString &statement : translation.statements) {
            try {
                execRaw(m_db, statement.toUtf8().constData());
            } catch (const SqliteFailure &failure) {
                throw DbException(mapFailure(failure, sql::StatementKind::DataDefinition, translation.targetTable));
            }
        }
        exec(QStringLiteral("RELEASE bx_ddl"));
    } catch (...) {
        // If SQLite has already rolled everything back, the savepoint no longer exists. The calls
        // go straight to SQLite so that their own failures cannot hide the first error.
        if (!sqlite3_get_autocommit(m_db)) {
            sqlite3_exec(m_db, "ROLLBACK TO bx_ddl", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE bx_ddl", nullptr, nullptr, nullptr);
        }
        // A table rebuild defers foreign-key checks; a rollback inside an outer
        // transaction does not undo that, so a failed rebuild must.
        if (translation.rebuildsTable)
            sqlite3_exec(m_db, "PRAGMA defer_foreign_keys = OFF", nullptr, nullptr, nullptr);
        checkTransactionEnded();
        // The caches are emptied after a failure too, since tables read halfway through the
        // definition may have been rolled back.
        schemaChanged();
        throw;
    }
    schemaChanged();
}

// ---------------------------------------------------------------- errors

DbError Connection::mapFailure(const SqliteFailure &failure, sql::StatementKind kind, const QString &table,
                               const QString &sql, const QVariantList &values)
{
    const QString &message = failure.message;
    // Goes from exact codes to message texts: constraint codes first, then errors raised by the
    // dialect, then other codes, and last the wording of SQLite's messages.
    switch (failure.code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        return makeError(err::DuplicateKey);
    case SQLITE_CONSTRAINT_NOTNULL: {
        const QString field = captured(message, QStringLiteral("NOT NULL constraint failed: (.+)$"));
        // "NOT NULL constraint failed: Customers.Name" gives the table Customers and the column
        // Name. A column of the primary key is reported as a Null in the index, another as a
        // missing required value.
        const int dot = field.indexOf(QLatin1Char('.'));
        const QString tableName = dot > 0 ? field.left(dot) : table;
        const QString column = field.mid(dot + 1);
        if (m_db && primaryKey(tableName).contains(column, Qt::CaseInsensitive))
            return makeError(err::NullInIndex);
        return makeError(err::NullInRequiredField, field);
    }
    case SQLITE_CONSTRAINT_CHECK: {
        // The start of the constraint's name tells which built-in rule was broken. A name with
        // none of these prefixes is reported as a validation rule.
        const QString name = captured(message, QStringLiteral("CHECK constraint failed: (.+)$")).trimmed();
        if (name.startsWith(QLatin1String(sql::kCheckNotNull), Qt::CaseInsensitive))
            return makeError(err::NullInIndex);
        if (name.startsWith(QLatin1String(sql::kCheckTooLong), Qt::CaseInsensitive))
            return makeError(err::FieldTooSmall);
        if (name.startsWith(QLatin1String(sql::kCheckRange), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String(sql::kCheckYesNo), Qt::CaseInsensitive))
            return makeError(err::NumericOverflow);
        return makeError(err::ValidationRule, name, table);
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return diagnoseForeignKey(kind, table, sql, values);
    default:
        break;
    }
    // The dialect's functions (and the checks of a table rebuild) carry their number in the text.
    if (const std::optional<DbError> dialect = sql::dialectError(message))
        return *dialect;
    if (const std::optional<DbError> byCode = errorForCode(failure, table, m_canonicalPath))
        return *byCode;
    QString name;
    if (!(name = captured(message, QStringLiteral("^table (?:\"?)(.+?)(?:\"?) already exists"))).isEmpty())
        return makeError(err::TableExists, name);
    if (!(name = captured(message, QStringLiteral("^index (?:\"?)(.+?)(?:\"?) already exists"))).isEmpty())
        return makeError(err::IndexExists, table, name);
    if (!(name = captured(message, QStringLiteral("^duplicate column name: (.+)$"))).isEmpty())
        return makeError(err::FieldExists, name, table);
    if (!(name = captured(message, QStringLiteral("^no such function: (.+)$"))).isEmpty())
        return makeError(err::UndefinedFunction, name);
    if (!(name = captured(message, QStringLiteral("^no such table: (?:main\\.)?(.+)$"))).isEmpty())
        return kind == sql::StatementKind::DataDefinition ? makeError(err::TableDoesNotExist, name)
                                                          : makeError(err::InputTableNotFound, name);
    if (!(name = captured(message, QStringLiteral("^no such index: (.+)$"))).isEmpty())
        return makeError(err::ItemNotFound);
    // Outside data definitions an unknown column name is reported as one parameter without a
    // value.
    if (!(name = captured(message, QStringLiteral("^no such column: (.+)$"))).isEmpty())
        return kind == sql::StatementKind::DataDefinition ? makeError(err::ItemNotFound)
                                                          : makeError(err::TooFewParameters, QStringLiteral("1"));
    if (message.contains(QLatin1String("no transaction is active")))
        return makeError(err::NoTransaction);
    if (message.contains(QLatin1String("syntax error")))
        return makeError(err::SyntaxInExpression, message);
    return makeError(err::ReservedError, message);
}

// SQLite says only that a foreign key refused the statement. Running it again
// with the checks deferred, inside a savepoint that is rolled back, tells
// which table holds the related rows or lacks the required one.
DbError Connection::diagnoseForeignKey(sql::StatementKind kind, const QString &table, const QString &sql,
                                       const QVariantList &values)
{
    QString child;
    QString parent;
    if (m_db && !sql.isEmpty() && !table.isEmpty()) {
        // The statement's own table is checked first, for a missing parent, then the tables that
        // refer to it, for rows left without one.
        QStringList checked{table};
        for (const ForeignKey &key : foreignKeysTo(table))
            if (!checked.contains(key.child, Qt::CaseInsensitive))
                checked << key.child;
        if (sqlite3_exec(m_db, "SAVEPOINT bx_diagnose", nullptr, nullptr, nullptr) == SQLITE_OK) {
            // Deferring lets the statement run to its end and leave its violation in place, where
            // foreign_key_check can find it.
            sqlite3_exec(m_db, "PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr);
            try {
                Statement again(m_db, sql);
                again.bind(values);
                while (again.step()) {
                }
                for (const QString &name : checked) {
                    Statement check(m_db, QStringLiteral("PRAGMA foreign_key_check(%1)").arg(quoted(name)));
                    if (check.step()) {
                        // Of the columns that foreign_key_check returns, the first is the child
                        // table and the third the parent table.
                        child = check.value(0).toString();
                        parent = check.value(2).toString();
                        break;
                    }
                }
            } catch (const SqliteFailure &) {
            }
            // Undoes the second run, so the diagnosis changes no rows. The deferral is then
            // switched off, since it would otherwise last until an outer transaction ends.
            sqlite3_exec(m_db, "ROLLBACK TO bx_diagnose", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE bx_diagnose", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "PRAGMA defer_foreign_keys = OFF", nullptr, nullptr, nullptr);
        }
    }
    if (!child.isEmpty()) {
        // An insert into Orders with an unknown customer leaves the bad row in Orders itself, so
        // the missing Customers record is named. Deleting a customer with orders leaves it in
        // another table, and that table is named.
        if (equalNames(child, table) && kind != sql::StatementKind::Delete)
            return makeError(err::RelatedRecordRequired, parent);
        return makeError(err::RelatedRecordsExist, child);
    }
    // Not found again (the statement behaves differently the second time): name what the kind suggests.
    if (m_db && !table.isEmpty()) {
        if (kind == sql::StatementKind::Delete) {
            const auto keys = foreignKeysTo(table);
            return makeError(err::RelatedRecordsExist, keys.empty() ? table : keys.front().child);
        }
        const auto keys = foreignKeysFrom(table);
        return makeError(err::RelatedRecordRequired, keys.empty() ? table : keys.front().parent);
    }
    return makeError(kind == sql::StatementKind::Delete ? err::RelatedRecordsExist : err::RelatedRecordRequired, table);
}

bool isProgramDatabase(const QString &path)
{
    // Looks at the file's header only, so true does not mean that the rest of the database is
    // undamaged.
    return QFileInfo(path).isFile() && headerError(path) == 0;
}

} // namespace bx::engine
