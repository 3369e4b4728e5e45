#include "engine/engine.h"

#include "engine/classification.h"
#include "engine/previous_day_range.h"
#include "engine/price_levels.h"
#include "engine/rolling_window_max.h"
#include "engine/volume_baseline.h"
#include "engine/working_arrays.h"

namespace orvik {

void ComputeRun(const BarSeries& series, const EngineParameters& parameters,
                OutputMode mode, float* output,
                const WorkingArrays& arrays) noexcept {
  if (mode >= kZero) {
    // Modes 14 to 23 depend on each bar's own high and low alone: the
    // working arrays and the classification would be computed and dropped.
    WritePriceLevels(series, parameters.riskAmount, mode, output);
    return;
  }
  const int32_t n = series.barCount;
  WorkingArrays view = arrays;
  if (mode != kPrevDayHigh && mode != kPrevDayLow) {
    RollingMeanVolume(series.volume, n, parameters.volumePeriod,
                      arrays.averageVolume);
    if (parameters.anchorBaseline != 0) {
      FillVolumeBaseline(series, true, arrays.averageVolume,
                         arrays.volumeBaseline);
    } else {
      // The baseline is the mean itself: the pass reads it in place rather
      // than from a copy.
      view.volumeBaseline = arrays.averageVolume;
    }
    RollingWindowMax(series.volume, n, parameters.peakWindow,
                     arrays.volumePeak, arrays.peakQueue);
  }
  PreviousDayRange(series, arrays.prevDayHigh, arrays.prevDayLow);
  WriteClassifiedOutputs(series, parameters, view, mode, output);
}

void RunEngine(const BarSeries& series, const EngineParameters& parameters,
               OutputMode mode, float* output) noexcept {
  if (series.open == nullptr || series.high == nullptr ||
      series.low == nullptr || series.close == nullptr ||
      series.volume == nullptr || series.timeOfDay == nullptr ||
      series.dayKey == nullptr || series.barCount < 1 || output == nullptr)
    return;
  // A mode outside 0 to 23 writes nothing whatever the run computes.
  if (mode < 0 || mode > kLastMode) return;
  // All of the run's storage, the rolling maximum's queue included, is
  // obtained before anything is filled: when it cannot be had the run
  // writes nothing and the caller's cleared output stays as it is.
  RunStorage storage;
  if (!storage.Acquire(series.barCount, parameters.peakWindow)) return;
  ComputeRun(series, parameters, mode, output, storage.arrays());
}

}  // namespace orvik
