#include "engine/exact_rolling_mean.h"

#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/test_models.h"
#include "engine/volume_baseline.h"
#include "tests/support/bits.h"

namespace orvik {
namespace {

using model::Rng;
using testing::kInf;
using testing::kNaN;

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
      {57, 0x1p46},
      {1000000, 0x1p33},
      {INT32_MAX, 0x1p21},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.windowBars);
    EXPECT_EQ(ExactVolumeLimit(c.windowBars), c.want);
  }
}

// Integer series, some with one volume that the fast stretch must not take
// (a fraction, NaN, an infinity, a denormal, a value over the limit) at a
// random bar: the means equal the bar-by-bar model's to the bit, and the
// fast stretch ends exactly at the block holding that volume (at the last
// whole block otherwise), so both halves and the hand-over are exercised.
TEST(ExactRollingMeanPrefix, MatchesTheBarByBarSumAndStopsAtTheFirstInexactBlock) {
  Rng rng(20261222);
  const std::vector<float> kRefused = {0.5f, -2.25f, kNaN, kInf, -kInf, 1e-45f};
  int refusedSeries = 0;
  for (int series = 0; series < 4000; ++series) {
    const int32_t n = static_cast<int32_t>(rng.Below(300));
    const std::vector<int32_t> kPeriods = {1, 2, 3, 4, 5, 7, 8, 9, 50, 0, -5,
                                           n - 1, n, n + 1, INT32_MAX};
    const int32_t period = rng.Pick(kPeriods);
    const int32_t p = period < 1 ? 1 : period;
    const float limit =
        static_cast<float>(ExactVolumeLimit(n < p ? (n < 1 ? 1 : n) : p));
    // The largest integers the limit lets in, with every mantissa bit set,
    // so that a sum past 2^53 would drop bits.
    const float below = limit > 16777216.0f ? limit * 0.99999994f : limit - 1.0f;
    const std::vector<float> kWide = {limit, -limit, below, -below,
                                      limit * 0.5f + 1.0f, 16777215.0f, -0.0f,
                                      0.0f, 1.0f, 3.0f};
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
    SCOPED_TRACE(::testing::Message() << "series " << series << ", " << n
                                      << " bars, period " << period
                                      << ", refused at " << refusedAt);
    std::vector<float> fast(volume.size(), -7.0f);
    const RollingMeanState state =
        ExactRollingMeanPrefix(volume.data(), n, period, fast.data());
    const int32_t wantNext = refusedAt < n ? refusedAt - refusedAt % 4 : n - n % 4;
    ASSERT_EQ(state.next, wantNext);
    // Bars from state.next on are left as they were.
    const std::vector<float> want = model::RollingMean(volume, period);
    std::vector<float> wantPrefix = want;
    for (int32_t i = state.next; i < n; ++i) wantPrefix[i] = -7.0f;
    ASSERT_TRUE(::orvik::testing::SameBits(fast, wantPrefix));
    // Carrying on from the returned state gives the rest.
    std::vector<float> whole(volume.size(), -7.0f);
    RollingMeanVolume(volume.data(), n, period, whole.data());
    ASSERT_TRUE(::orvik::testing::SameBits(whole, want));
  }
  EXPECT_GT(refusedSeries, 1000);
}

}  // namespace
}  // namespace orvik
