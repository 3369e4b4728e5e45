// The seven bar arrays of one series, owned, in the order the host passes
// them (open, high, low, close, volume, timeOfDay, dayKey), and one bar
// written by field name. Used by the engine's tests, the system tests, the
// host emulator, the benchmarks, the fuzzers and the runner alike.
#ifndef ORVIK_TESTS_SUPPORT_BARS_H_
#define ORVIK_TESTS_SUPPORT_BARS_H_

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <vector>

#include "engine/engine.h"
#include "plugin/host_records.h"

namespace orvik::test {

// One bar. Every field starts at 0 and is set by name, so a bar cannot be
// written with two of its seven floats swapped:
//   Bar().Day(1).Time(91500).Open(100).High(101).Low(99).Close(100.5f).Volume(900)
// A row of seven bare floats does not compile.
struct Bar {
  Bar() {}
  Bar& Open(float v) {
    open = v;
    return *this;
  }
  Bar& High(float v) {
    high = v;
    return *this;
  }
  Bar& Low(float v) {
    low = v;
    return *this;
  }
  Bar& Close(float v) {
    close = v;
    return *this;
  }
  Bar& Volume(float v) {
    volume = v;
    return *this;
  }
  Bar& Time(float hhmmss) {
    timeOfDay = hhmmss;
    return *this;
  }
  Bar& Day(float key) {
    dayKey = key;
    return *this;
  }

  float open = 0.0f, high = 0.0f, low = 0.0f, close = 0.0f, volume = 0.0f;
  float timeOfDay = 0.0f;  // HHMMSS
  float dayKey = 0.0f;
};

// The seven arrays of one series. Every array holds size() values: Resize
// and Add keep them the same length, and code that fills the arrays one by
// one must leave them so.
struct Bars {
  Bars() = default;
  // The bars in this order, index 0 the earliest.
  Bars(std::initializer_list<Bar> bars);

  std::vector<float> open, high, low, close, volume, timeOfDay, dayKey;

  // The number of bars. REQUIRES: all seven arrays of that length.
  int32_t size() const { return static_cast<int32_t>(open.size()); }
  // Sets every array to n values; new values are +0.0.
  void Resize(size_t n);
  // Appends one bar.
  void Add(const Bar& bar);
  // The array at argument position k: 0 open, 1 high, 2 low, 3 close,
  // 4 volume, 5 timeOfDay, 6 dayKey. REQUIRES: k < kArrayCount.
  static constexpr size_t kArrayCount = 7;
  std::vector<float>& Array(size_t k);
  const std::vector<float>& Array(size_t k) const;
  // A BarSeries over the arrays, barCount = size(); valid while the arrays
  // are neither resized nor moved.
  BarSeries View() const;
  // The seven Array records in argument order, then `numbers` as Number
  // records at positions 7 and on. The records point into the arrays.
  std::vector<FormulaValue> Args(const std::vector<float>& numbers = {}) const;
};

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_BARS_H_
