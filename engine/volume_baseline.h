// The volume level that each bar's volume is measured against.
#ifndef ORVIK_ENGINE_VOLUME_BASELINE_H_
#define ORVIK_ENGINE_VOLUME_BASELINE_H_

#include <stdint.h>

#include "engine/engine.h"

namespace orvik {

// Writes averageVolume[0..barCount-1]: the mean volume of the last P bars
// up to and including each bar (fewer near the start), P = volumePeriod or
// 1 when volumePeriod is below 1, stored as 1.0 when it is below 1.0 (a NaN
// mean is stored as it is). The window sum is one double carried from bar
// to bar, one add and at most one subtract per bar, never summed afresh; so
// a NaN volume poisons every later mean and an infinite one turns them NaN
// once it leaves the window.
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

}  // namespace orvik

#endif  // ORVIK_ENGINE_VOLUME_BASELINE_H_
