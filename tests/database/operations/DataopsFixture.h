#pragma once
#include "database/SchemaCreation.h"
#include "database/operations/DataOperations.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"
#include "shell/Selection.h"
#include "support/SchoolFixture.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Every test works on its own copy of one small school (the fixture
// dataops/school.sql on a newly created database), with its own log file and
// scripted message boxes: each box must be answered by the test (OK boxes
// too), and no answer may be left over.
class DataopsTest : public bx::test::SchoolOperationsTest
{
protected:
    static void SetUpTestSuite() { makeSchool("dataops/school.sql"); }

    void SetUp() override
    {
        openSchoolDatabase("dataops.log");
        Glob_Reset_Selection();
    }

    void TearDown() override { closeSchoolDatabase(); }

    // Test-side statements and reads, straight on the open database.
    // A value as text: money plainly, a date as yyyy-MM-dd (with the time when it has one).
    static QString text(const QVariant &value)
    {
        if (value.metaType() == QMetaType::fromType<bx::Currency>())
            return value.value<bx::Currency>().toString();
        if (value.metaType().id() == QMetaType::QDateTime) {
            const QDateTime at = value.toDateTime();
            return at.time() == QTime(0, 0) ? at.date().toString(Qt::ISODate) : at.toString(Qt::ISODate);
        }
        return value.isNull() ? QStringLiteral("Null") : value.toString();
    }
    // Every row, its fields as text joined by ":", in the order given (all
    // of a row's fields, where the school test's column gives the first).
    static QStringList column(const QString &sql)
    {
        QStringList values;
        auto rows = Main_Database->openRecordset(sql, bx::engine::RecordsetType::Snapshot);
        for (; !rows->eof(); rows->moveNext()) {
            QStringList fields;
            for (int i = 0; i < rows->fieldCount(); ++i)
                fields << text(rows->value(i));
            values << fields.join(QLatin1Char(':'));
        }
        return values;
    }
    // Every row of every table, to show that an operation changed nothing.
    static QString everything()
    {
        QString all;
        QStringList tables = Main_Database->tableNames();
        tables.sort(Qt::CaseInsensitive);
        for (const QString &table : tables) {
            all += table + ":\n  " + column("SELECT * FROM " + table + ";").join(QStringLiteral("\n  ")) + "\n";
        }
        return all;
    }
    // SQLite itself, for what the dialect cannot say (triggers that make a
    // statement skip or refuse rows).
    static void sqlite(const char *sql)
    {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(Main_Database->handle(), sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    }

    static QDateTime day(int year, int month, int dayOfMonth)
    {
        return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0), Qt::UTC);
    }

    QString lastLogLine() const
    {
        const QStringList lines = logLines();
        return lines.isEmpty() ? QString() : lines.last();
    }

    // A report's box: the message, and for code 0 the engine's error on a second line.
    static bool isReport(const bx::forms::ScriptedMessages::Box &box, const QString &message)
    {
        return box.style == bx::forms::MsgStop && (box.text == message || box.text.startsWith(message + "\r\n"));
    }
    const bx::forms::ScriptedMessages::Box &box(int index) const { return messages->boxes().at(size_t(index)); }
    int boxCount() const { return int(messages->boxes().size()); }

};

