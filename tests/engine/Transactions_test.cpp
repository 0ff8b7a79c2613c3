/*
 * Checks how nested transactions on a workspace count, commit and undo, by deleting pupils at
 * different levels and counting who is left. The tests start from three pupils, Anna, Ben and
 * Cara, so a count tells which deletions survived. Later tests reach the same rules through
 * ScopedTransaction, whose destructor undoes a level that was not committed, and through direct
 * SQLite calls that end or block a transaction without the workspace being told.
 */
#include "EngineTestSupport.h"
#include "engine/Transaction.h"

namespace bx::engine::test {

using TransactionsTest = EngineTest;

TEST_F(TransactionsTest, AnInnerCommitIsFinalOnlyWithTheOutermost)
{
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Anna'", 160);
    workspace.beginTransaction();
    EXPECT_EQ(workspace.transactionLevel(), 2);
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Ben'", 160);
    workspace.commitTransaction();
    // The inner commit has only closed level 2. Both deletions show on this connection, 3 - 2 = 1,
    // but neither is final until level 1 commits.
    EXPECT_EQ(count("Pupils"), 1);
    // One rollback at level 1 takes back Anna's deletion and the already committed one of Ben.
    workspace.rollbackTransaction();
    EXPECT_EQ(workspace.transactionLevel(), 0);
    EXPECT_EQ(count("Pupils"), 3);
}

TEST_F(TransactionsTest, AnInnerRollbackUndoesOnlyItsLevel)
{
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Anna'", 160);
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Ben'", 160);
    // Ends level 2 alone: Ben comes back, Anna stays deleted, and the commit that follows keeps
    // that state, 3 - 1 = 2.
    workspace.rollbackTransaction();
    workspace.commitTransaction();
    EXPECT_EQ(count("Pupils"), 2);
    EXPECT_EQ(count("Pupils WHERE Pupil_FirstName = 'Ben'"), 1);
}

TEST_F(TransactionsTest, CommitOrRollbackWithoutATransactionIs3034)
{
    EXPECT_EQ(errorNumberOf([&] { workspace.commitTransaction(); }), err::NoTransaction);
    EXPECT_EQ(errorNumberOf([&] { workspace.rollbackTransaction(); }), err::NoTransaction);
    workspace.beginTransaction();
    workspace.commitTransaction();
    EXPECT_EQ(errorNumberOf([&] { workspace.commitTransaction(); }), err::NoTransaction);
}

TEST_F(TransactionsTest, AFailedStatementKeepsTheTransaction)
{
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Anna'", 160);
    EXPECT_EQ(errorNumberOf([&] {
                  // Clashes with a family that is already there, since the unique key compares
                  // without regard to case.
                  db->execute("INSERT INTO Families (Family_Name, Family_Address) VALUES ('smith', '1 HIGH street')", 160);
              }),
              err::DuplicateKey);
    // The error undoes the failed statement only. Anna's deletion is still pending at level 1
    // until the rollback brings her back.
    EXPECT_EQ(workspace.transactionLevel(), 1);
    workspace.rollbackTransaction();
    EXPECT_EQ(count("Pupils"), 3);
}

TEST_F(TransactionsTest, AFailedTableRebuildLeavesForeignKeysCheckedAtOnce)
{
    db->execute("CREATE TABLE Notes (Note_id COUNTER CONSTRAINT Notes_PK PRIMARY KEY, Note_Family_Id LONG)", 160);
    db->execute("INSERT INTO Notes (Note_Family_Id) VALUES (99)", 160);
    workspace.beginTransaction();
    // The orphan note makes the new key fail after the table was rebuilt.
    EXPECT_NE(errorNumberOf([&] {
                  db->execute("ALTER TABLE Notes ADD CONSTRAINT FKeyN FOREIGN KEY (Note_Family_Id) "
                              "REFERENCES Families (Family_id)", 160);
              }),
              0);
    // Still inside the transaction, a pupil of no family is refused there and then.
    EXPECT_EQ(errorNumberOf([&] {
                  // If the failed rebuild left foreign keys off or deferred, this insert would
                  // pass here, and the error would come at commit or not at all.
                  db->execute("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES ('Dan', 42)", 160);
              }),
              err::RelatedRecordRequired);
    workspace.rollbackTransaction();
}

TEST_F(TransactionsTest, ATransactionThatSQLiteEndedIsKnownToBeGone)
{
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Anna'", 160);
    // A conflict resolved by ROLLBACK ends the whole transaction inside SQLite.
    EXPECT_NE(sqlite3_exec(db->handle(), "INSERT OR ROLLBACK INTO Families (Family_id) VALUES (1)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The statement went straight to the SQLite handle, so the level has to follow SQLite's own
    // state and not just a count of the workspace's calls.
    EXPECT_EQ(workspace.transactionLevel(), 0);
    EXPECT_EQ(errorNumberOf([&] { workspace.commitTransaction(); }), err::NoTransaction);
    EXPECT_EQ(count("Pupils"), 3);
    // The next transaction starts afresh.
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Anna'", 160);
    workspace.commitTransaction();
    EXPECT_EQ(count("Pupils"), 2);
}

TEST_F(TransactionsTest, AScopedTransactionRollsBackOnlyTheLevelItOpened)
{
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Anna'", 160);
    {
        // Opens level 2 and is not committed, so its destructor brings Ben back and leaves level 1
        // open.
        ScopedTransaction inner(workspace);
        db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Ben'", 160);
    }
    EXPECT_EQ(workspace.transactionLevel(), 1);
    {
        ScopedTransaction inner(workspace);
        db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Cara'", 160);
        // Without this call the destructor would undo Cara's deletion too. With it, Anna and Cara
        // are gone and Ben is the one pupil left.
        inner.commit();
    }
    workspace.commitTransaction();
    EXPECT_EQ(count("Pupils"), 1);
    EXPECT_EQ(count("Pupils WHERE Pupil_FirstName = 'Ben'"), 1);
}

TEST_F(TransactionsTest, AScopedTransactionAfterSQLiteEndedItLeavesNothingToUndo)
{
    {
        // The destructor meets a transaction that is already gone. It has to accept that quietly,
        // as an exception leaving a destructor normally ends the program.
        ScopedTransaction scope(workspace);
        sqlite3_exec(db->handle(), "INSERT OR ROLLBACK INTO Families (Family_id) VALUES (1)", nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(workspace.transactionLevel(), 0);
}

TEST_F(TransactionsTest, ClosingTheFileRollsBackWhatIsPending)
{
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils", 160);
    db->close();
    auto reopened = workspace.openDatabase(path);
    EXPECT_EQ(reopened->openRecordset("Pupils")->recordCount(), 3);
}


// Another program holding a read lock on the file makes the outermost commit
// fail; the rollback that follows must really end the transaction, or every
// later change would be lost when the file closes.
TEST_F(TransactionsTest, ACommitRefusedByAnotherReaderIsRolledBackWhole)
{
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // BEGIN alone takes no lock in SQLite. The SELECT takes the shared lock, and the open
    // transaction holds it after the statement is done.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Families;", nullptr, nullptr, nullptr), SQLITE_OK);

    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Anna'", 160);
    EXPECT_EQ(errorNumberOf([&] { workspace.commitTransaction(); }), err::Locked);
    EXPECT_EQ(workspace.transactionLevel(), 1);   // still open: the caller decides
    workspace.rollbackTransaction();
    EXPECT_EQ(workspace.transactionLevel(), 0);
    // Asks SQLite itself: non-zero means autocommit is back on, so no transaction is left open
    // beneath a level of 0.
    EXPECT_NE(sqlite3_get_autocommit(db->handle()), 0);

    // The reader has to let go first, or the second commit would be refused like the first.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    workspace.beginTransaction();
    db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Ben'", 160);
    workspace.commitTransaction();
    db->close();
    auto reopened = workspace.openDatabase(path);
    EXPECT_EQ(reopened->openRecordset("Pupils")->recordCount(), 2);
}

TEST_F(TransactionsTest, AScopeWhoseCommitWasRefusedRollsBackWhenItGoes)
{
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Families;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The error leaves commit() while scope is still alive, so unwinding runs its destructor and
    // the rollback is done before the checks below.
    EXPECT_EQ(errorNumberOf([&] {
                  ScopedTransaction scope(workspace);
                  db->execute("DELETE FROM Pupils WHERE Pupil_FirstName = 'Anna'", 160);
                  scope.commit();
              }),
              err::Locked);
    EXPECT_EQ(workspace.transactionLevel(), 0);
    EXPECT_NE(sqlite3_get_autocommit(db->handle()), 0);
    sqlite3_close(reader);
    EXPECT_EQ(count("Pupils"), 3);
}

} // namespace bx::engine::test
