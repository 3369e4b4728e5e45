#include "tests/support/synthetic_intraday.h"

#include "tests/support/split_mix64.h"

namespace orvik::test {
namespace {

// A uniform draw in (0, 1) from the top 53 bits.
double Uniform(SplitMix64& random) {
  return (static_cast<double>(random.Next() >> 11) + 0.5) * 0x1.0p-53;
}

// About a standard normal draw: the sum of twelve uniform draws less six.
double Normal(SplitMix64& random) {
  double sum = -6.0;
  for (int k = 0; k < 12; ++k) sum += Uniform(random);
  return sum;
}

// e^x for |x| up to about 8: the Taylor series of e^(x/16) to its 12th
// term, squared four times. Plain double operations in a fixed order, so
// every build gives the same bits (a C library's exp need not).
double Exp(double x) {
  const double r = x / 16.0;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k <= 12; ++k) {
    term = term * r / static_cast<double>(k);
    sum += term;
  }
  for (int k = 0; k < 4; ++k) sum *= sum;
  return sum;
}

double Round(double x) { return static_cast<double>(static_cast<int64_t>(x + 0.5)); }  // x >= 0

}  // namespace

Bars SyntheticIntraday(int32_t count, uint64_t seed) {
  Bars s;
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  s.Resize(n);
  SplitMix64 random(seed);
  double price = 100.0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t session = static_cast<int32_t>(i / kSyntheticBarsPerDay);
    const int32_t minute = 9 * 60 + 15 + static_cast<int32_t>(i % kSyntheticBarsPerDay);
    s.timeOfDay[i] = static_cast<float>((minute / 60) * 10000 + (minute % 60) * 100);
    s.dayKey[i] = static_cast<float>(session + 1);
    if (i % kSyntheticBarsPerDay == 0) price *= Exp(0.01 * Normal(random));  // the gap
    const double open = price;
    price *= Exp(0.001 * Normal(random));
    const double close = price;
    const double wick = 0.0005 * Uniform(random);
    const double top = (open > close ? open : close) * (1.0 + wick);
    const double bottom = (open < close ? open : close) * (1.0 - 0.0005 * Uniform(random));
    s.open[i] = static_cast<float>(open);
    s.close[i] = static_cast<float>(close);
    s.high[i] = static_cast<float>(top);
    s.low[i] = static_cast<float>(bottom);
    double volume = Round(10000.0 * Exp(0.6 * Normal(random)));
    if (random.Next() % 150 == 0) volume = Round(volume * (5.0 + 15.0 * Uniform(random)));
    s.volume[i] = static_cast<float>(volume);
  }
  return s;
}

}  // namespace orvik::test
