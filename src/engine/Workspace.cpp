/*
 * Manages a session's open databases, its nested transactions and the upkeep of closed database
 * files. The shared state holds weak references to databases and connections, so callers own what
 * they open, and forgetClosed drops entries that died or closed. One transaction level spans the
 * live connections: begin, commit and rollback loop over them and move the level in step.
 * Compacting and repair need a file this workspace does not have open; both copy it with VACUUM
 * INTO to a temporary file beside its destination, sync it, and rename it without overwriting.
 */
#include "engine/Workspace.h"
#include "engine/Connection.h"
#include "engine/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

namespace bx::engine {

namespace {

// A file beside the target, made empty and exclusively, that becomes the
// target once complete, with the access rights the file will have then.
QString makeTemporaryBeside(const QString &target, mode_t mode)
{
    const QFileInfo info(target);
    // The same directory keeps the later rename within one file system; mkstemp writes the chosen
    // name into pattern, which is why that buffer is decoded as the result.
    QByteArray pattern = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        raise(errno == ENOENT || errno == ENOTDIR ? err::InvalidPath : err::CannotOpenFile, target);
    const bool modeSet = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!modeSet) {
        ::unlink(pattern.constData());
        raise(err::CannotOpenFile, target);
    }
    return QFile::decodeName(pattern);
}

// The rights of a new file of this user: read and write as the umask allows.
mode_t newFileMode()
{
    // The umask can only be read by setting it, so it is put back at once; a mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The rights a file has now (for a file that is replaced by a rebuilt one).
mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : newFileMode();
}

bool syncPath(const QString &path, bool directory)
{
    // A directory cannot be opened for writing, so it is opened read-only; syncing it is what
    // makes a rename inside it last through a power cut.
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Gives a complete file its final name without ever replacing a file there.
// Returns false when the name is taken.
bool renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        raise(err::DiskError);
    // File systems without the no-replace rename: a hard link is never made over an existing name.
    if (::link(source.constData(), target.constData()) != 0) {
        if (errno == EEXIST)
            return false;
        raise(err::DiskError);
    }
    ::unlink(source.constData());
    return true;
}

// Opens a closed database file to read it, refusing what open would refuse.
sqlite3 *openClosedFile(const WorkspaceState &state, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        raise(err::FileNotFound, path);
    if (!info.isFile())
        raise(err::InvalidPath, path);
    if (state.connectionFor(path))
        raise(err::FileInUse, path);
    // A trial open, closed again at once, so that a file without read rights raises CannotOpenFile
    // before its format is judged.
    if (!QFile(path).open(QIODevice::ReadOnly))
        raise(err::CannotOpenFile, path);
    if (!isProgramDatabase(path))
        raise(err::UnrecognisedFormat, path);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it has to be closed. On
        // success the caller owns the handle.
        sqlite3_close_v2(db);
        raise(err::CannotOpenFile, path);
    }
    sql::registerDialect(db);
    return db;
}

bool vacuumInto(sqlite3 *db, const QString &target)
{
    sqlite3_stmt *statement = nullptr;
    // VACUUM INTO accepts a target that is missing or empty, so the empty file from
    // makeTemporaryBeside will do. On failure the error stays on db, where compactDatabase reads
    // it.
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    const QByteArray name = QFile::encodeName(target);
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

bool integrityOk(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    // A sound file yields a single row saying ok; damage yields rows describing it, so both the
    // first row and the end after it are checked.
    bool ok = sqlite3_step(statement) == SQLITE_ROW
              && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) == "ok";
    if (ok)
        ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

bool fileIsSound(const QString &path)
{
    sqlite3 *db = nullptr;
    bool sound = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sql::registerDialect(db);
        sound = integrityOk(db);
    }
    sqlite3_close_v2(db);
    return sound;
}

} // namespace

Workspace::Workspace() : m_state(std::make_shared<WorkspaceState>()) {}

Workspace::~Workspace()
{
    closeAll();
}

Workspace &Workspace::defaultWorkspace()
{
    static Workspace workspace;
    return workspace;
}

