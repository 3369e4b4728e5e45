// The candles of a chart: one per bar on short windows, and on long ones
// one per group of consecutive bars of one day, so that each candle gets a
// few pixels. A group keeps everything the bars had to show: the range and
// the open and close, its largest bar's volume and tier and the total,
// every tier and signal and the day's levels, and the hover text says what
// it holds.
#ifndef ORVIK_TOOLS_ORVIK_CHART_CHART_SLOTS_H_
#define ORVIK_TOOLS_ORVIK_CHART_CHART_SLOTS_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "tools/orvik/chart/chart_data.h"

namespace orvik::cli {

// The tiers, from none to the highest.
enum SlotTier { kNoTier = 0, kOrangeTier = 1, kBlueTier = 2, kYellowTier = 3 };

struct ChartSlot {
  size_t first = 0, last = 0;  // bar indices, inclusive, of one day
  // NaN when no bar of the slot has a number there.
  float open = 0, high = 0, low = 0, close = 0;
  double volume = 0;               // the sum of the finite, positive volumes
  double largestVolume = 0;        // the largest of them; 0 when there is none
  size_t largestBar = 0;           // its bar (the first of equal ones)
  SlotTier largestTier = kNoTier;  // and that bar's tier
  int tierBars[4] = {0, 0, 0, 0};  // the bars of each tier
  bool buy = false, sell = false, scanBuy = false, scanSell = false;
  float prevDayHigh = 0, prevDayLow = 0;  // the day's levels (the last bar's)
  std::vector<float> levels;              // the last bar's R1-R3, S1-S3
  std::string hover;                      // the <title> text
};

// Windows of more days than this are drawn in groups of bars.
constexpr int kBarPerCandleDays = 10;

// The bars of one group: 1 for data.singleBars or a window of at most
// kBarPerCandleDays days; otherwise the smallest of 2, 3, 5, 10, 15, 30,
// 60, 75, 125 bars, or a whole day, that gives at most maxSlots candles (a
// whole day even when that gives more). Groups never cross a day.
size_t GroupBars(const ChartData& data, size_t maxSlots);

// The candles of the window in groups of groupBars bars, each day cut from
// its first bar (its last group may be shorter). REQUIRES: groupBars >= 1.
std::vector<ChartSlot> MakeSlots(const ChartData& data, size_t groupBars);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_CHART_SLOTS_H_
