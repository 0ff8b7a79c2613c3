#pragma once
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <QString>
#include <QStringList>

namespace bx::forms {
class TextBox;
}

// Whether a file is there: 0 absent (or a blank path), 1 present (also when it
// cannot be read), 2 the test itself failed (a folder, a missing folder), with
// "Error Occurred, " number " : " description in errorText. Shows nothing.
quint8 Glob_File_Exists(const QString &path, QString &errorText);

// Cuts a path (trimmed of blanks) into its seven parts. "/" is the separator;
// Drive and Colon stay empty (":" is an ordinary character). The extension is
// everything after the first "." of the last component.
void Glob_Split_File_Name(const QString &path, File_Name_Parts &parts);

// Vets a database file name typed into box (its text trimmed and, without an
// extension, given ".mdb"): it must be a full path (start with "/") and, when
// mustBeNew is -1, name no existing file. Each refusal is shown and leaves the
// focus in the box. -1: the name may be used.
qint16 Check_New_Database_Name(bx::forms::TextBox &box, qint16 mustBeNew);

// Moves the listed files to the Trash, never deleting anything permanently.
// -1 when every file is gone from its folder (a file that was missing
// already counts as gone); 0 when a move did not happen, with the first
// failure in *failure. The files stay where they were when their move failed.
qint16 Shell_Delete_Files(const QStringList &paths, Pending_Error *failure = nullptr);
