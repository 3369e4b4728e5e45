#include "engine/previous_day_range.h"

#include "engine/bar_math.h"

namespace orvik {

void PreviousDayRange(const BarSeries& series, float* prevHigh,
                      float* prevLow) noexcept {
  const int32_t n = series.barCount;
  if (prevHigh == nullptr || prevLow == nullptr || n < 1) return;
  const float* high = series.high;
  const float* low = series.low;
  // The carried range is known when a day begins, so each bar is written as
  // it is scanned: one pass instead of a scan and a fill per day.
  float carriedHigh = NoPreviousDay;
  float carriedLow = NoPreviousDay;
  float dayHigh = high[0];
  float dayLow = low[0];
  int32_t dayKey = RoundHalfAway(series.dayKey[0]);
  prevHigh[0] = carriedHigh;
  prevLow[0] = carriedLow;
  for (int32_t i = 1; i < n; ++i) {
    const int32_t key = RoundHalfAway(series.dayKey[i]);
    if (key != dayKey) {
      carriedHigh = dayHigh;
      carriedLow = dayLow;
      dayHigh = high[i];
      dayLow = low[i];
      dayKey = key;
    } else {
      if (high[i] > dayHigh) dayHigh = high[i];
      if (low[i] < dayLow) dayLow = low[i];
    }
    prevHigh[i] = carriedHigh;
    prevLow[i] = carriedLow;
  }
}

}  // namespace orvik
