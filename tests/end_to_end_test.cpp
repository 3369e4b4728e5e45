// All 26 functions of the loaded library on one three-day series whose
// expected values are worked out by hand in the table below.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_math.h"
#include "host_emulator/host_emulator.h"
#include "tests/support/same_bits.h"
#include "tests/support/function_list.h"
#include "tests/support/plugin_calls.h"

namespace orvik::test {
namespace {

// volumePeriod 2, yellowFactor 1.5, blueFactor 1.2, orangeFactor 1.1 and
// riskAmount 100 (the risk variant gets 100 at position 7). With a period
// of 2 the chart baseline is the mean of a bar and the one before it, so a
// bar is yellow at more than 3 times the previous volume, blue at more than
// 1.5 times, orange at more than 11/9 times when it is also the peak of its
// three bars. The scanner holds each day's baseline at the mean of the bar
// before its 09:15 bar: 100 on day 1 (bar 0's own), 350 on day 2, 5750 on
// day 3, and signals only from 09:15:00 to 09:19:59.
//
//  bar  day  time    O     H      L     C      V      chart           scanner
//   0   1    91500   100   101    99    100    100    -               -
//   1   1    91600   100   102    99.5  101    400    yellow          yellow
//   2   1   100000   101   103    100   102    200    follow-on       blue
//   3   1   150000   102   102    98    99     500    orange (15:00    yellow
//                                                      is not blue)
//   4   2    91500   104   106    103   105    2000   yellow, buy     yellow, scan buy
//   5   2    91700   105   105    96    97     1000   follow-on       blue
//   6   2   120000   98    99     95    96     2500   blue            yellow, 12:00
//   7   2   143000   96    97     94    95     9000   yellow, sell    yellow, 14:30
//   8   3    91500   100   100    99    100    9000   -               yellow, inside
//   9   3    91800   107   108    106   107    40000  yellow, C = O   yellow, scan buy
//  10   3    91900   93    93.5   92    92.5   2e5    yellow, sell    yellow, scan sell
//  11   3   100000   95    95     93    94     1e6    yellow, C = prior low: no breakout
//
// Day 1 spans 98 to 103, day 2 94 to 106.
Bars ThreeDays() {
  const float d1 = 240102.0f, d2 = 240103.0f, d3 = 240104.0f;
  return Bars{
      Bar().Day(d1).Time(91500).Open(100).High(101).Low(99).Close(100).Volume(100),
      Bar().Day(d1).Time(91600).Open(100).High(102).Low(99.5f).Close(101).Volume(400),
      Bar().Day(d1).Time(100000).Open(101).High(103).Low(100).Close(102).Volume(200),
      Bar().Day(d1).Time(150000).Open(102).High(102).Low(98).Close(99).Volume(500),
      Bar().Day(d2).Time(91500).Open(104).High(106).Low(103).Close(105).Volume(2000),
      Bar().Day(d2).Time(91700).Open(105).High(105).Low(96).Close(97).Volume(1000),
      Bar().Day(d2).Time(120000).Open(98).High(99).Low(95).Close(96).Volume(2500),
      Bar().Day(d2).Time(143000).Open(96).High(97).Low(94).Close(95).Volume(9000),
      Bar().Day(d3).Time(91500).Open(100).High(100).Low(99).Close(100).Volume(9000),
      Bar().Day(d3).Time(91800).Open(107).High(108).Low(106).Close(107).Volume(40000),
      Bar().Day(d3).Time(91900).Open(93).High(93.5f).Low(92).Close(92.5f).Volume(200000),
      Bar().Day(d3).Time(100000).Open(95).High(95).Low(93).Close(94).Volume(1000000),
  };
}

using Values = std::vector<float>;

std::map<std::string, Values> Expected() {
  const float n = 11119017, y = 10344945, b = 7457838, o = 15885656;
  const float none = NoPreviousDay;
  const Values quantity = {50, 40, 33, 25, 33, 11, 25, 33, 100, 50, 66, 50};
  return {
      {"RunCoreEngine", {0, 3, 0, 1, 3, 0, 2, 3, 0, 3, 3, 3}},
      {"GetSignalArray", {0, 0, 0, 0, 1, 0, 0, -1, 0, 0, -1, 0}},
      {"GetColorArray", {n, y, n, o, y, n, b, y, n, y, y, y}},
      {"GetBuySignal", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"GetSellSignal", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}},
      {"GetScanSignalArray", {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0}},
      {"GetScanBuySignal", {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
      {"GetScanSellSignal", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"RunScannerCoreEngine", {0, 3, 2, 3, 3, 2, 3, 3, 3, 3, 3, 3}},
      {"GetYellowSignal", {0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 1}},
      {"GetBlueSignal", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"GetOrangeSignal", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"GetPTBlueSignal", {0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0}},
      {"GetPreviousDayHigh", {none, none, none, none, 103, 103, 103, 103, 106, 106, 106, 106}},
      {"GetPreviousDayLow", {none, none, none, none, 98, 98, 98, 98, 94, 94, 94, 94}},
      {"GetVolumeDotBase", Values(12, 0.0f)},
      {"GetStopLossArray", {2, 2.5f, 3, 4, 3, 9, 4, 3, 1, 2, 1.5f, 2}},
      {"GetQuantityArray", quantity},
      {"GetQuantityArrayRisk", quantity},
      {"GetMidArray", {100, 100, 101, 100, 104, 100, 97, 95, 99, 107, 92, 94}},
      {"GetR1Array", {103, 104.5f, 106, 106, 109, 114, 103, 100, 101, 110, 95, 97}},
      {"GetR2Array", {105, 107, 109, 110, 112, 123, 107, 103, 102, 112, 96.5f, 99}},
      {"GetR3Array", {107, 109.5f, 112, 114, 115, 132, 111, 106, 103, 114, 98, 101}},
      {"GetS1Array", {97, 97, 97, 94, 100, 87, 91, 91, 98, 104, 90.5f, 91}},
      {"GetS2Array", {95, 94.5f, 94, 90, 97, 78, 87, 88, 97, 102, 89, 89}},
      {"GetS3Array", {93, 92, 91, 86, 94, 69, 83, 85, 96, 100, 87.5f, 87}},
  };
}

TEST(EndToEnd, EveryFunctionOnThreeDays) {
  const Bars bars = ThreeDays();
  const std::vector<FormulaValue> chart =
      Optional(15, {{7, Num(2)}, {8, Num(1.5f)}, {9, Num(1.2f)}, {13, Num(1.1f)}, {14, Num(100)}});
  const std::map<std::string, Values> expected = Expected();
  for (const FunctionSpec& f : kFunctions) {
    SCOPED_TRACE(f.name);
    const auto want = expected.find(f.name);
    ASSERT_NE(want, expected.end());
    const std::vector<FormulaValue> optional =
        f.variant == Variant::kRisk ? std::vector<FormulaValue>{Num(100)} : chart;
    const host::CallRecord r = CallNamed(f.name, bars, ArgsOf(bars, optional));
    EXPECT_TRUE(r.ReturnedHostRecord());
    EXPECT_SAME_BITS(r.values, want->second);
  }
}

}  // namespace
}  // namespace orvik::test
