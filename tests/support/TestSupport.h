#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Test failures show a text as it stands, in quotes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace bx::test {

// A fresh empty folder for one test, removed when the test ends.
class ScratchDir
{
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Points the user's home and data folders (and the current folder) into a
// scratch folder for one test, so that the Trash and the per-user data used
// are the scratch folder's; the old values come back when it goes.
class ScratchHome
{
public:
    ScratchHome(const QString &home, const QString &dataHome);
    ~ScratchHome();

private:
    QByteArray m_home, m_data;
    QString m_cwd;
};

// Points the program's settings store and application folder at places in a
// scratch folder for one test; both are forgotten when it goes.
class ScratchSettings
{
public:
    ScratchSettings(const QString &settingsFile, const QString &applicationFolder);
    ~ScratchSettings();
    ScratchSettings(const ScratchSettings &) = delete;
    ScratchSettings &operator=(const ScratchSettings &) = delete;
};

// A small file system of its own (a tmpfs of 64 KiB) mounted on a new folder,
// for tests of a nearly full disk; it needs root, so `mounted()` says whether
// the test can go on. `fill(free)` leaves about that many bytes free.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder);
    ~SmallDisk();
    bool mounted() const { return m_mounted; }
    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    void fill(qint64 leaveFree);

private:
    QString m_folder;
    bool m_mounted = false;
};

// Writes a small file (failing the test when it cannot).
void touch(const QString &path, const QByteArray &content = "data");

// The lines of a log file (CR LF ended) without their date and time: the
// text after " -- " of each; none when the file cannot be read.
QStringList logLines(const QString &path);

// Folder of the checked-in fixtures (tests/fixtures).
QString fixturePath(const QString &name);

// Folder into which screen tests write their PNGs (build/screens).
QString screensDir();

} // namespace bx::test
