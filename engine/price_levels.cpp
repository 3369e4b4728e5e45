/*
 * Fills one output value per bar with the level that the mode selects. WritePriceLevels picks the
 * formula once, outside the loop, and Fill applies it to each bar's high and low; no bar depends
 * on another. The formulas come from the inline helpers in the header, which also settle which NaN
 * is passed on.
 */
#include "engine/price_levels.h"

#include "engine/simd.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {
namespace {

// One loop per mode, so that each is a plain pass the compiler can keep in
// registers (and vectorise where the mode allows).
template <typename Level>
void Fill(const float* high, const float* low, int32_t n, float* output, Level level) {
  for (int32_t i = 0; i < n; ++i) output[i] = level(high[i], low[i]);
}

}  // namespace

void WritePriceLevels(const BarSeries& series, float riskAmount, OutputMode mode,
                      float* output) noexcept {
  const float* high = series.high;
  const float* low = series.low;
  const int32_t n = series.barCount;
  switch (mode) {
    case kZero:
      // The check must come before the cast, which would turn a negative count into a huge size.
      // The other modes need none, as the loop in Fill does not run for n <= 0.
      if (n > 0) simd::StoreZeros(output, static_cast<size_t>(n));
      break;
    case kStopLoss:
      Fill(high, low, n, output, [](float h, float l) { return StopLossDistance(BarRange(h, l)); });
      break;
    case kQuantity:
      Fill(high, low, n, output,
           [riskAmount](float h, float l) { return PositionQuantity(riskAmount, BarRange(h, l)); });
      break;
    case kMid:
      Fill(high, low, n, output, [](float h, float l) { return MidpointFloor(h, l); });
      break;
    case kR1:
      Fill(high, low, n, output,
           [](float h, float l) { return AddFirstNaNWins(h, BarRange(h, l)); });
      break;
    case kR2:
      Fill(high, low, n, output, [](float h, float l) {
        // The range is doubled before it is added, so the sum with the high is rounded once.
        const float r = BarRange(h, l);
        return AddFirstNaNWins(h, r + r);
      });
      break;
    case kR3:
      Fill(high, low, n, output,
           [](float h, float l) { return AddFirstNaNWins(h, BarRange(h, l) * 3.0f); });
      break;
    case kS1:
      // The support levels start from the low, so a NaN low wins over a NaN range.
      Fill(high, low, n, output,
           [](float h, float l) { return SubtractFirstNaNWins(l, BarRange(h, l)); });
      break;
    case kS2:
      Fill(high, low, n, output, [](float h, float l) {
        const float r = BarRange(h, l);
        return SubtractFirstNaNWins(l, r + r);
      });
      break;
    case kS3:
      Fill(high, low, n, output,
           [](float h, float l) { return SubtractFirstNaNWins(l, BarRange(h, l) * 3.0f); });
      break;
    default: break;
  }
}

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik
