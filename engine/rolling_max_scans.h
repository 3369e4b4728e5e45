// The NaN-free halves of the rolling maximum: unrolled folds for short
// windows, and the prefix and suffix scans that join blocks of W bars for
// long ones. Internal to rolling_window_max.cpp.
#ifndef ORVIK_ENGINE_ROLLING_MAX_SCANS_H_
#define ORVIK_ENGINE_ROLLING_MAX_SCANS_H_

#include <stdint.h>

#include "engine/bar_math.h"
#include "engine/rolling_window_max.h"
#include "engine/simd.h"
#include "engine/simd_path.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {
namespace rolling_max {

// Windows of up to this many bars are folded value by value.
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

// out[k] = the fold of the W values up to bar begin + k (from bar 0 near
// the start), for bars begin to end - 1; W is a compile-time constant so
// that the fold is unrolled and the loop over bars vectorises.
template <int32_t W>
void FoldMax(const float* __restrict values, int32_t begin, int32_t end, float* __restrict out) {
  int32_t i = begin;
  // Bars 0 to W - 2: the window reaches back to bar 0.
  for (; i < end && i < W - 1; ++i) {
    float m = values[0];
    for (int32_t j = 1; j <= i; ++j) m = Later(m, values[j]);
    out[i - begin] = m;
  }
  for (; i < end; ++i) out[i - begin] = FoldOn<W - 2>(values, i, values[i - (W - 1)]);
}

// FoldMax for a run-time w from 2 to kFoldedWindow.
template <int32_t W = kFoldedWindow>
void FoldMaxFor(int32_t w, const float* values, int32_t begin, int32_t end, float* out) {
  if constexpr (W >= 2) {
    if (w == W) return FoldMax<W>(values, begin, end, out);
    FoldMaxFor<W - 1>(w, values, begin, end, out);
  }
}

// The fold of carry and values[begin..end-1], in that order. Four lanes
// take the values side by side and meet at the end, which finds the
// largest value; only a tie of +0 and -0 depends on the order, and then the
// latest zero is the fold's, as Later gives it.
inline float FoldRange(const float* values, int32_t begin, int32_t end, float carry) {
  if (end <= begin) return carry;
  __m128 m = _mm_set1_ps(values[begin]);
  int32_t i = begin;
  for (; end - i >= 4; i += 4) m = _mm_max_ps(m, simd::Load(values + i));
  float largest = _mm_cvtss_f32(m);
  for (int lane = 1; lane < 4; ++lane) {
    m = simd::Shuffle<_MM_SHUFFLE(0, 3, 2, 1)>(m);
    largest = Later(largest, _mm_cvtss_f32(m));
  }
  for (; i < end; ++i) largest = Later(largest, values[i]);
  if (largest == 0.0f) {
    for (i = end - 1; !(values[i] == 0.0f); --i) {
    }
    largest = values[i];
  }
  return Later(carry, largest);
}

// The two scans, four values at a time: each lane joins the lane one
// before it, then the lane two before it, then the carry from the values
// before; maxps is Later lane by lane. A lane without such a neighbour
// meets a value already in its fold again, which changes nothing:
// Later(a, a) is a, and a value repeated next to itself does not change a
// fold. -inf is neutral.
// Lane l: the fold of x[0..l].
inline __m128 ScanForward(__m128 x) {
  using simd::Shuffle;
  x = _mm_max_ps(Shuffle<_MM_SHUFFLE(2, 1, 0, 0)>(x), x);  // [x0 x0 x1 x2]
  return _mm_max_ps(Shuffle<_MM_SHUFFLE(1, 0, 0, 0)>(x), x);
}
// Lane l: the fold of x[l..3].
inline __m128 ScanBackward(__m128 x) {
  using simd::Shuffle;
  x = _mm_max_ps(x, Shuffle<_MM_SHUFFLE(3, 3, 2, 1)>(x));  // [x1 x2 x3 x3]
  return _mm_max_ps(x, Shuffle<_MM_SHUFFLE(3, 3, 3, 2)>(x));
}

// out[j] = the fold of block[0..j] after `carry` (joined, with kJoin, as
// Later(join[j], fold)), for j < len; returns the fold of the whole block.
// Eight values a step: the carry from one step to the next is then a
// single maxps per eight bars, and the two scans of a step are independent.
template <bool kJoin>
float PrefixMax(const float* __restrict block, int32_t len, const int32_t* __restrict join,
                float* __restrict out, float carry) {
  using simd::Shuffle;
  int32_t j = 0;
  __m128 c = _mm_set1_ps(carry);
  for (; j + 8 <= len; j += 8) {
    const __m128 lo = ScanForward(simd::Load(block + j));
    // block[j..j+4+l], the earlier half first.
    const __m128 hi =
        _mm_max_ps(Shuffle<_MM_SHUFFLE(3, 3, 3, 3)>(lo), ScanForward(simd::Load(block + j + 4)));
    __m128 x = _mm_max_ps(c, lo);
    __m128 y = _mm_max_ps(c, hi);
    // The carry is joined with the scan's last lane directly, so that the
    // chain from one step to the next is a single maxps.
    c = _mm_max_ps(c, Shuffle<_MM_SHUFFLE(3, 3, 3, 3)>(hi));
    if constexpr (kJoin) {
      x = _mm_max_ps(simd::Load(reinterpret_cast<const float*>(join + j)), x);
      y = _mm_max_ps(simd::Load(reinterpret_cast<const float*>(join + j + 4)), y);
    }
    simd::Store(out + j, x);
    simd::Store(out + j + 4, y);
  }
  if (j + 4 <= len) {
    const __m128 scan = ScanForward(simd::Load(block + j));
    __m128 x = _mm_max_ps(c, scan);
    c = _mm_max_ps(c, Shuffle<_MM_SHUFFLE(3, 3, 3, 3)>(scan));
    if constexpr (kJoin) {
      x = _mm_max_ps(simd::Load(reinterpret_cast<const float*>(join + j)), x);
    }
    simd::Store(out + j, x);
    j += 4;
  }
  carry = _mm_cvtss_f32(c);
  for (; j < len; ++j) {
    carry = Later(carry, block[j]);
    if constexpr (kJoin) {
      out[j] = Later(FloatFromBits(static_cast<uint32_t>(join[j])), carry);
    } else {
      out[j] = carry;
    }
  }
  return carry;
}

// suffix[k] = the fold of before[k..w-1], for k from w - 1 down to 1;
// eight values a step, as PrefixMax. The slots hold the floats bit for bit
// (FloatBits; PrefixMax reads them back through FloatFromBits).
inline void SuffixMax(const float* __restrict before, int32_t w, int32_t* __restrict suffix) {
  using simd::Shuffle;
  float s = before[w - 1];
  suffix[w - 1] = static_cast<int32_t>(FloatBits(s));
  int32_t k = w - 2;  // the next slot, filled downward
  __m128 c = _mm_set1_ps(s);
  for (; k >= 8; k -= 8) {
    // before[k-3 .. k], and before[k-7+l .. k], the earlier half first.
    const __m128 hi = ScanBackward(simd::Load(before + (k - 3)));
    const __m128 lo = _mm_max_ps(ScanBackward(simd::Load(before + (k - 7))),
                                 Shuffle<_MM_SHUFFLE(0, 0, 0, 0)>(hi));
    const __m128 x = _mm_max_ps(hi, c);
    const __m128 y = _mm_max_ps(lo, c);
    c = _mm_max_ps(Shuffle<_MM_SHUFFLE(0, 0, 0, 0)>(lo), c);
    simd::Store(reinterpret_cast<float*>(suffix + (k - 3)), x);
    simd::Store(reinterpret_cast<float*>(suffix + (k - 7)), y);
  }
  if (k >= 4) {
    const __m128 scan = ScanBackward(simd::Load(before + (k - 3)));
    const __m128 x = _mm_max_ps(scan, c);
    c = _mm_max_ps(Shuffle<_MM_SHUFFLE(0, 0, 0, 0)>(scan), c);
    simd::Store(reinterpret_cast<float*>(suffix + (k - 3)), x);
    k -= 4;
  }
  s = _mm_cvtss_f32(c);
  for (; k >= 1; --k) {
    s = Later(before[k], s);
    suffix[k] = static_cast<int32_t>(FloatBits(s));
  }
}

}  // namespace rolling_max
}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_ROLLING_MAX_SCANS_H_
