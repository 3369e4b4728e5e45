#include "engine/engine.h"

#include "engine/compute_run.h"
#include "engine/simd_path.h"
#include "engine/working_arrays.h"

namespace orvik {

void RunEngine(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
               float* output) noexcept {
  if (series.open == nullptr || series.high == nullptr || series.low == nullptr ||
      series.close == nullptr || series.volume == nullptr || series.timeOfDay == nullptr ||
      series.dayKey == nullptr || series.barCount < 1 || output == nullptr)
    return;
  // A mode outside 0 to 23 writes nothing whatever the run computes.
  if (mode < 0 || mode > kLastMode) return;
  // All of the run's storage, the rolling maximum's slots included, is
  // obtained before anything is filled: when it cannot be had the run
  // writes nothing and the caller's cleared output stays as it is.
  const EngineParameters p = WithWindowsOfOneOrMore(parameters);
  RunStorage storage;
  if (!storage.Acquire(series.barCount, p.peakWindow)) return;
  if (ActiveSimdPath() == SimdPath::kAvx2) {
    path_avx2::ComputeRun(series, p, mode, output, storage.arrays());
  } else {
    path_sse2::ComputeRun(series, p, mode, output, storage.arrays());
  }
}

void ClearValues(float* values, int32_t count) noexcept {
  if (values == nullptr || count < 1) return;
  const size_t n = static_cast<size_t>(count);
  if (ActiveSimdPath() == SimdPath::kAvx2) {
    path_avx2::ClearValuesOnPath(values, n);
  } else {
    path_sse2::ClearValuesOnPath(values, n);
  }
}

}  // namespace orvik
