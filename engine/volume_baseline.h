// The volume level that each bar's volume is measured against: the rolling
// mean itself, or with anchorBaseline the mean held fixed for each day from
// its first opening-window bar.
#ifndef ORVIK_ENGINE_VOLUME_BASELINE_H_
#define ORVIK_ENGINE_VOLUME_BASELINE_H_

#include <stdint.h>

#include "engine/engine.h"
#include "engine/simd_path.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

// The anchored baseline over consecutive stretches of bars, with the anchor
// and the anchored day carried from one stretch to the next. The first bar
// of each day that lies in the opening window takes an anchor, the mean of
// the bar before it (its own for bar 0, and its own again when that is not
// above 0), and every bar from there on is measured against the latest
// anchor; bars before the first anchor use their own mean. A day is told by
// its rounded key differing from the key at which the anchor was last
// taken (start: -1).
class AnchoredBaseline {
 public:
  // Writes baseline[k] for the bars begin + k, k from 0 to end - begin - 1.
  // mean[k] is the averageVolume of bar begin + k, and mean[-1] that of bar
  // begin - 1 when begin > 0. Reads timeOfDay and dayKey of those bars.
  // REQUIRES: begin is the previous call's end (0 for the first call).
  void Fill(const BarSeries& series, int32_t begin, int32_t end, const float* mean,
            float* baseline) noexcept;

  // Where the fill stands after the bars so far: the anchor in force (0.0
  // before the first) and the rounded day key at which it was taken (-1
  // before the first). The day changes exactly on the bar that takes a new
  // anchor, so a caller that fills one bar at a time can tell that bar.
  float anchor() const { return anchor_; }
  int32_t anchoredDay() const { return anchoredDay_; }

 private:
  float anchor_ = 0.0f;
  int32_t anchoredDay_ = -1;  // the day key at which the anchor was taken
};

// Writes volumeBaseline[0..barCount-1] from averageVolume: a copy without
// anchorBaseline, the AnchoredBaseline of the whole series with it.
// timeOfDay and dayKey are read only with anchorBaseline.
// REQUIRES: the arrays hold barCount values; averageVolume holds the
// rolling mean. barCount below 1: writes nothing. Cost: linear.
void FillVolumeBaseline(const BarSeries& series, bool anchorBaseline, const float* averageVolume,
                        float* volumeBaseline) noexcept;

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_VOLUME_BASELINE_H_
