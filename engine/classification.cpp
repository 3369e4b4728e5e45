#include "engine/classification.h"

#include "engine/rolling_window_max.h"
#include "engine/simd.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

namespace {

// 1 or +0, selected by bit operations (see Select), so that every pass over
// bars vectorises whatever else its loop holds.
inline float Flag(bool b) { return Select(b, 1.0f, 0.0f); }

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

using rolling_max::FoldOfThree;

// The peak of bar 0 or 1's three-bar window, which reaches back to bar 0.
inline float PeakOfThreeNearStart(const float* volume, int32_t i) {
  return i == 0 ? volume[0] : rolling_max::Later(volume[0], volume[1]);
}

// Whether a mode's value is that of a bar without flags unless the bar is
// yellow: the signals, the ptBlue flag and the yellow flag, each of which
// needs the yellow tier. A bar is yellow only when its volume is over
// yellowFactor times its baseline, which few bars are.
constexpr bool ZeroUnlessYellow(OutputMode mode) {
  return mode == kSignal || mode == kScanSignal || (mode >= kBuy && mode <= kYellow) ||
         mode == kPtBlue;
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
  BarColumns columns;
  columns.open = open;
  columns.close = close;
  columns.volume = volume;
  columns.timeOfDay = timeOfDay;
  columns.baseline = baseline;
  columns.prevDayHigh = prevHigh;
  columns.prevDayLow = prevLow;
  const RoundedWindow blueWindow = RoundedWindowOf(p.blueStartTime, p.blueEndTime);
  const auto classify = [&](int32_t k, float peakK, bool lookBack) {
    return ModeValue<kMode>(ClassifyKernel(p, blueWindow, InputsAt(columns, k, peakK, lookBack)));
  };
  int32_t k = 0;
  if (begin == 0 && n > 0) {
    // Bar 0 has no look-back.
    out[0] = classify(0, kPeak == PeakSource::kArray ? peak[0] : volume[0], false);
    k = 1;
  }
  if constexpr (kPeak == PeakSource::kOfThree) {
    // Bar 1's window starts at bar 0 (a stretch may begin at bar 1); from
    // bar 2 on it holds three bars.
    for (; k < n && begin + k < 2; ++k) {
      out[k] = classify(k, PeakOfThreeNearStart(series.volume, begin + k), true);
    }
    for (; k < n; ++k) {
      out[k] = classify(k, FoldOfThree(volume[k - 2], volume[k - 1], volume[k]), true);
    }
    return;
  }
  if constexpr (ZeroUnlessYellow(kMode)) {
    // Sixteen bars none of which is over its yellow threshold hold no yellow
    // bar, so each takes the value of a bar without flags; only the few
    // groups with such a bar are classified. With openingOnly the signals
    // of a bar outside the opening window are not allowed, and its value
    // is that of a bar without flags too: only groups that also hold an
    // opening-window time, about one a session, are classified.
    constexpr bool kWindowOnly = !kAnyTime && ModeReadsSignalsAllowed(kMode);
    const float none = ModeValue<kMode>(BarFlags{});
    for (; n - k >= 16; k += 16) {
      if ((!kWindowOnly ||
           simd::AnyInRangeOf<16>(timeOfDay + k, kOpeningTimeFrom, kOpeningTimeTo)) &&
          simd::AnyOfSixteenOver(volume + k, baseline + k, p.yellowFactor)) {
        for (int32_t j = k; j < k + 16; ++j) out[j] = classify(j, volume[j], true);
      } else {
        for (int32_t j = k; j < k + 16; j += simd::kLanes) simd::StoreLanes(out + j, none);
      }
    }
  }
  // Bar i - 1's threshold test is recomputed rather than carried, so that
  // nothing passes from one iteration to the next.
  for (; k < n; ++k) {
    out[k] = classify(k, kPeak == PeakSource::kArray ? peak[k] : volume[k], true);
  }
}

template <OutputMode kMode, PeakSource kPeak>
void PassAt(const BarSeries& series, const EngineParameters& p, const WorkingArrays& a,
            int32_t begin, int32_t end, float* output) {
  // With openingOnly off every bar may signal: a pass of its own, in which
  // the test is a constant, for the modes that read it.
  if constexpr (ModeReadsSignalsAllowed(kMode)) {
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
  BarColumns columns;
  columns.open = series.open;
  columns.close = series.close;
  columns.volume = series.volume;
  columns.timeOfDay = series.timeOfDay;
  columns.baseline = arrays.volumeBaseline;
  columns.prevDayHigh = arrays.prevDayHigh;
  columns.prevDayLow = arrays.prevDayLow;
  return ClassifyKernel(parameters,
                        RoundedWindowOf(parameters.blueStartTime, parameters.blueEndTime),
                        InputsAt(columns, i, arrays.volumePeak[i], i > 0));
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
