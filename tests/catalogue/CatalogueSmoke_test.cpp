/*
 * Holds one test without checks; it passes once the program links.
 */
#include <gtest/gtest.h>

TEST(CatalogueBuild, Links) { SUCCEED(); }
