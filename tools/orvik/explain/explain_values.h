// The engine's intermediate values behind one bar, for `orvik explain`:
// the rolling mean, the baseline (with the bar that took its anchor), the
// rolling peak and the previous day's range. They come from the engine's
// own stages, linked into the runner, over the whole series, so that they
// are the values a run of the library works with; nothing here restates
// how they are formed.
#ifndef ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_VALUES_H_
#define ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_VALUES_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "engine/classification.h"
#include "engine/engine.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// The working values of bar `at` under one set of parameters.
struct EngineValues {
  float averageVolume = 0;
  float volumeBaseline = 0;
  float volumePeak = 0;
  float prevDayHigh = 0;
  float prevDayLow = 0;
  float previousBaseline = 0;  // bar at - 1's baseline (bar 0's own for bar 0)
  // With anchorBaseline: the bar that took the anchor in force at `at`, or
  // -1 before the series' first anchor. Without it: -1.
  int64_t anchorBar = -1;
  // The engine's own classification of the bar from these values
  // (ClassifyBar), against which the explained rules are checked.
  BarFlags flags;
};

// Runs the engine's stages over the whole of bars: RollingMeanVolume,
// FillVolumeBaseline (the anchored fill one bar at a time, to see which bar
// takes the anchor), RollingWindowMax and PreviousDayRange, classifies bar
// at with ClassifyBar, and returns its values. REQUIRES: at < bars.size(). Cost: linear in the
// bars, five float arrays of them.
EngineValues ComputeEngineValues(const BarFile& bars, const EngineParameters& parameters,
                                 size_t at);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_VALUES_H_
