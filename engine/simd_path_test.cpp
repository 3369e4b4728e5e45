#include "engine/simd_path.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/test_models.h"
#include "engine/working_arrays.h"
#include "tests/support/same_bits.h"

namespace orvik {
namespace {

using model::Rng;
using test::Bar;
using test::Bars;
using test::kInf;
using test::kNaN;

// Restores the forced path of the binary's main when a test ends.
class SimdPathTest : public ::testing::Test {
 protected:
  void TearDown() override { ForceSse2PathForTesting(kForcedByMain); }
#if defined(__AVX2__)
  static constexpr bool kForcedByMain = false;
#else
  static constexpr bool kForcedByMain = true;
#endif
};

TEST_F(SimdPathTest, RunsTakeThePathOfTheBuildUnderTest) {
#if defined(__AVX2__)
  EXPECT_EQ(ActiveSimdPath(), SimdPath::kAvx2);
#else
  EXPECT_EQ(ActiveSimdPath(), SimdPath::kSse2);
#endif
  ForceSse2PathForTesting(false);
  EXPECT_EQ(ActiveSimdPath(), ProcessorHasAvx2() ? SimdPath::kAvx2 : SimdPath::kSse2);
  ForceSse2PathForTesting(true);
  EXPECT_EQ(ActiveSimdPath(), SimdPath::kSse2);
}

// Where the processor's answer is known, as under an emulator that hides
// AVX2, ORVIK_EXPECT_AVX2 (0 or 1) says what it must be.
TEST_F(SimdPathTest, ProcessorCheckGivesTheExpectedAnswer) {
  const char* expected = getenv("ORVIK_EXPECT_AVX2");
  if (expected == nullptr) GTEST_SKIP() << "ORVIK_EXPECT_AVX2 is not set";
  EXPECT_EQ(ProcessorHasAvx2(), strcmp(expected, "1") == 0);
  ForceSse2PathForTesting(false);
  EXPECT_EQ(ActiveSimdPath(), strcmp(expected, "1") == 0 ? SimdPath::kAvx2 : SimdPath::kSse2);
}

// Volumes that send a run down each of its ways: exact groups of four, the
// bar-by-bar sum, NaN windows, and spikes for every tier.
enum class Volumes { kIntegers, kFractions, kNaNs, kInfinities };

Bars Series(Volumes kind, int32_t n, uint32_t seed) {
  Rng rng(seed);
  Bars bars;
  float day = 1;
  float time = 91400;
  const std::vector<float> kSpikes = {700, 800, 1000, 1300, 1600, 2000, 4000, 0, -0.0f};
  const std::vector<float> kPrices = {98, 99, 99.5f, 100, 100.25f, 101, 102};
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && i % 375 == 0) {
      day += 1;
      time = 91400;
    }
    float v = 100.0f;
    if (rng.Percent(8)) v = rng.Pick(kSpikes);
    if (rng.Percent(10) && i > 0) v = bars.volume[i - 1];
    if (kind == Volumes::kFractions) v += 0.25f;
    if (kind == Volumes::kNaNs && rng.Percent(1)) v = kNaN;
    if (kind == Volumes::kInfinities && rng.Percent(1)) v = rng.Percent(50) ? kInf : -kInf;
    const float o = rng.Pick(kPrices);
    const float c = rng.Pick(kPrices);
    bars.Add(Bar()
                 .Open(o)
                 .High(o > c ? o + 1 : c + 1)
                 .Low(o < c ? o - 1 : c - 1)
                 .Close(c)
                 .Volume(v)
                 .Time(time)
                 .Day(day));
    time += rng.Percent(5) ? 0.5f : 100.0f;
  }
  return bars;
}

std::vector<float> Values(const Bars& bars, const EngineParameters& p, OutputMode mode) {
  std::vector<float> out(bars.size(), kNaN);
  RunEngine(bars.View(), p, mode, out.data());
  return out;
}

// Every mode over several blocks, on each kind of volume and window, gives
// the same bits on the AVX2 path as on the SSE2 path.
TEST_F(SimdPathTest, BothPathsGiveTheSameBits) {
  if (!ProcessorHasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  const int32_t n = 3 * kRunBlockBars + 777;
  const Volumes kKinds[] = {Volumes::kIntegers, Volumes::kFractions, Volumes::kNaNs,
                            Volumes::kInfinities};
  const int32_t kWindows[] = {1, 2, 3, 7, 13, 400, INT32_MAX};
  uint32_t seed = 21;
  for (Volumes kind : kKinds) {
    const Bars bars = Series(kind, n, ++seed);
    for (int32_t window : kWindows) {
      for (const uint8_t anchor : {uint8_t{0}, uint8_t{1}}) {
        EngineParameters p;
        p.peakWindow = window;
        p.volumePeriod = window == 2 ? 1 : 20;
        p.anchorBaseline = anchor;
        p.openingOnly = anchor;
        for (OutputMode mode = 0; mode <= kLastMode; ++mode) {
          SCOPED_TRACE("volumes " + std::to_string(static_cast<int>(kind)) + ", peakWindow " +
                       std::to_string(window) + ", anchor " + std::to_string(anchor) + ", mode " +
                       std::to_string(mode));
          ForceSse2PathForTesting(true);
          const std::vector<float> sse2 = Values(bars, p, mode);
          ForceSse2PathForTesting(false);
          const std::vector<float> avx2 = Values(bars, p, mode);
          EXPECT_TRUE(test::SameBits(avx2, sse2));
        }
      }
    }
  }
}

// The clearing of a host's result array, on each path, at every alignment
// and at lengths around each of its loops' steps: exactly count values
// become +0.0 and the neighbours keep their bits.
TEST_F(SimdPathTest, ClearValuesWritesExactlyTheValuesAskedFor) {
  const float kMark = test::FloatFromBits(0x7FA5A5A5u);
  for (const bool sse2 : {true, false}) {
    if (!sse2 && !ProcessorHasAvx2()) continue;
    ForceSse2PathForTesting(sse2);
    for (int32_t offset = 0; offset < 8; ++offset) {
      for (int32_t count : {0, 1, 3, 4, 15, 16, 31, 63, 64, 65, 95, 96, 97, 200, 1000}) {
        SCOPED_TRACE(::testing::Message()
                     << (sse2 ? "SSE2" : "AVX2") << ", offset " << offset << ", count " << count);
        std::vector<float> values(static_cast<size_t>(count) + 16, kMark);
        ClearValues(values.data() + offset, count);
        std::vector<float> want(values.size(), kMark);
        for (int32_t i = 0; i < count; ++i) want[static_cast<size_t>(offset + i)] = 0.0f;
        EXPECT_TRUE(test::SameBits(values, want));
      }
    }
  }
}

}  // namespace
}  // namespace orvik
