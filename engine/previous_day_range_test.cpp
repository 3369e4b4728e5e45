/*
 * Tests PreviousDayRange, which gives each bar the highest high and lowest low of the day before
 * its own, a day being a run of neighbouring bars whose keys round to the same integer.
 * Hand-worked bars go through Days and then Range, random ones are built bar by bar and checked
 * against a plain model, and the test of missing outputs calls the function directly. Results are
 * compared by their bits, so the sign of a zero and the payload of a NaN count too.
 */
#include "engine/previous_day_range.h"

#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_math.h"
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

const float kNone = NoPreviousDay;
// Fills the output slots before a call; a slot that still holds it afterwards was not written.
const float kUnwritten = -7.0f;

// The three vectors must have equal lengths, since the bars are sized from high alone and each
// column is then replaced whole.
Bars Days(const std::vector<float>& high, const std::vector<float>& low,
          const std::vector<float>& dayKey) {
  Bars bars;
  bars.Resize(high.size());
  bars.high = high;
  bars.low = low;
  bars.dayKey = dayKey;
  return bars;
}

// Runs PreviousDayRange with one guard slot past the end of each output.
void Range(const Bars& bars, std::vector<float>* prevHigh, std::vector<float>* prevLow) {
  prevHigh->assign(bars.high.size() + 1, kUnwritten);
  prevLow->assign(bars.high.size() + 1, kUnwritten);
  PreviousDayRange(bars.View(), prevHigh->data(), prevLow->data());
  EXPECT_SAME_BITS(prevHigh->back(), kUnwritten);
  EXPECT_SAME_BITS(prevLow->back(), kUnwritten);
  // Without the guard the vectors hold one value per bar and can be compared whole with the
  // expected ones.
  prevHigh->pop_back();
  prevLow->pop_back();
}

