// The rules that give one bar its tier and signals, each with the
// comparison that decided it in words, for `orvik explain`.
#ifndef ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_RULES_H_
#define ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_RULES_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/classification.h"
#include "engine/engine.h"
#include "tools/orvik/explain/explain_values.h"

namespace orvik::cli {

// What the rules read of the bar itself.
struct BarFacts {
  float open = 0, close = 0, volume = 0;
  bool lookBack = false;     // false for the series' first bar
  float previousVolume = 0;  // bar i - 1's volume, when lookBack
  float timeOfDay = 0;       // HHMMSS as the engine receives it
};

// One rule's outcome: "yellow", true, "volume 9000 is above the yellow
// threshold 800 (8 x 100), and ...".
struct RuleOutcome {
  std::string name;
  bool holds = false;
  std::string why;
};

// The outcome of every rule, in the order they are applied: yellow, blue,
// orange, the two breakouts, ptBlue, signals allowed, buy, sell, scanBuy,
// scanSell. Thresholds are the single-precision products the engine
// compares with; every comparison with a NaN is false.
struct BarVerdict {
  std::vector<RuleOutcome> rules;
  bool Holds(const std::string& name) const;  // false for an unknown name
  // The three thresholds and the previous bar's yellow threshold.
  float yellowThreshold = 0, blueThreshold = 0, orangeThreshold = 0;
  float previousYellowThreshold = 0;
};

// The names of the rules whose outcome differs from the engine's own
// classification of the bar (none when the words above and the engine
// agree).
std::vector<std::string> DisagreementsWithEngine(const BarVerdict& verdict, const BarFlags& flags);

BarVerdict ApplyRules(const EngineParameters& parameters, const BarFacts& bar,
                      const EngineValues& values);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_RULES_H_
