#include "engine/rolling_window_max.h"

#include <stdint.h>

#include <algorithm>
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

const float kUnwritten = -7.0f;
const int32_t kGuard = 0x5EED5EED;

// Runs the version with caller storage over a queue of exactly the slots it
// asks for (filled with garbage, plus a guard that must survive), and the
// version with its own queue; both must agree.
std::vector<float> Max(const std::vector<float>& values, int32_t window) {
  const int32_t n = static_cast<int32_t>(values.size());
  const int32_t slots = RollingWindowMaxQueueSlots(n, window);
  std::vector<int32_t> queue(static_cast<size_t>(slots) + 1, -123456);
  queue.back() = kGuard;
  std::vector<float> out(values.size() + 1, kUnwritten);
  RollingWindowMax(values.data(), n, window, out.data(), queue.data());
  EXPECT_EQ(queue.back(), kGuard) << "queue written past its slots";
  EXPECT_SAME_BITS(out.back(), kUnwritten);
  out.pop_back();
  std::vector<float> own(values.size(), kUnwritten);
  RollingWindowMax(values.data(), n, window, own.data());
  EXPECT_TRUE(::orvik::test::SameBits(own, out)) << "own queue differs";
  return out;
}

TEST(RollingWindowMax, WritesThePeakOfTheLastWBars) {
  struct Case {
    const char* name;
    std::vector<float> values;
    int32_t window;
    std::vector<float> want;
  };
  const Case kCases[] = {
      {"W 3", {1, 5, 2, 8, 3}, 3, {1, 5, 5, 8, 8}},
      {"W 1", {1, 5, 2, 8, 3}, 1, {1, 5, 2, 8, 3}},
      {"W 0 acts as 1", {1, 5, 2, 8, 3}, 0, {1, 5, 2, 8, 3}},
      {"W -4 acts as 1", {1, 5, 2, 8, 3}, -4, {1, 5, 2, 8, 3}},
      {"W INT32_MIN acts as 1", {1, 5, 2, 8, 3}, INT32_MIN, {1, 5, 2, 8, 3}},
      {"W at least count: running max", {2, 1, 3, 0}, 10, {2, 2, 3, 3}},
      {"W equal to count", {2, 1, 3, 0}, 4, {2, 2, 3, 3}},
      {"W INT32_MAX", {2, 1, 3, 0}, INT32_MAX, {2, 2, 3, 3}},
      {"one bar", {4}, 3, {4}},
      {"one bar, W INT32_MAX", {4}, INT32_MAX, {4}},
      {"decreasing: the oldest of each window", {9, 7, 5, 3, 1}, 3, {9, 9, 9, 7, 5}},
      {"increasing: the input back", {1, 2, 3, 4}, 3, {1, 2, 3, 4}},
      {"the peak leaves the window", {8, 1, 1, 1}, 3, {8, 8, 8, 1}},
      {"ties: the later one stays", {5, 3, 5, 1, 1}, 2, {5, 5, 5, 5, 1}},
      {"NaN blocks the front until it leaves", {5, kNaN, 3, 7, 1}, 3, {5, 5, 5, kNaN, 7}},
      {"NaN first", {kNaN, 1, 2, 3}, 2, {kNaN, kNaN, 2, 3}},
      // Behind a NaN a larger value waits until the NaN leaves.
      {"a larger value queued behind a NaN", {1, kNaN, 9, 2, 2}, 3, {1, 1, 1, kNaN, 9}},
      {"infinities", {-kInf, 1, kInf, 2, 3, 4}, 3, {-kInf, 1, kInf, kInf, kInf, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_BITS(Max(c.values, c.window), c.want);
  }
}

TEST(RollingWindowMax, WritesOneOfTheInputsBitForBit) {
  // Equal zeros: the later one dominates (0 >= -0), so its sign is written.
  EXPECT_SAME_BITS(Max({0.0f, -0.0f, 1.0f}, 2), (std::vector<float>{0.0f, -0.0f, 1.0f}));
  EXPECT_SAME_BITS(Max({-0.0f, 0.0f}, 2), (std::vector<float>{-0.0f, 0.0f}));
  // A NaN's payload and sign pass through unchanged.
  const float payload = FloatFromBits(0xFFC01234u);
  EXPECT_SAME_BITS(Max({payload, 1.0f, 0.5f}, 2), (std::vector<float>{payload, payload, 1.0f}));
  // Subnormals are values like any other.
  EXPECT_SAME_BITS(Max({1e-45f, 0.0f}, 2), (std::vector<float>{1e-45f, 1e-45f}));
}

TEST(RollingWindowMaxQueueSlots, IsTheSmallerOfWindowAndCount) {
  struct Case {
    const char* name;
    int32_t count, window, want;
  };
  const Case kCases[] = {
      {"window below count", 10, 3, 3},
      {"window above count", 10, 50, 10},
      {"window INT32_MAX", 10, INT32_MAX, 10},
      {"window equal", 10, 10, 10},
      {"window 0", 10, 0, 1},
      {"window -4", 10, -4, 1},
      {"window INT32_MIN", 10, INT32_MIN, 1},
      {"count 1", 1, INT32_MAX, 1},
      {"count 0", 0, 5, 0},
      {"count negative", -3, 5, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RollingWindowMaxQueueSlots(c.count, c.window), c.want);
  }
}

TEST(RollingWindowMax, NullOrEmptyInputWritesNothing) {
  const float values[] = {1, 2};
  int32_t queue[2] = {0, 0};
  for (int32_t count : {0, -1, INT32_MIN}) {
    float out[] = {kUnwritten, kUnwritten};
    RollingWindowMax(values, count, 2, out, queue);
    RollingWindowMax(values, count, 2, out);
    EXPECT_SAME_BITS(out[0], kUnwritten);
  }
  float out[] = {kUnwritten, kUnwritten};
  RollingWindowMax(nullptr, 2, 2, out, queue);
  RollingWindowMax(nullptr, 2, 2, out);
  RollingWindowMax(values, 2, 2, out, nullptr);
  EXPECT_SAME_BITS(out[0], kUnwritten);
  EXPECT_SAME_BITS(out[1], kUnwritten);
  RollingWindowMax(values, 2, 2, nullptr, queue);  // must not crash
  RollingWindowMax(values, 2, 2, nullptr);
}

// The ring-buffer version against a plain deque that follows the steps
// literally, over series full of ties, NaNs and infinities.
TEST(RollingWindowMax, MatchesTheDequeModelOnRandomSeries) {
  Rng rng(7001);
  const std::vector<float> kSmall = {0, 1, 2, 3, -0.0f, 1, 2, 3, kInf, -kInf};
  for (int series = 0; series < 4000; ++series) {
    const int32_t n = 1 + static_cast<int32_t>(rng.Below(series < 2000   ? 12
                                                         : series < 3600 ? 200
                                                                         : 3000));
    const uint32_t nanPercent = rng.Pick(std::vector<uint32_t>{0, 0, 2, 10, 30});
    std::vector<float> values(static_cast<size_t>(n));
    for (float& v : values) {
      if (rng.Percent(nanPercent)) {
        v = rng.Percent(50) ? kNaN : FloatFromBits(0xFFC00000u | rng.Below(1000));
      } else {
        v = rng.Percent(70) ? rng.Pick(kSmall) : rng.Uniform(-100, 100);
      }
    }
    const int32_t window = rng.Pick(
        std::vector<int32_t>{1, 2, 3, 7, n - 1, n, n + 1, INT32_MAX, 0, -4,
                             1 + static_cast<int32_t>(rng.Below(static_cast<uint32_t>(n)))});
    SCOPED_TRACE(::testing::Message()
                 << "series " << series << ", " << n << " values, window " << window);
    const std::vector<float> want = model::RollingMax(values, window);
    ASSERT_TRUE(::orvik::test::SameBits(Max(values, window), want));
    // The same in stretches of random length, the state carried between
    // them (a NaN first met in a later stretch included).
    std::vector<int32_t> slots(static_cast<size_t>(RollingWindowMaxQueueSlots(n, window)));
    const int32_t w = window < 1 ? 1 : window;  // the steps take the window a run has
    RollingWindowMaxSteps steps(values.data(), n, w, slots.data());
    std::vector<float> pieces(values.size(), -7.0f);
    for (int32_t begin = 0; begin < n;) {
      const int32_t end =
          std::min(n, begin + 1 + static_cast<int32_t>(rng.Below(series % 2 ? 5 : 40)));
      steps.Fill(begin, end, pieces.data() + begin);
      begin = end;
    }
    ASSERT_TRUE(::orvik::test::SameBits(pieces, want)) << "in stretches";
    if (nanPercent != 0) continue;
    // Without NaN: a run that starts at any bar carries on as one from bar
    // 0 (ties of +0 and -0 in the blocks before it included), and a bar is
    // its window's peak exactly where it equals the maximum.
    const int32_t at = static_cast<int32_t>(rng.Below(static_cast<uint32_t>(n) + 1));
    RollingWindowMaxSteps restarted(values.data(), n, w, slots.data());
    restarted.StartAt(at);
    std::vector<float> tail(values.size() - static_cast<size_t>(at));
    restarted.Fill(at, n, tail.data());
    ASSERT_TRUE(::orvik::test::SameBits(tail, std::vector<float>(want.begin() + at, want.end())))
        << "started at bar " << at;
    // The same with the last peak found handed to the next look, as the
    // orange checks do: the looks of the peaks then cover each bar once.
    int32_t lastPeak = -1;
    int64_t peakLooks = 0;
    for (int32_t i = 0; i < n; ++i) {
      int64_t looked = 0;
      ASSERT_EQ(IsWindowPeak(values.data(), i, w, -1, &looked), values[i] == want[i])
          << "bar " << i;
      ASSERT_LE(looked, std::min<int64_t>(i, w - 1)) << "bar " << i;
      looked = 0;
      const bool peak = IsWindowPeak(values.data(), i, w, lastPeak, &looked);
      ASSERT_EQ(peak, values[i] == want[i]) << "bar " << i << " after a peak at " << lastPeak;
      ASSERT_LE(looked, std::min<int64_t>(i, w - 1) + 1) << "bar " << i;
      if (peak) {
        lastPeak = i;
        peakLooks += looked;
      }
    }
    ASSERT_LE(peakLooks, n);
  }
}

// Looking back stops at the first sixteen values that hold a greater one
// (the last step in part, or one value at a time near bar 0), and never
// reaches past the window, bar 0 or a peak found before inside the window.
TEST(IsWindowPeak, LooksBackToTheFirstGreaterValue) {
  std::vector<float> values(150, 5.0f);
  values[10] = 6.0f;
  values[70] = 7.0f;
  struct Case {
    int32_t i, window, knownPeak;
    bool peak;
    int64_t looked;
  };
  const Case kCases[] = {
      {0, 50, -1, true, 0},            // bar 0 is its window
      {9, 50, -1, true, 9},            // ties are peaks; the window reaches bar 0
      {40, 30, -1, true, 29},          // the 6 lies just outside the window
      {40, 31, -1, false, 30},         // just inside: two steps of sixteen, the second in part
      {12, 50, -1, false, 2},          // one at a time from the start
      {99, INT32_MAX, -1, false, 32},  // found in the second step of sixteen
      {70, INT32_MAX, -1, true, 70},
      {5, 1, -1, true, 0},
      // A peak found before (bar 60 for a window of 50, after the 6 has
      // left; the 7 for the longest): inside the window the look stops at
      // it, and answers at once when it is greater; outside the window it
      // changes nothing.
      {65, 50, 60, true, 5},
      {75, 50, 60, false, 15},
      {99, INT32_MAX, 70, false, 1},
      {79, 5, 70, true, 4},
      {99, 30, 69, false, 29},
      {140, 50, 120, true, 20},  // two steps, the second in part, after it
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "bar " << c.i << ", window " << c.window << ", known peak " << c.knownPeak);
    int64_t looked = 0;
    EXPECT_EQ(IsWindowPeak(values.data(), c.i, c.window, c.knownPeak, &looked), c.peak);
    EXPECT_EQ(looked, c.looked);
  }
}

}  // namespace
}  // namespace orvik
