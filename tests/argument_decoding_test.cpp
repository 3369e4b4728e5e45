// How the optional numeric arguments (positions 7 to 15) reach the engine,
// seen through the values the loaded library writes: each fixture is built
// so that the parameter under test changes the output.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_emulator/host_emulator.h"
#include "tests/support/same_bits.h"
#include "tests/support/plugin_calls.h"

namespace orvik::test {
namespace {

using Values = std::vector<float>;

// Bars of one day at 10:00:00 (inside the blue window) with the given volumes.
Bars VolumeBars(const std::vector<float>& volumes, float timeOfDay = 100000.0f) {
  Bars bars;
  for (float v : volumes)
    bars.Add(
        Bar().Day(1.0f).Time(timeOfDay).Open(10.0f).High(11.0f).Low(9.0f).Close(10.0f).Volume(v));
  return bars;
}

struct Case {
  const char* name;
  FormulaValue value;
  Values want;
};

// Calls `function` once per case with the case's value at `position` among
// the optional records `base` (positions 7 on), all of them passed.
void ExpectAtPosition(const char* function, const Bars& bars, int position,
                      std::vector<FormulaValue> base, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FormulaValue> optional = base;
    optional[static_cast<size_t>(position - 7)] = c.value;
    EXPECT_SAME_BITS(ValuesOf(function, bars, optional), c.want);
  }
}

// volumePeriod through the yellow flag, with yellowFactor 1.5: bar 3 needs
// a period of exactly 3, bar 6 one of 2 to 6, and bar 8 any period but 1.
TEST(ArgumentDecoding, VolumePeriodIsTheTruncationRaisedToOne) {
  const Bars bars = VolumeBars({1000, 100, 100, 250, 100, 100, 400, 100, 3000});
  const Values one = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Values two = {0, 0, 0, 0, 0, 0, 1, 0, 1};
  const Values three = {0, 0, 0, 1, 0, 0, 1, 0, 1};
  const Values all = {0, 0, 0, 0, 0, 0, 0, 0, 1};  // every period of 7 bars or more
  ExpectAtPosition("GetYellowSignal", bars, 7, Optional(8, {{8, Num(1.5f)}}),
                   {
                       {"kind 0: the default 50", OtherKind(0), all},
                       {"an Array: the default 50", host::ArrayValue(bars.volume.data()), all},
                       {"50", Num(50.0f), all},
                       {"9", Num(9.0f), all},
                       {"0", Num(0.0f), one},
                       {"-5", Num(-5.0f), one},
                       {"0.5", Num(0.5f), one},
                       {"1", Num(1.0f), one},
                       {"1.99", Num(1.99f), one},
                       {"2", Num(2.0f), two},
                       {"2.9 cuts to 2", Num(2.9f), two},
                       {"3", Num(3.0f), three},
                       {"3.99", Num(3.99f), three},
                       {"-2.9", Num(-2.9f), one},
                       {"largest float that fits", Num(2147483520.0f), all},
                       {"2^31 does not fit", Num(2147483648.0f), one},
                       {"1e10", Num(1e10f), one},
                       {"inf", Num(kInf), one},
                       {"-inf", Num(-kInf), one},
                       {"NaN", Num(kNaN), one},
                   });
}

// peakWindow through the orange flag, with the yellow and blue tiers out of
// reach and orangeFactor 0, so that a bar is orange when it is its window's
// peak: volumes 3, 1, 2, 1, 1.
TEST(ArgumentDecoding, PeakWindowIsTheTruncationRaisedToOne) {
  const Bars bars = VolumeBars({3, 1, 2, 1, 1});
  const Values one = {1, 1, 1, 1, 1};
  const Values two = {1, 0, 1, 0, 1};
  const Values three = {1, 0, 0, 0, 0};  // and every longer window
  ExpectAtPosition("GetOrangeSignal", bars, 12,
                   Optional(13, {{8, Num(1e30f)}, {9, Num(1e30f)}, {13, Num(0.0f)}}),
                   {
                       {"kind 0: the default 3", OtherKind(0), three},
                       {"an Array: the default 3", host::ArrayValue(bars.volume.data()), three},
                       {"0", Num(0.0f), one},
                       {"-5", Num(-5.0f), one},
                       {"0.5", Num(0.5f), one},
                       {"1", Num(1.0f), one},
                       {"2", Num(2.0f), two},
                       {"2.9 cuts to 2", Num(2.9f), two},
                       {"3", Num(3.0f), three},
                       {"largest float that fits", Num(2147483520.0f), three},
                       {"2^31 does not fit", Num(2147483648.0f), one},
                       {"1e10", Num(1e10f), one},
                       {"inf", Num(kInf), one},
                       {"NaN", Num(kNaN), one},
                   });
}

// blueStartTime and blueEndTime through the blue flag: blueFactor 0 makes
// every bar blue inside the window, yellow is out of reach.
TEST(ArgumentDecoding, BlueTimesAreTruncated) {
  const Bars bars = [] {
    Bars rows;
    for (float t : {91459.0f, 91500.0f, 91501.0f, 145959.0f, 150000.0f}) {
      rows.Add(
          Bar().Day(1.0f).Time(t).Open(10.0f).High(11.0f).Low(9.0f).Close(10.0f).Volume(100.0f));
    }
    return rows;
  }();
  const Values standard = {0, 1, 1, 1, 0};
  const Values from91459 = {1, 1, 1, 1, 0};
  const Values from91501 = {0, 0, 1, 1, 0};
  const Values to145959 = {0, 1, 1, 0, 0};
  const Values none = {0, 0, 0, 0, 0};
  const std::vector<FormulaValue> base = Optional(11, {{8, Num(1e30f)}, {9, Num(0.0f)}});

  // Neither time given: the defaults 91500 and 150000.
  EXPECT_SAME_BITS(ValuesOf("GetBlueSignal", bars, Optional(9, {{8, Num(1e30f)}, {9, Num(0.0f)}})),
                   standard);
  ExpectAtPosition("GetBlueSignal", bars, 10, base,
                   {
                       {"start kind 0", OtherKind(0), standard},
                       {"start 91500.5 cuts to 91500", Num(91500.5f), standard},
                       {"start 91500.9 cuts to 91500", Num(91500.9f), standard},
                       {"start 91501", Num(91501.0f), from91501},
                       {"start 91459.9", Num(91459.9f), from91459},
                       {"start -0.5 cuts to 0", Num(-0.5f), from91459},
                       {"start NaN is INT32_MIN", Num(kNaN), from91459},
                       {"start -inf", Num(-kInf), from91459},
                       {"start 3e9 does not fit", Num(3e9f), from91459},
                   });
  ExpectAtPosition("GetBlueSignal", bars, 11, base,
                   {
                       {"end kind 3", OtherKind(3), standard},
                       {"end 150000.5 cuts to 150000", Num(150000.5f), standard},
                       {"end 145959.9", Num(145959.9f), to145959},
                       {"end NaN: no bar is blue", Num(kNaN), none},
                       {"end inf", Num(kInf), none},
                       {"end 3e9 does not fit", Num(3e9f), none},
                       {"end -1", Num(-1.0f), none},
                       {"end at the start", Num(91500.0f), none},
                   });
}

// The factors pass as they come, NaN and infinities included. Nine bars of
// 100 and one of S at the default period: the thresholds of the last bar
// are 8, 5 and 4 times (900 + S) / 10.
TEST(ArgumentDecoding, FactorsPassUnchanged) {
  struct FactorCase {
    const char* name;
    int position;
    float factor;
    float lastVolume;
    Values want;
  };
  auto ending = [](float last) {
    Values v(10, 0.0f);
    v[9] = last;
    return v;
  };
  const FactorCase cases[] = {
      {"yellow 8", 8, 8.0f, 4000, ending(3)},
      {"yellow NaN: blue instead", 8, kNaN, 4000, ending(2)},
      {"yellow inf", 8, kInf, 4000, ending(2)},
      {"yellow -1: every bar", 8, -1.0f, 4000, Values(10, 3.0f)},
      {"blue 5", 9, 5.0f, 2000, ending(2)},
      {"blue NaN: orange instead", 9, kNaN, 2000, ending(1)},
      {"orange 4", 13, 4.0f, 800, ending(1)},
      {"orange NaN", 13, kNaN, 800, ending(0)},
      {"orange -inf: every peak", 13, -kInf, 800, Values(10, 1.0f)},
  };
  for (const FactorCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> volumes(9, 100.0f);
    volumes.push_back(c.lastVolume);
    const Bars bars = VolumeBars(volumes);
    EXPECT_SAME_BITS(ValuesOf("RunCoreEngine", bars, Optional(15, {{c.position, Num(c.factor)}})),
                     c.want);
  }
}

// Seven arrays and nothing else: the default factors sit exactly on the
// thresholds 8, 5 and 4 times the mean of ten bars.
TEST(ArgumentDecoding, SevenArraysRunWithTheDefaults) {
  struct DefaultCase {
    float lastVolume;
    float tier;
  };
  const DefaultCase cases[] = {
      {3600, 2}, {3601, 3},  // yellow at 8 times 450 is strict
      {900, 1},  {901, 2},   // blue at 5 times 180
      {600, 0},  {601, 1},   // orange at 4 times 150
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.lastVolume);
    std::vector<float> volumes(9, 100.0f);
    volumes.push_back(c.lastVolume);
    Values want(9, 0.0f);
    want.push_back(c.tier);
    EXPECT_SAME_BITS(ValuesOf("RunCoreEngine", VolumeBars(volumes)), want);
  }
  const Bars bar = VolumeBars({100});  // high 11, low 9: a range of 2
  EXPECT_SAME_BITS(ValuesOf("GetQuantityArray", bar), Values{500});
}

