#include "engine/rolling_window_max.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvik {
namespace {

// When no value of a window is NaN, the front of the candidate queue is the
// latest index whose value equals the window's largest: a value that is
// equal or greater drops every earlier candidate at or below it, and the
// values queued in front of it are greater. So the written value is the
// window's maximum with ties going to the later bar, which only decides
// between +0 and -0. Later(earlier, later) is that choice for two values
// (the form SSE's maxss computes in one instruction).
inline float Later(float earlier, float later) {
  return earlier > later ? earlier : later;
}

bool HasNaN(const float* values, int32_t count) {
  int32_t nan = 0;
  for (int32_t i = 0; i < count; ++i) nan |= values[i] != values[i];
  return nan != 0;
}

// The ring position `offset` places after `head` (offset < slots), without
// forming head + offset, which would overflow int32_t in a ring of more
// than 2^30 slots.
inline int32_t RingAt(int32_t head, int32_t offset, int32_t slots) {
  return offset < slots - head ? head + offset : offset - (slots - head);
}

// The queue as the steps state it, for windows that hold a NaN: a NaN
// neither drops candidates nor is dropped from the back, which no fold
// reproduces. Runs over bars start to end - 1 with a queue started empty at
// bar start and writes the outputs of bars from `from` on. An output
// depends on the values of its window alone: indices before the window
// have left the queue by then, and being older they never stop the
// dominate step before it reaches an index inside the window. So a queue
// started W - 1 bars before `from` writes what one started at bar 0 would.
void QueueMax(const float* values, int32_t start, int32_t from, int32_t end,
              int32_t w, int32_t slots, float* output, int32_t* queue) {
  // A ring of `slots` indices: the queue never holds more than min(W, i+1).
  int32_t head = 0;  // ring position of the front
  int32_t size = 0;
  for (int32_t i = start; i < end; ++i) {
    // Expire. Every queued index is at least i - W (it was inside bar
    // i-1's window), so at most the front leaves. i - front never overflows.
    if (size > 0 && i - queue[head] >= w) {
      head = head + 1 == slots ? 0 : head + 1;
      --size;
    }
    // Dominate: drop from the back every index whose value the new one
    // equals or exceeds. A NaN on either side stops the loop.
    const float v = values[i];
    while (size > 0) {
      const int32_t back = RingAt(head, size - 1, slots);
      if (!(v >= values[queue[back]])) break;
      --size;
    }
    queue[RingAt(head, size, slots)] = i;
    ++size;
    if (i >= from) output[i] = values[queue[head]];
  }
}

// Rewrites, through the queue, the outputs of the bars whose windows hold a
// NaN: bars p to p + W - 1 for each NaN at p, NaNs within W of each other
// taken in one run. Each run costs its bars and W - 1 more, so a series
// costs at most about twice its count however its NaNs lie.
void RequeueNaNWindows(const float* values, int32_t count, int32_t w,
                       int32_t slots, float* output, int32_t* queue) {
  for (int32_t p = 0; p < count; ++p) {
    if (values[p] == values[p]) continue;
    int64_t end = static_cast<int64_t>(p) + w;  // past the last bar holding it
    int32_t j = p + 1;
    for (; j < count && j < end; ++j) {
      if (values[j] != values[j]) end = static_cast<int64_t>(j) + w;
    }
    const int32_t start = p > w - 1 ? p - (w - 1) : 0;
    QueueMax(values, start, p, j, w, slots, output, queue);
    p = j - 1;
  }
}

// Short windows, without NaN: every output folds its W values oldest
// first, W known at compile time so that the fold is unrolled and the loop
// over outputs vectorises.
constexpr int32_t kFoldedWindow = 12;

// The fold of fold and values[i - K], values[i - K + 1], ... values[i].
template <int32_t K>
inline float FoldOn(const float* values, int32_t i, float fold) {
  if constexpr (K < 0) {
    return fold;
  } else {
    return FoldOn<K - 1>(values, i, Later(fold, values[i - K]));
  }
}

template <int32_t W>
void FoldMax(const float* __restrict values, int32_t count,
             float* __restrict output) {
  // Bars 0 to W - 2: the window reaches back to bar 0.
  const int32_t head = W - 1 < count ? W - 1 : count;
  float m = values[0];
  output[0] = m;
  for (int32_t i = 1; i < head; ++i) output[i] = m = Later(m, values[i]);
  for (int32_t i = head; i < count; ++i) {
    output[i] = FoldOn<W - 2>(values, i, values[i - (W - 1)]);
  }
}

// FoldMax for a W from 2 to kFoldedWindow.
template <int32_t W = kFoldedWindow>
void FoldMaxFor(int32_t w, const float* values, int32_t count, float* output) {
  if constexpr (W >= 2) {
    if (w == W) return FoldMax<W>(values, count, output);
    FoldMaxFor<W - 1>(w, values, count, output);
  }
}

// The suffix maxima are kept, bit for bit, in the int32_t slots of the
// caller's queue storage.
inline void StoreBits(int32_t* slot, float v) { memcpy(slot, &v, sizeof v); }
inline float LoadBits(const int32_t* slot) {
  float v;
  memcpy(&v, slot, sizeof v);
  return v;
}

// The two scans of BlockMax, four values at a time with SSE2. LaterPeak's
// fold is associative (it is the sequence's latest maximal value however
// the sequence is grouped), so each lane joins the lane one before it, then
// the lane two before it, then the carry from the values before; maxps is
// Later lane by lane. A lane without such a neighbour meets a value already
// in its fold again, which changes nothing: Later(a, a) is a, and a value
// repeated next to itself does not change a fold. -inf is neutral.
#if defined(__SSE2__)
template <int kOrder>
inline __m128 Shuffle(__m128 x) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(x), kOrder));
}
// Lane l: the fold of x[0..l].
inline __m128 ScanForward(__m128 x) {
  x = _mm_max_ps(Shuffle<_MM_SHUFFLE(2, 1, 0, 0)>(x), x);  // [x0 x0 x1 x2]
  return _mm_max_ps(Shuffle<_MM_SHUFFLE(1, 0, 0, 0)>(x), x);
}
// Lane l: the fold of x[l..3].
inline __m128 ScanBackward(__m128 x) {
  x = _mm_max_ps(x, Shuffle<_MM_SHUFFLE(3, 3, 2, 1)>(x));  // [x1 x2 x3 x3]
  return _mm_max_ps(x, Shuffle<_MM_SHUFFLE(3, 3, 3, 2)>(x));
}
#endif

