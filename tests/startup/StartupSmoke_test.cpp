/*
 * Passes once the test program has compiled, linked and started.
 */
#include <gtest/gtest.h>

TEST(StartupBuild, Links) { SUCCEED(); }
