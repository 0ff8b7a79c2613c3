/*
 * Gives the engine tests a common fixture and a few helpers. Before each test EngineTest builds a
 * fresh school.mdb in a scratch folder through the engine itself, and leaves it open in db.
 * errorNumberOf() turns a failing engine call into a number to compare, while count() and
 * anotherConnectionCanWrite() go to SQLite directly, to look at the file without the engine's
 * recordsets.
 */
#pragma once
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace bx::engine::test {

// Runs a call that must fail with the engine's error number.
template <class F>
int errorNumberOf(F &&call)
{
    // Only DbException is caught; another exception type goes through and fails the test. A result
    // of 0 means that the call threw nothing.
    try {
        call();
    } catch (const DbException &e) {
        return e.number();
    }
    return 0;
}

// A small school on a new file: families, pupils (a foreign key to
// families) and a keyless system table.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("school.mdb");
        db = workspace.createDatabase(path);
        db->execute("CREATE TABLE Families (Family_id COUNTER CONSTRAINT Family_PK PRIMARY KEY, "
                    "Family_Name TEXT(50), Family_Address TEXT(50), "
                    "CONSTRAINT Family_Uniq UNIQUE (Family_Name, Family_Address))", 160);
        db->execute("CREATE TABLE Pupils (Pupil_id COUNTER CONSTRAINT Pupils_PK PRIMARY KEY, Pupil_FirstName TEXT(30), "
                    "Pupil_Family_Id LONG CONSTRAINT FKeyP REFERENCES Families (Family_id), Pupil_Fee CURRENCY, "
                    "Pupil_Active BIT, Pupil_Birthdate DATETIME, Pupil_Level BYTE)", 160);
        db->execute("CREATE TABLE Holidays (Day_Off DATETIME CONSTRAINT Holidays_PK PRIMARY KEY)", 160);
        db->execute("CREATE TABLE Sys_tab (s_DB_Type BYTE, s_Backup_filename TEXT)", 160);
        // The counters number the rows in order: Smith is 1, Jones 2 and Brown 3. Anna and Ben
        // belong to family 1 and Cara to family 2, so Brown is the one family without pupils.
        // Tests rely on these numbers and on the three rows in each table.
        db->execute("INSERT INTO Families (Family_Name, Family_Address) VALUES ('Smith', '1 High Street')", 160);
        db->execute("INSERT INTO Families (Family_Name, Family_Address) VALUES ('Jones', '2 Low Road')", 160);
        db->execute("INSERT INTO Families (Family_Name, Family_Address) VALUES ('Brown', '3 Mill Lane')", 160);
        db->execute("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id, Pupil_Fee) VALUES ('Anna', 1, 10)", 160);
        db->execute("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id, Pupil_Fee) VALUES ('Ben', 1, 12.5)", 160);
        db->execute("INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id, Pupil_Fee) VALUES ('Cara', 2, 7)", 160);
        db->execute("INSERT INTO Sys_tab (s_DB_Type, s_Backup_filename) VALUES (9, '')", 160);
    }

    qint64 count(const QString &table)
    {
        // Runs on the engine's own connection, so rows of a transaction not yet committed are
        // counted too. The table name goes into the SQL as it stands.
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db->handle(), ("SELECT count(*) FROM " + table).toUtf8().constData(), -1, &statement, nullptr);
        sqlite3_step(statement);
        const qint64 n = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return n;
    }

    // Whether a second program could write the file now (it takes the
    // file's exclusive lock and lets it go at once).
    bool anotherConnectionCanWrite()
    {
        sqlite3 *other = nullptr;
        bool written = false;
        if (sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            // No busy timeout is set on this connection, so a lock held elsewhere makes the call
            // fail at once instead of waiting.
            written = sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (written)
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // Needed even after a failed open, since SQLite normally hands back a handle then as well.
        sqlite3_close(other);
        return written;
    }

    // Members are destroyed in reverse order, so the database and the workspace go before the
    // folder that holds their file.
    bx::test::ScratchDir dir;
    Workspace workspace;
    QString path;
    std::shared_ptr<Database> db;
};

// A file that is missing or can't be read gives an empty array, just as an empty file does.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held before. A failed open ends only this helper: the failure is
// recorded, but the calling test runs on.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace bx::engine::test
