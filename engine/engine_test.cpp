/*
 * Runs RunEngine on small hand-made series and on random ones, and compares the results bit for
 * bit. Output fills a vector with a chosen pattern before each run, so a slot the run left alone
 * can be told from one it wrote. The hand-made cases pin down the refusals, the number of values
 * written and a table of price levels worked out by hand. The random test builds a Scenario, has
 * the literal model compute the wanted values, and checks them against a plain run and a run in
 * small blocks. Coverage then shows whether the random series reached the cases that matter.
 */
#include "engine/engine.h"

#include <stdint.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_math.h"
#include "engine/compute_run.h"
#include "engine/test_models.h"
#include "engine/working_arrays.h"
#include "tests/support/same_bits.h"

namespace orvik {
namespace {

using model::Rng;
using test::Bar;
using test::Bars;
using test::DescribeFloat;
using test::FloatBits;
using test::FloatFromBits;
using test::kInf;
using test::kNaN;

// What the caller put in the output before the run; no run writes it.
const float kUnwritten = FloatFromBits(0x7FA5A5A5u);

// Bars 0 and 1 share a day and bar 2 begins the next, so bar 2 has a previous range of 102 to 99
// and its close of 104 lies above it.
Bars ThreeBars() {
  Bars bars;
  bars.Add(Bar().Open(100).High(101).Low(100).Close(100.5f).Volume(900).Time(91500).Day(1));
  bars.Add(Bar().Open(100).High(102).Low(99).Close(101).Volume(200).Time(91600).Day(1));
  bars.Add(Bar().Open(100).High(105).Low(95).Close(104).Volume(900).Time(91700).Day(2));
  return bars;
}

// slots may exceed the series' barCount: the surplus keeps the value of before unless a run writes
// past its end.
std::vector<float> Output(const BarSeries& series, const EngineParameters& p, OutputMode mode,
                          size_t slots, float before = kUnwritten) {
  std::vector<float> out(slots, before);
  RunEngine(series, p, mode, out.data());
  return out;
}

TEST(RunEngine, MissingInputWritesNothing) {
  const Bars bars = ThreeBars();
  // Each spoil changes a single field of a fresh view, so a refusal can have no other cause.
  struct Case {
    const char* name;
    void (*spoil)(BarSeries*);
  };
  const Case kCases[] = {
      {"no open", [](BarSeries* s) { s->open = nullptr; }},
      {"no high", [](BarSeries* s) { s->high = nullptr; }},
      {"no low", [](BarSeries* s) { s->low = nullptr; }},
      {"no close", [](BarSeries* s) { s->close = nullptr; }},
      {"no volume", [](BarSeries* s) { s->volume = nullptr; }},
      {"no time of day", [](BarSeries* s) { s->timeOfDay = nullptr; }},
      {"no day key", [](BarSeries* s) { s->dayKey = nullptr; }},
      {"barCount 0", [](BarSeries* s) { s->barCount = 0; }},
      {"barCount -5", [](BarSeries* s) { s->barCount = -5; }},
      {"barCount INT32_MIN", [](BarSeries* s) { s->barCount = INT32_MIN; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BarSeries series = bars.View();
    c.spoil(&series);
    for (OutputMode mode = 0; mode <= kLastMode; ++mode) {
      SCOPED_TRACE(mode);
      EXPECT_SAME_BITS(Output(series, {}, mode, 3), std::vector<float>(3, kUnwritten));
      // A cleared output stays all zeros.
      EXPECT_SAME_BITS(Output(series, {}, mode, 3, 0.0f), std::vector<float>(3, 0.0f));
    }
  }
  // The series is intact here, which leaves the null output as the only reason to return.
  for (OutputMode mode = 0; mode <= kLastMode; ++mode)
    RunEngine(bars.View(), {}, mode, nullptr);  // no output: must not crash
}

TEST(RunEngine, ModesOutsideTheTableWriteNothing) {
  const Bars bars = ThreeBars();
  for (OutputMode mode : {kLastMode + 1, -1, 100, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(mode);
    EXPECT_SAME_BITS(Output(bars.View(), {}, mode, 3), std::vector<float>(3, kUnwritten));
  }
}

// The fill of -5 exposes a skipped slot, and the comparison by bits accepts +0.0 but not -0.0.
TEST(RunEngine, ZeroLineOverwritesEverySlot) {
  const Bars bars = ThreeBars();
  EXPECT_SAME_BITS(Output(bars.View(), {}, kZero, 3, -5.0f), std::vector<float>(3, 0.0f));
}

// The first count bars of a series.
Bars Head(Bars bars, int32_t count) {
  // bars is a copy, so the caller's series keeps its full length.
  bars.Resize(static_cast<size_t>(count));
  return bars;
}

TEST(RunEngine, WritesExactlyBarCountValues) {
  const Bars bars = ThreeBars();
  for (int32_t count : {1, 2}) {
    // The arrays still hold three bars while barCount says fewer. The model gets a series really
    // cut to that length, so a run that read a bar past barCount and let it count would differ
    // from it.
    BarSeries series = bars.View();
    series.barCount = count;
    const model::Run want = model::RunModel(Head(bars, count), {});
    for (OutputMode mode = 0; mode <= kLastMode; ++mode) {
      SCOPED_TRACE(::testing::Message() << count << " bars, mode " << mode);
      const std::vector<float> out = Output(series, {}, mode, 4);
      for (int32_t i = 0; i < 4; ++i) {
        float value = kUnwritten;
        if (i < count) model::ModeValue(want, bars, {}, mode, i, &value);
        EXPECT_SAME_BITS(out[i], value);
      }
    }
  }
}

// The wanted values are literals, independent of the model. Bar 1 has a range of 0.25: R1 is
// 100.25 + 0.25 = 100.5 and S1 is 100 - 0.25 = 99.75. Its quantity of 400 is 100 / 0.25, not 100 /
// 0.3, so the rounded stop-loss must not feed the quantity. With the default risk of 1000 the
// quantities would be ten times as large.
TEST(RunEngine, PassesRiskAmountAndRoutesPriceLevels) {
  Bars bars;
  bars.Add(Bar().Open(100).High(101).Low(100).Close(100).Volume(100).Time(100000).Day(1));
  bars.Add(Bar().Open(100).High(100.25f).Low(100).Close(100).Volume(100).Time(100100).Day(1));
  EngineParameters p;
  p.riskAmount = 100;
  const std::map<OutputMode, std::vector<float>> kWant = {
      {kZero, {0, 0}},      {kStopLoss, {1, 0.3f}}, {kQuantity, {100, 400}}, {kMid, {100, 100}},
      {kR1, {102, 100.5f}}, {kR2, {103, 100.75f}},  {kR3, {104, 101}},       {kS1, {99, 99.75f}},
      {kS2, {98, 99.5f}},   {kS3, {97, 99.25f}},
  };
  for (const auto& [mode, want] : kWant) {
    SCOPED_TRACE(mode);
    EXPECT_SAME_BITS(Output(bars.View(), p, mode, 2), want);
  }
}

// Random runs against the literal model: every mode, every bar, every bit.

struct Scenario {
  Bars bars;
  // Kept as drawn, with windows of 0 or below; raising them to 1 is left to the code under test.
  EngineParameters p;
};

std::string Describe(const Scenario& s, const model::Run& m, int32_t bar) {
  std::ostringstream o;
  const EngineParameters& p = s.p;
  // int{} makes the uint8_t flags print as numbers; streamed directly they would come out as
  // characters.
  o << s.bars.size() << " bars; volumePeriod " << p.volumePeriod << ", yellow "
    << DescribeFloat(p.yellowFactor) << ", blue " << DescribeFloat(p.blueFactor) << ", orange "
    << DescribeFloat(p.orangeFactor) << ", blue window " << p.blueStartTime << " to "
    << p.blueEndTime << ", peakWindow " << p.peakWindow << ", risk " << DescribeFloat(p.riskAmount)
    << ", openingOnly " << int{p.openingOnly} << ", anchorBaseline " << int{p.anchorBaseline}
    << "\n";
  // The bar before is printed too, since a bar's result can depend on a change of day or volume
  // from it. Bar 0 is printed alone.
  for (int32_t i = bar > 0 ? bar - 1 : 0; i <= bar; ++i) {
    const Bars& b = s.bars;
    o << "bar " << i << ": open " << DescribeFloat(b.open[i]) << " high "
      << DescribeFloat(b.high[i]) << " low " << DescribeFloat(b.low[i]) << " close "
      << DescribeFloat(b.close[i]) << " volume " << DescribeFloat(b.volume[i]) << " time "
      << DescribeFloat(b.timeOfDay[i]) << " day " << DescribeFloat(b.dayKey[i])
      << "\n  model: average " << DescribeFloat(m.averageVolume[i]) << " baseline "
      << DescribeFloat(m.volumeBaseline[i]) << " peak " << DescribeFloat(m.volumePeak[i])
      << " prevHigh " << DescribeFloat(m.prevDayHigh[i]) << " prevLow "
      << DescribeFloat(m.prevDayLow[i]) << "\n";
  }
  return o.str();
}

// T is deduced from both usual and other, so their types must agree: 8.0f with a vector of float.
// other may contain the usual value again, which then turns up in more than half the draws.
template <typename T>
T Maybe(Rng& rng, T usual, const std::vector<T>& other) {
  return rng.Percent(50) ? usual : rng.Pick(other);
}

// The order and number of draws are part of the test: with a fixed seed, one draw added or removed
// changes what follows it, so a scenario number from an earlier failure no longer names the same
// series.
Scenario RandomScenario(Rng& rng) {
  Scenario s;
  // About 5 percent of series have one bar and 5 percent two; most of the rest have 3 to 60, and a
  // few 60 to 199. n is at least 1, which the later draws below n rely on.
  const uint32_t sizeRoll = rng.Below(100);
  const int32_t n = sizeRoll < 5    ? 1
                    : sizeRoll < 10 ? 2
                    : sizeRoll < 95 ? 3 + static_cast<int32_t>(rng.Below(58))
                                    : 60 + static_cast<int32_t>(rng.Below(140));
  // Gates odd prices, volumes and times only. Day keys of style 2 and the parameters can be NaN
  // without it.
  const bool special = rng.Percent(30);  // NaN and infinite inputs
  const uint32_t newDayPercent = rng.Pick(std::vector<uint32_t>{0, 5, 15, 40, 100});
  // Style 0 keeps keys whole, 1 adds jitter, 2 sometimes puts in NaN or a value beyond int32_t,
  // and 3 lets days run backwards.
  const uint32_t keyStyle = rng.Below(4);
  // Jitter below a half rounds back to the same day, while a half may not: from day 2, 2.5 rounds
  // away from zero to 3 but 1.5 rounds to 2.
  const std::vector<float> kJitter = {0, 0.4f, -0.4f, 0.49f, -0.49f, 0.5f, -0.5f};
  const std::vector<float> kEdgeTimes = {91000,  91459,    91499.5f, 91500,  91500.5f, 91959,
                                         91999,  91999.5f, 92000,    100000, 145959,   149999.5f,
                                         150000, 151500,   -0.5f,    0};
  // Steps are added to the HHMMSS number, not to a clock. 41 lands exactly on a boundary: 91459 +
  // 41 = 91500 and 145959 + 41 = 150000.
  const std::vector<float> kSteps = {0, 0.5f, 1, 41, 60, 100, 500, 4100};
  const std::vector<float> kLevels = {100, 1, 0.5f, 10, 1000};
  const std::vector<float> kMultiples = {4, 4.5f, 4.8f, 5, 6, 8, 8.5f, 9, 0, 1};
  const std::vector<float> kPrices = {98, 99, 99.5f, 100, 100.25f, 100.5f, 101, 102};
  const std::vector<float> kOdd = {kNaN, kInf, -kInf, NoPreviousDay};

  // The cast comes before the subtraction, which in uint32_t would wrap for draws below 3.
  float day = static_cast<float>(static_cast<int32_t>(rng.Below(7)) - 3);
  if (keyStyle == 3 && rng.Percent(50)) day = -1;  // takes no anchor
  float time = rng.Pick(kEdgeTimes);
  const float level = rng.Pick(kLevels);
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && rng.Percent(newDayPercent)) {
      // Style 3 can produce keys such as 2, 1, 2, where the returning 2 must count as a new day.
      day += keyStyle == 3 && rng.Percent(40) ? -1.0f : 1.0f;
      time = rng.Pick(kEdgeTimes);
    } else if (i > 0) {
      time += rng.Pick(kSteps);
    }
    // Jitter goes on a copy, so it does not build up in day from bar to bar.
    float key = day;
    if (keyStyle == 1) key += rng.Pick(kJitter);
    if (keyStyle == 2 && rng.Percent(10)) key = rng.Pick(std::vector<float>{kNaN, 3e9f, -3e9f});
    // An out-of-order time affects this bar alone; the next one steps on from time.
    float t = rng.Percent(15) ? rng.Pick(kEdgeTimes) : time;
    if (special && rng.Percent(2)) t = kNaN;

    float v;
    // Nearly half the volumes equal level, so the mean is often exactly level and a multiple of it
    // falls on a threshold. Repeating the previous volume makes ties for the rolling maximum. Bar
    // 0 has no previous volume and draws a uniform one instead.
    const uint32_t roll = rng.Below(100);
    if (roll < 45)
      v = level;
    else if (roll < 75)
      v = level * rng.Pick(kMultiples);
    else if (roll < 85 && i > 0)
      v = s.bars.volume[i - 1];
    else
      v = rng.Uniform(0, 10 * level);
    if (special && rng.Percent(3))
      v = rng.Pick(std::vector<float>{kNaN, kInf, -kInf, -level, 3e38f, 1e-45f});

    auto price = [&] {
      if (special && rng.Percent(2)) return rng.Pick(kOdd);
      return rng.Pick(kPrices);
    };
    const float o = price();
    const float c = price();
    float h = price();
    float l = price();
    if (rng.Percent(80)) {  // mostly a sensible bar around open and close
      // fmax and fmin return the other operand when one is NaN, so a NaN high or low gives way to
      // the open or close here; it stays in the bars that skip this step.
      h = std::fmax(h, std::fmax(o, c));
      l = std::fmin(l, std::fmin(o, c));
    }
    s.bars.Add(Bar().Open(o).High(h).Low(l).Close(c).Volume(v).Time(t).Day(key));
  }

  EngineParameters& p = s.p;
  // The windows fall on both sides of the series length, and n - 1 is 0 for a single bar.
  p.volumePeriod =
      rng.Pick(std::vector<int32_t>{1, 2, 3, 5, 50, 0, -5, n - 1, n, n + 1, INT32_MAX, INT32_MIN});
  p.peakWindow = rng.Pick(std::vector<int32_t>{1, 2, 3, 7, n - 1, n, INT32_MAX, 0, -4, INT32_MIN});
  const std::vector<float> kFactors = {8, 5, 4, 1, 0.5f, 0, -0.0f, -1, kNaN, kInf, 4.8f, 2};
  p.yellowFactor = Maybe(rng, 8.0f, kFactors);
  p.blueFactor = Maybe(rng, 5.0f, kFactors);
  p.orangeFactor = Maybe(rng, 4.0f, kFactors);
  // Start and end are drawn independently, so the window may be empty, as with 150000 to 91500.
  p.blueStartTime =
      Maybe(rng, 91500,
            std::vector<int32_t>{91459, 91500, 92000, 100000, 150000, 0, INT32_MIN, INT32_MAX});
  p.blueEndTime = Maybe(
      rng, 150000, std::vector<int32_t>{145959, 150000, 91500, 100000, 0, INT32_MIN, INT32_MAX});
  p.riskAmount = rng.Pick(
      std::vector<float>{1000, 100, 0, -0.0f, -5, kNaN, kInf, 1e-30f, 3e38f, rng.Uniform(0, 5000)});
  // The values 2 and 9 tell a test for nonzero from a test for 1.
  p.openingOnly = rng.Pick(std::vector<uint8_t>{0, 1, 2});
  p.anchorBaseline = rng.Pick(std::vector<uint8_t>{0, 1, 9});

  // Aim at exact ties: set a few volumes to a threshold of their bar as the
  // model computes it (it stays a tie where the baseline does not depend on
  // the bar's own volume, as with an anchor), and a few closes to the
  // previous day's levels.
  if (rng.Percent(60)) {
    for (int k = 0; k < 4; ++k) {
      const int32_t i = static_cast<int32_t>(rng.Below(static_cast<uint32_t>(n)));
      // Recomputed on each round, because the volume set in the round before may have moved the
      // means.
      const std::vector<float> baseline =
          model::Baseline(model::RollingMean(s.bars.volume, p.volumePeriod), s.bars.timeOfDay,
                          s.bars.dayKey, p.anchorBaseline != 0);
      const float factor =
          rng.Pick(std::vector<float>{p.yellowFactor, p.blueFactor, p.orangeFactor});
      s.bars.volume[i] = factor * baseline[i];
    }
  }
  std::vector<float> prevHigh, prevLow;
  // Once is enough here: the loop below changes closes and opens, while the levels depend on
  // highs, lows and keys.
  model::PreviousDay(s.bars.high, s.bars.low, s.bars.dayKey, &prevHigh, &prevLow);
  for (int32_t i = 0; i < n; ++i) {
    if (rng.Percent(10)) s.bars.close[i] = rng.Percent(50) ? prevHigh[i] : prevLow[i];
    if (rng.Percent(10)) s.bars.open[i] = s.bars.close[i];
  }
  return s;
}

// How often the random runs reach each case the comparison must cover.
struct Coverage {
  // Count touches each name even when its condition is false, so a case that was not reached
  // stands here with 0 and fails the final check instead of being absent.
  std::map<std::string, int> counts;

  void Count(const Scenario& s, const model::Run& m) {
    const Bars& b = s.bars;
    const EngineParameters& p = s.p;
    for (int32_t i = 0; i < b.size(); ++i) {
      const model::Flags& f = m.flags[i];
      const float v = b.volume[i];
      const float base = m.volumeBaseline[i];
      counts["yellow"] += f.yellow;
      counts["blue"] += f.blue;
      counts["orange"] += f.orange;
      counts["above"] += f.aboveDayHigh;
      counts["below"] += f.belowDayLow;
      counts["ptBlue"] += f.ptBlue;
      counts["buy"] += f.buy;
      counts["sell"] += f.sell;
      counts["scanBuy without buy"] += f.scanBuy && !f.buy;
      counts["scanSell without sell"] += f.scanSell && !f.sell;
      counts["scanBuy and scanSell"] += f.scanBuy && f.scanSell;
      counts["ptBlue, signals not allowed"] += f.ptBlue && !f.signalsAllowed;
      // isfinite keeps an infinite volume that equals an infinite threshold from passing as a tie.
      counts["yellow tie"] += std::isfinite(v) && v == p.yellowFactor * base;
      // With random factors the yellow threshold may lie below the blue one; a volume over yellow
      // says nothing about how the blue tie is decided, so it is left out.
      counts["blue tie"] +=
          std::isfinite(v) && v == p.blueFactor * base && !(v > p.yellowFactor * base);
      counts["orange tie"] +=
          std::isfinite(v) && v == p.orangeFactor * base && v == m.volumePeak[i];
      counts["over yellow, declining follow-on"] += v > p.yellowFactor * base && !f.yellow;
      counts["close on a previous level"] +=
          m.prevDayHigh[i] != NoPreviousDay && m.prevDayLow[i] != NoPreviousDay &&
          (b.close[i] == m.prevDayHigh[i] || b.close[i] == m.prevDayLow[i]);
      counts["NaN baseline"] += std::isnan(base);
      // A held baseline that happens to equal the bar's own mean is not counted, as it could not
      // show whether the anchor works.
      counts["anchored bar"] += p.anchorBaseline != 0 && base != m.averageVolume[i];
    }
  }
};

TEST(RunEngine, MatchesTheLiteralModelOnRandomSeries) {
  Rng rng(0x0B5E55EDu);
  Coverage coverage;
  for (int scenario = 0; scenario < 5000; ++scenario) {
    const Scenario s = RandomScenario(rng);
    const model::Run m = model::RunModel(s.bars, s.p);
    coverage.Count(s, m);
    const int32_t n = s.bars.size();
    // The run again in blocks of a few bars, so that every carried state
    // crosses many block boundaries, at odd places too.
    const int32_t block = rng.Pick(std::vector<int32_t>{1, 2, 3, 4, 5, 8, 12, 64});
    // One storage serves all modes of the scenario, so anything a run leaves behind and the next
    // one wrongly picks up shows as a difference.
    RunStorage storage;
    ASSERT_TRUE(storage.Acquire(n, s.p.peakWindow, block));
    for (OutputMode mode = -1; mode <= kLastMode + 1; ++mode) {
      const std::vector<float> out = Output(s.bars.View(), s.p, mode, static_cast<size_t>(n) + 1);
      std::vector<float> blocks(static_cast<size_t>(n) + 1, kUnwritten);
      // ComputeRun is called without RunEngine's checks, so the mode is tested and the windows are
      // raised here.
      if (mode >= 0 && mode <= kLastMode)
        ComputeRun(s.bars.View(), WithWindowsOfOneOrMore(s.p), mode, blocks.data(),
                   storage.arrays());
      // Slot n lies one past the series and must still hold kUnwritten.
      for (int32_t i = 0; i <= n; ++i) {
        float want = kUnwritten;
        if (i < n) model::ModeValue(m, s.bars, s.p, mode, i, &want);
        for (int run = 0; run < 2; ++run) {
          const float got = run == 0 ? out[i] : blocks[i];
          // Comparing bits lets a NaN match itself and tells +0 from -0.
          if (FloatBits(got) == FloatBits(want)) continue;
          FAIL() << "scenario " << scenario << ", mode " << mode << ", bar " << i
                 << (run == 0 ? "" : ", in blocks of " + std::to_string(block)) << ": got "
                 << DescribeFloat(got) << ", want " << DescribeFloat(want) << "\n"
                 << Describe(s, m, i < n ? i : n - 1);
        }
      }
    }
  }
  // FAIL leaves the test at the first mismatch, so this is reached only when all runs agreed.
  for (const auto& [name, count] : coverage.counts) {
    SCOPED_TRACE(name);
    EXPECT_GE(count, 30) << "the random series rarely reach this case";
  }
}

}  // namespace
}  // namespace orvik