TEST(PreviousDayRange, GivesEachDayTheRangeOfTheDayBefore) {
  const float kBig = 3e9f;  // rounds to INT32_MIN like a NaN key
  struct Case {
    const char* name;
    std::vector<float> high, low, day, wantHigh, wantLow;
  };
  // In the first case the keys 1 1 2 2 1 1 make three days. The first has high 11 and low 5, which
  // the second day shows; the second has 12 and 3, which the third shows, although its key equals
  // the first day's. In the fractional case the keys round to 1 1 2 2 3, so the last bar gets 13
  // and 7 from the two bars before it.
  const Case kCases[] = {
      {"a key that comes back begins a new day",
       {10, 11, 12, 9, 8, 7},
       {5, 6, 4, 3, 2, 1},
       {1, 1, 2, 2, 1, 1},
       {kNone, kNone, 11, 11, 12, 12},
       {kNone, kNone, 5, 5, 3, 3}},
      {"one day", {10, 11, 12}, {5, 6, 7}, {3, 3, 3}, {kNone, kNone, kNone}, {kNone, kNone, kNone}},
      {"one bar", {10}, {5}, {3}, {kNone}, {kNone}},
      {"one bar per day", {10, 11, 12}, {5, 6, 7}, {1, 2, 3}, {kNone, 10, 11}, {kNone, 5, 6}},
      {"fractional keys are rounded",
       {10, 11, 12, 13, 14},
       {5, 6, 7, 8, 9},
       {0.6f, 1.4f, 1.5f, 2.49f, 2.5f},
       {kNone, kNone, 11, 11, 13},
       {kNone, kNone, 5, 5, 7}},
      {"halves go away from zero",
       {10, 11, 12},
       {5, 6, 7},
       {0.5f, 1, -0.5f},
       {kNone, kNone, 11},
       {kNone, kNone, 5}},
      {"negative keys",
       {10, 11, 12, 13},
       {5, 6, 7, 8},
       {-1, -1.4f, -1.5f, -2},
       {kNone, kNone, 11, 11},
       {kNone, kNone, 5, 5}},
      {"NaN and out-of-range keys form one day",
       {10, 11, 12, 13, 14},
       {5, 6, 7, 8, 9},
       {1, kNaN, kBig, -kBig, kInf},
       {kNone, 10, 10, 10, 10},
       {kNone, 5, 5, 5, 5}},
      {"NaN prices after a day's first bar are passed over",
       {10, kNaN, 12, 20},
       {5, 6, kNaN, 1},
       {1, 1, 1, 2},
       {kNone, kNone, kNone, 12},
       {kNone, kNone, kNone, 5}},
      {"a NaN high on a day's first bar is its high",
       {kNaN, 11, 12, 20},
       {5, 6, 7, 1},
       {1, 1, 1, 2},
       {kNone, kNone, kNone, kNaN},
       {kNone, kNone, kNone, 5}},
      {"infinite prices",
       {kInf, 11, 20},
       {5, -kInf, 1},
       {1, 1, 2},
       {kNone, kNone, kInf},
       {kNone, kNone, -kInf}},
      {"the last day's range goes nowhere", {10, 99}, {5, 1}, {1, 2}, {kNone, 10}, {kNone, 5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<float> prevHigh, prevLow;
    Range(Days(c.high, c.low, c.day), &prevHigh, &prevLow);
    EXPECT_SAME_BITS(prevHigh, c.wantHigh);
    EXPECT_SAME_BITS(prevLow, c.wantLow);
  }
}

TEST(PreviousDayRange, CopiesLevelsBitForBit) {
  const float payload = FloatFromBits(0xFFC0ABCDu);
  std::vector<float> prevHigh, prevLow;
  // Bar 2 opens the second day, so its slots show what the first day kept. The high of bar 1
  // cannot displace the NaN, because a comparison with NaN is false.
  Range(Days({payload, -0.0f, 1}, {-0.0f, 0.0f, 1}, {1, 1, 2}), &prevHigh, &prevLow);
  EXPECT_SAME_BITS(prevHigh[2], payload);
  // 0 < -0 is false, so the day's first low, -0, stays.
  EXPECT_SAME_BITS(prevLow[2], -0.0f);
}

TEST(PreviousDayRange, MissingOutputOrNoBarsWritesNothing) {
  // The two bars lie on different days, so a call that did run would write 10 and 5 for the second
  // bar.
  Bars bars = Days({10, 11}, {5, 6}, {1, 2});
  BarSeries series = bars.View();
  float high[] = {kUnwritten, kUnwritten};
  float low[] = {kUnwritten, kUnwritten};
  PreviousDayRange(series, nullptr, low);
  PreviousDayRange(series, high, nullptr);
  for (int32_t count : {0, -3, INT32_MIN}) {
    series.barCount = count;
    PreviousDayRange(series, high, low);
  }
  for (float v : {high[0], high[1], low[0], low[1]}) EXPECT_SAME_BITS(v, kUnwritten);
}

// The one-pass version against the literal scan-then-fill model. Days are
// long now and then, with keys that repeat their bits, so that runs of bars
// of one day are also taken four at a time.
TEST(PreviousDayRange, MatchesTheScanAndFillModelOnRandomSeries) {
  Rng rng(424242);
  // NoPreviousDay is also drawn as a price, so the marker must be treated like other values when
  // it comes in as a high or low.
  const std::vector<float> kPrices = {9, 10, 11, 12, -0.0f, 0.0f, kInf, -kInf, NoPreviousDay};
  // Added to day 1, 0.49 still rounds to 1 and 0.5 gives 1.5, which rounds to 2, while -0.5 gives
  // 0.5, which rounds back to 1. On day 0 both halves leave the day.
  const std::vector<float> kJitter = {0, 0.4f, -0.4f, 0.49f, 0.5f, -0.5f};
  for (int series = 0; series < 3000; ++series) {
    const int32_t n = 1 + static_cast<int32_t>(rng.Below(120));
    const uint32_t nanPercent = rng.Pick(std::vector<uint32_t>{0, 0, 5, 20});
    const uint32_t newDayPercent = rng.Pick(std::vector<uint32_t>{2, 5, 20, 50, 100});
    // Some series hold mostly zeros of both signs, where which of two
    // equal values a day keeps shows in the bits.
    const bool zeros = rng.Percent(20);
    const uint32_t jitterPercent = rng.Pick(std::vector<uint32_t>{0, 10, 100});
    Bars bars;
    float day = static_cast<float>(static_cast<int32_t>(rng.Below(7)) - 3);
    for (int32_t i = 0; i < n; ++i) {
      // below: the one value that is not a zero, lower than both for highs
      // and higher for lows, so that a day's range can move onto a zero.
      auto price = [&](float below) {
        if (rng.Percent(nanPercent)) return kNaN;
        if (zeros) return rng.Pick(std::vector<float>{-0.0f, 0.0f, below});
        return rng.Percent(60) ? rng.Pick(kPrices) : rng.Uniform(5, 15);
      };
      // A step back can return to a key used earlier, which must still begin a new day.
      if (rng.Percent(newDayPercent)) day += rng.Percent(75) ? 1.0f : -1.0f;
      float key = rng.Percent(jitterPercent) ? day + rng.Pick(kJitter) : day;
      // Both values round to the same out-of-range key. The variable day keeps its value, so an
      // ordinary bar after such a key begins a new day again.
      if (rng.Percent(3)) key = rng.Percent(50) ? kNaN : -3e9f;
      const float h = price(-1.0f);
      const float l = price(1.0f);
      bars.Add(Bar().High(h).Low(l).Day(key));
    }
    SCOPED_TRACE(::testing::Message() << "series " << series << ", " << n << " bars");
    std::vector<float> prevHigh, prevLow, wantHigh, wantLow;
    Range(bars, &prevHigh, &prevLow);
    model::PreviousDay(bars.high, bars.low, bars.dayKey, &wantHigh, &wantLow);
    ASSERT_TRUE(::orvik::test::SameBits(prevHigh, wantHigh));
    ASSERT_TRUE(::orvik::test::SameBits(prevLow, wantLow));
  }
}

}  // namespace
}  // namespace orvik
