#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace bx::platform {

namespace {

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A trashed file lies in "files" of a trash folder: the home trash "Trash",
// a volume's ".Trash-<uid>" or ".Trash/<uid>" (the freedesktop Trash layout).
bool isTrashLocation(const QString &inTrash)
{
    const QFileInfo info(inTrash);
    if (inTrash.isEmpty() || !info.isAbsolute())
        return false;
    const QDir files(info.absolutePath());
    QDir trash(files);
    if (files.dirName() != QLatin1String("files") || !trash.cdUp())
        return false;
    const QString uid = QString::number(::getuid());
    const QString name = trash.dirName();
    if (name == QLatin1String("Trash") || name == QStringLiteral(".Trash-") + uid)
        return true;
    QDir parent(trash);
    return name == uid && parent.cdUp() && parent.dirName() == QLatin1String(".Trash");
}

// Undoes a move that did not end in a trash folder: the file goes back to its
// name (never over another file) and the stray information file is removed.
void putBack(const QString &moved, const QString &original)
{
    const QFileInfo info(moved);
    if (QFile::rename(moved, original)) {
        QDir trash(info.absolutePath());
        trash.cdUp();
        QFile::remove(trash.filePath(QStringLiteral("info/") + info.fileName() + QStringLiteral(".trashinfo")));
    }
}

} // namespace

bool copyFileNoReplace(const QString &from, const QString &to, QString *errorText)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        setError(errorText, source.errorString());
        return false;
    }
    QTemporaryFile temp(QFileInfo(to).path() + QStringLiteral("/.bx-copy-XXXXXX"));
    if (!temp.open()) {
        setError(errorText, temp.errorString());
        return false;
    }
    constexpr qint64 chunk = 1 << 16;
    while (!source.atEnd()) {
        const QByteArray data = source.read(chunk);
        if ((data.isEmpty() && source.error() != QFile::NoError) || temp.write(data) != data.size()) {
            setError(errorText, source.error() != QFile::NoError ? source.errorString() : temp.errorString());
            return false;
        }
    }
    if (!temp.flush() || ::fsync(temp.handle()) != 0) {
        setError(errorText, temp.errorString());
        return false;
    }
    // A hard link gives the copy its name only when the name is free; the
    // temporary name is removed when `temp` goes.
    if (::link(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(to).constData()) != 0) {
        setError(errorText, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

TrashResult moveToTrash(const QString &path, QString *errorText)
{
    if (!exists(path))
        return TrashResult::Missing;
    // Qt looks for the home trash below the data folder but does not create
    // that folder; without it Qt 6.4 puts the file below the current folder.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(path);
    if (!file.moveToTrash()) {
        setError(errorText, file.errorString());
        return TrashResult::Failed;
    }
    const QString inTrash = file.fileName();   // the file's name in the Trash
    if (!isTrashLocation(inTrash)) {
        putBack(inTrash, path);
        setError(errorText, QStringLiteral("No Trash folder could be found for the file"));
        return TrashResult::Failed;
    }
    if (exists(path)) {
        setError(errorText, QStringLiteral("The file is still there after the move to the Trash"));
        return TrashResult::Failed;
    }
    return TrashResult::Moved;
}

} // namespace bx::platform
