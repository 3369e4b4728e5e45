// The previous trading day's highest high and lowest low, for every bar.
#ifndef ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_
#define ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_

#include <stdint.h>
#include <string.h>

#include "engine/bar_math.h"
#include "engine/engine.h"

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
void PreviousDayRange(const BarSeries& series, float* prevHigh,
                      float* prevLow) noexcept;

// PreviousDayRange one bar at a time, for loops that do other per-bar work
// beside it: Next(i) is called for i = 0, 1, 2, ... in order and leaves bar
// i's levels in high() and low(). The carried range is known when a day
// begins, so each bar's levels are ready as it is scanned.
class PreviousDaySteps {
 public:
  // Bar 0 begins a day: the state before it has a key unlike bar 0's (in
  // bits and rounded) and NoPreviousDay as the range to carry.
  explicit PreviousDaySteps(const BarSeries& series)
      : high_(series.high), low_(series.low), dayKey_(series.dayKey),
        key_(RoundHalfAway(series.dayKey[0]) ^ 1),
        keyBits_(~Bits(series.dayKey[0])) {}

  void Next(int32_t i) {
    // Bars of one day mostly repeat their key's bits, which round alike:
    // only a bar whose bits change is rounded and compared.
    const uint32_t bits = Bits(dayKey_[i]);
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
  float high() const { return carriedHigh_; }
  float low() const { return carriedLow_; }

 private:
  static uint32_t Bits(float f) {
    uint32_t b;
    memcpy(&b, &f, sizeof b);
    return b;
  }

  const float* high_;
  const float* low_;
  const float* dayKey_;
  float carriedHigh_ = NoPreviousDay;  // the range of the day before
  float carriedLow_ = NoPreviousDay;
  float dayHigh_ = NoPreviousDay;  // the range of the current day so far
  float dayLow_ = NoPreviousDay;
  int32_t key_;       // the current day's rounded key
  uint32_t keyBits_;  // the bits of the last bar's key
};

}  // namespace orvik

#endif  // ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_
