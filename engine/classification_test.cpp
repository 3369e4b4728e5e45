/*
 * Checks the classification rules of one bar and the pass that writes mode values against
 * hand-written cases. A case lists bars with their own baseline and previous-day levels; Fixture
 * turns them into a series and filled working arrays, so no engine run is involved. Classify takes
 * the flags from ClassifyBar and, on the way, requires WriteClassifiedOutputs to write the values
 * those flags imply in modes 0 to 11. Tier and Describe then reduce the flags to a number or a
 * string that a case can state. The last test skips Classify and compares the pass with literal
 * values per mode.
 */
#include "engine/classification.h"

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_math.h"
#include "engine/engine.h"
#include "engine/rolling_window_max.h"
#include "engine/test_models.h"
#include "engine/working_arrays.h"
#include "tests/support/same_bits.h"
#include "tests/support/whole_series.h"

namespace orvik {
namespace {

using test::kInf;
using test::kNaN;

// One bar measured against hand-filled working arrays. The defaults give
// the thresholds 800, 500 and 400 (baseline 100 and the default factors),
// a time inside the blue window, and a previous day of 90 to 110.
struct Bar {
  // Has no default and comes first, so that Bar{volume} sets it alone and the other fields keep
  // theirs.
  float volume;
  float time = 100000;
  float open = 100, close = 100;
  float baseline = 100;
  float prevHigh = 110, prevLow = 90;

  // Like the setters below, changes the bar in place and returns it, so that calls chain:
  // V(900).At(160000).Prev(90, 110). On a temporary the result has to be copied within the same
  // expression, as the case tables do.
  Bar& At(float t) {
    time = t;
    return *this;
  }
  Bar& OpenClose(float o, float c) {
    open = o;
    close = c;
    return *this;
  }
  Bar& Base(float b) {
    baseline = b;
    return *this;
  }
  // Takes the levels unchecked: cases pass a low above the high, a NaN or NoPreviousDay on
  // purpose.
  Bar& Prev(float h, float l) {
    prevHigh = h;
    prevLow = l;
    return *this;
  }
};

Bar V(float volume) { return Bar{volume}; }

std::vector<Bar> Volumes(const std::vector<float>& volumes) {
  std::vector<Bar> bars;
  for (float v : volumes) bars.push_back(V(v));
  return bars;
}

// The series and working arrays of a list of bars; volumePeak comes from
// RollingWindowMax over the volumes with the parameters' peakWindow. With
// behindNeutral the bars stand behind one more bar, bar 0, that is over no
// threshold, so that they are classified by the pass's loop rather than as
// bar 0 (the neutral bar's peak is its own volume; the others' peaks are
// those of the bars alone).
class Fixture {
 public:
  // The peaks are computed before the neutral bar is put in front, so peak[i] belongs to bars[i]
  // in both placements, while the bar itself moves from element i to i + 1.
  Fixture(const std::vector<Bar>& bars, const EngineParameters& parameters,
          bool behindNeutral = false) {
    std::vector<float> volumes;
    for (const Bar& b : bars) volumes.push_back(b.volume);
    std::vector<float> peak(bars.size(), 0.0f);
    RollingWindowMax(volumes.data(), static_cast<int32_t>(volumes.size()), parameters.peakWindow,
                     peak.data());
    // Volume 0 against baseline 100 is not over 800, so the first real bar's look-back finds
    // nothing to decline from, just as bar 0 has none. With negative factors the neutral bar is
    // over its threshold, but a volume of 0 is not lower than its 0, so the look-back still takes
    // no yellow away.
    if (behindNeutral) Add(Bar{0}, 0.0f);
    for (size_t i = 0; i < bars.size(); ++i) Add(bars[i], peak[i]);
    // The classification reads the baseline and not the mean, so a copy is enough to give this
    // array one value per bar.
    whole_.averageVolume = whole_.volumeBaseline;
    // Taken last: the push_backs of Add may move the vectors' storage, and a view taken earlier
    // would point at the old one.
    arrays_ = whole_.View();
  }
  BarSeries Series() const { return bars_.View(); }
  const WorkingArrays& Arrays() const { return arrays_; }

