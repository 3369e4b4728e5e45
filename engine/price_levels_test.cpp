#include <gtest/gtest.h>

#include "tests/support/bits.h"

TEST(Placeholderprice_levels, Builds) { SUCCEED(); }
