// The classification through whole engine runs: the first day, bar 0, the
// look-back across days and openingOnly, where the working arrays come from
// the run itself rather than from a fixture.
#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_math.h"
#include "engine/engine.h"
#include "engine/test_models.h"
#include "tests/support/same_bits.h"

namespace orvik {
namespace {

using test::Bar;

// Whole runs whose volume baseline is exactly 100: five bars of volume 100
// on day 1, then an opening-window bar of volume 100 (on day 2, or on day 1
// for a series of one day) that anchors the baseline at their mean, 100,
// for every later bar (anchorBaseline on; no later bar lies in the opening
// window unless a case puts it there). The previous day's range of day 2
// is 90 to 110.
class FlatHistory {
 public:
  explicit FlatHistory(bool oneDay = false) {
    for (int i = 0; i < 5; ++i) Add(100, 100000 + static_cast<float>(i) * 100, 1);
    Add(100, 91500, oneDay ? 1.0f : 2.0f);
  }
  // A bar with open 100, the given close, and high and low around both.
  FlatHistory& Add(float volume, float time, float day, float close = 100) {
    const float high = close > 110 ? close : 110;
    const float low = close < 90 ? close : 90;
    bars_.Add(Bar().Open(100).High(high).Low(low).Close(close).Volume(volume).Time(time).Day(day));
    return *this;
  }
  std::vector<float> Run(OutputMode mode, uint8_t openingOnly = 0) const {
    EngineParameters p;
    p.anchorBaseline = 1;
    p.openingOnly = openingOnly;
    std::vector<float> out(static_cast<size_t>(bars_.size()), -7.0f);
    RunEngine(bars_.View(), p, mode, out.data());
    return out;
  }
  // The values of the bars added after the history.
  std::vector<float> Tail(OutputMode mode, uint8_t openingOnly = 0) const {
    const std::vector<float> all = Run(mode, openingOnly);
    return std::vector<float>(all.begin() + kHistory, all.end());
  }
  int32_t size() const { return bars_.size(); }

 private:
  static constexpr int kHistory = 6;
  test::Bars bars_;
};

TEST(ClassificationRun, FirstDayHasNoBreakouts) {
  // Two yellow bars that close above and below the history's range.
  FlatHistory oneDay(true);
  oneDay.Add(900, 100000, 1, 200).Add(900, 100100, 1, 1);
  const size_t n = static_cast<size_t>(oneDay.size());
  EXPECT_SAME_BITS(oneDay.Run(kTierCode), (std::vector<float>{0, 0, 0, 0, 0, 0, 3, 3}));
  for (OutputMode mode : {kSignal, kScanSignal, kBuy, kSell, kScanBuy, kScanSell, kPtBlue}) {
    SCOPED_TRACE(mode);
    EXPECT_SAME_BITS(oneDay.Run(mode), std::vector<float>(n, 0.0f));
  }
  for (OutputMode mode : {kPrevDayHigh, kPrevDayLow}) {
    SCOPED_TRACE(mode);
    EXPECT_SAME_BITS(oneDay.Run(mode), std::vector<float>(n, NoPreviousDay));
  }
  // The same bars on a second day break out of the first day's range.
  FlatHistory twoDays;
  twoDays.Add(900, 100000, 2, 200).Add(900, 100100, 2, 1);
  EXPECT_SAME_BITS(twoDays.Tail(kSignal), (std::vector<float>{1, -1}));
  EXPECT_SAME_BITS(twoDays.Tail(kPrevDayHigh), (std::vector<float>{110, 110}));
  EXPECT_SAME_BITS(twoDays.Tail(kPrevDayLow), (std::vector<float>{90, 90}));
}

TEST(ClassificationRun, BarZeroIsYellowOnItsOwnThreshold) {
  test::Bars bars;
  bars.Add(Bar().Open(100).High(200).Low(1).Close(200).Volume(900).Time(91500).Day(1));
  EngineParameters p;
  p.yellowFactor = 0.5f;  // bar 0's baseline is its own volume
  for (int openingOnly : {0, 1}) {
    p.openingOnly = static_cast<uint8_t>(openingOnly);
    float out = -7.0f;
    RunEngine(bars.View(), p, kTierCode, &out);
    EXPECT_SAME_BITS(out, 3.0f);
    for (OutputMode mode : {kSignal, kScanSignal, kPtBlue}) {
      RunEngine(bars.View(), p, mode, &out);
      EXPECT_SAME_BITS(out, 0.0f);
    }
    RunEngine(bars.View(), p, kPrevDayHigh, &out);
    EXPECT_SAME_BITS(out, NoPreviousDay);
  }
}

TEST(ClassificationRun, LookBackCrossesDayBoundaries) {
  FlatHistory declining;
  declining.Add(900, 150500, 2).Add(850, 100000, 3);
  EXPECT_SAME_BITS(declining.Tail(kTierCode), (std::vector<float>{3, 2}));
  FlatHistory rising;
  rising.Add(100, 150500, 2).Add(850, 100000, 3);
  EXPECT_SAME_BITS(rising.Tail(kTierCode), (std::vector<float>{0, 3}));
}

TEST(ClassificationRun, OpeningOnlyLimitsSignalsButNotTiers) {
  FlatHistory run;
  run.Add(900, 91600, 2, 111)    // in the window: buy
      .Add(900, 92000, 2, 111)   // after it: buy only without openingOnly
      .Add(900, 160000, 2, 89);  // outside the blue window too: sell
  EXPECT_SAME_BITS(run.Tail(kSignal, 1), (std::vector<float>{1, 0, 0}));
  EXPECT_SAME_BITS(run.Tail(kSignal, 0), (std::vector<float>{1, 1, -1}));
  EXPECT_SAME_BITS(run.Tail(kPtBlue, 1), (std::vector<float>{1, 1, 1}));
  EXPECT_SAME_BITS(run.Tail(kTierCode, 1), (std::vector<float>{3, 3, 3}));
}

}  // namespace
}  // namespace orvik
