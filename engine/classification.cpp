#include "engine/classification.h"

namespace orvik {

namespace {

inline float Flag(bool b) { return b ? 1.0f : 0.0f; }

// The value a mode from 0 to 11 writes for a bar's flags. Written as sums
// and one-way selects rather than chains of conditions: the tiers exclude
// one another, and buy and sell too, so the values are the same and the
// pass stays free of branches.
template <OutputMode kMode>
ORVIK_ALWAYS_INLINE float ModeValue(const BarFlags& f) {
  if constexpr (kMode == kTierCode) {
    return static_cast<float>(3 * f.yellow + 2 * f.blue + f.orange);
  } else if constexpr (kMode == kSignal) {
    return static_cast<float>(f.buy - f.sell);
  } else if constexpr (kMode == kScanSignal) {
    // scanBuy and scanSell can hold together (a previous low above the
    // previous high); scanBuy wins.
    return static_cast<float>(f.scanBuy - (f.scanSell & !f.scanBuy));
  } else if constexpr (kMode == kColor) {
    float color = kNoTierColor;
    color = f.orange ? kOrangeColor : color;
    color = f.blue ? kBlueColor : color;
    color = f.yellow ? kYellowColor : color;
    return color;
  } else if constexpr (kMode == kBuy) {
    return Flag(f.buy);
  } else if constexpr (kMode == kSell) {
    return Flag(f.sell);
  } else if constexpr (kMode == kScanBuy) {
    return Flag(f.scanBuy);
  } else if constexpr (kMode == kScanSell) {
    return Flag(f.scanSell);
  } else if constexpr (kMode == kYellow) {
    return Flag(f.yellow);
  } else if constexpr (kMode == kBlue) {
    return Flag(f.blue);
  } else if constexpr (kMode == kOrange) {
    return Flag(f.orange);
  } else {
    static_assert(kMode == kPtBlue, "modes 0 to 11 only");
    return Flag(f.ptBlue);
  }
}

template <OutputMode kMode>
void Pass(const BarSeries& series, const EngineParameters& parameters, const WorkingArrays& arrays,
          int32_t begin, int32_t end, float* output) {
  const int32_t n = end - begin;
  const float* __restrict open = series.open + begin;
  const float* __restrict close = series.close + begin;
  const float* __restrict volume = series.volume + begin;
  const float* __restrict timeOfDay = series.timeOfDay + begin;
  const float* __restrict baseline = arrays.volumeBaseline;
  const float* __restrict peak = arrays.volumePeak;
  const float* __restrict prevHigh = arrays.prevDayHigh;
  const float* __restrict prevLow = arrays.prevDayLow;
  float* __restrict out = output + begin;
  const EngineParameters p = parameters;
  int32_t k = 0;
  if (begin == 0 && n > 0) {
    // Bar 0 has no look-back; its own values stand in for bar -1's.
    out[0] = ModeValue<kMode>(ClassifyKernel(
        p, BarInputs{open[0], close[0], volume[0], timeOfDay[0], baseline[0], peak[0], prevHigh[0],
                     prevLow[0], false, volume[0], baseline[0]}));
    k = 1;
  }
  // Bar i - 1's threshold test is recomputed rather than carried, so that
  // nothing passes from one iteration to the next.
  for (; k < n; ++k) {
    out[k] = ModeValue<kMode>(ClassifyKernel(
        p, BarInputs{open[k], close[k], volume[k], timeOfDay[k], baseline[k], peak[k], prevHigh[k],
                     prevLow[k], true, volume[k - 1], baseline[k - 1]}));
  }
}

}  // namespace

BarFlags ClassifyBar(const BarSeries& series, const EngineParameters& parameters,
                     const WorkingArrays& arrays, int32_t i) noexcept {
  const int32_t before = i > 0 ? i - 1 : 0;
  return ClassifyKernel(
      parameters,
      BarInputs{series.open[i], series.close[i], series.volume[i], series.timeOfDay[i],
                arrays.volumeBaseline[i], arrays.volumePeak[i], arrays.prevDayHigh[i],
                arrays.prevDayLow[i], i > 0, series.volume[before], arrays.volumeBaseline[before]});
}

void WriteClassifiedOutputs(const BarSeries& series, const EngineParameters& parameters,
                            const WorkingArrays& arrays, int32_t begin, int32_t end,
                            OutputMode mode, float* output) noexcept {
  const EngineParameters& p = parameters;
  const WorkingArrays& a = arrays;
  switch (mode) {
    case kTierCode: return Pass<kTierCode>(series, p, a, begin, end, output);
    case kSignal: return Pass<kSignal>(series, p, a, begin, end, output);
    case kScanSignal: return Pass<kScanSignal>(series, p, a, begin, end, output);
    case kColor: return Pass<kColor>(series, p, a, begin, end, output);
    case kBuy: return Pass<kBuy>(series, p, a, begin, end, output);
    case kSell: return Pass<kSell>(series, p, a, begin, end, output);
    case kScanBuy: return Pass<kScanBuy>(series, p, a, begin, end, output);
    case kScanSell: return Pass<kScanSell>(series, p, a, begin, end, output);
    case kYellow: return Pass<kYellow>(series, p, a, begin, end, output);
    case kBlue: return Pass<kBlue>(series, p, a, begin, end, output);
    case kOrange: return Pass<kOrange>(series, p, a, begin, end, output);
    case kPtBlue: return Pass<kPtBlue>(series, p, a, begin, end, output);
    default: return;
  }
}

}  // namespace orvik
