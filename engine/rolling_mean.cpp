#include "engine/rolling_mean.h"

#include "engine/sse2.h"

namespace orvik {

namespace {

constexpr int32_t kGroup = 4;

// Whether four volumes are integers of magnitude at most limit. False for
// NaN and infinities. From 2^23 up a float has no fraction bits; below it
// the cut toward zero is exact and gives the value back only for integers.
inline bool GroupIsExact(__m128 x, __m128 limit) {
  const __m128 magnitude =
      _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  const __m128 inRange = _mm_cmple_ps(magnitude, limit);
  const __m128 large = _mm_cmpge_ps(magnitude, _mm_set1_ps(8388608.0f));
  const __m128 whole = _mm_cmpeq_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(x)), x);
  return _mm_movemask_ps(_mm_and_ps(inRange, _mm_or_ps(whole, large))) == 0xF;
}

// The means of four bars whose sums change by d0..d3 (d01 = [d0, d1],
// d23 = [d2, d3]) from *carry, the sum before the first of them; advances
// *carry past the fourth. Each sum is exact, so forming it as the carry
// plus a partial sum of the group gives the value the bar-by-bar chain
// gives, and the carry takes one dependent addition per group.
inline __m128 MeanGroup(__m128d d01, __m128d d23, __m128d bars01,
                        __m128d bars23, __m128d* carry) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d p01 = _mm_add_pd(d01, _mm_unpacklo_pd(zero, d01));  // [d0, d0+d1]
  const __m128d p23 = _mm_add_pd(d23, _mm_unpacklo_pd(zero, d23));  // [d2, d2+d3]
  const __m128d t01 = _mm_unpackhi_pd(p01, p01);
  const __m128d s01 = _mm_add_pd(*carry, p01);
  const __m128d s23 = _mm_add_pd(*carry, _mm_add_pd(t01, p23));
  *carry = _mm_add_pd(*carry, _mm_add_pd(t01, _mm_unpackhi_pd(p23, p23)));
  const __m128 mean = _mm_movelh_ps(_mm_cvtpd_ps(_mm_div_pd(s01, bars01)),
                                    _mm_cvtpd_ps(_mm_div_pd(s23, bars23)));
  // 1.0 > mean ? 1.0 : mean; the mean cannot be NaN here.
  return _mm_max_ps(mean, _mm_set1_ps(1.0f));
}

}  // namespace

double ExactVolumeLimit(int32_t windowBars) noexcept {
  const double bars = static_cast<double>(windowBars < 1 ? 1 : windowBars) + 8.0;
  double limit = 0x1p53;
  while (limit * bars > 0x1p53) limit *= 0.5;
  return limit;
}

RollingMeanState ExactRollingMean(const float* volume, int32_t volumePeriod,
                                  double limit, const RollingMeanState& from,
                                  int32_t end, float* out) noexcept {
  using sse2::HighToDouble;
  using sse2::LowToDouble;
  const int32_t period = volumePeriod < 1 ? 1 : volumePeriod;
  const __m128 exactLimit = _mm_set1_ps(static_cast<float>(limit));
  const __m128d periodBars = _mm_set1_pd(static_cast<double>(period));
  __m128d carry = _mm_set1_pd(from.sum);
  const int32_t first = from.next;
  int32_t i = first;
  for (; i <= end - kGroup; i += kGroup) {
    const __m128 x = sse2::Load(volume + i);
    if (!GroupIsExact(x, exactLimit)) break;
    float* groupOut = out + (i - first);
    if (i <= period - kGroup) {
      // Before the window fills: nothing leaves, the count grows by one.
      const __m128d count01 = _mm_set_pd(i + 2.0, i + 1.0);
      const __m128d count23 = _mm_set_pd(i + 4.0, i + 3.0);
      sse2::Store(groupOut, MeanGroup(LowToDouble(x), HighToDouble(x),
                                      count01, count23, &carry));
    } else if (i < period) {
      // The group in which the window fills, bar by bar.
      RollingMeanState state;
      state.next = i;
      state.sum = _mm_cvtsd_f64(carry);
      state.bars = static_cast<double>(i);
      const RollingMeanState after = ForEachRollingMean(
          volume, i + kGroup, period, state,
          [groupOut, i](int32_t j, float mean) { groupOut[j - i] = mean; });
      carry = _mm_set1_pd(after.sum);
    } else {
      // Full windows: each bar's volume comes in and the one P bars back
      // leaves.
      const __m128 old = sse2::Load(volume + (i - period));
      sse2::Store(groupOut,
                  MeanGroup(_mm_sub_pd(LowToDouble(x), LowToDouble(old)),
                            _mm_sub_pd(HighToDouble(x), HighToDouble(old)),
                            periodBars, periodBars, &carry));
    }
  }
  RollingMeanState state;
  state.next = i;
  state.sum = _mm_cvtsd_f64(carry);
  state.bars = static_cast<double>(i < period ? i : period);
  return state;
}

void RollingMeanVolume(const float* volume, int32_t barCount,
                       int32_t volumePeriod, float* averageVolume) noexcept {
  if (barCount < 1) return;
  const int32_t period = volumePeriod < 1 ? 1 : volumePeriod;
  const RollingMeanState exact = ExactRollingMean(
      volume, period, ExactVolumeLimit(period < barCount ? period : barCount),
      RollingMeanState(), barCount, averageVolume);
  ForEachRollingMean(volume, barCount, period, exact,
                     [averageVolume](int32_t i, float mean) {
                       averageVolume[i] = mean;
                     });
}

}  // namespace orvik
