// The one synthetic intraday series of the benchmarks and the runner's
// bench command: sessions of 375 one-minute bars from 09:15:00 to 15:29:00,
// a random walk of prices with a gap between sessions, whole-share volumes
// spread lognormally around 10000 with a spike of 5 to 20 times on about one
// bar in 150, so that every tier and signal occurs. Built from SplitMix64
// and plain double arithmetic only (no C library exp or log), so the same
// count and seed give the same bars, bit for bit, on every platform and
// compiler. Free of any test framework.
#ifndef ORVIK_TESTS_SUPPORT_SYNTHETIC_INTRADAY_H_
#define ORVIK_TESTS_SUPPORT_SYNTHETIC_INTRADAY_H_

#include <stdint.h>

#include "tests/support/bars.h"

namespace orvik::test {

constexpr int32_t kSyntheticBarsPerDay = 375;  // 09:15 to 15:29

// count bars (none below 1). Bar i belongs to session i / 375, whose
// dayKey is that number plus 1; timeOfDay is HHMMSS. Every value is a
// finite number, high the largest and low the smallest price of its bar.
Bars SyntheticIntraday(int32_t count, uint64_t seed);

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_SYNTHETIC_INTRADAY_H_
