#pragma once
#include <QLockFile>
#include <QString>

namespace bx::platform {

// One running instance per user: a lock file in a folder (by default the
// user's runtime folder). A lock left by an instance that died is taken over.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &folder);
    // True when this holder now owns the lock (also when it owned it already).
    bool tryAcquire();
    void release();
    // Why the last tryAcquire failed: LockFailedError when another holder has it.
    QLockFile::LockError error() const { return m_lock.error(); }
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QLockFile m_lock;
};

// The user's runtime folder (XDG_RUNTIME_DIR), "/"-separated.
QString runtimeFolder();

// Takes the program's lock on the first call and keeps it until the process
// ends; true when another instance of the program holds it. A lock file that
// cannot be made at all (no runtime folder) does not stop the program.
bool anotherInstanceRunning();

} // namespace bx::platform
