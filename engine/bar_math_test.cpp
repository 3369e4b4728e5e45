#include "engine/bar_math.h"

#include <math.h>
#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/same_bits.h"

namespace orvik {
namespace {

using test::FloatBits;
using test::FloatFromBits;
using test::kInf;
using test::kNaN;

TEST(RoundHalfAway, RoundsHalvesAwayFromZeroAndMarksTheUnrepresentable) {
  struct Case {
    const char* name;
    float in;
    int32_t want;
  };
  const Case kCases[] = {
      {"zero", 0.0f, 0},
      {"negative zero", -0.0f, 0},
      {"half", 0.5f, 1},
      {"minus half", -0.5f, -1},
      {"one and a half", 1.5f, 2},
      {"two and a half", 2.5f, 3},
      {"minus two and a half", -2.5f, -3},
      {"below a half", 0.4f, 0},
      {"-1.4", -1.4f, -1},
      {"-1.5", -1.5f, -2},
      {"2.49", 2.49f, 2},
      // 0.5 - 2^-25 plus 0.5 ties to 1.0 in single precision, and the cut
      // of 1.0 is 1: the add is float, not exact.
      {"just below a half", 0.49999997f, 1},
      {"smallest subnormal", 1e-45f, 0},
      {"smallest negative subnormal", -1e-45f, 0},
      {"opening time 91499.5", 91499.5f, 91500},
      {"just below 91499.5", 91499.49f, 91499},
      {"91999.5", 91999.5f, 92000},
      {"close time 149999.5", 149999.5f, 150000},
      {"HHMMSS whole", 145959.0f, 145959},
      // Above 2^23 a float has no halves: the add ties to even, so an odd
      // whole number moves up by one and an even one stays.
      {"2^23 + 1", 8388609.0f, 8388610},
      {"2^23 + 2", 8388610.0f, 8388610},
      {"-(2^23 + 1)", -8388609.0f, -8388610},
      {"largest float below 2^31", 2147483520.0f, 2147483520},
      {"2^31", 2147483648.0f, INT32_MIN},
      {"-2^31 is itself representable", -2147483648.0f, INT32_MIN},
      {"next float below -2^31", -2147483904.0f, INT32_MIN},
      {"largest float above -2^31", -2147483520.0f, -2147483520},
      {"3e9", 3e9f, INT32_MIN},
      {"-3e9", -3e9f, INT32_MIN},
      {"largest float", 3.4028235e38f, INT32_MIN},
      {"infinity", kInf, INT32_MIN},
      {"minus infinity", -kInf, INT32_MIN},
      {"NaN", kNaN, INT32_MIN},
      {"negative NaN", FloatFromBits(0xFFC00000u), INT32_MIN},
      {"signalling NaN", FloatFromBits(0x7F800001u), INT32_MIN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RoundHalfAway(c.in), c.want);
  }
}

TEST(TruncateToInt32, CutsTowardZeroAndMarksTheUnrepresentable) {
  struct Case {
    const char* name;
    float in;
    int32_t want;
  };
  const Case kCases[] = {
      {"2.9", 2.9f, 2},
      {"-2.9", -2.9f, -2},
      {"just below one", 0.99999994f, 0},
      {"negative zero", -0.0f, 0},
      {"half", 0.5f, 0},
      {"minus half", -0.5f, 0},
      {"largest float below 2^31", 2147483520.0f, 2147483520},
      {"2^31", 2147483648.0f, INT32_MIN},
      {"-2^31", -2147483648.0f, INT32_MIN},
      {"largest float above -2^31", -2147483520.0f, -2147483520},
      {"next float below -2^31", -2147483904.0f, INT32_MIN},
      {"infinity", kInf, INT32_MIN},
      {"minus infinity", -kInf, INT32_MIN},
      {"NaN", kNaN, INT32_MIN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TruncateToInt32(c.in), c.want);
  }
}

TEST(InOpeningWindow, HoldsFrom91500To91999Inclusive) {
  struct Case {
    const char* name;
    int32_t in;
    bool want;
  };
  const Case kCases[] = {
      {"09:14:59", 91459, false},
      {"91499", 91499, false},
      {"09:15:00", 91500, true},
      {"09:19:59", 91959, true},
      {"91999", 91999, true},
      {"92000", 92000, false},
      {"zero", 0, false},
      {"-91500", -91500, false},
      {"INT32_MIN (a NaN time)", INT32_MIN, false},
      {"INT32_MAX", INT32_MAX, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InOpeningWindow(c.in), c.want);
  }
}

// RoundedWindowOf's two compares must agree with the rounding itself for
// every bound pair and float: each pair is checked on a strided sweep of
// all floats and on the floats next to each bound's least float, where an
// off-by-one step would show.
TEST(RoundedWindow, AgreesWithTheRoundedTimeForEveryBoundAndFloat) {
  const int32_t kBounds[] = {INT32_MIN,  INT32_MIN + 1, -16777217, -91500,   -1,       0,
                             1,          91500,         150000,    16777216, 16777217, 2147483392,
                             2147483520, 2147483521,    INT32_MAX};
  std::vector<float> floats = {kNaN, -kNaN, kInf,          -kInf,
                               0.0f, -0.0f, 2147483648.0f, -2147483648.0f};
  for (int32_t k : kBounds) {
    for (double d : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
      float x = static_cast<float>(static_cast<double>(k) + d);
      floats.push_back(x);
      for (int step = 0; step < 3; ++step) {
        x = NextFloatDown(x);
        floats.push_back(x);
      }
      x = static_cast<float>(static_cast<double>(k) + d);
      for (int step = 0; step < 3; ++step) {
        x = NextFloatUp(x);
        floats.push_back(x);
      }
    }
  }
  int failures = 0;
  const auto check = [&failures](int32_t from, int32_t to, const RoundedWindow& w, float x) {
    const int32_t t = RoundHalfAway(x);
    if (InRoundedWindow(w, x) == (t >= from && t < to)) return;
    if (++failures <= 10) {
      ADD_FAILURE() << "window " << from << " to " << to << ", time " << test::DescribeFloat(x)
                    << " rounds to " << t;
    }
  };
  for (int32_t from : kBounds) {
    for (int32_t to : kBounds) {
      const RoundedWindow w = RoundedWindowOf(from, to);
      for (float x : floats) check(from, to, w, x);
      // 65521 is prime: each pair meets every exponent and many mantissas.
      for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521)
        check(from, to, w, FloatFromBits(static_cast<uint32_t>(bits)));
    }
  }
  EXPECT_EQ(failures, 0);
}

// RoundFloat and FloorFloat must give the C library's roundf and
// floor((double)x) for every float. A NaN only has to stay a NaN: the C
// library may quiet a signalling one.
::testing::AssertionResult MatchesLibrary(float x) {
  const float round = RoundFloat(x);
  const float wantRound = roundf(x);
  const float floor = FloorFloat(x);
  const float wantFloor = static_cast<float>(::floor(static_cast<double>(x)));
  if (isnan(x)) {
    if (isnan(round) && isnan(floor)) return ::testing::AssertionSuccess();
  } else if (FloatBits(round) == FloatBits(wantRound) && FloatBits(floor) == FloatBits(wantFloor)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "x " << test::DescribeFloat(x) << ": RoundFloat " << test::DescribeFloat(round)
         << " roundf " << test::DescribeFloat(wantRound) << ", FloorFloat "
         << test::DescribeFloat(floor) << " floor " << test::DescribeFloat(wantFloor);
}

// Counts the failures and reports the first few, so that a broken build
// does not print millions of lines.
class LibraryCheck {
 public:
  void Check(float x) {
    const ::testing::AssertionResult result = MatchesLibrary(x);
    if (result) return;
    if (++failures_ <= 10) ADD_FAILURE() << result.message();
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

TEST(RoundFloatAndFloorFloat, MatchTheCLibraryOnAStridedSweepOfAllFloats) {
  LibraryCheck check;
  // 997 is prime, so the sweep meets every exponent and many mantissas.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 997)
    check.Check(FloatFromBits(static_cast<uint32_t>(bits)));
  EXPECT_EQ(check.failures(), 0);
}

TEST(RoundFloatAndFloorFloat, MatchTheCLibraryAtHalvesWholesAndSpecialValues) {
  LibraryCheck check;
  const float kSpecial[] = {
      0.0f,
      0.5f,
      1.0f,
      1.5f,
      2.5f,
      0.25f,
      0.75f,
      0.49999997f,
      1e-45f,
      1.17549435e-38f,
      4194303.5f,
      4194304.0f,
      8388607.5f,
      8388608.0f,
      8388609.0f,
      16777216.0f,
      2147483520.0f,
      2147483648.0f,
      3e9f,
      3.4028235e38f,
      kInf,
      kNaN,
      FloatFromBits(0x7F800001u),
      FloatFromBits(0x7FFFFFFFu),
  };
  for (float s : kSpecial) {
    // The value, its neighbours, and the same with the sign set.
    const uint32_t b = FloatBits(s);
    for (uint32_t neighbour : {b - 1, b, b + 1}) {
      check.Check(FloatFromBits(neighbour));
      check.Check(FloatFromBits(neighbour | 0x80000000u));
    }
  }
  // Every k + 0.5 with its neighbours, for a stride of k up to 2^23, and
  // every 11th float of the binades [0.25, 4), where most fractions lie.
  for (uint32_t k = 0; k < 8388608u; k += 7) {
    const uint32_t b = FloatBits(static_cast<float>(k) + 0.5f);
    for (uint32_t neighbour : {b - 1, b, b + 1}) {
      check.Check(FloatFromBits(neighbour));
      check.Check(FloatFromBits(neighbour | 0x80000000u));
    }
  }
  for (uint32_t b = FloatBits(0.25f); b < FloatBits(4.0f); b += 11) {
    check.Check(FloatFromBits(b));
    check.Check(FloatFromBits(b | 0x80000000u));
  }
  EXPECT_EQ(check.failures(), 0);
}

}  // namespace
}  // namespace orvik
