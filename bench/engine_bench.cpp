// The engine per stage, the computation over storage handed in, obtaining
// that storage, and the whole run, per mode group and over window lengths.
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/synthetic_series.h"
#include "engine/classification.h"
#include "engine/compute_run.h"
#include "engine/engine.h"
#include "engine/previous_day_range.h"
#include "engine/simd_path.h"
#include "engine/rolling_mean.h"
#include "engine/rolling_window_max.h"
#include "engine/volume_baseline.h"
#include "engine/working_arrays.h"
#include "tests/support/whole_series.h"

namespace orvik::bench {
namespace {

// The mode groups a whole run is measured for: the parameters and mode of
// RunCoreEngine, GetScanSignalArray, GetPreviousDayHigh and
// GetQuantityArray.
struct Group {
  const char* name;
  OutputMode mode;
  bool scanner;
};
constexpr Group kGroups[] = {
    {"tiers", kTierCode, false},
    {"signals", kScanSignal, true},
    {"prevday", kPrevDayHigh, false},
    {"levels", kQuantity, false},
};

EngineParameters Parameters(bool scanner) {
  EngineParameters p;
  if (scanner) {
    p.openingOnly = 1;
    p.anchorBaseline = 1;
  }
  return p;
}

// A series, whole-series working arrays for the stages (already filled,
// so that page faults stay out of the timing), a run's storage for it, and
// an output array.
struct Prepared {
  Prepared(Shape shape, int32_t bars, int32_t peakWindow)
      : series(Series(shape, bars).View()),
        holder(test::WholeSeriesArrays::Computed(series, WithWindow(peakWindow))),
        whole(holder.View()),
        output(static_cast<size_t>(bars)) {
    if (!storage.Acquire(bars, peakWindow)) abort();
  }
  static EngineParameters WithWindow(int32_t peakWindow) {
    EngineParameters p;
    p.peakWindow = peakWindow;
    return p;
  }
  const WorkingArrays& arrays() const { return whole; }
  BarSeries series;
  test::WholeSeriesArrays holder;
  WorkingArrays whole;
  RunStorage storage;
  std::vector<float> output;
};

void Mean(benchmark::State& state) {
  Prepared p(Shape::kIntraday, Bars(state, 1), 3);
  const int32_t period = Bars(state, 0);
  for (auto _ : state) {
    RollingMeanVolume(p.series.volume, p.series.barCount, period, p.arrays().averageVolume);
    benchmark::ClobberMemory();
  }
  Finish(state, p.series.barCount);
}

void Baseline(benchmark::State& state, bool anchored) {
  Prepared p(Shape::kIntraday, Bars(state, 0), 3);
  for (auto _ : state) {
    FillVolumeBaseline(p.series, anchored, p.arrays().averageVolume, p.arrays().volumeBaseline);
    benchmark::ClobberMemory();
  }
  Finish(state, p.series.barCount);
}

void RollingMax(benchmark::State& state, Shape shape) {
  const int32_t window = Bars(state, 0);
  Prepared p(shape, Bars(state, 1), window);
  for (auto _ : state) {
    RollingWindowMax(p.series.volume, p.series.barCount, window, p.arrays().volumePeak,
                     p.arrays().peakQueue);
    benchmark::ClobberMemory();
  }
  Finish(state, p.series.barCount);
}

void PrevDay(benchmark::State& state) {
  Prepared p(Shape::kIntraday, Bars(state, 0), 3);
  for (auto _ : state) {
    PreviousDayRange(p.series, p.arrays().prevDayHigh, p.arrays().prevDayLow);
    benchmark::ClobberMemory();
  }
  Finish(state, p.series.barCount);
}

// The per-bar pass alone, over working arrays filled beforehand.
void Pass(benchmark::State& state, Group group) {
  Prepared p(Shape::kIntraday, Bars(state, 0), 3);
  const EngineParameters parameters = Parameters(group.scanner);
  for (auto _ : state) {
    WriteClassifiedOutputs(p.series, parameters, p.arrays(), group.mode, p.output.data());
    benchmark::ClobberMemory();
  }
  Finish(state, p.series.barCount);
}

// The computation of one call over storage handed in, on one path.
// The bar count is the benchmark's last argument, at barsIndex.
void Compute(benchmark::State& state, SimdPath path, int barsIndex, Shape shape,
             EngineParameters parameters, OutputMode mode) {
  const int32_t bars = Bars(state, barsIndex);
  Prepared p(shape, bars, parameters.peakWindow);
  const auto computeRun = path == SimdPath::kAvx2 ? path_avx2::ComputeRun : path_sse2::ComputeRun;
  for (auto _ : state) {
    computeRun(p.series, parameters, mode, p.output.data(), p.storage.arrays());
    benchmark::ClobberMemory();
  }
  Finish(state, bars);
}

void ComputeGroup(benchmark::State& state, SimdPath path, Group group) {
  Compute(state, path, 0, Shape::kIntraday, Parameters(group.scanner), group.mode);
}

void ComputeMode(benchmark::State& state, SimdPath path) {
  const OutputMode mode = static_cast<OutputMode>(state.range(0));
  // The scanner variant's modes run with its flags, the others as charts.
  const bool scanner = mode == kScanSignal || mode == kScanBuy || mode == kScanSell;
  Compute(state, path, 1, Shape::kIntraday, Parameters(scanner), mode);
}

void ComputePeriod(benchmark::State& state, SimdPath path) {
  EngineParameters p;
  p.volumePeriod = Bars(state, 0);
  Compute(state, path, 1, Shape::kIntraday, p, kTierCode);
}

void ComputeWindow(benchmark::State& state, SimdPath path, Shape shape) {
  EngineParameters p;
  p.peakWindow = Bars(state, 0);
  Compute(state, path, 1, shape, p, kTierCode);
}

// Mode 0 with defaults over storage of blocks of another size, to choose
// the block size by.
void ComputeBlock(benchmark::State& state) {  // on the SSE2 path
  const int32_t bars = Bars(state, 1);
  const BarSeries series = Series(Shape::kIntraday, bars).View();
  RunStorage storage;
  if (!storage.Acquire(bars, 3, Bars(state, 0))) abort();
  std::vector<float> output(static_cast<size_t>(bars));
  const EngineParameters parameters;
  for (auto _ : state) {
    path_sse2::ComputeRun(series, parameters, kTierCode, output.data(), storage.arrays());
    benchmark::ClobberMemory();
  }
  Finish(state, bars);
}

// Obtaining and releasing a run's storage; with `touch`, also writing one
// value per page, which is what the run's first pass pays for fresh pages.
void Storage(benchmark::State& state, bool touch) {
  const int32_t bars = Bars(state, 0);
  for (auto _ : state) {
    RunStorage storage;
    if (!storage.Acquire(bars, 3)) abort();
    float* block = storage.arrays().averageVolume;
    if (touch) {
      const size_t floats = static_cast<size_t>(storage.arrays().blockBars) * 5;
      for (size_t i = 0; i < floats; i += 1024) block[i] = 1.0f;
    }
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
  }
  Finish(state, bars);
}

// The whole run: entry checks, storage, computation, release, on one path.
void Run(benchmark::State& state, SimdPath path, Group group) {
  const BarSeries series = Series(Shape::kIntraday, Bars(state, 0)).View();
  std::vector<float> output(static_cast<size_t>(series.barCount));
  const EngineParameters parameters = Parameters(group.scanner);
  ForceSse2PathForTesting(path == SimdPath::kSse2);
  for (auto _ : state) {
    RunEngine(series, parameters, group.mode, output.data());
    benchmark::ClobberMemory();
  }
  ForceSse2PathForTesting(false);
  Finish(state, series.barCount);
}

// Registers fn as name/bars:N at every bar count.
template <typename Fn>
void AtEveryCount(const char* name, Fn fn) {
  OverBarCounts(benchmark::RegisterBenchmark(name, fn));
}

std::string Named(const char* a, const char* b) { return std::string(a) + "/" + b; }

// The computation and the whole run on one SIMD path: the AVX2 path's
// names as they are, the SSE2 path's under sse2/.
void RegisterPathBenchmarks(SimdPath path) {
  namespace bm = benchmark;
  const std::string prefix = path == SimdPath::kSse2 ? "sse2/" : "";
  // The computation over storage handed in, per mode group and size.
  for (const Group& g : kGroups)
    AtEveryCount((prefix + Named("compute", g.name)).c_str(),
                 [g, path](bm::State& s) { ComputeGroup(s, path, g); });
  // Every mode, to find the slowest one.
  auto* modes = bm::RegisterBenchmark((prefix + "compute/mode").c_str(), ComputeMode, path);
  for (int64_t n : {int64_t{10000}, int64_t{1000000}})
    for (int64_t m = 0; m <= kLastMode; ++m) modes->Args({m, n});
  modes->ArgNames({"mode", "bars"});
  // Flat cost: mode 0 over volumePeriod, peakWindow and a falling volume.
  auto* period = bm::RegisterBenchmark((prefix + "compute/period").c_str(), ComputePeriod, path);
  auto* window = bm::RegisterBenchmark((prefix + "compute/window").c_str(), ComputeWindow, path,
                                       Shape::kIntraday);
  auto* falling = bm::RegisterBenchmark((prefix + "compute/descending").c_str(), ComputeWindow,
                                        path, Shape::kDescending);
  auto* nanVolume = bm::RegisterBenchmark((prefix + "compute/nan-volume").c_str(), ComputeWindow,
                                          path, Shape::kNanVolume);
  auto* fractionalVolume = bm::RegisterBenchmark((prefix + "compute/fractional-volume").c_str(),
                                                 ComputeWindow, path, Shape::kFractionalVolume);
  // Spikes that are all their window's peak, each equal to the one before:
  // every orange check looks back over the bars to the spike before it, or
  // over its whole window when that is shorter.
  auto* spikes = bm::RegisterBenchmark((prefix + "compute/equal-spikes").c_str(), ComputeWindow,
                                       path, Shape::kEqualSpikes);
  for (int64_t n : {int64_t{10000}, int64_t{1000000}}) {
    for (int64_t w : kWindows) {
      period->Args({w, n});
      window->Args({w, n});
      falling->Args({w, n});
      spikes->Args({w, n});
    }
    nanVolume->Args({3, n});
    fractionalVolume->Args({3, n});
  }
  period->ArgNames({"period", "bars"});
  window->ArgNames({"window", "bars"});
  falling->ArgNames({"window", "bars"});
  nanVolume->ArgNames({"window", "bars"});
  fractionalVolume->ArgNames({"window", "bars"});
  spikes->ArgNames({"window", "bars"});

  for (const Group& g : kGroups)
    AtEveryCount((prefix + Named("run", g.name)).c_str(),
                 [g, path](bm::State& s) { Run(s, path, g); });
}

// The paths this processor can run, the one a run chooses first.
std::vector<SimdPath> Paths() {
  if (ProcessorHasAvx2()) return {SimdPath::kAvx2, SimdPath::kSse2};
  return {SimdPath::kSse2};
}

}  // namespace

void RegisterEngineBenchmarks() {
  namespace bm = benchmark;
  // Stages, at the default windows.
  auto* mean = bm::RegisterBenchmark("stage/mean", Mean);
  for (int64_t n : kBarCounts) mean->Args({50, n});
  mean->ArgNames({"period", "bars"});
  AtEveryCount("stage/baseline", [](bm::State& s) { Baseline(s, false); });
  AtEveryCount("stage/anchored", [](bm::State& s) { Baseline(s, true); });
  auto* peak = bm::RegisterBenchmark("stage/rollmax", RollingMax, Shape::kIntraday);
  for (int64_t n : kBarCounts) peak->Args({3, n});
  peak->ArgNames({"window", "bars"});
  AtEveryCount("stage/prevday", PrevDay);
  for (const Group& g : kGroups) {
    if (g.mode >= kZero) continue;  // the price levels have no per-bar pass of their own
    AtEveryCount(Named("stage/pass", g.name).c_str(), [g](bm::State& s) { Pass(s, g); });
  }

  // Stages over window lengths, at one million bars.
  auto* meanSweep = bm::RegisterBenchmark("stage/mean", Mean);
  auto* peakSweep = bm::RegisterBenchmark("stage/rollmax", RollingMax, Shape::kIntraday);
  auto* peakDown =
      bm::RegisterBenchmark("stage/rollmax-descending", RollingMax, Shape::kDescending);
  for (int64_t w : kWindows) {
    meanSweep->Args({w, 1000000});
    peakSweep->Args({w, 1000000});
    peakDown->Args({w, 1000000});
  }
  meanSweep->ArgNames({"period", "bars"});
  peakSweep->ArgNames({"window", "bars"});
  peakDown->ArgNames({"window", "bars"});

  // Block sizes (compute/block runs with --all or a filter).
  auto* blocks = bm::RegisterBenchmark("block/tiers", ComputeBlock);
  for (int64_t n : {int64_t{10000}, int64_t{1000000}})
    for (int64_t b : {512, 1024, 2048, 4096, 8192, 16384, 65536}) blocks->Args({b, n});
  blocks->ArgNames({"block", "bars"});

  // Obtaining the storage, and the whole run.
  AtEveryCount("storage/acquire", [](bm::State& s) { Storage(s, false); });
  AtEveryCount("storage/acquire-touch", [](bm::State& s) { Storage(s, true); });
  for (const SimdPath path : Paths()) RegisterPathBenchmarks(path);
}

}  // namespace orvik::bench
