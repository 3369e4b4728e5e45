#include "engine/simd_path.h"

#include <atomic>

#if defined(__GNUC__)
#include <cpuid.h>
#endif

namespace orvik {

namespace {

// 0 until the processor has been asked, then a SimdPath. Relaxed atomics:
// every thread that asks stores the same value.
std::atomic<int32_t> detected{0};
std::atomic<bool> forceSse2{false};

// The OS-saved state (XCR0), read with the instruction's bytes so that the
// unit needs no XSAVE target flags. REQUIRES: CPUID says OSXSAVE.
uint64_t ExtendedControlRegister0() {
  uint32_t low = 0;
  uint32_t high = 0;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

bool ProcessorHasAvx2() noexcept {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  const bool osSaves = (ecx & bit_OSXSAVE) != 0;
  const bool avx = (ecx & bit_AVX) != 0;
  if (!osSaves || !avx) return false;
  // The system must save and restore the SSE and the upper AVX halves.
  if ((ExtendedControlRegister0() & 0x6) != 0x6) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0;
}

SimdPath ActiveSimdPath() noexcept {
  if (forceSse2.load(std::memory_order_relaxed)) return SimdPath::kSse2;
  int32_t path = detected.load(std::memory_order_relaxed);
  if (path == 0) {
    path = static_cast<int32_t>(ProcessorHasAvx2() ? SimdPath::kAvx2 : SimdPath::kSse2);
    detected.store(path, std::memory_order_relaxed);
  }
  return static_cast<SimdPath>(path);
}

void ForceSse2PathForTesting(bool force) noexcept {
  forceSse2.store(force, std::memory_order_relaxed);
}

}  // namespace orvik
