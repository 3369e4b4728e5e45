#include "tools/orvik/explain/explain_values.h"

#include <cassert>

#include "engine/previous_day_range.h"
#include "engine/rolling_mean.h"
#include "engine/rolling_window_max.h"
#include "engine/volume_baseline.h"

namespace orvik::cli {
EngineValues ComputeEngineValues(const BarFile& bars, const EngineParameters& parameters,
                                 size_t at) {
  assert(at < bars.size());
  const host::Bars& b = bars.bars;
  const BarSeries series = b.View();
  const int32_t n = series.barCount;

  std::vector<float> mean(bars.size()), baseline(bars.size()), peak(bars.size());
  std::vector<float> prevHigh(bars.size()), prevLow(bars.size());
  RollingMeanVolume(series.volume, n, parameters.volumePeriod, mean.data());
  EngineValues v;
  if (parameters.anchorBaseline != 0) {
    // One bar at a time up to bar at: the anchored day changes exactly on
    // the bar that takes an anchor.
    AnchoredBaseline anchored;
    for (int32_t i = 0; i <= static_cast<int32_t>(at); ++i) {
      const int32_t dayBefore = anchored.anchoredDay();
      anchored.Fill(series, i, i + 1, mean.data() + i, baseline.data() + i);
      if (anchored.anchoredDay() != dayBefore) v.anchorBar = i;
    }
  } else {
    FillVolumeBaseline(series, false, mean.data(), baseline.data());
  }
  RollingWindowMax(series.volume, n, parameters.peakWindow, peak.data());
  PreviousDayRange(series, prevHigh.data(), prevLow.data());

  v.averageVolume = mean[at];
  v.volumeBaseline = baseline[at];
  v.volumePeak = peak[at];
  v.prevDayHigh = prevHigh[at];
  v.prevDayLow = prevLow[at];
  v.previousBaseline = baseline[at > 0 ? at - 1 : 0];
  WorkingArrays arrays;  // whole-series arrays, as ClassifyBar takes them
  arrays.averageVolume = mean.data();
  arrays.volumeBaseline = baseline.data();
  arrays.volumePeak = peak.data();
  arrays.prevDayHigh = prevHigh.data();
  arrays.prevDayLow = prevLow.data();
  arrays.blockBars = n;
  v.flags = ClassifyBar(series, parameters, arrays, static_cast<int32_t>(at));
  return v;
}

}  // namespace orvik::cli
