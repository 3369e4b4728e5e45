#include "engine/working_arrays.h"

#include <stdlib.h>

#include "engine/rolling_window_max.h"

namespace orvik {

namespace {

int32_t BlockBars(int32_t barCount, int32_t blockBars) {
  const int32_t block = blockBars < 1 ? 1 : blockBars;
  return barCount < block ? barCount : block;
}

}  // namespace

size_t WorkingStorageBytes(int32_t barCount, int32_t peakWindow,
                           int32_t blockBars) noexcept {
  if (barCount < 1) return 0;
  const uint64_t block = static_cast<uint64_t>(BlockBars(barCount, blockBars));
  const uint64_t slots =
      static_cast<uint64_t>(RollingWindowMaxQueueSlots(barCount, peakWindow));
  const uint64_t bytes = (block * 5u + 2u) * sizeof(float) + slots * sizeof(int32_t);
  if (bytes > static_cast<uint64_t>(SIZE_MAX)) return SIZE_MAX;
  return static_cast<size_t>(bytes);
}

RunStorage::~RunStorage() { free(block_); }

bool RunStorage::Acquire(int32_t barCount, int32_t peakWindow,
                         int32_t blockBars) noexcept {
  free(block_);
  block_ = nullptr;
  arrays_ = WorkingArrays();
  const size_t bytes = WorkingStorageBytes(barCount, peakWindow, blockBars);
  if (bytes == 0 || bytes == SIZE_MAX) return false;
  block_ = calloc(bytes, 1);
  if (block_ == nullptr) return false;
  float* next = static_cast<float*>(block_);
  const int32_t block = BlockBars(barCount, blockBars);
  const size_t b = static_cast<size_t>(block);
  arrays_.averageVolume = next + 1;           // element -1 is next[0]
  arrays_.volumeBaseline = next + b + 2;      // element -1 is next[b + 1]
  arrays_.volumePeak = next + 2 * b + 2;
  arrays_.prevDayHigh = next + 3 * b + 2;
  arrays_.prevDayLow = next + 4 * b + 2;
  arrays_.peakQueue = reinterpret_cast<int32_t*>(next + 5 * b + 2);
  arrays_.blockBars = block;
  return true;
}

}  // namespace orvik
