/*
 * Checks how the engine treats files on disk: which ones it opens, refuses or creates, and what it
 * leaves beside them. The tests start with school.mdb open in db, and close it first where they
 * need the file free. Refusals are checked twice, by error number and by comparing bytes or file
 * names afterwards. Others follow the .ldb lock file, the connection shared by handles of one
 * workspace, the error list, and the rebuilding of indexes at open.
 */
#include "EngineTestSupport.h"
#include "engine/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <unistd.h>

namespace bx::engine::test {

using FilesTest = EngineTest;

TEST_F(FilesTest, OpeningAMissingFileFailsWith3024AndCreatesNothing)
{
    const QString missing = dir.file("missing.mdb");
    EXPECT_EQ(errorNumberOf([&] { workspace.openDatabase(missing); }), err::FileNotFound);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The lock file must not appear either, so the refusal has to come before it is made or clean
    // up after itself.
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing.ldb")));
}

TEST_F(FilesTest, AFileThatIsNotADatabaseFailsWith3343AndIsNeverWritten)
{
    // The empty file is a case of its own: SQLite would accept zero bytes as a new database, so
    // the engine has to refuse it itself.
    for (const QByteArray &content : {QByteArray("Not a database, only some text.\n"), QByteArray()}) {
        const QString foreign = dir.file("foreign.mdb");
        writeFile(foreign, content);
        EXPECT_EQ(errorNumberOf([&] { workspace.openDatabase(foreign); }), err::UnrecognisedFormat);
        EXPECT_EQ(fileBytes(foreign), content);
        EXPECT_FALSE(QFileInfo::exists(dir.file("foreign.ldb")));
        QFile::remove(foreign);
    }
}

TEST_F(FilesTest, AnotherProgramsSQLiteFileIsRefusedAndLeftAsItWas)
{
    // A SQLite file in WAL mode, as other programs keep theirs.
    const QString other = dir.file("other.mdb");
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(raw);
    // With these gone the main file stands alone, but its header still says WAL mode. Reading it
    // through SQLite could create both again, which the comparison of file names below would show.
    QDir(dir.path()).remove(QStringLiteral("other.mdb-wal"));
    QDir(dir.path()).remove(QStringLiteral("other.mdb-shm"));
    const QByteArray before = fileBytes(other);
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

    EXPECT_FALSE(isProgramDatabase(other));
    EXPECT_EQ(errorNumberOf([&] { workspace.openDatabase(other); }), err::UnrecognisedFormat);
    // Repair and compact must refuse the file just as an open does, and a refused compact must
    // leave no copy.mdb behind.
    EXPECT_EQ(errorNumberOf([&] { workspace.repairDatabase(other); }), err::UnrecognisedFormat);
    EXPECT_EQ(errorNumberOf([&] { workspace.compactDatabase(other, dir.file("copy.mdb")); }), err::UnrecognisedFormat);
    EXPECT_EQ(fileBytes(other), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);
    EXPECT_TRUE(isProgramDatabase(path));
}

TEST_F(FilesTest, AFileThatCanOnlyBeReadIsAFailedOpen)
{
    // While db is open, a second open would share its connection and not need to open the file
    // again.
    db->close();
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // Some users, such as root, may write whatever the permission bits say; the open would then
    // succeed and prove nothing.
    if (QFileInfo(path).isWritable())
        GTEST_SKIP() << "running as a user who may write any file";
    EXPECT_EQ(errorNumberOf([&] { workspace.openDatabase(path); }), err::CannotOpenFile);
    EXPECT_TRUE(workspace.databases().isEmpty());
}

TEST_F(FilesTest, CreateIsExclusiveAndNeverTouchesAnExistingFile)
{
    const QString other = dir.file("other.mdb");
    writeFile(other, "precious");
    EXPECT_EQ(errorNumberOf([&] { workspace.createDatabase(other); }), err::DatabaseExists);
    EXPECT_EQ(fileBytes(other), QByteArray("precious"));
    // The fixture's own file is refused as well, although it is a genuine database and open at
    // this moment.
    EXPECT_EQ(errorNumberOf([&] { workspace.createDatabase(path); }), err::DatabaseExists);
    EXPECT_EQ(errorNumberOf([&] { workspace.createDatabase(dir.file("no/such/folder.mdb")); }), err::InvalidPath);
}

TEST_F(FilesTest, ALockFileLiesBesideTheOpenFileUntilTheLastHandleCloses)
{
    const QString lock = dir.file("school.ldb");
    EXPECT_TRUE(QFileInfo::exists(lock));
    auto bound = workspace.openDatabase(path);          // a bound data control's handle
    EXPECT_EQ(bound->handle(), db->handle());          // one connection per file
    // Handles are counted singly although they share a connection: two entries for one file, and a
    // lookup by path gives the first.
    EXPECT_EQ(workspace.databases().size(), 2);
    EXPECT_EQ(workspace.database(path), db);
    db->close();
    // Closing one of the two handles must leave the lock file; it goes with the second.
    EXPECT_TRUE(QFileInfo::exists(lock));
    bound->close();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_TRUE(workspace.databases().isEmpty());
    EXPECT_EQ(workspace.database(path), nullptr);
    // Nothing else is left beside the file, and it opens again.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"school.mdb"});
    auto again = workspace.openDatabase(path);
    EXPECT_EQ(again->openRecordset("Families")->recordCount(), 3);
}

TEST_F(FilesTest, ALockFileThatWasThereBeforeIsNotRemoved)
{
    db->close();
    const QString lock = dir.file("school.ldb");
    // This text is not the engine's own mark, so the file counts as someone else's and outlives
    // the close. A lock file with the engine's text, or an empty one, is taken over instead, as a
    // later test shows.
    writeFile(lock, "left by someone else");
    auto reopened = workspace.openDatabase(path);
    reopened->close();
    EXPECT_EQ(fileBytes(lock), QByteArray("left by someone else"));
}

TEST_F(FilesTest, ClosingReleasesTheFileEvenWithRecordsetsLeftOpen)
{
    auto families = db->openRecordset("Families");
    families->moveNext();
    db->close();
    // On Linux /proc/self/fd holds a link for each descriptor this process has open. The links
    // give resolved paths, so the database's path has to be resolved too before comparing.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        EXPECT_NE(fd.symLinkTarget(), canonical);
    EXPECT_EQ(errorNumberOf([&] { db->execute("DELETE FROM Families", 160); }), err::ObjectClosed);
    // The recordset outlives its database as an object, but using it must give an error, not touch
    // the closed connection.
    EXPECT_EQ(errorNumberOf([&] { families->moveNext(); }), err::ObjectClosed);
}

TEST_F(FilesTest, EachFailedCallReplacesTheErrorListAndSuccessLeavesItAlone)
{
    EXPECT_TRUE(workspace.errors().isEmpty());
    // The returned number is dropped; the helper is used here just to catch the exception.
    errorNumberOf([&] { workspace.openDatabase(dir.file("missing.mdb")); });
    ASSERT_EQ(workspace.errors().size(), 1);
    EXPECT_EQ(workspace.errors().last().number, err::FileNotFound);
    EXPECT_TRUE(workspace.errors().last().description.contains("missing.mdb"));

    db->execute("UPDATE Families SET Family_Address = 'x' WHERE Family_id = 1", 160);
    // The update succeeded, so the earlier error 3024 is still the last one.
    EXPECT_EQ(workspace.errors().last().number, err::FileNotFound);

    errorNumberOf([&] { workspace.commitTransaction(); });
    // The size is still 1, not 2: a new failure replaces the list and does not add to it.
    ASSERT_EQ(workspace.errors().size(), 1);
    EXPECT_EQ(workspace.errors().last().number, err::NoTransaction);
    EXPECT_EQ(workspace.errors().last().description,
              "You tried to commit or rollback a transaction without first beginning a transaction.");
}

TEST_F(FilesTest, ALockFileLeftByAKilledRunIsTakenOverAndRemovedAtClose)
{
    db->close();
    const QString lock = dir.file("school.ldb");
    for (const QByteArray &left : {QByteArray("Bursalix lock file\n"), QByteArray()}) {
        writeFile(lock, left);   // held by nobody: its run is gone
        auto reopened = workspace.openDatabase(path);
        reopened->close();
        EXPECT_FALSE(QFileInfo::exists(lock)) << left.constData();
    }
}

TEST_F(FilesTest, ALockFileHeldByAnotherLiveConnectionStays)
{
    // A second workspace has a connection of its own, unlike a second open in the same workspace,
    // so the lock file is already held when it arrives.
    Workspace other;
    auto second = other.openDatabase(path);   // the lock file is the first connection's
    second->close();
    EXPECT_TRUE(QFileInfo::exists(dir.file("school.ldb")));
    db->close();
    EXPECT_FALSE(QFileInfo::exists(dir.file("school.ldb")));
}

TEST_F(FilesTest, AHardLinkToTheOpenFileIsTheSameFile)
{
    const QString link = dir.file("linked.mdb");
    // Both names lead to the same file on disk, so comparing paths as text would not be enough to
    // recognise it.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_TRUE(sameFile(path, link));
    EXPECT_FALSE(sameFile(path, dir.file("missing.mdb")));
    EXPECT_EQ(workspace.database(link), db);
    // An open under the other name shares the connection, so it sees pending rows.
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils", 160);
    auto viaLink = workspace.openDatabase(link);
    EXPECT_EQ(viaLink->handle(), db->handle());
    // The delete is not committed. A separate connection would still see the three pupils; 0 shows
    // that this one is shared.
    EXPECT_EQ(viaLink->openRecordset("Pupils")->recordCount(), 0);
    workspace.rollbackTransaction();
    // The rollback ended the transaction, but the file is still open, and that counts under its
    // other name too.
    EXPECT_EQ(errorNumberOf([&] { workspace.compactDatabase(link, dir.file("copy.mdb")); }), err::FileInUse);
}

TEST_F(FilesTest, ANewFileIsNeverMadeBesideAStaleJournal)
{
    // The source must be closed, or compacting would fail with FileInUse, as above, and not for
    // the reason tested here.
    db->close();
    // SQLite finds these files by name, so a leftover could be taken as belonging to a new
    // database called new.mdb. The target itself does not exist, yet the answer is DatabaseExists.
    for (const char *side : {"-journal", "-wal", "-shm"}) {
        const QString target = dir.file("new.mdb");
        writeFile(target + QLatin1String(side), "left by a crash of another file of this name");
        EXPECT_EQ(errorNumberOf([&] { workspace.createDatabase(target); }), err::DatabaseExists) << side;
        EXPECT_EQ(errorNumberOf([&] { workspace.compactDatabase(path, target); }), err::DatabaseExists) << side;
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(fileBytes(target + QLatin1String(side)), QByteArray("left by a crash of another file of this name"));
        QFile::remove(target + QLatin1String(side));
    }
}

} // namespace bx::engine::test

