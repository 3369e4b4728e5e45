/*
 * Draws a window of bars as one SVG text, with a price pane of candles, levels and signal markers
 * above a volume pane. RenderSvgChart builds a Chart, whose constructor fixes the layout and the
 * value ranges; Render then has each drawing method append to out_. Positions come from X, Y and
 * VolumeY, so FindRanges has to run before any drawing. Bars are addressed by their index in the
 * full series, from first up to End(), and the per-bar vectors must reach that far.
 */
#include "tools/orvik/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/orvik/chart_axis.h"
#include "tools/orvik/date_time.h"
#include "tools/orvik/number_format.h"

namespace orvik::cli {
namespace {

// Marks a bar without a previous-day value. Include and PreviousDay compare with it exactly and
// pass over it; otherwise the price axis would stretch down to it.
constexpr float kNoPreviousDay = -1e10f;
constexpr float kNoTierColor = 11119017.0f;  // 0xA9A9A9, grey

// Canvas layout, in pixels.
constexpr double kLeft = 12, kRight = 72, kTop = 56, kPriceHeight = 430, kGap = 26;
constexpr double kVolumeHeight = 130, kBottom = 44;

const char* const kUp = "#1b9e77";
const char* const kDown = "#d95f02";
const char* const kBuy = "#1a7f37";
const char* const kSell = "#cf222e";
const char* const kHighLine = "#2b59c3";
const char* const kLowLine = "#8e44ad";
// In the order of ChartData::levels: R1-R3 first, then S1-S3.
const char* const kLevelColors[6] = {"#7fbf7f", "#3f9f3f", "#1f7f1f",
                                     "#f4a582", "#e0603f", "#b2182b"};

std::string Num(double v) { return FormatFixed(v, 1); }

// Keeps references to the ChartData and its bars, so both must outlive it.
class Chart {
 public:
  // The window needs at least one bar, as step_ divides by count. Bars get 3 pixels each within
  // 900 to 2400 in all: 100 bars take 900 with a step of 9, 500 take 1500 with 3, and 1000 take
  // 2400 with 2.4.
  explicit Chart(const ChartData& d) : d_(d), b_(d.bars->bars) {
    const double count = static_cast<double>(d.count);
    plotWidth_ = std::max(900.0, std::min(count * 3.0, 2400.0));
    step_ = plotWidth_ / count;
    width_ = kLeft + plotWidth_ + kRight;
    volumeTop_ = kTop + kPriceHeight + kGap;
    height_ = volumeTop_ + kVolumeHeight + kBottom;
    FindRanges();
  }

  // SVG paints in document order, so the grid and levels lie under the candles and the markers
  // over them.
  std::string Render() {
    out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width_) +
           "\" height=\"" + Num(height_) + "\" viewBox=\"0 0 " + Num(width_) + " " +
           Num(height_) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    out_ += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    Title();
    Grid();
    DaysAndTimes();
    if (!d_.levels.empty()) Levels();
    PreviousDay(d_.prevDayHigh, kHighLine);
    PreviousDay(d_.prevDayLow, kLowLine);
    Candles();
    Markers();
    Volume();
    VolumeLegend();
    out_ += "</svg>\n";
    return out_;
  }

 private:
  // The centre of bar i's slot: with a step of 9 the first bar sits at 12 + 4.5 = 16.5. Callers
  // subtract half a step to get the slot's left edge.
  double X(size_t i) const { return kLeft + (static_cast<double>(i - d_.first) + 0.5) * step_; }
  // SVG's y grows downward, so high_ lands on kTop and low_ 430 pixels below it. The division
  // relies on FindRanges keeping high_ above low_.
  double Y(double price) const { return kTop + (high_ - price) / (high_ - low_) * kPriceHeight; }
  double VolumeY(double v) const {
    return volumeTop_ + kVolumeHeight - v / maxVolume_ * kVolumeHeight;
  }
  // Bar values are floats; the drawing is done in double.
  double Y(float price) const { return Y(static_cast<double>(price)); }
  double VolumeY(float v) const { return VolumeY(static_cast<double>(v)); }
  size_t End() const { return d_.first + d_.count; }

