// The benchmarks' synthetic intraday series (tests/support's
// SyntheticIntraday) as a bar file, for `orvik bench`, the runner's
// benchmark and its tests: one-minute bars from 09:15 to 15:29 on weekdays,
// so that every tier and signal occurs.
#ifndef ORVIK_TOOLS_ORVIK_SYNTHETIC_BARS_H_
#define ORVIK_TOOLS_ORVIK_SYNTHETIC_BARS_H_

#include <stddef.h>
#include <stdint.h>

#include "tests/support/synthetic_intraday.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

constexpr int32_t kBarsPerSyntheticDay = test::kSyntheticBarsPerDay;  // 09:15 to 15:29

// count bars starting on 2020-01-01 (or the next weekday); the same seed
// gives the same bars on every build.
BarFile SyntheticBars(size_t count, uint32_t seed);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_SYNTHETIC_BARS_H_
