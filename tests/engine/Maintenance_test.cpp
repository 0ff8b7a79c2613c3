/*
 * Runs compaction and repair against real files in a temporary folder and judges them by reported
 * outcome, by comparing bytes before and after, and by listing what is left in the folder. The
 * connection has to be closed first, since both operations refuse a file in use. Damage is made by
 * overwriting one page, whose number must be looked up while the database is still open. An index
 * page and a table page give the two different outcomes of a failed check.
 */
#include "EngineTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace bx::engine::test {

class MaintenanceTest : public EngineTest
{
protected:
    // Overwrites one page of a closed file with garbage.
    void damagePage(qint64 page)
    {
        // The fatal assertions need a function returning void, and they leave this helper, not the
        // test that called it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page 1 starts at offset 0 and page 5 at 4 * 4096 =
        // 16384.
        ASSERT_TRUE(file.seek((page - 1) * pageSize));
        file.write(QByteArray(int(pageSize), '\x5a'));
    }

    // Needs an open connection, so call it before db->close(). The name is compared as SQLite
    // stores it, case included.
    qint64 rootPageOf(const char *name)
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db->handle(), "SELECT rootpage FROM sqlite_schema WHERE name = ?", -1, &statement, nullptr);
        // SQLITE_STATIC makes SQLite use the caller's pointer without copying, so name must stay
        // valid until the statement is finalized below.
        sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
        sqlite3_step(statement);
        const qint64 page = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return page;
    }

    // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
    // Sorting by name lets tests compare with a fixed list.
    QStringList filesInFolder() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Must equal the page size of the file under test, or damagePage would hit the wrong bytes.
    qint64 pageSize = 4096;
};

TEST_F(MaintenanceTest, CompactionWritesANewFileAndRefusesAnExistingOne)
{
    db->createQueryDef("Qry_Select_Families", "SELECT * FROM Families");
    const QString copy = dir.file("copy.mdb");
    EXPECT_EQ(errorNumberOf([&] { workspace.compactDatabase(path, copy); }), err::FileInUse);
    db->close();
    workspace.compactDatabase(path, copy);
    EXPECT_EQ(filesInFolder(), (QStringList{"copy.mdb", "school.mdb"}));
    auto compacted = workspace.openDatabase(copy);
    EXPECT_EQ(compacted->openRecordset("Pupils")->recordCount(), 3);
    EXPECT_EQ(compacted->queryDefNames(), QStringList{"Qry_Select_Families"});
    compacted->close();

    const QByteArray before = fileBytes(copy);
    EXPECT_EQ(errorNumberOf([&] { workspace.compactDatabase(path, copy); }), err::DatabaseExists);
    EXPECT_EQ(fileBytes(copy), before);
    // A missing source must not leave an empty x.mdb behind; the folder listing below checks that.
    EXPECT_EQ(errorNumberOf([&] { workspace.compactDatabase(dir.file("missing.mdb"), dir.file("x.mdb")); }),
              err::FileNotFound);
    EXPECT_EQ(filesInFolder(), (QStringList{"copy.mdb", "school.mdb"}));
}

TEST_F(MaintenanceTest, ASoundFileIsLeftAsItIs)
{
    db->close();
    const QByteArray before = fileBytes(path);
    const RepairResult result = workspace.repairDatabase(path);
    EXPECT_EQ(result.outcome, RepairOutcome::Sound);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(filesInFolder(), QStringList{"school.mdb"});
}

TEST_F(MaintenanceTest, ADamagedIndexIsRebuiltAndTheDamagedFileKept)
{
    db->execute("CREATE INDEX Pupil_Names ON Pupils (Pupil_FirstName)", 160);
    const qint64 indexPage = rootPageOf("Pupil_Names");
    db->close();
    damagePage(indexPage);
    // Taken after the damage, so the kept copy can be compared with exactly what repair was given.
    const QByteArray damaged = fileBytes(path);

    const RepairResult result = workspace.repairDatabase(path);
    ASSERT_EQ(result.outcome, RepairOutcome::Rebuilt);
    EXPECT_EQ(fileBytes(result.damagedCopy), damaged);
    auto repaired = workspace.openDatabase(path);
    // The equality is on the column of the rebuilt index, so the index can serve this lookup.
    EXPECT_EQ(repaired->openRecordset("SELECT * FROM Pupils WHERE Pupil_FirstName = 'ben'")->recordCount(), 1);
    repaired->close();
    EXPECT_EQ(workspace.repairDatabase(path).outcome, RepairOutcome::Sound);
    EXPECT_EQ(filesInFolder().size(), 2);   // the repaired file and the damaged one; no temporary left
}

TEST_F(MaintenanceTest, AFileBeyondRepairIsLeftUntouched)
{
    // An index can be built again from its table, but a table's own rows have no second source,
    // hence the other outcome.
    const qint64 tablePage = rootPageOf("Pupils");
    db->close();
    damagePage(tablePage);
    const QByteArray damaged = fileBytes(path);
    EXPECT_EQ(workspace.repairDatabase(path).outcome, RepairOutcome::BeyondRepair);
    EXPECT_EQ(fileBytes(path), damaged);
    EXPECT_EQ(filesInFolder(), QStringList{"school.mdb"});
}

TEST_F(MaintenanceTest, RepairRefusesAnOpenFile)
{
    EXPECT_EQ(errorNumberOf([&] { workspace.repairDatabase(path); }), err::FileInUse);
}

// Others in the office group open the school file too: a repaired file keeps
// the original's rights, and a copy gets those of any new file of the user.
TEST_F(MaintenanceTest, ARepairedFileKeepsItsRightsAndACopyGetsTheUsersOwn)
{
    db->execute("CREATE INDEX Pupil_Names ON Pupils (Pupil_FirstName)", 160);
    const qint64 indexPage = rootPageOf("Pupil_Names");
    db->close();
    const auto modeOf = [](const QString &file) {
        struct stat status {};
        ::stat(QFile::encodeName(file).constData(), &status);
        return status.st_mode & 07777;
    };
    // The mask belongs to the whole process, so it is put back at the end. With 0002, a file
    // created with 0666 gets 0664.
    const mode_t oldMask = ::umask(0002);
    ::chmod(QFile::encodeName(path).constData(), 0664);
    workspace.compactDatabase(path, dir.file("copy.mdb"));
    EXPECT_EQ(modeOf(dir.file("copy.mdb")), 0664u);
    ::chmod(QFile::encodeName(path).constData(), 0660);
    damagePage(indexPage);
    ASSERT_EQ(workspace.repairDatabase(path).outcome, RepairOutcome::Rebuilt);
    // A new file under this mask would have 0664, so 0660 shows that the rights were carried over.
    EXPECT_EQ(modeOf(path), 0660u);
    ::umask(oldMask);
}

} // namespace bx::engine::test
