#pragma once
#include "billing/scripts/ScriptRunner.h"
#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Every test works on its own copy of the small school of
// scripts/school.sql, with its own log file and scripted message boxes:
// each box must be answered by the test, and no answer may be left over.
class ScriptsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        s_template = new bx::test::ScratchDir;
        bx::test::createSchoolDatabase(s_template->file("school.mdb"), "scripts/school.sql");
    }

    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    void SetUp() override
    {
        const QString path = scratch.file("school.mdb");
        ASSERT_TRUE(QFile::copy(s_template->file("school.mdb"), path));
        Main_Database = Main_Workspace->openDatabase(path);
        Log_File_Path = scratch.file("scripts.log");
        Msg_Reply = 0;
        messages = std::make_unique<bx::forms::ScriptedMessages>();
    }

    void TearDown() override
    {
        EXPECT_EQ(messages->unexpected(), 0) << "a box the test did not expect";
        EXPECT_EQ(messages->pendingAnswers(), 0) << "an answer left over";
        EXPECT_EQ(Main_Workspace->transactionLevel(), 0) << "a transaction left open";
        while (Main_Workspace->transactionLevel() > 0)
            Main_Workspace->rollbackTransaction();
        messages.reset();
        Main_Database->close();
        Main_Database.reset();
        Log_File_Path.clear();
    }

    // A new script of answers for the next step of a test (the last one checked first).
    void freshMessages()
    {
        EXPECT_EQ(messages->unexpected(), 0) << "a box the test did not expect";
        EXPECT_EQ(messages->pendingAnswers(), 0) << "an answer left over";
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

    static void exec(const QString &sql) { Main_Database->execute(sql, bx::engine::option::FailOnError); }
    static int rows(const QString &tableAndWhere)
    {
        return bx::test::firstValue("SELECT Count(*) FROM " + tableAndWhere + ";").toInt();
    }
    QStringList log() const { return bx::test::logLines(Log_File_Path); }

    bx::test::ScratchDir scratch;
    std::unique_ptr<bx::forms::ScriptedMessages> messages;
    QString status;
    static inline bx::test::ScratchDir *s_template = nullptr;
};
