#pragma once
#include <QString>
#include <QStringList>

namespace bx::platform {

// Drive types as the file chooser tells them apart.
enum DriveType : int {
    DriveUnknown = 0,     // the type could not be determined (no such volume)
    DriveRemovable = 2,   // the kernel flags the disk as removable
    DriveFixed = 3,       // every other mounted volume
};

// The type of the volume that holds path (a mount point or any path on it).
int driveType(const QString &path);

// The type of a block device such as "/dev/sdb1", read from sysRoot/block/*/removable.
int driveTypeOfDevice(const QString &device, const QString &sysRoot = QStringLiteral("/sys"));

// The mount points of the mounted, ready volumes.
QStringList mountedVolumes();

} // namespace bx::platform
