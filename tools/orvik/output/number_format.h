// Number text for the runner: the shortest decimal form that reads back to
// the same single-precision bits (so outputs can be diffed exactly), prices
// rounded to a tick for people to read, fixed decimals for drawing
// coordinates, and a whole-field float reader.
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_NUMBER_FORMAT_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_NUMBER_FORMAT_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace orvik::cli {

// Appends the shortest text that reads back to the bits of v ("99.95",
// "1e-05", "-0"), whole numbers written out in full ("100000",
// "-10000000000"). Any NaN appends "nan"; infinities "inf" and "-inf".
void AppendShortest(std::string& out, float v);
std::string FormatShortest(float v);
// An amount worked out in double from short decimals (a product of a
// quantity and a price as shown): v to 15 significant digits, trailing
// zeros dropped, so that the error of the double arithmetic does not show
// ("92296.4" for 952 x 96.95, not "92296.40000000001"). Exponents only past
// 15 digits or below 1e-4. NaN and infinities as AppendShortest writes them.
std::string FormatAmount(double v);

// A price step that display text is rounded to: units x 10^-decimals, as
// written (0.05 is 5 units of 2 decimals, 0.050 is 50 of 3, 1 is 1 of 0).
// units 0 means no rounding.
struct PriceTick {
  uint64_t units = 0;
  int decimals = 0;
};

// Reads a tick as written: digits with an optional point and decimals
// ("0.05", ".25", "1", "5"), more than zero, at most 9 decimals and at most
// 9 digits from the first non-zero one. False for anything else.
bool ParsePriceTick(std::string_view text, PriceTick* tick);

// Appends the multiple of tick nearest to v, with the tick's decimals:
// "2105.60" for 2105.5999f on 0.05, "99" for 99.4f on 1. What is rounded
// is the shortest decimal of v, the text AppendShortest prints, so that a
// shown 1.025 goes to 1.05 on a 0.05 tick although the float is a hair
// below 1.025; halves go away from zero. The arithmetic is exact decimal
// (digit strings), the same on every build. A result of zero has no sign.
// NaN and infinities, and every v when tick.units is 0, append what
// AppendShortest does.
void AppendRounded(std::string& out, float v, PriceTick tick);
std::string FormatRounded(float v, PriceTick tick);

// Appends v rounded to `decimals` places (0 to 9) in plain fixed notation,
// with trailing zeros and a trailing point dropped ("12.5", "3", "-0.25").
// A non-finite v appends "0": drawing code never needs it.
void AppendFixed(std::string& out, double v, int decimals);
std::string FormatFixed(double v, int decimals);

// Reads the whole of text as one single-precision number, correctly
// rounded: an optional sign, digits with an optional point and exponent,
// or nan / inf / infinity in any case. Returns false for anything else,
// for an empty text and for a value out of single-precision range (which
// also covers values that would round to zero from a non-zero text).
bool ParseFloat(std::string_view text, float* value);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_NUMBER_FORMAT_H_
