/*
 * Folds the bars waiting in SIMD lanes into the current day's range, and steps bar by bar through
 * a group whose key bits change; PreviousDayRange runs both over a whole series through
 * StepPreviousDays.
 */
#include "engine/previous_day_range.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

void PreviousDaySteps::Fold(simd::Lanes lanesHigh, simd::Lanes lanesLow, int32_t from,
                            int32_t end) {
  const __m128 fourHigh = simd::MaxOfHalves(lanesHigh);
  // From lanes a b c d the shuffle makes b a d c, so the maximum pairs them up; movehl then brings
  // the upper pair down and lane 0 ends with the largest.
  __m128 h = _mm_max_ps(fourHigh, simd::Shuffle<_MM_SHUFFLE(2, 3, 0, 1)>(fourHigh));
  h = _mm_max_ps(h, _mm_movehl_ps(h, h));
  const __m128 fourLow = simd::MinOfHalves(lanesLow);
  __m128 l = _mm_min_ps(fourLow, simd::Shuffle<_MM_SHUFFLE(2, 3, 0, 1)>(fourLow));
  l = _mm_min_ps(l, _mm_movehl_ps(l, l));
  const float high = _mm_cvtss_f32(h);
  const float low = _mm_cvtss_f32(l);
  if (high == 0.0f || low == 0.0f) {
    for (int32_t j = from; j < end; ++j) {
      dayHigh_ = high_[j] > dayHigh_ ? high_[j] : dayHigh_;
      dayLow_ = low_[j] < dayLow_ ? low_[j] : dayLow_;
    }
  } else {
    // Lanes that held no bar (-inf, +inf) change nothing.
    dayHigh_ = high > dayHigh_ ? high : dayHigh_;
    dayLow_ = low < dayLow_ ? low : dayLow_;
  }
}

void PreviousDaySteps::FoldAndStepLanes(simd::Lanes lanesHigh, simd::Lanes lanesLow, int32_t from,
                                        int32_t i, float* prevHigh, float* prevLow) {
  // The waiting bars must go in first: Next may begin a day and carry dayHigh_ and dayLow_ over as
  // the finished range.
  Fold(lanesHigh, lanesLow, from, i);
  for (int32_t j = 0; j < simd::kLanes; ++j) {
    Next(i + j);
    prevHigh[j] = high();
    prevLow[j] = low();
  }
}

void PreviousDayRange(const BarSeries& series, float* prevHigh, float* prevLow) noexcept {
  const int32_t n = series.barCount;
  if (prevHigh == nullptr || prevLow == nullptr || n < 1) return;
  PreviousDaySteps days(series);
  StepPreviousDays(days, 0, n, prevHigh, prevLow);
}

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik
