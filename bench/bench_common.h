// What the benchmark files share: the bar counts, the common finish of every
// benchmark (bars per second and the bar count the reporter divides by),
// and the registration helpers.
#ifndef ORVIK_BENCH_BENCH_COMMON_H_
#define ORVIK_BENCH_BENCH_COMMON_H_

#include <stdint.h>

#include <benchmark/benchmark.h>

namespace orvik::bench {

// Bar counts of every size sweep: in L2, in L3, and two out of cache.
constexpr int64_t kBarCounts[] = {10000, 100000, 1000000, 10000000};

// Window lengths of the flat-cost sweeps, from one bar to INT32_MAX, with
// both sides of the rolling maximum's change from folds to blocks (12, 13).
constexpr int64_t kWindows[] = {1, 2, 3, 12, 13, 50, 1000, 1000000, 2147483647};

// Records bars per second and the "bars" counter that the reporter turns
// into ns per bar and a multiple of the memory floor (and then drops).
inline void Finish(benchmark::State& state, int64_t bars) {
  state.SetItemsProcessed(state.iterations() * bars);
  state.counters["bars"] = static_cast<double>(bars);
}

inline int32_t Bars(const benchmark::State& state, int index) {
  return static_cast<int32_t>(state.range(index));
}

// Registers fn as `name` over every bar count.
benchmark::internal::Benchmark* OverBarCounts(benchmark::internal::Benchmark* b);

// Called from main in this order, so that the floor runs first.
void RegisterFloorBenchmarks();
void RegisterEngineBenchmarks();
void RegisterCallBenchmarks();

}  // namespace orvik::bench

#endif  // ORVIK_BENCH_BENCH_COMMON_H_
