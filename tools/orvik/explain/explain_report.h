// The text of `orvik explain`: one bar's inputs, the engine's intermediate
// values, each rule's outcome, and whether the loaded library returned the
// tiers and signals so explained.
#ifndef ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_REPORT_H_
#define ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_REPORT_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tools/orvik/reader/bar_file.h"
#include "tools/orvik/explain/explain_rules.h"
#include "tools/orvik/explain/explain_values.h"

namespace orvik::cli {

// The bar's own lines: prices, the bar before, the previous day's range as
// the library returned it, the rolling peak and its window, the opening
// window test. REQUIRES: at < bars.size().
std::string DescribeBar(const BarFile& bars, size_t at, const EngineParameters& parameters,
                        const EngineValues& values, float libraryPrevDayHigh,
                        float libraryPrevDayLow);

// What one function returned at the bar, and what the rules give for it.
struct LibraryCheck {
  std::string function;
  float returned = 0;
  float explained = 0;
};

// Whether the returned and the explained value have the same bits.
bool Agrees(const LibraryCheck& check);

// One variant's section: its parameters, mean, baseline (with its anchor),
// thresholds, the rules, the tier and signal, and the library's values
// against the explained ones. Adds a "MISMATCH" line for each check whose
// values differ and for each rule whose outcome differs from the engine's
// own classification (values.flags). REQUIRES: at < bars.size().
std::string DescribeVariant(const std::string& title, const BarFile& bars, size_t at,
                            const EngineParameters& parameters, const EngineValues& values,
                            const BarVerdict& verdict, const std::vector<std::string>& ruleNames,
                            const std::vector<LibraryCheck>& checks);

// "2026-12-15 09:16:00".
std::string BarStamp(const BarFile& bars, size_t i);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_EXPLAIN_EXPLAIN_REPORT_H_
