/*
 * Checks how the system row is read and written and how a database file is deleted. The system row
 * tests work on the open Main_Database and confirm by query what the service functions stored. The
 * deletion tests work on closed files and look at the scratch folder, the Trash inside it and the
 * texts of the boxes. The first box in most of them comes from creating the file.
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

using namespace bx;
using namespace bx::test;

namespace {

void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    // A failed ASSERT leaves just this function; the test goes on with the failure recorded. An
    // existing file is overwritten, and the destructor closes it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class SysRow : public DatabaseTest
{
};

TEST_F(SysRow, BackupIsRecordedInEveryRowAsADate)
{
    ASSERT_EQ(DB_Open_Database(createDatabase(QStringLiteral("School.mdb"))), kTrue16);
    // A second row, with nothing but a version, shows that the update is not limited to the first.
    Main_Database->execute(QStringLiteral("INSERT INTO Sys_tab (s_DB_Type) VALUES (9)"), 160);

    // Starting from the record read at opening keeps the other fields as they are in the file.
    Sys_Record_Type record = Sys_Record;
    record.Backup_Date = QDateTime(QDate(2025, 3, 14), QTime(16, 45), Qt::UTC);
    record.Backup_Filename = QStringLiteral("/media/stick/School backup.mdb");
    EXPECT_EQ(DB_Update_Sys_Backup(record), kTrue16);

    // The time of day is part of the comparison, so a date stored without 16:45 would give 0
    // instead of 2.
    EXPECT_EQ(scalar(*Main_Database, QStringLiteral("SELECT Count(*) FROM Sys_tab WHERE s_Backup_Date = #03/14/2025 16:45:00# "
                                                    "AND s_Backup_filename = \"/media/stick/School backup.mdb\"")).toInt(),
              2);
    // Read past the engine, which could turn a text into a date unnoticed. A date stored as text
    // would give "text" here.
    EXPECT_EQ(storageClass(*Main_Database, QStringLiteral("SELECT DISTINCT typeof(s_Backup_Date) FROM Sys_tab")),
              QStringLiteral("real"));
    // Recording a backup must leave the version alone in both rows.
    EXPECT_EQ(scalar(*Main_Database, QStringLiteral("SELECT Count(*) FROM Sys_tab WHERE s_DB_Type = 9")).toInt(), 2);
}

TEST_F(SysRow, NullColumnsReadAsTheZeroDateAndAnEmptyName)
{
    ASSERT_EQ(DB_Open_Database(createDatabase(QStringLiteral("School.mdb"))), kTrue16);
    Main_Database->execute(QStringLiteral("UPDATE Sys_tab SET s_Creation_Date = Null, s_Backup_Date = Null, "
                                          "s_Backup_filename = Null"),
                           160);
    Sys_Record_Type record;
    // A name from earlier use shows that reading a Null clears the field and does not skip it.
    record.Backup_Filename = QStringLiteral("left from before");
    EXPECT_EQ(DB_Read_Sys_Table(record), kTrue16);
    EXPECT_EQ(record.DB_Type, 9);
    EXPECT_EQ(record.Creation_Date, zeroDate());
    EXPECT_EQ(record.Backup_Date, zeroDate());
    EXPECT_EQ(record.Backup_Filename, QString());
}

TEST_F(SysRow, WritesWithoutTheirQueriesReportAndFail)
{
    ASSERT_EQ(DB_Open_Database(createDatabase(QStringLiteral("School.mdb"))), kTrue16);
    // The writes run through these stored queries, so removing them makes both writes fail while
    // the table itself stays intact.
    Main_Database->deleteQueryDef(QStringLiteral("Qry_Update_Sys"));
    Main_Database->deleteQueryDef(QStringLiteral("Qry_Insert_Sys"));
    messages.answer(forms::ReplyOk);
    messages.answer(forms::ReplyOk);
    EXPECT_EQ(DB_Update_Sys_Backup(Sys_Record), kFalse16);
    EXPECT_EQ(DB_Setup_Sys_Table(), kFalse16);
    const QStringList texts = boxTexts();
    // One box from creating the file and one from each failed write.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Could not update sys table\r\n3265")));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Could not set up sys table\r\n3265")));
    // The failed setup must not have added a row.
    EXPECT_EQ(scalar(*Main_Database, QStringLiteral("SELECT Count(*) FROM Sys_tab")).toInt(), 1);
}

class Deletion : public DatabaseTest
{
protected:
    // SetUp makes "share" the XDG data folder, and the desktop Trash keeps its files in
    // Trash/files below that.
    QString trashFolder() const { return scratch.file(QStringLiteral("share/Trash/files")); }
};

TEST_F(Deletion, FileAndItsOwnSideFilesGoToTheTrash)
{
    // The extra dot matters: the lock file is my.school.ldb, with the last extension replaced.
    // Cutting at the first dot would give my.ldb, which belongs to another database.
    const QString path = createDatabase(QStringLiteral("my.school.mdb"));
    writeFile(scratch.file(QStringLiteral("my.school.ldb")));
    // The journal's name is the whole file name with "-journal" added, not a changed extension.
    writeFile(path + QStringLiteral("-journal"));
    writeFile(scratch.file(QStringLiteral("my.ldb")), "another file");           // not the lock file of this one
    writeFile(scratch.file(QStringLiteral("my.school.mdb.bak")), "a backup");

    messages.answer(forms::ReplyOk);
    DB_Delete_Database_File(path);

    // The full list is compared, so the side files must go without a box of their own.
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("The database ") + path + QStringLiteral(" has been created."),
                                       QStringLiteral("The database ") + path + QStringLiteral(" has been deleted.")}));
    EXPECT_EQ(messages.boxes().back().style, 64);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(database::existingSideFiles(path).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("my.ldb"))));
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("my.school.mdb.bak"))));
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + QStringLiteral("/my.school.mdb")));
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + QStringLiteral("/my.school.ldb")));
}

TEST_F(Deletion, MissingFileCountsAsDeletedAndAMissingLockFileIsNeverReported)
{
    // Neither this file nor a lock file is ever made; a single answer is queued because one box is
    // expected.
    const QString path = scratch.file(QStringLiteral("Gone.mdb"));
    messages.answer(forms::ReplyOk);
    DB_Delete_Database_File(path);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("The database ") + path + QStringLiteral(" has been deleted.")});
}

TEST_F(Deletion, MoveToTheTrashThatDidNotHappenIsReported)
{
    const QString path = createDatabase(QStringLiteral("School.mdb"));
    writeFile(scratch.file(QStringLiteral("School.ldb")));
    // A Trash that cannot be made: its place is taken by a plain file.
    QDir().mkpath(scratch.file(QStringLiteral("share")));
    // A folder cannot be made where a plain file stands, so each move to the Trash must fail.
    writeFile(scratch.file(QStringLiteral("share/Trash")));

    // The database and its lock file are reported separately, so two answers are needed.
    messages.answer(forms::ReplyOk);
    messages.answer(forms::ReplyOk);
    DB_Delete_Database_File(path);

    const QStringList texts = boxTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Error trying to delete the database ") + path + QStringLiteral("\r\n")));
    EXPECT_EQ(messages.boxes()[1].style, 0);
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Error trying to delete the database ldb ") + path));
    // A failed move must not turn into a plain delete: both files are still in place.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("School.ldb"))));
}

} // namespace
