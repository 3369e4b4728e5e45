// The per-bar classification: three exclusive volume tiers, the breakouts
// of the previous day's range, and the buy, sell and scanner signals.
#ifndef ORVIK_ENGINE_CLASSIFICATION_H_
#define ORVIK_ENGINE_CLASSIFICATION_H_

#include <stdint.h>

#include "engine/engine.h"
#include "engine/working_arrays.h"

namespace orvik {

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

// Classifies bar i. Thresholds are the single-precision product of a factor
// and volumeBaseline, compared strictly; every comparison with a NaN is
// false. A bar over the yellow threshold is still not yellow when bar i - 1
// was over its own threshold and bar i's volume is lower (the look-back
// crosses days). On the first day (NoPreviousDay) there is no breakout.
// REQUIRES: 0 <= i < series.barCount; the working arrays are filled.
BarFlags ClassifyBar(const BarSeries& series,
                     const EngineParameters& parameters,
                     const WorkingArrays& arrays, int32_t i) noexcept;

// The per-bar pass for modes 0 to 13: classifies every bar in index order
// and writes output[i] as the mode selects. REQUIRES: mode in 0..13, the
// working arrays filled, output barCount values long.
void WriteClassifiedOutputs(const BarSeries& series,
                            const EngineParameters& parameters,
                            const WorkingArrays& arrays, OutputMode mode,
                            float* output) noexcept;

// The colour numbers of the tiers (0x00BBGGRR as the host reads them).
constexpr float kYellowColor = 10344945.0f;  // 0x9DD9F1
constexpr float kBlueColor = 7457838.0f;     // 0x71CC2E
constexpr float kOrangeColor = 15885656.0f;  // 0xF26558
constexpr float kNoTierColor = 11119017.0f;  // 0xA9A9A9

}  // namespace orvik

#endif  // ORVIK_ENGINE_CLASSIFICATION_H_
