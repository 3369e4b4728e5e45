#include "engine/previous_day_range.h"

namespace orvik {

void PreviousDayRange(const BarSeries& series, float* prevHigh, float* prevLow) noexcept {
  const int32_t n = series.barCount;
  if (prevHigh == nullptr || prevLow == nullptr || n < 1) return;
  PreviousDaySteps days(series);
  StepPreviousDays(days, 0, n, prevHigh, prevLow);
}

}  // namespace orvik
