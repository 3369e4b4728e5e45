/*
 * Checks the conversions between numbers and text in two ways. Tables pin the exact text or value
 * at the edges, and sweeps over generated numbers compare one conversion with another:
 * FormatShortest must read back through ParseFloat, ParseShortDecimal must match ParseFloat bit
 * for bit, and FormatRounded must match double arithmetic on the text of FormatShortest. An error
 * in ParseFloat or FormatShortest can therefore show up in the tests of the others. The sweeps
 * start from fixed numbers, so a failure repeats on the next run.
 */
#include "tools/orvik/output/number_format.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/same_bits.h"
#include "tools/orvik/reader/short_decimal.h"

namespace orvik::cli {
namespace {

using orvik::test::FloatBits;
using orvik::test::FloatFromBits;

TEST(FormatShortest, ReadsBackToTheSameBits) {
  struct Case {
    const char* name;
    float value;
    const char* text;
  };
  // The text is the shortest that reads back: 99.200005 cannot be cut to 99.2, which is the float
  // just below it. Whole numbers are written out without an exponent, even the largest float,
  // while small fractions may have one. The sign of a nan is dropped.
  const Case kCases[] = {
      {"price", 99.95f, "99.95"},
      {"level", 99.200005f, "99.200005"},
      {"no previous day", -1e10f, "-10000000000"},
      {"volume", 1e5f, "100000"},
      {"quantity", 3e7f, "30000000"},
      {"small fraction", 1.5e-5f, "1.5e-05"},
      {"negative zero", -0.0f, "-0"},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min(), "1e-45"},
      {"largest", std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
      {"colour", 10344945.0f, "10344945"},
      {"nan", std::nanf(""), "nan"},
      {"negative nan", -std::nanf(""), "nan"},
      {"infinity", INFINITY, "inf"},
      {"negative infinity", -INFINITY, "-inf"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatShortest(c.value), c.text);
  }
  // Every finite pattern of a spread of bit patterns reads back exactly.
  uint32_t bits = 12345;
  for (int k = 0; k < 200000; ++k) {
    bits = bits * 1664525u + 1013904223u;
    const float v = FloatFromBits(bits);
    // Infinities and nans are left out; a nan's text carries neither its sign nor its payload, so
    // its bits could not come back.
    if (!std::isfinite(v)) continue;
    float back = 0.0f;
    ASSERT_TRUE(ParseFloat(FormatShortest(v), &back)) << FormatShortest(v);
    // Bits are compared because == would take -0 for 0.
    ASSERT_EQ(FloatBits(back), bits) << FormatShortest(v);
    if (std::trunc(v) == v) {
      ASSERT_EQ(FormatShortest(v).find('e'), std::string::npos);
    }
  }
}

// The whole text must be the number: one leading plus is allowed, but no blank, second sign or
// decimal comma. A value outside the float range is refused, not turned into infinity or zero:
// 1e39 is above the largest float and 1e-50 below the smallest subnormal.
TEST(ParseFloat, TakesWholeNumbersOnly) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  const Case kCases[] = {
      {"1.5", true, 1.5f},    {"+1.5", true, 1.5f},    {"-2", true, -2.0f}, {".5", true, 0.5f},
      {"1e3", true, 1000.0f}, {"inf", true, INFINITY}, {"", false, 0},      {"+", false, 0},
      {"+-1", false, 0},      {"1.5x", false, 0},      {" 1", false, 0},    {"1,5", false, 0},
      {"1e39", false, 0},     {"1e-50", false, 0},     {"0x10", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    float v = 0.0f;
    EXPECT_EQ(ParseFloat(c.text, &v), c.ok);
    if (c.ok) {
      EXPECT_SAME_BITS(v, c.value);
    }
  }
  float v = 0.0f;
  EXPECT_TRUE(ParseFloat("nan", &v));
  EXPECT_TRUE(std::isnan(v));
}

// The short way must give ParseFloat's bits wherever it answers, and leave
// every other text to ParseFloat.
TEST(ParseShortDecimal, GivesParseFloatsBitsOrDeclines) {
  // Declining does not mean the text is bad: ParseFloat takes .5 and 1e3. The limits show in pairs
  // with the accepted list: digits up to 16777216, which is 2^24, pass and 16777217 does not, with
  // or without a point; eight decimals pass and nine do not.
  const char* const kDeclined[] = {
      "",   "-",   "1.",  ".5",  "+1",  "1e3",  "16777217",   "1677721.7",   "1,5",   " 1",
      "1 ", "--1", "-.5", "nan", "inf", "0x10", "1234567890", "0.000000001", "1.2.3", "1-"};
  for (const char* text : kDeclined) {
    // The 42 shows that a declined text leaves the output untouched.
    float v = 42.0f;
    EXPECT_FALSE(ParseShortDecimal(text, &v)) << text;
    EXPECT_EQ(v, 42.0f) << text;
  }
  const char* const kAccepted[] = {"0",         "-0",         "-0.0",       "007.50", "16777216",
                                   "1.6777216", "0.00000001", "0.12345678", "99.95",  "-1234.55"};
  for (const char* text : kAccepted) {
    float shortWay = 0.0f, general = 0.0f;
    ASSERT_TRUE(ParseShortDecimal(text, &shortWay)) << text;
    ASSERT_TRUE(ParseFloat(text, &general)) << text;
    EXPECT_SAME_BITS(shortWay, general) << text;
  }
  // Digits and point placements spread over the whole accepted range.
  uint32_t state = 12345;
  int accepted = 0;
  for (int k = 0; k < 300000; ++k) {
    state = state * 1664525u + 1013904223u;
    // The upper 25 bits give the digits, 0 to 2^24 inclusive, and the low 7 bits give 0 to 9
    // decimals. Nine is one more than the short way takes, which is why a declined text is no
    // failure below.
    const uint32_t digits = (state >> 7) % ((1u << 24) + 1);
    std::string text = std::to_string(digits);
    const size_t after = (state & 127) % 10;
    // Zeros are put in front until a digit stands before the point, as a text like .5 is declined:
    // 5 with three decimals becomes 0005, then 0.005.
    if (after > 0) {
      while (text.size() <= after) text.insert(0, "0");
      text.insert(text.size() - after, ".");
    }
    if (state & (1u << 31)) text.insert(0, "-");
    float shortWay = 0.0f, general = 0.0f;
    ASSERT_TRUE(ParseFloat(text, &general)) << text;
    if (ParseShortDecimal(text, &shortWay)) {
      ++accepted;
      EXPECT_SAME_BITS(shortWay, general) << text;
    }
  }
  // Without this count, a ParseShortDecimal that declined everything would pass the sweep.
  EXPECT_GT(accepted, 200000);
}

TEST(ParsePriceTick, TakesAPositiveStepAsWritten) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t units;
    int decimals;
  };
  // The step is units divided by ten to the power of decimals. Trailing zeros are kept, so 0.050
  // is 50 with 3 decimals and not 5 with 2; FormatRounded prints that many decimals.
  const Case kCases[] = {
      {"0.05", true, 5, 2},
      {".25", true, 25, 2},
      {"0.050", true, 50, 3},
      {"1", true, 1, 0},
      {"5", true, 5, 0},
      {"10.5", true, 105, 1},
      {"0.000000001", true, 1, 9},
      {"0", false, 0, 0},
      {"0.00", false, 0, 0},
      {"", false, 0, 0},
      {".", false, 0, 0},
      {"5.", false, 0, 0},
      {"-0.05", false, 0, 0},
      {"+0.05", false, 0, 0},
      {"1e-2", false, 0, 0},
      {"0,05", false, 0, 0},
      {"0.0000000001", false, 0, 0},
      {"1234567890", false, 0, 0},
      {"0.05 ", false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    PriceTick tick;
    EXPECT_EQ(ParsePriceTick(c.text, &tick), c.ok);
    if (c.ok) {
      EXPECT_EQ(tick.units, c.units);
      EXPECT_EQ(tick.decimals, c.decimals);
    }
  }
}

TEST(FormatRounded, PrintsTheNearestMultipleOfTheTick) {
  struct Case {
    const char* name;
    const char* tick;
    float value;
    const char* text;
  };
  // Rounding works on the shortest text, not on the binary value. The float 1.025 lies just below
  // 1.025, yet it counts as a half and goes up to 1.05. Halves go away from zero: 2105.625 is
  // 42112.5 steps of 0.05, so 42113 steps, 2105.65.
  const Case kCases[] = {
      {"a float below the tick", "0.05", 2105.5999f, "2105.60"},
      {"a half goes up", "0.05", 2105.625f, "2105.65"},
      {"and down below zero", "0.05", -2105.625f, "-2105.65"},
      {"the shown half, not the float's", "0.05", 1.025f, "1.05"},
      {"just under a half", "0.05", 1.0249f, "1.00"},
      {"cents", "0.01", 99.200005f, "99.20"},
      {"quarter", "0.25", 10.13f, "10.25"},
      {"tick as written", "0.050", 99.95f, "99.950"},
      {"whole", "1", 99.5f, "100"},
      {"fives", "5", 12.4f, "10"},
      {"a carry through nines", "0.05", 999.99f, "1000.00"},
      {"tiny", "0.05", 1.5e-5f, "0.00"},
      {"subnormal", "0.05", std::numeric_limits<float>::denorm_min(), "0.00"},
      {"a zero has no sign", "0.05", -0.01f, "0.00"},
      {"negative zero", "0.05", -0.0f, "0.00"},
      {"no previous day", "0.05", -1e10f, "-10000000000.00"},
      {"largest", "0.05", std::numeric_limits<float>::max(),
       "340282346638528859811704183484516925440.00"},
      {"nine decimals", "0.000000001", 0.1f, "0.100000000"},
      {"nan", "0.05", std::nanf(""), "nan"},
      {"infinity", "0.05", -INFINITY, "-inf"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PriceTick tick;
    ASSERT_TRUE(ParsePriceTick(c.tick, &tick));
    EXPECT_EQ(FormatRounded(c.value, tick), c.text);
  }
  EXPECT_EQ(FormatRounded(2105.5999f, PriceTick()), "2105.5999");  // no tick: as today
}

// A plain model: the shown value in double, rounded to the tick, within a
// millionth of a tick of what the exact digits give, for prices of a spread
// of sizes and ticks; every result a multiple of the tick.
TEST(FormatRounded, AgreesWithDoubleArithmeticAwayFromHalves) {
  const char* const kTicks[] = {"0.05", "0.01", "0.25", "1", "0.0005", "5"};
  uint32_t state = 777;
  for (const char* tickText : kTicks) {
    SCOPED_TRACE(tickText);
    PriceTick tick;
    ASSERT_TRUE(ParsePriceTick(tickText, &tick));
    const double step = std::stod(tickText);
    for (int k = 0; k < 20000; ++k) {
      state = state * 1664525u + 1013904223u;
      // Spreads the values over -50000 to 50000 in thousandths, before the cast rounds them to a
      // float.
      const float v = static_cast<float>(static_cast<double>(state % 100000000) / 1000.0 - 50000.0);
      const std::string text = FormatRounded(v, tick);
      // The model must start from the shown text as well; dividing v itself would bring back the
      // binary error that FormatRounded ignores.
      const double shown = std::stod(FormatShortest(v)) / step;
      const double fraction = shown - std::floor(shown);
      if (std::fabs(fraction - 0.5) < 1e-6) continue;  // a half: the model's double cannot tell
      const double want = std::round(shown);
      ASSERT_NEAR(std::stod(text) / step, want, 1e-6) << FormatShortest(v) << " gave " << text;
      const size_t point = text.find('.');
      // The number of decimals is the tick's own, even when they are zeros; a tick without
      // decimals gives no point at all.
      ASSERT_EQ(point == std::string::npos ? 0 : text.size() - point - 1,
                static_cast<size_t>(tick.decimals))
          << text;
    }
  }
}

// A negative value that rounds to zero loses its sign, and a nan gives 0 here, unlike in
// FormatShortest and FormatAmount.
TEST(FormatFixed, DropsTrailingZeros) {
  EXPECT_EQ(FormatFixed(12.5, 1), "12.5");
  EXPECT_EQ(FormatFixed(12.0, 1), "12");
  EXPECT_EQ(FormatFixed(-0.04, 1), "0");
  EXPECT_EQ(FormatFixed(99.25, 2), "99.25");
  EXPECT_EQ(FormatFixed(1005.0, 0), "1005");
  EXPECT_EQ(FormatFixed(NAN, 1), "0");
}

// Factors such as 96.95 and 0.1 have no exact double, so a product can be off in its last digits;
// the text must show the short decimal that exact arithmetic gives.
TEST(FormatAmount, HidesTheErrorOfDoubleArithmeticOnShortDecimals) {
  EXPECT_EQ(FormatAmount(952 * 96.95), "92296.4");
  EXPECT_EQ(FormatAmount(20001 * 0.1), "2000.1");
  EXPECT_EQ(FormatAmount(20001 * 98.55), "1971098.55");
  EXPECT_EQ(FormatAmount(96.95 + 1.1), "98.05");
  EXPECT_EQ(FormatAmount(5001.0 * 200000), "1000200000");
  EXPECT_EQ(FormatAmount(-0.5), "-0.5");
  EXPECT_EQ(FormatAmount(NAN), "nan");
}

}  // namespace
}  // namespace orvik::cli
