// `orvik backtest --sweep`: the total summary of the trades for every
// combination of up to two arguments' values, over bars read once.
#ifndef ORVIK_TOOLS_ORVIK_BACKTEST_SWEEP_H_
#define ORVIK_TOOLS_ORVIK_BACKTEST_SWEEP_H_

#include <ostream>
#include <string>
#include <vector>

#include "tools/orvik/backtest/trade_rules.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/output/output_format.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// One swept argument: its index in kOptionalArguments and the values the
// library is given, FROM, FROM + STEP, ... up to TO.
struct SweepAxis {
  size_t argument = 0;
  std::vector<float> values;
};

// Reads "NAME=FROM:TO:STEP" (numbers; STEP above 0, FROM at most TO; at
// most 10000 values). A bad form or an unknown name throws UsageError.
SweepAxis ParseSweep(const std::string& text);

// Reads every file once (on `jobs` threads), then computes every
// combination of the axes' values (the other arguments as given) for every
// series on `jobs` threads, and writes one row per combination, sorted by
// total P&L, highest first, in format on out; a one-line best on err.
// Returns 1 when a file failed, else 0.
int RunSweep(const PluginSession& session, const std::vector<const FunctionEntry*>& rows,
             const std::vector<std::string>& files, size_t failedBefore,
             const std::vector<SweepAxis>& axes, const ArgumentValues& arguments,
             const ReadOptions& read, const TradeRules& rules, int jobs, OutputFormat format,
             std::ostream& out, std::ostream& err);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_BACKTEST_SWEEP_H_
