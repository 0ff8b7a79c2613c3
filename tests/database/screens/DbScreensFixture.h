#pragma once
#include "database/DatabaseServices.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "platform/ApplicationFolder.h"
#include "platform/Settings.h"
#include "shell/Globals.h"
#include "shell/Selection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sqlite3.h>

// An SQLite file that another program made, in WAL mode.
inline void writeForeignSqliteFile(const QString &path)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES ('hello');",
                 nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

// Every test of the database screens runs in a scratch folder of its own:
// its home, Trash, current folder, settings store, application folder and
// log; the workspace taken and nothing open; message boxes scripted (a box
// the test did not answer, or an answer left over, fails the test).
class DbScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<bx::test::ScratchHome>(scratch.path(), scratch.file("share"));
        bx::forms::Screen::setDisplaySizeTwips(QSize(9600, 7200));   // as designed: unscaled
        App_Title = QStringLiteral("Bursalix 2.2");
        Log_File_Path = scratch.file("bursalix.log");
        Default_Values = {};
        Run_Flags = {};
        Database_Path.clear();
        Sys_Record = {};
        File_Request = {};
        Glob_Reset_Selection();
        DB_Open_Workspace();
        ASSERT_NE(Main_Workspace, nullptr);
        ASSERT_TRUE(Main_Workspace->databases().isEmpty()) << "a database was left open by an earlier test";
    }
    void TearDown() override
    {
        driver.reset();
        Main_Database.reset();
        Database_Path.clear();
        if (Main_Workspace)
            Main_Workspace->closeAll();
        bx::forms::Screen::setDisplaySizeTwips(QSize());
        Log_File_Path.clear();
        home.reset();
    }

    bx::forms::ScriptedMessages &messages() { return driver->messages(); }

    // A new empty database made by the program itself (its "created" box answered and forgotten).
    QString createDatabase(const QString &name)
    {
        const QString path = scratch.file(name);
        messages().answer(bx::forms::ReplyOk);
        EXPECT_TRUE(DB_Create_Database(path)) << path.toStdString();
        forgetReports();
        return path;
    }

    // The start-up database, open as it is when the main menu runs.
    QString openStartupDatabase(const QString &name = QStringLiteral("School.mdb"))
    {
        const QString path = createDatabase(name);
        Default_Values.Default_Database = path;
        EXPECT_TRUE(DB_Open_Database(path));
        return path;
    }

    // The texts of the boxes shown, and the log's lines written, since the last forgetReports().
    QStringList boxes() const { return driver->messages().texts().mid(m_boxesSeen); }
    QStringList logLines() const { return allLogLines().mid(m_logLinesSeen); }
    void forgetReports()
    {
        m_boxesSeen = int(driver->messages().texts().size());
        m_logLinesSeen = int(allLogLines().size());
    }

    // The log's lines without their date and time (the text after " -- ").
    QStringList allLogLines() const { return bx::test::logLines(Log_File_Path); }

    // The names in a folder, hidden ones (temporary files) included.
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    QStringList trashed() const { return entries(scratch.file("share/Trash/files")); }

    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool isOpen(const QString &path) const { return Main_Workspace->database(path) != nullptr; }

    bx::test::ScratchDir scratch;
    bx::test::ScratchSettings settings{scratch.file("settings/bursalix32v2.conf"), scratch.file("app")};
    std::unique_ptr<bx::test::ScratchHome> home;
    std::unique_ptr<bx::forms::TestDriver> driver = std::make_unique<bx::forms::TestDriver>();

private:
    int m_boxesSeen = 0;
    int m_logLinesSeen = 0;
};
