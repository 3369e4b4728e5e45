// The benchmarks' series: the synthetic intraday series of
// tests/support/synthetic_intraday.h (375 one-minute bars a day from 09:15
// to 15:29, lognormal volumes with rare spikes of 5x to 20x, random-walk
// prices) with a few bars whose prices and time are NaN, in the shapes
// below. Series are built once per shape and size and shared by every
// benchmark.
#ifndef ORVIK_BENCH_SYNTHETIC_SERIES_H_
#define ORVIK_BENCH_SYNTHETIC_SERIES_H_

#include <stdint.h>

#include <vector>

#include "tests/support/bars.h"

namespace orvik::bench {

enum class Shape {
  kIntraday,          // the ordinary series described above
  kDescending,        // the same prices and times, volume strictly falling
  kNanVolume,         // the ordinary series with one NaN volume at 10% of the bars
  kFractionalVolume,  // the ordinary series with volumes in quarter units
  kEqualSpikes,       // volume 10000, and 45000 on every 60th bar: every spike is
                      // orange, its window's peak, whatever the window
};

// The series of this shape and length; built on first use and kept for the
// rest of the program. Same bars on every run and machine.
const test::Bars& Series(Shape shape, int32_t bars);

}  // namespace orvik::bench

#endif  // ORVIK_BENCH_SYNTHETIC_SERIES_H_
