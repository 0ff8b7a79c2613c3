/*
 * A single passing test that shows the test program links and runs.
 */
#include <gtest/gtest.h>

TEST(DataopsBuild, Links) { SUCCEED(); }
