#include "engine/volume_baseline.h"

#include "engine/bar_math.h"

namespace orvik {

void RollingMeanVolume(const float* volume, int32_t barCount,
                       int32_t volumePeriod, float* averageVolume) noexcept {
  const int32_t period = volumePeriod < 1 ? 1 : volumePeriod;
  // The sum is kept in double and carried, never re-summed: the add and the
  // subtract at the window edges are what fix the last bit of every mean.
  double sum = 0.0;
  // Bars 0 to period - 2 (or all bars): the window is still filling.
  const int32_t filling = period - 1 < barCount ? period - 1 : barCount;
  for (int32_t i = 0; i < filling; ++i) {
    sum += static_cast<double>(volume[i]);
    const float mean = static_cast<float>(sum / static_cast<double>(i + 1));
    averageVolume[i] = 1.0f > mean ? 1.0f : mean;  // lets a NaN through
  }
  const double full = static_cast<double>(period);
  for (int32_t i = filling; i < barCount; ++i) {
    sum += static_cast<double>(volume[i]);
    if (i >= period) sum -= static_cast<double>(volume[i - period]);
    const float mean = static_cast<float>(sum / full);
    averageVolume[i] = 1.0f > mean ? 1.0f : mean;
  }
}

void FillVolumeBaseline(const BarSeries& series, bool anchorBaseline,
                        const float* averageVolume,
                        float* volumeBaseline) noexcept {
  const int32_t n = series.barCount;
  if (!anchorBaseline) {
    for (int32_t i = 0; i < n; ++i) volumeBaseline[i] = averageVolume[i];
    return;
  }
  float anchor = 0.0f;
  int32_t anchoredDay = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (InOpeningWindow(RoundHalfAway(series.timeOfDay[i]))) {
      const int32_t day = RoundHalfAway(series.dayKey[i]);
      if (day != anchoredDay) {
        anchor = averageVolume[i > 0 ? i - 1 : 0];
        if (!(anchor > 0.0f)) anchor = averageVolume[i];
        anchoredDay = day;
      }
    }
    volumeBaseline[i] = anchor > 0.0f ? anchor : averageVolume[i];
  }
}

}  // namespace orvik
