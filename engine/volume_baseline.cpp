#include "engine/volume_baseline.h"

namespace orvik {

void RollingMeanVolume(const float* volume, int32_t barCount,
                       int32_t volumePeriod, float* averageVolume) noexcept {
  RollingMeanSteps mean(volume, volumePeriod);
  for (int32_t i = 0; i < barCount; ++i) averageVolume[i] = mean.Next(i);
}

void FillVolumeBaseline(const BarSeries& series, bool anchorBaseline,
                        const float* averageVolume,
                        float* volumeBaseline) noexcept {
  const int32_t n = series.barCount;
  if (!anchorBaseline) {
    for (int32_t i = 0; i < n; ++i) volumeBaseline[i] = averageVolume[i];
    return;
  }
  AnchoredBaselineSteps anchor;
  for (int32_t i = 0; i < n; ++i) {
    volumeBaseline[i] =
        anchor.Next(series.timeOfDay[i], series.dayKey[i],
                    averageVolume[i > 0 ? i - 1 : 0], averageVolume[i]);
  }
}

}  // namespace orvik
