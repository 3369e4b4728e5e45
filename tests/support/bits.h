// The runner's tests include this header and name the bit helpers
// orvik::testing::...; everything else includes same_bits.h and names them
// orvik::test::... TODO: this header goes once the runner's tests do the
// same: orvik::testing (inside namespace orvik) hides GoogleTest's testing.
#ifndef ORVIK_TESTS_SUPPORT_BITS_H_
#define ORVIK_TESTS_SUPPORT_BITS_H_

#include "tests/support/same_bits.h"

namespace orvik::testing {
using test::FloatBits;
using test::FloatFromBits;
using test::SameBits;
}  // namespace orvik::testing

#endif  // ORVIK_TESTS_SUPPORT_BITS_H_