std::shared_ptr<Database> Workspace::openDatabase(const QString &path)
{
    return recording(m_state->errors, [&] {
        // Opening a file that is already open shares its connection, and so its transactions,
        // between the Database objects.
        std::shared_ptr<Connection> connection = m_state->connectionFor(path);
        if (!connection)
            connection = Connection::open(path, m_state);
        auto database = std::shared_ptr<Database>(new Database(path, connection));
        forgetClosed();
        m_state->databases.push_back(database);
        return database;
    });
}

std::shared_ptr<Database> Workspace::createDatabase(const QString &path, const QString &)
{
    return recording(m_state->errors, [&] {
        auto database = std::shared_ptr<Database>(new Database(path, Connection::create(path, m_state)));
        forgetClosed();
        m_state->databases.push_back(database);
        return database;
    });
}

QList<std::shared_ptr<Database>> Workspace::databases() const
{
    QList<std::shared_ptr<Database>> open;
    for (const auto &weak : m_state->databases)
        if (auto database = weak.lock(); database && database->isOpen())
            open << database;
    return open;
}

std::shared_ptr<Database> Workspace::database(const QString &path) const
{
    for (const auto &database : databases())
        if (database->name() == path || sameFile(database->name(), path))
            return database;
    return nullptr;
}

void Workspace::closeAll()
{
    // databases() returns a separate list of strong references, so closing cannot disturb the
    // loop. Connections still live after that are closed directly, before the level goes back to
    // 0.
    for (const auto &database : databases())
        database->close();
    for (const auto &connection : m_state->liveConnections())
        connection->close();
    m_state->databases.clear();
    m_state->connections.clear();
    m_state->level = 0;
}

void Workspace::idle()
{
    for (const auto &connection : m_state->liveConnections())
        sqlite3_db_release_memory(connection->db());
    forgetClosed();
}

void Workspace::forgetClosed()
{
    std::erase_if(m_state->databases, [](const std::weak_ptr<Database> &weak) {
        const auto database = weak.lock();
        return !database || !database->isOpen();
    });
    std::erase_if(m_state->connections, [](const std::weak_ptr<Connection> &weak) {
        const auto connection = weak.lock();
        return !connection || !connection->isOpen();
    });
}

void Workspace::beginTransaction()
{
    recording(m_state->errors, [&] {
        const int level = m_state->level + 1;
        std::vector<std::shared_ptr<Connection>> begun;
        try {
            for (const auto &connection : m_state->liveConnections()) {
                connection->beginLevel(level);
                begun.push_back(connection);
            }
        } catch (...) {
            // If a later connection refuses the level, those already begun are rolled back and the
            // level stays as it was; errors from that are swallowed so that the first one is
            // rethrown.
            for (const auto &connection : begun) {
                try {
                    connection->rollbackLevel(level);
                } catch (...) {
                }
            }
            throw;
        }
        m_state->level = level;
    });
}

void Workspace::commitTransaction()
{
    recording(m_state->errors, [&] {
        // SQLite can end a transaction by itself, so the connections are checked before the level
        // is read.
        for (const auto &connection : m_state->liveConnections())
            connection->checkTransactionEnded();
        if (m_state->level == 0)
            raise(err::NoTransaction);
        for (const auto &connection : m_state->liveConnections())
            connection->commitLevel(m_state->level);
        // Lowered only after the connections have committed: if one throws, the level stays open
        // and ScopedTransaction can still roll it back.
        --m_state->level;
    });
}

void Workspace::rollbackTransaction()
{
    recording(m_state->errors, [&] {
        for (const auto &connection : m_state->liveConnections())
            connection->checkTransactionEnded();
        if (m_state->level == 0)
            raise(err::NoTransaction);
        // Lowered first, unlike in commitTransaction, so the level is gone even if a connection
        // throws: at level 2 the connections get 2 while the state already holds 1.
        const int level = m_state->level--;
        for (const auto &connection : m_state->liveConnections())
            connection->rollbackLevel(level);
    });
}

int Workspace::transactionLevel() const
{
    for (const auto &connection : m_state->liveConnections())
        connection->checkTransactionEnded();
    return m_state->level;
}

