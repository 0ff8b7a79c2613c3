#pragma once
// The small school of tests/fixtures/reports/school.sql opened as the
// program opens a database, with a log file in a scratch folder and scripted
// message boxes: a box the test did not answer fails it.
#include "database/DatabaseServices.h"
#include "engine/Workspace.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "shell/Selection.h"
#include "support/SchoolFixture.h"

#include <gtest/gtest.h>

class ReportsTest : public bx::test::SchoolScreenTest
{
protected:
    static void SetUpTestSuite() { makeSchool("reports/school.sql"); }

    void SetUp() override
    {
        Run_Flags = {};
        Default_Values = {};
        openSchool("reports.log");   // opening also resets the selection
    }
    void TearDown() override
    {
        closeSchool();
        Glob_Reset_Selection();
    }
};
