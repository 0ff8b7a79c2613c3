/*
 * Checks two helpers that clean up what a user types: Fix_Output_Filename for the name of the
 * output file and copiesFromText for the number of copies. Neither case needs a database or a
 * screen.
 */
#include "billing/reports/ReportOutput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace bx::reports;

namespace {

// Blanks and a trailing point are trimmed, and everything from the first point of the file name on
// gives way to the new extension, so term.list.csv becomes term.rec. A blank name comes back
// unchanged.
TEST(ReportOutputTest, TheOutputFileNameGetsTheTypesExtensionAndAFolder)
{
    const struct
    {
        const char *typed;
        const char *extension;
        const char *fixed;
    } cases[] = {
        {"balances", "csv", "/home/office/reports/balances.csv"},
        {"  balances.  ", "csv", "/home/office/reports/balances.csv"},
        {"/mnt/usb/term.csv", "dif", "/mnt/usb/term.dif"},
        {"/mnt/usb.stick/term", "txt", "/mnt/usb.stick/term.txt"},   // the point of a folder is no extension
        {"/mnt/usb/term.list.csv", "rec", "/mnt/usb/term.rec"},
        {"sub/term.csv", "csv", "/home/office/reports/term.csv"},   // a relative folder goes
        {"   ", "csv", "   "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Fix_Output_Filename(c.typed, c.extension, "/home/office/reports"), c.fixed);
    }
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(Fix_Output_Filename("a", "csv", "/home/office/reports/"), "/home/office/reports/a.csv");
}

// A fraction is accepted and becomes a whole number, 2.4 giving 2, while a number too large for an
// int counts as no number.
TEST(ReportOutputTest, CopiesMustBeAPositiveWholeNumber)
{
    const struct
    {
        const char *typed;
        std::optional<int> copies;
    } cases[] = {
        {"3", 3}, {" 12 ", 12}, {"1", 1}, {"0", std::nullopt}, {"-2", std::nullopt}, {"two", std::nullopt},
        {"", std::nullopt}, {"99999999999", std::nullopt}, {"2.4", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(copiesFromText(c.typed), c.copies);
    }
}

} // namespace
