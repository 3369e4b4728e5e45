#include "tools/orvik/output/number_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace orvik::cli {

void AppendShortest(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "nan";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  // A whole number is written out in full (100000, not 1e+05): the shortest
  // fixed form, which reads back to the same bits as well. Every float of
  // 2^24 and above is whole, so only small fractions keep an exponent.
  char buffer[64];  // the widest float in fixed notation has 39 digits
  const std::to_chars_result r =
      std::trunc(v) == v
          ? std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed)
          : std::to_chars(buffer, buffer + sizeof(buffer), v);
  out.append(buffer, r.ptr);
}

std::string FormatShortest(float v) {
  std::string s;
  AppendShortest(s, v);
  return s;
}

void AppendFixed(std::string& out, double v, int decimals) {
  if (!std::isfinite(v)) {
    out += '0';
    return;
  }
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  char buffer[400];  // the widest finite double in fixed notation fits
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    out += '0';
    return;
  }
  const char* end = r.ptr;
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  std::string_view text(buffer, static_cast<size_t>(end - buffer));
  if (text == "-0") text = "0";
  out += text;
}

std::string FormatFixed(double v, int decimals) {
  std::string s;
  AppendFixed(s, v, decimals);
  return s;
}

bool ParseFloat(std::string_view text, float* value) {
  // from_chars takes a leading minus but no plus.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return false;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  float v = 0.0f;
  const std::from_chars_result r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end) return false;
  *value = v;
  return true;
}

}  // namespace orvik::cli
