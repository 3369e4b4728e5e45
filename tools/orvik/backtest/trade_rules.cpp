#include "tools/orvik/backtest/trade_rules.h"

#include <cmath>

namespace orvik::cli {
namespace {

struct Exit {
  size_t bar = 0;
  double price = 0.0;
  ExitReason reason = ExitReason::kClose;
};

// The first watched bar, from `first` to `last`, that reaches the stop or
// the target, tested in the order the rules give: the open through the
// stop, the open through the target, the low (a sell: the high) through
// the stop, the high (a sell: the low) through the target. A NaN price or
// target compares false, so it never ends a trade.
bool FindExit(const host::Bars& b, size_t first, size_t last, double dir, double stop,
              double target, Exit* exit) {
  for (size_t j = first; j <= last; ++j) {
    // Prices turned into "above is good" for either side: a sell's prices
    // are negated, so its high becomes the low it is tested with.
    const double open = dir * static_cast<double>(b.open[j]);
    const double high = b.high[j], low = b.low[j];
    const double worst = dir > 0 ? low : -high;
    const double best = dir > 0 ? high : -low;
    const double s = dir * stop, t = dir * target;
    if (open <= s) {
      *exit = {j, b.open[j], ExitReason::kStop};
    } else if (open >= t) {
      *exit = {j, b.open[j], ExitReason::kTarget};
    } else if (worst <= s) {
      *exit = {j, stop, ExitReason::kStop};
    } else if (best >= t) {
      *exit = {j, target, ExitReason::kTarget};
    } else {
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace

const char* ExitReasonName(ExitReason r) {
  return r == ExitReason::kStop ? "stop" : r == ExitReason::kTarget ? "target" : "close";
}

std::vector<Trade> SimulateTrades(const BarFile& bars, const SeriesValues& values,
                                  const TradeRules& rules, SkippedCandidates* skipped) {
  const host::Bars& b = bars.bars;
  std::vector<Trade> trades;
  const size_t n = bars.size();
  for (size_t dayStart = 0; dayStart < n;) {
    const int32_t date = bars.date[dayStart];
    size_t dayEnd = dayStart;
    while (dayEnd < n && bars.date[dayEnd] == date) ++dayEnd;
    const size_t begin = dayStart;
    dayStart = dayEnd;
    if ((rules.fromDate != 0 && date < rules.fromDate) ||
        (rules.toDate != 0 && date > rules.toDate)) {
      continue;
    }
    // The day's last bar for trading: the last at or before the exit time.
    size_t lastBar = dayEnd;
    for (size_t i = begin; i < dayEnd && bars.time[i] <= rules.exitTime; ++i) lastBar = i;
    if (lastBar == dayEnd) continue;  // every bar of the day is after the exit time

    int64_t taken = 0;
    size_t freeFrom = begin;  // a signal before this bar came while a trade was open
    for (size_t i = begin; i <= lastBar && taken < rules.perDay; ++i) {
      const bool buy = values.signal[i] == 1.0f, sell = values.signal[i] == -1.0f;
      if (!buy && !sell) continue;
      if ((buy && rules.side == TradeSide::kShort) || (sell && rules.side == TradeSide::kLong)) {
        continue;
      }
      if (i < freeFrom) continue;
      size_t entryBar = i, watchFrom = i + 1;
      if (rules.fill == FillPrice::kNextOpen) {
        if (i == lastBar) continue;  // no bar of the day left to enter on
        entryBar = watchFrom = i + 1;
      }
      const double price = rules.fill == FillPrice::kClose ? b.close[i] : b.open[entryBar];
      const double d = values.stopLoss[i], q = values.quantity[i];
      if (std::isnan(price) || std::isnan(d) || std::isnan(q) || q <= 0.0 || d <= 0.0) {
        ++skipped->count;
        continue;
      }
      Trade t;
      t.buy = buy;
      const double dir = buy ? 1.0 : -1.0;
      t.date = date;
      t.entryTime = bars.time[entryBar];
      t.signalBar = i;
      t.distance = d;
      t.quantity = q;
      t.stop = price - dir * d;
      t.target = rules.target == 0 ? NAN : values.levels[(buy ? 0 : 3) + rules.target - 1][i];
      t.entry = price + dir * rules.slippage;
      Exit exit;
      if (!FindExit(b, watchFrom, lastBar, dir, t.stop, t.target, &exit)) {
        // Out at the close of the day's last bar; a NaN close there leaves
        // at the last close known since the entry.
        exit = {lastBar, price, ExitReason::kClose};
        for (size_t j = lastBar + 1; j-- > entryBar;) {
          if (!std::isnan(b.close[j])) {
            exit.price = b.close[j];
            break;
          }
        }
      }
      t.exitTime = bars.time[exit.bar];
      t.reason = exit.reason;
      t.exit = exit.price - dir * rules.slippage;
      t.pnl = dir * (t.exit - t.entry) * q - 2.0 * rules.commission * q;
      t.r = t.pnl / (d * q);
      trades.push_back(t);
      ++taken;
      freeFrom = exit.bar + 1;
    }
  }
  return trades;
}

}  // namespace orvik::cli
