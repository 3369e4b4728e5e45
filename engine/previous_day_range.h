// The previous trading day's highest high and lowest low, for every bar.
#ifndef ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_
#define ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_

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

}  // namespace orvik

#endif  // ORVIK_ENGINE_PREVIOUS_DAY_RANGE_H_
