#include "engine/working_arrays.h"

#include <stdlib.h>

#include "engine/rolling_window_max.h"

namespace orvik {

size_t WorkingStorageBytes(int32_t barCount, int32_t peakWindow) noexcept {
  if (barCount < 1) return 0;
  const uint64_t bars = static_cast<uint64_t>(barCount);
  const uint64_t slots =
      static_cast<uint64_t>(RollingWindowMaxQueueSlots(barCount, peakWindow));
  const uint64_t bytes = bars * 5u * sizeof(float) + slots * sizeof(int32_t);
  if (bytes > static_cast<uint64_t>(SIZE_MAX)) return SIZE_MAX;
  return static_cast<size_t>(bytes);
}

RunStorage::~RunStorage() { free(block_); }

bool RunStorage::Acquire(int32_t barCount, int32_t peakWindow) noexcept {
  free(block_);
  block_ = nullptr;
  arrays_ = WorkingArrays();
  const size_t bytes = WorkingStorageBytes(barCount, peakWindow);
  if (bytes == 0 || bytes == SIZE_MAX) return false;
  // calloc: the arrays start zero-filled, and fresh pages of a large block
  // come zeroed from the system without a second pass.
  block_ = calloc(bytes, 1);
  if (block_ == nullptr) return false;
  float* next = static_cast<float*>(block_);
  const size_t n = static_cast<size_t>(barCount);
  arrays_.averageVolume = next;
  arrays_.volumeBaseline = next + n;
  arrays_.volumePeak = next + 2 * n;
  arrays_.prevDayHigh = next + 3 * n;
  arrays_.prevDayLow = next + 4 * n;
  arrays_.peakQueue = reinterpret_cast<int32_t*>(next + 5 * n);
  return true;
}

}  // namespace orvik