// riskAmount through the quantity of one bar with a range of 1.
TEST(ArgumentDecoding, RiskAmountBelowOrAtZeroIsPositiveZero) {
  const Bars bar{
      Bar().Day(1.0f).Time(100000.0f).Open(100.0f).High(101.0f).Low(100.0f).Close(100.0f).Volume(
          10.0f)};
  EXPECT_SAME_BITS(ValuesOf("GetQuantityArray", bar, Optional(13)), Values{1000});
  ExpectAtPosition("GetQuantityArray", bar, 14, Optional(14),
                   {
                       {"kind 0: the default", OtherKind(0), {1000}},
                       {"500", Num(500.0f), {500}},
                       {"2.5 as it is", Num(2.5f), {2}},
                       {"-100", Num(-100.0f), {0.0f}},
                       {"-0.0 gives +0.0", Num(-0.0f), {0.0f}},
                       {"NaN", Num(kNaN), {0.0f}},
                       {"-inf", Num(-kInf), {0.0f}},
                       {"inf passes", Num(kInf), {kInf}},
                   });
}

// The risk variant reads position 7 alone.
TEST(ArgumentDecoding, RiskVariantTakesPositionSevenOnly) {
  const Bars bar{
      Bar().Day(1.0f).Time(100000.0f).Open(100.0f).High(101.0f).Low(100.0f).Close(100.0f).Volume(
          10.0f)};
  struct RiskCase {
    const char* name;
    std::vector<FormulaValue> optional;
    float want;
  };
  const FormulaValue array = host::ArrayValue(bar.volume.data());
  const RiskCase cases[] = {
      {"seven arguments", {}, 1000},
      {"500", {Num(500)}, 500},
      {"an Array", {array}, 1000},
      {"kind 0", {OtherKind(0)}, 1000},
      {"-100", {Num(-100)}, 0.0f},
      {"-0.0", {Num(-0.0f)}, 0.0f},
      {"NaN", {Num(kNaN)}, 0.0f},
      {"inf", {Num(kInf)}, kInf},
      {"an Array, 500 at 14", Optional(14, {{7, array}, {14, Num(500)}}), 1000},
      {"500, odd values after it",
       Optional(19, {{7, Num(500)}, {8, Num(kNaN)}, {12, Num(-1)}, {14, Num(7)}, {15, Num(1)}}),
       500},
  };
  for (const RiskCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_BITS(ValuesOf("GetQuantityArrayRisk", bar, c.optional), Values{c.want});
  }
  // In the chart variant position 7 is the volume period, not the amount.
  EXPECT_SAME_BITS(ValuesOf("GetQuantityArray", bar, {Num(500)}), Values{1000});
}

