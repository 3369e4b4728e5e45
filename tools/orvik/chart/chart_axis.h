// Small pieces of the chart's drawing: axis steps, volume labels and text
// escaping for SVG.
#ifndef ORVIK_TOOLS_ORVIK_CHART_CHART_AXIS_H_
#define ORVIK_TOOLS_ORVIK_CHART_CHART_AXIS_H_

#include <string>

namespace orvik::cli {

// A tick step of 1, 2 or 5 times a power of ten that gives about target
// ticks over range (> 0), and in *decimals the places its labels need (at
// most 9). Powers of ten come from repeated products, not from libm, so
// that every build draws the same picture.
double NiceStep(double range, int target, int* decimals);

// "950", "8.5k", "16k", "1.2M".
std::string VolumeLabel(double v);

// s with &, <, > and " escaped and control characters made spaces.
std::string EscapeXml(const std::string& s);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_CHART_AXIS_H_
