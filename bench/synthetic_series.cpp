#include "bench/synthetic_series.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "tests/support/split_mix64.h"

namespace orvik::bench {
namespace {

// A uniform draw in (0, 1) from the top 53 bits.
double Uniform(test::SplitMix64& random) {
  return (static_cast<double>(random.Next() >> 11) + 0.5) * 0x1.0p-53;
}

// A standard normal draw by Box-Muller; one draw per call is enough here.
double Gaussian(test::SplitMix64& random) {
  const double u = Uniform(random);
  const double v = Uniform(random);
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

test::Bars Build(Shape shape, int32_t bars) {
  test::Bars s;
  const size_t n = static_cast<size_t>(bars);
  s.Resize(n);
  test::SplitMix64 random(0x0B5E55EDull + static_cast<uint64_t>(bars));
  double price = 100.0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t day = static_cast<int32_t>(i / kBarsPerDay);
    const int32_t minute = 9 * 60 + 15 + static_cast<int32_t>(i % kBarsPerDay);
    s.timeOfDay[i] = static_cast<float>((minute / 60) * 10000 + (minute % 60) * 100);
    s.dayKey[i] = static_cast<float>(100000 + day);
    if (i % kBarsPerDay == 0) price *= std::exp(0.01 * Gaussian(random));  // gap
    const double open = price;
    price *= std::exp(0.001 * Gaussian(random));
    const double close = price;
    const double top = (open > close ? open : close) * (1.0 + 0.0005 * std::fabs(Gaussian(random)));
    const double bottom =
        (open < close ? open : close) * (1.0 - 0.0005 * std::fabs(Gaussian(random)));
    s.open[i] = static_cast<float>(open);
    s.close[i] = static_cast<float>(close);
    s.high[i] = static_cast<float>(top);
    s.low[i] = static_cast<float>(bottom);
    // Lognormal around 10000 shares; one bar in 150 spikes by 5x to 20x.
    double volume = std::round(10000.0 * std::exp(0.6 * Gaussian(random)));
    if (random.Next() % 150 == 0) volume *= 5.0 + 15.0 * Uniform(random);
    s.volume[i] = static_cast<float>(std::round(volume));
  }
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
