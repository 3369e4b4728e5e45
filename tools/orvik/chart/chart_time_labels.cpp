/*
 * Chooses which candles get a time text and how far apart those texts stand. LabelMinutes turns
 * the candle width and the shortest step between bars into a spacing; ChooseTimeLabels takes a
 * spacing, sorts candidates into openings and others, then merges the two lists by slot so that an
 * opening displaces its neighbours.
 */
#include "tools/orvik/chart/chart_time_labels.h"

#include <algorithm>
#include <iterator>

namespace orvik::cli {
namespace {

constexpr double kHalfWidth = 16, kApart = 8;

// Seconds are dropped: 93015 gives 9 * 60 + 30 = 570.
int32_t MinuteOfDay(int32_t hhmmss) { return hhmmss / 10000 * 60 + hhmmss / 100 % 100; }

bool Clear(double left, double right) { return right - left >= 2 * kHalfWidth + kApart; }

}  // namespace

int LabelMinutes(const ChartData& d, double step) {
  if (!d.singleBars) return 60;
  const BarFile& f = *d.bars;
  int32_t gap = 0;
  for (size_t i = d.first + 1; i < d.first + d.count; ++i) {
    const int32_t minutes = MinuteOfDay(f.time[i]) - MinuteOfDay(f.time[i - 1]);
    // Pairs across midnight or within one minute don't count, so gap stays 0 when no pair
    // qualifies.
    if (f.date[i] == f.date[i - 1] && minutes > 0 && (gap == 0 || minutes < gap)) gap = minutes;
  }
  for (int m : {5, 15, 30}) {
    // With 5-minute bars (gap 5) at 16 px a candle, 15 minutes is 3 candles: 15 * 16 = 240 = 48 *
    // 5, so 15 is chosen.
    if (m * step >= 48.0 * std::max(gap, 1)) return m;
  }
  return 60;
}

std::vector<TimeLabel> ChooseTimeLabels(const BarFile& bars, const std::vector<ChartSlot>& slots,
                                        const std::vector<double>& centres, int minutes) {
  std::vector<TimeLabel> openings, others;
  for (size_t k = 0; k < slots.size(); ++k) {
    const ChartSlot& s = slots[k];
    const double x = std::max(centres[k], kHalfWidth);
    if (s.first == 0 || bars.date[s.first] != bars.date[s.first - 1]) {
      // An opening too near the last one is dropped for good; the continue keeps its candle out of
      // the others too.
      if (openings.empty() || Clear(openings.back().x, x)) {
        openings.push_back({k, bars.time[s.first], x});
      }
      continue;
    }
    // A window that starts within a day shows where it starts, as the
    // first of the other labels.
    if (k == 0) {
      others.push_back({k, bars.time[s.first], x});
      continue;
    }
    if (minutes == 0) continue;
    for (size_t i = s.first; i <= s.last; ++i) {
      if (bars.time[i] % 100 == 0 && MinuteOfDay(bars.time[i]) % minutes == 0) {
        others.push_back({k, bars.time[i], x});
        break;
      }
    }
  }
  std::vector<TimeLabel> kept;
  auto next = openings.begin();
  for (const TimeLabel& label : others) {
    // Openings left of the label go in first, so kept.back() is its left neighbour and next its
    // right one.
    for (; next != openings.end() && next->slot < label.slot; ++next) kept.push_back(*next);
    const bool clearBefore = kept.empty() || Clear(kept.back().x, label.x);
    const bool clearAfter = next == openings.end() || Clear(label.x, next->x);
    if (clearBefore && clearAfter) kept.push_back(label);
  }
  kept.insert(kept.end(), next, openings.end());
  return kept;
}

}  // namespace orvik::cli
