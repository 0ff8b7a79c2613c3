#pragma once
#include "billing/scripts/ScriptRunner.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"
#include "support/SchoolFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

// Every test works on its own copy of the small school of
// scripts/school.sql, with its own log file and scripted message boxes:
// each box must be answered by the test, and no answer may be left over.
class ScriptsTest : public bx::test::SchoolOperationsTest
{
protected:
    static void SetUpTestSuite() { makeSchool("scripts/school.sql"); }

    void SetUp() override { openSchoolDatabase("scripts.log"); }

    void TearDown() override { closeSchoolDatabase(); }

    // A new script of answers for the next step of a test (the last one checked first).
    void freshMessages()
    {
        checkMessages();
        messages.reset();
        messages = std::make_unique<bx::forms::ScriptedMessages>();
    }

    // Writes a script file into the test's folder and gives its path.
    QString script(const QByteArray &content, const QString &name = QStringLiteral("test.sql"))
    {
        const QString path = scratch.file(name);
        bx::test::touch(path, content);
        return path;
    }

    // Runs a script; the status starts as "(before)" so that an unchanged one shows.
    qint16 run(const QString &path)
    {
        status = QStringLiteral("(before)");
        return Run_Script_File(path, status);
    }

    QString status;
};
