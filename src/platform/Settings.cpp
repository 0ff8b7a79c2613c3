#include "platform/Settings.h"

#include "platform/AppInfo.h"

#include <QSettings>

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

bool writeSetting(const QString &key, const QString &value, int *errorNumber, QString *errorText)
{
    QSettings store(settingsFileName(), QSettings::NativeFormat);
    store.setValue(sectionKey(key), value);
    store.sync();
    const QSettings::Status status = store.status();
    if (status == QSettings::NoError)
        return true;
    if (errorNumber)
        *errorNumber = int(status);
    if (errorText) {
        *errorText = status == QSettings::FormatError
            ? QStringLiteral("The settings file %1 is not in the expected format").arg(store.fileName())
            : QStringLiteral("The settings file %1 could not be written").arg(store.fileName());
    }
    return false;
}

} // namespace bx::platform
