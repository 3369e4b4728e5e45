// What a backtest reports from its series: the rules its options give, the
// trades in entry order, the summary rows (each series, each side, the
// total) and its notes. The runner prints them; the Python module returns
// them as DataFrames, from the series of one process or of many.
#ifndef ORVIK_TOOLS_ORVIK_BACKTEST_REPORT_H_
#define ORVIK_TOOLS_ORVIK_BACKTEST_REPORT_H_

#include <string>
#include <vector>

#include "tools/orvik/backtest/trade_rules.h"
#include "tools/orvik/backtest/trade_summary.h"
#include "tools/orvik/backtest_series.h"
#include "tools/orvik/commands.h"

namespace orvik::cli {

// The rules of options' --from, --to, --side, --per-day, --fill, --target,
// --exit-time, --slippage and --commission; also checks --signals. Throws
// UsageError whose message starts with the option and the value it refuses
// (--side "up" is not long, short or both), or names both dates when --from
// is after --to.
TradeRules ParseTradeRules(const BacktestOptions& options);

// The file as the trades and the summary name it: with forward slashes, so
// that the Linux and the Windows runner write the same bytes.
std::string TradeFileName(const std::string& path);

struct TradeRow {
  const SeriesResult* series;
  const Trade* trade;
};

// The trades of the series that did not fail, in entry order: date, entry
// time, then path and symbol; a series' own order between equals. The rows
// point into results, which must outlive them.
std::vector<TradeRow> TradesInEntryOrder(const std::vector<SeriesResult>& results);

struct SummaryRow {
  const char* group;   // "series", "side" or "total"
  std::string file;    // TradeFileName of the series; empty for a side and the total
  std::string symbol;  // empty for a side and the total
  const char* side;    // "both", "BUY" or "SELL"
  TradeSummary summary;
};

// One row per series that did not fail, in the order of results, then the
// buys, the sells and the total of trades (TradesInEntryOrder of results).
std::vector<SummaryRow> SummaryRows(const std::vector<SeriesResult>& results,
                                    const std::vector<TradeRow>& trades);

// The notes of the series, in their order: the reader's, each after
// "PATH (SYMBOL): ", and one per series that skipped signals. Not escaped
// for a terminal.
std::vector<std::string> SeriesNotes(const std::vector<SeriesResult>& results);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_BACKTEST_REPORT_H_
