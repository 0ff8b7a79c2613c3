#include "platform/InstanceLock.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace bx::platform {

InstanceLock::InstanceLock(const QString &folder)
    : m_fileName(folder + QLatin1Char('/') + appInfo().productName + QStringLiteral(".lock")),
      m_lock(m_fileName)
{
    // A lock counts as stale only when its process is gone, never by its age:
    // a program may run for days.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::tryAcquire()
{
    if (m_lock.isLocked())
        return true;
    QDir().mkpath(QFileInfo(m_fileName).path());
    return m_lock.tryLock(0);
}

void InstanceLock::release()
{
    m_lock.unlock();
}

QString runtimeFolder()
{
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

bool anotherInstanceRunning()
{
    static InstanceLock lock(runtimeFolder());
    return !lock.tryAcquire() && lock.error() == QLockFile::LockFailedError;
}

} // namespace bx::platform
