// The rolling mean volume: the mean of the last P bars' volumes, carried
// from bar to bar as one double sum. Where every window sum is exact
// (integer volumes of moderate size) the means are formed four bars at a
// time; from the first bar where that cannot be shown, one bar after
// another. Both ways give the same bits.
#ifndef ORVIK_ENGINE_ROLLING_MEAN_H_
#define ORVIK_ENGINE_ROLLING_MEAN_H_

#include <assert.h>
#include <stdint.h>

#include "engine/simd.h"
#include "engine/simd_path.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

// Where a rolling mean stands after bar next - 1: the carried double sum and
// the bars it holds, min(next, P). {0, 0, 0} is the state before bar 0.
struct RollingMeanState {
  int32_t next = 0;
  double sum = 0.0;
  double bars = 0.0;
};

// The largest volume magnitude, a power of two, below which every sum the
// mean of a window of windowBars bars forms is exact when all volumes are
// integers: L with L * (windowBars + 8) <= 2^53.
double ExactVolumeLimit(int32_t windowBars) noexcept;

// Carries the mean on from `from` in whole groups of four bars, up to end,
// while each group's volumes are integers of magnitude at most limit, and
// returns the state after the last group taken (from itself when the first
// group is refused or fewer than four bars remain). Writes the means of the
// bars taken to out[0], out[1], ...: out[k] is bar from.next + k.
// Over such volumes every addition and subtraction of the carried sum is
// exact, so neither its value at a bar nor any bit of the mean depends on
// the order of the operations: the sums of a group are formed side by side,
// with one dependent addition per group. The state returned is the one the
// bar-by-bar chain reaches, so ForEachRollingMean can carry on from it.
// P is volumePeriod. limit is ExactVolumeLimit(min(P, the series' bar
// count)); from must have been reached by such exact steps alone, from
// bar 0.
// REQUIRES: volumePeriod >= 1; volume holds end values; out holds
// end - from.next.
// Cost: linear; allocates nothing.
RollingMeanState ExactRollingMean(const float* volume, int32_t volumePeriod, double limit,
                                  const RollingMeanState& from, int32_t end, float* out) noexcept;

// The mean one bar after another, carried on from `from`: calls
// perBar(i, mean) for i = from.next to end - 1 in order and returns the
// state after the last bar. The mean is sum / min(i + 1, P) in double,
// rounded to float and raised to 1.0 when 1.0 is greater (a NaN passes).
// The window sum is added to and subtracted from, never summed afresh, so a
// NaN volume poisons every later mean and an infinite one turns them NaN
// once it leaves the window.
// The carried sum is the one serial chain of an engine run; the work of
// perBar runs in its shadow. The sum is a plain local of the loop, which
// compilers keep in a register as the destination of each addition: when
// the sum and a volume are both NaN, x86 keeps the destination's payload,
// so this fixes a NaN mean's bits.
// REQUIRES: volumePeriod >= 1; volume holds end values.
template <typename PerBar>
RollingMeanState ForEachRollingMean(const float* volume, int32_t end, int32_t volumePeriod,
                                    const RollingMeanState& from, PerBar perBar) {
  assert(volumePeriod >= 1);
  const int32_t period = volumePeriod;
  // Kept in double and carried, never re-summed: the add and the subtract
  // at the window edges are what fix the last bit of every mean.
  double sum = from.sum;
  double bars = from.bars;  // bars in the window, min(i + 1, P), counted exactly
  for (int32_t i = from.next; i < end; ++i) {
    sum += static_cast<double>(volume[i]);
    if (i >= period) {
      sum -= static_cast<double>(volume[i - period]);
    } else {
      bars += 1.0;
    }
    const float mean = static_cast<float>(sum / bars);
    perBar(i, 1.0f > mean ? 1.0f : mean);  // lets a NaN through
  }
  RollingMeanState after;
  after.next = from.next > end ? from.next : end;
  after.sum = sum;
  after.bars = bars;
  return after;
}