 private:
  // Appends one bar to the series and one element to the four arrays together, which keeps element
  // k of each on the same bar.
  void Add(const Bar& b, float peak) {
    // high and low reach the classification only through the levels.
    bars_.Add(test::Bar()
                  .Open(b.open)
                  .High(b.close)
                  .Low(b.close)
                  .Close(b.close)
                  .Volume(b.volume)
                  .Time(b.time)
                  .Day(1));
    whole_.volumeBaseline.push_back(b.baseline);
    whole_.volumePeak.push_back(peak);
    whole_.prevDayHigh.push_back(b.prevHigh);
    whole_.prevDayLow.push_back(b.prevLow);
  }

  test::Bars bars_;
  test::WholeSeriesArrays whole_;
  // A view of whole_, which therefore must not grow once the constructor has returned.
  WorkingArrays arrays_;
};

// The value modes 0 to 11 give for a bar's flags, from the table of modes.
float ExpectedValue(OutputMode mode, const BarFlags& f) {
  // The order of the tests matters where two flags hold at once. With scanBuy and scanSell both
  // set, kScanSignal is 1, not -1; buy and sell cannot meet, since one needs the close above the
  // open and the other below. The default stands for kPtBlue, so a mode above 11 must not be
  // passed.
  switch (mode) {
    case kTierCode: return f.yellow ? 3.0f : f.blue ? 2.0f : f.orange ? 1.0f : 0.0f;
    case kSignal: return f.buy ? 1.0f : f.sell ? -1.0f : 0.0f;
    case kScanSignal: return f.scanBuy ? 1.0f : f.scanSell ? -1.0f : 0.0f;
    case kColor:
      return f.yellow ? kYellowColor : f.blue ? kBlueColor : f.orange ? kOrangeColor : kNoTierColor;
    case kBuy: return f.buy ? 1.0f : 0.0f;
    case kSell: return f.sell ? 1.0f : 0.0f;
    case kScanBuy: return f.scanBuy ? 1.0f : 0.0f;
    case kScanSell: return f.scanSell ? 1.0f : 0.0f;
    case kYellow: return f.yellow ? 1.0f : 0.0f;
    case kBlue: return f.blue ? 1.0f : 0.0f;
    case kOrange: return f.orange ? 1.0f : 0.0f;
    default: return f.ptBlue ? 1.0f : 0.0f;
  }
}

// The flags of ClassifyBar for each bar. The pass must write what they
// give in every mode from 0 to 11, with the bars from bar 0 on and behind
// a neutral bar, so that bar 0 and the loop are both held to the cases.
std::vector<BarFlags> Classify(const std::vector<Bar>& bars,
                               const EngineParameters& parameters = {}) {
  // The reference flags come from the bars without a neutral bar in front, so element 0 is
  // classified without look-back.
  const Fixture fixture(bars, parameters);
  std::vector<BarFlags> flags;
  for (int32_t i = 0; i < static_cast<int32_t>(bars.size()); ++i)
    flags.push_back(ClassifyBar(fixture.Series(), parameters, fixture.Arrays(), i));
  for (bool behindNeutral : {false, true}) {
    SCOPED_TRACE(behindNeutral ? "behind a neutral bar" : "from bar 0");
    // The same flags are expected in both placements. A rule that treated bar 0 differently from a
    // bar whose predecessor is under its threshold would fail in one of them.
    const Fixture placed(bars, parameters, behindNeutral);
    const size_t first = behindNeutral ? 1 : 0;
    for (OutputMode mode = kTierCode; mode <= kPtBlue; ++mode) {
      SCOPED_TRACE(mode);
      // -7 is a value that none of these modes writes, so a bar the pass leaves out shows up as a
      // mismatch.
      std::vector<float> out(bars.size() + first, -7.0f);
      WriteClassifiedOutputs(placed.Series(), parameters, placed.Arrays(), mode, out.data());
      std::vector<float> want;
      for (const BarFlags& f : flags) want.push_back(ExpectedValue(mode, f));
      // The neutral bar's own output is skipped; only the case's bars are compared.
      EXPECT_SAME_BITS(std::vector<float>(out.begin() + first, out.end()), want);
    }
  }
  return flags;
}

// 3 yellow, 2 blue, 1 orange, 0 none; -1 when more than one tier holds.
int Tier(const BarFlags& f) {
  // The bools add up as integers. No case expects -1, so two tiers on one bar fail whatever the
  // case is about.
  if (f.yellow + f.blue + f.orange > 1) return -1;
  return f.yellow ? 3 : f.blue ? 2 : f.orange ? 1 : 0;
}

std::vector<int> Tiers(const std::vector<BarFlags>& flags) {
  std::vector<int> tiers;
  for (const BarFlags& f : flags) tiers.push_back(Tier(f));
  return tiers;
}

// The flags that hold, signalsAllowed left out, in a fixed order.
std::string Describe(const BarFlags& f) {
  // Comparing the whole string catches a flag that is set unexpectedly as well as one that is
  // missing. signalsAllowed is left to the test that checks it directly, as it holds for ordinary
  // bars whenever openingOnly is off.
  std::string s;
  auto add = [&s](bool on, const char* name) {
    if (!on) return;
    if (!s.empty()) s += ' ';
    s += name;
  };
  add(f.yellow, "yellow");
  add(f.blue, "blue");
  add(f.orange, "orange");
  add(f.aboveDayHigh, "above");
  add(f.belowDayLow, "below");
  add(f.ptBlue, "ptBlue");
  add(f.buy, "buy");
  add(f.sell, "sell");
  add(f.scanBuy, "scanBuy");
  add(f.scanSell, "scanSell");
  return s;
}

// A single bar has no look-back and is its own peak, so the factors, the baseline and the time
// decide the tier. V(800) shows the fall through the tiers: 800 > 800 fails, 800 > 500 inside the
// blue window gives blue, and at 160000 only 800 > 400 is left, which gives orange.
TEST(ClassifyBar, VolumeThresholdsAreStrict) {
  struct Case {
    const char* name;
    Bar bar;
    int want;
    // Placed after want so that most cases can omit them. The rounding case sets the lower two to
    // 100, a threshold of 700 for baseline 7, so that neither blue nor orange can hold and the
    // result depends on the yellow tie alone.
    float yellowFactor = 8, blueFactor = 5, orangeFactor = 4;
  };
  // The "just over" volumes are the next floats above 800, 500 and 400, the smallest step that a
  // strict comparison must notice. 1e-45f is the smallest positive float, so its case also needs
  // subnormal values to be kept rather than flushed to zero.
  const Case kCases[] = {
      {"800 is not yellow; in the blue window it is blue", V(800), 2},
      {"800 outside the blue window is orange", V(800).At(160000), 1},
      {"just over 800 is yellow", V(800.00006f), 3},
      {"yellow at any time of day", V(900).At(160000), 3},
      {"yellow with a NaN time", V(900).At(kNaN), 3},
      {"500 is not blue", V(500), 1},
      {"just over 500 is blue", V(500.00003f), 2},
      {"400 is not orange", V(400), 0},
      {"just over 400 is orange", V(400.00003f), 1},
      {"NaN volume has no tier", V(kNaN), 0},
      {"NaN baseline gives no tier", V(900).Base(kNaN), 0},
      {"infinite volume is yellow", V(kInf), 3},
      {"infinite baseline gives no tier", V(kInf).Base(kInf), 0},
      {"NaN factors give no tier", V(900), 0, kNaN, kNaN, kNaN},
      {"zero factors: zero volume ties", V(0), 0, 0, 0, 0},
      {"zero factors: any positive volume is yellow", V(1e-45f), 3, 0, 0, 0},
      {"negative factors: zero volume is yellow", V(0), 3, -1, -1, -1},
      {"infinite factors: no tier", V(kInf), 0, kInf, kInf, kInf},
      // 1.1f x 7 is 7.70000017 exactly, below the volume 7.7000003, but
      // rounds to 7.7000003 in float: the float threshold ties.
      {"the threshold is rounded to float first", V(7.7000003f).Base(7), 0, 1.1f, 100, 100},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineParameters p;
    p.yellowFactor = c.yellowFactor;
    p.blueFactor = c.blueFactor;
    p.orangeFactor = c.orangeFactor;
    EXPECT_EQ(Tier(Classify({c.bar}, p)[0]), c.want);
  }
}

// In 900, 850, 870 the second bar is over 800 but lower than a bar that was over its threshold, so
// it drops to blue; the third is higher than 850 and is yellow again. In 900, 850, 840 the third
// bar is refused although 850 was not yellow itself, because the look-back asks about the
// threshold only.
TEST(ClassifyBar, DecliningFollowOnIsNotYellow) {
  struct Case {
    const char* name;
    std::vector<Bar> bars;
    std::vector<int> want;
  };
  // Losing yellow does not make a bar orange by itself: at 160000 the 850 after 900 is over 400,
  // but 900 is still in its default peak window, so it ends with no tier. With baseline 200 the
  // first 900 is under 1600 and 1000 and over 800, hence orange, and the 850 after it is free to
  // be yellow.
  const Case kCases[] = {
      {"900, 850, 870", Volumes({900, 850, 870}), {3, 2, 3}},
      {"equal volumes both yellow", Volumes({900, 900}), {3, 3}},
      {"600 after 900 is below the threshold anyway", Volumes({900, 600}), {3, 2}},
      {"outside the blue window the follow-on has no tier",
       {V(900).At(160000), V(850).At(160000)},
       {3, 0}},
      {"the look-back tests the threshold, not the tier", Volumes({900, 850, 840}), {3, 2, 2}},
      {"a follow-on well over its own threshold", Volumes({1000, 900}), {3, 2}},
      {"a NaN volume ends the follow-on", Volumes({900, kNaN, 850}), {3, 0, 3}},
      {"a NaN baseline ends the follow-on", {V(900), V(900).Base(kNaN), V(850)}, {3, 0, 3}},
      {"the look-back uses the previous bar's own baseline", {V(900).Base(200), V(850)}, {1, 3}},
      {"a higher baseline on bar i does not matter to the look-back",
       {V(900), V(1700).Base(200)},
       {3, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tiers(Classify(c.bars)), c.want);
  }
}

// The volumes lie above 400 and at most at 500, inside the blue window, so neither yellow nor blue
// can hold and the peak alone decides. In 490, 410, 420, 480 with window 3, the last bar's window
// is 410, 420, 480, so the 490 no longer blocks it.
TEST(ClassifyBar, OrangeNeedsTheRollingPeak) {
  struct Case {
    const char* name;
    std::vector<float> volumes;
    int32_t peakWindow;
    std::vector<int> want;
  };
  const Case kCases[] = {
      {"ties with the peak", {480, 450, 480}, 3, {1, 0, 1}},
      {"an earlier larger bar blocks it", {480, 490, 480}, 3, {1, 1, 0}},
      {"the blocker leaves the window", {490, 410, 420, 480}, 3, {1, 0, 0, 1}},
      {"window 1: every bar is its own peak", {450, 420}, 1, {1, 1}},
      {"window 0 acts as 1", {450, 420}, 0, {1, 1}},
      {"window INT32_MAX", {450, 420, 470}, INT32_MAX, {1, 0, 1}},
      {"a NaN peak gives no orange", {kNaN, 450, 460}, 3, {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineParameters p;
    // Acts only through the peaks that Fixture computes; the rules themselves compare the volume
    // with the peak they are given.
    p.peakWindow = c.peakWindow;
    EXPECT_EQ(Tiers(Classify(Volumes(c.volumes), p)), c.want);
  }
}

// Volume 600 is over 500 and under 800, so the time alone chooses between blue and orange. The
// window includes its start and excludes its end, and it does not wrap past midnight: an end at or
// before the start leaves it empty.
TEST(ClassifyBar, BlueOnlyInsideTheBlueWindow) {
  struct Case {
    const char* name;
    float time;
    bool want;
    int32_t start = 91500, end = 150000;
  };
  // The halves here lie just below an even number, so rounding half up and rounding half to even
  // agree on them. A NaN time counts as INT32_MIN, which is why it falls inside the window only
  // when the start reaches down that far.
  const Case kCases[] = {
      {"91500", 91500, true},
      {"145959", 145959, true},
      {"91459", 91459, false},
      {"150000", 150000, false},
      {"149999.5 rounds to 150000", 149999.5f, false},
      {"149999.48 rounds to 149999", 149999.48f, true},
      {"91499.5 rounds to 91500", 91499.5f, true},
      {"end equal to start", 100000, false, 100000, 100000},
      {"end before start", 100000, false, 150000, 91500},
      {"NaN time", kNaN, false},
      {"NaN time is INT32_MIN", kNaN, true, INT32_MIN, 150000},
      {"moved start", 92000, false, 93000, 150000},
      {"INT32_MAX end", 235959, true, 91500, INT32_MAX},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineParameters p;
    p.blueStartTime = c.start;
    p.blueEndTime = c.end;
    const BarFlags f = Classify({V(600).At(c.time)}, p)[0];
    EXPECT_EQ(f.blue, c.want);
    EXPECT_EQ(f.orange, !c.want);  // 600 is its own peak and over 400
  }
}

// The opening window runs from 91500 up to but not including 92000, compared as plain numbers, so
// 91999 is inside although it is no clock time. It is fixed: moving the blue start to 93000
// neither closes it at 91500 nor opens it at 93000.
TEST(ClassifyBar, SignalsAllowedOnlyInTheOpeningWindowWhenOpeningOnly) {
  struct Case {
    const char* name;
    uint8_t openingOnly;
    float time;
    bool want;
    int32_t blueStart = 91500;
  };
  const Case kCases[] = {
      {"09:15:00", 1, 91500, true},
      {"09:19:59", 1, 91959, true},
      {"91999", 1, 91999, true},
      {"09:14:59", 1, 91459, false},
      {"09:20:00", 1, 92000, false},
      {"91499.5 rounds to 91500", 1, 91499.5f, true},
      {"91999.5 rounds to 92000", 1, 91999.5f, false},
      {"NaN time", 1, kNaN, false},
      {"later in the day", 1, 100000, false},
      {"any non-zero flag", 7, 100000, false},
      {"a moved blue start does not move the window", 1, 91500, true, 93000},
      {"nor open it elsewhere", 1, 93000, false, 93000},
      {"off: outside the blue window", 0, 160000, true},
      {"off: NaN time", 0, kNaN, true},
      {"off: early morning", 0, 80000, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineParameters p;
    p.openingOnly = c.openingOnly;
    p.blueStartTime = c.blueStart;
    // A yellow upward and a yellow downward breakout at the same time.
    const std::vector<BarFlags> f =
        Classify({V(900).At(c.time).OpenClose(100, 111), V(900).At(c.time).OpenClose(100, 89)}, p);
    // Both bars have volume 900: an equal volume is not a decline, so the second stays yellow and
    // can show the sell side. Outside the window the tier, the breakout and ptBlue remain, and
    // only the buy, sell and scan flags go.
    EXPECT_EQ(f[0].signalsAllowed, c.want);
    EXPECT_EQ(Describe(f[0]), c.want ? "yellow above ptBlue buy scanBuy" : "yellow above ptBlue");
    EXPECT_EQ(Describe(f[1]), c.want ? "yellow below ptBlue sell scanSell" : "yellow below ptBlue");
  }
}

// Most bars have volume 900, so that yellow holds and the breakout carries on into ptBlue and the
// signals. buy and sell also need the close on the right side of the open, which the scan flags do
// not, so a close of 111 with an open of 111 gives scanBuy without buy.
TEST(ClassifyBar, BreakoutsOfThePreviousDayRange) {
  const float kNone = NoPreviousDay;
  struct Case {
    const char* name;
    Bar bar;
    const char* want;
  };
  // NaN and NoPreviousDay act differently. A NaN level fails only its own comparison and leaves
  // the other side working, while NoPreviousDay in either level switches off both breakouts. With
  // a high of 90 and a low of 110, a close of 100 is above the one and below the other, so both
  // hold.
  const Case kCases[] = {
      {"close above the high and the open", V(900).OpenClose(100, 111),
       "yellow above ptBlue buy scanBuy"},
      {"close equal to the high", V(900).OpenClose(100, 110), "yellow"},
      {"close equal to the low", V(900).OpenClose(100, 90), "yellow"},
      {"close below the low and the open", V(900).OpenClose(100, 89),
       "yellow below ptBlue sell scanSell"},
      {"close above the high, equal to the open", V(900).OpenClose(111, 111),
       "yellow above ptBlue scanBuy"},
      {"close above the high, below the open", V(900).OpenClose(112, 111),
       "yellow above ptBlue scanBuy"},
      {"close below the low, equal to the open", V(900).OpenClose(89, 89),
       "yellow below ptBlue scanSell"},
      {"a low above the high: both breakouts", V(900).Prev(90, 110),
       "yellow above below ptBlue scanBuy scanSell"},
      {"both breakouts, close above the open", V(900).OpenClose(95, 100).Prev(90, 110),
       "yellow above below ptBlue buy scanBuy scanSell"},
      {"no tier: a breakout without ptBlue", V(100).OpenClose(100, 111), "above"},
      {"blue: a breakout without ptBlue", V(600).OpenClose(100, 111), "blue above"},
      {"NaN close: no breakout", V(900).OpenClose(100, kNaN), "yellow"},
      {"NaN open: no buy", V(900).OpenClose(kNaN, 111), "yellow above ptBlue scanBuy"},
      {"NaN open: no sell", V(900).OpenClose(kNaN, 89), "yellow below ptBlue scanSell"},
      {"NaN previous high: the low is still tested", V(900).OpenClose(100, 89).Prev(kNaN, 90),
       "yellow below ptBlue sell scanSell"},
      {"NaN previous high: no upward breakout", V(900).OpenClose(100, 111).Prev(kNaN, 90),
       "yellow"},
      {"NaN previous low: the high is still tested", V(900).OpenClose(100, 111).Prev(110, kNaN),
       "yellow above ptBlue buy scanBuy"},
      {"a NoPreviousDay high switches both off", V(900).OpenClose(100, 89).Prev(kNone, 90),
       "yellow"},
      {"a NoPreviousDay low switches both off", V(900).OpenClose(100, 111).Prev(110, kNone),
       "yellow"},
      {"infinite close", V(900).OpenClose(100, kInf), "yellow above ptBlue buy scanBuy"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(Classify({c.bar})[0]), c.want);
  }
}

// Every mode from 0 to 11 over bars that cover the flag combinations.
TEST(WriteClassifiedOutputs, WritesEachModesValue) {
  const float kNone = NoPreviousDay;
  const std::vector<Bar> bars = {
      V(900).OpenClose(100, 111),                     // 0 yellow, buy
      V(900).OpenClose(100, 89),                      // 1 yellow, sell
      V(600),                                         // 2 blue
      V(450),                                         // 3 orange
      V(100).Prev(kNaN, -0.0f),                       // 4 no tier
      V(900).OpenClose(111, 111),                     // 5 yellow, scanBuy only
      V(900).Prev(90, 110),                           // 6 scanBuy and scanSell
      V(900).OpenClose(100, 111).Prev(kNone, kNone),  // 7 first day
  };
  const float Y = kYellowColor, B = kBlueColor, O = kOrangeColor, N = kNoTierColor;
  struct Case {
    OutputMode mode;
    std::vector<float> want;
  };
  // Written out by hand, column k for bar k, rather than derived through ExpectedValue, so a
  // mistake in that mapping cannot hide here. Bar 6 has both scan flags, and its kScanSignal value
  // is 1 because the buy side is tested first.
  const Case kCases[] = {
      {kTierCode, {3, 3, 2, 1, 0, 3, 3, 3}},    {kSignal, {1, -1, 0, 0, 0, 0, 0, 0}},
      {kScanSignal, {1, -1, 0, 0, 0, 1, 1, 0}}, {kColor, {Y, Y, B, O, N, Y, Y, Y}},
      {kBuy, {1, 0, 0, 0, 0, 0, 0, 0}},         {kSell, {0, 1, 0, 0, 0, 0, 0, 0}},
      {kScanBuy, {1, 0, 0, 0, 0, 1, 1, 0}},     {kScanSell, {0, 1, 0, 0, 0, 0, 1, 0}},
      {kYellow, {1, 1, 0, 0, 0, 1, 1, 1}},      {kBlue, {0, 0, 1, 0, 0, 0, 0, 0}},
      {kOrange, {0, 0, 0, 1, 0, 0, 0, 0}},      {kPtBlue, {1, 1, 0, 0, 0, 1, 1, 0}},
  };
  // The kColor row is built from these same constants, so their numbers are pinned separately;
  // otherwise a changed constant would pass.
  EXPECT_SAME_BITS(kYellowColor, 10344945.0f);
  EXPECT_SAME_BITS(kBlueColor, 7457838.0f);
  EXPECT_SAME_BITS(kOrangeColor, 15885656.0f);
  EXPECT_SAME_BITS(kNoTierColor, 11119017.0f);
  EngineParameters p;
  // With a window of one bar, bar 3 is its own peak. A window of three would include the 600 and
  // 900 before its 450 and leave it without a tier.
  p.peakWindow = 1;
  const Fixture fixture(bars, p);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    // One element longer than the series: the last must still be -7 after the pass, which shows
    // that nothing is written just past the end. It is removed before the values are compared.
    std::vector<float> out(bars.size() + 1, -7.0f);
    WriteClassifiedOutputs(fixture.Series(), p, fixture.Arrays(), c.mode, out.data());
    EXPECT_SAME_BITS(out.back(), -7.0f);
    out.pop_back();
    EXPECT_SAME_BITS(out, c.want);
  }
}

}  // namespace
}  // namespace orvik
