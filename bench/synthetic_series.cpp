#include "bench/synthetic_series.h"

#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "tests/support/synthetic_intraday.h"

namespace orvik::bench {
namespace {

test::Bars Build(Shape shape, int32_t bars) {
  test::Bars s = test::SyntheticIntraday(bars, 0x0B5E55EDull + static_cast<uint64_t>(bars));
  const size_t n = static_cast<size_t>(bars);
  // A few bars without prices or time. Their volume stays a number: a NaN
  // volume turns every later mean NaN (the window sum is carried), which
  // the kNanVolume shape measures on its own.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int k = 1; k <= 3; ++k) {
    const size_t i = n * static_cast<size_t>(k) / 4;
    if (i >= n) continue;
    s.open[i] = s.high[i] = s.low[i] = s.close[i] = s.timeOfDay[i] = nan;
  }
  if (shape == Shape::kDescending) {
    for (size_t i = 0; i < n; ++i) s.volume[i] = static_cast<float>(n - i);
  } else if (shape == Shape::kNanVolume) {
    s.volume[n / 10] = nan;
  } else if (shape == Shape::kEqualSpikes) {
    // 4.5 times a baseline near 10000: over the orange factor, under the
    // blue and yellow ones.
    for (size_t i = 0; i < n; ++i) s.volume[i] = i % 60 == 59 ? 45000.0f : 10000.0f;
  } else if (shape == Shape::kFractionalVolume) {
    // Not whole numbers: the window sums are then one addition after
    // another throughout, never four bars at a time.
    for (size_t i = 0; i < n; ++i) s.volume[i] += 0.25f;
  }
  return s;
}

}  // namespace

const test::Bars& Series(Shape shape, int32_t bars) {
  static std::map<std::pair<int, int32_t>, std::unique_ptr<test::Bars>> cache;
  auto& slot = cache[{static_cast<int>(shape), bars}];
  if (!slot) slot = std::make_unique<test::Bars>(Build(shape, bars));
  return *slot;
}

}  // namespace orvik::bench
