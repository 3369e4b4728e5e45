// The storage of one engine run: the five working arrays, one block of bars
// long each, and the slots of the rolling maximum, carved from one
// zero-filled allocation.
#ifndef ORVIK_ENGINE_WORKING_ARRAYS_H_
#define ORVIK_ENGINE_WORKING_ARRAYS_H_

#include <stddef.h>
#include <stdint.h>

namespace orvik {

// Bars per block of a run: the working arrays hold one block, reused from
// block to block, so that they stay in the first- and second-level caches.
constexpr int32_t kRunBlockBars = 2048;

// Views into a run's storage. Each array holds blockBars values, element k
// belonging to bar begin + k of the block being worked on. averageVolume
// and volumeBaseline also have element -1, which holds the last value of
// the block before (the look-backs of the baseline and the classification).
struct WorkingArrays {
  float* averageVolume = nullptr;
  float* volumeBaseline = nullptr;
  float* volumePeak = nullptr;
  float* prevDayHigh = nullptr;
  float* prevDayLow = nullptr;
  int32_t* peakQueue = nullptr;  // RollingWindowMaxQueueSlots(barCount, peakWindow)
  int32_t blockBars = 0;         // min(barCount, the block size asked for)
};

// Bytes of storage a run over barCount bars with this peakWindow needs, in
// blocks of blockBars (1 when below 1): 4 * (5 * min(barCount, blockBars))
// for the arrays, 384 for their spacing, 4 per slot of the rolling
// maximum, min(W, barCount) slots, and 60 to start the arrays on a 64-byte
// boundary. With the default blocks and window that is at most 41,416
// bytes whatever barCount. 0 when barCount is below 1, and SIZE_MAX when
// the size does not fit size_t (a 32-bit build).
size_t WorkingStorageBytes(int32_t barCount, int32_t peakWindow,
                           int32_t blockBars = kRunBlockBars) noexcept;

// Owns one run's storage: a single zero-filled block, freed by the
// destructor.
class RunStorage {
 public:
  RunStorage() = default;
  ~RunStorage();
  RunStorage(const RunStorage&) = delete;
  RunStorage& operator=(const RunStorage&) = delete;

  // Obtains zero-filled storage for a run over barCount bars (at least 1)
  // and returns true: one block of WorkingStorageBytes, the first array on
  // a 64-byte boundary whatever the heap's alignment. When memory cannot be
  // had: returns false and holds nothing.
  bool Acquire(int32_t barCount, int32_t peakWindow, int32_t blockBars = kRunBlockBars) noexcept;
  const WorkingArrays& arrays() const { return arrays_; }

 private:
  void* block_ = nullptr;
  WorkingArrays arrays_;
};

}  // namespace orvik

#endif  // ORVIK_ENGINE_WORKING_ARRAYS_H_
