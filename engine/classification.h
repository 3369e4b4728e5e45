// The per-bar classification: three exclusive volume tiers, the breakouts
// of the previous day's range, and the buy, sell and scanner signals.
#ifndef ORVIK_ENGINE_CLASSIFICATION_H_
#define ORVIK_ENGINE_CLASSIFICATION_H_

#include <stdint.h>

#include "engine/bar_math.h"
#include "engine/engine.h"
#include "engine/simd_path.h"
#include "engine/working_arrays.h"

#if defined(__GNUC__)
#define ORVIK_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ORVIK_ALWAYS_INLINE inline
#endif

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

// The classification of one bar. Recomputed for every bar; nothing of it
// carries to the next bar.
struct BarFlags {
  bool yellow = false;        // strongest volume tier
  bool blue = false;          // second tier, inside the blue time window only
  bool orange = false;        // third tier, a bar at its rolling volume peak
  bool aboveDayHigh = false;  // close above the previous day's high
  bool belowDayLow = false;   // close below the previous day's low
  bool ptBlue = false;        // yellow and closed outside the previous range
  bool signalsAllowed = false;
  bool buy = false;
  bool sell = false;
  bool scanBuy = false;
  bool scanSell = false;
};

// What the classification of one bar reads: the bar's own inputs and
// working values, and for the look-back bar i - 1's volume and baseline
// (ignored when lookBack is false, as for bar 0). Gathered by InputsAt.
struct BarInputs {
  float open, close, volume, timeOfDay;
  float baseline, peak, prevDayHigh, prevDayLow;
  bool lookBack;
  float previousVolume, previousBaseline;
};

// The arrays the classification reads, element k of each belonging to the
// same bar: the series' own (offset as the caller needs) and the working
// arrays' baseline and previous-day levels.
struct BarColumns {
  const float* open = nullptr;
  const float* close = nullptr;
  const float* volume = nullptr;
  const float* timeOfDay = nullptr;
  const float* baseline = nullptr;
  const float* prevDayHigh = nullptr;
  const float* prevDayLow = nullptr;
};

// Element k's inputs with its peak, looking back to element k - 1 (with
// lookBack false, as for bar 0, element k's own values stand in). The one
// place a BarInputs is filled.
ORVIK_ALWAYS_INLINE BarInputs InputsAt(const BarColumns& c, int32_t k, float peak, bool lookBack) {
  const int32_t before = lookBack ? k - 1 : k;
  BarInputs b;
  b.open = c.open[k];
  b.close = c.close[k];
  b.volume = c.volume[k];
  b.timeOfDay = c.timeOfDay[k];
  b.baseline = c.baseline[k];
  b.peak = peak;
  b.prevDayHigh = c.prevDayHigh[k];
  b.prevDayLow = c.prevDayLow[k];
  b.lookBack = lookBack;
  b.previousVolume = c.volume[before];
  b.previousBaseline = c.baseline[before];
  return b;
}

// The rules of one bar, written once: bar 0 and every other bar of the pass
// come here. Thresholds are the single-precision product of a factor and
// volumeBaseline, compared strictly; every comparison with a NaN is false.
// A bar over the yellow threshold is still not yellow when bar i - 1 was
// over its own threshold and bar i's volume is lower (the look-back crosses
// days). On the first day (NoPreviousDay) there is no breakout.
// Written with & and | on plain values and no early exit, and always
// inlined, so that the pass over bars vectorises (four bars per instruction
// on SSE2) with the flags in registers. blueWindow is
// RoundedWindowOf(p.blueStartTime, p.blueEndTime): the blue window's test
// on the rounded time, without the rounding.
ORVIK_ALWAYS_INLINE BarFlags ClassifyKernel(const EngineParameters& p,
                                            const RoundedWindow& blueWindow, const BarInputs& b) {
  BarFlags f;
  const float v = b.volume;
  const bool previousOver = b.lookBack & (b.previousVolume > p.yellowFactor * b.previousBaseline);
  const bool decliningFollowOn = previousOver & (v < b.previousVolume);
  f.yellow = (v > p.yellowFactor * b.baseline) & !decliningFollowOn;
  f.blue = (v > p.blueFactor * b.baseline) & InRoundedWindow(blueWindow, b.timeOfDay) & !f.yellow;
  f.orange = (v == b.peak) & (v > p.orangeFactor * b.baseline) & !f.yellow & !f.blue;
  const bool hasPrevious = !((b.prevDayHigh == NoPreviousDay) | (b.prevDayLow == NoPreviousDay));
  f.aboveDayHigh = hasPrevious & (b.close > b.prevDayHigh);
  f.belowDayLow = hasPrevious & (b.prevDayLow > b.close);
  f.ptBlue = f.yellow & (f.aboveDayHigh | f.belowDayLow);
  // The opening window from the time itself: the same test as on the
  // rounded time t (see TimeInOpeningWindow), without a second rounding.
  f.signalsAllowed = (p.openingOnly == 0) | TimeInOpeningWindow(b.timeOfDay);
  f.buy = f.signalsAllowed & f.yellow & f.aboveDayHigh & (b.close > b.open);
  f.sell = f.signalsAllowed & f.yellow & f.belowDayLow & (b.open > b.close);
  f.scanBuy = f.signalsAllowed & f.ptBlue & f.aboveDayHigh;
  f.scanSell = f.signalsAllowed & f.ptBlue & f.belowDayLow;
  return f;
}

