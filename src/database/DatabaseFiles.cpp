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
    return realFile(a) == realFile(b);
}

QStringList sideFiles(const QString &databasePath)
{
    return {engine::lockFilePath(databasePath), databasePath + QStringLiteral("-journal"),
            databasePath + QStringLiteral("-wal"), databasePath + QStringLiteral("-shm")};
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
