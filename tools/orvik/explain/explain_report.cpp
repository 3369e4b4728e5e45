/*
 * Turns values that were already worked out for one bar into aligned text rows. DescribeBar writes
 * what depends on the bar and the peak window, and DescribeVariant writes one parameter set's
 * means, thresholds, rule outcomes and tier. DescribeVariant then compares twice: the library's
 * returned values with the explained ones, and the verdict with the engine's own flags.
 * Differences are collected while the rows are built and come after the library row. The
 * classification itself is not done here; it arrives in the BarVerdict and EngineValues arguments.
 */
#include "tools/orvik/explain/explain_report.h"

#include <string.h>

#include "engine/bar_math.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/output/number_format.h"

namespace orvik::cli {
namespace {

std::string F(float v) { return FormatShortest(v); }

// Comparing bits instead of using == lets two NaNs with the same bits agree, and keeps 0 and -0
// apart.
bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

// "label" padded to the report's first column.
std::string Row(const std::string& label, const std::string& text) {
  // The text starts at column 18, counting the two leading spaces. A label of 16 characters or
  // more gets no padding and would touch its text, so keep labels to 15 at most.
  std::string s = "  " + label;
  if (s.size() < 18) s.resize(18, ' ');
  return s + text + "\n";
}

}  // namespace

bool Agrees(const LibraryCheck& check) { return SameBits(check.returned, check.explained); }

std::string BarStamp(const BarFile& bars, size_t i) {
  return FormatDate(bars.date[i]) + " " + FormatTime(bars.time[i]);
}

std::string DescribeBar(const BarFile& bars, size_t at, const EngineParameters& parameters,
                        const EngineValues& values, float libraryPrevDayHigh,
                        float libraryPrevDayLow) {
  const host::Bars& b = bars.bars;
  std::string s;
  s += Row("bar", "open " + F(b.open[at]) + ", high " + F(b.high[at]) + ", low " + F(b.low[at]) +
                      ", close " + F(b.close[at]) + ", volume " + F(b.volume[at]));
  s += Row("bar before", at == 0 ? "none: the series' first bar"
                                 : BarStamp(bars, at - 1) + ", volume " + F(b.volume[at - 1]));
  // One missing side is enough to treat the whole previous day as missing, the same test
  // ApplyRules makes before it looks at the breakouts.
  if (libraryPrevDayHigh == NoPreviousDay || libraryPrevDayLow == NoPreviousDay) {
    s += Row("previous day", "none: the series' first day (the library returns " +
                                 F(libraryPrevDayHigh) + " and " + F(libraryPrevDayLow) + ")");
  } else {
    // Walks back to the first bar of this bar's day; the bar just before that one belongs to the
    // previous day in the series, which need not be the previous calendar day. The "?" appears
    // when the library returned a range although the series holds no earlier day.
    size_t first = at;
    while (first > 0 && bars.date[first - 1] == bars.date[at]) --first;
    const std::string day = first > 0 ? FormatDate(bars.date[first - 1]) : "?";
    s += Row("previous day",
             day + ": high " + F(libraryPrevDayHigh) + ", low " + F(libraryPrevDayLow));
  }
  // The window of the rolling peak, and the latest bar in it that holds the
  // peak's value.
  const int64_t w = parameters.peakWindow;
  // The window is cut off at the series' start. With peakWindow 3, bar 5 gives start 3 and bars 3
  // to 5, while bar 1 gives -1, raised to 0, and so only 2 bars. The signed 64-bit type matters,
  // because at - w + 1 can be negative.
  const int64_t start = static_cast<int64_t>(at) - w + 1 > 0 ? static_cast<int64_t>(at) - w + 1 : 0;
  int64_t holder = -1;
  // Searching backwards from the bar makes the latest of several equal volumes the holder. If no
  // volume in the window has the peak's bits, holder stays -1 and the row names no bar.
  for (int64_t j = static_cast<int64_t>(at); j >= start && holder < 0; --j) {
    if (SameBits(b.volume[static_cast<size_t>(j)], values.volumePeak)) holder = j;
  }
  std::string peak = F(values.volumePeak) + ", the largest volume of the " +
                     std::to_string(static_cast<int64_t>(at) - start + 1) + " bars from " +
                     BarStamp(bars, static_cast<size_t>(start)) + " to this bar (peakWindow " +
                     std::to_string(w) + ")";
  if (holder == static_cast<int64_t>(at)) {
    peak += ", this bar's own";
  } else if (holder >= 0) {
    peak += ", on " + BarStamp(bars, static_cast<size_t>(holder));
  }
  s += Row("rolling peak", peak);
  // Rounded to a whole number as in ApplyRules, so that this row and the signalsAllowed rule judge
  // the same time.
  const int32_t t = RoundHalfAway(b.timeOfDay[at]);
  s += Row("opening window", std::string("time ") + std::to_string(t) +
                                 (InOpeningWindow(t) ? " is inside" : " is outside") +
                                 " 91500 to 91959 (09:15:00 to 09:19:59)");
  return s;
}

std::string DescribeVariant(const std::string& title, const BarFile& bars, size_t at,
                            const EngineParameters& p, const EngineValues& values,
                            const BarVerdict& verdict, const std::vector<std::string>& ruleNames,
                            const std::vector<LibraryCheck>& checks) {
  std::string s = "\n" + title + ": volumePeriod " + std::to_string(p.volumePeriod) +
                  ", yellowFactor " + F(p.yellowFactor) + ", blueFactor " + F(p.blueFactor) +
                  ", orangeFactor " + F(p.orangeFactor) + ", blue window " +
                  std::to_string(p.blueStartTime) + " to " + std::to_string(p.blueEndTime) +
                  ", peakWindow " + std::to_string(p.peakWindow) + ", openingOnly " +
                  (p.openingOnly ? "on" : "off") + "\n";
  const int64_t period = p.volumePeriod;
  // Early bars have fewer than volumePeriod bars behind them: with a period of 20, bar 2 averages
  // 3 bars and bar 19 is the first to average 20.
  const int64_t so = static_cast<int64_t>(at) + 1 < period ? static_cast<int64_t>(at) + 1 : period;
  s += Row("rolling mean", F(values.averageVolume) + ", the mean volume of the last " +
                               std::to_string(so) + " bars (volumePeriod " +
                               std::to_string(period) + "), at least 1");
  // This test has to come first, because anchorBar is -1 both when anchoring is off and when no
  // anchor has been taken yet.
  if (p.anchorBaseline == 0) {
    s += Row("baseline", F(values.volumeBaseline) + ", the rolling mean itself");
  } else if (values.anchorBar < 0) {
    s += Row("baseline", F(values.volumeBaseline) +
                             ", the bar's own rolling mean: no bar so far opened a day in the "
                             "opening window, so there is no anchor yet");
  } else {
    const size_t a = static_cast<size_t>(values.anchorBar);
    std::string anchor = F(values.volumeBaseline) + ", anchored on " + BarStamp(bars, a) +
                         ", the first bar of its day in the opening window";
    // An anchor on bar 0 has no bar before it, so its own mean serves and a - 1 is never formed
    // for it.
    anchor += a == 0 ? ", to its own rolling mean"
                     : ", to the rolling mean of the bar before it, " + BarStamp(bars, a - 1);
    s += Row("baseline", anchor);
  }
  s += Row("thresholds", "yellow " + F(verdict.yellowThreshold) + " (" + F(p.yellowFactor) + " x " +
                             F(values.volumeBaseline) + "), blue " + F(verdict.blueThreshold) +
                             " (" + F(p.blueFactor) + " x " + F(values.volumeBaseline) +
                             "), orange " + F(verdict.orangeThreshold) + " (" + F(p.orangeFactor) +
                             " x " + F(values.volumeBaseline) + ")");
  for (const RuleOutcome& r : verdict.rules) {
    bool shown = false;
    // ruleNames limits which rules are printed, not which are checked; the comparison with the
    // engine below still covers rules left out here.
    for (const std::string& n : ruleNames) shown = shown || n == r.name;
    if (shown) s += Row(r.name, std::string(r.holds ? "yes  " : "no   ") + r.why);
  }
  // ApplyRules lets at most one of the three hold, so the order of these tests does not decide the
  // tier for its verdicts.
  const char* tier = verdict.Holds("yellow")   ? "yellow"
                     : verdict.Holds("blue")   ? "blue"
                     : verdict.Holds("orange") ? "orange"
                                               : "none";
  s += Row("tier", tier);
  std::string library;
  std::string mismatches;
  for (const LibraryCheck& c : checks) {
    library += (library.empty() ? "" : ", ") + c.function + " " + F(c.returned);
    if (!Agrees(c)) {
      mismatches += Row("MISMATCH", c.function + " returned " + F(c.returned) +
                                        " where the rules above give " + F(c.explained));
    }
  }
  for (const std::string& name : DisagreementsWithEngine(verdict, values.flags)) {
    // A name is listed only when the two sides differ, so the engine's answer is the opposite of
    // the verdict's.
    mismatches += Row("MISMATCH", "the engine's own classification (ClassifyBar) gives " + name +
                                      (verdict.Holds(name) ? " no" : " yes"));
  }
  // "as explained" needs both comparisons to come out clean, so a difference from the engine's
  // flags removes it even if each returned value matched.
  s += Row("library", library + (mismatches.empty() ? ": as explained" : ""));
  return s + mismatches;
}

}  // namespace orvik::cli
