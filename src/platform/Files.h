#pragma once
#include <QString>

namespace bx::platform {

// Copies a file to a new name: the copy is written to a temporary file beside
// the target, synced, and then given the target's name only if no file of
// that name exists. An existing target is never replaced; a failed copy
// leaves nothing behind.
bool copyFileNoReplace(const QString &from, const QString &to, QString *errorText = nullptr);

// Moves a file to the user's Trash (freedesktop). Never deletes permanently.
enum class TrashResult {
    Moved,     // the file is in the Trash and gone from its folder
    Missing,   // there was no such file
    Failed,    // the file could not be moved and is still there
};
TrashResult moveToTrash(const QString &path, QString *errorText = nullptr);

} // namespace bx::platform
