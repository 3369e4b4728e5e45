/*
 * Keeps a bar series as seven parallel vectors and lends it out as raw pointers, in a BarSeries or
 * in argument records. Resize, Array and Args share one table of member pointers, while Add and
 * View name each field, so a new array must be entered in all three places.
 */
#include "tests/support/bars.h"

#include <assert.h>

namespace orvik::test {

Bars::Bars(std::initializer_list<Bar> bars) {
  for (const Bar& b : bars) Add(b);
}

namespace {

// The arrays in argument order.
constexpr std::vector<float> Bars::*kArrays[Bars::kArrayCount] = {
    &Bars::open,   &Bars::high,      &Bars::low,   &Bars::close,
    &Bars::volume, &Bars::timeOfDay, &Bars::dayKey};

}  // namespace

void Bars::Resize(size_t n) {
  for (auto array : kArrays) (this->*array).resize(n);
}

std::vector<float>& Bars::Array(size_t k) {
  assert(k < kArrayCount);
  return this->*kArrays[k];
}

const std::vector<float>& Bars::Array(size_t k) const {
  assert(k < kArrayCount);
  return this->*kArrays[k];
}

void Bars::Add(const Bar& bar) {
  open.push_back(bar.open);
  high.push_back(bar.high);
  low.push_back(bar.low);
  close.push_back(bar.close);
  volume.push_back(bar.volume);
  timeOfDay.push_back(bar.timeOfDay);
  dayKey.push_back(bar.dayKey);
}

BarSeries Bars::View() const {
  const size_t n = open.size();
  // The count comes from open alone, so a shorter array would be read past its end. With NDEBUG
  // the check vanishes and n would otherwise be unused.
  assert(high.size() == n && low.size() == n && close.size() == n && volume.size() == n &&
         timeOfDay.size() == n && dayKey.size() == n);
  (void)n;
  BarSeries s;
  s.open = open.data();
  s.high = high.data();
  s.low = low.data();
  s.close = close.data();
  s.volume = volume.data();
  s.timeOfDay = timeOfDay.data();
  s.dayKey = dayKey.data();
  s.barCount = size();
  return s;
}

std::vector<FormulaValue> Bars::Args(const std::vector<float>& numbers) const {
  std::vector<FormulaValue> args;
  for (auto array : kArrays) {
    FormulaValue a{};
    a.kind = kValueArray;
    // Drops const without copying, so a write through the record would change this series.
    a.array = const_cast<float*>((this->*array).data());
    args.push_back(a);
  }
  // Numbers follow the seven arrays: numbers[5] becomes args[12].
  for (float number : numbers) {
    FormulaValue a{};
    a.kind = kValueNumber;
    a.number = number;
    args.push_back(a);
  }
  return args;
}

}  // namespace orvik::test
