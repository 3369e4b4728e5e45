// Draws a self-contained SVG chart of a window of bars with what the
// functions returned for them: candlesticks, the previous day's high and
// low as step lines, buy and sell markers of the chart and the scanner
// variant, optional R1-R3 and S1-S3 levels, and a volume pane whose bars
// take the colour numbers the host would paint. Windows of more than ten
// days are drawn in candles of grouped bars (chart_slots.h), each with the
// volume of its largest bar; each candle carries a <title> with its values
// for hovering.
#ifndef ORVIK_TOOLS_ORVIK_CHART_SVG_CHART_H_
#define ORVIK_TOOLS_ORVIK_CHART_SVG_CHART_H_

#include <string>

#include "tools/orvik/chart/chart_data.h"

namespace orvik::cli {

// The widest plot, in pixels: a window of single bars (ChartData::singleBars)
// of more bars than this would draw candles narrower than a pixel.
inline constexpr int kMaxPlotWidth = 2400;

// The SVG document. REQUIRES: bars, and every non-empty array covering the
// window; count > 0.
std::string RenderSvgChart(const ChartData& data);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_SVG_CHART_H_
