// The equity picture of a backtest: for each curve (a series, and the
// total) a panel with the cumulative P&L as a step line, one step per
// trade in exit order, from 0, and the drawdowns (the stretches below the
// running peak) shaded between the peak and the curve.
#ifndef ORVIK_TOOLS_ORVIK_CHART_EQUITY_CHART_H_
#define ORVIK_TOOLS_ORVIK_CHART_EQUITY_CHART_H_

#include <string>
#include <vector>

namespace orvik::cli {

struct EquityCurve {
  std::string title;        // shown above the panel, escaped for SVG here
  std::vector<double> pnl;  // each trade's P&L in exit order
};

// The SVG document, panels stacked top to bottom in the order given. A
// curve without trades draws a flat line at 0; a non-finite P&L counts as
// 0. Coordinates are written with fixed decimals, so every build writes
// the same bytes.
std::string EquityChartSvg(const std::vector<EquityCurve>& curves);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_EQUITY_CHART_H_
