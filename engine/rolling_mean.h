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
inline Lanes Add(Lanes a, Lanes b) { return _mm256_add_pd(a, b); }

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
// The sum of the eight differences x[k] - old[k], k from 0 to 7, in
// every lane. Over volumes of magnitude at most ExactVolumeLimit (at most
// 2^49) every partial sum is an integer of magnitude at most 2^53, so
// exact, and the sum is the same in any order.
inline Lanes SumOfEightDifferences(const float* x, const float* old) {
  const __m256d d0 =
      _mm256_sub_pd(_mm256_cvtps_pd(simd::Load(x)), _mm256_cvtps_pd(simd::Load(old)));
  const __m256d d1 =
      _mm256_sub_pd(_mm256_cvtps_pd(simd::Load(x + 4)), _mm256_cvtps_pd(simd::Load(old + 4)));
  const __m256d d = _mm256_add_pd(d0, d1);
  const __m256d pairs = _mm256_add_pd(d, _mm256_permute_pd(d, 0x5));  // [a+b, a+b, c+d, c+d]
  return _mm256_add_pd(pairs, _mm256_permute2f128_pd(pairs, pairs, 0x01));
}
// The sum carried over bars whose volumes, and those leaving their
// windows, are all integers of magnitude at most 2^24 (and at most the
// exact limit): their differences are summed lane by lane in 32-bit
// integers, and added to the carry when asked. Each difference is at most
// 2^25 in magnitude, so a lane holds 63 of them without overflow.
class SmallDifferences {
 public:
  explicit SmallDifferences(double limit)
      : bound_(_mm256_set1_ps(limit < 0x1p24 ? static_cast<float>(limit) : 0x1p24f)) {}

  // Whether x[0..7] and old[0..7] are such volumes; then adds x[k] -
  // old[k], flushing to *carry when the lanes are full.
  bool Add(const float* x, const float* old, Lanes* carry) {
    const __m256 abs = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 xv = _mm256_loadu_ps(x);
    const __m256 ov = _mm256_loadu_ps(old);
    const __m256i xi = _mm256_cvttps_epi32(xv);
    const __m256 whole = _mm256_cmp_ps(_mm256_cvtepi32_ps(xi), xv, _CMP_EQ_OQ);
    const __m256 magnitude = _mm256_max_ps(_mm256_and_ps(xv, abs), _mm256_and_ps(ov, abs));
    const __m256 small = _mm256_cmp_ps(magnitude, bound_, _CMP_LE_OQ);
    if (_mm256_movemask_ps(_mm256_and_ps(whole, small)) != 0xFF) return false;
    held_ = _mm256_add_epi32(held_, _mm256_sub_epi32(xi, _mm256_cvttps_epi32(ov)));
    if (++count_ == 63) Flush(carry);
    return true;
  }

  // Adds the sum held to *carry (a double in every lane) and holds none.
  void Flush(Lanes* carry) {
    const __m256d lanes = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(held_)),
                                        _mm256_cvtepi32_pd(_mm256_extracti128_si256(held_, 1)));
    const __m256d pairs = _mm256_add_pd(lanes, _mm256_permute_pd(lanes, 0x5));
    *carry = _mm256_add_pd(*carry, _mm256_add_pd(pairs, _mm256_permute2f128_pd(pairs, pairs, 1)));
    held_ = _mm256_setzero_si256();
    count_ = 0;
  }

 private:
  const __m256 bound_;
  __m256i held_ = _mm256_setzero_si256();
  int32_t count_ = 0;
};
#else
using Lanes = __m128d;  // a double in both lanes
inline Lanes Broadcast(double v) { return _mm_set1_pd(v); }
inline double FirstLane(Lanes x) { return _mm_cvtsd_f64(x); }
inline Lanes Add(Lanes a, Lanes b) { return _mm_add_pd(a, b); }

