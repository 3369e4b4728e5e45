/*
 * Picks round steps for an axis, shortens volumes to k and M, and makes text fit to stand in SVG
 * markup.
 */
#include "tools/orvik/chart/chart_axis.h"

#include "tools/orvik/output/number_format.h"

namespace orvik::cli {

double NiceStep(double range, int target, int* decimals) {
  const double raw = range / target;
  double magnitude = 1.0;
  *decimals = 0;
  // The count ends the loop even when raw is infinite.
  for (int k = 0; k < 400 && magnitude * 10.0 <= raw; ++k) magnitude *= 10.0;
  while (magnitude > raw && *decimals < 9) {
    magnitude /= 10.0;
    ++*decimals;
  }
  const double norm = raw / magnitude;
  const double factor = norm < 1.5 ? 1.0 : norm < 3.0 ? 2.0 : norm < 7.0 ? 5.0 : 10.0;
  // A factor of 10 moves up one decade, so one decimal fewer is needed: raw 0.8 gives magnitude
  // 0.1, norm 8 and step 1 with 0 decimals.
  if (factor == 10.0 && *decimals > 0) --*decimals;
  return factor * magnitude;
}

std::string VolumeLabel(double v) {
  if (v >= 1e6) return FormatFixed(v / 1e6, 1) + "M";
  if (v >= 1e4) return FormatFixed(v / 1e3, 0) + "k";
  if (v >= 1e3) return FormatFixed(v / 1e3, 1) + "k";
  return FormatFixed(v, 0);
}

std::string EscapeXml(const std::string& s) {
  std::string e;
  for (char c : s) {
    if (c == '&') {
      e += "&amp;";
    } else if (c == '<') {
      e += "&lt;";
    } else if (c == '>') {
      e += "&gt;";
    } else if (c == '"') {
      // Without the cast, UTF-8 bytes would be negative where char is signed and turn into spaces.
      e += "&quot;";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      e += ' ';
    } else {
      e += c;
    }
  }
  return e;
}

}  // namespace orvik::cli
