#include "engine/compute_run.h"

#include <stdint.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
using test::kNaN;

constexpr int32_t kBlock = kRunBlockBars;

// How the volumes of a long series are drawn.
enum class Volumes {
  kIntegers,        // every window sum exact: the four-bar groups throughout
  kFractionsLater,  // integers, then fractions from inside the fourth block
  kNaNAtBlockEnds,  // NaN on the last bar of the first and third blocks
  kFractions,       // one bar after another from bar 0
};

// Bars of several blocks whose days begin where blocks do and do not: one
// day longer than a block, a day that begins on a block's first bar with
// its opening bar, a day whose opening bar is a block's first bar, and
// ordinary days of 375 bars. Each day's bar 1 is its first opening-window
// bar (91500); the times go on in steps of 100.
Bars LongSeries(Volumes kind, uint32_t seed) {
  const int32_t kDayStarts[] = {0, 6000, kBlock - 1 + 2 * kBlock, 3 * kBlock};
  Rng rng(seed);
  Bars bars;
  const int32_t n = 5 * kBlock + 1234;
  float day = 1;
  float time = 91400;
  const std::vector<float> kSpikes = {700, 800, 1000, 1300, 1600, 2000, 4000};
  const std::vector<float> kPrices = {98, 99, 99.5f, 100, 100.25f, 101, 102};
  for (int32_t i = 0; i < n; ++i) {
    bool newDay = i > 3 * kBlock && (i - 3 * kBlock) % 375 == 0;
    for (int32_t s : kDayStarts) newDay |= i == s && i > 0;
    if (newDay) {
      day += 1;
      time = i == 3 * kBlock ? 91500 : 91400;
    }
    // Mostly a level of 100, with rare spikes over the three thresholds of
    // a baseline near 150 to 200 (orange 4x, blue 5x, yellow 8x).
    float v = 100.0f;
    if (rng.Percent(6)) v = rng.Pick(kSpikes);
    if (rng.Percent(10) && i > 0) v = bars.volume[i - 1];
    const bool fraction =
        kind == Volumes::kFractions || (kind == Volumes::kFractionsLater && i >= 3 * kBlock + 2);
    if (fraction) v += 0.25f;
    if (kind == Volumes::kNaNAtBlockEnds && (i == kBlock - 1 || i == 3 * kBlock - 1)) v = kNaN;
    const float o = rng.Pick(kPrices);
    const float c = rng.Pick(kPrices);
    bars.Add(Bar()
                 .Open(o)
                 .High(std::max(o, c) + 1)
                 .Low(std::min(o, c) - 1)
                 .Close(c)
                 .Volume(v)
                 .Time(time)
                 .Day(day));
    time += 100;
  }
  return bars;
}

// Runs over several blocks whose windows, days, anchors, NaN stretches and
// exact-sum stretches straddle block boundaries give the literal model's
// bits in every mode.
TEST(ComputeRun, CarriesEveryStageAcrossBlockBoundaries) {
  struct Setting {
    const char* name;
    int32_t volumePeriod, peakWindow;
    uint8_t anchorBaseline, openingOnly;
  };
  const Setting kSettings[] = {
      {"defaults", 50, 3, 0, 0},
      {"scanner", 50, 3, 1, 1},
      {"period and window longer than a block", 5000, 5000, 1, 0},
      {"a window of two blocks and more", 1, 9000, 0, 0},
      {"the longest folded window", 7, 12, 1, 1},
      {"the shortest blocked window", 4097, 13, 0, 0},
      {"a window longer than the series", INT32_MAX, INT32_MAX, 1, 0},
  };
  const Volumes kKinds[] = {Volumes::kIntegers, Volumes::kFractionsLater, Volumes::kNaNAtBlockEnds,
                            Volumes::kFractions};
  for (const Volumes kind : kKinds) {
    const Bars bars = LongSeries(kind, 7u + static_cast<uint32_t>(kind));
    const int32_t n = bars.size();
    for (const Setting& s : kSettings) {
      SCOPED_TRACE(::testing::Message() << s.name << ", volumes " << static_cast<int>(kind));
      EngineParameters p;
      p.volumePeriod = s.volumePeriod;
      p.peakWindow = s.peakWindow;
      p.anchorBaseline = s.anchorBaseline;
      p.openingOnly = s.openingOnly;
      const model::Run m = model::RunModel(bars, p);
      int tiers[3] = {0, 0, 0};
      for (const model::Flags& f : m.flags) {
        tiers[0] += f.yellow;
        tiers[1] += f.blue;
        tiers[2] += f.orange;
      }
      // Tiers where a setting allows them: NaN ends every mean, a period of
      // one measures each bar against itself, and a long window's peak is
      // the largest spike, which is yellow.
      if (kind != Volumes::kNaNAtBlockEnds && s.volumePeriod > 1) {
        EXPECT_GT(tiers[0], 20);
        EXPECT_GT(tiers[1], 20);
        if (s.peakWindow <= 13) {
          EXPECT_GT(tiers[2], 20);
        }
      }
      RunStorage storage;
      ASSERT_TRUE(storage.Acquire(n, p.peakWindow));
      ASSERT_EQ(storage.arrays().blockBars, kBlock);
      std::vector<float> out(static_cast<size_t>(n));
      for (OutputMode mode = 0; mode <= kLastMode; ++mode) {
        ComputeRun(bars.View(), p, mode, out.data(), storage.arrays());
        for (int32_t i = 0; i < n; ++i) {
          float want = 0;
          model::ModeValue(m, bars, p, mode, i, &want);
          ASSERT_EQ(FloatBits(out[i]), FloatBits(want))
              << "mode " << mode << ", bar " << i << ": got " << DescribeFloat(out[i]) << ", want "
              << DescribeFloat(want);
        }
      }
    }
  }
}