inline __m128 FillingMeans(__m128 x, int32_t i, Lanes* carry) {
  return MeanGroup(simd::LowToDouble(x), simd::HighToDouble(x), _mm_set_pd(i + 2.0, i + 1.0),
                   _mm_set_pd(i + 4.0, i + 3.0), carry);
}
inline Lanes SumOfEightDifferences(const float* x, const float* old) {
  using simd::HighToDouble;
  using simd::LowToDouble;
  const __m128 x0 = simd::Load(x);
  const __m128 x1 = simd::Load(x + 4);
  const __m128 o0 = simd::Load(old);
  const __m128 o1 = simd::Load(old + 4);
  const __m128d d = _mm_add_pd(_mm_add_pd(_mm_sub_pd(LowToDouble(x0), LowToDouble(o0)),
                                          _mm_sub_pd(HighToDouble(x0), HighToDouble(o0))),
                               _mm_add_pd(_mm_sub_pd(LowToDouble(x1), LowToDouble(o1)),
                                          _mm_sub_pd(HighToDouble(x1), HighToDouble(o1))));
  return _mm_add_pd(d, _mm_shuffle_pd(d, d, 1));
}

// As in the AVX2 build, four lanes, each taking two differences an
// addition: 31 of them without overflow.
class SmallDifferences {
 public:
  explicit SmallDifferences(double limit)
      : bound_(_mm_set1_ps(limit < 0x1p24 ? static_cast<float>(limit) : 0x1p24f)) {}

  bool Add(const float* x, const float* old, Lanes* carry) {
    const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 x0 = simd::Load(x);
    const __m128 x1 = simd::Load(x + 4);
    const __m128 o0 = simd::Load(old);
    const __m128 o1 = simd::Load(old + 4);
    const __m128i i0 = _mm_cvttps_epi32(x0);
    const __m128i i1 = _mm_cvttps_epi32(x1);
    const __m128 whole =
        _mm_and_ps(_mm_cmpeq_ps(_mm_cvtepi32_ps(i0), x0), _mm_cmpeq_ps(_mm_cvtepi32_ps(i1), x1));
    const __m128 magnitude = _mm_max_ps(_mm_max_ps(_mm_and_ps(x0, abs), _mm_and_ps(x1, abs)),
                                        _mm_max_ps(_mm_and_ps(o0, abs), _mm_and_ps(o1, abs)));
    if (_mm_movemask_ps(_mm_and_ps(whole, _mm_cmple_ps(magnitude, bound_))) != 0xF) return false;
    const __m128i d0 = _mm_sub_epi32(i0, _mm_cvttps_epi32(o0));
    const __m128i d1 = _mm_sub_epi32(i1, _mm_cvttps_epi32(o1));
    held_ = _mm_add_epi32(held_, _mm_add_epi32(d0, d1));
    if (++count_ == 31) Flush(carry);
    return true;
  }

  void Flush(Lanes* carry) {
    const __m128d lanes =
        _mm_add_pd(_mm_cvtepi32_pd(held_), _mm_cvtepi32_pd(_mm_unpackhi_epi64(held_, held_)));
    *carry = _mm_add_pd(*carry, _mm_add_pd(lanes, _mm_shuffle_pd(lanes, lanes, 1)));
    held_ = _mm_setzero_si128();
    count_ = 0;
  }

 private:
  const __m128 bound_;
  __m128i held_ = _mm_setzero_si128();
  int32_t count_ = 0;
};

inline __m128 FullMeans(__m128 x, __m128 old, Lanes periodBars, Lanes* carry) {
  using simd::HighToDouble;
  using simd::LowToDouble;
  return MeanGroup(_mm_sub_pd(LowToDouble(x), LowToDouble(old)),
                   _mm_sub_pd(HighToDouble(x), HighToDouble(old)), periodBars, periodBars, carry);
}
#endif

// The full-window group of bars j to j + 3, whose windows lose the volumes
// `period` bars back: when its volumes are exact (GroupIsExact), writes
// their means to out[0..3], adds the group to *carry and returns true;
// otherwise writes and adds nothing and returns false.
inline bool FullGroup(const float* volume, int32_t j, int32_t period, __m128 exactLimit,
                      Lanes periodBars, Lanes* carry, float* out) {
  const __m128 x = simd::Load(volume + j);
  if (!GroupIsExact(x, exactLimit)) return false;
  const __m128 old = simd::Load(volume + (j - period));
  simd::Store(out, FullMeans(x, old, periodBars, carry));
  return true;
}

}  // namespace exact_mean