namespace bx::engine::test {

// A file whose indexes were built in the text collation's older order (here:
// plain byte order, as such letters were sorted) has them rebuilt once at open.
TEST_F(FilesTest, IndexesOfAnOlderCollationOrderAreRebuiltAtOpen)
{
    db->execute("CREATE TABLE Names (N TEXT(30) CONSTRAINT Names_PK PRIMARY KEY)", 160);
    db->close();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    // Registered under the engine's collation name on this raw connection, so the inserts below
    // put the primary key's index in this order. It compares the bytes both texts share, then puts
    // the shorter first.
    sqlite3_create_collation(raw, "BX_NOCASE", SQLITE_UTF8, nullptr,
                             [](void *, int n1, const void *a, int n2, const void *b) {
                                 const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                 return c != 0 ? c : n1 - n2;
                             });
    // In byte order both accented names start with C3 and so come after Zeta. The other names
    // around them give the index enough entries for a wrong order to matter.
    for (const char *name : {"Zeta", "Oscar", "\xc3\x98stergaard", "Ovid", "\xc3\x86gir", "Afton", "Pia"}) {
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO Names (N) VALUES (?)", -1, &insert, nullptr);
        sqlite3_bind_text(insert, 1, name, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    // Sets the file's version number back to 0, so the next open meets it as one from before the
    // present order.
    sqlite3_exec(raw, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
    sqlite3_close(raw);

    auto reopened = workspace.openDatabase(path);
    // The name was stored with a capital first letter and is sought with the cases swapped. In an
    // index left in the old order, the search could go down the wrong side and miss it.
    EXPECT_EQ(reopened->openRecordset(QString::fromUtf8("SELECT * FROM Names WHERE N = '\xc3\xb8STERGAARD'"))->recordCount(), 1);
    sqlite3_stmt *check = nullptr;
    // Compares the index with the table using the engine's present collation; the first row is
    // "ok" only when no fault was found, entries out of order included.
    sqlite3_prepare_v2(reopened->handle(), "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
}

} // namespace bx::engine::test
