// The one seeded generator of the tests, benchmarks and fuzzers: SplitMix64,
// small, fast, and the same sequence for a seed on every platform and
// compiler (integer arithmetic only). Draws that need floats build them
// from Next() themselves, so that what they compute stays in view.
#ifndef ORVIK_TESTS_SUPPORT_SPLIT_MIX64_H_
#define ORVIK_TESTS_SUPPORT_SPLIT_MIX64_H_

#include <stddef.h>
#include <stdint.h>

namespace orvik::test {

class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A draw from 0 to n - 1. REQUIRES: n > 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // True in about `percent` of 100 draws.
  bool Percent(uint32_t percent) { return Below(100) < percent; }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<uint32_t>(N))];
  }

 private:
  uint64_t state_;
};

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_SPLIT_MIX64_H_
