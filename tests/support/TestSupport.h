#pragma once
#include <QString>
#include <QTemporaryDir>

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

// Folder of the checked-in fixtures (tests/fixtures).
QString fixturePath(const QString &name);

// Folder into which screen tests write their PNGs (build/screens).
QString screensDir();

} // namespace bx::test
