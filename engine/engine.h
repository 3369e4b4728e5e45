// The engine's entry: one pass over one bar series that writes one value
// per bar for one output mode. Knows nothing of the host.
#ifndef ORVIK_ENGINE_ENGINE_H_
#define ORVIK_ENGINE_ENGINE_H_

#include <stdint.h>

namespace orvik {

// The input of one run: seven caller-owned arrays of barCount values each,
// index 0 the earliest bar. The engine only reads them.
struct BarSeries {
  const float* open = nullptr;
  const float* high = nullptr;
  const float* low = nullptr;
  const float* close = nullptr;
  const float* volume = nullptr;
  const float* timeOfDay = nullptr;  // HHMMSS as a number: 91500 is 09:15:00
  const float* dayKey = nullptr;     // equal for all bars of one trading day
  int32_t barCount = 0;              // bars; every array holds at least this many
};

// The tuning of one run. The engine tests no field beyond the lower bound
// of 1 on volumePeriod and peakWindow, which RunEngine applies once
// (WithWindowsOfOneOrMore); every stage after it relies on it.
struct EngineParameters {
  int32_t volumePeriod = 50;  // bars in the rolling mean volume
  float yellowFactor = 8.0f;  // multiples of the volume baseline
  float blueFactor = 5.0f;
  int32_t blueStartTime = 91500;  // HHMMSS, inclusive
  int32_t blueEndTime = 150000;   // HHMMSS, exclusive
  int32_t peakWindow = 3;         // bars in the rolling volume maximum
  float orangeFactor = 4.0f;
  float riskAmount = 1000.0f;  // money at risk per position (kQuantity)
  uint8_t openingOnly = 0;     // signals only at 09:15:00 to 09:19:59
  uint8_t anchorBaseline = 0;  // hold each day's baseline from its open
};

// The parameters with volumePeriod and peakWindow raised to 1 where they
// are below: a zero or negative window means one bar.
constexpr EngineParameters WithWindowsOfOneOrMore(EngineParameters p) {
  if (p.volumePeriod < 1) p.volumePeriod = 1;
  if (p.peakWindow < 1) p.peakWindow = 1;
  return p;
}

// Selects what a run writes for each bar, one constant per value below.
// 0 to 13 are the tiers, signals, colours and previous-day levels
// (classification.h); 14 to 23 the zero line, stop-loss, quantity, midpoint
// and the R1-R3 / S1-S3 levels (price_levels.h). Any other value writes
// nothing.
using OutputMode = int32_t;

constexpr OutputMode kTierCode = 0;
constexpr OutputMode kSignal = 1;
constexpr OutputMode kScanSignal = 2;
constexpr OutputMode kColor = 3;
constexpr OutputMode kBuy = 4;
constexpr OutputMode kSell = 5;
constexpr OutputMode kScanBuy = 6;
constexpr OutputMode kScanSell = 7;
constexpr OutputMode kYellow = 8;
constexpr OutputMode kBlue = 9;
constexpr OutputMode kOrange = 10;
constexpr OutputMode kPtBlue = 11;
constexpr OutputMode kPrevDayHigh = 12;
constexpr OutputMode kPrevDayLow = 13;
constexpr OutputMode kZero = 14;
constexpr OutputMode kStopLoss = 15;
constexpr OutputMode kQuantity = 16;
constexpr OutputMode kMid = 17;
constexpr OutputMode kR1 = 18;
constexpr OutputMode kR2 = 19;
constexpr OutputMode kR3 = 20;
constexpr OutputMode kS1 = 21;
constexpr OutputMode kS2 = 22;
constexpr OutputMode kS3 = 23;
constexpr OutputMode kLastMode = 23;

// Runs the engine once: builds the run's working arrays, then writes
// output[0] to output[barCount - 1], each exactly once and in index order,
// with the value that mode selects. Reads only its arguments; keeps nothing.
// REQUIRES: output, when present, holds at least series.barCount values.
// A missing input array, barCount below 1, a missing output or a mode
// outside 0 to 23: returns at once, writes nothing. When the run's storage
// cannot be obtained it also returns without writing.
// Cost: linear time in barCount whatever the windows, and one zero-filled
// allocation (WorkingStorageBytes) whose size does not grow with barCount
// beyond min(peakWindow, barCount) four-byte slots: about 41 KB with the
// default window, at 10 thousand bars as at 2^31 - 1.
void RunEngine(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
               float* output) noexcept;

// Sets values[0] to values[count - 1] to +0.0 with the stores of the SIMD
// path that runs take (simd_path.h), through no C library call: the host's
// result array before a run. Null values or count below 1: writes nothing.
void ClearValues(float* values, int32_t count) noexcept;

}  // namespace orvik

#endif  // ORVIK_ENGINE_ENGINE_H_
