// The body of an engine run over storage handed in: the stages and the
// per-bar pass, one block of bars at a time.
#ifndef ORVIK_ENGINE_COMPUTE_RUN_H_
#define ORVIK_ENGINE_COMPUTE_RUN_H_

#include <stddef.h>

#include "engine/engine.h"
#include "engine/simd_path.h"
#include "engine/working_arrays.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

// Writes output[0..barCount-1] for mode. The bars go through in blocks of
// arrays.blockBars: for each block the working arrays receive averageVolume
// with prevDayHigh and prevDayLow (one pass), then volumeBaseline, then
// volumePeak, and the per-bar pass writes the block's outputs. Until a NaN
// volume comes, the pass folds a three-bar window's peak itself; over other
// windows it takes the orange tier from each bar's own volume, and each
// bar that came out orange is then checked against the volumes of its
// window. The values are the same; volumePeak is filled only after a NaN
// volume or once the checks have cost two values a bar. Each stage
// carries its state from one block to the next (the mean's sum and count,
// the day's and the previous day's range, the anchor, the rolling
// maximum's blocks or queue, bar i - 1's values for the look-back), so each
// value is the one the stage would give filling a barCount-long array.
// Arrays that the mode's values cannot depend on are left unfilled: none
// are used for modes 14 to 23 (the bar's own high and low) and 12 and 13
// (the previous-day levels go straight into the output), and the
// previous-day levels are not formed for the modes that
// ModeReadsPreviousDay leaves out. Without
// anchorBaseline the baseline is averageVolume itself, read in place.
// REQUIRES: the entry checks of RunEngine passed, mode in 0..kLastMode,
// volumePeriod and peakWindow at least 1 (WithWindowsOfOneOrMore), and
// arrays come from RunStorage::Acquire(series.barCount, peakWindow, any
// block size). Allocates nothing. Cost: linear in barCount whatever the
// windows.
void ComputeRun(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
                float* output, const WorkingArrays& arrays) noexcept;

// simd::StoreZeros of this build, out of line, for ClearValues.
void ClearValuesOnPath(float* values, size_t n) noexcept;

}  // namespace ORVIK_SIMD_PATH

// ComputeRun and ClearValuesOnPath of each build (simd_path.h), for the
// entries' choice.
namespace path_sse2 {
void ComputeRun(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
                float* output, const WorkingArrays& arrays) noexcept;
void ClearValuesOnPath(float* values, size_t n) noexcept;
}  // namespace path_sse2
namespace path_avx2 {
void ComputeRun(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
                float* output, const WorkingArrays& arrays) noexcept;
void ClearValuesOnPath(float* values, size_t n) noexcept;
}  // namespace path_avx2
}  // namespace orvik

#endif  // ORVIK_ENGINE_COMPUTE_RUN_H_
