#include "support/TestSupport.h"

#include <QDir>

namespace bx::test {

ScratchDir::ScratchDir() : m_dir(QDir::tempPath() + "/bx-test-XXXXXX") {}

QString fixturePath(const QString &name)
{
    return QStringLiteral(BX_FIXTURES_DIR) + "/" + name;
}

QString screensDir()
{
    const QString dir = QStringLiteral(BX_SCREENS_DIR);
    QDir().mkpath(dir);
    return dir;
}

} // namespace bx::test