  void Include(float v) {
    if (!std::isfinite(v) || v == kNoPreviousDay) return;
    low_ = std::min(low_, static_cast<double>(v));
    high_ = std::max(high_, static_cast<double>(v));
  }

  void FindRanges() {
    // Starting inverted lets the first price set both ends. If no price is included, low_ stays
    // above high_ and the fallback to 0 and 1 applies.
    low_ = std::numeric_limits<double>::infinity();
    high_ = -low_;
    maxVolume_ = 0;
    for (size_t i = d_.first; i < End(); ++i) {
      Include(b_.low[i]);
      Include(b_.high[i]);
      Include(d_.prevDayHigh[i]);
      Include(d_.prevDayLow[i]);
      for (const std::vector<float>& level : d_.levels) Include(level[i]);
      if (std::isfinite(b_.volume[i])) {
        maxVolume_ = std::max(maxVolume_, static_cast<double>(b_.volume[i]));
      }
    }
    if (!(low_ <= high_)) low_ = 0, high_ = 1;
    // The pad also keeps a flat or a far-from-zero range from collapsing.
    const double mid = (low_ + high_) / 2;
    // A range of 100 to 110 is padded by 6 percent, 0.6, to 99.4 and 110.6; a flat 50 takes the
    // 0.01 floor and becomes 49.99 to 50.01.
    const double pad = std::max({(high_ - low_) * 0.06, std::abs(mid) * 1e-4, 0.01});
    low_ -= pad;
    high_ += pad;
    // Without a positive volume the maximum is still 0, and VolumeY divides by it.
    if (!(maxVolume_ > 0)) maxVolume_ = 1;
  }

  // Escapes s, so callers pass it raw. anchor and extra go in as written, and extra must start
  // with a space to stand apart from the attribute before it.
  void Text(double x, double y, const std::string& s, const char* anchor = "start",
            const char* extra = "") {
    out_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\"" +
            extra + ">" + EscapeXml(s) + "</text>\n";
  }

  // shape is SVG drawn around the origin, which the group moves to the legend row. *x then
  // advances by an estimated label width: "close up", 8 characters, takes 30 + 51.2 = 81.2 pixels.
  void Swatch(double* x, const std::string& shape, const std::string& label) {
    out_ += "<g transform=\"translate(" + Num(*x) + " 38)\">" + shape + "</g>\n";
    Text(*x + 12, 42, label);
    *x += 30 + 6.4 * static_cast<double>(label.size());
  }

  void Title() {
    Text(kLeft, 20, d_.title, "start", " font-size=\"14\" font-weight=\"bold\"");
    double x = kLeft;
    Swatch(&x, std::string("<rect x=\"-3\" y=\"-6\" width=\"6\" height=\"9\" fill=\"") + kUp +
               "\"/>", "close up");
    Swatch(&x, std::string("<rect x=\"-3\" y=\"-6\" width=\"6\" height=\"9\" fill=\"") + kDown +
               "\"/>", "close down");
    Swatch(&x, std::string("<path d=\"M0 -6 L5 3 L-5 3 Z\" fill=\"") + kBuy + "\"/>", "BUY");
    Swatch(&x, std::string("<path d=\"M0 3 L5 -6 L-5 -6 Z\" fill=\"") + kSell + "\"/>", "SELL");
    Swatch(&x, std::string("<circle r=\"4\" fill=\"none\" stroke-width=\"1.6\" stroke=\"") + kBuy +
               "\"/>", "scanner BUY");
    Swatch(&x, std::string("<circle r=\"4\" fill=\"none\" stroke-width=\"1.6\" stroke=\"") +
               kSell + "\"/>", "scanner SELL");
    Swatch(&x, std::string("<path d=\"M-6 0 H6\" stroke-width=\"1.5\" stroke-dasharray=\"4 2\" "
                           "stroke=\"") + kHighLine + "\"/>", "previous day high");
    Swatch(&x, std::string("<path d=\"M-6 0 H6\" stroke-width=\"1.5\" stroke-dasharray=\"4 2\" "
                           "stroke=\"") + kLowLine + "\"/>", "previous day low");
    if (!d_.levels.empty()) {
      Swatch(&x, std::string("<path d=\"M-6 0 H6\" stroke=\"") + kLevelColors[1] + "\"/>",
             "R1-R3");
      Swatch(&x, std::string("<path d=\"M-6 0 H6\" stroke=\"") + kLevelColors[4] + "\"/>",
             "S1-S3");
    }
  }

