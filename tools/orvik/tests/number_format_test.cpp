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
    if (!std::isfinite(v)) continue;
    float back = 0.0f;
    ASSERT_TRUE(ParseFloat(FormatShortest(v), &back)) << FormatShortest(v);
    ASSERT_EQ(FloatBits(back), bits) << FormatShortest(v);
    if (std::trunc(v) == v) {
      ASSERT_EQ(FormatShortest(v).find('e'), std::string::npos);
    }
  }
}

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
  const char* const kDeclined[] = {
      "",   "-",   "1.",  ".5",  "+1",  "1e3",  "16777217",   "1677721.7",   "1,5",   " 1",
      "1 ", "--1", "-.5", "nan", "inf", "0x10", "1234567890", "0.000000001", "1.2.3", "1-"};
  for (const char* text : kDeclined) {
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
    const uint32_t digits = (state >> 7) % ((1u << 24) + 1);
    std::string text = std::to_string(digits);
    const size_t after = (state & 127) % 10;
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
  EXPECT_GT(accepted, 200000);
}

TEST(FormatFixed, DropsTrailingZeros) {
  EXPECT_EQ(FormatFixed(12.5, 1), "12.5");
  EXPECT_EQ(FormatFixed(12.0, 1), "12");
  EXPECT_EQ(FormatFixed(-0.04, 1), "0");
  EXPECT_EQ(FormatFixed(99.25, 2), "99.25");
  EXPECT_EQ(FormatFixed(1005.0, 0), "1005");
  EXPECT_EQ(FormatFixed(NAN, 1), "0");
}

}  // namespace
}  // namespace orvik::cli