// out[j] = the fold of block[0..j] after `carry` (joined, with kJoin, as
// Later(join[j], fold)), for j < len; returns the fold of the whole block.
template <bool kJoin>
float PrefixMax(const float* __restrict block, int32_t len,
                const int32_t* __restrict join, float* __restrict out,
                float carry) {
  int32_t j = 0;
#if defined(__SSE2__)
  __m128 c = _mm_set1_ps(carry);
  for (; j + 4 <= len; j += 4) {
    const __m128 scan = ScanForward(_mm_loadu_ps(block + j));
    __m128 x = _mm_max_ps(c, scan);
    // The carry is joined with the scan's last lane directly, so that the
    // chain from one step to the next is a single maxps.
    c = _mm_max_ps(c, Shuffle<_MM_SHUFFLE(3, 3, 3, 3)>(scan));
    if constexpr (kJoin) {
      x = _mm_max_ps(_mm_loadu_ps(reinterpret_cast<const float*>(join + j)), x);
    }
    _mm_storeu_ps(out + j, x);
  }
  carry = _mm_cvtss_f32(c);
#endif
  for (; j < len; ++j) {
    carry = Later(carry, block[j]);
    if constexpr (kJoin) {
      out[j] = Later(LoadBits(&join[j]), carry);
    } else {
      out[j] = carry;
    }
  }
  return carry;
}

