/*
 * Checks the three outcomes of moving a file to the trash: moved, missing and failed. Each test
 * sets up a scratch home with a data folder of its own before the call, so that the trash lies
 * inside the scratch folder, and then looks at the result and the files on disk.
 */
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using bx::platform::TrashResult;
using bx::platform::moveToTrash;

using bx::test::ScratchHome;
using bx::test::touch;

namespace {



} // namespace

TEST(Trash, FileGoesToTheTrashAndIsGoneFromItsFolder)
{
    bx::test::ScratchDir scratch;
    ScratchHome home(scratch.path(), scratch.file("data"));
    touch(scratch.file("School.mdb"));
    EXPECT_EQ(moveToTrash(scratch.file("School.mdb")), TrashResult::Moved);
    EXPECT_FALSE(QFile::exists(scratch.file("School.mdb")));
    // The freedesktop.org trash keeps the file under files and a record of where it came from
    // under info, so both must be there.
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
        // Nor may the trash's two folders turn up directly in the scratch folder instead.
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
