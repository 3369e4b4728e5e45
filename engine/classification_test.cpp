#include <gtest/gtest.h>

#include "tests/support/bits.h"

TEST(Placeholderclassification, Builds) { SUCCEED(); }
