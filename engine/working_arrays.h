// The storage of one engine run: five per-bar working arrays and the
// candidate queue of the rolling maximum, carved from one zero-filled block.
#ifndef ORVIK_ENGINE_WORKING_ARRAYS_H_
#define ORVIK_ENGINE_WORKING_ARRAYS_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/engine.h"

namespace orvik {

// Views into a run's storage; every array holds barCount values.
struct WorkingArrays {
  float* averageVolume = nullptr;
  float* volumeBaseline = nullptr;
  float* volumePeak = nullptr;
  float* prevDayHigh = nullptr;
  float* prevDayLow = nullptr;
  int32_t* peakQueue = nullptr;  // RollingWindowMaxQueueSlots(barCount, peakWindow)
};

// Bytes of storage a run over barCount bars with this peakWindow needs:
// 20 per bar plus 4 per queue slot. 0 when barCount is below 1, and
// SIZE_MAX when the size does not fit size_t (a 32-bit build).
size_t WorkingStorageBytes(int32_t barCount, int32_t peakWindow) noexcept;

// Owns one run's storage: a single calloc'd block, freed by the destructor.
class RunStorage {
 public:
  RunStorage() = default;
  ~RunStorage();
  RunStorage(const RunStorage&) = delete;
  RunStorage& operator=(const RunStorage&) = delete;

  // Obtains zero-filled storage for barCount bars (at least 1) and returns
  // true. When memory cannot be had: returns false and holds nothing.
  bool Acquire(int32_t barCount, int32_t peakWindow) noexcept;
  const WorkingArrays& arrays() const { return arrays_; }

 private:
  void* block_ = nullptr;
  WorkingArrays arrays_;
};

// The run itself over storage handed in: fills the working arrays
// (averageVolume, volumeBaseline, prevDayHigh and prevDayLow in one pass,
// then volumePeak; each array's values are those of filling them one by
// one), then makes the per-bar pass and writes output[0..barCount-1] for
// mode.
// Arrays that the mode's values cannot depend on are left unfilled: none
// for modes 14 to 23, all but the other previous-day level for modes 12 and
// 13 (whose own level goes straight into the output).
// Without anchorBaseline the baseline is averageVolume itself, read in
// place: volumeBaseline is left unfilled too.
// REQUIRES: the entry checks of RunEngine passed, mode in 0..kLastMode, and
// arrays come from RunStorage::Acquire(series.barCount, peakWindow).
// Allocates nothing. Cost: linear in barCount whatever the windows.
void ComputeRun(const BarSeries& series, const EngineParameters& parameters,
                OutputMode mode, float* output,
                const WorkingArrays& arrays) noexcept;

}  // namespace orvik

#endif  // ORVIK_ENGINE_WORKING_ARRAYS_H_
