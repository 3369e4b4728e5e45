// The bits of a float and the float of some bits, copied with memcpy so
// that nothing is converted and NaN payloads survive. Needs no test
// framework, so the fuzzers use it too.
#ifndef ORVIK_TESTS_SUPPORT_FLOAT_BITS_H_
#define ORVIK_TESTS_SUPPORT_FLOAT_BITS_H_

#include <stdint.h>
#include <string.h>

namespace orvik::test {

inline uint32_t FloatBits(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof(b));
  return b;
}

inline float FloatFromBits(uint32_t b) {
  float f;
  memcpy(&f, &b, sizeof(f));
  return f;
}

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_FLOAT_BITS_H_
