/*
 * Drives DB_Open_Database and DB_Close_Database through the cases a user can meet: a current,
 * older, newer, missing, foreign, damaged or read-only file, the same file twice and a second
 * file. A test queues its box answers first, calls the function, then compares the box texts, the
 * globals and the workspace's list of open databases. Files are changed beforehand through a
 * handle of the test's own, which is closed again before the program opens them. Counts of boxes
 * include the one that createDatabase leaves behind.
 */
#include "DatabaseTestSupport.h"

#include "database/DatabaseFiles.h"
#include "database/DatabaseServices.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "shell/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

using namespace bx;
using namespace bx::test;

namespace {

class OpenDatabase : public DatabaseTest
{
protected:
    // Sets the version of a closed file's system row (any value, Null included).
    void setVersion(const QString &path, const QString &value)
    {
        auto db = openForCheck(path);
        // The value is put into the statement as SQL text, which is why "Null" works as well as
        // "10".
        db->execute(QStringLiteral("UPDATE Sys_tab SET s_DB_Type = ") + value, 160);
        db->close();
    }
    int versionInFile(const QString &path)
    {
        auto db = openForCheck(path);
        // The version is read from the file and not from Sys_Record, which is just the copy in
        // memory. A Null or a missing row would give 0.
        const int version = scalar(*db, QStringLiteral("SELECT s_DB_Type FROM Sys_tab")).toInt();
        db->close();
        return version;
    }
    void expectNothingOpen()
    {
        // The globals alone would not show a handle that a failed open forgot to close; the
        // workspace's list does.
        EXPECT_EQ(Main_Database, nullptr);
        EXPECT_TRUE(Database_Path.isEmpty());
        EXPECT_TRUE(Main_Workspace->databases().isEmpty());
    }
    static const inline QString kUpgradeQuestion = QStringLiteral(
        "This database is an old version. \r\n\r\nIt can be upgraded, but you should take a backup of it first, "
        "just in case!\r\nDo you want it upgraded?");
};

// A file that may only be read, also for a user who may write to any file
// (then it is made immutable for the test's life).
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path) : m_path(path)
    {
        // Taking away the write bits is enough for an ordinary user, but the superuser may still
        // write, so the result is tested before going further.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (writable())
            setImmutable(true);
    }
    ~ReadOnlyFile()
    {
        // The immutable flag has to go first: while it is set the permissions cannot be changed
        // and the scratch folder cannot be emptied.
        if (m_immutable)
            setImmutable(false);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // This asks the system for this process's real rights instead of looking at the permission
    // bits, so it also tells whether the immutable flag took hold.
    bool writable() const { return ::access(QFile::encodeName(m_path).constData(), W_OK) == 0; }

private:
    void setImmutable(bool on)
    {
#ifdef FS_IOC_SETFLAGS
        // Opened for reading, since the file can no longer be opened for writing when the flag is
        // to be taken off.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        if (fd < 0)
            return;
        int flags = 0;
        // The present flags are read first so that one bit changes and the file's other flags
        // stay.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            // m_immutable follows what the file system accepted. If it refuses, the file stays
            // writable for the superuser and the test sees that through writable().
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                m_immutable = on;
        }
        ::close(fd);
#else
        Q_UNUSED(on);
#endif
    }
    QString m_path;
    bool m_immutable = false;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(OpenDatabase, CurrentVersionOpensWithoutAQuestionAndResetsTheSelection)
{
    const QString path = createDatabase(QStringLiteral("School.mdb"));
    // The selection is filled beforehand, so the checks below show a reset by the open and not
    // just the starting state.
    Selection_Criteria.Sel_Terms.append(3);
    Selection_Criteria.Sel_Invoice_id = 12;
    Changed_Pupils.append(7);
    Run_Flags.Store_Changed_Pupils = kTrue16;

    ASSERT_EQ(DB_Open_Database(path), kTrue16);
    // The one box is from createDatabase; opening added none.
    EXPECT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(Database_Path, path);
    ASSERT_NE(Main_Database, nullptr);
    EXPECT_EQ(Main_Database->name(), path);
    EXPECT_EQ(Sys_Record.DB_Type, 9);
    EXPECT_TRUE(Selection_Criteria.Sel_Terms.nothingChosen());
    EXPECT_EQ(Selection_Criteria.Sel_Invoice_id, -1);
    EXPECT_TRUE(Changed_Pupils.nothingChosen());
    EXPECT_EQ(Run_Flags.Store_Changed_Pupils, kFalse16);
}

