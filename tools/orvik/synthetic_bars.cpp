/*
 * Puts dates on the benchmarks' synthetic price series: the generator's arrays go bar by bar into
 * a BarFile, with a weekday date that moves on after every kBarsPerSyntheticDay bars.
 */
#include "tools/orvik/synthetic_bars.h"

#include "tests/support/synthetic_intraday.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

int32_t NextWeekday(int32_t date) {
  while (Weekday(date) >= 5) date = NextDate(date);
  return date;
}

}  // namespace

BarFile SyntheticBars(size_t count, uint32_t seed) {
  BarFile file;
  if (count == 0) return file;
  // The benchmarks' series, with a weekday calendar from 2020-01-01 for its
  // sessions.
  const int32_t n =
      count > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
  const host::Bars s = test::SyntheticIntraday(n, seed);
  file.Reserve(static_cast<size_t>(n));
  int32_t date = NextWeekday(20200101);
  for (int32_t i = 0; i < n; ++i) {
    // Bar 0 also satisfies the modulo, so i > 0 keeps the first day; Friday 2020-01-03 is followed
    // by Monday 2020-01-06.
    if (i > 0 && i % kBarsPerSyntheticDay == 0) date = NextWeekday(NextDate(date));
    file.Add(date, static_cast<int32_t>(s.timeOfDay[i]), s.open[i], s.high[i], s.low[i], s.close[i],
             s.volume[i]);
  }
  return file;
}

}  // namespace orvik::cli
