/*
 * Checks the helpers that take a path apart, test whether a file exists and delete files by way of
 * the Trash. The file tests run in scratch folders, and the deletions also in a scratch home, so
 * the user's own Trash is not touched. Failures come back as a result code with a text or a
 * Pending_Error, without a message box.
 */
#include "ShellFixture.h"

#include "shell/FileNames.h"

#include <QDir>

// The last slash ends the folder, and the first dot after it ends the name: archive.tar.gz gives
// archive and tar.gz, while the dot in /my.data/Demo.mdb stays in the folder. Drive and Colon stay
// empty even for C:/data/Demo.mdb.
TEST(FileNames, SplitCutsSevenPartsThatJoinToThePath)
{
    const struct { const char *path; const char *dir, *sep, *name, *dot, *ext; } cases[] = {
        {"/home/office/db/Demo.mdb", "/home/office/db", "/", "Demo", ".", "mdb"},
        {"/Demo.mdb", "", "/", "Demo", ".", "mdb"},
        {"/a/b.c", "/a", "/", "b", ".", "c"},
        {"b", "", "", "b", "", ""},
        {"Demo.mdb", "", "", "Demo", ".", "mdb"},
        {"/a/", "/a", "/", "", "", ""},
        {"/", "", "/", "", "", ""},
        {"", "", "", "", "", ""},
        {"a.b.c", "", "", "a", ".", "b.c"},
        {"archive.tar.gz", "", "", "archive", ".", "tar.gz"},
        {".hidden", "", "", "", ".", "hidden"},
        {"/home/office/data/file", "/home/office/data", "/", "file", "", ""},
        {"/my.data/Demo.mdb", "/my.data", "/", "Demo", ".", "mdb"},
        {"C:/data/Demo.mdb", "C:/data", "/", "Demo", ".", "mdb"},   // ":" never splits
        {":", "", "", ":", "", ""},
        {"/srv/a:b/x:y.mdb", "/srv/a:b", "/", "x:y", ".", "mdb"},
        {"  /a b/c d.mdb  ", "/a b", "/", "c d", ".", "mdb"},        // trimmed of blanks
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        File_Name_Parts parts;
        // A leftover value shows whether the split clears parts that the path does not have.
        parts.Name = QStringLiteral("left over");
        Glob_Split_File_Name(QString::fromUtf8(c.path), parts);
        EXPECT_EQ(parts.Drive, QString());
        EXPECT_EQ(parts.Colon, QString());
        EXPECT_EQ(parts.Dir, QString::fromUtf8(c.dir));
        EXPECT_EQ(parts.Sep, QString::fromUtf8(c.sep));
        EXPECT_EQ(parts.Name, QString::fromUtf8(c.name));
        EXPECT_EQ(parts.Dot, QString::fromUtf8(c.dot));
        EXPECT_EQ(parts.Ext, QString::fromUtf8(c.ext));
        // No character may be lost: the joined parts give back the path without its outer blanks.
        EXPECT_EQ(parts.joined(), bx::trimBlanks(QString::fromUtf8(c.path)));
    }
}

// The result is 0 for absent, 1 for present and 2 when the test itself failed, with the reason in
// the text. A missing file in an existing folder gives 0, but a missing folder gives 2, and so
// does a path that is itself a folder.
TEST(FileNames, FileExistsTellsAbsentPresentAndFailedTests)
{
    bx::test::ScratchDir scratch;
    QFile held(scratch.file("held.mdb"));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));   // another program writing it
    held.write("x");
    held.flush();

    const struct { QString path; int result; const char *text; } cases[] = {
        {QString(), 0, ""},
        {QStringLiteral("    "), 0, ""},
        {scratch.file("held.mdb"), 1, ""},
        {scratch.file("none.mdb"), 0, ""},
        {scratch.file("no/such/folder/x.mdb"), 2, "Error Occurred, 76 : Path not found"},
        {scratch.file("held.mdb/x.mdb"), 2, "Error Occurred, 76 : Path not found"},
        {scratch.path(), 2, "Error Occurred, 75 : Path/File access error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The text must be emptied on results 0 and 1, not left as it was.
        QString text = QStringLiteral("left over");
        EXPECT_EQ(Glob_File_Exists(c.path, text), c.result);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

using bx::test::ScratchHome;
using bx::test::touch;

namespace {



} // namespace

TEST(FileNames, DeletedFilesGoToTheTrashAndAMissingFileCountsAsGone)
{
    bx::test::ScratchDir scratch;
    ScratchHome home(scratch.path(), scratch.file("data"));
    touch(scratch.file("School.mdb"));
    Pending_Error failure;
    // School.ldb was never created, yet the call reports success and no error.
    EXPECT_EQ(Shell_Delete_Files({scratch.file("School.mdb"), scratch.file("School.ldb")}, &failure), -1);
    EXPECT_FALSE(QFile::exists(scratch.file("School.mdb")));
    EXPECT_TRUE(QFile::exists(scratch.file("data/Trash/files/School.mdb")));
    EXPECT_EQ(failure.number, 0);
}

TEST(FileNames, DeletionThatDoesNotHappenIsAFailure)
{
    bx::test::ScratchDir scratch;
    touch(scratch.file("blocker"));
    // The data folder would have to lie inside a plain file, so it cannot be created.
    ScratchHome home(scratch.path(), scratch.file("blocker/data"));   // no Trash can be made
    touch(scratch.file("School.mdb"));
    Pending_Error failure;
    EXPECT_EQ(Shell_Delete_Files({scratch.file("School.mdb")}, &failure), 0);
    EXPECT_TRUE(QFile::exists(scratch.file("School.mdb")));           // never deleted permanently
    EXPECT_GT(failure.number, 0);
    EXPECT_TRUE(failure.description.contains(scratch.file("School.mdb")));
}
