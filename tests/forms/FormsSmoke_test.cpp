/*
 * Passes once the test program has been built, linked and started.
 */
#include <gtest/gtest.h>

TEST(FormsBuild, Links) { SUCCEED(); }
