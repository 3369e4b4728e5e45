// The engine's one SIMD layer. Both targets have SSE2: x86-64 always, and
// the 32-bit Windows build is compiled with -msse2 -mfpmath=sse so that its
// single-precision arithmetic is the same as the native build's. So every
// engine file may use these helpers and the SSE2 intrinsics without a
// scalar fallback; a build without SSE2 stops here. In the units of the
// AVX2 build (simd_path.h) __AVX2__ is defined, and the helpers that gain
// from 8 lanes use them there; the values are the same.
#ifndef ORVIK_ENGINE_SIMD_H_
#define ORVIK_ENGINE_SIMD_H_

#if !defined(__SSE2__)
#error "the engine needs SSE2 (build with -msse2 -mfpmath=sse on i686)"
#endif

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "engine/simd_path.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {
namespace simd {

// The lanes of x in the order kOrder (an _MM_SHUFFLE of lane numbers).
template <int kOrder>
inline __m128 Shuffle(__m128 x) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(x), kOrder));
}

// x where it is a number, otherwise instead, lane by lane.
inline __m128 Ordered(__m128 x, __m128 instead) {
  const __m128 number = _mm_cmpord_ps(x, x);
  return _mm_or_ps(_mm_and_ps(number, x), _mm_andnot_ps(number, instead));
}

// The low two lanes of x, and the high two, widened to double.
inline __m128d LowToDouble(__m128 x) { return _mm_cvtps_pd(x); }
inline __m128d HighToDouble(__m128 x) { return _mm_cvtps_pd(_mm_movehl_ps(x, x)); }

// The four floats at p, and a store of four floats to p; p needs no
// alignment.
inline __m128 Load(const float* p) { return _mm_loadu_ps(p); }
inline void Store(float* p, __m128 x) { _mm_storeu_ps(p, x); }

// Asks for the cache line that holds p to be brought into the first-level
// cache ahead of its reads. Changes no value and never faults.
inline void Prefetch(const float* p) {
  _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

// Values per group of the helpers below: one register's floats.
#if defined(__AVX2__)
constexpr int32_t kLanes = 8;
#else
constexpr int32_t kLanes = 4;
#endif

// One register of kLanes floats, and one of kLanes float bit patterns.
#if defined(__AVX2__)
using Lanes = __m256;
using BitLanes = __m256i;
#else
using Lanes = __m128;
using BitLanes = __m128i;
#endif

// v in every lane; the bits b in every lane.
inline Lanes SetLanes(float v) {
#if defined(__AVX2__)
  return _mm256_set1_ps(v);
#else
  return _mm_set1_ps(v);
#endif
}
inline BitLanes SetBitLanes(uint32_t b) {
#if defined(__AVX2__)
  return _mm256_set1_epi32(static_cast<int32_t>(b));
#else
  return _mm_set1_epi32(static_cast<int32_t>(b));
#endif
}

// values[0..kLanes-1], and a store of x to them; no alignment needed.
inline Lanes LoadLanes(const float* values) {
#if defined(__AVX2__)
  return _mm256_loadu_ps(values);
#else
  return _mm_loadu_ps(values);
#endif
}
inline void StoreLanes(float* values, Lanes x) {
#if defined(__AVX2__)
  _mm256_storeu_ps(values, x);
#else
  _mm_storeu_ps(values, x);
#endif
}

// maxps and minps lane by lane: a > b ? a : b and a < b ? a : b, so that a
// NaN in a gives b, and of two equal values b.
inline Lanes MaxLanes(Lanes a, Lanes b) {
#if defined(__AVX2__)
  return _mm256_max_ps(a, b);
#else
  return _mm_max_ps(a, b);
#endif
}
inline Lanes MinLanes(Lanes a, Lanes b) {
#if defined(__AVX2__)
  return _mm256_min_ps(a, b);
#else
  return _mm_min_ps(a, b);
#endif
}

// The first lane's value.
inline float FirstLane(Lanes x) {
#if defined(__AVX2__)
  return _mm_cvtss_f32(_mm256_castps256_ps128(x));
#else
  return _mm_cvtss_f32(x);
#endif
}

// The lanes of x folded to four by maxps or minps of the two halves (x
// itself in the SSE2 build).
inline __m128 MaxOfHalves(Lanes x) {
#if defined(__AVX2__)
  return _mm_max_ps(_mm256_castps256_ps128(x), _mm256_extractf128_ps(x, 1));
#else
  return x;
#endif
}
inline __m128 MinOfHalves(Lanes x) {
#if defined(__AVX2__)
  return _mm_min_ps(_mm256_castps256_ps128(x), _mm256_extractf128_ps(x, 1));
#else
  return x;
#endif
}

// Whether values[0..kLanes-1] all have the bits that the lanes of bits
// hold, bit for bit: +0 and -0 differ, and a NaN matches its own bits.
inline bool SameBitsAsLanes(const float* values, BitLanes bits) {
#if defined(__AVX2__)
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(x, bits)) == -1;
#else
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(x, bits)) == 0xFFFF;
#endif
}