  // The tier colours of the volume bars, above the volume pane.
  void VolumeLegend() {
    double x = kLeft;
    const double y = volumeTop_ - 9;
    const std::pair<float, const char*> tiers[] = {{10344945.0f, "yellow tier"},
                                                   {7457838.0f, "blue tier"},
                                                   {15885656.0f, "orange tier"},
                                                   {kNoTierColor, "no tier"}};
    Text(x, y, "volume, in the colours of GetColorArray:");
    x += 250;
    for (const auto& [number, name] : tiers) {
      // The volume bars go through HostColor too, so a tier's swatch and its bars match.
      out_ += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y - 8) +
              "\" width=\"9\" height=\"9\" fill=\"" + HostColor(number) + "\"/>\n";
      Text(x + 13, y, name);
      x += 30 + 6.4 * static_cast<double>(std::string(name).size());
    }
  }

  void Grid() {
    int decimals = 0;
    const double step = NiceStep(high_ - low_, 8, &decimals);
    const double right = kLeft + plotWidth_;
    out_ += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" +
            Num(plotWidth_) + "\" height=\"" + Num(kPriceHeight) +
            "\" fill=\"none\" stroke=\"#999999\"/>\n";
    out_ += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(volumeTop_) + "\" width=\"" +
            Num(plotWidth_) + "\" height=\"" + Num(kVolumeHeight) +
            "\" fill=\"none\" stroke=\"#999999\"/>\n";
    // Lines fall on multiples of step: with low_ at 99.4 and a step of 2, ceil(49.7) = 50 starts
    // them at 100. Working out each price from k avoids adding up rounding errors, and the cap of
    // 40 bounds the loop.
    const double first = std::ceil(low_ / step);
    for (int k = 0; k < 40 && (first + k) * step <= high_; ++k) {
      const double p = (first + k) * step;
      const double y = Y(p);
      out_ += "<path d=\"M" + Num(kLeft) + " " + Num(y) + " H" + Num(right) +
              "\" stroke=\"#e6e6e6\"/>\n";
      Text(right + 6, y + 4, FormatFixed(p, decimals));
    }
    for (double f : {0.5, 1.0}) {
      const double y = VolumeY(maxVolume_ * f);
      out_ += "<path d=\"M" + Num(kLeft) + " " + Num(y) + " H" + Num(right) +
              "\" stroke=\"#e6e6e6\"/>\n";
      Text(right + 6, y + 4, VolumeLabel(maxVolume_ * f));
    }
  }

  void DaysAndTimes() {
    const BarFile& f = *d_.bars;
    const double labelY = volumeTop_ + kVolumeHeight + 16;
    double lastLabel = -1e9;
    for (size_t i = d_.first; i < End(); ++i) {
      // The first test also guards the second, as index 0 has no bar before it.
      const bool dayStart = i == d_.first || f.date[i] != f.date[i - 1];
      const double x = X(i) - step_ / 2;
      if (dayStart) {
        if (i != d_.first) {
          out_ += "<path d=\"M" + Num(x) + " " + Num(kTop) + " V" +
                  Num(volumeTop_ + kVolumeHeight) +
                  "\" stroke=\"#888888\" stroke-dasharray=\"3 3\"/>\n";
        }
        Text(x + 2, labelY + 14, FormatDate(f.date[i]), "start", " font-weight=\"bold\"");
      }
      // Keeps times on the hour: 100000 leaves 0, while 103000 leaves 3000. Labels closer than 40
      // pixels to the last one are dropped.
      if (f.time[i] % 10000 == 0 && x - lastLabel >= 40) {
        out_ += "<path d=\"M" + Num(X(i)) + " " + Num(volumeTop_ + kVolumeHeight) + " v4\" "
                "stroke=\"#666666\"/>\n";
        Text(X(i), labelY, FormatHourMinute(f.time[i]), "middle");
        lastLabel = x;
      }
    }
  }

