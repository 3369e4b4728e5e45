// The common number of a bar file, a plain decimal such as "1234.55" or
// "-3", read without the general parser.
//
// A number of at most 2^24 in its digits, with at most nine digits after
// the point, is the quotient of two floats that hold their values exactly, so
// one single-precision division rounds it correctly: the same bits the
// general parser gives.
#ifndef ORVIK_TOOLS_ORVIK_READER_SHORT_DECIMAL_H_
#define ORVIK_TOOLS_ORVIK_READER_SHORT_DECIMAL_H_

#include <stdint.h>

#include <string_view>

namespace orvik::cli {

// True with the value in *value when text is an optional '-', one or more
// digits, and optionally '.' and one or more digits, with the digits
// (leading zeros included) nine at most and reading at most 2^24 as a
// whole number. False for every other text, which
// ParseFloat then reads; *value is left alone.
inline bool ParseShortDecimal(std::string_view text, float* value) {
  static constexpr float kTen[10] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // Nine digits at most are read before giving up, so digits cannot overflow.
  uint32_t digits = 0;
  int count = 0;
  while (p != end && static_cast<unsigned char>(*p - '0') <= 9) {
    if (++count > 9) return false;
    digits = digits * 10 + static_cast<uint32_t>(*p - '0');
    ++p;
  }
  if (count == 0) return false;
  int after = 0;
  if (p != end) {
    if (*p != '.') return false;
    ++p;
    while (p != end && static_cast<unsigned char>(*p - '0') <= 9) {
      if (++count > 9) return false;
      digits = digits * 10 + static_cast<uint32_t>(*p - '0');
      ++after;
      ++p;
    }
    if (after == 0 || p != end) return false;
  }
  if (digits > (1u << 24)) return false;
  const float x = static_cast<float>(digits) / kTen[after];
  *value = negative ? -x : x;
  return true;
}

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_SHORT_DECIMAL_H_