// Orange bars over long windows are first checked by looking back from
// each; spikes that look back over the whole window use the looks up, and
// the rolling maximum takes over inside a block, as it does at the first
// NaN volume after blocks that were checked. Either way the bits are the
// model's.
TEST(ComputeRun, OrangeChecksHandOverToTheRollingMaximum) {
  // A level of 100 (500 in the last block), and from the third block on a
  // spike every 60 bars of 4.5 times the level: over four times the
  // baseline and under five times, so orange wherever it is the peak. A
  // first spike of 2000 is yellow and never checked: the spikes after it
  // look back to it over their whole windows until the looks run out
  // (windows of 5000 and more), and are their window's peak once it has
  // left or they outgrow it. With a first spike of 450 every spike is its
  // window's peak, and its look stops at the spike before it, a block
  // before when the spikes straddle one; the checks then go on to the end
  // or to the NaN.
  const int32_t n = 5 * kBlock + 77;
  const int32_t firstSpike = 2 * kBlock + 100;
  for (const float first : {2000.0f, 450.0f}) {
    for (const bool nanLater : {false, true}) {
      Bars bars;
      for (int32_t i = 0; i < n; ++i) {
        const float level = i >= 4 * kBlock ? 500.0f : 100.0f;
        float v = level;
        if (i >= firstSpike && (i - firstSpike) % 60 == 0) {
          v = i == firstSpike ? first : 4.5f * level;
        }
        if (nanLater && i == 3 * kBlock + 5) v = kNaN;
        const float day = static_cast<float>(1 + i / 900);
        bars.Add(Bar().Open(100).High(101).Low(99).Close(100).Volume(v).Time(100000).Day(day));
      }
      for (const int32_t window : {13, 61, 300, 5000, INT32_MAX}) {
        SCOPED_TRACE(::testing::Message() << "first spike " << first << ", window " << window
                                          << (nanLater ? ", NaN later" : ""));
        EngineParameters p;
        p.peakWindow = window;
        const model::Run m = model::RunModel(bars, p);
        int orange = 0;
        for (const model::Flags& f : m.flags) orange += f.orange;
        // Except where a window holds both the yellow spike and the NaN
        // from the NaN on: its peak is then the yellow spike's.
        if (!(first == 2000.0f && nanLater && window >= 5000)) {
          EXPECT_GT(orange, 0);
        }
        RunStorage storage;
        ASSERT_TRUE(storage.Acquire(n, window));
        std::vector<float> out(static_cast<size_t>(n));
        for (const OutputMode mode : {kTierCode, kColor, kOrange}) {
          ComputeRun(bars.View(), p, mode, out.data(), storage.arrays());
          for (int32_t i = 0; i < n; ++i) {
            float want = 0;
            model::ModeValue(m, bars, p, mode, i, &want);
            ASSERT_EQ(FloatBits(out[i]), FloatBits(want)) << "mode " << mode << ", bar " << i;
          }
        }
      }
    }
  }
}

