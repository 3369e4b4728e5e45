// The engine parameters behind a run of the library, for `orvik explain`,
// which runs the engine's own stages beside the library.
#ifndef ORVIK_TOOLS_ORVIK_EXPLAIN_PARAMETERS_H_
#define ORVIK_TOOLS_ORVIK_EXPLAIN_PARAMETERS_H_

#include "engine/engine.h"
#include "tools/orvik/function_catalog.h"

namespace orvik::cli {

// The engine parameters a chart (scanner == false) or scanner function
// receives for these --arg values, decoded as the plug-in decodes its
// Number arguments: volumePeriod and peakWindow cut toward zero and raised
// to at least 1, the times cut toward zero, openingOnly on for any value but
// 0 (NaN included). The scanner variant turns openingOnly and anchorBaseline
// on. riskAmount is left at its default: no tier or signal reads it.
EngineParameters ExplainParameters(const ArgumentValues& arguments, bool scanner);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_EXPLAIN_PARAMETERS_H_