// Two days; day 2 has a yellow upward breakout at 09:15:00, inside the
// opening window, and another at 10:01:00, outside it. volumePeriod 2 and
// yellowFactor 1.5 make a bar yellow at more than three times the one
// before it.
Bars OpeningFixture() {
  return Bars{
      Bar().Day(1.0f).Time(100000.0f).Open(9.5f).High(10.0f).Low(9.0f).Close(9.5f).Volume(100.0f),
      Bar().Day(1.0f).Time(110000.0f).Open(9.5f).High(10.0f).Low(9.0f).Close(9.5f).Volume(100.0f),
      Bar().Day(2.0f).Time(91400.0f).Open(9.5f).High(10.0f).Low(9.0f).Close(9.5f).Volume(100.0f),
      Bar().Day(2.0f).Time(91500.0f).Open(10.0f).High(11.5f).Low(10.0f).Close(11.0f).Volume(
          1000.0f),
      Bar().Day(2.0f).Time(100000.0f).Open(10.0f).High(10.0f).Low(9.5f).Close(10.0f).Volume(100.0f),
      Bar().Day(2.0f).Time(100100.0f).Open(10.0f).High(11.5f).Low(10.0f).Close(11.0f).Volume(
          1000.0f),
  };
}
const Values kAnyTime = {0, 0, 0, 1, 0, 1};
const Values kOpeningOnly = {0, 0, 0, 1, 0, 0};

