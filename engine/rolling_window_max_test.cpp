#include <gtest/gtest.h>

#include "tests/support/bits.h"

TEST(Placeholderrolling_window_max, Builds) { SUCCEED(); }
