/*
 * Checks FillVolumeBaseline against hand-worked series, against series with no bars, and against a
 * plain reference model on random ones. Small helpers build a series from times and day keys,
 * compute the rolling mean and run the fill, each into an array preset to -7 so that an unwritten
 * element shows up as a mismatch. Results are compared by their bits, which lets NaN be an
 * expected value.
 */
#include "engine/volume_baseline.h"

#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/rolling_mean.h"
#include "engine/test_models.h"
#include "tests/support/same_bits.h"

namespace orvik {
namespace {

using model::Rng;
using test::Bar;
using test::Bars;
using test::FloatFromBits;
using test::kInf;
using test::kNaN;

std::vector<float> Mean(const std::vector<float>& volume, int32_t period) {
  std::vector<float> out(volume.size(), -7.0f);
  RollingMeanVolume(volume.data(), static_cast<int32_t>(volume.size()), period, out.data());
  return out;
}

// Only timeOfDay, dayKey and the bar count matter to the baseline.
Bars Times(const std::vector<float>& timeOfDay, const std::vector<float>& dayKey) {
  // The two lists must be equally long: the bars are sized from timeOfDay, and dayKey is then
  // replaced whole.
  Bars bars;
  bars.Resize(timeOfDay.size());
  bars.timeOfDay = timeOfDay;
  bars.dayKey = dayKey;
  return bars;
}

// average must hold one value per bar, because the output is sized from average while the fill
// takes its count from the bars.
std::vector<float> Baseline(const Bars& bars, bool anchor, const std::vector<float>& average) {
  std::vector<float> out(average.size(), -7.0f);
  FillVolumeBaseline(bars.View(), anchor, average.data(), out.data());
  return out;
}

TEST(FillVolumeBaseline, AnchorsEachDayAtItsFirstOpeningWindowBar) {
  // Day 1 has no window bar and uses its own means; day 2 anchors at its
  // 91500 bar to the mean of its 91000 bar; day 3 has no window bar and
  // keeps day 2's anchor; day 4 anchors to the mean of the bar before it.
  const Bars bars =
      Times({151500, 152000, 91000, 91500, 92000, 100000, 91500}, {1, 1, 2, 2, 2, 3, 4});
  // With period 2, bar 0 has only itself (10), bar 1 gives (10 + 20) / 2 = 15 and bar 2 gives (20
  // + 30) / 2 = 25.
  const std::vector<float> average = Mean({10, 20, 30, 40, 50, 60, 70}, 2);
  EXPECT_SAME_BITS(average, (std::vector<float>{10, 15, 25, 35, 45, 55, 65}));
  // Bar 3 takes average[2] = 25, which bars 4 and 5 keep, and bar 6 takes average[5] = 55.
  EXPECT_SAME_BITS(Baseline(bars, true, average), (std::vector<float>{10, 15, 25, 25, 25, 25, 55}));
  EXPECT_SAME_BITS(Baseline(bars, false, average), average);
}

TEST(FillVolumeBaseline, AnchorRules) {
  const float kBig = 3e9f;  // rounds to INT32_MIN like a NaN key
  struct Case {
    const char* name;
    // The four lists run in parallel, one element per bar. The averages are given directly, not
    // computed from volumes, so a case can put a NaN exactly where it needs one.
    std::vector<float> time, day, average, want;
  };
  // The cases want halves rounded away from zero: key 1.5 counts as day 2, and key -0.5 as -1,
  // which equals the starting anchored day and so takes no anchor.
  const Case kCases[] = {
      {"bar 0 in the window anchors to its own mean",
       {91500, 91600, 100000},
       {1, 1, 1},
       {10, 20, 30},
       {10, 10, 10}},
      {"a series that starts after the window uses its own means",
       {100000, 110000, 91500, 100000},
       {1, 1, 2, 2},
       {10, 20, 30, 40},
       {10, 20, 20, 20}},
      {"one-minute bars: only the first window bar anchors",
       {91400, 91500, 91600, 91700, 91800},
       {1, 1, 1, 1, 1},
       {7, 10, 20, 30, 40},
       {7, 7, 7, 7, 7}},
      {"91499.5 counts as 91500",
       {100000, 91499.5f, 100000},
       {1, 2, 2},
       {10, 20, 30},
       {10, 10, 10}},
      {"91999.5 counts as 92000, outside",
       {100000, 91999.5f, 100000},
       {1, 2, 2},
       {10, 20, 30},
       {10, 20, 30}},
      {"91999 is inside", {100000, 91999, 100000}, {1, 2, 2}, {10, 20, 30}, {10, 10, 10}},
      {"a day key rounding to -1 takes no anchor",
       {91500, 91600, 91700, 91500},
       {-1, -1.4f, -0.5f, 2},
       {10, 20, 30, 40},
       {10, 20, 30, 30}},
      {"a key that comes back to the anchored day takes no new anchor",
       {91500, 100000, 100000, 91500, 100000},
       {1, 1, 2, 1, 1},
       {10, 20, 30, 40, 50},
       {10, 10, 10, 10, 10}},
      {"day keys are compared rounded",
       {91500, 91500, 91500},
       {1, 1.4f, 1.5f},
       {10, 20, 30},
       {10, 10, 20}},
      {"NaN and out-of-range keys are one day",
       {100000, 91500, 91500, 91600, 91500},
       {1, 1, kNaN, kNaN, kBig},
       {10, 20, 30, 40, 50},
       {10, 10, 20, 20, 20}},
      {"a NaN time never anchors", {kNaN, kNaN}, {1, 2}, {10, 20}, {10, 20}},
      {"a NaN mean before the window bar falls back to the bar's own",
       {100000, 91500, 100000},
       {1, 2, 2},
       {kNaN, 20, 30},
       {kNaN, 20, 20}},
      {"a NaN anchor leaves each bar its own mean",
       {100000, 91500, 100000, 100000},
       {1, 2, 2, 2},
       {kNaN, kNaN, 30, 40},
       {kNaN, kNaN, 30, 40}},
      {"a NaN anchor replaces the one before it",
       {91500, 100000, 91500, 100000},
       {1, 1, 2, 2},
       {10, kNaN, kNaN, 40},
       {10, 10, kNaN, 40}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_BITS(Baseline(Times(c.time, c.day), true, c.average), c.want);
  }
}

TEST(FillVolumeBaseline, WithoutAnchorCopiesTheMeanBitForBit) {
  // The NaN carries extra payload bits, which a copy must keep. The times and keys below would
  // anchor if the flag were ignored: bar 2 would then get bar 1's infinity instead of 1.
  const std::vector<float> average = {FloatFromBits(0x7FC01234u), kInf, 1.0f, 12.5f};
  const Bars bars = Times({91500, 91500, 91600, 91700}, {1, 2, 3, 4});
  EXPECT_SAME_BITS(Baseline(bars, false, average), average);
}

TEST(FillVolumeBaseline, CountZeroWritesNothing) {
  // The arrays really hold one bar and only barCount is lowered below, so a stray write would
  // replace the -7 in out[0].
  Bars bars = Times({91500}, {1});
  BarSeries series = bars.View();
  const float average[] = {5};
  float out[] = {-7.0f};
  for (int32_t count : {0, -3}) {
    series.barCount = count;
    FillVolumeBaseline(series, true, average, out);
    FillVolumeBaseline(series, false, average, out);
    EXPECT_SAME_BITS(out[0], -7.0f);
  }
}

// Random series against the literal model: the mean's window bookkeeping
// (the sum is carried the same way in both, so the values agree to the
// bit) and the anchor rules, over periods and keys aimed at the edges.
TEST(VolumeBaseline, MatchesTheModelOnRandomSeries) {
  // The fixed seed makes every run draw the same series, so a failure can be repeated from its
  // series number.
  Rng rng(20240611);
  // Two volumes of 3e38 add up to more than a float can hold, 1e-45 is denormal, and from 16777216
  // on a float can no longer represent every integer.
  const std::vector<float> kVolumes = {0,    0.5f,  1,  10,     100,         250,
                                       1e6f, 3e38f, -5, 1e-45f, 16777216.0f, 1e17f};
  const std::vector<float> kSpecial = {kNaN, kInf, -kInf};
  const std::vector<float> kTimes = {91000,    91459, 91499.5f, 91500, 91700, 91959, 91999,
                                     91999.5f, 92000, 100000,   kNaN,  -0.5f, 151500};
  // A jitter of 0.49 stays within the day, while 0.5 can reach the next one: 1 + 0.5 rounds to 2.
  const std::vector<float> kDayJitter = {0, 0.4f, -0.4f, 0.49f, 0.5f, -0.5f};
  for (int series = 0; series < 3000; ++series) {
    // Some series hold an opening-window time only now and then, as a
    // session does, so that long stretches hold none.
    const bool sparse = rng.Percent(30);
    const int32_t n = 1 + static_cast<int32_t>(rng.Below(sparse ? 300 : 80));
    const bool special = rng.Percent(20);
    Bars bars;
    // Starting between -2 and 2 makes many series meet key -1, the value that stands for no anchor
    // yet.
    float day = static_cast<float>(static_cast<int32_t>(rng.Below(5)) - 2);
    for (int32_t i = 0; i < n; ++i) {
      float v = rng.Percent(50) ? rng.Uniform(0, 1000) : rng.Pick(kVolumes);
      if (special && rng.Percent(5)) v = rng.Pick(kSpecial);
      // About a fifth of the day changes step backwards, so a key that was already anchored can
      // come back.
      if (rng.Percent(15)) day += rng.Percent(80) ? 1.0f : -1.0f;
      float key = day + rng.Pick(kDayJitter);
      if (rng.Percent(3)) key = rng.Percent(50) ? kNaN : 3e9f;
      const float time = sparse && !rng.Percent(4) ? 100000.0f : rng.Pick(kTimes);
      bars.Add(Bar().Volume(v).Time(time).Day(key));
    }
    // For a one-bar series n - 1 is 0. The periods also cover windows longer than the series, and
    // the int32_t limits, where careless window arithmetic would overflow.
    const std::vector<int32_t> kPeriods = {1,  2,     3, 5,     50,        0,
                                           -5, n - 1, n, n + 1, INT32_MAX, INT32_MIN};
    const int32_t period = rng.Pick(kPeriods);
    const bool anchor = rng.Percent(70);
    SCOPED_TRACE(::testing::Message() << "series " << series << ", " << n << " bars, period "
                                      << period << ", anchor " << anchor);
    const std::vector<float> average = Mean(bars.volume, period);
    // The mean is checked first, and a mismatch ends the test, so a wrong mean is not reported as
    // a wrong baseline.
    ASSERT_TRUE(::orvik::test::SameBits(average, model::RollingMean(bars.volume, period)));
    // Both sides get the same average, so a difference here comes from the anchor rules or the
    // copy alone.
    ASSERT_TRUE(
        ::orvik::test::SameBits(Baseline(bars, anchor, average),
                                model::Baseline(average, bars.timeOfDay, bars.dayKey, anchor)));
  }
}

}  // namespace
}  // namespace orvik
