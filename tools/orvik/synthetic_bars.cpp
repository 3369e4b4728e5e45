#include "tools/orvik/synthetic_bars.h"

#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

// A small linear congruential generator: the same numbers everywhere.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // 0 <= value < n
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

int32_t NextWeekday(int32_t date) {
  while (Weekday(date) >= 5) date = NextDate(date);
  return date;
}

}  // namespace

BarFile SyntheticBars(size_t count, uint32_t seed) {
  BarFile file;
  Random random(seed);
  int32_t date = NextWeekday(20200101);
  int32_t minute = 0;                              // minutes since 09:15
  int32_t priceTicks = 2000 + random.Below(2000);  // price in 0.05 steps
  for (size_t i = 0; i < count; ++i) {
    if (minute == kBarsPerSyntheticDay) {
      minute = 0;
      date = NextWeekday(NextDate(date));
      priceTicks += random.Below(41) - 20;  // the overnight gap
    }
    const int32_t clock = 9 * 60 + 15 + minute;
    const int32_t time = clock / 60 * 10000 + clock % 60 * 100;
    const int32_t open = priceTicks;
    const int32_t close = open + random.Below(9) - 4;
    const int32_t high = (open > close ? open : close) + random.Below(3);
    int32_t low = (open < close ? open : close) - random.Below(3);
    if (low < 1) low = 1;
    priceTicks = close < 20 ? 20 : close;
    int32_t volume = 500 + random.Below(1500);
    const int32_t burst = random.Below(1000);
    if (burst < 4) {
      volume *= 12;  // a yellow-sized burst
    } else if (burst < 12) {
      volume *= 6;  // blue or orange
    }
    if (minute < 5 && random.Below(20) == 0) volume *= 10;  // an opening burst
    file.Add(date, time, static_cast<float>(open) * 0.05f, static_cast<float>(high) * 0.05f,
             static_cast<float>(low) * 0.05f, static_cast<float>(close) * 0.05f,
             static_cast<float>(volume));
    ++minute;
  }
  return file;
}

}  // namespace orvik::cli
