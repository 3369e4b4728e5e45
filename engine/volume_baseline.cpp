#include "engine/volume_baseline.h"

#include "engine/bar_math.h"
#include "engine/simd.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

void AnchoredBaseline::Fill(const BarSeries& series, int32_t begin, int32_t end, const float* mean,
                            float* baseline) noexcept {
  const float* __restrict time = series.timeOfDay + begin;
  const float* __restrict day = series.dayKey + begin;
  float* __restrict out = baseline;
  const int32_t n = end - begin;
  // Locals, so that the stores to out cannot be taken to change them.
  float anchor = anchor_;
  int32_t anchoredDay = anchoredDay_;
  const auto step = [&](int32_t k) {
    // The opening-window test needs no rounding; the day key is rounded
    // only on window bars.
    if (TimeInOpeningWindow(time[k])) {
      const int32_t key = RoundHalfAway(day[k]);
      if (key != anchoredDay) {
        anchor = begin + k > 0 ? mean[k - 1] : mean[k];
        if (!(anchor > 0.0f)) anchor = mean[k];
        anchoredDay = key;
      }
    }
    out[k] = anchor > 0.0f ? anchor : mean[k];
  };
  // A session holds a few opening-window bars among hundreds: bars without
  // one cannot take an anchor, so the anchor (or each bar's own mean) holds
  // throughout them. Thirty-two bars are tested at once, then the register
  // of bars that holds one, then its bars one by one.
  const auto lanes = [&](int32_t k) {
    if (simd::AnyInRangeOf<simd::kLanes>(time + k, kOpeningTimeFrom, kOpeningTimeTo)) {
      for (int32_t j = k; j < k + simd::kLanes; ++j) step(j);
    } else if (anchor > 0.0f) {
      simd::StoreLanes(out + k, anchor);
    } else {
      simd::CopyLanes(mean + k, out + k);
    }
  };
  int32_t k = 0;
  for (; n - k >= 32; k += 32) {
    if (simd::AnyInRangeOf<32>(time + k, kOpeningTimeFrom, kOpeningTimeTo)) {
      for (int32_t j = k; j < k + 32; j += simd::kLanes) lanes(j);
    } else if (anchor > 0.0f) {
      for (int32_t j = k; j < k + 32; j += simd::kLanes) simd::StoreLanes(out + j, anchor);
    } else {
      for (int32_t j = k; j < k + 32; j += simd::kLanes) simd::CopyLanes(mean + j, out + j);
    }
  }
  for (; n - k >= simd::kLanes; k += simd::kLanes) lanes(k);
  for (; k < n; ++k) step(k);
  anchor_ = anchor;
  anchoredDay_ = anchoredDay;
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