// Whether one of values[0..kCount-1] lies in [from, to); NaN does not.
// kCount is a multiple of kLanes: a register's compares each, and one
// test of their lanes.
template <int32_t kCount>
inline bool AnyInRangeOf(const float* values, float from, float to) {
  static_assert(kCount % kLanes == 0, "whole registers");
#if defined(__AVX2__)
  const __m256 lo = _mm256_set1_ps(from);
  const __m256 hi = _mm256_set1_ps(to);
  const auto in = [lo, hi](const float* p) {
    const __m256 x = _mm256_loadu_ps(p);
    return _mm256_and_ps(_mm256_cmp_ps(x, lo, _CMP_GE_OS), _mm256_cmp_ps(x, hi, _CMP_LT_OS));
  };
  __m256 any = in(values);
  for (int32_t k = kLanes; k < kCount; k += kLanes) any = _mm256_or_ps(any, in(values + k));
  return _mm256_movemask_ps(any) != 0;
#else
  const __m128 lo = _mm_set1_ps(from);
  const __m128 hi = _mm_set1_ps(to);
  const auto in = [lo, hi](const float* p) {
    const __m128 x = _mm_loadu_ps(p);
    return _mm_and_ps(_mm_cmpge_ps(x, lo), _mm_cmplt_ps(x, hi));
  };
  __m128 any = in(values);
  for (int32_t k = kLanes; k < kCount; k += kLanes) any = _mm_or_ps(any, in(values + k));
  return _mm_movemask_ps(any) != 0;
#endif
}

// v to values[0..kLanes-1]; from[0..kLanes-1] to to[0..kLanes-1], bit for
// bit.
inline void StoreLanes(float* values, float v) { StoreLanes(values, SetLanes(v)); }
inline void CopyLanes(const float* from, float* to) { StoreLanes(to, LoadLanes(from)); }

// How a lane compares with the value AnyOfSixteen looks for. Both are
// false where either side is NaN.
enum class Compare { kEqual, kGreater };

// The lanes of x that are equal to (kEqual) or greater than (kGreater)
// the lanes of target, all ones where they are.
#if defined(__AVX2__)
template <Compare kCompare>
inline __m256 CompareLanes(__m256 x, __m256 target) {
  return kCompare == Compare::kEqual ? _mm256_cmp_ps(x, target, _CMP_EQ_OQ)
                                     : _mm256_cmp_ps(x, target, _CMP_GT_OS);
}
#else
template <Compare kCompare>
inline __m128 CompareLanes(__m128 x, __m128 target) {
  return kCompare == Compare::kEqual ? _mm_cmpeq_ps(x, target) : _mm_cmpgt_ps(x, target);
}
#endif

// Whether one of values[0..15] is equal to (kEqual) or greater than
// (kGreater) v: sixteen compares and one test of their lanes.
template <Compare kCompare>
inline bool AnyOfSixteen(const float* values, float v) {
#if defined(__AVX2__)
  const __m256 target = _mm256_set1_ps(v);
  const auto compare = [target](const float* p) {
    return CompareLanes<kCompare>(_mm256_loadu_ps(p), target);
  };
  return _mm256_movemask_ps(_mm256_or_ps(compare(values), compare(values + 8))) != 0;
#else
  const __m128 target = _mm_set1_ps(v);
  const auto compare = [target](const float* p) {
    return CompareLanes<kCompare>(_mm_loadu_ps(p), target);
  };
  const __m128 any = _mm_or_ps(_mm_or_ps(compare(values), compare(values + 4)),
                               _mm_or_ps(compare(values + 8), compare(values + 12)));
  return _mm_movemask_ps(any) != 0;
#endif
}

// The same test as a mask: bit k is set when values[k] is equal to
// (kEqual) or greater than (kGreater) v, for k from 0 to 15. Costs a few
// instructions more than AnyOfSixteen; a caller that visits the lanes
// found takes them from the mask rather than testing sixteen values again.
template <Compare kCompare>
inline uint32_t LanesOfSixteen(const float* values, float v) {
#if defined(__AVX2__)
  const __m256 target = _mm256_set1_ps(v);
  const auto lanes = [target](const float* p) {
    return static_cast<uint32_t>(
        _mm256_movemask_ps(CompareLanes<kCompare>(_mm256_loadu_ps(p), target)));
  };
  return lanes(values) | lanes(values + 8) << 8;
#else
  const __m128 target = _mm_set1_ps(v);
  const auto lanes = [target](const float* p) {
    return static_cast<uint32_t>(_mm_movemask_ps(CompareLanes<kCompare>(_mm_loadu_ps(p), target)));
  };
  return lanes(values) | lanes(values + 4) << 4 | lanes(values + 8) << 8 | lanes(values + 12) << 12;
#endif
}

