#include "bench/synthetic_series.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace orvik::bench {
namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() {  // in (0, 1)
    return (static_cast<double>(Next() >> 11) + 0.5) * 0x1.0p-53;
  }
  double Gaussian() {  // Box-Muller; one draw per call is enough here
    const double u = Uniform();
    const double v = Uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }

 private:
  uint64_t state_;
};

SyntheticSeries Build(Shape shape, int32_t bars) {
  SyntheticSeries s;
  const size_t n = static_cast<size_t>(bars);
  for (auto* a : {&s.open, &s.high, &s.low, &s.close, &s.volume, &s.timeOfDay,
                  &s.dayKey})
    a->resize(n);
  Random random(0x0B5E55EDull + static_cast<uint64_t>(bars));
  double price = 100.0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t day = static_cast<int32_t>(i / kBarsPerDay);
    const int32_t minute = 9 * 60 + 15 + static_cast<int32_t>(i % kBarsPerDay);
    s.timeOfDay[i] = static_cast<float>((minute / 60) * 10000 + (minute % 60) * 100);
    s.dayKey[i] = static_cast<float>(100000 + day);
    if (i % kBarsPerDay == 0) price *= std::exp(0.01 * random.Gaussian());  // gap
    const double open = price;
    price *= std::exp(0.001 * random.Gaussian());
    const double close = price;
    const double top = (open > close ? open : close) *
                       (1.0 + 0.0005 * std::fabs(random.Gaussian()));
    const double bottom = (open < close ? open : close) *
                          (1.0 - 0.0005 * std::fabs(random.Gaussian()));
    s.open[i] = static_cast<float>(open);
    s.close[i] = static_cast<float>(close);
    s.high[i] = static_cast<float>(top);
    s.low[i] = static_cast<float>(bottom);
    // Lognormal around 10000 shares; one bar in 150 spikes by 5x to 20x.
    double volume = std::round(10000.0 * std::exp(0.6 * random.Gaussian()));
    if (random.Next() % 150 == 0) volume *= 5.0 + 15.0 * random.Uniform();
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
  } else if (shape == Shape::kFractionalVolume) {
    // Not whole numbers: the window sums are then one addition after
    // another throughout, never four bars at a time.
    for (size_t i = 0; i < n; ++i) s.volume[i] += 0.25f;
  }
  return s;
}

}  // namespace

BarSeries SyntheticSeries::View() const {
  BarSeries b;
  b.open = open.data();
  b.high = high.data();
  b.low = low.data();
  b.close = close.data();
  b.volume = volume.data();
  b.timeOfDay = timeOfDay.data();
  b.dayKey = dayKey.data();
  b.barCount = size();
  return b;
}

const SyntheticSeries& Series(Shape shape, int32_t bars) {
  static std::map<std::pair<int, int32_t>, std::unique_ptr<SyntheticSeries>> cache;
  auto& slot = cache[{static_cast<int>(shape), bars}];
  if (!slot) slot = std::make_unique<SyntheticSeries>(Build(shape, bars));
  return *slot;
}

}  // namespace orvik::bench
