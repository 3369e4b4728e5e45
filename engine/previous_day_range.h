// The previous trading day's highest high and lowest low, for every bar.
#ifndef ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_
#define ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_

#include <stdint.h>

#include "engine/bar_math.h"
#include "engine/engine.h"
#include "engine/sse2.h"

namespace orvik {

// Writes prevHigh[i] and prevLow[i] for every bar: the highest high and the
// lowest low of the day before bar i's day, and NoPreviousDay on every bar
// of the first day. A day is a maximal run of consecutive bars with equal
// RoundHalfAway(dayKey); a key that comes back after another begins a new
// day. Comparisons are strict, so a NaN on a day's first bar becomes its
// level and a later NaN is passed over. Values are copied bit for bit.
// REQUIRES: high, low and dayKey present and barCount values long.
// Null prevHigh or prevLow, or barCount below 1: writes nothing.
// Cost: one forward pass; allocates nothing.
void PreviousDayRange(const BarSeries& series, float* prevHigh, float* prevLow) noexcept;

// PreviousDayRange one bar at a time, for loops that do other per-bar work
// beside it: Next(i) is called for i = 0, 1, 2, ... in order and leaves bar
// i's levels in high() and low(). The carried range is known when a day
// begins, so each bar's levels are ready as it is scanned.
class PreviousDaySteps {
 public:
  // Bar 0 begins a day: the state before it has a key unlike bar 0's (in
  // bits and rounded) and NoPreviousDay as the range to carry.
  explicit PreviousDaySteps(const BarSeries& series)
      : high_(series.high),
        low_(series.low),
        dayKey_(series.dayKey),
        key_(RoundHalfAway(series.dayKey[0]) ^ 1),
        keyBits_(~FloatBits(series.dayKey[0])) {}

  void Next(int32_t i) {
    Settle();
    NextSettled(i);
  }

  // Next for a state in which no bars wait (after Settle, or after Next):
  // for loops that step one bar at a time throughout.
  void NextSettled(int32_t i) {
    // Bars of one day mostly repeat their key's bits, which round alike:
    // only a bar whose bits change is rounded and compared.
    const uint32_t bits = FloatBits(dayKey_[i]);
    bool newDay = false;
    if (bits != keyBits_) {
      keyBits_ = bits;
      const int32_t key = RoundHalfAway(dayKey_[i]);
      newDay = key != key_;
      key_ = key;
    }
    const float h = high_[i];
    const float l = low_[i];
    if (newDay) {
      carriedHigh_ = dayHigh_;
      carriedLow_ = dayLow_;
      dayHigh_ = h;
      dayLow_ = l;
    } else {
      dayHigh_ = h > dayHigh_ ? h : dayHigh_;  // strict: a NaN is passed over
      dayLow_ = l < dayLow_ ? l : dayLow_;
    }
  }

