#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace bx::platform {

// The per-user settings store: string values under the application name
// (the product name) in the section "Startup". Keys such as "$DF" are kept
// exactly as given.

// The value of key, or defaultValue when the key does not exist.
QString readSetting(const QString &key, const QString &defaultValue = QString());

// Writes values as one change of the store: the store's file is replaced whole,
// and only once the new file has reached the disk, so that it holds every
// value or none of them. On failure returns false and, when asked, the reason
// (a number and a text).
bool writeSettings(const QList<QPair<QString, QString>> &values, int *errorNumber = nullptr,
                   QString *errorText = nullptr);

// One value, as writeSettings.
bool writeSetting(const QString &key, const QString &value, int *errorNumber = nullptr,
                  QString *errorText = nullptr);

// The file that holds the store.
QString settingsFileName();

// Where the settings live, as the About screen shows it: the file and the section.
QString settingsLocation();

// Points the store at another file (tests); an empty name restores the per-user store.
void setSettingsFileName(const QString &fileName);

} // namespace bx::platform