// suffix[k] = the fold of before[k..w-1], for k from w - 1 down to 1.
void SuffixMax(const float* __restrict before, int32_t w,
               int32_t* __restrict suffix) {
  float s = before[w - 1];
  StoreBits(&suffix[w - 1], s);
  int32_t k = w - 2;  // the next slot, filled downward
#if defined(__SSE2__)
  __m128 c = _mm_set1_ps(s);
  for (; k >= 4; k -= 4) {
    // before[k-3 .. k]
    const __m128 scan = ScanBackward(_mm_loadu_ps(before + (k - 3)));
    const __m128 x = _mm_max_ps(scan, c);
    c = _mm_max_ps(Shuffle<_MM_SHUFFLE(0, 0, 0, 0)>(scan), c);
    _mm_storeu_ps(reinterpret_cast<float*>(suffix + (k - 3)), x);
  }
  s = _mm_cvtss_f32(c);
#endif
  for (; k >= 1; --k) {
    s = Later(before[k], s);
    StoreBits(&suffix[k], s);
  }
}

// Longer windows, without NaN (van Herk and Gil-Werman): the series is cut
// into blocks of W bars. The window ending at bar i of a block starts in
// the block before (or is the block itself), so its maximum joins the
// largest value from the window's start to the end of the block before (a
// suffix maximum, kept in `suffix`, W values) with the largest from the
// block's start to bar i (a running prefix maximum). A few steps per bar
// whatever W, four bars at a time.
void BlockMax(const float* __restrict values, int32_t count, int32_t w,
              float* __restrict output, int32_t* __restrict suffix) {
  const float none = -INFINITY;  // neutral: the first fold is values[0]
  // The first block: its windows reach back to bar 0.
  const int32_t first = w < count ? w : count;
  PrefixMax<false>(values, first, nullptr, output, none);
  for (int32_t start = first; start < count;) {
    SuffixMax(values + (start - w), w, suffix);
    // Bar start + j for j up to W - 2 joins suffix[j + 1] with the prefix;
    // bar start + W - 1 has the block alone.
    const int32_t left = count - start;
    const int32_t joined = left < w - 1 ? left : w - 1;
    const float p = PrefixMax<true>(values + start, joined, suffix + 1,
                                    output + start, none);
    if (left < w) break;
    const int32_t last = start + w - 1;
    output[last] = Later(p, values[last]);
    start = last + 1;
  }
}

}  // namespace

int32_t RollingWindowMaxQueueSlots(int32_t count, int32_t window) noexcept {
  if (count < 1) return 0;
  const int32_t w = window < 1 ? 1 : window;
  return w < count ? w : count;
}

void RollingWindowMax(const float* values, int32_t count, int32_t window,
                      float* output, int32_t* queue) noexcept {
  RollingWindowMax(values, count, window, output, queue, 0);
}

void RollingWindowMax(const float* values, int32_t count, int32_t window,
                      float* output, int32_t* queue,
                      int32_t knownNumbers) noexcept {
  if (values == nullptr || output == nullptr || queue == nullptr || count < 1)
    return;
  const int32_t w = window < 1 ? 1 : window;
  const int32_t slots = RollingWindowMaxQueueSlots(count, window);
  if (w == 1) {
    // Each window is its own bar: the queue would hold just i.
    memcpy(output, values, sizeof(float) * static_cast<size_t>(count));
    return;
  }
  // The folds first, as if no value were NaN; then the windows that hold a
  // NaN again, through the queue.
  if (w <= kFoldedWindow) {
    FoldMaxFor(w, values, count, output);
  } else {
    // The suffix maxima live where the queue would: W values fit its
    // min(W, count) slots whenever a second block exists.
    BlockMax(values, count, w, output, queue);
  }
  const int32_t known = knownNumbers < count ? knownNumbers : count;
  if (HasNaN(values + known, count - known))
    RequeueNaNWindows(values, count, w, slots, output, queue);
}

void RollingWindowMax(const float* values, int32_t count, int32_t window,
                      float* output) noexcept {
  if (values == nullptr || output == nullptr || count < 1) return;
  const int32_t slots = RollingWindowMaxQueueSlots(count, window);
  int32_t* queue = static_cast<int32_t*>(malloc(sizeof(int32_t) * static_cast<size_t>(slots)));
  if (queue == nullptr) return;
  RollingWindowMax(values, count, window, output, queue);
  free(queue);
}

}  // namespace orvik