// ExactRollingMean that also calls perGroup(i) for each group of four bars
// i to i + 3 it takes, in the same turn of its loop as their means (before
// or after them: perGroup must not read the means), so that other work of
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
      if (!exact_mean::FullGroup(volume, i, period, exactLimit, periodBars, &carry,
                                 out + (i - first))) {
        break;
      }
      perGroup(i);
    }
  }
  RollingMeanState state;
  state.next = i;
  state.sum = FirstLane(carry);
  state.bars = static_cast<double>(i < period ? i : period);
  return state;
}

// ExactRollingMean over full windows that forms the means of only some
// stretches of sixteen bars: for each stretch of bars i to i + 15, in
// order, it calls perStretch(i) and wanted(i) once, then, where wanted,
// writes their means to out[i - from.next ..] as ExactRollingMean does;
// elsewhere it carries the sum over the stretch eight bars an addition
// and writes nothing but, where it stops, the means of the group before.
// The bars after the last whole stretch are taken four at a time, their
// means written. Stops, as ExactRollingMean, at the first group of four
// that is not exact, and returns the state ExactRollingMean returns.
// REQUIRES: what ExactRollingMean requires, and from.next >= volumePeriod.
template <typename Wanted, typename PerStretch>
RollingMeanState ExactRollingMeanWhere(const float* volume, int32_t volumePeriod, double limit,
                                       const RollingMeanState& from, int32_t end, float* out,
                                       Wanted wanted, PerStretch perStretch) {
  using exact_mean::Broadcast;
  using exact_mean::FirstLane;
  using exact_mean::GroupIsExact;
  using exact_mean::kGroup;
  assert(volumePeriod >= 1 && from.next >= volumePeriod);
  const int32_t period = volumePeriod;
  const __m128 exactLimit = _mm_set1_ps(static_cast<float>(limit));
  const exact_mean::Lanes periodBars = Broadcast(static_cast<double>(period));
  exact_mean::Lanes carry = Broadcast(from.sum);
  const int32_t first = from.next;
  int32_t i = first;
  exact_mean::SmallDifferences small(limit);
  // The group at j, its mean written; false where it is not exact.
  const auto group = [&](int32_t j) {
    return exact_mean::FullGroup(volume, j, period, exactLimit, periodBars, &carry,
                                 out + (j - first));
  };
  // The stretch of sixteen bars from `at`, group by group up to the first
  // that is not exact; returns the bar where that group starts, or at + 16.
  const auto stretch = [&](int32_t at) {
    if (wanted(at)) {
      small.Flush(&carry);
      for (int32_t j = at; j < at + 16; j += kGroup) {
        if (!group(j)) return j;
      }
      return at + 16;
    }
    for (int32_t j = at; j < at + 16; j += 2 * kGroup) {
      if (small.Add(volume + j, volume + (j - period), &carry)) continue;
      small.Flush(&carry);
      const bool low = GroupIsExact(simd::Load(volume + j), exactLimit);
      if (!low) return j;
      if (!GroupIsExact(simd::Load(volume + j + kGroup), exactLimit)) {
        group(j);  // exact: carried with its means written
        return j + kGroup;
      }
      carry = exact_mean::Add(carry,
                              exact_mean::SumOfEightDifferences(volume + j, volume + (j - period)));
    }
    return at + 16;
  };
  bool exact = true;
  while (exact && end - i >= 16) {
    perStretch(i);
    const int32_t next = stretch(i);
    exact = next == i + 16;
    i = next;
  }
  small.Flush(&carry);
  if (exact) {
    for (; end - i >= kGroup && group(i); i += kGroup) {
    }
  }
  RollingMeanState state;
  state.next = i;
  state.sum = FirstLane(carry);
  state.bars = static_cast<double>(period);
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
