/*
 * Renders a window of bars as a static SVG with a price pane above a volume pane. The Chart
 * constructor groups the bars into slots, one per candle, derives the canvas size from their
 * number and fixes the value ranges; after that X, Y and VolumeY can map slots and values to
 * pixels. Render then calls the drawing methods one after another, and each appends its elements
 * to the shared out_. What is drawn later covers what was drawn earlier, so the order of those
 * calls sets the layers.
 */
#include "tools/orvik/chart/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/orvik/chart/chart_axis.h"
#include "tools/orvik/chart/chart_legend.h"
#include "tools/orvik/chart/chart_slots.h"
#include "tools/orvik/chart/chart_time_labels.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/output/number_format.h"

namespace orvik::cli {
namespace {

// Marks a slot that has no previous day's value. Include and PreviousDay must both skip it: taken
// as a price, it would stretch the axis down to -1e10 and flatten the candles.
constexpr float kNoPreviousDay = -1e10f;

// Canvas layout, in pixels.
constexpr double kLeft = kChartLeft, kRight = 72, kTop = 56, kPriceHeight = 430, kGap = 26;
constexpr double kVolumeHeight = 130, kBottom = 44;
// The narrowest candle of a window drawn in groups, in pixels.
constexpr double kMinCandle = 3;

class Chart {
 public:
  explicit Chart(const ChartData& d)
      : d_(d),
        groupBars_(GroupBars(d, static_cast<size_t>(kMaxPlotWidth / kMinCandle))),
        slots_(MakeSlots(d, groupBars_)) {
    // There must be at least one slot, as step_ is found by dividing by count.
    const double count = static_cast<double>(slots_.size());
    // 100 slots would need only 300 px, so the plot gets 900 and step_ becomes 9.
    plotWidth_ = std::max(900.0, std::min(count * 3.0, static_cast<double>(kMaxPlotWidth)));
    step_ = plotWidth_ / count;
    width_ = kLeft + plotWidth_ + kRight;
    volumeTop_ = kTop + kPriceHeight + kGap;
    height_ = volumeTop_ + kVolumeHeight + kBottom;
    // Must run before any drawing, since Y and VolumeY divide by the ranges it sets.
    FindRanges();
  }

  std::string Render() {
    out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width_) + "\" height=\"" +
           Num(height_) + "\" viewBox=\"0 0 " + Num(width_) + " " + Num(height_) +
           "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    out_ += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out_ += ChartLegend(d_.title, !d_.levels.empty());
    Grid();
    DaysAndTimes();
    // The level ticks and previous-day lines come before the candles so that the candles stay on
    // top of them.
    if (!d_.levels.empty()) Levels();
    PreviousDay(true, kHighLine);
    PreviousDay(false, kLowLine);
    Candles();
    Markers();
    Volume();
    out_ += VolumeLegend(volumeTop_ - 9, groupBars_);
    out_ += "</svg>\n";
    return out_;
  }

 private:
  // The centre of slot k.
  double X(size_t k) const { return kLeft + (static_cast<double>(k) + 0.5) * step_; }
  // SVG's y grows downward: high_ maps to the pane's top edge and low_ to its bottom, 430 px
  // lower.
  double Y(double price) const { return kTop + (high_ - price) / (high_ - low_) * kPriceHeight; }
  // A volume of 0 lies on the pane's bottom edge and maxVolume_ on its top edge.
  double VolumeY(double v) const {
    return volumeTop_ + kVolumeHeight - v / maxVolume_ * kVolumeHeight;
  }
  // Bar values are floats; the drawing is done in double.
  double Y(float price) const { return Y(static_cast<double>(price)); }
  double VolumeY(float v) const { return VolumeY(static_cast<double>(v)); }
  size_t End() const { return slots_.size(); }

  void Include(float v) {
    // A NaN or infinity let through here would spoil the scale for the whole chart.
    if (!std::isfinite(v) || v == kNoPreviousDay) return;
    low_ = std::min(low_, static_cast<double>(v));
    high_ = std::max(high_, static_cast<double>(v));
  }

