// Bit-exact comparison of floats for tests: two values are the same when
// their bit patterns are (so NaNs with equal bits are equal, and +0 and -0
// differ). Failures print both values and their hex bits. FloatBits and
// FloatFromBits come with it.
#ifndef ORVIK_TESTS_SUPPORT_SAME_BITS_H_
#define ORVIK_TESTS_SUPPORT_SAME_BITS_H_

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/float_bits.h"

namespace orvik::test {

std::string DescribeFloat(float f);

::testing::AssertionResult SameBits(float actual, float expected);
::testing::AssertionResult SameBits(const std::vector<float>& actual,
                                    const std::vector<float>& expected);

#define EXPECT_SAME_BITS(actual, expected) \
  EXPECT_TRUE(::orvik::test::SameBits((actual), (expected)))

inline const float kNaN = std::nanf("");
inline const float kInf = INFINITY;

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_SAME_BITS_H_
