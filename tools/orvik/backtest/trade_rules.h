// The trades a series' signals give under the backtest's rules: one trade
// at a time, entered at the signal bar's close or the next bar's open, out
// at the stop, the target or the end of the day, never overnight. The
// inputs are the values the library returned for the bars; the results
// are computed in double from those single-precision values.
#ifndef ORVIK_TOOLS_ORVIK_BACKTEST_TRADE_RULES_H_
#define ORVIK_TOOLS_ORVIK_BACKTEST_TRADE_RULES_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

enum class TradeSide { kBoth, kLong, kShort };
enum class FillPrice { kClose, kNextOpen };

// The rules, each an option of the command; the defaults are the
// command's defaults.
struct TradeRules {
  int32_t fromDate = 0;  // YYYYMMDD, first day of candidates; 0: the first day
  int32_t toDate = 0;    // YYYYMMDD, last day of candidates; 0: the last day
  TradeSide side = TradeSide::kBoth;
  int64_t perDay = 1;  // at most this many trades per day (at least 1)
  FillPrice fill = FillPrice::kClose;
  int target = 0;             // 0: none, 1-3: R1-R3 for a buy, S1-S3 for a sell
  int32_t exitTime = 240000;  // HHMMSS: the day ends at its last bar at or before it
  double slippage = 0.0;      // price units, against the trade on both fills
  double commission = 0.0;    // per share and side
};

// What the library returned for each bar of one series: the signal
// (1 buy, -1 sell), the stop-loss distance, the quantity and the six
// levels. Every vector holds one value per bar; levels[0..2] are R1-R3,
// levels[3..5] S1-S3.
struct SeriesValues {
  std::vector<float> signal, stopLoss, quantity;
  std::vector<float> levels[6];
};

enum class ExitReason { kStop, kTarget, kClose };
const char* ExitReasonName(ExitReason r);  // "stop", "target", "close"

struct Trade {
  bool buy = true;
  int32_t date = 0;       // YYYYMMDD
  int32_t entryTime = 0;  // HHMMSS of the entry bar
  int32_t exitTime = 0;   // HHMMSS of the exit bar
  size_t signalBar = 0;   // index of the signal bar
  double entry = 0.0;     // the fill, slippage included
  double stop = 0.0;      // from the fill before slippage
  double target = 0.0;    // NaN without a target
  double quantity = 0.0;
  double distance = 0.0;  // the stop-loss distance d
  double exit = 0.0;      // the fill, slippage included
  ExitReason reason = ExitReason::kClose;
  double pnl = 0.0;  // direction x (exit - entry) x q - 2 x commission x q
  double r = 0.0;    // pnl / (d x q)
};

// How many candidates were left out because their quantity was not above
// 0 or their entry, stop-loss distance or quantity was NaN (or the
// distance not above 0, which gives no risk to measure R by).
struct SkippedCandidates {
  size_t count = 0;
};

// The trades of one series in entry order. REQUIRES: every vector of
// values has bars.size() values, and bars are in time order (as the reader
// gives them). Bad values never throw: they make a candidate skipped
// (counted in *skipped) or a price test false.
std::vector<Trade> SimulateTrades(const BarFile& bars, const SeriesValues& values,
                                  const TradeRules& rules, SkippedCandidates* skipped);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_BACKTEST_TRADE_RULES_H_