  void FindRanges() {
    low_ = std::numeric_limits<double>::infinity();
    high_ = -low_;
    maxVolume_ = 0;
    for (const ChartSlot& s : slots_) {
      Include(s.low);
      Include(s.high);
      Include(s.prevDayHigh);
      Include(s.prevDayLow);
      // Levels widen the range as well, so their ticks fall inside the price pane.
      for (float level : s.levels) Include(level);
      maxVolume_ = std::max(maxVolume_, s.largestVolume);
    }
    // Without a single usable value low_ is still infinity and high_ minus infinity; 0 to 1 gives
    // the axis something finite.
    if (!(low_ <= high_)) low_ = 0, high_ = 1;
    // The pad also keeps a flat or a far-from-zero range from collapsing.
    const double mid = (low_ + high_) / 2;
    // Prices from 100 to 110 get a pad of 10 * 0.06 = 0.6, so the axis runs from 99.4 to 110.6. A
    // flat price of 20000 gets 20000 * 1e-4 = 2.
    const double pad = std::max({(high_ - low_) * 0.06, std::abs(mid) * 1e-4, 0.01});
    low_ -= pad;
    high_ += pad;
    // Keeps VolumeY from dividing by zero when no bar has volume.
    if (!(maxVolume_ > 0)) maxVolume_ = 1;
  }

  void Text(double x, double y, const std::string& s, const char* anchor = "start",
            const char* extra = "") {
    out_ += SvgText(x, y, s, anchor, extra);
  }