// The steps of ExactRollingMeanGroups.
namespace exact_mean {

constexpr int32_t kGroup = 4;  // bars per group

// Whether four volumes are integers of magnitude at most limit. False for
// NaN and infinities. From 2^23 up a float has no fraction bits; below it
// the cut toward zero is exact and gives the value back only for integers.
inline bool GroupIsExact(__m128 x, __m128 limit) {
  const __m128 magnitude = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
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
inline __m128 MeanGroup(__m128d d01, __m128d d23, __m128d bars01, __m128d bars23, __m128d* carry) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d p01 = _mm_add_pd(d01, _mm_unpacklo_pd(zero, d01));  // [d0, d0+d1]
  const __m128d p23 = _mm_add_pd(d23, _mm_unpacklo_pd(zero, d23));  // [d2, d2+d3]
  const __m128d t01 = _mm_unpackhi_pd(p01, p01);
  const __m128d s01 = _mm_add_pd(*carry, p01);
  const __m128d s23 = _mm_add_pd(*carry, _mm_add_pd(t01, p23));
  *carry = _mm_add_pd(*carry, _mm_add_pd(t01, _mm_unpackhi_pd(p23, p23)));
  const __m128 mean =
      _mm_movelh_ps(_mm_cvtpd_ps(_mm_div_pd(s01, bars01)), _mm_cvtpd_ps(_mm_div_pd(s23, bars23)));
  // 1.0 > mean ? 1.0 : mean; the mean cannot be NaN here.
  return _mm_max_ps(mean, _mm_set1_ps(1.0f));
}

#if defined(__AVX2__)
// The AVX2 build: the four sums of a group in one register of four doubles,
// and one division for them, which processors with 256-bit dividers take
// in about the time of a two-lane one. The same sums, so the same bits.
using Lanes = __m256d;  // a double in every lane, or one per bar of a group
inline Lanes Broadcast(double v) { return _mm256_set1_pd(v); }
inline double FirstLane(Lanes x) { return _mm_cvtsd_f64(_mm256_castpd256_pd128(x)); }

// MeanGroup with d = [d0, d1, d2, d3] and the bars of each lane's window.
inline __m128 MeanGroupOfLanes(__m256d d, __m256d bars, __m256d* carry) {
  const __m256d zero = _mm256_setzero_pd();
  // [d0, d0+d1, d1+d2, d2+d3], then [d0, d0+d1, d0+d1+d2, d0+d1+d2+d3]
  const __m256d p1 =
      _mm256_add_pd(d, _mm256_blend_pd(_mm256_permute4x64_pd(d, _MM_SHUFFLE(2, 1, 0, 0)), zero, 1));
  const __m256d p = _mm256_add_pd(
      p1, _mm256_blend_pd(_mm256_permute4x64_pd(p1, _MM_SHUFFLE(1, 0, 0, 0)), zero, 3));
  const __m256d sums = _mm256_add_pd(*carry, p);
  *carry = _mm256_add_pd(*carry, _mm256_permute4x64_pd(p, _MM_SHUFFLE(3, 3, 3, 3)));
  return _mm_max_ps(_mm256_cvtpd_ps(_mm256_div_pd(sums, bars)), _mm_set1_ps(1.0f));
}

// The means of bars i to i + 3 (volumes x) before the window fills, and
// of four full windows (old: the volumes leaving them).
inline __m128 FillingMeans(__m128 x, int32_t i, Lanes* carry) {
  return MeanGroupOfLanes(_mm256_cvtps_pd(x), _mm256_set_pd(i + 4.0, i + 3.0, i + 2.0, i + 1.0),
                          carry);
}
inline __m128 FullMeans(__m128 x, __m128 old, Lanes periodBars, Lanes* carry) {
  return MeanGroupOfLanes(_mm256_sub_pd(_mm256_cvtps_pd(x), _mm256_cvtps_pd(old)), periodBars,
                          carry);
}
#else
using Lanes = __m128d;  // a double in both lanes
inline Lanes Broadcast(double v) { return _mm_set1_pd(v); }
inline double FirstLane(Lanes x) { return _mm_cvtsd_f64(x); }

inline __m128 FillingMeans(__m128 x, int32_t i, Lanes* carry) {
  return MeanGroup(simd::LowToDouble(x), simd::HighToDouble(x), _mm_set_pd(i + 2.0, i + 1.0),
                   _mm_set_pd(i + 4.0, i + 3.0), carry);
}
inline __m128 FullMeans(__m128 x, __m128 old, Lanes periodBars, Lanes* carry) {
  using simd::HighToDouble;
  using simd::LowToDouble;
  return MeanGroup(_mm_sub_pd(LowToDouble(x), LowToDouble(old)),
                   _mm_sub_pd(HighToDouble(x), HighToDouble(old)), periodBars, periodBars, carry);
}
#endif

}  // namespace exact_mean

