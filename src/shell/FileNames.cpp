/*
 * Checks, splits and deletes files by name for the shell's dialogs. Check_New_Database_Name is the
 * entry for a typed database name: it trims the box, insists on a full path, adds a missing
 * extension and then asks Glob_File_Exists about the completed name. Shell_Delete_Files works on
 * its own and moves files to the Trash. Failures come back as result codes and texts, and only the
 * name check shows a box.
 */
#include "shell/FileNames.h"

#include "forms/Controls.h"
#include "forms/MessageBox.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The run-time's error numbers for the failures of a file test.
constexpr long kPathFileAccessError = 75;
constexpr long kPathNotFound = 76;

quint8 testFailed(long number, const QString &description, QString &errorText)
{
    errorText = QStringLiteral("Error Occurred, ") + QString::number(number) + QStringLiteral(" : ") + description;
    return 2;
}

} // namespace

// Returns 0 for a file that is not there, 1 for one that is, and 2 when the test itself failed;
// errorText is filled only with 2. A blank path counts as not there.
quint8 Glob_File_Exists(const QString &path, QString &errorText)
{
    errorText.clear();
    if (bx::trimBlanks(path).isEmpty())
        return 0;
    const QFileInfo info(path);
    // Comes before exists(), which is true for directories as well and would report a folder as an
    // existing file.
    if (info.isDir())
        return testFailed(kPathFileAccessError, QStringLiteral("Path/File access error"), errorText);
    if (info.exists())
        return 1;   // there, whether or not it may be opened (open by another program, no permission)
    // exists() follows links, so a link whose target is gone arrives here and counts as not there.
    // Otherwise the folder decides: present means the name is free, missing means an error.
    if (info.isSymLink() || QFileInfo(info.absolutePath()).isDir())
        return 0;
    return testFailed(kPathNotFound, QStringLiteral("Path not found"), errorText);
}

void Glob_Split_File_Name(const QString &path, File_Name_Parts &parts)
{
    parts = File_Name_Parts();
    const QString rest = bx::trimBlanks(path);
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    const QString fileName = rest.mid(slash + 1);
    // Splits at the first dot of the file name, not the last: /data/a.b.mdb gives Dir /data, Name
    // a and Ext b.mdb. Dots in directory names play no part.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        parts.Name = fileName.left(dot);
        parts.Dot = QStringLiteral(".");
        parts.Ext = fileName.mid(dot + 1);
    } else {
        parts.Name = fileName;
    }
    if (slash >= 0) {
        // Sep tells a file in the root, /x.mdb with an empty Dir, from a bare x.mdb without any
        // directory.
        parts.Sep = QStringLiteral("/");
        parts.Dir = rest.left(slash);
    }
}

qint16 Check_New_Database_Name(bx::forms::TextBox &box, qint16 mustBeNew)
{
    const auto refuse = [&box](const QString &message, int style) {
        box.setFocus();
        bx::showBox(message, style);
        return bx::kFalse16;
    };
    box.setText(bx::trimBlanks(box.text()));
    if (box.text().isEmpty())
        return refuse(QStringLiteral("Enter a New database name and try again."), bx::forms::MsgInformation);

    File_Name_Parts parts;
    Glob_Split_File_Name(box.text(), parts);
    // Linux has no drives: the test is that the name is a full path.
    if (!box.text().startsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("Error: This must be a full file name, ")
                          + QStringLiteral(" including the drive."),
                      bx::forms::MsgOk);
    // The box is rewritten before the existence test below, which reads it again: for /data/school
    // the file looked for is the one with the mdb extension. A name that ends in a dot has Dot set
    // and stays as typed.
    if (parts.Dot.isEmpty()) {
        parts.Ext = QStringLiteral("mdb");
        parts.Dot = QStringLiteral(".");
        box.setText(parts.joined());
    }
    if (mustBeNew != bx::kTrue16)
        return bx::kTrue16;

    QString errorText;
    switch (Glob_File_Exists(box.text(), errorText)) {
    case 1:
        return refuse(QStringLiteral("This filename already exists.\r\nEnter a new filename and try again."),
                      bx::forms::MsgInformation);
    case 2:
        return refuse(QStringLiteral("Invalid directory or drive - ") + errorText
                          + QStringLiteral("\r\nEnter a new filename and try again."),
                      bx::forms::MsgInformation);
    default:
        return bx::kTrue16;
    }
}

qint16 Shell_Delete_Files(const QStringList &paths, Pending_Error *failure)
{
    qint16 result = bx::kTrue16;
    for (const QString &path : paths) {
        QString error;
        if (bx::platform::moveToTrash(path, &error) != bx::platform::TrashResult::Failed)
            continue;
        // result is still true only at the first failure, so failure keeps that one while the loop
        // goes on to the remaining paths. The caller may pass null for failure.
        if (result == bx::kTrue16 && failure)
            *failure = Pending_Error{kPathFileAccessError,
                                     QStringLiteral("Could not move ") + path + QStringLiteral(" to the Trash: ") + error};
        result = bx::kFalse16;
    }
    return result;
}
