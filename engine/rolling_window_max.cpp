#include "engine/rolling_window_max.h"

#include <assert.h>
#include <math.h>
#include <stdlib.h>

#include "engine/rolling_max_scans.h"
#include "engine/simd.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

using rolling_max::Later;

namespace {

// The ring position `offset` places after `head` (offset < slots), without
// forming head + offset, which would overflow int32_t in a ring of more
// than 2^30 slots.
inline int32_t RingAt(int32_t head, int32_t offset, int32_t slots) {
  return offset < slots - head ? head + offset : offset - (slots - head);
}

// The queue as the steps state it, which is what windows holding a NaN
// need: a NaN neither drops candidates nor is dropped from the back, which
// no fold reproduces. Runs the queue (a ring of `slots` indices, front at
// *head, *size long) over bars start to end - 1 and writes the outputs of
// bars from `from` on to out[i - outBase].
// An output depends on the values of its window alone: indices before the
// window have left the queue by then, and being older they never stop the
// dominate step before it reaches an index inside the window. So a queue
// started empty W - 1 bars before `from` writes what one started at bar 0
// would, at `from` and at every bar after it.
void QueueMax(const float* values, int32_t start, int32_t from, int32_t end, int32_t w,
              int32_t slots, int32_t* queue, int32_t* head, int32_t* size, float* out,
              int32_t outBase) {
  int32_t h = *head;
  int32_t n = *size;
  for (int32_t i = start; i < end; ++i) {
    // Expire. Every queued index is at least i - W (it was inside bar
    // i-1's window), so at most the front leaves. i - front never overflows.
    if (n > 0 && i - queue[h] >= w) {
      h = h + 1 == slots ? 0 : h + 1;
      --n;
    }
    // Dominate: drop from the back every index whose value the new one
    // equals or exceeds. A NaN on either side stops the loop.
    const float v = values[i];
    while (n > 0) {
      const int32_t back = RingAt(h, n - 1, slots);
      if (!(v >= values[queue[back]])) break;
      --n;
    }
    queue[RingAt(h, n, slots)] = i;
    ++n;
    if (i >= from) out[i - outBase] = values[queue[h]];
  }
  *head = h;
  *size = n;
}

}  // namespace

int32_t RollingWindowMaxQueueSlots(int32_t count, int32_t window) noexcept {
  if (count < 1) return 0;
  const int32_t w = window < 1 ? 1 : window;
  return w < count ? w : count;
}

RollingWindowMaxSteps::RollingWindowMaxSteps(const float* values, int32_t count, int32_t window,
                                             int32_t* slots) noexcept
    : values_(values),
      w_(window),
      slots_(RollingWindowMaxQueueSlots(count, window)),
      ring_(slots),
      prefix_(-INFINITY) {
  if (w_ == 1) {
    method_ = Method::kCopy;  // each window is its own bar
  } else if (w_ <= rolling_max::kFoldedWindow) {
    method_ = Method::kFold;
  } else {
    method_ = Method::kBlocks;
  }
}

void RollingWindowMaxSteps::Fill(int32_t begin, int32_t end, float* out,
                                 bool knownNumbers) noexcept {
  if (end <= begin) return;
  switch (method_) {
    case Method::kCopy:
      simd::CopyValues(values_ + begin, static_cast<size_t>(end - begin), out);
      return;
    case Method::kFold:
      // The folds first, as if no value were NaN; then the windows that
      // hold a NaN again, through the queue.
      rolling_max::FoldMaxFor(w_, values_, begin, end, out);
      RequeueNaNWindows(begin, end, out, knownNumbers);
      return;
    case Method::kBlocks:
      if (knownNumbers || !AnyNaN(values_ + begin, end - begin)) {
        FillBlocks(begin, end, out);
        return;
      }
      // From the first NaN on the queue writes every bar. Started W - 1
      // bars back, it holds at `begin` what it would from bar 0.
      method_ = Method::kQueue;
      head_ = 0;
      size_ = 0;
      {
        const int32_t start = begin > w_ - 1 ? begin - (w_ - 1) : 0;
        QueueMax(values_, start, begin, begin, w_, slots_, ring_, &head_, &size_, out, begin);
      }
      FillQueue(begin, end, out);
      return;
    case Method::kQueue: FillQueue(begin, end, out); return;
  }
}

void RollingWindowMaxSteps::StartAt(int32_t at) noexcept {
  // Folds and copies carry nothing; the queue is never reached without a
  // NaN. Blocks carry the fold of their values before `at`.
  if (method_ != Method::kBlocks) return;
  blockStart_ = at - at % w_;
  prefix_ = rolling_max::FoldRange(values_, blockStart_, at, -INFINITY);
  suffixOf_ = -1;
}

void RollingWindowMaxSteps::FillQueue(int32_t begin, int32_t end, float* out) noexcept {
  QueueMax(values_, begin, begin, end, w_, slots_, ring_, &head_, &size_, out, begin);
}

