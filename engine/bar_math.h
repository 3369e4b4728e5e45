// Small exact helpers shared by the engine and the argument decoding: the
// rounding of times and day keys, the opening-window test, the "no previous
// day" marker, and float rounding without undefined float-to-int casts.
#ifndef ORVIK_ENGINE_BAR_MATH_H_
#define ORVIK_ENGINE_BAR_MATH_H_

#include <stdint.h>
#include <string.h>

#include "engine/simd_path.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

// The previous-day level of every bar of the series' first day. Exact in
// single precision (-10000000000.0).
constexpr float NoPreviousDay = -1e10f;

// The first and last rounded time of the opening window, 09:15:00 to
// 09:19:59. Fixed: it follows no parameter.
constexpr int32_t kOpeningWindowStart = 91500;
constexpr uint32_t kOpeningWindowSpan = 499;

// Whether a float lies where a cut toward zero fits int32_t: strictly
// inside (-2^31 - 1, 2^31). False for NaN and infinities.
inline bool FitsInt32(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

// Cuts v toward zero to int32_t (2.9 gives 2, -2.9 gives -2). NaN,
// infinities and values whose cut lies outside int32_t give INT32_MIN.
// Defined for every v; never traps and never casts out of range.
inline int32_t TruncateToInt32(float v) {
  // Out-of-range values are replaced by a value that converts to INT32_MIN,
  // so the conversion is always defined and the code stays branch-free.
  return static_cast<int32_t>(FitsInt32(v) ? v : -2147483648.0f);
}

// Rounds v to the nearest integer, halves away from zero: adds 0.5f (-0.5f
// below zero) in single precision, then cuts toward zero. NaN, and results
// outside int32_t, give INT32_MIN. Defined for every v; never traps.
inline int32_t RoundHalfAway(float v) {
  // One addition whose operand is chosen (v - 0.5f is v + -0.5f exactly):
  // no arithmetic under a condition, so loops over bars vectorise.
  const float shifted = v + (v < 0.0f ? -0.5f : 0.5f);
  return TruncateToInt32(shifted);
}

// Whether a rounded time lies in the opening window 91500 to 91999. The
// subtraction is unsigned, so INT32_MIN (a NaN time) cannot overflow.
inline bool InOpeningWindow(int32_t roundedTime) {
  return static_cast<uint32_t>(roundedTime) - static_cast<uint32_t>(kOpeningWindowStart) <=
         kOpeningWindowSpan;
}

// InOpeningWindow(RoundHalfAway(timeOfDay)) for every float, from two
// comparisons and no rounding: near 91500 a float's step is 1/128, so the
// added 0.5 is exact and the rounded time lies in 91500 to 91999 exactly
// when the time lies in [kOpeningTimeFrom, kOpeningTimeTo). False for NaN.
constexpr float kOpeningTimeFrom = 91499.5f;
constexpr float kOpeningTimeTo = 91999.5f;
inline bool TimeInOpeningWindow(float timeOfDay) {
  return (timeOfDay >= kOpeningTimeFrom) & (timeOfDay < kOpeningTimeTo);
}

// The bits of f, and the float of bits b, copied unchanged. The engine's one
// bit cast: its code includes nothing outside engine/, so the tests and
// tools have theirs in tests/support/float_bits.h.
inline uint32_t FloatBits(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}
inline float FloatFromBits(uint32_t b) {
  float f;
  memcpy(&f, &b, sizeof f);
  return f;
}

// The float after and before a finite f (-0 counts as +0). Not for NaN or
// infinities.
inline float NextFloatUp(float f) {
  const uint32_t b = FloatBits(f);
  if ((b & 0x7FFFFFFFu) == 0) return FloatFromBits(1);  // +-0: the least positive float
  return FloatFromBits((b >> 31) != 0 ? b - 1 : b + 1);
}

inline float NextFloatDown(float f) {
  const uint32_t b = FloatBits(f);
  if ((b & 0x7FFFFFFFu) == 0) return FloatFromBits(0x80000001u);  // the greatest negative
  return FloatFromBits((b >> 31) != 0 ? b + 1 : b - 1);
}

// RoundHalfAway(v) >= from && RoundHalfAway(v) < to for every float v, as
// two float compares and no rounding, so that a loop over bars keeps fewer
// values in its registers: ((v >= lo) & (v < hi)) != inverted. The
// rounding is monotone over the floats up to 2147483520 (the last whose
// shifted value fits) and INT32_MIN above it and for NaN, so each bound
// K above INT32_MIN holds from the least float whose rounding reaches K up
// to 2147483520, and a bound of INT32_MIN holds for every float.
struct RoundedWindow {
  float lo = 0.0f;
  float hi = 0.0f;
  bool inverted = false;
};

inline bool InRoundedWindow(const RoundedWindow& w, float v) {
  return ((v >= w.lo) & (v < w.hi)) != w.inverted;
}

// The least float whose RoundHalfAway is k or more. REQUIRES: INT32_MIN < k
// <= 2147483520.
inline float LeastRoundingTo(int32_t k) {
  // k - 0.5 is the bound when it is a float; elsewhere the nearest float
  // lies within a step or two, and the walks below settle it exactly.
  float x = static_cast<float>(static_cast<double>(k) - 0.5);
  while (RoundHalfAway(x) < k) x = NextFloatUp(x);
  while (RoundHalfAway(NextFloatDown(x)) >= k) x = NextFloatDown(x);
  return x;
}

// The window from from (inclusive) to to (exclusive) in rounded times.
inline RoundedWindow RoundedWindowOf(int32_t from, int32_t to) {
  constexpr int32_t kTop = 2147483520;      // the rounding of the last float that fits
  constexpr float kBeyond = 2147483648.0f;  // the first float that does not
  RoundedWindow never;                      // ((v >= inf) & (v < -inf)) holds for no float
  never.lo = __builtin_inff();
  never.hi = -__builtin_inff();
  if (to == INT32_MIN) return never;  // nothing rounds below INT32_MIN
  if (from == INT32_MIN) {
    // Every float but those at or over to: NaN and the floats beyond the
    // last that fits round to INT32_MIN.
    RoundedWindow w = never;
    w.inverted = true;
    if (to <= kTop) {
      w.lo = LeastRoundingTo(to);
      w.hi = kBeyond;
    }
    return w;
  }
  if (from > kTop) return never;
  RoundedWindow w;
  w.lo = LeastRoundingTo(from);
  w.hi = to <= kTop ? LeastRoundingTo(to) : kBeyond;
  return w;
}

// The float with x's magnitude and s's sign bit.
inline float CopySign(float x, float s) {
  return FloatFromBits((FloatBits(x) & 0x7FFFFFFFu) | (FloatBits(s) & 0x80000000u));
}

// c ? a : b, bit for bit, from bit operations: with no branch to duplicate
// code into, the arithmetic around a selection stays unconditional, and
// loops over bars vectorise (-ftrapping-math forbids executing a branch's
// arithmetic unconditionally, so a ternary can keep a loop scalar).
inline float Select(bool c, float a, float b) {
  const uint32_t mask = 0u - static_cast<uint32_t>(c);
  return FloatFromBits((FloatBits(a) & mask) | (FloatBits(b) & ~mask));
}

// |x| below 2^23: the range in which a float can have a fraction.
inline bool HasFraction(float x) { return (x > -8388608.0f) & (x < 8388608.0f); }

// The same value as the C library's roundf for every float (halves away
// from zero, the sign of zero kept, NaN and infinities unchanged), computed
// inline with defined conversions so that every build agrees bit for bit.
// Branch-free, so that loops over bars vectorise: the steps work on x when
// it can have a fraction and on 0 otherwise, and x itself is returned then.
inline float RoundFloat(float x) {
  const bool fraction = HasFraction(x);  // else whole, or NaN or infinite
  const float in = Select(fraction, x, 0.0f);
  const float cut = static_cast<float>(static_cast<int32_t>(in));  // toward zero
  const float rest = in - cut;  // exact: both lie within one binade of x
  // At most one of the two steps applies; adding 0 to the cut (never -0)
  // changes nothing.
  const float t = cut + Select(rest >= 0.5f, 1.0f, 0.0f) + Select(rest <= -0.5f, -1.0f, 0.0f);
  return Select(fraction, CopySign(t, x), x);  // x's sign, zero included
}

// The same value as floor((double)x) stored back as float, for every float:
// toward negative infinity, the sign of zero kept, NaN and infinities
// unchanged. Exact: the floor of a float is always a float. Branch-free as
// RoundFloat.
inline float FloorFloat(float x) {
  const bool fraction = HasFraction(x);
  const float in = Select(fraction, x, 0.0f);
  const float cut = static_cast<float>(static_cast<int32_t>(in));
  const float t = cut + Select(cut > in, -1.0f, 0.0f);
  return Select(fraction, CopySign(t, x), x);
}

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_BAR_MATH_H_
