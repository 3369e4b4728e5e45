#include <gtest/gtest.h>

#include "tests/support/bits.h"

TEST(Placeholdervolume_baseline, Builds) { SUCCEED(); }
