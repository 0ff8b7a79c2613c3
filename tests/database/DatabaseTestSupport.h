#pragma once
#include "forms/MessageBox.h"
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace bx::engine {
class Database;
}

namespace bx::test {

// Every database test starts with the default workspace taken, nothing open,
// a log file and a Trash of its own in a scratch folder, and message boxes
// answered from a script.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The texts of the boxes shown so far.
    QStringList boxTexts() const;
    // The log written so far.
    QString log() const;

    // Makes a new version-9 file through DB_Create_Database and forgets its box.
    QString createDatabase(const QString &name);
    // Writes a file of the given schema version (1 to 9) from the schema
    // description, as that version's program would have made it, with its
    // system row and the query that reads it.
    QString writeFixture(const QString &name, int version);

    // Opens a file through the engine for a look inside (not as Main_Database).
    std::shared_ptr<engine::Database> openForCheck(const QString &path);

    ScratchDir scratch;
    forms::ScriptedMessages messages;
};

// The file's schema as sorted lines (tables, columns with type, size and
// Null rule, primary keys, indexes, foreign keys, constraint names), so that
// two files compare line by line whatever their column order.
QStringList schemaLines(engine::Database &database);

// What the file lacks of the schema description at the given version: one
// line per table, column, key, constraint or index missing or different.
QStringList schemaProblems(engine::Database &database, int version);

// Runs a select and returns the first column of every row.
QVariantList column(engine::Database &database, const QString &select);
QVariant scalar(engine::Database &database, const QString &select);

// SQLite's storage class of a value in the file (typeof), read past the engine.
QString storageClass(engine::Database &database, const QString &select);

// The engine's error number of a failed statement (0 when it succeeded).
int executeError(engine::Database &database, const QString &statement);

} // namespace bx::test
