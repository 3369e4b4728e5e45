/*
 * Restates the bar classification as separate rules, so that each outcome carries the comparison
 * behind it in words. ApplyRules computes the thresholds, then the tiers, breakouts and signals in
 * that order, since later rules use the results of earlier ones. Each outcome goes into the
 * verdict under a fixed name, and BarVerdict::Holds finds it again by that name.
 * DisagreementsWithEngine uses those names to set the verdict against the engine's flags, so a
 * change to a rule here that the engine does not share shows up as a disagreement.
 */
#include "tools/orvik/explain/explain_rules.h"

#include <utility>

#include "engine/bar_math.h"
#include "tools/orvik/output/number_format.h"

namespace orvik::cli {
namespace {

std::string F(float v) { return FormatShortest(v); }

// "volume 900 is above the yellow threshold 800" or "... is not above ...".
std::string Above(const std::string& what, float v, const std::string& threshold, float t,
                  bool holds) {
  // The caller passes the outcome in, so the sentence follows the decision that was really made. A
  // comparison with NaN therefore reads "is not above".
  return what + " " + F(v) + (holds ? " is above " : " is not above ") + threshold + " " + F(t);
}

}  // namespace

bool BarVerdict::Holds(const std::string& name) const {
  for (const RuleOutcome& r : rules) {
    if (r.name == name) return r.holds;
  }
  return false;
}

std::vector<std::string> DisagreementsWithEngine(const BarVerdict& verdict, const BarFlags& f) {
  // The names must be spelled exactly as ApplyRules pushes them. Holds answers false for a name it
  // does not find, so a misspelt one would be reported only for bars where the engine's flag is
  // true.
  const std::pair<const char*, bool> engine[] = {{"yellow", f.yellow},
                                                 {"blue", f.blue},
                                                 {"orange", f.orange},
                                                 {"aboveDayHigh", f.aboveDayHigh},
                                                 {"belowDayLow", f.belowDayLow},
                                                 {"ptBlue", f.ptBlue},
                                                 {"signalsAllowed", f.signalsAllowed},
                                                 {"buy", f.buy},
                                                 {"sell", f.sell},
                                                 {"scanBuy", f.scanBuy},
                                                 {"scanSell", f.scanSell}};
  std::vector<std::string> names;
  for (const auto& [name, holds] : engine) {
    if (verdict.Holds(name) != holds) names.push_back(name);
  }
  return names;
}

BarVerdict ApplyRules(const EngineParameters& p, const BarFacts& bar, const EngineValues& values) {
  BarVerdict out;
  const float v = bar.volume;
  const float baseline = values.volumeBaseline;
  const int32_t t = RoundHalfAway(bar.timeOfDay);
  // Kept in float on purpose: a double product could fall on the other side of a volume that lies
  // right at the threshold.
  out.yellowThreshold = p.yellowFactor * baseline;
  out.blueThreshold = p.blueFactor * baseline;
  out.orangeThreshold = p.orangeFactor * baseline;
  out.previousYellowThreshold = p.yellowFactor * values.previousBaseline;

  // yellow, with the look-back at bar i - 1's own threshold test.
  const bool overYellow = v > out.yellowThreshold;
  // The previous bar is judged against its own baseline, not this bar's. lookBack must guard the
  // test, because the first bar has no previous volume and its previousBaseline is merely its own.
  const bool previousOver = bar.lookBack && bar.previousVolume > out.previousYellowThreshold;
  // With factor 8 and both baselines 100, both thresholds are 800. A volume of 900 after 1000
  // exceeds 800 but is a declining follow-on, so it is not yellow; 1000 after 1000 is not below
  // the bar before and stays yellow.
  const bool followOn = previousOver && v < bar.previousVolume;
  const bool yellow = overYellow && !followOn;
  std::string why = Above("volume", v, "the yellow threshold", out.yellowThreshold, overYellow);
  if (overYellow) {
    if (!bar.lookBack) {
      why += "; the series' first bar has no look-back";
    } else if (followOn) {
      why +=
          ", but it is a declining follow-on: the bar before was above its own "
          "threshold (" +
          F(bar.previousVolume) + " > " + F(out.previousYellowThreshold) +
          ") and this volume is below it";
    } else if (previousOver) {
      why += "; the bar before was above its own threshold (" + F(bar.previousVolume) + " > " +
             F(out.previousYellowThreshold) + ") but this volume is not below it";
    } else {
      why += "; the bar before was not above its own threshold (" + F(bar.previousVolume) +
             ", threshold " + F(out.previousYellowThreshold) + ")";
    }
  }
  out.rules.push_back({"yellow", yellow, why});

  const bool overBlue = v > out.blueThreshold;
  const bool inBlueWindow = t >= p.blueStartTime && t < p.blueEndTime;
  // A follow-on refused as yellow can still be blue: volume 900 with blueFactor 5 and baseline 100
  // is above 500, and needs only a time inside the window.
  const bool blue = overBlue && inBlueWindow && !yellow;
  why = Above("volume", v, "the blue threshold", out.blueThreshold, overBlue);
  if (overBlue) {
    why += std::string(", time ") + std::to_string(t) +
           (inBlueWindow ? " is inside" : " is outside") + " the blue window " +
           std::to_string(p.blueStartTime) + " to " + std::to_string(p.blueEndTime) +
           " (end excluded)";
    if (inBlueWindow && yellow) why += ", but the bar is yellow";
  }
  out.rules.push_back({"blue", blue, why});

  const bool overOrange = v > out.orangeThreshold;
  // Exact equality works because the peak is itself one of the window's volumes, this bar's
  // included. A bar that ties an earlier peak counts as at the peak.
  const bool atPeak = v == values.volumePeak;
  const bool orange = overOrange && atPeak && !yellow && !blue;
  why = Above("volume", v, "the orange threshold", out.orangeThreshold, overOrange);
  if (overOrange) {
    why += std::string(atPeak ? " and equals" : " but does not equal") + " the rolling peak " +
           F(values.volumePeak);
    if (atPeak && (yellow || blue))
      why += std::string(", but the bar is ") + (yellow ? "yellow" : "blue");
  }
  out.rules.push_back({"orange", orange, why});

  // The marker for a missing day must be ruled out before comparing, or it would be taken for a
  // real price.
  const bool hasPrevious =
      !(values.prevDayHigh == NoPreviousDay || values.prevDayLow == NoPreviousDay);
  // Both breakouts are strict: with a previous high of 100, a close of 100 is not above it and a
  // close of 100.5 is.
  const bool above = hasPrevious && bar.close > values.prevDayHigh;
  const bool below = hasPrevious && values.prevDayLow > bar.close;
  if (!hasPrevious) {
    out.rules.push_back({"aboveDayHigh", false, "the series' first day has no previous day"});
    out.rules.push_back({"belowDayLow", false, "the series' first day has no previous day"});
  } else {
    out.rules.push_back(
        {"aboveDayHigh", above,
         Above("close", bar.close, "the previous day's high", values.prevDayHigh, above)});
    out.rules.push_back({"belowDayLow", below,
                         "close " + F(bar.close) + (below ? " is below" : " is not below") +
                             " the previous day's low " + F(values.prevDayLow)});
  }

  // Uses the final yellow outcome, so a declining follow-on that closes outside the range is not
  // ptBlue.
  const bool ptBlue = yellow && (above || below);
  out.rules.push_back({"ptBlue", ptBlue,
                       !yellow            ? "the bar is not yellow"
                       : (above || below) ? "yellow and closed outside the previous "
                                            "day's range"
                                          : "yellow, but closed inside the previous "
                                            "day's range"});

  const bool inOpening = InOpeningWindow(t);
  // With openingOnly off, the time has no influence on the signals.
  const bool allowed = p.openingOnly == 0 || inOpening;
  out.rules.push_back({"signalsAllowed", allowed,
                       p.openingOnly == 0
                           ? "openingOnly is off: signals may fire at any time"
                           : std::string("openingOnly is on: time ") + std::to_string(t) +
                                 (inOpening ? " is inside" : " is outside") +
                                 " the opening window 91500 to 91959"});

  // The signals: each needs every condition of its list.
  struct Condition {
    bool holds;
    const char* text;
  };
  // Goes through the whole list instead of stopping at the first failure, so that the text names
  // everything that is missing. An allowed yellow bar above the previous high that opened at 105
  // and closed at 103 gives "missing: closed above its open" for buy.
  const auto signal = [&](const char* name, std::vector<Condition> all) {
    bool holds = true;
    std::string missing;
    for (const Condition& c : all) {
      if (c.holds) continue;
      holds = false;
      missing += (missing.empty() ? "" : ", ") + std::string(c.text);
    }
    out.rules.push_back({name, holds, holds ? "every condition holds" : "missing: " + missing});
  };
  // buy and sell cannot both hold, as they need opposite strict orders of open and close; a bar
  // that closes at its open gets neither.
  signal("buy", {{allowed, "signals allowed"},
                 {yellow, "yellow"},
                 {above, "above the previous day's high"},
                 {bar.close > bar.open, "closed above its open"}});
  signal("sell", {{allowed, "signals allowed"},
                  {yellow, "yellow"},
                  {below, "below the previous day's low"},
                  {bar.open > bar.close, "closed below its open"}});
  // The scan signals do not compare close with open, so the bar of 105 to 103 that fails buy can
  // still give scanBuy.
  signal(
      "scanBuy",
      {{allowed, "signals allowed"}, {ptBlue, "ptBlue"}, {above, "above the previous day's high"}});
  signal(
      "scanSell",
      {{allowed, "signals allowed"}, {ptBlue, "ptBlue"}, {below, "below the previous day's low"}});
  return out;
}

}  // namespace orvik::cli
