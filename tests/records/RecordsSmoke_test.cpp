/*
 * Passes whenever it runs, so it proves only that the test program builds and starts.
 */
#include <gtest/gtest.h>

TEST(RecordsBuild, Links) { SUCCEED(); }
