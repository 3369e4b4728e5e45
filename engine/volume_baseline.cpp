#include "engine/volume_baseline.h"

#include "engine/bar_math.h"

namespace orvik {

void RollingMeanVolume(const float* volume, int32_t barCount,
                       int32_t volumePeriod, float* averageVolume) noexcept {
  if (barCount < 1) return;
  const RollingMeanState exact =
      ExactRollingMeanPrefix(volume, barCount, volumePeriod, averageVolume);
  ForEachRollingMean(volume, barCount, volumePeriod, exact,
                     [averageVolume](int32_t i, float mean) {
                       averageVolume[i] = mean;
                     });
}

namespace {

// The anchored baseline one bar at a time, in order: takes bar i's time,
// day key, and averageVolume of the bar before (of the bar itself for bar
// 0) and of the bar, and returns volumeBaseline[i].
class AnchoredBaselineSteps {
 public:
  float Next(float timeOfDay, float dayKey, float previousMean, float mean) {
    // The opening-window test needs no rounding; the day key is rounded
    // only on window bars.
    if (TimeInOpeningWindow(timeOfDay)) {
      const int32_t day = RoundHalfAway(dayKey);
      if (day != anchoredDay_) {
        anchor_ = previousMean;
        if (!(anchor_ > 0.0f)) anchor_ = mean;
        anchoredDay_ = day;
      }
    }
    return anchor_ > 0.0f ? anchor_ : mean;
  }
  float anchor() const { return anchor_; }

 private:
  float anchor_ = 0.0f;
  int32_t anchoredDay_ = -1;  // the day key at which the anchor was taken
};

// Bars per chunk of the anchored fill: most chunks of a session hold no
// opening-window bar, so their baseline is a fill or a copy.
constexpr int32_t kAnchorChunk = 32;

}  // namespace

void FillVolumeBaseline(const BarSeries& series, bool anchorBaseline,
                        const float* averageVolume,
                        float* volumeBaseline) noexcept {
  const int32_t n = series.barCount;
  if (!anchorBaseline) {
    for (int32_t i = 0; i < n; ++i) volumeBaseline[i] = averageVolume[i];
    return;
  }
  const float* __restrict mean = averageVolume;
  float* __restrict baseline = volumeBaseline;
  const float* __restrict time = series.timeOfDay;
  AnchoredBaselineSteps anchor;
  for (int32_t start = 0; start < n; start += kAnchorChunk) {
    const int32_t end = n - start > kAnchorChunk ? start + kAnchorChunk : n;
    int32_t window = 0;
    for (int32_t i = start; i < end; ++i) window |= TimeInOpeningWindow(time[i]);
    if (window == 0) {
      // No bar of the chunk can take an anchor, so it holds throughout.
      const float a = anchor.anchor();
      if (a > 0.0f) {
        for (int32_t i = start; i < end; ++i) baseline[i] = a;
      } else {
        for (int32_t i = start; i < end; ++i) baseline[i] = mean[i];
      }
      continue;
    }
    for (int32_t i = start; i < end; ++i) {
      baseline[i] = anchor.Next(time[i], series.dayKey[i],
                                mean[i > 0 ? i - 1 : 0], mean[i]);
    }
  }
}

}  // namespace orvik