  // Bars i to i + 3 at once, when their keys repeat the bits of the last
  // bar's key, so that no day begins among them: leaves the state as
  // Next(i) to Next(i + 3) would and returns true. Otherwise changes
  // nothing and returns false. REQUIRES: the bars up to i - 1 were stepped.
  bool NextFourOfOneDay(int32_t i) {
    const __m128i keys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dayKey_ + i));
    const __m128i same = _mm_cmpeq_epi32(keys, _mm_set1_epi32(static_cast<int32_t>(keyBits_)));
    if (_mm_movemask_epi8(same) != 0xFFFF) return false;
    // The bars wait, lane by lane, in a running maximum and minimum that
    // Settle folds into the day's range: maxps(x, lane) is x > lane ? x :
    // lane, so within a lane the first of equal values stays and a NaN is
    // passed over, as in Next.
    lanesHigh_ = _mm_max_ps(sse2::Load(high_ + i), lanesHigh_);
    lanesLow_ = _mm_min_ps(sse2::Load(low_ + i), lanesLow_);
    if (waitingEnd_ == waitingFrom_) waitingFrom_ = i;
    waitingEnd_ = i + 4;
    return true;
  }

  float high() const { return carriedHigh_; }
  float low() const { return carriedLow_; }

  // Folds the bars that NextFourOfOneDay left waiting into the day's range. Across lanes the
  // largest value is one value whatever lane holds it, except for +0 and -0, where the first in bar
  // order must win: then the waiting bars are folded one by one instead. The lanes never hold NaN
  // (-inf and +inf start them).
  void Settle() {
    if (waitingEnd_ == waitingFrom_) return;
    __m128 h = _mm_max_ps(lanesHigh_, sse2::Shuffle<_MM_SHUFFLE(2, 3, 0, 1)>(lanesHigh_));
    h = _mm_max_ps(h, _mm_movehl_ps(h, h));
    __m128 l = _mm_min_ps(lanesLow_, sse2::Shuffle<_MM_SHUFFLE(2, 3, 0, 1)>(lanesLow_));
    l = _mm_min_ps(l, _mm_movehl_ps(l, l));
    const float high = _mm_cvtss_f32(h);
    const float low = _mm_cvtss_f32(l);
    if (high == 0.0f || low == 0.0f) {
      for (int32_t j = waitingFrom_; j < waitingEnd_; ++j) {
        dayHigh_ = high_[j] > dayHigh_ ? high_[j] : dayHigh_;
        dayLow_ = low_[j] < dayLow_ ? low_[j] : dayLow_;
      }
    } else {
      dayHigh_ = high > dayHigh_ ? high : dayHigh_;
      dayLow_ = low < dayLow_ ? low : dayLow_;
    }
    lanesHigh_ = _mm_set1_ps(-__builtin_inff());
    lanesLow_ = _mm_set1_ps(__builtin_inff());
    waitingFrom_ = waitingEnd_;
  }

 private:
  const float* high_;
  const float* low_;
  const float* dayKey_;
  float carriedHigh_ = NoPreviousDay;  // the range of the day before
  float carriedLow_ = NoPreviousDay;
  float dayHigh_ = NoPreviousDay;  // the range of the current day so far
  float dayLow_ = NoPreviousDay;
  int32_t key_;       // the current day's rounded key
  uint32_t keyBits_;  // the bits of the last bar's key
  // Bars waitingFrom_ to waitingEnd_ - 1 of the current day, stepped four
  // at a time and not yet in dayHigh_ and dayLow_.
  __m128 lanesHigh_ = _mm_set1_ps(-__builtin_inff());
  __m128 lanesLow_ = _mm_set1_ps(__builtin_inff());
  int32_t waitingFrom_ = 0;
  int32_t waitingEnd_ = 0;
};

// Steps days over bars i to i + 3 and writes their levels to prevHigh[0..3]
// and prevLow[0..3]. REQUIRES: days has stepped the bars before i; i + 4 <=
// barCount.
inline void StepFourPreviousDays(PreviousDaySteps& days, int32_t i, float* prevHigh,
                                 float* prevLow) {
  if (days.NextFourOfOneDay(i)) {
    sse2::Store(prevHigh, _mm_set1_ps(days.high()));
    sse2::Store(prevLow, _mm_set1_ps(days.low()));
    return;
  }
  for (int32_t j = 0; j < 4; ++j) {
    days.Next(i + j);
    prevHigh[j] = days.high();
    prevLow[j] = days.low();
  }
}

// Steps days over bars begin to end - 1 and writes bar begin + k's levels
// to prevHigh[k] and prevLow[k], four bars at a time where no day begins.
// REQUIRES: days has stepped the bars before begin; end <= barCount; the
// outputs hold end - begin values.
inline void StepPreviousDays(PreviousDaySteps& state, int32_t begin, int32_t end, float* prevHigh,
                             float* prevLow) {
  // A local copy, so that the ranges stay in registers: stores through the
  // output pointers could otherwise alias the state's floats.
  PreviousDaySteps days = state;
  int32_t i = begin;
  for (; i + 4 <= end; i += 4) {
    StepFourPreviousDays(days, i, prevHigh + (i - begin), prevLow + (i - begin));
  }
  for (; i < end; ++i) {
    days.Next(i);
    prevHigh[i - begin] = days.high();
    prevLow[i - begin] = days.low();
  }
  state = days;
}

}  // namespace orvik

#endif  // ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_
