// The previous trading day's highest high and lowest low, for every bar.
#ifndef ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_
#define ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_

#include <stdint.h>

#include "engine/bar_math.h"
#include "engine/engine.h"
#include "engine/simd.h"
#include "engine/simd_path.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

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
// PreviousDayGroups steps the same state one register's bars
// (simd::kLanes) at a time.
class PreviousDaySteps {
 public:
  // Bar 0 begins a day: the state before it has a key unlike bar 0's (in
  // bits and rounded) and NoPreviousDay as the range to carry.
  explicit PreviousDaySteps(const BarSeries& series)
      : high_(series.high),
        low_(series.low),
        dayKey_(series.dayKey),
        key_(RoundHalfAway(series.dayKey[0]) ^ 1),
        keyBits_(~FloatBits(series.dayKey[0])),
        keyBitsLanes_(simd::SetBitLanes(keyBits_)) {}

  void Next(int32_t i) {
    // Bars of one day mostly repeat their key's bits, which round alike:
    // only a bar whose bits change is rounded and compared.
    const uint32_t bits = FloatBits(dayKey_[i]);
    bool newDay = false;
    if (bits != keyBits_) {
      keyBits_ = bits;
      keyBitsLanes_ = simd::SetBitLanes(bits);
      const int32_t key = RoundHalfAway(dayKey_[i]);
      newDay = key != key_;
      key_ = key;
    }
    const float h = high_[i];
    const float l = low_[i];
    if (newDay) {
      carriedHigh_ = simd::SetLanes(dayHigh_);
      carriedLow_ = simd::SetLanes(dayLow_);
      dayHigh_ = h;
      dayLow_ = l;
    } else {
      dayHigh_ = h > dayHigh_ ? h : dayHigh_;  // strict: a NaN is passed over
      dayLow_ = l < dayLow_ ? l : dayLow_;
    }
  }

  float high() const { return simd::FirstLane(carriedHigh_); }
  float low() const { return simd::FirstLane(carriedLow_); }

 private:
  friend class PreviousDayGroups;

  // Folds into the day's range the bars from to end - 1, which wait in
  // lanesHigh and lanesLow (see PreviousDayGroups). Across lanes the largest
  // value is one value whatever lane holds it, except for +0 and -0, where
  // the first in bar order must win: then the bars are folded one by one
  // instead. The lanes never hold NaN (-inf and +inf start them).
  void Fold(simd::Lanes lanesHigh, simd::Lanes lanesLow, int32_t from, int32_t end);

  // Fold, then Next for bars i to i + simd::kLanes - 1, writing their
  // levels to prevHigh[0..] and prevLow[0..]. Out of line: a day begins in
  // one group of a day's hundreds of bars.
  void FoldAndStepLanes(simd::Lanes lanesHigh, simd::Lanes lanesLow, int32_t from, int32_t i,
                        float* prevHigh, float* prevLow);

  const float* high_;
  const float* low_;
  const float* dayKey_;
  // The range of the day before, in every lane.
  simd::Lanes carriedHigh_ = simd::SetLanes(NoPreviousDay);
  simd::Lanes carriedLow_ = simd::SetLanes(NoPreviousDay);
  float dayHigh_ = NoPreviousDay;  // the range of the current day so far
  float dayLow_ = NoPreviousDay;
  int32_t key_;                  // the current day's rounded key
  uint32_t keyBits_;             // the bits of the last bar's key
  simd::BitLanes keyBitsLanes_;  // keyBits_ in every lane
};

// Steps a PreviousDaySteps over the groups of simd::kLanes bars i,
// i + kLanes, i + 2 * kLanes, ...
// (any i to begin with, then each group the one after the last), writing
// their levels. A group whose keys repeat the bits of the last bar's key
// lies within one day: its bars wait, lane by lane, in a running maximum
// and minimum held here, and its levels are the carried ones. maxps(x,
// lane) is x > lane ? x : lane, so within a lane the first of equal values
// stays and a NaN is passed over, as in Next. Any other group, and Finish,
// fold the waiting bars into the day's range.
// Kept as a local of the loop that steps it, with copies of what a group
// of one day reads (the arrays, the key's bits, the carried levels), the
// lanes stay in registers and a group of one day writes nothing but them
// and its levels; the rest of the state is changed out of line, where a
// day begins. In 32-bit code there are too few registers for the whole
// state, and the lanes and the loop's own sums are what must stay.
// REQUIRES: *days outlives this; no other stepping of *days until Finish.
class PreviousDayGroups {
 public:
  // next: the first bar that *days has not stepped.
  PreviousDayGroups(PreviousDaySteps* days, int32_t next)
      : days_(days), high_(days->high_), low_(days->low_), dayKey_(days->dayKey_) {
    Reset(next);
  }

  // Steps bars i to i + kLanes - 1 and writes their levels to
  // prevHigh[0..kLanes-1] and prevLow[0..kLanes-1].
  // REQUIRES: i is the next bar; i + kLanes <= barCount.
  void Step(int32_t i, float* prevHigh, float* prevLow) {
    if (simd::SameBitsAsLanes(dayKey_ + i, keyBitsLanes_)) {
      lanesHigh_ = simd::MaxLanes(simd::LoadLanes(high_ + i), lanesHigh_);
      lanesLow_ = simd::MinLanes(simd::LoadLanes(low_ + i), lanesLow_);
      simd::StoreLanes(prevHigh, carriedHigh_);
      simd::StoreLanes(prevLow, carriedLow_);
      return;
    }
    days_->FoldAndStepLanes(lanesHigh_, lanesLow_, waitingFrom_, i, prevHigh, prevLow);
    Reset(i + simd::kLanes);
  }

  // Folds the waiting bars into the state, which Next may step on from
  // bar next. REQUIRES: next is the next bar.
  void Finish(int32_t next) {
    days_->Fold(lanesHigh_, lanesLow_, waitingFrom_, next);
    Reset(next);
  }

 private:
  // Takes what a group of one day reads from the state, and empties the
  // lanes.
  void Reset(int32_t next) {
    keyBitsLanes_ = days_->keyBitsLanes_;
    carriedHigh_ = days_->carriedHigh_;
    carriedLow_ = days_->carriedLow_;
    lanesHigh_ = simd::SetLanes(-__builtin_inff());
    lanesLow_ = simd::SetLanes(__builtin_inff());
    waitingFrom_ = next;
  }

  PreviousDaySteps* days_;
  const float* high_;
  const float* low_;
  const float* dayKey_;
  simd::BitLanes keyBitsLanes_;
  simd::Lanes carriedHigh_;
  simd::Lanes carriedLow_;
  simd::Lanes lanesHigh_;
  simd::Lanes lanesLow_;
  int32_t waitingFrom_;  // the first waiting bar; the waiting bars end at the next bar
};

// Steps days over bars begin to end - 1 and writes bar begin + k's levels
// to prevHigh[k] and prevLow[k], simd::kLanes bars at a time.
// REQUIRES: days has stepped the bars before begin; end <= barCount; the
// outputs hold end - begin values.
inline void StepPreviousDays(PreviousDaySteps& days, int32_t begin, int32_t end, float* prevHigh,
                             float* prevLow) {
  PreviousDayGroups groups(&days, begin);
  int32_t i = begin;
  for (; end - i >= simd::kLanes; i += simd::kLanes) {
    groups.Step(i, prevHigh + (i - begin), prevLow + (i - begin));
  }
  groups.Finish(i);
  for (; i < end; ++i) {
    days.Next(i);
    prevHigh[i - begin] = days.high();
    prevLow[i - begin] = days.low();
  }
}

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_
