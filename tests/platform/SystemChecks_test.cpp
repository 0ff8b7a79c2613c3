/*
 * Checks that the library loader and the palette test can be replaced, and that an empty function
 * brings the built-in answers back.
 */
#include "platform/SystemChecks.h"

#include <gtest/gtest.h>

using namespace bx::platform;

TEST(SystemChecks, AnswerAsLinuxDoesUntilReplaced)
{
    // By the old Windows convention a code of 32 or less is a failure.
    EXPECT_GT(loadLibraryCode(QStringLiteral("shell32.dll")), 32);   // the shell services are built in
    EXPECT_FALSE(hasPaletteDisplay());                              // a true-colour display

    setLibraryLoader([](const QString &) { return 0; });
    setPaletteTest([] { return true; });
    EXPECT_EQ(loadLibraryCode(QStringLiteral("shell32.dll")), 0);
    EXPECT_TRUE(hasPaletteDisplay());

    setLibraryLoader({});
    setPaletteTest({});
    EXPECT_GT(loadLibraryCode(QStringLiteral("shell32.dll")), 32);
    EXPECT_FALSE(hasPaletteDisplay());
}
