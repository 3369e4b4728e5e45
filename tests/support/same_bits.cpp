/*
 * Compares floats by bit pattern and describes the first difference for the test report.
 */
#include "tests/support/same_bits.h"

#include <cstdio>

namespace orvik::test {

// Nine significant digits tell any two different finite floats apart; the hex bits also
// distinguish NaNs, which print alike.
std::string DescribeFloat(float f) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.9g (0x%08X)", static_cast<double>(f), FloatBits(f));
  return text;
}

::testing::AssertionResult SameBits(float actual, float expected) {
  if (FloatBits(actual) == FloatBits(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << DescribeFloat(actual) << ", want " << DescribeFloat(expected);
}

::testing::AssertionResult SameBits(const std::vector<float>& actual,
                                    const std::vector<float>& expected) {
  // Checked first so that the loop can index both vectors by the length of one. Two empty vectors
  // count as the same.
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "got " << actual.size() << " values, want " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (FloatBits(actual[i]) != FloatBits(expected[i])) {
      return ::testing::AssertionFailure() << "at [" << i << "]: got " << DescribeFloat(actual[i])
                                           << ", want " << DescribeFloat(expected[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvik::test
