// The rolling mean volume: the mean of the last P bars' volumes, carried
// from bar to bar as one double sum. Where every window sum is exact
// (integer volumes of moderate size) the means are formed four bars at a
// time; from the first bar where that cannot be shown, one bar after
// another. Both ways give the same bits.
#ifndef ORVIK_ENGINE_ROLLING_MEAN_H_
#define ORVIK_ENGINE_ROLLING_MEAN_H_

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

// Carries the mean on from `from` in whole groups of four bars, up to end,
// while each group's volumes are integers of magnitude at most limit, and
// returns the state after the last group taken (from itself when the first
// group is refused or fewer than four bars remain). Writes the means of the
// bars taken to out[0], out[1], ...: out[k] is bar from.next + k.
// Over such volumes every addition and subtraction of the carried sum is
// exact, so neither its value at a bar nor any bit of the mean depends on
// the order of the operations: the sums of a group are formed side by side,
// with one dependent addition per group. The state returned is the one the
// bar-by-bar chain reaches, so ForEachRollingMean can carry on from it.
// P is volumePeriod, or 1 below 1. limit is ExactVolumeLimit(min(P, the
// series' bar count)); from must have been reached by such exact steps
// alone, from bar 0.
// REQUIRES: volume holds end values; out holds end - from.next.
// Cost: linear; allocates nothing.
RollingMeanState ExactRollingMean(const float* volume, int32_t volumePeriod,
                                  double limit, const RollingMeanState& from,
                                  int32_t end, float* out) noexcept;

// The mean one bar after another, carried on from `from`: calls
// perBar(i, mean) for i = from.next to end - 1 in order and returns the
// state after the last bar. The mean is sum / min(i + 1, P) in double,
// rounded to float and raised to 1.0 when 1.0 is greater (a NaN passes).
// The window sum is added to and subtracted from, never summed afresh, so a
// NaN volume poisons every later mean and an infinite one turns them NaN
// once it leaves the window.
// The carried sum is the one serial chain of an engine run; the work of
// perBar runs in its shadow. The sum is a plain local of the loop, which
// compilers keep in a register as the destination of each addition: when
// the sum and a volume are both NaN, x86 keeps the destination's payload,
// so this fixes a NaN mean's bits.
// REQUIRES: volume holds end values.
template <typename PerBar>
RollingMeanState ForEachRollingMean(const float* volume, int32_t end,
                                    int32_t volumePeriod,
                                    const RollingMeanState& from,
                                    PerBar perBar) {
  const int32_t period = volumePeriod < 1 ? 1 : volumePeriod;
  // Kept in double and carried, never re-summed: the add and the subtract
  // at the window edges are what fix the last bit of every mean.
  double sum = from.sum;
  double bars = from.bars;  // bars in the window, min(i + 1, P), counted exactly
  for (int32_t i = from.next; i < end; ++i) {
    sum += static_cast<double>(volume[i]);
    if (i >= period) {
      sum -= static_cast<double>(volume[i - period]);
    } else {
      bars += 1.0;
    }
    const float mean = static_cast<float>(sum / bars);
    perBar(i, 1.0f > mean ? 1.0f : mean);  // lets a NaN through
  }
  RollingMeanState after;
  after.next = from.next > end ? from.next : end;
  after.sum = sum;
  after.bars = bars;
  return after;
}

// Writes averageVolume[0..barCount-1]: the mean volume of the last P bars
// up to and including each bar (fewer near the start), P = volumePeriod or
// 1 below 1, raised to 1.0 as ForEachRollingMean says. The exact groups
// from bar 0 first, then bar by bar.
// REQUIRES: volume and averageVolume hold barCount values.
// barCount below 1: writes nothing. Cost: linear in barCount, whatever P.
void RollingMeanVolume(const float* volume, int32_t barCount,
                       int32_t volumePeriod, float* averageVolume) noexcept;

}  // namespace orvik

#endif  // ORVIK_ENGINE_ROLLING_MEAN_H_
