#include "platform/Drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace bx::platform {

namespace {

// "1" or "0" from a sysfs removable flag; empty when it cannot be read.
QByteArray readFlag(const QString &file)
{
    QFile flag(file);
    if (!flag.open(QIODevice::ReadOnly))
        return QByteArray();
    return flag.readAll().trimmed();
}

} // namespace

int driveTypeOfDevice(const QString &device, const QString &sysRoot)
{
    if (!device.startsWith(QStringLiteral("/dev/")))
        return DriveFixed;                  // not a disk: tmpfs, overlay, a network share
    // /dev/disk/by-... and /dev/mapper/... are links to the kernel's own name.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
    const QString block = sysRoot + QStringLiteral("/block/");
    // A whole disk has its own entry; a partition lies inside its disk's entry.
    QByteArray flag = readFlag(block + name + QStringLiteral("/removable"));
    if (flag.isEmpty()) {
        const QStringList disks = QDir(block).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &disk : disks) {
            if (QFileInfo(block + disk + QLatin1Char('/') + name).isDir()) {
                flag = readFlag(block + disk + QStringLiteral("/removable"));
                break;
            }
        }
    }
    return flag == "1" ? DriveRemovable : DriveFixed;
}

int driveType(const QString &path)
{
    const QStorageInfo volume(path);
    if (path.trimmed().isEmpty() || !volume.isValid() || !volume.isReady())
        return DriveUnknown;
    return driveTypeOfDevice(QString::fromLocal8Bit(volume.device()));
}

QStringList mountedVolumes()
{
    QStringList roots;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    }
    return roots;
}

} // namespace bx::platform