std::vector<FormulaValue> OpeningArgs(int lastPosition, FormulaValue openingOnly) {
  std::vector<FormulaValue> optional = Optional(lastPosition < 15 ? 15 : lastPosition,
                                                {{7, Num(2)}, {8, Num(1.5f)}, {15, openingOnly}});
  return optional;
}

TEST(ArgumentDecoding, OpeningOnlyIsOffOnlyForZero) {
  const Bars bars = OpeningFixture();
  EXPECT_SAME_BITS(ValuesOf("GetSignalArray", bars, Optional(8, {{7, Num(2)}, {8, Num(1.5f)}})),
                   kAnyTime);
  ExpectAtPosition("GetSignalArray", bars, 15, OpeningArgs(15, Num(0)),
                   {
                       {"kind 0", OtherKind(0), kAnyTime},
                       {"an Array", host::ArrayValue(bars.volume.data()), kAnyTime},
                       {"0", Num(0.0f), kAnyTime},
                       {"-0", Num(-0.0f), kAnyTime},
                       {"1", Num(1.0f), kOpeningOnly},
                       {"0.0001", Num(0.0001f), kOpeningOnly},
                       {"-3", Num(-3.0f), kOpeningOnly},
                       {"NaN", Num(kNaN), kOpeningOnly},
                       {"inf", Num(kInf), kOpeningOnly},
                       {"smallest denormal", Num(1e-45f), kOpeningOnly},
                   });
}

TEST(ArgumentDecoding, ScannerIgnoresPositionFifteen) {
  const Bars bars = OpeningFixture();
  EXPECT_SAME_BITS(ValuesOf("GetScanSignalArray", bars, Optional(8, {{7, Num(2)}, {8, Num(1.5f)}})),
                   kOpeningOnly);
  ExpectAtPosition("GetScanSignalArray", bars, 15, OpeningArgs(15, Num(0)),
                   {
                       {"0", Num(0.0f), kOpeningOnly},
                       {"-0", Num(-0.0f), kOpeningOnly},
                       {"1", Num(1.0f), kOpeningOnly},
                   });
}

// Only positions below the argument count count, and none past 15.
TEST(ArgumentDecoding, ArgumentCountLimitsThePositionsRead) {
  const Bars bars = OpeningFixture();
  std::vector<FormulaValue> args = ArgsOf(bars, OpeningArgs(19, Num(1)));
  args[16] = Num(kNaN);
  args[17] = Num(-1);
  args[18] = host::ArrayValue(nullptr);
  args[19] = Num(3.0f);
  struct CountCase {
    int32_t argCount;
    Values want;
  };
  for (const CountCase& c : {CountCase{9, kAnyTime}, CountCase{15, kAnyTime},
                             CountCase{16, kOpeningOnly}, CountCase{20, kOpeningOnly}}) {
    SCOPED_TRACE("count " + std::to_string(c.argCount));
    host::CallSetup setup;
    setup.barCount = bars.size();
    EXPECT_SAME_BITS(CallNamed("GetSignalArray", c.argCount, args.data(), setup).values, c.want);
  }
}

// Each position stands by itself: a record that is no Number at 8 leaves
// yellowFactor at 8 and the Number at 9 still counts.
TEST(ArgumentDecoding, NoNumberAtOnePositionLeavesTheOthers) {
  const Bars bars = OpeningFixture();
  for (const FormulaValue& misfit : {host::ArrayValue(bars.volume.data()), OtherKind(3)}) {
    SCOPED_TRACE(misfit.kind);
    // blueFactor 1.2 and period 2: blue at more than 1.5 times the bar before.
    EXPECT_SAME_BITS(
        ValuesOf("RunCoreEngine", bars, Optional(9, {{7, Num(2)}, {8, misfit}, {9, Num(1.2f)}})),
        (Values{0, 0, 0, 2, 0, 2}));
  }
}

}  // namespace
}  // namespace orvik::test