// Rewrites, through the queue, the outputs of bars begin to end - 1 whose
// windows hold a NaN: bars p to p + W - 1 for each NaN at p, NaNs within W
// of each other taken in one run, each run with a queue of its own started
// W - 1 bars before its first bar. Each run costs its bars and W - 1 more.
void RollingWindowMaxSteps::RequeueNaNWindows(int32_t begin, int32_t end, float* out,
                                              bool knownNumbers) noexcept {
  const int32_t w = w_;
  const float* values = values_;
  const int32_t lo = begin > w - 1 ? begin - (w - 1) : 0;
  // The W - 1 bars before begin reach into this stretch's windows.
  if (!AnyNaN(values + lo, (knownNumbers ? begin : end) - lo)) return;
  for (int32_t p = lo; p < end; ++p) {
    if (values[p] == values[p]) continue;
    int64_t stop = static_cast<int64_t>(p) + w;  // past the last bar holding it
    int32_t j = p + 1;
    for (; j < end && j < stop; ++j) {
      if (values[j] != values[j]) stop = static_cast<int64_t>(j) + w;
    }
    const int32_t from = p > begin ? p : begin;
    if (from < j) {
      const int32_t start = from > w - 1 ? from - (w - 1) : 0;
      int32_t head = 0;
      int32_t size = 0;
      QueueMax(values, start, from, j, w, slots_, ring_, &head, &size, out, begin);
    }
    p = j - 1;
  }
}

// Longer windows, without NaN (van Herk and Gil-Werman): the bars are cut
// into blocks of W from bar 0. The window ending at bar i of a block starts
// in the block before (or is the block itself), so its maximum joins the
// largest value from the window's start to the end of the block before (a
// suffix maximum, W values kept in the slots) with the largest from the
// block's start to bar i (a running prefix fold, carried from one call to
// the next). A few steps per bar whatever W, four bars at a time. The first
// block's windows reach back to bar 0: the prefix alone.
void RollingWindowMaxSteps::FillBlocks(int32_t begin, int32_t end, float* out) noexcept {
  const int32_t w = w_;
  int32_t i = begin;
  while (i < end) {
    const int32_t s = blockStart_;
    const int64_t blockEnd = static_cast<int64_t>(s) + w;
    const int32_t stop = blockEnd < end ? static_cast<int32_t>(blockEnd) : end;
    float* o = out + (i - begin);
    if (s == 0) {
      prefix_ = rolling_max::PrefixMax<false>(values_ + i, stop - i, nullptr, o, prefix_);
    } else {
      if (suffixOf_ != s) {
        // The block before ends at s - 1; W values fit the slots whenever
        // a second block exists.
        rolling_max::SuffixMax(values_ + (s - w), w, ring_);
        suffixOf_ = s;
      }
      // Bar s + j for j up to W - 2 joins suffix[j + 1] with the prefix;
      // bar s + W - 1 has the block alone.
      const int64_t last = blockEnd - 1;
      const int32_t joined = last < stop ? static_cast<int32_t>(last) : stop;
      prefix_ =
          rolling_max::PrefixMax<true>(values_ + i, joined - i, ring_ + (i - s) + 1, o, prefix_);
      if (joined < stop) {
        prefix_ = Later(prefix_, values_[joined]);
        out[joined - begin] = prefix_;
      }
    }
    if (stop == blockEnd) {
      blockStart_ = stop;
      prefix_ = -INFINITY;  // neutral: the next block's first fold is its first value
    }
    i = stop;
  }
}

bool IsWindowPeak(const float* values, int32_t i, int32_t window, int32_t knownPeak,
                  int64_t* looked) noexcept {
  assert(window >= 1 && knownPeak < i);
  const int32_t w = window;
  int32_t first = w - 1 >= i ? 0 : i - (w - 1);
  const float v = values[i];
  if (knownPeak >= first) {
    // Every value of the known peak's window is at most its own, and bar
    // i's window starts no earlier: the look stops there.
    *looked += 1;
    if (values[knownPeak] > v) return false;
    first = knownPeak + 1;
  }
  int32_t j = i;  // values[j] to values[i - 1] are at most v
  bool peak = true;
  for (; j - first >= 16; j -= 16) {
    if (simd::AnyOfSixteen<simd::Compare::kGreater>(values + (j - 16), v)) {
      peak = false;
      j -= 16;
      break;
    }
  }
  if (peak && j > first) {
    if (j >= 16) {
      // The sixteen values before bar j, without the lanes before the
      // window's first bar.
      const int32_t left = j - first;  // 1 to 15
      const uint32_t lanes = simd::LanesOfSixteen<simd::Compare::kGreater>(values + (j - 16), v);
      peak = (lanes >> (16 - left)) == 0;
      j = first;
    } else {
      for (; peak && j > first; --j) peak = !(values[j - 1] > v);
    }
  }
  *looked += i - j;
  return peak;
}

void RollingWindowMax(const float* values, int32_t count, int32_t window, float* output,
                      int32_t* queue) noexcept {
  if (values == nullptr || output == nullptr || queue == nullptr || count < 1) return;
  RollingWindowMaxSteps steps(values, count, window < 1 ? 1 : window, queue);
  steps.Fill(0, count, output);
}

void RollingWindowMax(const float* values, int32_t count, int32_t window, float* output) noexcept {
  if (values == nullptr || output == nullptr || count < 1) return;
  const size_t slots = static_cast<size_t>(RollingWindowMaxQueueSlots(count, window));
  int32_t* queue = static_cast<int32_t*>(malloc(sizeof(int32_t) * slots));
  if (queue == nullptr) return;
  RollingWindowMax(values, count, window, output, queue);
  free(queue);
}

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik
