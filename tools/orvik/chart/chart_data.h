// What a chart shows: a window of bars and the function values the loaded
// library returned for the whole file. The command fills it; the chart's
// parts only read it.
#ifndef ORVIK_TOOLS_ORVIK_CHART_CHART_DATA_H_
#define ORVIK_TOOLS_ORVIK_CHART_CHART_DATA_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "tools/orvik/output/number_format.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

struct ChartData {
  std::string title;
  const BarFile* bars = nullptr;
  size_t first = 0;  // the window: bars first to first + count - 1
  size_t count = 0;
  bool singleBars = false;  // every bar its own candle, over any number of days
  // Function values over the whole file, one per bar.
  std::vector<float> color;        // GetColorArray, 0x00BBGGRR
  std::vector<float> signal;       // GetSignalArray: 1 buy, -1 sell
  std::vector<float> scanSignal;   // GetScanSignalArray
  std::vector<float> prevDayHigh;  // GetPreviousDayHigh (-1e10: none)
  std::vector<float> prevDayLow;
  std::vector<std::vector<float>> levels;  // R1, R2, R3, S1, S2, S3, or empty
  PriceTick round;  // the prices of the hover text on this tick; units 0: exactly
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_CHART_DATA_H_
