#pragma once
// Helpers shared by the database services, private to this library.
#include "shell/ErrorReport.h"

#include <exception>

namespace bx::engine {
class Database;
class Workspace;
}

namespace bx::database {

using bx::pendingError;   // the error in flight, as Report_Error takes it

// Option value 160: fail on error, with consistent updates.
inline constexpr int kFailOnErrorConsistent = 160;

// Main_Database and Main_Workspace for a procedure that needs them; without
// one the engine's error is raised, so the caller reports it like any other.
engine::Database &mainDatabaseOrRaise();
engine::Workspace &mainWorkspaceOrRaise();

// Rolls back the workspace's transaction after a failure that is already
// being reported; a second failure there has nothing to add.
void rollbackQuietly();

} // namespace bx::database
