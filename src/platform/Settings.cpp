#include "platform/Settings.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bx::platform {

namespace {

const QString kSection = QStringLiteral("Startup");

QString &overriddenFileName()
{
    static QString name;
    return name;
}

// The per-user store: ~/.config/bursalix32v2/bursalix32v2.conf on Linux.
QString perUserFileName()
{
    const QString product = appInfo().productName;
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, product, product).fileName();
}

QString sectionKey(const QString &key)
{
    // QSettings escapes characters such as "$" itself (as %24), so any key
    // round-trips; only "/" would start a sub-group, and the program's keys have none.
    return kSection + QLatin1Char('/') + key;
}

// Flushes a file's data to the disk; false when it could not.
bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Makes a rename in the folder durable (best effort: some file systems refuse).
void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// What a store's file holds on the disk. Read through a second name (a hard
// link), since Qt answers for a file it has just written from its own cache.
QVariantMap readBack(const QString &path)
{
    const QString other = path + QStringLiteral(".check");
    QVariantMap found;
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) != 0)
        return {{QStringLiteral("<unreadable>"), true}};
    {
        QSettings written(other, QSettings::NativeFormat);
        for (const QString &key : written.allKeys())
            found.insert(key, written.value(key));
        if (written.status() != QSettings::NoError)
            found.insert(QStringLiteral("<unreadable>"), true);
    }
    QFile::remove(other);
    return found;
}

} // namespace

QString settingsFileName()
{
    const QString &name = overriddenFileName();
    return name.isEmpty() ? perUserFileName() : name;
}

QString settingsLocation()
{
    return settingsFileName() + QStringLiteral(" [") + kSection + QLatin1Char(']');
}

void setSettingsFileName(const QString &fileName)
{
    overriddenFileName() = fileName;
}

QString readSetting(const QString &key, const QString &defaultValue)
{
    QSettings store(settingsFileName(), QSettings::NativeFormat);
    return store.value(sectionKey(key), defaultValue).toString();
}

bool writeSettings(const QList<QPair<QString, QString>> &values, int *errorNumber, QString *errorText)
{
    const QString target = settingsFileName();
    const auto fail = [&](QSettings::Status status, const QString &temporary) {
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        if (errorNumber)
            *errorNumber = int(status);
        if (errorText) {
            *errorText = status == QSettings::FormatError
                ? QStringLiteral("The settings file %1 is not in the expected format").arg(target)
                : QStringLiteral("The settings file %1 could not be written").arg(target);
        }
        return false;
    };

    // The new store is written beside the old one, read back and synced, and
    // only then takes its place: Qt's own write does not notice a disk that
    // filled up half way.
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return fail(QSettings::AccessError, QString());
    QVariantMap wanted;
    {
        QSettings old(target, QSettings::NativeFormat);
        if (old.status() != QSettings::NoError)
            return fail(old.status(), QString());
        for (const QString &key : old.allKeys())
            wanted.insert(key, old.value(key));
    }
    for (const auto &[key, value] : values)
        wanted.insert(sectionKey(key), value);
    QString temporary;
    {
        QTemporaryFile file(targetInfo.absoluteFilePath() + QStringLiteral(".XXXXXX"));
        if (!file.open())
            return fail(QSettings::AccessError, QString());
        file.setAutoRemove(false);
        temporary = file.fileName();
    }
    {
        QSettings store(temporary, QSettings::NativeFormat);
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            store.setValue(it.key(), it.value());
        store.sync();
        if (store.status() != QSettings::NoError)
            return fail(store.status(), temporary);
    }
    if (!syncFile(temporary) || readBack(temporary) != wanted)
        return fail(QSettings::AccessError, temporary);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QSettings::AccessError, temporary);
    syncFolder(targetInfo.absolutePath());
    return true;
}

bool writeSetting(const QString &key, const QString &value, int *errorNumber, QString *errorText)
{
    return writeSettings({{key, value}}, errorNumber, errorText);
}

} // namespace bx::platform
