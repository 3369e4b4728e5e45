// Number text for the runner: the shortest decimal form that reads back to
// the same single-precision bits (so outputs can be diffed exactly), fixed
// decimals for drawing coordinates, and a whole-field float reader.
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_NUMBER_FORMAT_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_NUMBER_FORMAT_H_

#include <string>
#include <string_view>

namespace orvik::cli {

// Appends the shortest text that reads back to the bits of v ("99.95",
// "1e-05", "-0"), whole numbers written out in full ("100000",
// "-10000000000"). Any NaN appends "nan"; infinities "inf" and "-inf".
void AppendShortest(std::string& out, float v);
std::string FormatShortest(float v);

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
