/*
 * Checks the backtest from the inside out: the trade rules on days of a few hand-made bars, the
 * summary's arithmetic, the engine's values on a shortened series, and then the command as a user
 * runs it. The small cases fill a BarFile and a SeriesValues by hand and pass both to
 * SimulateTrades, so no engine takes part. The command cases go through Orvik(), which gives back
 * the status, the output and the error text. Two of them check the command against another route
 * to the same numbers: separate runs for a sweep, and the scan's hits for a range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "tools/orvik/backtest/trade_rules.h"
#include "tools/orvik/backtest/trade_summary.h"
#include "tools/orvik/chart/equity_chart.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/reader/bar_csv.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/synthetic_bars.h"
#include "tools/orvik/tests/orvik_test_support.h"
#include "tests/support/same_bits.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;
using test::ReadFile;
using test::ScratchFolder;

struct Bar {
  float open, high, low, close;
  // Last and with a default, so that a bar written as four prices carries no signal.
  float signal = 0.0f;
};

// One day of one-minute bars from 09:15 (a second day when a bar's date is
// given through nextDay), every bar with the same stop-loss distance,
// quantity and levels unless a case changes them.
struct Case {
  const char* name;
  std::vector<Bar> bars;
  // An empty {} leaves the defaults: enter at the close of the signal's bar, one trade a day, both
  // sides, no target and no costs.
  TradeRules rules;
  // What the trades must be: entry bar time, entry, exit time, exit,
  // reason, P&L.
  struct Want {
    int32_t entryTime;
    double entry;
    int32_t exitTime;
    double exit;
    ExitReason reason;
    double pnl;
  };
  std::vector<Want> want;
  // With these values a stop filled at its own price and without costs loses 1 x 10 = 10, the -10
  // that many cases expect.
  float distance = 1.0f, quantity = 10.0f;
  size_t skipped = 0;
};

// Starts from the default rules and lets the case change what it is about, so each case shows just
// its own settings. The parameter is a plain function pointer: a lambda passed here must not
// capture anything.
TradeRules With(void (*change)(TradeRules*)) {
  TradeRules r;
  change(&r);
  return r;
}

constexpr float kNan = NAN;

TEST(TradeRules, FollowTheRulesOnSmallDays) {
  using R = ExitReason;
  // Prices are picked so that the expected values come out exactly. In the first case the buy
  // enters at the close of 100 with its stop at 100 - 1 = 99; the next bar opens at 100 and falls
  // to 98.5, so the trade leaves at 99, not at the low, and makes (99 - 100) x 10 = -10. In the
  // gap case that bar opens at 98, already below the stop, so 98 is the exit and the loss is 20.
  const Case kCases[] = {
      {"stop inside a bar",
       {{100, 100, 100, 100, 1}, {100, 100.5f, 98.5f, 99.5f}, {99.5f, 100, 99.5f, 100}},
       {},
       {{91500, 100, 91600, 99, R::kStop, -10}}},
      {"a gap through the stop leaves at the open",
       {{100, 100, 100, 100, 1}, {98, 98.5f, 97.5f, 98}},
       {},
       {{91500, 100, 91600, 98, R::kStop, -20}}},
      {"a sell is the mirror image",
       {{100, 100, 100, 100, -1}, {100, 101.5f, 99.5f, 100}},
       {},
       {{91500, 100, 91600, 101, R::kStop, -10}}},
      {"the target is hit",
       {{100, 100, 100, 100, 1}, {100, 102.5f, 99.5f, 102}},
       With([](TradeRules* r) { r->target = 1; }),
       {{91500, 100, 91600, 102, R::kTarget, 20}}},
      {"a gap through the target leaves at the open",
       {{100, 100, 100, 100, 1}, {103, 103.5f, 102.5f, 103}},
       With([](TradeRules* r) { r->target = 1; }),
       {{91500, 100, 91600, 103, R::kTarget, 30}}},
      {"stop and target in one bar: the stop",
       {{100, 100, 100, 100, 1}, {100, 102.5f, 98.5f, 100}},
       With([](TradeRules* r) { r->target = 1; }),
       {{91500, 100, 91600, 99, R::kStop, -10}}},
      {"end of the day at the last close",
       {{100, 100, 100, 100, 1}, {100, 100.5f, 99.5f, 100.25f}, {100, 100.75f, 99.5f, 100.5f}},
       {},
       {{91500, 100, 91700, 100.5, R::kClose, 5}}},
      {"--exit-time ends the day at the last bar at or before it",
       {{100, 100, 100, 100, 1}, {100, 100.5f, 99.5f, 100.25f}, {100, 100.75f, 98, 100.5f}},
       With([](TradeRules* r) { r->exitTime = 91630; }),
       {{91500, 100, 91600, 100.25, R::kClose, 2.5}}},
      {"a signal past --exit-time is no trade",
       {{100, 100, 100, 100}, {100, 100, 100, 100, 1}},
       With([](TradeRules* r) { r->exitTime = 91500; }),
       {}},
      {"a signal on the last bar with close leaves at its own close",
       {{100, 100, 100, 100}, {100, 100, 100, 100.5f, 1}},
       {},
       {{91600, 100.5, 91600, 100.5, R::kClose, 0}}},
      {"next-open enters on the next bar and watches it",
       {{100, 100, 100, 100, 1}, {100.5f, 101, 99.25f, 100}},
       With([](TradeRules* r) { r->fill = FillPrice::kNextOpen; }),
       {{91600, 100.5, 91600, 99.5, R::kStop, -10}}},
      {"next-open on the last bar is no trade",
       {{100, 100, 100, 100}, {100, 100, 100, 100, 1}},
       With([](TradeRules* r) { r->fill = FillPrice::kNextOpen; }),
       {}},
      {"two signals in one day: one trade a day",
       {{100, 100, 100, 100, 1}, {100, 100, 98, 99}, {99, 99, 99, 99, -1}, {99, 99, 99, 98}},
       {},
       {{91500, 100, 91600, 99, R::kStop, -10}}},
      {"two signals in one day: two with --per-day 2",
       {{100, 100, 100, 100, 1}, {100, 100, 98, 99}, {99, 99, 99, 99, -1}, {99, 99, 99, 98}},
       With([](TradeRules* r) { r->perDay = 2; }),
       {{91500, 100, 91600, 99, R::kStop, -10}, {91700, 99, 91800, 98, R::kClose, 10}}},
      {"a signal while a trade is open is skipped",
       {{100, 100, 100, 100, 1}, {100, 100, 99.5f, 100, 1}, {100, 100, 99.5f, 100.5f}},
       With([](TradeRules* r) { r->perDay = 5; }),
       {{91500, 100, 91700, 100.5, R::kClose, 5}}},
      {"a signal on the bar a trade leaves in is skipped",
       {{100, 100, 100, 100, 1}, {100, 100, 98, 99, 1}, {99, 99.5f, 98.5f, 99.5f}},
       With([](TradeRules* r) { r->perDay = 5; }),
       {{91500, 100, 91600, 99, R::kStop, -10}}},
      {"slippage moves both fills, commission is paid twice",
       {{100, 100, 100, 100, 1}, {100, 100.75f, 99.5f, 100.5f}},
       With([](TradeRules* r) {
         // The entry becomes 100 + 0.25 and the exit 100.5 - 0.25, both 100.25, so the price move
         // earns nothing. What remains is the commission, taken per unit at each fill: 2 x 0.125 x
         // 10 = 2.5.
         r->slippage = 0.25;
         r->commission = 0.125;
       }),
       {{91500, 100.25, 91600, 100.25, R::kClose, -2.5}}},
      {"slippage does not move the stop",
       {{100, 100, 100, 100, 1}, {100, 100, 98.5f, 99}},
       With([](TradeRules* r) { r->slippage = 0.25; }),
       {{91500, 100.25, 91600, 98.75, R::kStop, -15}}},
      {"a NaN bar during a trade tests nothing",
       {{100, 100, 100, 100, 1}, {kNan, kNan, kNan, kNan}, {99.5f, 99.5f, 98.5f, 99}},
       {},
       {{91500, 100, 91700, 99, R::kStop, -10}}},
      {"a NaN last close leaves at the last close known",
       {{100, 100, 100, 100, 1}, {100, 100.5f, 99.5f, 100.25f}, {kNan, kNan, kNan, kNan}},
       {},
       {{91500, 100, 91700, 100.25, R::kClose, 2.5}}},
      {"only the sides asked for",
       {{100, 100, 100, 100, -1}, {100, 100, 100, 100, 1}, {100, 100, 100, 100.5f}},
       With([](TradeRules* r) { r->side = TradeSide::kLong; }),
       {{91600, 100, 91700, 100.5, R::kClose, 5}}},
  };
  for (const Case& c : kCases) {
    // Puts the case's name into each failure message below, since the checks themselves show just
    // numbers.
    SCOPED_TRACE(c.name);
    BarFile bars;
    SeriesValues v;
    for (size_t i = 0; i < c.bars.size(); ++i) {
      const Bar& b = c.bars[i];
      // Times are HHMMSS numbers, so adding 100 is one minute. That holds up to 09:59, far beyond
      // the four bars of the longest case.
      bars.Add(20261214, 91500 + static_cast<int32_t>(i) * 100, b.open, b.high, b.low, b.close,
               100);
      v.signal.push_back(b.signal);
      v.stopLoss.push_back(c.distance);
      v.quantity.push_back(c.quantity);
      // Levels 0 to 2 lie above the price at 102, 103 and 104, and levels 3 to 5 below it at 98,
      // 97 and 96. A buy with target 1 therefore aims at 102.
      for (int k = 0; k < 3; ++k) v.levels[k].push_back(102.0f + static_cast<float>(k));
      for (int k = 3; k < 6; ++k) v.levels[k].push_back(98.0f - static_cast<float>(k - 3));
    }
    SkippedCandidates skipped;
    const std::vector<Trade> trades = SimulateTrades(bars, v, c.rules, &skipped);
    // Signals passed over because of the daily limit, an open trade, the side or the exit time are
    // not counted here. The count is for candidates that lack a usable quantity, distance or
    // entry, and these cases have none.
    EXPECT_EQ(skipped.count, 0u);
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // k.
    ASSERT_EQ(trades.size(), c.want.size());
    for (size_t k = 0; k < trades.size(); ++k) {
      const Trade& t = trades[k];
      const Case::Want& w = c.want[k];
      EXPECT_EQ(t.entryTime, w.entryTime);
      EXPECT_DOUBLE_EQ(t.entry, w.entry);
      EXPECT_EQ(t.exitTime, w.exitTime);
      EXPECT_DOUBLE_EQ(t.exit, w.exit);
      // Compares the names and not the enumerators so that a failure prints the reason in words.
      EXPECT_STREQ(ExitReasonName(t.reason), ExitReasonName(w.reason));
      EXPECT_DOUBLE_EQ(t.pnl, w.pnl);
      // R is the P&L in units of the amount at risk. A stop filled at its price gives -10 / (1 x
      // 10) = -1, and the gap through the stop gives -2.
      EXPECT_DOUBLE_EQ(t.r, w.pnl / (t.distance * t.quantity));
    }
  }
}

// Each row spoils one input of a buy signal that would otherwise open a trade. The candidate must
// vanish from the trades and show up once in the skipped count, so that a user can tell it from a
// day without a signal.
TEST(TradeRules, SkipsCandidatesWithoutAQuantityOrADistance) {
  struct Skip {
    const char* name;
    float distance, quantity, close;
  };
  const Skip kSkips[] = {{"q = 0", 1, 0, 100},       {"q < 0", 1, -3, 100},
                         {"NaN q", 1, kNan, 100},    {"NaN d", kNan, 10, 100},
                         {"NaN entry", 1, 10, kNan}, {"d = 0", 0, 10, 100}};
  for (const Skip& s : kSkips) {
    SCOPED_TRACE(s.name);
    BarFile bars;
    // The default fill is this bar's close, so a NaN close here means a NaN entry price.
    bars.Add(20261214, 91500, 100, 100, 100, s.close, 100);
    // A sound second bar gives the trade somewhere to go, so an empty result can come only from
    // the spoiled input.
    bars.Add(20261214, 91600, 100, 100, 100, 100, 100);
    SeriesValues v;
    v.signal = {1, 0};
    v.stopLoss = {s.distance, 1};
    v.quantity = {s.quantity, 10};
    for (auto& level : v.levels) level = {105, 105};
    SkippedCandidates skipped;
    EXPECT_TRUE(SimulateTrades(bars, v, TradeRules(), &skipped).empty());
    EXPECT_EQ(skipped.count, 1u);
  }
}

// The running P&L is 10, 5, 0, 20, 10. It falls by 10 twice, first from the peak of 10 and then
// from the peak of 20, so the largest drawdown is 10. Gains of 30 over losses of 20 give the
// profit factor 1.5, and the two losses of 5 in a row are the longest losing run.
TEST(TradeSummary, CountsWinsDrawdownRunsAndSqn) {
  std::vector<Trade> trades(5);
  const double pnl[] = {10, -5, -5, 20, -10};
  for (size_t k = 0; k < 5; ++k) {
    trades[k].date = 20261214;
    trades[k].entryTime = 91500 + static_cast<int32_t>(k) * 100;
    trades[k].exitTime = trades[k].entryTime + 200;  // two minutes each
    trades[k].pnl = pnl[k];
    trades[k].r = pnl[k] / 5;
  }
  std::vector<const Trade*> all;
  // Summarize takes pointers into trades, so that vector must not grow or be replaced while they
  // are in use.
  for (const Trade& t : trades) all.push_back(&t);
  const TradeSummary s = Summarize(all);
  EXPECT_EQ(s.trades, 5u);
  EXPECT_EQ(s.wins, 2u);
  EXPECT_DOUBLE_EQ(s.winRate, 0.4);
  EXPECT_DOUBLE_EQ(s.totalPnl, 10);
  EXPECT_DOUBLE_EQ(s.averageR, 0.4);
  EXPECT_DOUBLE_EQ(s.expectancy, 2);
  EXPECT_DOUBLE_EQ(s.profitFactor, 1.5);
  EXPECT_DOUBLE_EQ(s.maxDrawdown, 10);  // 10 down to 0
  EXPECT_DOUBLE_EQ(s.bestTrade, 20);
  EXPECT_DOUBLE_EQ(s.largestLoss, -10);
  EXPECT_EQ(s.longestLosingRun, 2u);
  EXPECT_DOUBLE_EQ(s.averageMinutes, 2);
  // R: 2, -1, -1, 4, -2; mean 0.4, sample deviation sqrt(25.2 / 4).
  EXPECT_DOUBLE_EQ(s.sqn, std::sqrt(5.0) * 0.4 / std::sqrt(25.2 / 4));

  const TradeSummary winsOnly = Summarize({all[0], all[3]});
  EXPECT_TRUE(std::isinf(winsOnly.profitFactor));
  EXPECT_EQ(FormatDouble(winsOnly.profitFactor), "inf");
  EXPECT_TRUE(std::isnan(Summarize({}).sqn));
}

// The engine only looks back: each function's value on a bar, computed
// over the whole series, is the value it has when the series is cut after
// that bar's day, as a replay of that day computes it. So a backtest may
// run every function once over the whole series.
TEST(BacktestValues, OverTheWholeSeriesEqualAReplayOfEachDay) {
  PluginSession session("");
  // Five whole days, so that each cut below falls exactly on a day's end.
  const BarFile file = SyntheticBars(5 * kBarsPerSyntheticDay, 11);
  for (const char* name : {"GetScanSignalArray", "GetSignalArray", "GetStopLossArray",
                           "GetQuantityArrayRisk", "GetR1Array", "GetS3Array"}) {
    SCOPED_TRACE(name);
    const FunctionEntry& row = session.Find(name);
    const std::vector<float> whole = session.Call(row, file.bars, {});
    for (size_t day = 1; day <= 5; ++day) {
      const size_t end = day * static_cast<size_t>(kBarsPerSyntheticDay);
      host::Bars cut;
      // Copies the first end values of a series. It is applied to all seven arrays, because the
      // arrays of a bar set must keep the same length.
      auto take = [end](const std::vector<float>& v) {
        return std::vector<float>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(end));
      };
      cut.open = take(file.bars.open);
      cut.high = take(file.bars.high);
      cut.low = take(file.bars.low);
      cut.close = take(file.bars.close);
      cut.volume = take(file.bars.volume);
      cut.timeOfDay = take(file.bars.timeOfDay);
      cut.dayKey = take(file.bars.dayKey);
      const std::vector<float> replay = session.Call(row, cut, {});
      // Compares bits and not values: == would call two NaNs different and 0 equal to -0. On day 5
      // the cut is the whole series, so that round only shows that a second call gives the same
      // result.
      ASSERT_TRUE(::orvik::test::SameBits(replay, take(whole))) << "day " << day;
    }
  }
}

// two_days.csv with yellowFactor 2: a BUY at 102.5 on the second day's
// 09:15 bar (stop-loss distance 2, quantity 500) stopped at 100.5 in the
// 09:16 bar, and a SELL at 98.5 on the day's last bar, taken with --per-day
// 2 and left at its own close.
TEST(BacktestCommand, WritesTheTradesAndTheSummary) {
  // The buy loses (102.5 - 100.5) x 500 = 1000, which is one R. The sell has its stop at 98.5 + 2
  // = 100.5 and leaves at its entry price, for 0. The target column stays empty because no
  // --target is given.
  const auto o = Orvik({"backtest", Fixture("two_days.csv"), "--arg", "yellowFactor=2", "--per-day",
                        "2", "--format", "csv"});
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string file = Fixture("two_days.csv");
  EXPECT_EQ(o.out,
            "file,symbol,side,date,entry_time,entry,stop,target,quantity,exit_time,exit,reason,"
            "pnl,r\n" +
                file +
                ",two_days,BUY,2026-12-15,09:15:00,102.5,100.5,,500,09:16:00,100.5,stop,"
                "-1000,-1\n" +
                file +
                ",two_days,SELL,2026-12-15,09:17:00,98.5,100.5,,500,09:17:00,98.5,close,"
                "0,0\n");
  // The totals go to standard error, so standard output stays pure CSV. A trade that makes 0 is no
  // win, and the drawdown of 1000 is measured from the starting level of 0.
  EXPECT_NE(o.err.find("2 trades, 0 wins, total P&L -1000, profit factor 0, max drawdown 1000"),
            std::string::npos)
      << o.err;

  ScratchFolder folder;
  // Both ends of the range count, so one date given twice selects that day. Without --per-day 2
  // the later sell is not taken, hence one trade.
  const auto s = Orvik({"backtest", file, "--arg", "yellowFactor=2", "--from", "2026-12-15", "--to",
                        "2026-12-15", "--format", "jsonl", "--summary", folder / "summary.jsonl"});
  EXPECT_EQ(s.status, 0) << s.err;
  const std::string summary = ReadFile(folder / "summary.jsonl");
  EXPECT_NE(
      summary.find("{\"group\":\"total\",\"file\":\"\",\"symbol\":\"\",\"side\":\"both\","
                   "\"trades\":1,\"wins\":0,\"win_rate\":0,\"total_pnl\":-1000,\"avg_r\":-1,"),
      std::string::npos)
      << summary;

  // No day in the range: no trades, a summary of zeros, no failure.
  const auto none = Orvik({"backtest", file, "--from", "2027-01-01"});
  EXPECT_EQ(none.status, 0);
  EXPECT_NE(none.out.find("total"), std::string::npos);
}

// A sweep computes each combination from the bars read once; each row is
// the total of a backtest run with those --arg values, and the rows come
// sorted by total P&L.
TEST(BacktestCommand, SweepRowsAreTheTotalsOfSeparateBacktests) {
  const std::string file = Fixture("two_days.csv");
  // A sweep is written as first:last:step with both ends included: 2:10:8 gives 2 and 10, and
  // 1000:2000:1000 gives 1000 and 2000, so four rows.
  const auto sweep = Orvik({"backtest", file, "--per-day", "2", "--sweep", "yellowFactor=2:10:8",
                            "--sweep", "riskAmount=1000:2000:1000", "--format", "csv"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  // With yellowFactor 10 there are no trades, so sums and counts are 0 and averages are NaN; a
  // total of 0 still sorts above the losses. In the other rows the R values are -1 and 0: their
  // mean is -0.5, their sample deviation sqrt(0.5), and the SQN sqrt(2) x -0.5 / sqrt(0.5) = -1.
  // The trade that made 0 counts towards the losing run of 2. Doubling the risk doubles the money
  // columns and leaves the R columns alone.
  EXPECT_EQ(sweep.out,
            "yellowFactor,riskAmount,trades,wins,win_rate,total_pnl,avg_r,expectancy,"
            "profit_factor,max_drawdown,best_trade,largest_loss,longest_losing_run,avg_minutes,"
            "sqn\n"
            "10,1000,0,0,nan,0,nan,nan,nan,0,nan,nan,0,nan,nan\n"
            "10,2000,0,0,nan,0,nan,nan,nan,0,nan,nan,0,nan,nan\n"
            "2,1000,2,0,0,-1000,-0.5,-500,0,1000,0,-1000,2,0.5,-1\n"
            "2,2000,2,0,0,-2000,-0.5,-1000,0,2000,0,-2000,2,0.5,-1\n");
  ScratchFolder folder;
  for (const char* risk : {"1000", "2000"}) {
    SCOPED_TRACE(risk);
    const auto one = Orvik({"backtest", file, "--per-day", "2", "--arg", "yellowFactor=2", "--arg",
                            std::string("riskAmount=") + risk, "--format", "csv", "--summary",
                            folder / "summary.csv"});
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string summary = ReadFile(folder / "summary.csv");
    // Skips the 13 characters of the row's labels and keeps its figures up to the end of the text.
    // These must follow the two swept values in the sweep's row, character for character.
    const std::string total = summary.substr(summary.rfind("total,,,both,") + 13);
    EXPECT_NE(sweep.out.find(std::string("2,") + risk + "," + total), std::string::npos) << total;
  }
  // In turn: no step, an unknown parameter, a start above the end, a step of zero, and a parameter
  // whose values are times, which contain colons themselves. Status 2 stands for a usage error.
  for (const char* bad : {"yellowFactor=1:2", "nosuch=1:2:1", "yellowFactor=3:2:1",
                          "yellowFactor=1:2:0", "blueStartTime=09:15:09:20:1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Orvik({"backtest", file, "--sweep", bad}).status, 2);
  }
}

// The backtest over a range takes the first hit of each day, as
// `scan --from --to --first` shows it: the trades built by the same rules
// from the scan's hits (signal, stop-loss distance and quantity as the
// scan printed them, each day replayed) are the backtest's trades.
TEST(BacktestCommand, OverARangeEqualsTheTradesOfTheScansFirstHits) {
  // The bundled sample: five days with a scanner hit on three of them.
  const std::string path = std::string(ORVIK_TESTDATA_DIR) + "/../../../samples/sample.csv";
  std::vector<BarFile> series;
  CsvError error;
  ASSERT_TRUE(ReadBarCsv(path, ReadOptions(), &series, &error)) << error.ToString();
  const BarFile& bars = series.front();
  const std::string from = "2026-12-15", to = "2026-12-17";
  const auto scan = Orvik({"scan", path, "--from", from, "--to", to, "--first", "--format", "csv"});
  ASSERT_EQ(scan.status, 0) << scan.err;

  // The scan's hits become the only signals of a series with their values.
  SeriesValues v;
  // Bars without a hit get no signal and NaN for the rest, so a trade that started on one of them
  // by mistake would not come out with plausible numbers.
  v.signal.assign(bars.size(), 0.0f);
  v.stopLoss.assign(bars.size(), kNan);
  v.quantity.assign(bars.size(), kNan);
  for (auto& level : v.levels) level.assign(bars.size(), kNan);
  std::istringstream lines(scan.out);
  std::string line;
  std::getline(lines, line);
  // The cells are picked by position below, so the order of the first seven columns is pinned
  // here.
  ASSERT_EQ(line.rfind("symbol,date,time,close,signal,stop_loss,quantity,", 0), 0u) << line;
  size_t hits = 0;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    // Splits on plain commas, which is enough as long as no cell of the scan is quoted.
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    ASSERT_GE(f.size(), 7u);
    int32_t date = 0, time = 0;
    const char* why = nullptr;
    ASSERT_TRUE(ParseDate(f[1], &date, &why) && ParseTime(f[2], &time, &why));
    size_t i = 0;
    while (i < bars.size() && !(bars.date[i] == date && bars.time[i] == time)) ++i;
    // The search above ends at bars.size() when no bar has the hit's date and time; without this
    // check the writes below would go past the arrays.
    ASSERT_LT(i, bars.size()) << line;
    v.signal[i] = f[4] == "BUY" ? 1.0f : -1.0f;
    ASSERT_TRUE(ParseFloat(f[5], &v.stopLoss[i]) && ParseFloat(f[6], &v.quantity[i]));
    ++hits;
  }
  // Guards against an empty comparison: with no hits, both sides could agree on a bare header.
  ASSERT_EQ(hits, 2u);
  SkippedCandidates skipped;
  const std::vector<Trade> built = SimulateTrades(bars, v, TradeRules(), &skipped);

  const auto backtest = Orvik({"backtest", path, "--from", from, "--to", to, "--format", "csv"});
  ASSERT_EQ(backtest.status, 0) << backtest.err;
  std::string want =
      "file,symbol,side,date,entry_time,entry,stop,target,quantity,exit_time,exit,reason,pnl,r\n";
  // The command prints the path in UTF-8 with forward slashes, so the expected text has to use the
  // same form on Windows.
  const std::string file = std::filesystem::u8path(path).generic_u8string();
  for (const Trade& t : built) {
    // The two commas after the stop leave the target column empty, as the default rules have no
    // target.
    want += file + ",sample," + (t.buy ? "BUY," : "SELL,") + FormatDate(t.date) + "," +
            FormatTime(t.entryTime) + "," + FormatDouble(t.entry) + "," + FormatDouble(t.stop) +
            ",," + FormatDouble(t.quantity) + "," + FormatTime(t.exitTime) + "," +
            FormatDouble(t.exit) + "," + ExitReasonName(t.reason) + "," + FormatDouble(t.pnl) +
            "," + FormatDouble(t.r) + "\n";
  }
  EXPECT_EQ(backtest.out, want);
}

// The equity picture shades each level under its running peak: after
// +10, -5, -5, +20 the two levels 5 and 0, not the new peak 20.
TEST(EquityChart, ShadesTheLevelsUnderThePeak) {
  // Counts how often a piece of text occurs. The search resumes one character after each match and
  // ends when find returns npos.
  auto count = [](const std::string& svg, const std::string& what) {
    size_t n = 0;
    for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  // The second curve has no trades and is still expected to add a polyline. The title checked
  // below shows the ampersands escaped, as XML needs, and the P&L 10 - 5 - 5 + 20 = 20.
  const std::string svg = EquityChartSvg({{"A & B", {10, -5, -5, 20}}, {"none", {}}});
  EXPECT_EQ(count(svg, "fill=\"#e05050\""), 2u);
  EXPECT_EQ(count(svg, "<polyline"), 2u);
  EXPECT_NE(svg.find("A &amp; B (4 trades, P&amp;L 20)"), std::string::npos);

  ScratchFolder folder;
  const auto o = Orvik({"backtest", Fixture("two_days.csv"), "--arg", "yellowFactor=2", "--chart",
                        folder / "equity.svg"});
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string written = ReadFile(folder / "equity.svg");
  EXPECT_EQ(count(written, "<polyline"), 2u);  // the series and the total
  // The file's single trade loses 1000, which puts one level under the starting peak of 0. The
  // series and the total each shade it once.
  EXPECT_EQ(count(written, "fill=\"#e05050\""), 2u);
}

// Each set of options must be refused before anything is printed. Among them are a range that ends
// before it starts, a target outside the three levels, and a sweep combined with a chart of a
// single run.
TEST(BacktestCommand, RefusesBadOptions) {
  const std::string file = Fixture("two_days.csv");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--from", "2026-13-01"},
        {"--from", "2026-12-15", "--to", "2026-12-14"},
        {"--exit-time", "25:00"},
        {"--slippage", "-1"},
        {"--commission", "x"},
        {"--target", "4"},
        {"--fill", "open"},
        {"--sweep", "yellowFactor=1:2:1", "--chart", "equity.svg"}}) {
    std::vector<std::string> all = {"backtest", file};
    all.insert(all.end(), args.begin(), args.end());
    const auto o = Orvik(all);
    EXPECT_EQ(o.status, 2) << args[0] << ": " << o.err;
    EXPECT_TRUE(o.out.empty());
  }
}

}  // namespace
}  // namespace orvik::cli
