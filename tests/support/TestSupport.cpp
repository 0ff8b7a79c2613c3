/*
 * Gives tests throwaway surroundings: temporary folders, a redirected environment and settings, a
 * tiny mounted disk, and small file helpers. The scratch classes make their change in the
 * constructor and undo it in the destructor, so an object must outlive the code that relies on it.
 * Environment, current folder and settings belong to the whole process, not to one test.
 */
#include "support/TestSupport.h"

#include "platform/ApplicationFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace bx::test {

ScratchDir::ScratchDir() : m_dir(QDir::tempPath() + "/bx-test-XXXXXX") {}

ScratchHome::ScratchHome(const QString &home, const QString &dataHome)
    : m_home(qgetenv("HOME")), m_data(qgetenv("XDG_DATA_HOME")), m_cwd(QDir::currentPath())
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    QDir::setCurrent(home);
}

ScratchHome::~ScratchHome()
{
    QDir::setCurrent(m_cwd);
    qputenv("HOME", m_home);
    // An XDG_DATA_HOME that was unset or empty before is removed, not put back as an empty value.
    m_data.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", m_data);
}

ScratchSettings::ScratchSettings(const QString &settingsFile, const QString &applicationFolder)
{
    bx::platform::setSettingsFileName(settingsFile);
    bx::platform::setApplicationFolder(applicationFolder);
}

ScratchSettings::~ScratchSettings()
{
    bx::platform::setSettingsFileName(QString());
    bx::platform::setApplicationFolder(QString());
}

void touch(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QStringList logLines(const QString &path)
{
    QStringList lines;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return lines;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.mid(line.indexOf(QStringLiteral(" -- ")) + 4);
    return lines;
}

QString fixturePath(const QString &name)
{
    return QStringLiteral(BX_FIXTURES_DIR) + "/" + name;
}

QString screensDir()
{
    const QString dir = QStringLiteral(BX_SCREENS_DIR);
    QDir().mkpath(dir);
    return dir;
}

SmallDisk::SmallDisk(const QString &folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    // For a user other than root the mount is not even tried; the folder stays an ordinary one and
    // the destructor unmounts nothing.
    m_mounted = ::geteuid() == 0
        && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount(QFile::encodeName(m_folder).constData());
}

void SmallDisk::fill(qint64 leaveFree)
{
    QFile filler(file(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::Append));
    const QByteArray block(4096, 'x');
    struct statvfs info {};
    // The flush hands each block to the file system, so that the next statvfs counts it. Filling
    // goes by whole blocks and can end up to one block below the target: with 12288 bytes free and
    // 10000 to leave, one more block is written and 8192 remain.
    while (::statvfs(QFile::encodeName(m_folder).constData(), &info) == 0
           && qint64(info.f_bavail) * qint64(info.f_frsize) > leaveFree && filler.write(block) == block.size()
           && filler.flush()) {
    }
}

} // namespace bx::test