// With openingOnly the signal modes form the mean only near the opening
// window's bars. Sessions of random lengths put those bars at every offset
// from the blocks' and the pass's groups of sixteen; each session opens
// with gaps over or under the day before and spikes of six to forty times
// a level that wanders, so that the signals there turn on the baselines,
// and a mean left out where it is read shows.
TEST(ComputeRun, OpeningOnlySignalsReadTheMeanWhereverTheWindowFalls) {
  Rng rng(977);
  Bars bars;
  const int32_t n = 4 * kBlock + 301;
  float level = 300;
  float day = 0;
  float price = 100;
  int32_t sessionBar = 0;
  int32_t sessionLength = 0;
  float time = 0;
  float scale = 1;
  for (int32_t i = 0; i < n; ++i) {
    if (sessionBar == sessionLength) {
      sessionBar = 0;
      sessionLength = 3 + static_cast<int32_t>(rng.Below(rng.Percent(50) ? 40 : 400));
      day += 1;
      time = rng.Percent(50) ? 91500.0f : 91400.0f;
      price += rng.Percent(50) ? 6.0f : -6.0f;
      // Some sessions trade volumes over 2^24, whose sums the mean carries
      // in doubles.
      scale = rng.Percent(20) ? 65536.0f : 1.0f;
    }
    level = std::max(50.0f, level + static_cast<float>(static_cast<int32_t>(rng.Below(21)) - 10));
    float v = std::round(level * rng.Uniform(0.8f, 1.2f));
    if (sessionBar < 8 && rng.Percent(30)) v = std::round(level * rng.Uniform(6.0f, 40.0f));
    v *= scale;
    const float o = price + rng.Uniform(-1, 1);
    const float c = price + rng.Uniform(-1, 1);
    bars.Add(Bar()
                 .Open(o)
                 .High(std::max(o, c) + 0.5f)
                 .Low(std::min(o, c) - 0.5f)
                 .Close(c)
                 .Volume(v)
                 .Time(time)
                 .Day(day));
    time += 100;
    ++sessionBar;
  }
  const OutputMode kSignals[] = {kSignal, kScanSignal, kBuy, kSell, kScanBuy, kScanSell};
  for (const int32_t period : {1, 3, 17, 50, 400, 5000}) {
    for (const int anchor : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "period " << period << ", anchor " << anchor);
      EngineParameters p;
      p.volumePeriod = period;
      p.anchorBaseline = static_cast<uint8_t>(anchor);
      p.openingOnly = 1;
      const model::Run m = model::RunModel(bars, p);
      RunStorage storage;
      ASSERT_TRUE(storage.Acquire(n, p.peakWindow));
      std::vector<float> out(static_cast<size_t>(n));
      int signals = 0;
      for (const OutputMode mode : kSignals) {
        ComputeRun(bars.View(), p, mode, out.data(), storage.arrays());
        for (int32_t i = 0; i < n; ++i) {
          float want = 0;
          model::ModeValue(m, bars, p, mode, i, &want);
          signals += want != 0;
          ASSERT_EQ(FloatBits(out[i]), FloatBits(want)) << "mode " << mode << ", bar " << i;
        }
      }
      if (period > 3) {
        EXPECT_GT(signals, 50);
      }
    }
  }
}

TEST(WorkingStorageBytes, IsBoundedWhateverTheBarCount) {
  struct Case {
    const char* name;
    int32_t bars, window, block;
    uint64_t want;
  };
  const uint64_t spacing = 384 + 60;  // the arrays' spacing, and room to align them
  const uint64_t arrays = 5 * uint64_t{kBlock} * 4 + spacing;
  const Case kCases[] = {
      {"one bar", 1, 3, kBlock, 5 * 4 + spacing + 4},
      {"fewer bars than a block", 1000, 3, kBlock, 5 * 1000 * 4 + spacing + 12},
      {"ten thousand bars", 10000, 3, kBlock, arrays + 12},
      {"the most bars", INT32_MAX, 3, kBlock, arrays + 12},
      {"a window of one", INT32_MAX, 1, kBlock, arrays + 4},
      {"window below one", INT32_MAX, -7, kBlock, arrays + 4},
      {"a window longer than the series", 10000, INT32_MAX, kBlock, arrays + 40000},
      {"blocks of one bar", 10000, 3, 1, 5 * 4 + spacing + 12},
      {"blocks below one count as one", 10000, 3, 0, 5 * 4 + spacing + 12},
      {"no bars", 0, 3, kBlock, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const size_t want = c.want > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(c.want);
    EXPECT_EQ(WorkingStorageBytes(c.bars, c.window, c.block), want);
  }
  // Every slot at once: more than a 32-bit address space holds.
  const uint64_t all = arrays + 4 * uint64_t{INT32_MAX};
  EXPECT_EQ(WorkingStorageBytes(INT32_MAX, INT32_MAX),
            all > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(all));
}

}  // namespace
}  // namespace orvik
