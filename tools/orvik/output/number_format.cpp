#include "tools/orvik/output/number_format.h"

#include <algorithm>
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

std::string FormatAmount(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::general, 15);
  return std::string(buffer, r.ptr);
}

bool ParsePriceTick(std::string_view text, PriceTick* tick) {
  constexpr int kMostDecimals = 9, kMostDigits = 9;
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return false;
  if (point != std::string_view::npos && fraction.empty()) return false;  // "5." is a typo
  if (fraction.size() > static_cast<size_t>(kMostDecimals)) return false;
  uint64_t units = 0;
  int digits = 0;
  for (std::string_view part : {whole, fraction}) {
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      if (units == 0 && c == '0') continue;
      if (++digits > kMostDigits) return false;
      units = units * 10 + static_cast<uint64_t>(c - '0');
    }
  }
  if (units == 0) return false;
  tick->units = units;
  tick->decimals = static_cast<int>(fraction.size());
  return true;
}

namespace {

// The digits of a decimal number, most significant first, no sign.
using Digits = std::string;

// Divides the digits by d (1 to 10^9), returning the remainder.
uint64_t DivideBy(Digits& digits, uint64_t d) {
  uint64_t rest = 0;
  Digits quotient;
  for (char c : digits) {
    rest = rest * 10 + static_cast<uint64_t>(c - '0');
    const uint64_t q = rest / d;
    rest %= d;
    if (!quotient.empty() || q != 0) quotient += static_cast<char>('0' + q);
  }
  digits = quotient.empty() ? "0" : quotient;
  return rest;
}

void AddOne(Digits& digits) {
  for (size_t k = digits.size(); k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return;
    }
    digits[k] = '0';
  }
  digits.insert(digits.begin(), '1');
}

void MultiplyBy(Digits& digits, uint64_t m) {
  uint64_t carry = 0;
  for (size_t k = digits.size(); k-- > 0;) {
    const uint64_t p = static_cast<uint64_t>(digits[k] - '0') * m + carry;
    digits[k] = static_cast<char>('0' + p % 10);
    carry = p / 10;
  }
  for (; carry > 0; carry /= 10) digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
  const size_t nonZero = digits.find_first_not_of('0');
  digits.erase(0, nonZero == Digits::npos ? digits.size() - 1 : nonZero);
}

}  // namespace

void AppendRounded(std::string& out, float v, PriceTick tick) {
  if (tick.units == 0 || !std::isfinite(v)) {
    AppendShortest(out, v);
    return;
  }
  // The shown text of |v| as digits x 10^exponent: "2105.5999" is 21055999
  // x 10^-4, "1.5e-05" 15 x 10^-6, a whole number its digits x 10^0.
  std::string text;
  AppendShortest(text, std::fabs(v));
  const size_t e = text.find('e');
  Digits digits;
  int exponent = 0;
  bool fraction = false;
  for (size_t k = 0; k < std::min(e, text.size()); ++k) {
    if (text[k] == '.') {
      fraction = true;
    } else {
      digits += text[k];
      exponent -= fraction;
    }
  }
  if (e != std::string::npos) {
    int written = 0;
    const char* from = text.data() + e + 1;
    std::from_chars(*from == '+' ? from + 1 : from, text.data() + text.size(), written);
    exponent += written;
  }
  // The number of ticks, digits x 10^shift / units, rounded: the whole part
  // of digits x 10^shift over units, and the digits cut off below it decide
  // with the remainder whether to round up.
  const int shift = exponent + tick.decimals;
  Digits below;
  if (shift >= 0) {
    digits.append(static_cast<size_t>(shift), '0');
  } else {
    const size_t cut = static_cast<size_t>(-shift);
    if (cut >= digits.size()) digits.insert(0, cut - digits.size() + 1, '0');
    below = digits.substr(digits.size() - cut);
    digits.erase(digits.size() - cut);
  }
  const uint64_t rest = DivideBy(digits, tick.units);
  const uint64_t toNext = tick.units - rest;
  if (rest >= toNext || (toNext - rest == 1 && !below.empty() && below[0] >= '5')) AddOne(digits);
  MultiplyBy(digits, tick.units);
  const size_t places = static_cast<size_t>(tick.decimals);
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  if (places > 0) digits.insert(digits.size() - places, ".");
  if (v < 0 && digits.find_first_not_of("0.") != Digits::npos) out += '-';
  out += digits;
}

std::string FormatRounded(float v, PriceTick tick) {
  std::string s;
  AppendRounded(s, v, tick);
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