TEST_F(OpenDatabase, MissingOrForeignFileIsAFailedOpenAndAForeignFileStaysAsItWas)
{
    const QString missing = scratch.file(QStringLiteral("Missing.mdb"));
    const QString foreign = scratch.file(QStringLiteral("Letters.mdb"));
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Dear parents, the summer show ...");
    }
    for (const QString &path : {missing, foreign}) {
        SCOPED_TRACE(path.toStdString());
        messages.answer(forms::ReplyOk);
        EXPECT_EQ(DB_Open_Database(path), kFalse16);
        // ASSERT, because back() on an empty list is undefined.
        ASSERT_FALSE(messages.boxes().empty());
        EXPECT_TRUE(messages.boxes().back().text.startsWith(QStringLiteral("Could not open the database\r\n") + path));
        EXPECT_EQ(messages.boxes().back().style, 16);
        expectNothingOpen();
    }
    // SQLite by default creates a file that is not there, so a failed open must be shown to leave
    // none behind.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(contents(foreign), QByteArray("Dear parents, the summer show ..."));
    EXPECT_TRUE(log().contains(QStringLiteral("gendbs")));
}

TEST_F(OpenDatabase, FileThatCanOnlyBeReadIsAFailedOpen)
{
    const QString path = createDatabase(QStringLiteral("School.mdb"));
    // Made after the file has been written, and destroyed before the fixture removes the scratch
    // folder.
    const ReadOnlyFile readOnly(path);
    // Happens when the superuser runs the tests on a file system without the immutable flag; the
    // open would then succeed and prove nothing.
    if (readOnly.writable())
        GTEST_SKIP() << "no way to make a file read-only for this user here";
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Open_Database(path), kFalse16);
    EXPECT_TRUE(boxTexts().last().startsWith(QStringLiteral("Could not open the database")));
    expectNothingOpen();
}

TEST_F(OpenDatabase, NewerVersionIsRefusedAndClosedAgain)
{
    const QString path = createDatabase(QStringLiteral("School.mdb"));
    // One above the current version 9.
    setVersion(path, QStringLiteral("10"));
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Open_Database(path), kFalse16);
    EXPECT_EQ(boxTexts().last(),
              QStringLiteral("This program cannot use this database version. \r\nPlease contact your Supplier for a more  "
                             "recent version of the software.\r\nCouldn't open ")
                  + path);
    EXPECT_EQ(messages.boxes().back().style, 16);
    expectNothingOpen();
    // The refusal comes after the file was opened to read its version, so its lock file must be
    // gone again.
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("School.ldb"))));
}

TEST_F(OpenDatabase, SystemRowThatCannotBeReadIsAFailedOpen)
{
    const QString empty = createDatabase(QStringLiteral("Empty.mdb"));
    {
        auto db = openForCheck(empty);
        db->execute(QStringLiteral("DELETE * FROM Sys_tab"), 160);
        db->close();
    }
    // The row is there but its version is Null, which has to give another message than a table
    // without rows.
    const QString nullVersion = createDatabase(QStringLiteral("NullVersion.mdb"));
    setVersion(nullVersion, QStringLiteral("Null"));

    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Open_Database(empty), kFalse16);
    EXPECT_EQ(boxTexts().last(), QStringLiteral("The System Table has been deleted, so this database cannot be used. "));
    expectNothingOpen();

    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Open_Database(nullVersion), kFalse16);
    EXPECT_TRUE(boxTexts().last().startsWith(QStringLiteral("Unexpected error reading Sys table.")));
    expectNothingOpen();
}

TEST_F(OpenDatabase, OlderVersionIsUpgradedAfterYesAndLeftAloneAfterNo)
{
    const QString path = writeFixture(QStringLiteral("Old.mdb"), 8);
    // Taken after the fixture is closed, so that the bytes compared after the answer No are the
    // finished file's.
    const QByteArray before = contents(path);

    messages.answer(forms::ReplyNo);
    EXPECT_EQ(DB_Open_Database(path), kFalse16);
    // writeFixture shows no box, so the question is the first one.
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, kUpgradeQuestion);
    EXPECT_EQ(messages.boxes()[0].style, 36);
    EXPECT_EQ(messages.boxes()[0].title, App_Title);
    expectNothingOpen();
    EXPECT_EQ(contents(path), before);

    messages.answer(forms::ReplyYes);
    ASSERT_EQ(DB_Open_Database(path), kTrue16);
    EXPECT_EQ(messages.boxes().size(), 2u);
    EXPECT_EQ(Sys_Record.DB_Type, 9);   // read as 8, upgraded
    EXPECT_EQ(Database_Path, path);
    // The program's handle is closed first, so that the version read next is what the upgrade
    // stored in the file.
    DB_Close_Database();
    EXPECT_EQ(versionInFile(path), 9);
}

