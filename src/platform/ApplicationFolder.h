#pragma once
#include <QString>

namespace bx::platform {

// The application folder: a per-user writable folder (the XDG data location,
// ~/.local/share/bursalix32v2) that holds the demo school, the scripts, the
// report formats, the help file and, by default, the log. "/"-separated,
// without a trailing "/".
QString applicationFolder();

// Puts the application folder elsewhere (tests); an empty folder restores the per-user one.
void setApplicationFolder(const QString &folder);

// The shipped data: "data" beside the executable's folder (../data) when an
// installation put it there, else the folder the build laid out; empty when neither exists.
QString shippedDataFolder();

// Copies into `to` every file of `from` (sub-folders included) that `to`
// lacks; nothing that is there already is touched. On failure returns false
// with the file that could not be copied in *failedFile; the files copied
// before it stay.
bool seedFolder(const QString &from, const QString &to, QString *failedFile = nullptr);

// Creates the application folder when needed and seeds it from the shipped data.
bool seedApplicationFolder(QString *failedFile = nullptr);

} // namespace bx::platform
