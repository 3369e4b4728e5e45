/*
 * Cuts the window into days, the days into groups of bars, and sums up each group as one candle.
 * GroupBars picks a group size that MakeSlots then takes; both get their day ranges from Days, so
 * their candle counts agree. MakeSlots gathers a slot's values in one pass over its bars and lets
 * Describe write the hover text from them. Bars are addressed by their index in the whole file, so
 * each function array in use must reach to the window's end.
 */
#include "tools/orvik/chart/chart_slots.h"

#include <cmath>

#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/output/number_format.h"

namespace orvik::cli {
namespace {

constexpr float kNoPreviousDay = -1e10f;

// Exact comparison works because whole numbers below 2^24 have an exact float form. Any other
// number, NaN included, counts as no tier.
SlotTier TierOf(float colorNumber) {
  if (colorNumber == 10344945.0f) return kYellowTier;
  if (colorNumber == 7457838.0f) return kBlueTier;
  if (colorNumber == 15885656.0f) return kOrangeTier;
  return kNoTier;
}

// Indexed by SlotTier, so the order must follow the enum.
const char* const kTierNames[4] = {"no tier", "orange", "blue", "yellow"};

// The days of the window, as [begin, end) bar ranges.
std::vector<std::pair<size_t, size_t>> Days(const ChartData& d) {
  std::vector<std::pair<size_t, size_t>> days;
  const BarFile& f = *d.bars;
  for (size_t i = d.first; i < d.first + d.count; ++i) {
    // The test for the first bar comes first: it keeps date[i - 1] from reading before the array
    // when the window starts at bar 0, and makes sure that days has an entry for back().
    if (i == d.first || f.date[i] != f.date[i - 1]) days.push_back({i, i});
    days.back().second = i + 1;
  }
  return days;
}

void Describe(const ChartData& d, ChartSlot* s) {
  const auto F = [&d](float v) { return FormatRounded(v, d.round); };
  const BarFile& f = *d.bars;
  std::string& h = s->hover;
  h = FormatDate(f.date[s->first]) + " " + FormatHourMinute(f.time[s->first]);
  if (s->last != s->first) {
    h += " to " + FormatHourMinute(f.time[s->last]) + " (" +
         std::to_string(s->last - s->first + 1) + " bars)";
  }
  h += "; open " + F(s->open) + "  high " + F(s->high) + "  low " + F(s->low) + "  close " +
       F(s->close);
  // A single bar has exactly one tier count set, so just one of the tier texts below is added.
  if (s->last == s->first) {
    h += "; volume " + FormatFixed(s->volume, 0);
    for (int t = 1; t < 4; ++t) {
      if (s->tierBars[t] > 0) h += std::string(", ") + kTierNames[t] + " tier";
    }
    if (s->tierBars[0] > 0) h += ", no tier";
  } else {
    h += "; largest bar's volume " + FormatFixed(s->largestVolume, 0);
    // With no volume largestBar is still its default 0, not a bar of this slot, so its time is
    // left out.
    if (s->largestVolume > 0) h += " (" + FormatHourMinute(f.time[s->largestBar]) + ")";
    h += ", total " + FormatFixed(s->volume, 0);
    std::string tiers;
    // From the highest tier down, as in "tiers: 1 yellow, 3 blue"; bars without a tier aren't
    // listed.
    for (int t = 3; t >= 1; --t) {
      if (s->tierBars[t] == 0) continue;
      tiers += (tiers.empty() ? "" : ", ") + std::to_string(s->tierBars[t]) + " " + kTierNames[t];
    }
    h += tiers.empty() ? ", no tier" : ", tiers: " + tiers;
  }
  std::string signals;
  const std::pair<bool, const char*> named[] = {{s->buy, "BUY"},
                                                {s->sell, "SELL"},
                                                {s->scanBuy, "scanner BUY"},
                                                {s->scanSell, "scanner SELL"}};
  for (const auto& [on, name] : named) {
    if (on) signals += (signals.empty() ? "" : ", ") + std::string(name);
  }
  if (!signals.empty()) h += "; " + signals;
  if (s->prevDayHigh != kNoPreviousDay && s->prevDayLow != kNoPreviousDay) {
    h += "; previous day high " + F(s->prevDayHigh) + ", low " + F(s->prevDayLow);
  }
}

}  // namespace

size_t GroupBars(const ChartData& data, size_t maxSlots) {
  if (data.singleBars) return 1;
  const auto days = Days(data);
  if (days.size() <= static_cast<size_t>(kBarPerCandleDays)) return 1;
  for (size_t g : {2, 3, 5, 10, 15, 30, 60, 75, 125}) {
    size_t slots = 0;
    // Rounded up for each day, since MakeSlots gives a day's leftover bars a candle of their own:
    // 375 bars in groups of 60 make 7.
    for (const auto& [begin, end] : days) slots += (end - begin + g - 1) / g;
    if (slots <= maxSlots) return g;
  }
  size_t longest = 1;
  // A group as long as the longest day turns every day into one candle.
  for (const auto& [begin, end] : days) longest = std::max(longest, end - begin);
  return longest;
}

std::vector<ChartSlot> MakeSlots(const ChartData& d, size_t groupBars) {
  const host::Bars& b = d.bars->bars;
  std::vector<ChartSlot> slots;
  for (const auto& [dayBegin, dayEnd] : Days(d)) {
    for (size_t begin = dayBegin; begin < dayEnd; begin += groupBars) {
      ChartSlot s;
      s.first = begin;
      s.last = std::min(dayEnd, begin + groupBars) - 1;
      // NaN marks "no number yet", so the loop can tell a missing price from a real 0.
      s.open = s.high = s.low = s.close = NAN;
      for (size_t i = s.first; i <= s.last; ++i) {
        // The open is the first number found and the close the last, so NaN bars at either end of
        // a group are passed over.
        if (std::isnan(s.open)) s.open = b.open[i];
        if (!std::isnan(b.close[i])) s.close = b.close[i];
        // A comparison with NaN is false, so a NaN high or low can't replace a number already
        // found.
        if (std::isnan(s.high) || b.high[i] > s.high) s.high = b.high[i];
        if (std::isnan(s.low) || b.low[i] < s.low) s.low = b.low[i];
        const SlotTier t = TierOf(d.color[i]);
        ++s.tierBars[t];
        // One NaN or infinite volume would spoil the whole sum.
        if (std::isfinite(b.volume[i]) && b.volume[i] > 0) {
          const double v = static_cast<double>(b.volume[i]);
          s.volume += v;
          // The strict comparison keeps the first of equal volumes; bar and tier change along with
          // the volume so that the three describe the same bar.
          if (v > s.largestVolume) s.largestVolume = v, s.largestBar = i, s.largestTier = t;
        }
        s.buy = s.buy || d.signal[i] == 1.0f;
        s.sell = s.sell || d.signal[i] == -1.0f;
        s.scanBuy = s.scanBuy || d.scanSignal[i] == 1.0f;
        s.scanSell = s.scanSell || d.scanSignal[i] == -1.0f;
      }
      s.prevDayHigh = d.prevDayHigh[s.last];
      s.prevDayLow = d.prevDayLow[s.last];
      for (const std::vector<float>& level : d.levels) s.levels.push_back(level[s.last]);
      // Describe reads the slot's finished fields, so it has to come after the loop and the
      // previous day's levels.
      Describe(d, &s);
      slots.push_back(std::move(s));
    }
  }
  return slots;
}

}  // namespace orvik::cli
