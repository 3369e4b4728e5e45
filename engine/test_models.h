// Slow, literal reference models of the engine's steps, for tests only.
// Each follows the steps one by one with plain containers (a std::deque
// for the rolling maximum, a scan and a fill per day for the previous-day
// range, one struct of flags per bar for the classification) so that the
// fast code in engine/ can be compared with it bit for bit on random
// series. Also: the draws of the tests' random series.
#ifndef ORVIK_ENGINE_TEST_MODELS_H_
#define ORVIK_ENGINE_TEST_MODELS_H_

#include <stdint.h>

#include <vector>

#include "engine/engine.h"
#include "tests/support/bars.h"
#include "tests/support/split_mix64.h"

namespace orvik::model {

// Add 0.5 (-0.5 below zero) in single precision, cut toward zero; NaN and
// results outside int32_t give INT32_MIN. Checked in double, not through
// the engine's helper.
int32_t RoundKey(float v);

// 91500 <= t <= 91999.
bool InOpeningWindow(int32_t roundedTime);

// The rolling mean of volume: one double sum carried from bar to bar (add
// the new bar, subtract the one leaving), divided by min(i + 1, P) in
// double, rounded to float, raised to 1.0 when 1.0 is greater.
std::vector<float> RollingMean(const std::vector<float>& volume, int32_t volumePeriod);

// volumeBaseline from averageVolume: a copy, or the day-anchored level.
std::vector<float> Baseline(const std::vector<float>& averageVolume,
                            const std::vector<float>& timeOfDay, const std::vector<float>& dayKey,
                            bool anchor);

// The four steps with a std::deque of indices: expire, dominate (>=),
// append, write the front's value.
std::vector<float> RollingMax(const std::vector<float>& values, int32_t window);

// Scan each day, then fill its bars with the carried range, then carry.
void PreviousDay(const std::vector<float>& high, const std::vector<float>& low,
                 const std::vector<float>& dayKey, std::vector<float>* prevHigh,
                 std::vector<float>* prevLow);

struct Flags {
  bool yellow = false, blue = false, orange = false;
  bool aboveDayHigh = false, belowDayLow = false, ptBlue = false;
  bool signalsAllowed = false;
  bool buy = false, sell = false, scanBuy = false, scanSell = false;
};

// Everything one run computes: the five working arrays and every bar's flags.
struct Run {
  std::vector<float> averageVolume, volumeBaseline, volumePeak, prevDayHigh, prevDayLow;
  std::vector<Flags> flags;
};

Run RunModel(const test::Bars& bars, const EngineParameters& parameters);

// The value mode writes for bar i (price levels through the C library's
// roundf and floor). False when the mode writes nothing.
bool ModeValue(const Run& run, const test::Bars& bars, const EngineParameters& parameters,
               OutputMode mode, int32_t i, float* value);

// The draws of the engine's tests from the one seeded generator,
// SplitMix64: the same seed gives the same values on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed) : gen_(seed) {}
  uint32_t Bits() { return static_cast<uint32_t>(gen_.Next() >> 32); }
  // 0 to n - 1; n > 0.
  uint32_t Below(uint32_t n) { return gen_.Below(n); }
  bool Percent(uint32_t p) { return gen_.Percent(p); }
  // lo + a uniform fraction of (hi - lo), in float.
  float Uniform(float lo, float hi);
  template <typename T>
  T Pick(const std::vector<T>& from) {
    return from[Below(static_cast<uint32_t>(from.size()))];
  }

 private:
  test::SplitMix64 gen_;
};

}  // namespace orvik::model

#endif  // ORVIK_ENGINE_TEST_MODELS_H_
