#include <gtest/gtest.h>

#include "tests/support/bits.h"

TEST(Placeholderengine, Builds) { SUCCEED(); }
