// The chart's colours and its legends: the title with the swatches of the
// marks above the price pane, and the tier colours above the volume pane.
#ifndef ORVIK_TOOLS_ORVIK_CHART_CHART_LEGEND_H_
#define ORVIK_TOOLS_ORVIK_CHART_CHART_LEGEND_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace orvik::cli {

inline constexpr double kChartLeft = 12;  // the plot's left edge, px

inline const char* const kUp = "#1b9e77";
inline const char* const kDown = "#d95f02";
inline const char* const kBuy = "#1a7f37";
inline const char* const kSell = "#cf222e";
inline const char* const kHighLine = "#2b59c3";
inline const char* const kLowLine = "#8e44ad";
inline const char* const kLevelColors[6] = {"#7fbf7f", "#3f9f3f", "#1f7f1f",
                                            "#f4a582", "#e0603f", "#b2182b"};
// The outline of tier bars in the volume pane: the pale yellow of the
// yellow tier stays visible on white.
inline const char* const kTierOutline = "#7a6a3a";
inline constexpr float kNoTierColor = 11119017.0f;  // 0xA9A9A9, grey

// The colour a host paints for a colour number read as 0x00BBGGRR, as
// "#RRGGBB"; numbers that are not whole values 0 to 0xFFFFFF give "#000000".
std::string HostColor(float colorNumber);

// A coordinate as the chart writes it: one decimal.
std::string Num(double v);

// <text> at x, y with text s (escaped); extra is written into the tag.
std::string SvgText(double x, double y, const std::string& s, const char* anchor = "start",
                    const char* extra = "");

// The chart's title: its name, the days of the window and its bars
// ("AAA: 2026-12-14 to 2026-12-15, 750 bars"; one date for one day, and
// "1 bar"). The name is the symbol when not empty, "standard input" for
// the input "-", else the input's file name without its folder, .gz and
// last extension. Both '/' and '\' end a folder there, so that the
// Linux and the Windows runner title a name alike and no folder shows.
std::string ChartTitle(const std::string& symbol, const std::string& input, int32_t firstDate,
                       int32_t lastDate, size_t bars);

// The title line and the swatches of candles, markers and day levels (and
// of R1-R3 and S1-S3 when levels), at the top of the canvas.
std::string ChartLegend(const std::string& title, bool levels);

// The tier colours on the line at y, above the volume pane; when candles
// stand for groups of groupBars bars, the line says so, and that a
// candle's volume bar is its largest bar.
std::string VolumeLegend(double y, size_t groupBars);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_CHART_LEGEND_H_
