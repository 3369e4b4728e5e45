#include <gtest/gtest.h>

#include "tests/support/bits.h"

TEST(Placeholderprevious_day_range, Builds) { SUCCEED(); }
