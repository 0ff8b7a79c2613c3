/*
 * Checks how a folder is filled from the shipped data and how single files are copied without
 * replacing what is there. The tests build their files in scratch folders, run the copy and read
 * the results back through the two helpers. The test of the overridden folder changes a setting
 * shared by the whole process, so it has to set it back before it ends.
 */
#include "platform/ApplicationFolder.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace bx::platform;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    // QFile::open makes no folders, so the path down to database/ or scripts/ has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one when contents are
    // compared.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(ApplicationFolder, SeedingCopiesWhatIsMissingAndNeverOverwrites)
{
    bx::test::ScratchDir shipped, folder;
    writeFile(shipped.file("database/Demo.mdb"), "shipped demo");
    writeFile(shipped.file("scripts/InTerms.sql"), "shipped script");
    writeFile(shipped.file("repfmts/zrepfmt.lst"), "shipped list");
    writeFile(shipped.file("Bursalixhelp.html"), "shipped help");
    // The user's own demo school and script are there already.
    writeFile(folder.file("database/Demo.mdb"), "the school's data");
    writeFile(folder.file("scripts/InTerms.sql"), "edited script");

    ASSERT_TRUE(seedFolder(shipped.path(), folder.path()));
    EXPECT_EQ(readFile(folder.file("database/Demo.mdb")), "the school's data");
    EXPECT_EQ(readFile(folder.file("scripts/InTerms.sql")), "edited script");
    EXPECT_EQ(readFile(folder.file("repfmts/zrepfmt.lst")), "shipped list");
    EXPECT_EQ(readFile(folder.file("Bursalixhelp.html")), "shipped help");
    // No temporary copy is left behind.
    EXPECT_EQ(QDir(folder.file("repfmts")).entryList(QDir::Files | QDir::Hidden), QStringList{"zrepfmt.lst"});
}

TEST(ApplicationFolder, SeedingThatCannotWriteSaysWhere)
{
    bx::test::ScratchDir shipped, folder;
    writeFile(shipped.file("database/Demo.mdb"), "shipped demo");
    writeFile(folder.file("database"), "a plain file where the folder should be");
    QString failed;
    EXPECT_FALSE(seedFolder(shipped.path(), folder.path(), &failed));
    // The path reported is the target that could not be written, not the shipped source or the
    // file that is in the way.
    EXPECT_EQ(failed, folder.file("database/Demo.mdb"));
}

TEST(ApplicationFolder, OverriddenFolderIsSeededFromTheBuildsData)
{
    bx::test::ScratchDir folder;
    setApplicationFolder(folder.path() + "/app/");
    EXPECT_EQ(applicationFolder(), folder.path() + "/app");
    EXPECT_FALSE(shippedDataFolder().isEmpty());
    EXPECT_TRUE(seedApplicationFolder());
    EXPECT_TRUE(QFileInfo(applicationFolder()).isDir());
    // An empty path drops the override and brings the default folder back, also for tests that
    // follow.
    setApplicationFolder(QString());
    EXPECT_TRUE(applicationFolder().endsWith(QStringLiteral("/bursalix32v2")));
}

TEST(CopyFileNoReplace, ExistingTargetIsKept)
{
    bx::test::ScratchDir scratch;
    writeFile(scratch.file("from"), "new");
    writeFile(scratch.file("to"), "old");
    EXPECT_FALSE(copyFileNoReplace(scratch.file("from"), scratch.file("to")));
    EXPECT_EQ(readFile(scratch.file("to")), "old");
    // Just from and to: a temporary copy left by the refused call would make it three, even a
    // hidden one.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_TRUE(copyFileNoReplace(scratch.file("from"), scratch.file("copy")));
    EXPECT_EQ(readFile(scratch.file("copy")), "new");
}
