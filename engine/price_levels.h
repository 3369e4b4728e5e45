// The price levels of output modes 14 to 23, from each bar's own high and
// low: the zero line, stop-loss distance, quantity, midpoint, R1-R3, S1-S3.
#ifndef ORVIK_ENGINE_PRICE_LEVELS_H_
#define ORVIK_ENGINE_PRICE_LEVELS_H_

#include "engine/bar_math.h"
#include "engine/engine.h"
#include "engine/simd_path.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

// a with its quiet bit set: the NaN an x86 operation passes on for a NaN
// operand a. Meant for NaN a only.
inline float Quieted(float a) {
  return FloatFromBits(FloatBits(a) | 0x00400000u);  // the quiet bit
}

// a + b and a - b, and when both are NaN, a's NaN quieted: what the
// operation gives with a as its first operand on x86. Written out because
// which NaN a plain a + b passes on depends on the operand order the
// compiler picks, which differs between compilers and optimisation levels
// (l - 3 * r may become (-3 * r) + l). Every price level that combines two
// values which can both be NaN goes through these.
inline float AddFirstNaNWins(float a, float b) { return Select(a != a, Quieted(a), a + b); }
inline float SubtractFirstNaNWins(float a, float b) { return Select(a != a, Quieted(a), a - b); }

// high - low, raised to 0.01 when 0.01 is greater (so a NaN stays NaN).
inline float BarRange(float high, float low) {
  const float difference = SubtractFirstNaNWins(high, low);
  return Select(0.01f > difference, 0.01f, difference);
}

// Whole tenths of the range, rounded half away from zero, at least 0.1.
inline float StopLossDistance(float barRange) {
  const float tenths = RoundFloat(barRange * 10.0f) / 10.0f;
  return Select(0.1f > tenths, 0.1f, tenths);
}

// floor(riskAmount / barRange), the quotient in single precision.
inline float PositionQuantity(float riskAmount, float barRange) {
  return FloorFloat(riskAmount / barRange);
}

// floor((low + high) * 0.5), in single precision up to the floor.
inline float MidpointFloor(float high, float low) {
  return FloorFloat(AddFirstNaNWins(low, high) * 0.5f);
}

// Writes output[0..barCount-1] for a mode from kZero to kS3 from high, low
// and riskAmount alone. REQUIRES: high, low and output hold barCount values
// and mode lies in kZero..kS3. Any other mode writes nothing.
void WritePriceLevels(const BarSeries& series, float riskAmount, OutputMode mode,
                      float* output) noexcept;

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_PRICE_LEVELS_H_
