/*
 * Tests WritePriceLevels in two ways: bar by bar through Level, with worked values, NaNs and modes
 * it must ignore, and over a long random series against the same formulas written with the C
 * library. Loops over the modes step from one constant to the next, so they rely on kZero to kS3
 * being consecutive, with the S levels last. Comparisons are by bits, except where a test only
 * asks whether the result is NaN.
 */
#include "engine/price_levels.h"

#include <math.h>
#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/test_models.h"
#include "tests/support/same_bits.h"

namespace orvik {
namespace {

using model::Rng;
using test::FloatFromBits;
using test::kInf;
using test::kNaN;

const float kUnwritten = -7.0f;

// The value WritePriceLevels writes for one bar, checking that it writes
// output[0] and nothing past it.
float Level(float high, float low, float risk, OutputMode mode) {
  BarSeries series;
  // The series points at this function's own parameters, so it is valid only until Level returns.
  series.high = &high;
  series.low = &low;
  series.barCount = 1;
  float out[2] = {kUnwritten, kUnwritten};
  WritePriceLevels(series, risk, mode, out);
  EXPECT_SAME_BITS(out[1], kUnwritten);
  return out[0];
}

TEST(PriceLevels, WorkedBars) {
  struct Case {
    const char* name;
    float high, low, risk;
    OutputMode mode;
    float want;
  };
  // With high 99 and low 100 the difference is -1, so the range becomes 0.01: R1 is 99.01, S1 is
  // 99.99 and the quantity is 1000 / 0.01 = 100000. A risk of -100 over a range of 3 gives -33.3,
  // which floors to -34. The midpoint of 3e38 and 3e38 is infinite because the sum overflows
  // before it is halved.
  const Case kCases[] = {
      {"101/100 zero line", 101, 100, 1000, kZero, 0},
      {"101/100 stop", 101, 100, 1000, kStopLoss, 1},
      {"101/100 quantity", 101, 100, 1000, kQuantity, 1000},
      {"101/100 mid", 101, 100, 1000, kMid, 100},
      {"101/100 R1", 101, 100, 1000, kR1, 102},
      {"101/100 R2", 101, 100, 1000, kR2, 103},
      {"101/100 R3", 101, 100, 1000, kR3, 104},
      {"101/100 S1", 101, 100, 1000, kS1, 99},
      {"101/100 S2", 101, 100, 1000, kS2, 98},
      {"101/100 S3", 101, 100, 1000, kS3, 97},
      {"range 0.25: 2.5 tenths go to 3", 100.25f, 100, 100, kStopLoss, 0.3f},
      {"range 0.25 quantity", 100.25f, 100, 100, kQuantity, 400},
      {"range 0.25 mid", 100.25f, 100, 100, kMid, 100},
      {"empty range is 0.01: stop", 100, 100, 1000, kStopLoss, 0.1f},
      {"empty range is 0.01: quantity", 100, 100, 1000, kQuantity, 100000},
      {"empty range is 0.01: R1", 100, 100, 1000, kR1, 100.0f + 0.01f},
      {"empty range is 0.01: S1", 100, 100, 1000, kS1, 100.0f - 0.01f},
      {"empty range is 0.01: R2 adds 0.02", 100, 100, 1000, kR2, 100.0f + 0.02f},
      {"empty range is 0.01: R3", 100, 100, 1000, kR3, 100.0f + 0.01f * 3.0f},
      {"high below low: R1 from the high", 99, 100, 1000, kR1, 99.01f},
      {"high below low: S1 from the low", 99, 100, 1000, kS1, 99.99f},
      {"high below low: quantity", 99, 100, 1000, kQuantity, 100000},
      {"range 0.04: stop raised to 0.1", 0.04f, 0, 1000, kStopLoss, 0.1f},
      {"range 0.04 above 100", 100.04f, 100, 1000, kStopLoss, 0.1f},
      {"range 0.05: one tenth", 0.05f, 0, 1000, kStopLoss, 0.1f},
      {"range 0.15: 1.5 tenths go to 2", 0.15f, 0, 1000, kStopLoss, 0.2f},
      {"range 0.34: 3 tenths", 0.34f, 0, 1000, kStopLoss, 0.3f},
      {"risk 0: positive zero", 101, 100, 0, kQuantity, 0.0f},
      {"negative risk floors toward minus infinity", 3, 0, -100, kQuantity, -34},
      {"risk 100 over range 3", 3, 0, 100, kQuantity, 33},
      {"range beyond the risk", 103, 100, 1, kQuantity, 0},
      {"a quantity beyond 2^24", 100, 100, 1e30f, kQuantity, 1e30f / 0.01f},
      {"mid floors a half down", -100, -101, 1000, kMid, -101},
      {"mid of -1.5 and 0.5", 0.5f, -1.5f, 1000, kMid, -1},
      {"mid keeps negative zero", -0.0f, -0.0f, 1000, kMid, -0.0f},
      {"mid past the float range", 3e38f, 3e38f, 1000, kMid, kInf},
      {"infinite high: stop", kInf, 100, 1000, kStopLoss, kInf},
      {"infinite high: quantity", kInf, 100, 1000, kQuantity, 0},
      {"infinite high: mid", kInf, 100, 1000, kMid, kInf},
      {"infinite high: S1", kInf, 100, 1000, kS1, -kInf},
      {"minus infinite low: R3", 100, -kInf, 1000, kR3, kInf},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_BITS(Level(c.high, c.low, c.risk, c.mode), c.want);
  }
}

TEST(PriceLevels, NotANumberRangeGivesNotANumber) {
  struct Case {
    const char* name;
    float high, low;
  };
  // In the last case the range is infinity minus infinity, which is NaN. The minimum of 0.01 does
  // not replace a NaN, since 0.01 > NaN is false.
  const Case kCases[] = {
      {"NaN high", kNaN, 100},
      {"NaN low", 100, kNaN},
      {"infinite high and low", kInf, kInf},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starts after kZero, which uses neither price and is checked on its own below.
    for (OutputMode mode = kStopLoss; mode <= kS3; ++mode) {
      SCOPED_TRACE(mode);
      // The midpoint does not use the range: inf + inf is a number there.
      const bool wantNaN = mode != kMid || isnan(c.high + c.low);
      EXPECT_EQ(isnan(Level(c.high, c.low, 1000, mode)), wantNaN);
    }
    EXPECT_SAME_BITS(Level(c.high, c.low, 1000, kZero), 0.0f);
  }
}

// Two NaNs with different payloads: each level carries the payload the
// operations give in their written order (high - low passes high's, low +
// high low's), quieted, whatever order the compiler chose.
TEST(PriceLevels, TwoNaNsGiveTheWrittenOperandsPayload) {
  const float highNaN = FloatFromBits(0x7FC0AAAAu);
  const float lowNaN = FloatFromBits(0xFFC0BBBBu);
  // The payload of highNaN without the quiet bit. Setting that bit, 0x00400000, turns 0x7F80AAAA
  // into 0x7FC0AAAA, so both highs are expected to give highNaN.
  const float signalingHigh = FloatFromBits(0x7F80AAAAu);
  for (float high : {highNaN, signalingHigh}) {
    SCOPED_TRACE(test::DescribeFloat(high));
    for (OutputMode mode = kStopLoss; mode <= kS3; ++mode) {
      SCOPED_TRACE(mode);
      // The midpoint adds the high to the low, and S1 to S3 subtract from the low. The other
      // levels meet the high first, either in the range or as the value the range is added to.
      const bool fromLow = mode == kMid || mode >= kS1;
      EXPECT_SAME_BITS(Level(high, lowNaN, 1000, mode), fromLow ? lowNaN : highNaN);
    }
  }
}

TEST(PriceLevels, OtherModesWriteNothing) {
  // The first two are modes outside the price levels and the rest are no modes at all. Level
  // returns its slot as it was filled when nothing is written.
  for (OutputMode mode : {kPrevDayLow, kTierCode, kLastMode + 1, -1, INT32_MIN}) {
    SCOPED_TRACE(mode);
    EXPECT_SAME_BITS(Level(101, 100, 1000, mode), kUnwritten);
  }
}

// Every level against the formulas written out with the C library's roundf
// and floor, on bars whose high and low are random bit patterns or lie on a
// grid of hundredths.
TEST(PriceLevels, MatchTheFormulasWithTheCLibrary) {
  Rng rng(31337);
  const int32_t kBars = 4096;
  std::vector<float> high(kBars), low(kBars);
  auto price = [&] {
    // Raw bits bring in NaNs, infinities and extreme magnitudes. The grid of 0.05 above 100 gives
    // differences close to half a tenth, where the rounding of the stop-loss distance is decided.
    switch (rng.Below(4)) {
      case 0: return FloatFromBits(rng.Bits());
      case 1: return static_cast<float>(rng.Below(20000)) / 100.0f;
      case 2: return rng.Uniform(-10, 10);
      default: return 100.0f + static_cast<float>(rng.Below(100)) * 0.05f;
    }
  };
  for (int32_t i = 0; i < kBars; ++i) {
    high[i] = price();
    // Often the low is set 0 to 2.99 below the high, which gives small ranges and sometimes an
    // empty one. Two independent prices would seldom lie so close.
    low[i] = rng.Percent(30) ? high[i] - static_cast<float>(rng.Below(300)) / 100.0f : price();
  }
  BarSeries series;
  series.high = high.data();
  series.low = low.data();
  series.barCount = kBars;
  for (int round = 0; round < 20; ++round) {
    // The first ten rounds use ordinary amounts; the other ten use random bits, so the risk can
    // also be negative, infinite or NaN.
    const float risk = round < 10 ? rng.Uniform(0, 100000) : FloatFromBits(rng.Bits());
    for (OutputMode mode = kZero; mode <= kS3; ++mode) {
      // A new buffer for each mode, so that a skipped bar shows the fill value and not a result of
      // the mode before.
      std::vector<float> out(kBars, kUnwritten);
      WritePriceLevels(series, risk, mode, out.data());
      for (int32_t i = 0; i < kBars; ++i) {
        const float difference = high[i] - low[i];
        const float range = 0.01f > difference ? 0.01f : difference;
        // Stays as it is for kZero, which has no case below.
        float want = 0.0f;
        switch (mode) {
          case kStopLoss: {
            const float q = roundf(range * 10.0f) / 10.0f;
            want = 0.1f > q ? 0.1f : q;
            break;
          }
          case kQuantity:
            // The division is done in float and only its result is widened. The floor of a float
            // fits a float again, so the cast back loses nothing.
            want = static_cast<float>(floor(static_cast<double>(risk / range)));
            break;
          case kMid:
            want = static_cast<float>(floor(static_cast<double>((low[i] + high[i]) * 0.5f)));
            break;
          case kR1: want = high[i] + range; break;
          case kR2: want = high[i] + (range + range); break;
          case kR3: want = high[i] + range * 3.0f; break;
          case kS1: want = low[i] - range; break;
          case kS2: want = low[i] - (range + range); break;
          case kS3: want = low[i] - range * 3.0f; break;
          default: break;
        }
        ASSERT_TRUE(::orvik::test::SameBits(out[i], want))
            << "mode " << mode << ", high " << test::DescribeFloat(high[i]) << ", low "
            << test::DescribeFloat(low[i]) << ", risk " << test::DescribeFloat(risk);
      }
    }
  }
}

}  // namespace
}  // namespace orvik
