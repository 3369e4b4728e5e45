#include "engine/previous_day_range.h"

namespace orvik {

void PreviousDayRange(const BarSeries& series, float* prevHigh,
                      float* prevLow) noexcept {
  const int32_t n = series.barCount;
  if (prevHigh == nullptr || prevLow == nullptr || n < 1) return;
  PreviousDaySteps days(series);
  for (int32_t i = 0; i < n; ++i) {
    days.Next(i);
    prevHigh[i] = days.high();
    prevLow[i] = days.low();
  }
}

}  // namespace orvik