  // Builds a stepped line, with open telling whether a stretch is running. For 10, 10, 12 it
  // starts at the first bar's left edge, adds nothing for the second, steps to 12 at the third's
  // left edge and ends at its right edge. A bar without a value ends the stretch and leaves a gap.
  void PreviousDay(const std::vector<float>& level, const char* color) {
    std::string path;
    bool open = false;
    for (size_t i = d_.first; i < End(); ++i) {
      const float v = level[i];
      const bool draw = std::isfinite(v) && v != kNoPreviousDay;
      const double left = X(i) - step_ / 2;
      if (!draw) {
        if (open) path += " H" + Num(left);
        open = false;
        continue;
      }
      if (!open) {
        path += " M" + Num(left) + " " + Num(Y(v));
      } else if (v != level[i - 1]) {
        // Reached only while a stretch is open, so bar i - 1 is inside the window and has a value.
        path += " H" + Num(left) + " V" + Num(Y(v));
      }
      open = true;
    }
    if (open) path += " H" + Num(X(End() - 1) + step_ / 2);
    if (path.empty()) return;
    out_ += "<path d=\"" + path.substr(1) + "\" fill=\"none\" stroke=\"" + color +
            "\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\"/>\n";
  }

  // Each bar's six levels as short ticks across the bar: they are levels of
  // that bar alone, so they are not joined into lines.
  void Levels() {
    const double half = std::max(0.5, step_ * 0.45);
    // The bound of 6 is the size of kLevelColors.
    for (size_t k = 0; k < d_.levels.size() && k < 6; ++k) {
      std::string path;
      for (size_t i = d_.first; i < End(); ++i) {
        const float v = d_.levels[k][i];
        if (!std::isfinite(v)) continue;
        path += " M" + Num(X(i) - half) + " " + Num(Y(v)) + " h" + Num(2 * half);
      }
      if (path.empty()) continue;
      out_ += std::string("<path d=\"") + path.substr(1) + "\" stroke=\"" + kLevelColors[k] +
              "\" stroke-width=\"1.2\" stroke-opacity=\"0.8\"/>\n";
    }
  }

  void Candles() {
    const double body = std::max(1.0, step_ * 0.7);
    for (size_t i = d_.first; i < End(); ++i) {
      const float o = b_.open[i], c = b_.close[i], h = b_.high[i], l = b_.low[i];
      // One non-finite price drops the whole candle, since it would give a coordinate SVG cannot
      // use.
      if (!std::isfinite(o) || !std::isfinite(c) || !std::isfinite(h) || !std::isfinite(l)) {
        continue;
      }
      // A close equal to the open counts as up; its body would have no height and is drawn 1 pixel
      // high.
      const char* color = c >= o ? kUp : kDown;
      const double top = Y(std::max(o, c)), bottom = Y(std::min(o, c));
      out_ += "<path d=\"M" + Num(X(i)) + " " + Num(Y(h)) + " V" + Num(Y(l)) + "\" stroke=\"" +
              color + "\"/><rect x=\"" + Num(X(i) - body / 2) + "\" y=\"" + Num(top) +
              "\" width=\"" + Num(body) + "\" height=\"" + Num(std::max(bottom - top, 1.0)) +
              "\" fill=\"" + color + "\"/>\n";
    }
  }

