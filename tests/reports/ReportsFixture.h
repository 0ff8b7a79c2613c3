#pragma once
// The small school of tests/fixtures/reports/school.sql opened as the
// program opens a database, with a log file in a scratch folder and scripted
// message boxes: a box the test did not answer fails it.
#include "database/DatabaseServices.h"
#include "engine/Workspace.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "shell/Selection.h"
#include "support/SchoolDatabase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

class ReportsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        s_template = new bx::test::ScratchDir;
        bx::test::createSchoolDatabase(s_template->file("school.mdb"), "reports/school.sql");
    }
    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    void SetUp() override
    {
        App_Title = QStringLiteral("Bursalix 2.2");
        Log_File_Path = scratch.file("reports.log");
        Run_Flags = {};
        Default_Values = {};
        const QString path = scratch.file("school.mdb");
        ASSERT_TRUE(QFile::copy(s_template->file("school.mdb"), path));
        ASSERT_EQ(DB_Open_Database(path), bx::kTrue16);   // also resets the selection
    }
    void TearDown() override
    {
        DB_Close_Database();
        Glob_Reset_Selection();
        Log_File_Path.clear();
    }

    QStringList logLines() const { return bx::test::logLines(Log_File_Path); }

    bx::test::ScratchDir scratch;
    bx::forms::TestDriver driver;

private:
    static inline bx::test::ScratchDir *s_template = nullptr;
};
