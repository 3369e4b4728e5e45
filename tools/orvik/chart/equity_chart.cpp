/*
 * Draws cumulative profit curves as one SVG text. EquityChartSvg sizes the canvas from the number
 * of curves and calls AppendPanel once for each, giving it the panel's top edge. AppendPanel first
 * builds the running level and its running peak, takes the value range from the levels, and then
 * appends title, grid, zero line, drawdown shading and curve to the shared string, in that order,
 * so that the curve is painted on top.
 */
#include "tools/orvik/chart/equity_chart.h"

#include <algorithm>
#include <cmath>

#include "tools/orvik/chart/chart_axis.h"
#include "tools/orvik/output/number_format.h"

namespace orvik::cli {
namespace {

constexpr double kWidth = 900, kPanelHeight = 220, kLeft = 80, kRight = 20, kTop = 30, kBottom = 20;

std::string Num(double v) { return FormatFixed(v, 2); }

void AppendPanel(std::string& svg, const EquityCurve& curve, double top) {
  // Both lists start with 0, so they hold one entry more than pnl, and a loss in the first trade
  // already counts as a drawdown. Trades of 5, -3 and 4 give levels 0, 5, 2, 6 and peaks 0, 5, 5,
  // 6.
  std::vector<double> equity = {0.0}, peak = {0.0};
  for (double p : curve.pnl) {
    equity.push_back(equity.back() + (std::isfinite(p) ? p : 0.0));
    peak.push_back(std::max(peak.back(), equity.back()));
  }
  double low = *std::min_element(equity.begin(), equity.end());
  double high = *std::max_element(equity.begin(), equity.end());
  // A flat curve would make y divide by zero; a curve at 0 gets the range -1 to 1 instead.
  if (high - low <= 0.0) {
    low -= 1.0;
    high += 1.0;
  }
  const double plotTop = top + kTop, plotHeight = kPanelHeight - kTop - kBottom;
  const double plotWidth = kWidth - kLeft - kRight;
  // Each level, 0 and the one after each trade, gets an equal width.
  const double steps = static_cast<double>(equity.size());
  // Three trades make four levels, each 800 / 4 = 200 px wide.
  auto x = [&](size_t k) { return kLeft + plotWidth * static_cast<double>(k) / steps; };
  auto y = [&](double v) { return plotTop + plotHeight * (high - v) / (high - low); };

  svg += "<text x=\"" + Num(kLeft) + "\" y=\"" + Num(top + 18) +
         "\" font-size=\"13\" font-weight=\"bold\">" + EscapeXml(curve.title) + " (" +
         std::to_string(curve.pnl.size()) + " trades, P&amp;L " +
         EscapeXml(FormatFixed(equity.back(), 2)) + ")</text>\n";
  // Grid lines and labels on a step of 1, 2 or 5 times a power of ten.
  int decimals = 0;
  const double step = NiceStep(high - low, 4, &decimals);
  // The small tolerance keeps a line that falls on high when repeated adding has rounded v
  // slightly above it.
  for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    svg += "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + plotWidth) + "\" y1=\"" +
           Num(y(v)) + "\" y2=\"" + Num(y(v)) + "\" stroke=\"#ddd\"/>\n";
    svg += "<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(y(v) + 4) +
           "\" font-size=\"11\" text-anchor=\"end\">" + FormatFixed(v, decimals) + "</text>\n";
  }
  // The levels include the starting 0, so this line lies within the plot.
  svg += "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + plotWidth) + "\" y1=\"" + Num(y(0)) +
         "\" y2=\"" + Num(y(0)) + "\" stroke=\"#888\"/>\n";
  // Drawdowns: each level under the running peak, shaded up to the peak.
  for (size_t k = 1; k < equity.size(); ++k) {
    if (equity[k] >= peak[k]) continue;
    svg += "<rect x=\"" + Num(x(k)) + "\" y=\"" + Num(y(peak[k])) + "\" width=\"" +
           Num(x(k + 1) - x(k)) + "\" height=\"" + Num(y(equity[k]) - y(peak[k])) +
           "\" fill=\"#e05050\" fill-opacity=\"0.25\"/>\n";
  }
  // The step line: level after trade k from x(k) to x(k + 1).
  std::string points;
  // Each level gives two points at its own height. The next level starts at the same x, so the
  // polyline joins them with a vertical edge.
  for (size_t k = 0; k < equity.size(); ++k) {
    const double right = k + 1 < equity.size() ? x(k + 1) : kLeft + plotWidth;
    points +=
        Num(x(k)) + "," + Num(y(equity[k])) + " " + Num(right) + "," + Num(y(equity[k])) + " ";
  }
  // Drops the trailing space; there is at least the starting level, so points isn't empty.
  points.pop_back();
  svg += "<polyline points=\"" + points +
         "\" fill=\"none\" stroke=\"#2060c0\" stroke-width=\"1.5\"/>\n";
}

}  // namespace

std::string EquityChartSvg(const std::vector<EquityCurve>& curves) {
  const double height = kPanelHeight * static_cast<double>(curves.size());
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) +
                    "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " + Num(kWidth) + " " +
                    Num(height) + "\" font-family=\"sans-serif\">\n" +
                    "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (size_t k = 0; k < curves.size(); ++k) {
    AppendPanel(svg, curves[k], kPanelHeight * static_cast<double>(k));
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace orvik::cli
