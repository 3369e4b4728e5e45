/*
 * Reduces a set of trades to one TradeSummary and turns that summary into table columns and cells.
 * Summarize sorts a copy of the pointers into exit order, gathers sums, losing run and drawdown in
 * one pass, then derives the means and ratios; the deviation of R takes a second pass because it
 * needs the mean first. AddSummaryColumns and SummaryCells are matched by position alone, so a
 * figure added to one belongs at the same place in the other.
 */
#include "tools/orvik/backtest/trade_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvik::cli {
namespace {

// Makes times subtractable: 95900 to 100000 is 4100 as plain numbers, but 35940 to 36000, one
// minute, in seconds.
int32_t Seconds(int32_t hhmmss) {
  return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

}  // namespace

TradeSummary Summarize(const std::vector<const Trade*>& trades) {
  TradeSummary s;
  s.trades = trades.size();
  if (trades.empty()) return s;
  std::vector<const Trade*> byExit = trades;
  std::stable_sort(byExit.begin(), byExit.end(), [](const Trade* a, const Trade* b) {
    return a->date != b->date ? a->date < b->date : a->exitTime < b->exitTime;
  });
  double won = 0.0, lost = 0.0, sumR = 0.0, sumMinutes = 0.0;
  double cumulative = 0.0, peak = 0.0;
  size_t run = 0;
  // The NaN default has to go first: std::max keeps a NaN first argument, since NaN compares
  // false.
  s.bestTrade = -INFINITY;
  s.largestLoss = 0.0;
  for (const Trade* t : byExit) {
    if (t->pnl > 0.0) {
      ++s.wins;
      won += t->pnl;
      run = 0;
    } else {
      lost += t->pnl;
      s.longestLosingRun = std::max(s.longestLosingRun, ++run);
    }
    s.totalPnl += t->pnl;
    sumR += t->r;
    sumMinutes += (Seconds(t->exitTime) - Seconds(t->entryTime)) / 60.0;
    s.bestTrade = std::max(s.bestTrade, t->pnl);
    s.largestLoss = std::min(s.largestLoss, t->pnl);
    cumulative += t->pnl;
    peak = std::max(peak, cumulative);
    // The peak starts at 0, so a loss on the first trade already counts. P&Ls of 50, -30, -40 and
    // 60 run to 50, 20, -20 and 40, a drawdown of 70.
    s.maxDrawdown = std::max(s.maxDrawdown, peak - cumulative);
  }
  const double n = static_cast<double>(s.trades);
  s.winRate = static_cast<double>(s.wins) / n;
  s.averageR = sumR / n;
  s.expectancy = s.totalPnl / n;
  s.profitFactor = lost == 0.0
                       ? (won > 0.0 ? static_cast<double>(INFINITY) : static_cast<double>(NAN))
                       : won / -lost;
  s.averageMinutes = sumMinutes / n;
  if (s.trades >= 2) {
    double squares = 0.0;
    for (const Trade* t : trades) squares += (t->r - s.averageR) * (t->r - s.averageR);
    const double deviation = std::sqrt(squares / (n - 1.0));
    // Two trades of the same R have a deviation of 0, which gives NaN here instead of a division
    // by zero.
    s.sqn = deviation > 0.0 ? std::sqrt(n) * s.averageR / deviation : static_cast<double>(NAN);
  }
  return s;
}

void AddSummaryColumns(RecordOutput* t) {
  const char* const columns[][2] = {{"trades", "trades"},
                                    {"wins", "wins"},
                                    {"win_rate", "win_rate"},
                                    {"total_pnl", "total_pnl"},
                                    {"avg_r", "avg_r"},
                                    {"expectancy", "expectancy"},
                                    {"profit_factor", "profit_factor"},
                                    {"max_drawdown", "max_drawdown"},
                                    {"best", "best_trade"},
                                    {"worst", "largest_loss"},
                                    {"loss_run", "longest_losing_run"},
                                    {"avg_minutes", "avg_minutes"},
                                    {"sqn", "sqn"}};
  for (const auto& c : columns) t->AddColumn(c[0], c[1], true, TextTable::kRight);
}

std::vector<std::string> SummaryCells(const TradeSummary& s) {
  return {std::to_string(s.trades),
          std::to_string(s.wins),
          FormatDouble(s.winRate),
          FormatDouble(s.totalPnl),
          FormatDouble(s.averageR),
          FormatDouble(s.expectancy),
          FormatDouble(s.profitFactor),
          FormatDouble(s.maxDrawdown),
          FormatDouble(s.bestTrade),
          FormatDouble(s.largestLoss),
          std::to_string(s.longestLosingRun),
          FormatDouble(s.averageMinutes),
          FormatDouble(s.sqn)};
}

std::string FormatDouble(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0.0) v = 0.0;  // no "-0" for a sum that came to zero from below
  char buffer[64];
  // Plain to_chars picks the shorter form, which would print 100000 as 1e+05, so whole numbers ask
  // for the fixed form. The 1e15 bound keeps that form to 15 digits, well within the buffer.
  const std::to_chars_result r =
      std::trunc(v) == v && std::fabs(v) < 1e15
          ? std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed)
          : std::to_chars(buffer, buffer + sizeof(buffer), v);
  return std::string(buffer, r.ptr);
}

}  // namespace orvik::cli
