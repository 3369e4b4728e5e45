// The memory floor: one vectorised pass that reads the seven input arrays
// and writes one output, the least any formula call over the bars can cost.
// Every other benchmark is reported as a multiple of it at the same bar
// count.
#include <emmintrin.h>

#include <vector>

#include "bench/bench_common.h"
#include "bench/synthetic_series.h"

namespace orvik::bench {
namespace {

// out[i] = the sum of the bar's seven values, four bars per step with SSE2
// (the x86-64 baseline, so the kernel is vectorised whatever the flags).
void FloorKernel(const BarSeries& s, float* out) {
  const int32_t n = s.barCount;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128 a = _mm_loadu_ps(s.open + i);
    a = _mm_add_ps(a, _mm_loadu_ps(s.high + i));
    a = _mm_add_ps(a, _mm_loadu_ps(s.low + i));
    a = _mm_add_ps(a, _mm_loadu_ps(s.close + i));
    a = _mm_add_ps(a, _mm_loadu_ps(s.volume + i));
    a = _mm_add_ps(a, _mm_loadu_ps(s.timeOfDay + i));
    a = _mm_add_ps(a, _mm_loadu_ps(s.dayKey + i));
    _mm_storeu_ps(out + i, a);
  }
  for (; i < n; ++i)
    out[i] =
        s.open[i] + s.high[i] + s.low[i] + s.close[i] + s.volume[i] + s.timeOfDay[i] + s.dayKey[i];
}

void Floor(benchmark::State& state) {
  const BarSeries s = Series(Shape::kIntraday, Bars(state, 0)).View();
  std::vector<float> out(static_cast<size_t>(s.barCount));
  for (auto _ : state) {
    FloorKernel(s, out.data());
    benchmark::ClobberMemory();
  }
  Finish(state, s.barCount);
}

}  // namespace

void RegisterFloorBenchmarks() { OverBarCounts(benchmark::RegisterBenchmark("floor", Floor)); }

}  // namespace orvik::bench
