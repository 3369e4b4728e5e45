#include "engine/rolling_mean.h"

#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/test_models.h"
#include "tests/support/same_bits.h"

namespace orvik {
namespace {

using model::Rng;
using test::FloatBits;
using test::FloatFromBits;
using test::kInf;
using test::kNaN;

// The NaN that x86 makes of an invalid operation such as inf - inf.
const float kInvalid = FloatFromBits(0xFFC00000u);

std::vector<float> Mean(const std::vector<float>& volume, int32_t period) {
  std::vector<float> out(volume.size(), -7.0f);
  RollingMeanVolume(volume.data(), static_cast<int32_t>(volume.size()), period, out.data());
  return out;
}

TEST(RollingMeanVolume, AveragesTheLastPeriodBarsAndFloorsAtOne) {
  struct Case {
    const char* name;
    std::vector<float> volume;
    int32_t period;
    std::vector<float> want;
  };
  const Case kCases[] = {
      {"period 2", {10, 20, 30, 40}, 2, {10, 15, 25, 35}},
      {"period 3", {10, 20, 30, 40}, 3, {10, 15, 20, 30}},
      {"period longer than the series", {10, 20, 30, 40}, 50, {10, 15, 20, 25}},
      {"period INT32_MAX", {10, 20, 30, 40}, INT32_MAX, {10, 15, 20, 25}},
      {"period 1", {10, 20, 30, 40}, 1, {10, 20, 30, 40}},
      {"period 0 counts as 1", {10, 20, 30, 40}, 0, {10, 20, 30, 40}},
      {"period -5 counts as 1", {10, 20, 30, 40}, -5, {10, 20, 30, 40}},
      {"period INT32_MIN counts as 1", {10, 20, 30, 40}, INT32_MIN, {10, 20, 30, 40}},
      {"zero volume gives 1.0", {0, 0, 0}, 2, {1, 1, 1}},
      {"a first bar of 0.5 gets 1.0", {0.5f, 2.5f}, 2, {1.0f, 1.5f}},
      {"negative means give 1.0", {-10, 4, 4}, 2, {1, 1, 4}},
      {"one bar", {42}, 3, {42}},
      // The quotient is taken in double and rounded once: 4/3 to float.
      {"rounded once", {1, 1, 2}, 3, {1, 1, 1.33333337f}},
      // The sum is double: a float sum would lose the ones beside 2^24 and
      // give 5592405.5 on bar 2.
      {"sum in double", {16777216.0f, 1, 1}, 3, {16777216.0f, 8388608.0f, 5592406.0f}},
      // The sum is carried, not re-summed: 3 is lost beside 1e17 and does
      // not come back when 1e17 leaves, so bar 2's mean is 0 (stored 1.0),
      // not the window's 3.
      {"carried sum", {1e17f, 3, 3}, 2, {1e17f, 5e16f, 1.0f}},
      {"NaN poisons every later mean", {10, kNaN, 30, 40, 50}, 2, {10, kNaN, kNaN, kNaN, kNaN}},
      {"NaN before the window fills", {kNaN, 10}, 5, {kNaN, kNaN}},
      {"infinity turns NaN when it leaves",
       {10, kInf, 30, 40, 50},
       2,
       {10, kInf, kInf, kInvalid, kInvalid}},
      {"minus infinity is floored, then NaN", {10, -kInf, 30, 40}, 2, {10, 1, 1, kInvalid}},
      {"a double sum past the float range", {3e38f, 3e38f}, 3, {3e38f, 3e38f}},
      {"a sum beyond float range, period 1", {3e38f, 3e38f, 3e38f}, 1, {3e38f, 3e38f, 3e38f}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_BITS(Mean(c.volume, c.period), c.want);
  }
}

TEST(RollingMeanVolume, CountZeroWritesNothing) {
  const float volume[] = {5, 6};
  float out[] = {-7.0f, -7.0f};
  for (int32_t count : {0, -3, INT32_MIN}) {
    RollingMeanVolume(volume, count, 2, out);
    EXPECT_SAME_BITS(out[0], -7.0f);
    EXPECT_SAME_BITS(out[1], -7.0f);
  }
}

TEST(ExactVolumeLimit, KeepsEverySumOfTheWindowWithin2To53) {
  struct Case {
    int32_t windowBars;
    double want;
  };
  const Case kCases[] = {
      {1, 0x1p49},   // 2^49 * 9 <= 2^53 < 2^50 * 9
      {8, 0x1p49},   // 16 bars' worth
      {9, 0x1p48},   // 17
      {56, 0x1p47},  // 64 exactly
      {57, 0x1p46}, {1000000, 0x1p33}, {INT32_MAX, 0x1p21},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.windowBars);
    EXPECT_EQ(ExactVolumeLimit(c.windowBars), c.want);
  }
}

// Integer series, some with one volume that the fast stretch must not take
// (a fraction, NaN, an infinity, a denormal, a value over the limit) at a
// random bar: the means equal the bar-by-bar model's to the bit, and the
// fast stretch ends exactly at the group of four holding that volume (at the
// last whole group otherwise), so both halves and the hand-over are exercised.
TEST(ExactRollingMean, MatchesTheBarByBarSumAndStopsAtTheFirstInexactGroup) {
  Rng rng(20261222);
  const std::vector<float> kRefused = {0.5f, -2.25f, kNaN, kInf, -kInf, 1e-45f};
  int refusedSeries = 0;
  for (int series = 0; series < 4000; ++series) {
    const int32_t n = static_cast<int32_t>(rng.Below(300));
    const std::vector<int32_t> kPeriods = {1,  2, 3,  4,     5, 7,     8,        9,
                                           50, 0, -5, n - 1, n, n + 1, INT32_MAX};
    const int32_t period = rng.Pick(kPeriods);
    const int32_t p = period < 1 ? 1 : period;  // the streaming steps take the period a run has
    const float limit = static_cast<float>(ExactVolumeLimit(n < p ? (n < 1 ? 1 : n) : p));
    // The largest integers the limit lets in, with every mantissa bit set,
    // so that a sum past 2^53 would drop bits.
    const float below = limit > 16777216.0f ? limit * 0.99999994f : limit - 1.0f;
    const std::vector<float> kWide = {limit,       -limit, below, -below, limit * 0.5f + 1.0f,
                                      16777215.0f, -0.0f,  0.0f,  1.0f,   3.0f};
    std::vector<float> volume(static_cast<size_t>(n));
    for (float& v : volume) {
      v = rng.Percent(60) ? static_cast<float>(rng.Below(100000)) : rng.Pick(kWide);
    }
    int32_t refusedAt = n;
    if (n > 0 && rng.Percent(40)) {
      refusedAt = static_cast<int32_t>(rng.Below(static_cast<uint32_t>(n)));
      volume[refusedAt] = rng.Percent(80) ? rng.Pick(kRefused) : limit * 2.0f;
      ++refusedSeries;
    }
    SCOPED_TRACE(::testing::Message() << "series " << series << ", " << n << " bars, period "
                                      << period << ", refused at " << refusedAt);
    std::vector<float> fast(volume.size(), -7.0f);
    const RollingMeanState state =
        ExactRollingMean(volume.data(), p, ExactVolumeLimit(n < p ? (n < 1 ? 1 : n) : p),
                         RollingMeanState(), n, fast.data());
    const int32_t wantNext = refusedAt < n ? refusedAt - refusedAt % 4 : n - n % 4;
    ASSERT_EQ(state.next, wantNext);
    // Bars from state.next on are left as they were.
    const std::vector<float> want = model::RollingMean(volume, period);
    std::vector<float> wantPrefix = want;
    for (int32_t i = state.next; i < n; ++i) wantPrefix[i] = -7.0f;
    ASSERT_TRUE(::orvik::test::SameBits(fast, wantPrefix));
    // The same in two stretches, the second carried on from the first's
    // state at a cut between groups.
    const int32_t cut = 4 * static_cast<int32_t>(rng.Below(static_cast<uint32_t>(n / 4 + 1)));
    std::vector<float> halves(volume.size(), -7.0f);
    const double limit2 = ExactVolumeLimit(n < p ? (n < 1 ? 1 : n) : p);
    const RollingMeanState first =
        ExactRollingMean(volume.data(), p, limit2, RollingMeanState(), cut, halves.data());
    const RollingMeanState second =
        ExactRollingMean(volume.data(), p, limit2, first, n, halves.data() + first.next);
    ASSERT_EQ(second.next, state.next);
    ASSERT_EQ(second.sum, state.sum);
    ASSERT_TRUE(::orvik::test::SameBits(halves, wantPrefix)) << "cut at " << cut;
    // Over full windows with only some stretches' means formed: the same
    // state, and on those stretches the same means.
    const int64_t filled = int64_t{p} + 4 - p % 4;  // past the group in which the window fills
    if (filled <= n) {
      std::vector<float> some(volume.size(), -7.0f);
      const RollingMeanState before = ExactRollingMean(volume.data(), p, limit2, RollingMeanState(),
                                                       static_cast<int32_t>(filled), some.data());
      if (before.next >= p) {
        std::vector<bool> wanted(volume.size(), false);
        const RollingMeanState after = ExactRollingMeanWhere(
            volume.data(), p, limit2, before, n, some.data() + before.next,
            [&](int32_t i) {
              const bool w = rng.Percent(30);
              for (int32_t j = i; j < i + 16; ++j) wanted[j] = w;
              return w;
            },
            [](int32_t) {});
        ASSERT_EQ(after.next, state.next);
        ASSERT_EQ(after.sum, state.sum);
        ASSERT_EQ(after.bars, state.bars);
        // The bars after the last whole stretch are taken four at a time.
        const int32_t tail = before.next + (n - before.next) / 16 * 16;
        for (int32_t i = 0; i < n; ++i) {
          // Elsewhere nothing, or the right mean.
          if (i < before.next || wanted[i] || (i >= tail && i < state.next)) {
            ASSERT_EQ(FloatBits(some[i]), FloatBits(wantPrefix[i])) << "bar " << i;
          } else if (FloatBits(some[i]) != FloatBits(-7.0f)) {
            ASSERT_EQ(FloatBits(some[i]), FloatBits(wantPrefix[i])) << "bar " << i;
          }
        }
      }
    }
    // Carrying on from the returned state gives the rest.
    std::vector<float> whole(volume.size(), -7.0f);
    RollingMeanVolume(volume.data(), n, period, whole.data());
    ASSERT_TRUE(::orvik::test::SameBits(whole, want));
  }
  EXPECT_GT(refusedSeries, 1000);
}

// The integer lanes of the carried differences at their widest: volumes of
// 2^24 coming in where -2^24 leave, in every lane, for longer than the
// lanes hold without flushing; and the volumes they refuse.
TEST(SmallDifferences, HoldsTheWidestDifferencesAndRefusesTheRest) {
  using exact_mean::SmallDifferences;
  std::vector<float> in(8, 16777216.0f);
  std::vector<float> out(8, -16777216.0f);
  SmallDifferences small(0x1p40);
  exact_mean::Lanes carry = exact_mean::Broadcast(5.0);
  for (int k = 0; k < 1000; ++k) ASSERT_TRUE(small.Add(in.data(), out.data(), &carry));
  small.Flush(&carry);
  EXPECT_EQ(exact_mean::FirstLane(carry), 5.0 + 1000.0 * 8.0 * 0x1p25);
  // Over 2^24 (or over the limit), a fraction, NaN, an infinity: refused,
  // on either side.
  for (const float bad : {16777218.0f, 0.5f, kNaN, kInf, -kInf}) {
    for (const bool leaving : {false, true}) {
      std::vector<float> x(8, 3.0f);
      std::vector<float> old(8, 1.0f);
      (leaving ? old : x)[5] = bad;
      if (leaving && (bad == 0.5f || bad != bad)) continue;  // leaving volumes are whole
      EXPECT_FALSE(small.Add(x.data(), old.data(), &carry)) << bad << (leaving ? " leaving" : "");
    }
  }
  SmallDifferences narrow(1024.0);
  std::vector<float> x(8, 1025.0f);
  std::vector<float> old(8, 0.0f);
  EXPECT_FALSE(narrow.Add(x.data(), old.data(), &carry));
  x.assign(8, 1024.0f);
  EXPECT_TRUE(narrow.Add(x.data(), old.data(), &carry));
}

}  // namespace
}  // namespace orvik
