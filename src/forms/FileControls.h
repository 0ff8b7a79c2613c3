#pragma once
#include "forms/Controls.h"

#include <QStringList>

class QComboBox;
class QListWidget;

namespace bx::forms {

// Whether a file name matches a pattern of one or more wildcards separated by
// ';' ("*.mdb;*.ldb"), compared without regard to case. "*.*" (or "*", or an
// empty pattern) matches every file, also one without an extension.
bool matchesFilePattern(const QString &fileName, const QString &pattern);

// The drives: the file system's root "/" and the volumes mounted for
// removable media (under /media, /mnt and /run/media). Change runs when the
// drive changes, by the user or by code.
class DriveList : public Control
{
public:
    DriveList(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString drive() const;                      // the chosen drive's root folder
    // Chooses the drive that holds a path; a blank path chooses "/".
    void setDrive(const QString &path);
    int count() const;
    QString list(int index) const;
    QComboBox *comboBox() const;
};

// A list of what one folder holds: the folder it shows, and opening another.
// Change runs when the folder changes.
class FolderView : public Control
{
public:
    QString path() const { return m_path; }
    // Opens a folder; false (the list as it was, *error set) when it does not exist.
    bool setPath(const QString &path, QString *error = nullptr);
    QListWidget *listWidget() const;

protected:
    FolderView(Screen &screen, const ControlSpec &spec, QWidget *parent);
    // Lists the folder's entries anew.
    virtual void fill() = 0;
    QString m_path;
};

// The folders: the open folder's ancestors from "/" down, the open folder, and
// its sub-folders. The highlighted entry (the user's, by click or keys) is
// kept apart from the open folder, which only a double-click or code changes.
// Change runs when the open folder changes.
class FolderList : public FolderView
{
public:
    FolderList(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString highlighted() const;                // full path; the open folder when none other is
    bool setHighlighted(const QString &path);
    QStringList subFolders() const;             // full paths, in the order shown
    void refresh();

private:
    void fill() override;
};

// The files of one folder that match the pattern, in name order (hidden files
// left out). Change runs when the folder or the pattern changes; Click when the
// highlighted file changes.
class FileList : public FolderView
{
public:
    FileList(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);
    int count() const;
    QString list(int index) const;
    int listIndex() const;
    void setListIndex(int index);
    QString fileName() const;                   // the highlighted file, "" when none
    bool setFileName(const QString &name);      // highlights that file (any case)
    void refresh();

private:
    void fill() override;
    QString m_pattern = QStringLiteral("*.*");
    int m_lastIndex = -1;
};

} // namespace bx::forms
