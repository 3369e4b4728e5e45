// Working arrays over a whole series, owned: every array barCount values
// long, as ClassifyBar and the stages' whole-series functions take them, for
// the classification tests, the benchmarks of single stages and the
// runner's explanation of one bar. Free of any test framework.
#ifndef ORVIK_TESTS_SUPPORT_WHOLE_SERIES_H_
#define ORVIK_TESTS_SUPPORT_WHOLE_SERIES_H_

#include <stdint.h>

#include <vector>

#include "engine/engine.h"
#include "engine/working_arrays.h"

namespace orvik::test {

struct WholeSeriesArrays {
  std::vector<float> averageVolume, volumeBaseline, volumePeak, prevDayHigh, prevDayLow;
  std::vector<int32_t> peakQueue;  // RollingWindowMaxQueueSlots(barCount, peakWindow)

  // The arrays as a run over one block of the whole series sees them:
  // averageVolume by RollingMeanVolume, volumeBaseline by
  // FillVolumeBaseline (anchorBaseline as the parameters say), volumePeak
  // by RollingWindowMax and the levels by PreviousDayRange. REQUIRES: the
  // series' arrays are present and barCount >= 1.
  static WholeSeriesArrays Computed(const BarSeries& series, const EngineParameters& parameters);

  // Every array set to barCount values of +0.0, and the slots of
  // peakWindow, for arrays filled by hand.
  void Resize(int32_t barCount, int32_t peakWindow);

  // Views of the arrays, blockBars their length; valid while the arrays
  // are neither resized nor moved. REQUIRES: all five of one length.
  WorkingArrays View();
};

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_WHOLE_SERIES_H_