  void Markers() {
    // Half the triangle's width, following the bar width within 4 to 7: a step of 3 gives 4, a
    // step of 9 gives 7.
    const double s = std::max(4.0, std::min(step_ * 0.9, 7.0));
    for (size_t i = d_.first; i < End(); ++i) {
      const double x = X(i), below = Y(b_.low[i]) + 4, above = Y(b_.high[i]) - 4;
      if (d_.signal[i] == 1.0f) {
        // The path starts at the tip, so a BUY points up from under the low; the SELL below
        // mirrors it over the high.
        out_ += "<path d=\"M" + Num(x) + " " + Num(below) + " l" + Num(s) + " " + Num(s * 1.6) +
                " h" + Num(-2 * s) + " Z\" fill=\"" + kBuy + "\"/>\n";
      } else if (d_.signal[i] == -1.0f) {
        out_ += "<path d=\"M" + Num(x) + " " + Num(above) + " l" + Num(s) + " " + Num(-s * 1.6) +
                " h" + Num(-2 * s) + " Z\" fill=\"" + kSell + "\"/>\n";
      }
      const double r = s * 0.8;
      if (d_.scanSignal[i] == 1.0f) {
        // The ring clears the triangle's height by 4 pixels, whether or not one is drawn: with s =
        // 7 its centre is 11.2 + 5.6 + 4 = 20.8 below the tip.
        out_ += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(below + s * 1.6 + r + 4) +
                "\" r=\"" + Num(r) + "\" fill=\"none\" stroke-width=\"1.6\" stroke=\"" + kBuy +
                "\"/>\n";
      } else if (d_.scanSignal[i] == -1.0f) {
        out_ += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(above - s * 1.6 - r - 4) +
                "\" r=\"" + Num(r) + "\" fill=\"none\" stroke-width=\"1.6\" stroke=\"" + kSell +
                "\"/>\n";
      }
    }
  }

  // The volume bars in the colours the host paints. Bars of a tier are drawn
  // last and at least 2.5 pixels wide, so that they stand out on long
  // windows.
  void Volume() {
    const double width = std::max(1.0, step_ * 0.8);
    const double base = VolumeY(0.0);
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = d_.first; i < End(); ++i) {
        const float v = b_.volume[i];
        // An exact comparison is possible because 11119017 is below 2^24, so a float holds it
        // without rounding.
        const bool tier = d_.color[i] != kNoTierColor;
        if (!std::isfinite(v) || v <= 0 || tier != (pass == 1)) continue;
        const double w = tier ? std::max(width, 2.5) : width;
        const double top = VolumeY(v);
        out_ += "<rect x=\"" + Num(X(i) - w / 2) + "\" y=\"" + Num(top) + "\" width=\"" +
                Num(w) + "\" height=\"" + Num(std::max(base - top, 0.5)) + "\" fill=\"" +
                HostColor(d_.color[i]) + "\"/>\n";
      }
    }
  }

  const ChartData& d_;
  const host::Bars& b_;
  double plotWidth_ = 0, step_ = 0, width_ = 0, height_ = 0, volumeTop_ = 0;
  double low_ = 0, high_ = 1, maxVolume_ = 1;
  std::string out_;
};

}  // namespace

// The low byte is red: 255 gives #FF0000 and 65280 gives #00FF00.
std::string HostColor(float colorNumber) {
  static const char kHex[] = "0123456789ABCDEF";
  uint32_t bgr = 0;
  // NaN, a fraction or a number beyond three bytes leaves bgr at 0, black. The range is tested
  // before the cast, which is undefined for a value uint32_t cannot hold.
  if (colorNumber >= 0.0f && colorNumber <= 16777215.0f &&
      colorNumber == std::floor(colorNumber)) {
    bgr = static_cast<uint32_t>(colorNumber);
  }
  const uint32_t rgb[3] = {bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF};
  std::string s = "#";
  for (uint32_t c : rgb) {
    s += kHex[c >> 4];
    s += kHex[c & 15];
  }
  return s;
}

std::string RenderSvgChart(const ChartData& data) { return Chart(data).Render(); }

}  // namespace orvik::cli
