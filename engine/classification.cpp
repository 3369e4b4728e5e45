#include "engine/classification.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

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

// The largest of volume[i - 2], volume[i - 1] and volume[i], ties to the
// later bar; bars before 0 left out.
inline float PeakOfThree(const float* volume, int32_t i) {
  float m = volume[i];
  if (i >= 1) m = volume[i - 1] > m ? volume[i - 1] : m;
  if (i >= 2) m = volume[i - 2] > m ? volume[i - 2] : m;
  return m;
}

template <OutputMode kMode, PeakSource kPeak, bool kAnyTime>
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
  EngineParameters p = parameters;
  if constexpr (kAnyTime) p.openingOnly = 0;  // a constant: the opening-window test folds away
  int32_t k = 0;
  if (begin == 0 && n > 0) {
    // Bar 0 has no look-back; its own values stand in for bar -1's.
    const float peak0 = kPeak == PeakSource::kArray ? peak[0] : volume[0];
    out[0] = ModeValue<kMode>(
        ClassifyKernel(p, BarInputs{open[0], close[0], volume[0], timeOfDay[0], baseline[0], peak0,
                                    prevHigh[0], prevLow[0], false, volume[0], baseline[0]}));
    k = 1;
  }
  if constexpr (kPeak == PeakSource::kOfThree) {
    // Bar 1's window starts at bar 0 (a stretch may begin at bar 1); from
    // bar 2 on it holds three bars.
    for (; k < n && begin + k < 2; ++k) {
      out[k] = ModeValue<kMode>(ClassifyKernel(
          p, BarInputs{open[k], close[k], volume[k], timeOfDay[k], baseline[k],
                       PeakOfThree(series.volume, begin + k), prevHigh[k], prevLow[k], true,
                       volume[k - 1], baseline[k - 1]}));
    }
    // The fold written as the rolling maximum's: Later(Later(v[k-2], v[k-1]), v[k]).
    for (; k < n; ++k) {
      const float earlier = volume[k - 2] > volume[k - 1] ? volume[k - 2] : volume[k - 1];
      const float folded = earlier > volume[k] ? earlier : volume[k];
      out[k] = ModeValue<kMode>(ClassifyKernel(
          p, BarInputs{open[k], close[k], volume[k], timeOfDay[k], baseline[k], folded, prevHigh[k],
                       prevLow[k], true, volume[k - 1], baseline[k - 1]}));
    }
    return;
  }
  // Bar i - 1's threshold test is recomputed rather than carried, so that
  // nothing passes from one iteration to the next.
  for (; k < n; ++k) {
    const float peakK = kPeak == PeakSource::kArray ? peak[k] : volume[k];
    out[k] = ModeValue<kMode>(ClassifyKernel(
        p, BarInputs{open[k], close[k], volume[k], timeOfDay[k], baseline[k], peakK, prevHigh[k],
                     prevLow[k], true, volume[k - 1], baseline[k - 1]}));
  }
}

// Whether a mode's value depends on signalsAllowed: the signal modes, and
// no tier or ptBlue flag.
constexpr bool ReadsSignalsAllowed(OutputMode mode) {
  return mode == kSignal || mode == kScanSignal || mode == kBuy || mode == kSell ||
         mode == kScanBuy || mode == kScanSell;
}

template <OutputMode kMode, PeakSource kPeak>
void PassAt(const BarSeries& series, const EngineParameters& p, const WorkingArrays& a,
            int32_t begin, int32_t end, float* output) {
  // With openingOnly off every bar may signal: a pass of its own, in which
  // the test is a constant, for the modes that read it.
  if constexpr (ReadsSignalsAllowed(kMode)) {
    if (p.openingOnly == 0) return Pass<kMode, kPeak, true>(series, p, a, begin, end, output);
  }
  Pass<kMode, kPeak, false>(series, p, a, begin, end, output);
}

template <OutputMode kMode>
void PassFor(const BarSeries& series, const EngineParameters& p, const WorkingArrays& a,
             int32_t begin, int32_t end, PeakSource peak, float* output) {
  // A mode whose values never depend on the orange tier computes the test
  // and drops it, whatever the peak: one pass serves every source.
  if constexpr (!ModeReadsOrange(kMode)) {
    (void)peak;
    return PassAt<kMode, PeakSource::kOwnVolume>(series, p, a, begin, end, output);
  } else {
    switch (peak) {
      case PeakSource::kArray:
        return PassAt<kMode, PeakSource::kArray>(series, p, a, begin, end, output);
      case PeakSource::kOfThree:
        return PassAt<kMode, PeakSource::kOfThree>(series, p, a, begin, end, output);
      case PeakSource::kOwnVolume:
        return PassAt<kMode, PeakSource::kOwnVolume>(series, p, a, begin, end, output);
    }
  }
}

void Dispatch(const BarSeries& series, const EngineParameters& p, const WorkingArrays& a,
              int32_t begin, int32_t end, OutputMode mode, PeakSource peak, float* output) {
  switch (mode) {
    case kTierCode: return PassFor<kTierCode>(series, p, a, begin, end, peak, output);
    case kSignal: return PassFor<kSignal>(series, p, a, begin, end, peak, output);
    case kScanSignal: return PassFor<kScanSignal>(series, p, a, begin, end, peak, output);
    case kColor: return PassFor<kColor>(series, p, a, begin, end, peak, output);
    case kBuy: return PassFor<kBuy>(series, p, a, begin, end, peak, output);
    case kSell: return PassFor<kSell>(series, p, a, begin, end, peak, output);
    case kScanBuy: return PassFor<kScanBuy>(series, p, a, begin, end, peak, output);
    case kScanSell: return PassFor<kScanSell>(series, p, a, begin, end, peak, output);
    case kYellow: return PassFor<kYellow>(series, p, a, begin, end, peak, output);
    case kBlue: return PassFor<kBlue>(series, p, a, begin, end, peak, output);
    case kOrange: return PassFor<kOrange>(series, p, a, begin, end, peak, output);
    case kPtBlue: return PassFor<kPtBlue>(series, p, a, begin, end, peak, output);
    default: return;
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

OrangeValues OrangeValuesOf(OutputMode mode) noexcept {
  BarFlags orange;
  orange.orange = true;
  const BarFlags none;
  switch (mode) {
    case kColor: return {ModeValue<kColor>(orange), ModeValue<kColor>(none)};
    case kOrange: return {ModeValue<kOrange>(orange), ModeValue<kOrange>(none)};
    default: return {ModeValue<kTierCode>(orange), ModeValue<kTierCode>(none)};
  }
}

void WriteClassifiedOutputs(const BarSeries& series, const EngineParameters& parameters,
                            const WorkingArrays& arrays, int32_t begin, int32_t end,
                            OutputMode mode, float* output, PeakSource peak) noexcept {
  Dispatch(series, parameters, arrays, begin, end, mode, peak, output);
}

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik
