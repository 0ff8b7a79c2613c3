/*
 * Settles where the program's writable data live and fills that folder from the shipped files.
 * Seeding resolves and creates the target first, then looks for a shipped folder and copies what
 * is missing. The folder override is shared by the whole process, so it has to be set before
 * seeding for the files to land there.
 */
#include "platform/ApplicationFolder.h"

#include "platform/AppInfo.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace bx::platform {

namespace {

QString &overriddenFolder()
{
    static QString folder;
    return folder;
}

QString withoutTrailingSlash(QString path)
{
    // The size test keeps the root folder "/" from becoming an empty path, which would mean "no
    // override" here.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString applicationFolder()
{
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return withoutTrailingSlash(QDir::fromNativeSeparators(data)) + QLatin1Char('/') + appInfo().productName;
}

void setApplicationFolder(const QString &folder)
{
    overriddenFolder() = withoutTrailingSlash(QDir::fromNativeSeparators(folder));
}

QString shippedDataFolder()
{
    QStringList candidates;
    // The executable's path needs an application object; before one exists only the build's folder
    // is tried.
    if (QCoreApplication::instance())
        candidates << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
    candidates << appInfo().shippedDataDir;
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

bool seedFolder(const QString &from, const QString &to, QString *failedFile)
{
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        // exists() follows links and is false for a dangling one, so the link itself is tested
        // too.
        const QFileInfo targetInfo(target);
        if (targetInfo.exists() || targetInfo.isSymLink())
            continue;                       // the user's own copy stays as it is
        if (!QDir().mkpath(targetInfo.path()) || !copyFileNoReplace(file, target)) {
            if (failedFile)
                *failedFile = target;
            return false;
        }
    }
    return true;
}

bool seedApplicationFolder(QString *failedFile)
{
    const QString folder = applicationFolder();
    if (!QDir().mkpath(folder)) {
        if (failedFile)
            *failedFile = folder;
        return false;
    }
    const QString shipped = shippedDataFolder();
    // Having no shipped data counts as success: the folder then exists but nothing is added.
    return shipped.isEmpty() || seedFolder(shipped, folder, failedFile);
}

} // namespace bx::platform