QList<DbError> Workspace::errors() const
{
    return m_state->errors.entries();
}

void Workspace::clearErrors()
{
    m_state->errors.clear();
}

void Workspace::compactDatabase(const QString &source, const QString &target)
{
    recording(m_state->errors, [&] {
        const QFileInfo targetInfo(target);
        // An early refusal that saves the copying; the rename below tests the name again in case a
        // file appears there meanwhile.
        if (databaseNameTaken(target))
            raise(err::DatabaseExists);
        if (!targetInfo.absoluteDir().exists())
            raise(err::InvalidPath, target);
        sqlite3 *db = openClosedFile(*m_state, source);
        QString temporary;
        try {
            temporary = makeTemporaryBeside(target, newFileMode());
            if (!vacuumInto(db, temporary)) {
                const int code = sqlite3_errcode(db);
                raise(code == SQLITE_CORRUPT ? err::CorruptDatabase
                      : code == SQLITE_FULL  ? err::DiskFull
                      : code == SQLITE_NOTADB ? err::UnrecognisedFormat
                                              : err::DiskError,
                      source);
            }
            sqlite3_close_v2(db);
            db = nullptr;
            // The contents are synced before the file gets its final name, so a crash does not
            // leave that name on a half-written file.
            if (!syncPath(temporary, false))
                raise(err::DiskError);
            if (!renameWithoutReplacing(temporary, target))
                raise(err::DatabaseExists);
            // The temporary name is gone; clearing it tells the catch block there is nothing to
            // remove. The result of the directory sync is not checked, as the file is already in
            // place.
            temporary.clear();
            syncPath(targetInfo.absolutePath(), true);
        } catch (...) {
            sqlite3_close_v2(db);
            if (!temporary.isEmpty())
                QFile::remove(temporary);
            throw;
        }
    });
}

RepairResult Workspace::repairDatabase(const QString &path)
{
    return recording(m_state->errors, [&] {
        sqlite3 *db = openClosedFile(*m_state, path);
        const bool sound = integrityOk(db);
        if (sound) {
            sqlite3_close_v2(db);
            return RepairResult{RepairOutcome::Sound, {}};
        }
        // Rebuilt through a temporary file; the damaged original is kept, never overwritten.
        QString temporary;
        try {
            temporary = makeTemporaryBeside(path, modeOf(path));
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        const bool rebuilt = vacuumInto(db, temporary);
        sqlite3_close_v2(db);
        // Tested in this order, each only if the one before held. Up to here the original has kept
        // its name, so giving up costs only the temporary file.
        if (!rebuilt || !fileIsSound(temporary) || !syncPath(temporary, false)) {
            QFile::remove(temporary);
            return RepairResult{RepairOutcome::BeyondRepair, {}};
        }
        const QFileInfo info(path);
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString damaged;
        // For data.db the names tried are data-damaged-STAMP.db, then data-damaged-STAMP-1.db and
        // so on. The rename returns false only for a taken name and raises otherwise, so the loop
        // cannot spin on a disk error.
        for (int attempt = 0; damaged.isEmpty(); ++attempt) {
            const QString candidate = info.dir().filePath(
                info.completeBaseName() + "-damaged-" + stamp + (attempt ? QStringLiteral("-%1").arg(attempt) : QString())
                + (info.suffix().isEmpty() ? QString() : "." + info.suffix()));
            try {
                // The damaged file gives up its name first, because the rebuilt one cannot be
                // renamed over it.
                if (renameWithoutReplacing(path, candidate))
                    damaged = candidate;
            } catch (...) {
                QFile::remove(temporary);
                throw;
            }
        }
        if (!renameWithoutReplacing(temporary, path)) {
            renameWithoutReplacing(damaged, path);
            QFile::remove(temporary);
            raise(err::DiskError);
        }
        // Both renames happened in this directory, so one sync covers them.
        syncPath(info.absolutePath(), true);
        return RepairResult{RepairOutcome::Rebuilt, damaged};
    });
}

} // namespace bx::engine
