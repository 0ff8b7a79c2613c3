/*
 * Checks that one instance at a time holds the lock of a folder, and that a dead instance's lock
 * blocks nobody.
 */
#include "platform/InstanceLock.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSysInfo>
#include <gtest/gtest.h>

using bx::platform::InstanceLock;

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    bx::test::ScratchDir scratch;
    InstanceLock first(scratch.path());
    InstanceLock second(scratch.path());
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(first.tryAcquire());        // asking again keeps it
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_EQ(second.error(), QLockFile::LockFailedError);
    first.release();
    EXPECT_TRUE(second.tryAcquire());
    EXPECT_FALSE(first.tryAcquire());
}

TEST(InstanceLock, LockOfAnInstanceThatDiedIsTakenOver)
{
    bx::test::ScratchDir scratch;
    InstanceLock lock(scratch.path());
    // What a crashed instance leaves: its process id (no longer running), name and host.
    QFile stale(lock.fileName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // QLockFile checks the process id only when the host name is this machine's, so the real name
    // is needed; the id lies far above those Linux gives out.
    stale.write("2147483646\nbursalix\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_TRUE(lock.tryAcquire());
}
