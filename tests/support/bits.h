// Bit-exact comparison of floats for tests: two values are the same when
// their bit patterns are (so NaNs with equal bits are equal, and +0 and -0
// differ). Failures print both values and their hex bits.
#ifndef ORVIK_TESTS_SUPPORT_BITS_H_
#define ORVIK_TESTS_SUPPORT_BITS_H_

#include <stdint.h>
#include <string.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvik::testing {

inline uint32_t FloatBits(float f) {
  uint32_t b;
  memcpy(&b, &f, 4);
  return b;
}

inline float FloatFromBits(uint32_t b) {
  float f;
  memcpy(&f, &b, 4);
  return f;
}

std::string DescribeFloat(float f);

::testing::AssertionResult SameBits(float actual, float expected);
::testing::AssertionResult SameBits(const std::vector<float>& actual,
                                    const std::vector<float>& expected);

#define EXPECT_SAME_BITS(actual, expected) \
  EXPECT_TRUE(::orvik::testing::SameBits((actual), (expected)))

inline const float kNaN = std::nanf("");
inline const float kInf = INFINITY;

}  // namespace orvik::testing

#endif  // ORVIK_TESTS_SUPPORT_BITS_H_
