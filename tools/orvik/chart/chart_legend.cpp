/*
 * Builds the chart's title and its two legend lines as SVG text. ChartLegend and VolumeLegend both
 * keep a running x: each entry is drawn there and then moves x on by an estimate of its label's
 * width, so the order of the calls is the order on the page. Text goes through SvgText, which
 * escapes it, while shapes are written as raw markup. Colours come from the header's constants or,
 * for tier numbers, from HostColor.
 */
#include "tools/orvik/chart/chart_legend.h"

#include <stdint.h>

#include <cmath>
#include <string_view>
#include <utility>

#include "tools/orvik/chart/chart_axis.h"
#include "tools/orvik/output/gzip_stream.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

// Draws shape around its own origin at *x, so shapes use coordinates near 0, and puts the label 12
// px to the right. SVG text isn't measured here, so the label is taken as 6.4 px a character:
// "close up" has 8, which moves *x by 30 + 51.2 = 81.2 px.
void Swatch(std::string* out, double* x, const std::string& shape, const std::string& label) {
  *out += "<g transform=\"translate(" + Num(*x) + " 38)\">" + shape + "</g>\n";
  *out += SvgText(*x + 12, 42, label);
  *x += 30 + 6.4 * static_cast<double>(label.size());
}

// name without the text from its last dot on; a name that starts with its
// only dot (".csv") is kept whole.
std::string_view WithoutExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string ChartTitle(const std::string& symbol, const std::string& input, int32_t firstDate,
                       int32_t lastDate, size_t bars) {
  std::string name = symbol;
  if (name.empty() && input == "-") name = "standard input";
  if (name.empty()) {
    // The view points into input, which outlives it; the characters are copied only when name is
    // assigned.
    std::string_view file = input;
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    // Two endings can go: "data/AAA.csv.gz" loses its folder, then ".gz", then ".csv", and leaves
    // "AAA".
    if (HasGzSuffix(file)) file = WithoutExtension(file);
    name = WithoutExtension(file);
  }
  return name + ": " + FormatDate(firstDate) +
         (firstDate != lastDate ? " to " + FormatDate(lastDate) : std::string()) + ", " +
         std::to_string(bars) + (bars == 1 ? " bar" : " bars");
}

std::string Num(double v) { return FormatFixed(v, 1); }

std::string HostColor(float colorNumber) {
  static const char kHex[] = "0123456789ABCDEF";
  uint32_t bgr = 0;
  // The range is tested before the cast because converting a float outside uint32_t's range is
  // undefined. NaN fails the comparisons too and leaves bgr at 0.
  if (colorNumber >= 0.0f && colorNumber <= 16777215.0f && colorNumber == std::floor(colorNumber)) {
    bgr = static_cast<uint32_t>(colorNumber);
  }
  // Red is the lowest byte of the number, so the bytes are taken from the bottom up: 255 gives
  // "#FF0000".
  const uint32_t rgb[3] = {bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF};
  std::string s = "#";
  for (uint32_t c : rgb) {
    s += kHex[c >> 4];
    s += kHex[c & 15];
  }
  return s;
}

std::string SvgText(double x, double y, const std::string& s, const char* anchor,
                    const char* extra) {
  return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\"" + extra +
         ">" + EscapeXml(s) + "</text>\n";
}

std::string ChartLegend(const std::string& title, bool levels) {
  std::string out =
      SvgText(kChartLeft, 20, title, "start", " font-size=\"14\" font-weight=\"bold\"");
  double x = kChartLeft;
  // These three pieces stop inside their last attribute, so each use must add a colour, the
  // closing quote and the end of the tag.
  const std::string bar = "<rect x=\"-3\" y=\"-6\" width=\"6\" height=\"9\" fill=\"";
  const std::string ring = "<circle r=\"4\" fill=\"none\" stroke-width=\"1.6\" stroke=\"";
  const std::string dashed =
      "<path d=\"M-6 0 H6\" stroke-width=\"1.5\" stroke-dasharray=\"4 2\" stroke=\"";
  Swatch(&out, &x, bar + kUp + "\"/>", "close up");
  Swatch(&out, &x, bar + kDown + "\"/>", "close down");
  Swatch(&out, &x, std::string("<path d=\"M0 -6 L5 3 L-5 3 Z\" fill=\"") + kBuy + "\"/>", "BUY");
  Swatch(&out, &x, std::string("<path d=\"M0 3 L5 -6 L-5 -6 Z\" fill=\"") + kSell + "\"/>", "SELL");
  Swatch(&out, &x, ring + kBuy + "\"/>", "scanner BUY");
  Swatch(&out, &x, ring + kSell + "\"/>", "scanner SELL");
  Swatch(&out, &x, dashed + kHighLine + "\"/>", "previous day high");
  Swatch(&out, &x, dashed + kLowLine + "\"/>", "previous day low");
  if (levels) {
    // One swatch stands for three lines, in the middle shade of its three.
    Swatch(&out, &x, std::string("<path d=\"M-6 0 H6\" stroke=\"") + kLevelColors[1] + "\"/>",
           "R1-R3");
    Swatch(&out, &x, std::string("<path d=\"M-6 0 H6\" stroke=\"") + kLevelColors[4] + "\"/>",
           "S1-S3");
  }
  return out;
}

std::string VolumeLegend(double y, size_t groupBars) {
  std::string out;
  double x = kChartLeft;
  // The first three numbers must stay the same as those TierOf in chart_slots.cpp compares with,
  // or the legend would show other colours than the tiers counted there.
  const std::pair<float, const char*> tiers[] = {{10344945.0f, "yellow tier"},
                                                 {7457838.0f, "blue tier"},
                                                 {15885656.0f, "orange tier"},
                                                 {kNoTierColor, "no tier"}};
  const std::string label =
      groupBars > 1 ? "each candle " + std::to_string(groupBars) +
                          " bars of one day; volume: largest bar of each candle, in the colours of "
                          "GetColorArray:"
                    : std::string("volume, in the colours of GetColorArray:");
  out += SvgText(x, y, label);
  // Again an estimate, here 6.1 px a character plus a gap of 12, so the tier swatches start after
  // the label, whichever of the two texts it is.
  x += 6.1 * static_cast<double>(label.size()) + 12;
  for (const auto& [number, name] : tiers) {
    out += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y - 8) + "\" width=\"9\" height=\"9\" fill=\"" +
           HostColor(number) + "\"" +
           (number != kNoTierColor ? std::string(" stroke=\"") + kTierOutline + "\"" : "") + "/>\n";
    out += SvgText(x + 13, y, name);
    x += 30 + 6.4 * static_cast<double>(std::string(name).size());
  }
  return out;
}

}  // namespace orvik::cli