// ClassifyKernel for bar i of whole-series working arrays (each barCount
// long), bar 0 without look-back.
// REQUIRES: 0 <= i < series.barCount; the working arrays are filled.
BarFlags ClassifyBar(const BarSeries& series, const EngineParameters& parameters,
                     const WorkingArrays& arrays, int32_t i) noexcept;

// Whether a mode's value depends on the orange tier, and so on volumePeak:
// the tier codes, the colour numbers and the orange flag (modes 0, 3 and
// 10). The signals and the yellow, blue and ptBlue flags do not.
constexpr bool ModeReadsOrange(OutputMode mode) {
  return mode == kTierCode || mode == kColor || mode == kOrange;
}

// Whether a mode's value depends on the previous day's range (the
// breakouts): the signals and the ptBlue flag (modes 1, 2, 4 to 7 and 11).
// The tiers, the colour numbers and the yellow, blue and orange flags do
// not.
constexpr bool ModeReadsPreviousDay(OutputMode mode) {
  return mode == kSignal || mode == kScanSignal || (mode >= kBuy && mode <= kScanSell) ||
         mode == kPtBlue;
}

// Whether a mode's value depends on signalsAllowed: the signal modes (1, 2
// and 4 to 7), whose value with openingOnly is that of a bar without flags
// outside the opening window. No tier or flag does.
constexpr bool ModeReadsSignalsAllowed(OutputMode mode) {
  return mode == kSignal || mode == kScanSignal || (mode >= kBuy && mode <= kScanSell);
}

// Where the pass takes each bar's rolling volume peak from.
enum class PeakSource {
  kArray,      // volumePeak
  kOfThree,    // the largest of the bar's volume and the two before it
  kOwnVolume,  // the bar's own volume: the orange test's peak condition
               // holds for every volume but NaN
};

// The per-bar pass for modes 0 to 11 over bars begin to end - 1: classifies
// each bar in index order and writes output[i] as the mode selects (the
// modes whose value needs the yellow tier classify only the groups of
// sixteen bars that hold a bar over its yellow threshold, and give the
// others the value of a bar without flags, the same bits). The
// working arrays hold the bars from begin on (arrays.volumeBaseline[k] is
// bar begin + k's) and, when begin > 0, arrays.volumeBaseline[-1] holds bar
// begin - 1's baseline for the look-back. averageVolume is not read, and
// the peak matters only to the modes that ModeReadsOrange names.
// kOfThree folds each bar's peak in the pass itself from its own volume and
// the two before it (from bar 0 near the start), which is the rolling
// maximum of a three-bar window when none of those volumes is NaN.
// kOwnVolume gives the values of a one-bar window; for a longer window the
// caller then takes the orange tier back from the bars that are not at
// their window's peak (see OrangeValuesOf).
// REQUIRES: mode in 0..11, the working arrays filled for the bars (with
// kArray, volumePeak too), output at least end values long; with kOfThree,
// no NaN volume from bar begin - 2 (or 0) to end - 1. Any other mode
// writes nothing.
void WriteClassifiedOutputs(const BarSeries& series, const EngineParameters& parameters,
                            const WorkingArrays& arrays, int32_t begin, int32_t end,
                            OutputMode mode, float* output,
                            PeakSource peak = PeakSource::kArray) noexcept;

// The same over the whole series, arrays barCount long.
inline void WriteClassifiedOutputs(const BarSeries& series, const EngineParameters& parameters,
                                   const WorkingArrays& arrays, OutputMode mode,
                                   float* output) noexcept {
  WriteClassifiedOutputs(series, parameters, arrays, 0, series.barCount, mode, output);
}

// The colour numbers of the tiers (0x00BBGGRR as the host reads them).
constexpr float kYellowColor = 10344945.0f;  // 0x9DD9F1
constexpr float kBlueColor = 7457838.0f;     // 0x71CC2E
constexpr float kOrangeColor = 15885656.0f;  // 0xF26558
constexpr float kNoTierColor = 11119017.0f;  // 0xA9A9A9

// What a mode that reads the orange tier writes for an orange bar, and
// what it writes for the same bar without the tier, from the pass's own
// map of flags to values. An orange bar is neither yellow nor blue, so the
// second is the no-tier value, and no other bar gets the first.
struct OrangeValues {
  float orange, without;
};
// REQUIRES: ModeReadsOrange(mode).
OrangeValues OrangeValuesOf(OutputMode mode) noexcept;

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_CLASSIFICATION_H_
