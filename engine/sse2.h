// The engine's one SIMD layer. Both targets have SSE2: x86-64 always, and
// the 32-bit Windows build is compiled with -msse2 -mfpmath=sse so that its
// single-precision arithmetic is the same as the native build's. So every
// engine file may use these helpers and the SSE2 intrinsics without a
// scalar fallback; a build without SSE2 stops here.
#ifndef ORVIK_ENGINE_SSE2_H_
#define ORVIK_ENGINE_SSE2_H_

#if !defined(__SSE2__)
#error "the engine needs SSE2 (build with -msse2 -mfpmath=sse on i686)"
#endif

#include <emmintrin.h>

namespace orvik::sse2 {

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

}  // namespace orvik::sse2

#endif  // ORVIK_ENGINE_SSE2_H_
