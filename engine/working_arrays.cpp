#include "engine/working_arrays.h"

#include <stdlib.h>

#include "engine/rolling_window_max.h"
#include "engine/simd.h"

namespace orvik {

namespace {

// The five arrays stand one block and one cache line apart (element -1 of
// the first two included), so that no two of them begin at the same offset
// within a 4 KB page: a load from one array issued shortly after a store to
// another whose address has the same low 12 bits waits as if the two
// overlapped.
constexpr size_t kGap[5] = {16, 32, 48, 64, 80};  // floats before each array
constexpr uint64_t kSpacingFloats = 96;           // the gaps, and one after the last

// Up to this size the storage comes from the heap's free blocks, which
// calloc clears with the C library's memset (several times slower than
// plain SSE2 stores in the 32-bit Windows runtime of some hosts): malloc
// and StoreZeros instead. Larger storage is fresh pages from the system,
// which calloc hands out already zero.
constexpr size_t kClearedByHandBytes = 256 * 1024;

// The working arrays' first byte lies on a multiple of kCacheLineBytes; the
// block is asked for with room for that.
constexpr size_t kCacheLineBytes = 64;
constexpr size_t kAlignmentSlackBytes = kCacheLineBytes - sizeof(float);

// Zero-filled storage of `bytes` bytes (a multiple of 4), or null.
void* ZeroFilled(size_t bytes) {
  if (bytes > kClearedByHandBytes) return calloc(bytes, 1);
  void* block = malloc(bytes);
  if (block != nullptr) simd::StoreZeros(static_cast<float*>(block), bytes / sizeof(float));
  return block;
}

int32_t BlockBars(int32_t barCount, int32_t blockBars) {
  const int32_t block = blockBars < 1 ? 1 : blockBars;
  return barCount < block ? barCount : block;
}

}  // namespace

size_t WorkingStorageBytes(int32_t barCount, int32_t peakWindow, int32_t blockBars) noexcept {
  if (barCount < 1) return 0;
  const uint64_t block = static_cast<uint64_t>(BlockBars(barCount, blockBars));
  const uint64_t slots = static_cast<uint64_t>(RollingWindowMaxQueueSlots(barCount, peakWindow));
  const uint64_t bytes = (block * 5u + kSpacingFloats) * sizeof(float) + slots * sizeof(int32_t) +
                         kAlignmentSlackBytes;
  if (bytes > static_cast<uint64_t>(SIZE_MAX)) return SIZE_MAX;
  return static_cast<size_t>(bytes);
}

RunStorage::~RunStorage() { free(block_); }

bool RunStorage::Acquire(int32_t barCount, int32_t peakWindow, int32_t blockBars) noexcept {
  free(block_);
  block_ = nullptr;
  arrays_ = WorkingArrays();
  const size_t bytes = WorkingStorageBytes(barCount, peakWindow, blockBars);
  if (bytes == 0 || bytes == SIZE_MAX) return false;
  block_ = ZeroFilled(bytes);
  if (block_ == nullptr) return false;
  // The arrays begin on a cache line: the heap of a 32-bit Windows host
  // hands out blocks that are 8-byte aligned only, and there every fourth
  // four-value load and store of the working arrays would cross a line.
  // The size has room for that.
  const uintptr_t start = reinterpret_cast<uintptr_t>(block_);
  float* next = static_cast<float*>(block_) + (0u - start) % kCacheLineBytes / sizeof(float);
  const int32_t block = BlockBars(barCount, blockBars);
  const size_t b = static_cast<size_t>(block);
  arrays_.averageVolume = next + kGap[0];  // element -1 is next[kGap[0] - 1]
  arrays_.volumeBaseline = next + b + kGap[1];
  arrays_.volumePeak = next + 2 * b + kGap[2];
  arrays_.prevDayHigh = next + 3 * b + kGap[3];
  arrays_.prevDayLow = next + 4 * b + kGap[4];
  arrays_.peakQueue = reinterpret_cast<int32_t*>(next + 5 * b + kSpacingFloats);
  arrays_.blockBars = block;
  return true;
}

}  // namespace orvik