  void Grid() {
    int decimals = 0;
    const double step = NiceStep(high_ - low_, 8, &decimals);
    const double right = kLeft + plotWidth_;
    out_ += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(plotWidth_) +
            "\" height=\"" + Num(kPriceHeight) + "\" fill=\"none\" stroke=\"#999999\"/>\n";
    out_ += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(volumeTop_) + "\" width=\"" +
            Num(plotWidth_) + "\" height=\"" + Num(kVolumeHeight) +
            "\" fill=\"none\" stroke=\"#999999\"/>\n";
    // Lines are counted in whole multiples of step and each price is a fresh product, so rounding
    // errors don't add up. From 99.4 to 110.6 with a step of 2, first is 50 and the lines run from
    // 100 to 110. The limit of 40 bounds the loop whatever the step.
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

  // Day separators where days are wide enough to tell apart, and date and
  // time labels, each only where it clears the label before it.
  void DaysAndTimes() {
    const BarFile& f = *d_.bars;
    const double labelY = volumeTop_ + kVolumeHeight + 16;
    size_t days = 0;
    for (size_t k = 0; k < End(); ++k) {
      // Adds 1 where the date differs from the slot before. Slot 0 counts too, so days is at least
      // 1 for the division below.
      days += k == 0 || f.date[slots_[k].first] != f.date[slots_[k - 1].first];
    }
    const double dayWidth = plotWidth_ / static_cast<double>(days);
    // On 900 px, ten days are 90 px each and get separators but no hours; six days are 150 px each
    // and get both.
    const bool separators = dayWidth >= 24;
    const bool hours = dayWidth >= 150;  // else hours of many days would run together
    std::vector<double> centres;
    for (size_t k = 0; k < End(); ++k) centres.push_back(X(k));
    // The days' openings are labelled wherever they fit, also on days too
    // narrow for their hours.
    const std::vector<TimeLabel> times =
        ChooseTimeLabels(f, slots_, centres, hours ? LabelMinutes(d_, step_) : 0);
    // The labels come in rising slot order, at most one per slot, so a single iterator can move
    // along with the loop.
    auto time = times.begin();
    // Far enough left that the first date always fits.
    double lastDateEnd = -1e9;
    for (size_t k = 0; k < End(); ++k) {
      const ChartSlot& s = slots_[k];
      // The first slot counts as a day start even when the window begins within a day, so the left
      // edge can carry a date; it gets no separator.
      const bool dayStart = k == 0 || f.date[s.first] != f.date[slots_[k - 1].first];
      const double x = X(k) - step_ / 2;
      if (dayStart) {
        if (k != 0 && separators) {
          out_ += "<path d=\"M" + Num(x) + " " + Num(kTop) + " V" +
                  Num(volumeTop_ + kVolumeHeight) +
                  "\" stroke=\"#888888\" stroke-dasharray=\"3 3\"/>\n";
        }
        const std::string date = FormatDate(f.date[s.first]);
        // A date that would run into the one before is left out. Where days are too narrow for
        // separators, a short tick goes with each date that is written, to show which candle it
        // belongs to.
        if (x >= lastDateEnd) {
          if (!separators) {
            out_ += "<path d=\"M" + Num(x) + " " + Num(volumeTop_ + kVolumeHeight) +
                    " v20\" stroke=\"#666666\"/>\n";
          }
          Text(x + 2, labelY + 14, date, "start", " font-weight=\"bold\"");
          // The text's width is estimated at 7 px a character, plus a gap of 10: a date of 10
          // characters reserves 82 px from x.
          lastDateEnd = x + 2 + 7.0 * static_cast<double>(date.size()) + 10;
        }
      }
      if (time != times.end() && time->slot == k) {
        // The tick stays at the candle's centre, while the text uses the label's own x, which may
        // have been moved right.
        out_ += "<path d=\"M" + Num(X(k)) + " " + Num(volumeTop_ + kVolumeHeight) +
                " v4\" "
                "stroke=\"#666666\"/>\n";
        Text(time->x, labelY, FormatHourMinute(time->time), "middle");
        ++time;
      }
    }
  }

  // Builds one path of horizontal runs. The values 5, 5, 7 give a move to 5, one line to the third
  // slot's left edge, a vertical step to 7, and a closing line to the right edge of the last slot.
  // While open is false, before holds no usable value.
  void PreviousDay(bool high, const char* color) {
    std::string path;
    bool open = false;
    float before = 0;
    for (size_t k = 0; k < End(); ++k) {
      const float v = high ? slots_[k].prevDayHigh : slots_[k].prevDayLow;
      const bool draw = std::isfinite(v) && v != kNoPreviousDay;
      const double left = X(k) - step_ / 2;
      if (!draw) {
        // Ends the run at the left edge of the slot without a value, which leaves a gap until a
        // later slot starts a new run.
        if (open) path += " H" + Num(left);
        open = false;
        continue;
      }
      if (!open) {
        path += " M" + Num(left) + " " + Num(Y(v));
      } else if (v != before) {
        path += " H" + Num(left) + " V" + Num(Y(v));
      }
      before = v;
      open = true;
    }
    if (open) path += " H" + Num(X(End() - 1) + step_ / 2);
    if (path.empty()) return;
    // The path's pieces begin with a space; substr drops the leading one.
    out_ += "<path d=\"" + path.substr(1) + "\" fill=\"none\" stroke=\"" + color +
            "\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\"/>\n";
  }

  // Each bar's six levels as short ticks across the bar (the last bar's, for
  // a group): they are levels of that bar alone, so they are not joined.
  void Levels() {
    // A tick covers 90% of the slot, so ticks of neighbouring candles stay apart: at 10 px a
    // candle it is 9 px wide. It never gets narrower than 1 px.
    const double half = std::max(0.5, step_ * 0.45);
    // At most six levels are drawn, even if d_.levels holds more.
    for (size_t level = 0; level < d_.levels.size() && level < 6; ++level) {
      std::string path;
      for (size_t k = 0; k < End(); ++k) {
        const float v = slots_[k].levels[level];
        if (!std::isfinite(v)) continue;
        path += " M" + Num(X(k) - half) + " " + Num(Y(v)) + " h" + Num(2 * half);
      }
      if (path.empty()) continue;
      out_ += std::string("<path d=\"") + path.substr(1) + "\" stroke=\"" + kLevelColors[level] +
              "\" stroke-width=\"1.2\" stroke-opacity=\"0.8\"/>\n";
    }
  }

  // Each candle in a group with its hover text.
  void Candles() {
    const double body = std::max(1.0, step_ * 0.7);
    for (size_t k = 0; k < End(); ++k) {
      const ChartSlot& s = slots_[k];
      const float o = s.open, c = s.close, h = s.high, l = s.low;
      // One unusable price leaves the whole slot empty; the other candles keep their places
      // because X depends on the slot number alone.
      if (!std::isfinite(o) || !std::isfinite(c) || !std::isfinite(h) || !std::isfinite(l)) {
        continue;
      }
      // A candle that closes where it opened takes the up colour.
      const char* color = c >= o ? kUp : kDown;
      // The larger price has the smaller y, so the maximum gives the top of the body.
      const double top = Y(std::max(o, c)), bottom = Y(std::min(o, c));
      // The title is the group's first child, so a browser shows it for both wick and body. The
      // body is at least 1 px high, which keeps a candle with equal open and close visible.
      out_ += "<g><title>" + EscapeXml(s.hover) + "</title><path d=\"M" + Num(X(k)) + " " +
              Num(Y(h)) + " V" + Num(Y(l)) + "\" stroke=\"" + color + "\"/><rect x=\"" +
              Num(X(k) - body / 2) + "\" y=\"" + Num(top) + "\" width=\"" + Num(body) +
              "\" height=\"" + Num(std::max(bottom - top, 1.0)) + "\" fill=\"" + color +
              "\"/></g>\n";
    }
  }

  void Markers() {
    // The size follows the candle width between 4 and 7 px: a step of 3 gives 4, a step of 9 gives
    // 7.
    const double s = std::max(4.0, std::min(step_ * 0.9, 7.0));
    for (size_t k = 0; k < End(); ++k) {
      const ChartSlot& slot = slots_[k];
      if (!std::isfinite(slot.low) || !std::isfinite(slot.high)) continue;
      // Marks stand 4 px off the wick, buys under the low and sells over the high, so the two
      // don't collide on one candle.
      const double x = X(k), below = Y(slot.low) + 4, above = Y(slot.high) - 4;
      if (slot.buy) {
        // Starts at the tip, goes down to the right corner, left along the base and back: a
        // triangle pointing up at the low.
        out_ += "<path d=\"M" + Num(x) + " " + Num(below) + " l" + Num(s) + " " + Num(s * 1.6) +
                " h" + Num(-2 * s) + " Z\" fill=\"" + kBuy + "\"/>\n";
      }
      if (slot.sell) {
        out_ += "<path d=\"M" + Num(x) + " " + Num(above) + " l" + Num(s) + " " + Num(-s * 1.6) +
                " h" + Num(-2 * s) + " Z\" fill=\"" + kSell + "\"/>\n";
      }
      const double r = s * 0.8;
      // The circle goes beyond the triangle's place even if no triangle is drawn. With s = 5, the
      // triangle ends 8 px past its tip and the circle, of radius 4, is centred at 16, leaving 4
      // px between them.
      if (slot.scanBuy) {
        out_ += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(below + s * 1.6 + r + 4) + "\" r=\"" +
                Num(r) + "\" fill=\"none\" stroke-width=\"1.6\" stroke=\"" + kBuy + "\"/>\n";
      }
      if (slot.scanSell) {
        out_ += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(above - s * 1.6 - r - 4) + "\" r=\"" +
                Num(r) + "\" fill=\"none\" stroke-width=\"1.6\" stroke=\"" + kSell + "\"/>\n";
      }
    }
  }

  // The volume bars in the colours the host paints: a group's largest bar
  // in its tier's colour, so that a burst reads as tall as its bar was (a
  // mean per bar would bury one big bar among quiet ones). Tier bars are
  // drawn after the grey ones, outlined, and at least 2.5 pixels wide and 2
  // high, so that they stand out on long windows.
  void Volume() {
    const double width = std::max(1.0, step_ * 0.8);
    const double base = VolumeY(0.0);
    // Indexed by largestTier, so the entries must keep the order of the tier values, with the
    // untiered colour first, and a tier must lie from 0 to 3.
    static const float kColors[4] = {kNoTierColor, 15885656.0f, 7457838.0f, 10344945.0f};
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t k = 0; k < End(); ++k) {
        const ChartSlot& s = slots_[k];
        // Written so that a NaN volume is skipped along with zero and negative ones.
        if (!(s.largestVolume > 0)) continue;
        const bool tier = s.largestTier != kNoTier;
        // Pass 0 draws the untiered bars and pass 1 the tiered ones, so a widened tier bar isn't
        // covered by its neighbours.
        if (tier != (pass == 1)) continue;
        double height = base - VolumeY(s.largestVolume);
        if (tier) height = std::max(height, 2.0);
        // Height is added upward from base, so small bars still stand on the pane's bottom edge;
        // even the smallest gets half a pixel.
        const double top = base - std::max(height, 0.5);
        const double w = tier ? std::max(width, 2.5) : width;
        out_ += "<rect x=\"" + Num(X(k) - w / 2) + "\" y=\"" + Num(top) + "\" width=\"" + Num(w) +
                "\" height=\"" + Num(base - top) + "\" fill=\"" +
                HostColor(kColors[s.largestTier]) + "\"" +
                (tier ? std::string(" stroke=\"") + kTierOutline + "\" stroke-width=\"0.5\""
                      : std::string()) +
                "/>\n";
      }
    }
  }

  // A reference, not a copy: the ChartData must outlive the Chart.
  const ChartData& d_;
  // Must stay declared before slots_: members are initialised in order of declaration, and
  // MakeSlots takes this value.
  const size_t groupBars_;  // bars per candle
  const std::vector<ChartSlot> slots_;
  double plotWidth_ = 0, step_ = 0, width_ = 0, height_ = 0, volumeTop_ = 0;
  double low_ = 0, high_ = 1, maxVolume_ = 1;
  std::string out_;
};

}  // namespace

// The temporary Chart lives until Render has returned its copy of out_, so the result doesn't
// depend on it.
std::string RenderSvgChart(const ChartData& data) { return Chart(data).Render(); }

}  // namespace orvik::cli
