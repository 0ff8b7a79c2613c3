#include "database/DatabaseFiles.h"

#include "engine/Connection.h"

#include <QDir>
#include <QFileInfo>

namespace bx::database {

namespace {

// The file behind a path; for a path that names no file, its cleaned absolute form.
QString realFile(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool sameDatabaseFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Two names of one file (a hard link) are the same file; a name of no file
    // is compared as a path.
    return engine::sameFile(a, b) || realFile(a) == realFile(b);
}

QStringList sideFiles(const QString &databasePath)
{
    QStringList files = engine::journalFilePaths(databasePath);
    files.prepend(engine::lockFilePath(databasePath));
    return files;
}

QStringList existingSideFiles(const QString &databasePath)
{
    QStringList existing;
    for (const QString &file : sideFiles(databasePath))
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
            existing << file;
    return existing;
}

} // namespace bx::database
