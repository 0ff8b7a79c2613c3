#include "platform/Drives.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace bx::platform;

namespace {

void writeFlag(const QString &path, const char *flag)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(flag);
}

} // namespace

TEST(Drives, RemovableFlagOfTheDiskDecides)
{
    // A kernel's /sys/block as it looks with a USB stick (sdb, one partition)
    // beside the system disk (nvme0n1, one partition).
    bx::test::ScratchDir sys;
    writeFlag(sys.file("block/sdb/removable"), "1\n");
    QDir().mkpath(sys.file("block/sdb/sdb1"));
    writeFlag(sys.file("block/nvme0n1/removable"), "0\n");
    QDir().mkpath(sys.file("block/nvme0n1/nvme0n1p1"));

    const struct { const char *device; int type; } cases[] = {
        {"/dev/sdb", DriveRemovable},
        {"/dev/sdb1", DriveRemovable},
        {"/dev/nvme0n1p1", DriveFixed},
        {"/dev/nvme0n1", DriveFixed},
        {"/dev/sdz9", DriveFixed},          // a device the kernel does not list
        {"tmpfs", DriveFixed},
    };
    for (const auto &c : cases)
        EXPECT_EQ(driveTypeOfDevice(QString::fromLatin1(c.device), sys.path()), c.type) << c.device;
}

TEST(Drives, MountedVolumesAndUnknownPaths)
{
    EXPECT_TRUE(mountedVolumes().contains(QStringLiteral("/")));
    EXPECT_NE(driveType(QStringLiteral("/")), DriveUnknown);
    EXPECT_EQ(driveType(QString()), DriveUnknown);
    EXPECT_EQ(driveType(QStringLiteral("/no/such/volume")), DriveUnknown);
}
