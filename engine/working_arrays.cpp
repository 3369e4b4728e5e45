#include "engine/working_arrays.h"

#include <stdlib.h>

#include "engine/rolling_window_max.h"

namespace orvik {

namespace {

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kLine = 64;

// The five arrays stand one block and one cache line apart (element -1 of
// the first two included), so that no two of them begin at the same offset
// within a 4 KB page, and the whole set moves within a page of slack to
// where the host's arrays are not: a load from one array issued shortly
// after a store to another whose address is 4 KB apart in its low 12 bits
// waits as if the two overlapped, which can triple the cost of a pass.
constexpr size_t kGap[5] = {16, 32, 48, 64, 80};  // floats before each array
constexpr uint64_t kSlackFloats = (kPage + kLine) / sizeof(float) + 96;

int32_t BlockBars(int32_t barCount, int32_t blockBars) {
  const int32_t block = blockBars < 1 ? 1 : blockBars;
  return barCount < block ? barCount : block;
}

// The distance from a to b within a page, around its end.
uintptr_t PageDistance(uintptr_t a, uintptr_t b) {
  const uintptr_t d = (a - b) & (kPage - 1);
  return d < kPage - d ? d : kPage - d;
}

// The shift, a whole number of cache lines below a page, that keeps the
// arrays' page offsets (base + shift + gap) farthest from the page offsets
// of the host's arrays. Blocks are multiples of a page apart only when
// blockBars is a multiple of 1024; otherwise any shift does as well.
size_t ChooseShift(uintptr_t base, const void* const* avoid, int avoidCount) {
  size_t best = 0;
  uintptr_t bestDistance = 0;
  for (uintptr_t shift = 0; shift < kPage; shift += kLine) {
    uintptr_t nearest = kPage;
    for (size_t g : kGap) {
      const uintptr_t offset = base + shift + g * sizeof(float);
      for (int h = 0; h < avoidCount; ++h) {
        const uintptr_t d = PageDistance(offset, reinterpret_cast<uintptr_t>(avoid[h]));
        if (d < nearest) nearest = d;
      }
    }
    if (nearest > bestDistance) {
      bestDistance = nearest;
      best = shift;
    }
  }
  return best;
}

}  // namespace

size_t WorkingStorageBytes(int32_t barCount, int32_t peakWindow,
                           int32_t blockBars) noexcept {
  if (barCount < 1) return 0;
  const uint64_t block = static_cast<uint64_t>(BlockBars(barCount, blockBars));
  const uint64_t slots =
      static_cast<uint64_t>(RollingWindowMaxQueueSlots(barCount, peakWindow));
  const uint64_t bytes =
      (block * 5u + kSlackFloats) * sizeof(float) + slots * sizeof(int32_t);
  if (bytes > static_cast<uint64_t>(SIZE_MAX)) return SIZE_MAX;
  return static_cast<size_t>(bytes);
}

RunStorage::~RunStorage() { free(block_); }

bool RunStorage::Acquire(int32_t barCount, int32_t peakWindow,
                         int32_t blockBars, const void* const* avoid,
                         int avoidCount) noexcept {
  free(block_);
  block_ = nullptr;
  arrays_ = WorkingArrays();
  const size_t bytes = WorkingStorageBytes(barCount, peakWindow, blockBars);
  if (bytes == 0 || bytes == SIZE_MAX) return false;
  block_ = calloc(bytes, 1);
  if (block_ == nullptr) return false;
  const uintptr_t base = reinterpret_cast<uintptr_t>(block_);
  // Whole floats: calloc's blocks are aligned to at least 8 bytes.
  const size_t shift = ChooseShift(base, avoid, avoidCount) / sizeof(float);
  float* next = static_cast<float*>(block_) + shift;
  const int32_t block = BlockBars(barCount, blockBars);
  const size_t b = static_cast<size_t>(block);
  arrays_.averageVolume = next + kGap[0];  // element -1 is next[kGap[0] - 1]
  arrays_.volumeBaseline = next + b + kGap[1];
  arrays_.volumePeak = next + 2 * b + kGap[2];
  arrays_.prevDayHigh = next + 3 * b + kGap[3];
  arrays_.prevDayLow = next + 4 * b + kGap[4];
  arrays_.peakQueue = reinterpret_cast<int32_t*>(next + 5 * b + kGap[4] + 16);
  arrays_.blockBars = block;
  return true;
}

}  // namespace orvik
