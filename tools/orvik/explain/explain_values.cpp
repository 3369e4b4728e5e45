#include "tools/orvik/explain/explain_values.h"

#include <cassert>

#include "engine/volume_baseline.h"
#include "tests/support/whole_series.h"

namespace orvik::cli {
EngineValues ComputeEngineValues(const BarFile& bars, const EngineParameters& parameters,
                                 size_t at) {
  assert(at < bars.size());
  const BarSeries series = bars.bars.View();
  test::WholeSeriesArrays w = test::WholeSeriesArrays::Computed(series, parameters);

  EngineValues v;
  if (parameters.anchorBaseline != 0) {
    // One bar at a time up to bar at, only to see which bar takes the
    // anchor: the anchored day changes exactly on that bar.
    AnchoredBaseline anchored;
    float baseline = 0;  // the values are w's; only the anchor's bar is new here
    for (int32_t i = 0; i <= static_cast<int32_t>(at); ++i) {
      const int32_t dayBefore = anchored.anchoredDay();
      anchored.Fill(series, i, i + 1, w.averageVolume.data() + i, &baseline);
      if (anchored.anchoredDay() != dayBefore) v.anchorBar = i;
    }
  }
  v.averageVolume = w.averageVolume[at];
  v.volumeBaseline = w.volumeBaseline[at];
  v.volumePeak = w.volumePeak[at];
  v.prevDayHigh = w.prevDayHigh[at];
  v.prevDayLow = w.prevDayLow[at];
  v.previousBaseline = w.volumeBaseline[at > 0 ? at - 1 : 0];
  v.flags = ClassifyBar(series, parameters, w.View(), static_cast<int32_t>(at));
  return v;
}

}  // namespace orvik::cli
