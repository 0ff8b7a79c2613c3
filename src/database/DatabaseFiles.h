#pragma once
#include <QString>
#include <QStringList>

// Which file a database path names, and which files belong with it.
namespace bx::database {

// True when the two paths name the same file: the real file behind each
// (links and "." or ".." resolved), compared exactly, since letter case
// matters on this system ("Demo.mdb" and "demo.mdb" are two files).
bool sameDatabaseFile(const QString &a, const QString &b);

// The files that lie beside an open database and go with it: its lock file
// (the same name with the extension "ldb") and SQLite's journal and WAL
// files, each named from the exact path, never by rewriting another part of it.
QStringList sideFiles(const QString &databasePath);

// Those side files that exist now.
QStringList existingSideFiles(const QString &databasePath);

} // namespace bx::database