TEST_F(OpenDatabase, VersionZeroCannotBeUpgraded)
{
    const QString path = createDatabase(QStringLiteral("School.mdb"));
    setVersion(path, QStringLiteral("0"));
    // Two boxes are expected, the upgrade question and then the failure, and each needs its
    // answer.
    messages.answer(forms::ReplyYes);
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Open_Database(path), kFalse16);
    EXPECT_EQ(boxTexts().last(), QStringLiteral("Could not upgrade the database"));
    expectNothingOpen();
    EXPECT_EQ(versionInFile(path), 0);
}

TEST_F(OpenDatabase, SameFileTwiceIsTheOpenOneWhateverThePathSays)
{
    const QString path = createDatabase(QStringLiteral("School.mdb"));
    ASSERT_EQ(DB_Open_Database(path), kTrue16);
    // Kept to compare the object itself: a file closed and opened again would have the same path
    // but another database object.
    const auto open = Main_Database;
    // A mark that a fresh open would wipe out.
    Selection_Criteria.Sel_Terms.append(3);

    const QString saved = QDir::currentPath();
    // The relative names in the list need the scratch folder as the current one.
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
    QFile::link(path, scratch.file(QStringLiteral("Link.mdb")));
    const QStringList samePaths{QStringLiteral("./School.mdb"), QStringLiteral("School.mdb"),
                                scratch.path() + QStringLiteral("//School.mdb"),
                                scratch.file(QStringLiteral("Link.mdb"))};
    for (const QString &same : samePaths) {
        SCOPED_TRACE(same.toStdString());
        EXPECT_EQ(DB_Open_Database(same), kTrue16);
    }
    // The current folder belongs to the whole process, so it is put back before the last checks;
    // the loop uses EXPECT so that a failure still gets here.
    QDir::setCurrent(saved);

    EXPECT_EQ(messages.boxes().size(), 1u);   // nothing asked, nothing reported
    EXPECT_EQ(Main_Database, open);
    EXPECT_EQ(Database_Path, path);
    EXPECT_FALSE(Selection_Criteria.Sel_Terms.nothingChosen());   // not reset again
}

TEST_F(OpenDatabase, AnotherFileWhileOneIsOpenIsRefused)
{
    // Two files whose names differ only in letter case are two files here.
    const QString upper = createDatabase(QStringLiteral("Demo.mdb"));
    const QString lower = createDatabase(QStringLiteral("demo.mdb"));
    ASSERT_EQ(DB_Open_Database(upper), kTrue16);

    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Open_Database(lower), kFalse16);
    EXPECT_EQ(boxTexts().last(),
              QStringLiteral("There is already a database open - ") + upper + QStringLiteral("\r\nCouldn't open ") + lower);
    EXPECT_EQ(messages.boxes().back().style, 16);
    EXPECT_EQ(Database_Path, upper);
    // The refusal must leave the first file open and usable, and add no second handle to the
    // workspace.
    EXPECT_TRUE(Main_Database->isOpen());
    EXPECT_EQ(Main_Workspace->databases().size(), 1);
}

TEST_F(OpenDatabase, CloseReleasesTheFileWithTheBoundControlsConnections)
{
    const QString path = createDatabase(QStringLiteral("School.mdb"));
    // The program's state is still empty here, since createDatabase leaves no file open.
    DB_Close_Database();   // nothing open: nothing done, nothing said
    EXPECT_EQ(messages.boxes().size(), 1u);

    ASSERT_EQ(DB_Open_Database(path), kTrue16);
    // A bound data control's own handle, on the same file under another spelling.
    auto boundControl = Main_Workspace->openDatabase(scratch.path() + QStringLiteral("/./School.mdb"));
    // Shows that the second handle is really separate, so the close below has two to deal with.
    ASSERT_EQ(Main_Workspace->databases().size(), 2);

    DB_Close_Database();
    EXPECT_TRUE(Database_Path.isEmpty());
    EXPECT_EQ(Main_Database, nullptr);
    EXPECT_TRUE(Main_Workspace->databases().isEmpty());
    // The test still holds the pointer, so the object lives on, but its connection has been
    // closed. It was opened under another spelling, so comparing path texts would have missed it.
    EXPECT_FALSE(boundControl->isOpen());
    EXPECT_TRUE(database::existingSideFiles(path).isEmpty());
    EXPECT_EQ(messages.boxes().size(), 1u);
}

} // namespace
