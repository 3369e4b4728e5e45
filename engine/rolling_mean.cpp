/*
 * Takes the series in exact groups of four as far as they go, then hands the state reached to the
 * bar-by-bar loop, which fills in the remaining means.
 */
#include "engine/rolling_mean.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

double ExactVolumeLimit(int32_t windowBars) noexcept {
  const double bars = static_cast<double>(windowBars < 1 ? 1 : windowBars) + 8.0;
  // For 20 bars the factor is 28, so five halvings stop at 2^48, as 2^49 * 28 still exceeds 2^53.
  double limit = 0x1p53;
  while (limit * bars > 0x1p53) limit *= 0.5;
  return limit;
}

RollingMeanState ExactRollingMean(const float* volume, int32_t volumePeriod, double limit,
                                  const RollingMeanState& from, int32_t end, float* out) noexcept {
  return ExactRollingMeanGroups(volume, volumePeriod, limit, from, end, out, [](int32_t) {});
}

void RollingMeanVolume(const float* volume, int32_t barCount, int32_t volumePeriod,
                       float* averageVolume) noexcept {
  if (barCount < 1) return;
  const int32_t period = volumePeriod < 1 ? 1 : volumePeriod;
  // No window holds more than barCount bars, so capping the period here keeps a huge one from
  // lowering the limit needlessly.
  const RollingMeanState exact =
      ExactRollingMean(volume, period, ExactVolumeLimit(period < barCount ? period : barCount),
                       RollingMeanState(), barCount, averageVolume);
  ForEachRollingMean(volume, barCount, period, exact,
                     [averageVolume](int32_t i, float mean) { averageVolume[i] = mean; });
}

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik
