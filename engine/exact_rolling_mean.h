// The rolling mean volume over the stretch of a series where its window
// sums are exact, formed four bars at a time instead of one addition after
// another.
#ifndef ORVIK_ENGINE_EXACT_ROLLING_MEAN_H_
#define ORVIK_ENGINE_EXACT_ROLLING_MEAN_H_

#include <stdint.h>

namespace orvik {

// Where a rolling mean stands after bar next - 1: the carried double sum and
// the bars it holds, min(next, P). {0, 0, 0} is the state before bar 0.
struct RollingMeanState {
  int32_t next = 0;
  double sum = 0.0;
  double bars = 0.0;
};

// The largest volume magnitude, a power of two, below which every sum the
// mean of a window of windowBars bars forms is exact when all volumes are
// integers: L with L * (windowBars + 8) <= 2^53.
double ExactVolumeLimit(int32_t windowBars) noexcept;

// Writes averageVolume[0..k-1] as RollingMeanVolume does and returns the
// state after bar k - 1, where k is the end of the longest run of whole
// blocks of four bars from bar 0 whose volumes are all integers within
// ExactVolumeLimit(min(P, barCount)). Over such volumes every addition and
// subtraction of the carried sum is exact, so its value at each bar does
// not depend on the order of the operations and neither does any bit of
// the mean: the sums of a block are formed side by side, with one
// dependent addition per block. The caller carries on from the returned
// state one bar at a time (ForEachRollingMean), and gets the same bits as
// if the whole series had gone that way.
// P is volumePeriod, or 1 below 1. REQUIRES: barCount >= 0; volume and
// averageVolume hold barCount values. Cost: linear; allocates nothing.
RollingMeanState ExactRollingMeanPrefix(const float* volume, int32_t barCount,
                                        int32_t volumePeriod,
                                        float* averageVolume) noexcept;

}  // namespace orvik

#endif  // ORVIK_ENGINE_EXACT_ROLLING_MEAN_H_
