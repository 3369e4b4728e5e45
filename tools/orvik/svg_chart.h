// Draws a self-contained SVG chart of a window of bars with what the
// functions returned for them: candlesticks, the previous day's high and
// low as step lines, buy and sell markers of the chart and the scanner
// variant, optional R1-R3 and S1-S3 levels, and a volume pane whose bars
// take the colour numbers the host would paint. Windows of more than ten
// days are drawn in candles of grouped bars (chart_slots.h); each candle
// carries a <title> with its values for hovering.
#ifndef ORVIK_TOOLS_ORVIK_SVG_CHART_H_
#define ORVIK_TOOLS_ORVIK_SVG_CHART_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/orvik/bar_csv.h"

namespace orvik::cli {

struct ChartData {
  std::string title;
  const BarFile* bars = nullptr;
  size_t first = 0;  // the window: bars first to first + count - 1
  size_t count = 0;
  // Function values over the whole file, one per bar.
  std::vector<float> color;        // GetColorArray, 0x00BBGGRR
  std::vector<float> signal;       // GetSignalArray: 1 buy, -1 sell
  std::vector<float> scanSignal;   // GetScanSignalArray
  std::vector<float> prevDayHigh;  // GetPreviousDayHigh (-1e10: none)
  std::vector<float> prevDayLow;
  std::vector<std::vector<float>> levels;  // R1, R2, R3, S1, S2, S3, or empty
};

// The SVG document. REQUIRES: bars, and every non-empty array covering the
// window; count > 0.
std::string RenderSvgChart(const ChartData& data);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_SVG_CHART_H_
