#include "engine/classification.h"

#include "engine/bar_math.h"

namespace orvik {

BarFlags ClassifyBar(const BarSeries& series,
                     const EngineParameters& parameters,
                     const WorkingArrays& arrays, int32_t i) noexcept {
  BarFlags f;
  const int32_t t = RoundHalfAway(series.timeOfDay[i]);
  const float volume = series.volume[i];
  const float baseline = arrays.volumeBaseline[i];

  const float yellowThreshold = parameters.yellowFactor * baseline;
  bool decliningFollowOn = false;
  if (i > 0) {
    const float previous = series.volume[i - 1];
    const float previousThreshold =
        parameters.yellowFactor * arrays.volumeBaseline[i - 1];
    decliningFollowOn = previous > previousThreshold && volume < previous;
  }
  f.yellow = volume > yellowThreshold && !decliningFollowOn;

  const float blueThreshold = parameters.blueFactor * baseline;
  f.blue = volume > blueThreshold && t >= parameters.blueStartTime &&
           t < parameters.blueEndTime && !f.yellow;

  const float orangeThreshold = parameters.orangeFactor * baseline;
  f.orange = volume == arrays.volumePeak[i] && volume > orangeThreshold &&
             !f.yellow && !f.blue;

  const float prevHigh = arrays.prevDayHigh[i];
  const float prevLow = arrays.prevDayLow[i];
  const float close = series.close[i];
  if (!(prevHigh == NoPreviousDay || prevLow == NoPreviousDay)) {
    f.aboveDayHigh = close > prevHigh;
    f.belowDayLow = prevLow > close;
  }
  f.ptBlue = f.yellow && (f.aboveDayHigh || f.belowDayLow);
  f.signalsAllowed = parameters.openingOnly == 0 || InOpeningWindow(t);

  const float open = series.open[i];
  f.buy = f.signalsAllowed && f.yellow && f.aboveDayHigh && close > open;
  f.sell = f.signalsAllowed && f.yellow && f.belowDayLow && open > close;
  f.scanBuy = f.signalsAllowed && f.ptBlue && f.aboveDayHigh;
  f.scanSell = f.signalsAllowed && f.ptBlue && f.belowDayLow;
  return f;
}

namespace {

inline float Flag(bool b) { return b ? 1.0f : 0.0f; }

template <OutputMode kMode>
inline float ModeValue(const BarFlags& f, const WorkingArrays& arrays,
                       int32_t i) {
  if constexpr (kMode == kTierCode) {
    return f.yellow ? 3.0f : f.blue ? 2.0f : f.orange ? 1.0f : 0.0f;
  } else if constexpr (kMode == kSignal) {
    return f.buy ? 1.0f : f.sell ? -1.0f : 0.0f;
  } else if constexpr (kMode == kScanSignal) {
    return f.scanBuy ? 1.0f : f.scanSell ? -1.0f : 0.0f;
  } else if constexpr (kMode == kColor) {
    return f.yellow ? kYellowColor
           : f.blue ? kBlueColor
           : f.orange ? kOrangeColor
                      : kNoTierColor;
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
  } else if constexpr (kMode == kPtBlue) {
    return Flag(f.ptBlue);
  } else if constexpr (kMode == kPrevDayHigh) {
    return arrays.prevDayHigh[i];
  } else {
    static_assert(kMode == kPrevDayLow, "modes 0 to 13 only");
    return arrays.prevDayLow[i];
  }
}

template <OutputMode kMode>
void Pass(const BarSeries& series, const EngineParameters& parameters,
          const WorkingArrays& arrays, float* output) {
  const int32_t n = series.barCount;
  if constexpr (kMode == kPrevDayHigh || kMode == kPrevDayLow) {
    // The levels are copied out as they are; the flags would be dropped.
    const float* level =
        kMode == kPrevDayHigh ? arrays.prevDayHigh : arrays.prevDayLow;
    for (int32_t i = 0; i < n; ++i) output[i] = level[i];
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const BarFlags f = ClassifyBar(series, parameters, arrays, i);
    output[i] = ModeValue<kMode>(f, arrays, i);
  }
}

}  // namespace

void WriteClassifiedOutputs(const BarSeries& series,
                            const EngineParameters& parameters,
                            const WorkingArrays& arrays, OutputMode mode,
                            float* output) noexcept {
  switch (mode) {
    case kTierCode: return Pass<kTierCode>(series, parameters, arrays, output);
    case kSignal: return Pass<kSignal>(series, parameters, arrays, output);
    case kScanSignal: return Pass<kScanSignal>(series, parameters, arrays, output);
    case kColor: return Pass<kColor>(series, parameters, arrays, output);
    case kBuy: return Pass<kBuy>(series, parameters, arrays, output);
    case kSell: return Pass<kSell>(series, parameters, arrays, output);
    case kScanBuy: return Pass<kScanBuy>(series, parameters, arrays, output);
    case kScanSell: return Pass<kScanSell>(series, parameters, arrays, output);
    case kYellow: return Pass<kYellow>(series, parameters, arrays, output);
    case kBlue: return Pass<kBlue>(series, parameters, arrays, output);
    case kOrange: return Pass<kOrange>(series, parameters, arrays, output);
    case kPtBlue: return Pass<kPtBlue>(series, parameters, arrays, output);
    case kPrevDayHigh: return Pass<kPrevDayHigh>(series, parameters, arrays, output);
    case kPrevDayLow: return Pass<kPrevDayLow>(series, parameters, arrays, output);
    default: return;
  }
}

}  // namespace orvik
