#include "engine/engine.h"

#include "engine/classification.h"
#include "engine/previous_day_range.h"
#include "engine/price_levels.h"
#include "engine/rolling_window_max.h"
#include "engine/volume_baseline.h"
#include "engine/working_arrays.h"

namespace orvik {

namespace {

// averageVolume and the previous-day levels. Where the window sums are
// exact the mean is formed four bars at a time and the day range takes a
// pass of its own; from the first bar where they may not be, the carried
// sum is a serial chain of two additions per bar and the day range runs in
// its shadow. Returns the number of leading bars whose volume is known to be
// a number.
int32_t FillSeriesArrays(const BarSeries& series,
                      const EngineParameters& parameters,
                      const WorkingArrays& arrays) {
  const int32_t n = series.barCount;
  float* __restrict averageVolume = arrays.averageVolume;
  float* __restrict prevHigh = arrays.prevDayHigh;
  float* __restrict prevLow = arrays.prevDayLow;
  const RollingMeanState exact = ExactRollingMeanPrefix(
      series.volume, n, parameters.volumePeriod, averageVolume);
  PreviousDaySteps days(series);
  StepPreviousDays(days, 0, exact.next, prevHigh, prevLow);
  ForEachRollingMean(series.volume, n, parameters.volumePeriod, exact,
                     [&](int32_t i, float mean) {
                       averageVolume[i] = mean;
                       days.Next(i);
                       prevHigh[i] = days.high();
                       prevLow[i] = days.low();
                     });
  return exact.next;
}

}  // namespace

void ComputeRun(const BarSeries& series, const EngineParameters& parameters,
                OutputMode mode, float* output,
                const WorkingArrays& arrays) noexcept {
  if (mode >= kZero) {
    // Modes 14 to 23 depend on each bar's own high and low alone: the
    // working arrays and the classification would be computed and dropped.
    WritePriceLevels(series, parameters.riskAmount, mode, output);
    return;
  }
  if (mode == kPrevDayHigh || mode == kPrevDayLow) {
    // The level the mode copies out is written straight into the output,
    // the other into its working array.
    if (mode == kPrevDayHigh) {
      PreviousDayRange(series, output, arrays.prevDayLow);
    } else {
      PreviousDayRange(series, arrays.prevDayHigh, output);
    }
    return;
  }
  const int32_t numberVolumes = FillSeriesArrays(series, parameters, arrays);
  WorkingArrays view = arrays;
  if (parameters.anchorBaseline != 0) {
    FillVolumeBaseline(series, true, arrays.averageVolume,
                       arrays.volumeBaseline);
  } else {
    // The baseline is the mean itself: the pass reads it in place rather
    // than from a copy.
    view.volumeBaseline = arrays.averageVolume;
  }
  RollingWindowMax(series.volume, series.barCount, parameters.peakWindow,
                   arrays.volumePeak, arrays.peakQueue, numberVolumes);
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
