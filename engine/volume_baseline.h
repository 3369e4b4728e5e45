// The volume level that each bar's volume is measured against.
#ifndef ORVIK_ENGINE_VOLUME_BASELINE_H_
#define ORVIK_ENGINE_VOLUME_BASELINE_H_

#include <stdint.h>

#include "engine/engine.h"
#include "engine/exact_rolling_mean.h"

namespace orvik {

// Writes averageVolume[0..barCount-1]: the mean volume of the last P bars
// up to and including each bar (fewer near the start), P = volumePeriod or
// 1 when volumePeriod is below 1, stored as 1.0 when it is below 1.0 (a NaN
// mean is stored as it is). The window sum is one double carried from bar
// to bar, one add and at most one subtract per bar, never summed afresh; so
// a NaN volume poisons every later mean and an infinite one turns them NaN
// once it leaves the window. Where every window sum is exact (integer
// volumes of moderate size) the sums are formed four bars at a time, which
// gives the same bits; see ExactRollingMeanPrefix.
// REQUIRES: volume and averageVolume hold barCount values.
// barCount below 1: writes nothing. Cost: linear in barCount, whatever P.
void RollingMeanVolume(const float* volume, int32_t barCount,
                       int32_t volumePeriod, float* averageVolume) noexcept;

// Writes volumeBaseline[0..barCount-1] from averageVolume. Without
// anchorBaseline it is a copy. With it, the first bar of each day that lies
// in the opening window takes an anchor, the mean of the bar before it (its
// own for bar 0, and its own again when that is not above 0), and every bar
// from there on is measured against the latest anchor; bars before the
// first anchor use their own mean. A day is a run of bars whose rounded
// day key differs from the key at which the anchor was last taken (start:
// -1). timeOfDay and dayKey are read only with anchorBaseline.
// REQUIRES: the arrays hold barCount values; averageVolume was filled by
// RollingMeanVolume. barCount below 1: writes nothing. Cost: linear.
void FillVolumeBaseline(const BarSeries& series, bool anchorBaseline,
                        const float* averageVolume,
                        float* volumeBaseline) noexcept;

// RollingMeanVolume for loops that do other per-bar work beside it, carried
// on from start (the state ExactRollingMeanPrefix returns, or the one before
// bar 0): calls perBar(i, mean) for i = start.next to barCount - 1 in order,
// mean being averageVolume[i], and returns the state after the last bar.
// The carried sum is the one serial chain of an engine run; the work of
// perBar runs in its shadow. The sum is a plain local of the loop, which
// compilers keep in a register as the destination of each addition, as in
// a loop of its own: when the sum and a volume are both NaN, x86 keeps the
// destination's payload, so this fixes a NaN mean's bits.
template <typename PerBar>
RollingMeanState ForEachRollingMean(const float* volume, int32_t barCount,
                        int32_t volumePeriod, const RollingMeanState& start,
                        PerBar perBar) {
  const int32_t period = volumePeriod < 1 ? 1 : volumePeriod;
  // Kept in double and carried, never re-summed: the add and the subtract
  // at the window edges are what fix the last bit of every mean.
  double sum = start.sum;
  double bars = start.bars;  // bars in the window, min(i + 1, P), counted exactly
  for (int32_t i = start.next; i < barCount; ++i) {
    sum += static_cast<double>(volume[i]);
    if (i >= period) {
      sum -= static_cast<double>(volume[i - period]);
    } else {
      bars += 1.0;
    }
    const float mean = static_cast<float>(sum / bars);
    perBar(i, 1.0f > mean ? 1.0f : mean);  // lets a NaN through
  }
  RollingMeanState end;
  end.next = start.next > barCount ? start.next : barCount;
  end.sum = sum;
  end.bars = bars;
  return end;
}

}  // namespace orvik

#endif  // ORVIK_ENGINE_VOLUME_BASELINE_H_
