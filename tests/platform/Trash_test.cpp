#include "platform/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using bx::platform::TrashResult;
using bx::platform::moveToTrash;

namespace {

// Points the user's home and data folders into a scratch folder for one test,
// so that the Trash used is the scratch folder's.
class ScratchHome
{
public:
    explicit ScratchHome(const QString &home, const QString &dataHome)
        : m_home(qgetenv("HOME")), m_data(qgetenv("XDG_DATA_HOME")), m_cwd(QDir::currentPath())
    {
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
        QDir::setCurrent(home);
    }
    ~ScratchHome()
    {
        QDir::setCurrent(m_cwd);
        qputenv("HOME", m_home);
        m_data.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", m_data);
    }

private:
    QByteArray m_home, m_data;
    QString m_cwd;
};

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

} // namespace

TEST(Trash, FileGoesToTheTrashAndIsGoneFromItsFolder)
{
    bx::test::ScratchDir scratch;
    ScratchHome home(scratch.path(), scratch.file("data"));
    touch(scratch.file("School.mdb"));
    EXPECT_EQ(moveToTrash(scratch.file("School.mdb")), TrashResult::Moved);
    EXPECT_FALSE(QFile::exists(scratch.file("School.mdb")));
    EXPECT_TRUE(QFile::exists(scratch.file("data/Trash/files/School.mdb")));
    EXPECT_TRUE(QFile::exists(scratch.file("data/Trash/info/School.mdb.trashinfo")));
}

TEST(Trash, MissingFileIsReportedAsMissing)
{
    bx::test::ScratchDir scratch;
    ScratchHome home(scratch.path(), scratch.file("data"));
    EXPECT_EQ(moveToTrash(scratch.file("none.mdb")), TrashResult::Missing);
}

TEST(Trash, MoveThatCannotHappenFailsAndTheFileStays)
{
    bx::test::ScratchDir scratch;
    touch(scratch.file("blocker"));
    {
        // No Trash can be made below a plain file.
        ScratchHome home(scratch.path(), scratch.file("blocker/data"));
        touch(scratch.file("School.mdb"));
        QString error;
        EXPECT_EQ(moveToTrash(scratch.file("School.mdb"), &error), TrashResult::Failed);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(QFile::exists(scratch.file("School.mdb")));
        EXPECT_FALSE(QFile::exists(scratch.file("files/School.mdb")));
        EXPECT_FALSE(QFile::exists(scratch.file("info/School.mdb.trashinfo")));
    }
    {
        // A file of a read-only volume cannot be moved anywhere.
        ScratchHome home(scratch.path(), scratch.file("data"));
        EXPECT_EQ(moveToTrash(QStringLiteral("/proc/version")), TrashResult::Failed);
        EXPECT_TRUE(QFile::exists(QStringLiteral("/proc/version")));
    }
}