// Whether one of values[0..15] is greater than factor times its own base,
// lane by lane: base[k] is multiplied by factor in single precision, as a
// threshold is. False where either side is NaN.
inline bool AnyOfSixteenOver(const float* values, const float* base, float factor) {
#if defined(__AVX2__)
  const __m256 f = _mm256_set1_ps(factor);
  const auto over = [f, values, base](int32_t k) {
    return _mm256_cmp_ps(_mm256_loadu_ps(values + k), _mm256_mul_ps(f, _mm256_loadu_ps(base + k)),
                         _CMP_GT_OQ);
  };
  return _mm256_movemask_ps(_mm256_or_ps(over(0), over(8))) != 0;
#else
  const __m128 f = _mm_set1_ps(factor);
  const auto over = [f, values, base](int32_t k) {
    return _mm_cmpgt_ps(_mm_loadu_ps(values + k), _mm_mul_ps(f, _mm_loadu_ps(base + k)));
  };
  return _mm_movemask_ps(_mm_or_ps(_mm_or_ps(over(0), over(4)), _mm_or_ps(over(8), over(12)))) != 0;
#endif
}

// Sets values[0, n) to +0.0; nothing for n == 0. Up to three values one
// at a time to the first 16-byte boundary, sixteen values a turn in four
// stores (in the AVX2 build: to a 32-byte boundary four values at a time,
// then thirty-two a turn in four), then four a store, then the last one to
// three one at a time. Compilers turn a plain
// clearing loop, and these loops too, into a call to the C library's memset, which in the 32-bit
// Windows runtime of some hosts fills several times more slowly than these stores; the empty asm
// hides the index from them, so the loops stay loops.
inline void StoreZeros(float* values, size_t n) {
  const __m128 zero = _mm_setzero_ps();
  size_t i = 0;
  // Up to three values one at a time first, so that the stores of four
  // values are 16-byte aligned: arrays that a 32-bit Windows host hands
  // out are often 8-byte aligned only, and there every fourth unaligned
  // store of a run would cross a cache line and cost two.
  const size_t head = (0u - reinterpret_cast<uintptr_t>(values)) / sizeof(float) % 4;
  for (; i < head && i < n; ++i) {
    _mm_store_ss(values + i, zero);
    __asm__("" : "+r"(i));
  }
#if defined(__AVX2__)
  if (n - i >= 64) {
    for (; (reinterpret_cast<uintptr_t>(values + i) & 31) != 0; i += 4) {
      Store(values + i, zero);
      __asm__("" : "+r"(i));
    }
    const __m256 zero8 = _mm256_setzero_ps();
    for (; n - i >= 32; i += 32) {
      _mm256_store_ps(values + i, zero8);
      _mm256_store_ps(values + i + 8, zero8);
      _mm256_store_ps(values + i + 16, zero8);
      _mm256_store_ps(values + i + 24, zero8);
      __asm__("" : "+r"(i));
    }
  }
#endif
  for (; n - i >= 16; i += 16) {
    Store(values + i, zero);
    Store(values + i + 4, zero);
    Store(values + i + 8, zero);
    Store(values + i + 12, zero);
    __asm__("" : "+r"(i));
  }
  for (; n - i >= 4; i += 4) {
    Store(values + i, zero);
    __asm__("" : "+r"(i));
  }
  if (n - i >= 1) _mm_store_ss(values + i, zero);
  if (n - i >= 2) _mm_store_ss(values + i + 1, zero);
  if (n - i >= 3) _mm_store_ss(values + i + 2, zero);
}

// Copies from[0, n) to to[0, n) bit for bit (NaN payloads too), four
// values a store; a loop for the same reason as StoreZeros (memcpy).
// REQUIRES: the two ranges do not overlap.
inline void CopyValues(const float* from, size_t n, float* to) {
  size_t i = 0;
  for (; n - i >= 4; i += 4) {
    Store(to + i, Load(from + i));
    __asm__("" : "+r"(i));
  }
  for (; i < n; ++i) _mm_store_ss(to + i, _mm_load_ss(from + i));
}

}  // namespace simd
}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_SIMD_H_