// ExactRollingMean that also calls perGroup(i) for each group of four bars
// i to i + 3 it takes, before their means are formed, so that other work of
// the same bars runs beside the mean's divisions.
template <typename PerGroup>
RollingMeanState ExactRollingMeanGroups(const float* volume, int32_t volumePeriod, double limit,
                                        const RollingMeanState& from, int32_t end, float* out,
                                        PerGroup perGroup) {
  using exact_mean::Broadcast;
  using exact_mean::FirstLane;
  using exact_mean::GroupIsExact;
  using exact_mean::kGroup;
  assert(volumePeriod >= 1);
  const int32_t period = volumePeriod;
  const __m128 exactLimit = _mm_set1_ps(static_cast<float>(limit));
  const exact_mean::Lanes periodBars = Broadcast(static_cast<double>(period));
  exact_mean::Lanes carry = Broadcast(from.sum);
  const int32_t first = from.next;
  int32_t i = first;
  // The three stretches of the window, each a loop of its own, so that the
  // loop of full windows, where nearly every bar lies, carries nothing of
  // the others.
  bool exact = true;
  // Before the window fills: nothing leaves, the count grows by one.
  for (; i <= end - kGroup && i <= period - kGroup; i += kGroup) {
    const __m128 x = simd::Load(volume + i);
    exact = GroupIsExact(x, exactLimit);
    if (!exact) break;
    perGroup(i);
    simd::Store(out + (i - first), exact_mean::FillingMeans(x, i, &carry));
  }
  // The group in which the window fills, bar by bar.
  if (exact && i < period && i <= end - kGroup) {
    exact = GroupIsExact(simd::Load(volume + i), exactLimit);
    if (exact) {
      perGroup(i);
      RollingMeanState state;
      state.next = i;
      state.sum = FirstLane(carry);
      state.bars = static_cast<double>(i);
      float* groupOut = out + (i - first);
      const RollingMeanState after =
          ForEachRollingMean(volume, i + kGroup, period, state,
                             [groupOut, i](int32_t j, float mean) { groupOut[j - i] = mean; });
      carry = Broadcast(after.sum);
      i += kGroup;
    }
  }
  // Full windows: each bar's volume comes in and the one P bars back
  // leaves.
  if (exact) {
    for (; i <= end - kGroup; i += kGroup) {
      const __m128 x = simd::Load(volume + i);
      if (!GroupIsExact(x, exactLimit)) break;
      perGroup(i);
      const __m128 old = simd::Load(volume + (i - period));
      simd::Store(out + (i - first), exact_mean::FullMeans(x, old, periodBars, &carry));
    }
  }
  RollingMeanState state;
  state.next = i;
  state.sum = FirstLane(carry);
  state.bars = static_cast<double>(i < period ? i : period);
  return state;
}

// Writes averageVolume[0..barCount-1]: the mean volume of the last P bars
// up to and including each bar (fewer near the start), P = volumePeriod or
// 1 below 1, raised to 1.0 as ForEachRollingMean says. The exact groups
// from bar 0 first, then bar by bar.
// REQUIRES: volume and averageVolume hold barCount values.
// barCount below 1: writes nothing. Cost: linear in barCount, whatever P.
void RollingMeanVolume(const float* volume, int32_t barCount, int32_t volumePeriod,
                       float* averageVolume) noexcept;

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_ROLLING_MEAN_H_
