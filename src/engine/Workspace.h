#pragma once
#include "engine/sql/DbError.h"

#include <QList>
#include <QString>
#include <memory>

namespace bx::engine {

class Database;
struct WorkspaceState;

// What repairing a closed file found and did.
enum class RepairOutcome {
    Sound,        // the integrity check passed; the file was not changed
    Rebuilt,      // rebuilt into a sound file at the same path; the damaged file was kept beside it
    BeyondRepair, // it could not be rebuilt; the file was left exactly as it was
};

struct RepairResult
{
    RepairOutcome outcome = RepairOutcome::Sound;
    QString damagedCopy; // for Rebuilt: where the damaged original now lies
};

// The engine's one workspace: the open database files, the transactions
// that span them and the engine's error list. Every failed call replaces
// the error list (errors()); successful calls leave it alone.
class Workspace
{
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    // The process-wide default workspace.
    static Workspace &defaultWorkspace();

    // Opens an existing database file for reading and writing. Never creates
    // and never writes a foreign file: missing 3024, not a database 3343,
    // read-only or locked 3051. A file already open shares its one connection.
    std::shared_ptr<Database> openDatabase(const QString &path);
    // Creates a new empty file (an existing file is never touched: 3204) and
    // opens it. The collating order is accepted and ignored: text always
    // compares without regard to case.
    std::shared_ptr<Database> createDatabase(const QString &path, const QString &collatingOrder = {});
    // The open databases, in the order they were opened.
    QList<std::shared_ptr<Database>> databases() const;
    // The first open database on this file (any handle), or null.
    std::shared_ptr<Database> database(const QString &path) const;
    void closeAll();
    // Lets the engine finish pending work (before and after a close).
    void idle();

    // Transactions nest: an inner commit is final only with the outermost one;
    // commit or rollback with none open raises 3034.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    int transactionLevel() const;

    QList<DbError> errors() const;
    void clearErrors();

    // Compacts a closed file into a new one (an existing target is refused
    // with 3204), written to a temporary file beside the target, synced and
    // renamed without replacing anything.
    void compactDatabase(const QString &source, const QString &target);
    // Checks a closed file and rebuilds it when it is damaged.
    RepairResult repairDatabase(const QString &path);

private:
    void forgetClosed();

    std::shared_ptr<WorkspaceState> m_state;
};

// Whether a file is a database of this program: a SQLite file with the mark
// that creation stamps into its header. Finding out writes nothing; open,
// compaction and repair refuse any other file with 3343.
bool isProgramDatabase(const QString &path);

} // namespace bx::engine
