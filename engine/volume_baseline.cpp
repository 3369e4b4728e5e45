#include "engine/volume_baseline.h"

#include "engine/bar_math.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

namespace {

// Bars per chunk of the anchored fill: most chunks of a session hold no
// opening-window bar, so their baseline is a fill or a copy.
constexpr int32_t kAnchorChunk = 32;

}  // namespace

void AnchoredBaseline::Fill(const BarSeries& series, int32_t begin, int32_t end, const float* mean,
                            float* baseline) noexcept {
  const float* __restrict time = series.timeOfDay + begin;
  const float* __restrict day = series.dayKey + begin;
  float* __restrict out = baseline;
  const int32_t n = end - begin;
  for (int32_t start = 0; start < n; start += kAnchorChunk) {
    const int32_t stop = n - start > kAnchorChunk ? start + kAnchorChunk : n;
    int32_t window = 0;
    for (int32_t k = start; k < stop; ++k) window |= TimeInOpeningWindow(time[k]);
    if (window == 0) {
      // No bar of the chunk can take an anchor, so it holds throughout.
      if (anchor_ > 0.0f) {
        for (int32_t k = start; k < stop; ++k) out[k] = anchor_;
      } else {
        for (int32_t k = start; k < stop; ++k) out[k] = mean[k];
      }
      continue;
    }
    for (int32_t k = start; k < stop; ++k) {
      // The opening-window test needs no rounding; the day key is rounded
      // only on window bars.
      if (TimeInOpeningWindow(time[k])) {
        const int32_t key = RoundHalfAway(day[k]);
        if (key != anchoredDay_) {
          anchor_ = begin + k > 0 ? mean[k - 1] : mean[k];
          if (!(anchor_ > 0.0f)) anchor_ = mean[k];
          anchoredDay_ = key;
        }
      }
      out[k] = anchor_ > 0.0f ? anchor_ : mean[k];
    }
  }
}

void FillVolumeBaseline(const BarSeries& series, bool anchorBaseline, const float* averageVolume,
                        float* volumeBaseline) noexcept {
  const int32_t n = series.barCount;
  if (n < 1) return;
  if (!anchorBaseline) {
    for (int32_t i = 0; i < n; ++i) volumeBaseline[i] = averageVolume[i];
    return;
  }
  AnchoredBaseline anchored;
  anchored.Fill(series, 0, n, averageVolume, volumeBaseline);
}

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik
