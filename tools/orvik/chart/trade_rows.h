// The trade rows that `orvik backtest --format csv` prints, read back for
// the chart page's --trades.
#ifndef ORVIK_TOOLS_ORVIK_CHART_TRADE_ROWS_H_
#define ORVIK_TOOLS_ORVIK_CHART_TRADE_ROWS_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvik::cli {

// One row, its numbers kept as the texts the backtest wrote.
// The prices, quantity, reason and results of a trade as the backtest
// wrote them; the page shows them as they stand.
struct TradeTexts {
  std::string entry, stop, target, quantity, exit, reason, pnl, r;  // target may be empty
};

struct BacktestRow {
  int64_t line = 0;  // 1-based, in the file read
  bool buy = true;
  int32_t date = 0;       // YYYYMMDD
  int32_t entryTime = 0;  // HHMMSS
  int32_t exitTime = 0;
  TradeTexts texts;
};

// Reads text, the CSV of backtest trade rows with its header line (the
// columns file, symbol, side, date, entry_time, entry, stop, target,
// quantity, exit_time, exit, reason, pnl, r in any order; others are
// ignored), and returns the rows whose symbol is `symbol`, in file order.
// Every row is checked, also those of other symbols. Throws CommandError
// naming `path` (and the line) for a missing column, a row of the wrong
// field count, a side other than BUY or SELL, a bad date, time or number,
// and when no row is of `symbol`.
std::vector<BacktestRow> ReadTradeRows(const std::string& path, std::string_view text,
                                       const std::string& symbol);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_TRADE_ROWS_H_
