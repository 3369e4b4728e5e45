/*
 * Computes the engine's working arrays over a whole series at once and lends them out as raw
 * pointers.
 */
#include "tests/support/whole_series.h"

#include "engine/previous_day_range.h"
#include "engine/rolling_mean.h"
#include "engine/rolling_window_max.h"
#include "engine/volume_baseline.h"

namespace orvik::test {

WholeSeriesArrays WholeSeriesArrays::Computed(const BarSeries& series,
                                              const EngineParameters& parameters) {
  WholeSeriesArrays w;
  const int32_t n = series.barCount;
  // Comes first because the functions below write through raw pointers and cannot grow the
  // vectors. The averages follow, since FillVolumeBaseline is handed them.
  w.Resize(n, parameters.peakWindow);
  RollingMeanVolume(series.volume, n, parameters.volumePeriod, w.averageVolume.data());
  FillVolumeBaseline(series, parameters.anchorBaseline != 0, w.averageVolume.data(),
                     w.volumeBaseline.data());
  RollingWindowMax(series.volume, n, parameters.peakWindow, w.volumePeak.data(),
                   w.peakQueue.data());
  PreviousDayRange(series, w.prevDayHigh.data(), w.prevDayLow.data());
  return w;
}

void WholeSeriesArrays::Resize(int32_t barCount, int32_t peakWindow) {
  // A negative count gives empty arrays. Old contents are overwritten with zeros, so nothing is
  // left from an earlier size.
  const size_t n = barCount > 0 ? static_cast<size_t>(barCount) : 0;
  for (std::vector<float>* v :
       {&averageVolume, &volumeBaseline, &volumePeak, &prevDayHigh, &prevDayLow}) {
    v->assign(n, 0.0f);
  }
  peakQueue.assign(static_cast<size_t>(RollingWindowMaxQueueSlots(barCount, peakWindow)), 0);
}

// The pointers belong to this object's vectors; take a new view after Resize, which may move them.
// Resize gives the five float arrays one length, so averageVolume's size serves for all.
WorkingArrays WholeSeriesArrays::View() {
  WorkingArrays a;
  a.averageVolume = averageVolume.data();
  a.volumeBaseline = volumeBaseline.data();
  a.volumePeak = volumePeak.data();
  a.prevDayHigh = prevDayHigh.data();
  a.prevDayLow = prevDayLow.data();
  a.peakQueue = peakQueue.data();
  a.blockBars = static_cast<int32_t>(averageVolume.size());
  return a;
}

}  // namespace orvik::test
