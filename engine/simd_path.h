// The two builds of the engine's hot loops and the choice between them.
//
// The stages of a run (compute_run, classification, the rolling mean and
// maximum, the day range, the baseline, the price levels) are compiled
// twice: once for SSE2, which every target has, and once for AVX2. Their
// headers put everything they declare in the inline namespace
// ORVIK_SIMD_PATH, which is path_avx2 in a unit compiled with AVX2 and
// path_sse2 in every other, so that the two builds' functions, the inline
// ones included, never share a symbol and a call from SSE2 code can never
// land in AVX2 code. Both builds keep the same IEEE operations in the same
// order (no fused multiply-add, no reassociation), so they give the same
// bits; only the number of lanes an instruction takes differs.
#ifndef ORVIK_ENGINE_SIMD_PATH_H_
#define ORVIK_ENGINE_SIMD_PATH_H_

#include <stdint.h>

#if defined(__AVX2__)
#define ORVIK_SIMD_PATH path_avx2
#else
#define ORVIK_SIMD_PATH path_sse2
#endif

namespace orvik {

enum class SimdPath : int32_t {
  kSse2 = 1,  // 4 single-precision lanes; every processor the engine runs on
  kAvx2 = 2,  // 8 lanes; chosen when the processor and the system support AVX2
};

// Whether the processor has AVX2 and the system saves the 256-bit registers
// (CPUID, and XGETBV for the saved state). Asks the processor each time.
bool ProcessorHasAvx2() noexcept;

// The path the engine's runs take: kAvx2 when ProcessorHasAvx2(), unless
// ForceSse2PathForTesting(true) is in effect; kSse2 otherwise. The
// processor is asked once, on the first call; any number of threads may
// call this at once (they can only store the same answer). Cost: a load
// after the first call.
SimdPath ActiveSimdPath() noexcept;

// For tests only: true makes every later run take the SSE2 path, false
// gives the choice back to the processor. Meant to be called before runs
// start, not while other threads run the engine.
void ForceSse2PathForTesting(bool force) noexcept;

}  // namespace orvik

#endif  // ORVIK_ENGINE_SIMD_PATH_H_
