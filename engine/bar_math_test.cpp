#include <gtest/gtest.h>

#include "tests/support/bits.h"

TEST(Placeholderbar_math, Builds) { SUCCEED(); }
