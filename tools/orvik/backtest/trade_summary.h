// The figures a trader judges a set of trades by: count, wins, P&L, R,
// profit factor, drawdown, runs of losses, time held and SQN.
#ifndef ORVIK_TOOLS_ORVIK_BACKTEST_TRADE_SUMMARY_H_
#define ORVIK_TOOLS_ORVIK_BACKTEST_TRADE_SUMMARY_H_

#include <math.h>
#include <stddef.h>

#include <string>
#include <vector>

#include "tools/orvik/backtest/trade_rules.h"
#include "tools/orvik/output/record_output.h"

namespace orvik::cli {

struct TradeSummary {
  size_t trades = 0;
  size_t wins = 0;       // P&L above 0
  double winRate = NAN;  // wins / trades; NaN without trades
  double totalPnl = 0.0;
  double averageR = NAN;
  double expectancy = NAN;  // mean P&L per trade
  // Sum of the wins over the size of the sum of the losses; inf when
  // nothing was lost, NaN when nothing was won or lost either.
  double profitFactor = NAN;
  double maxDrawdown = 0.0;     // of the cumulative P&L in exit order, from 0, peak to trough
  double bestTrade = NAN;       // the largest P&L
  double largestLoss = NAN;     // the smallest P&L when below 0, else 0
  size_t longestLosingRun = 0;  // in exit order; a loss is a P&L not above 0
  double averageMinutes = NAN;  // from the entry bar to the exit bar
  double sqn = NAN;             // sqrt(trades) x mean R / sample deviation of R; NaN below 2 trades
};

// The summary of trades, which may be of several series; they are taken in
// exit order (date, exit time, then the order given) for the drawdown and
// the runs.
TradeSummary Summarize(const std::vector<const Trade*>& trades);

// The summary's numeric columns, trades to sqn, added to t (right-aligned,
// keys such as total_pnl and profit_factor), and a summary's cells for
// them in the same order.
void AddSummaryColumns(RecordOutput* t);
std::vector<std::string> SummaryCells(const TradeSummary& s);

// A double as the runner prints numbers: the shortest text that reads back
// to the same double, whole numbers written out in full below 1e15; nan,
// inf and -inf as such, and no "-0".
std::string FormatDouble(double v);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_BACKTEST_TRADE_SUMMARY_H_
