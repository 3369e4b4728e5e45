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

// The value of a mode from the bar's flags, taken by value so that the pass
// keeps them in registers.
template <OutputMode kMode>
inline float FlagValue(bool yellow, bool blue, bool orange, bool ptBlue,
                       bool buy, bool sell, bool scanBuy, bool scanSell) {
  // Written as sums and one-way selects rather than chains of conditions:
  // the tiers exclude one another, and buy and sell too, so the values are
  // the same and the loop stays free of branches.
  if constexpr (kMode == kTierCode) {
    return static_cast<float>(3 * yellow + 2 * blue + orange);
  } else if constexpr (kMode == kSignal) {
    return static_cast<float>(buy - sell);
  } else if constexpr (kMode == kScanSignal) {
    // scanBuy and scanSell can hold together (a previous low above the
    // previous high); scanBuy wins.
    return static_cast<float>(scanBuy - (scanSell & !scanBuy));
  } else if constexpr (kMode == kColor) {
    float color = kNoTierColor;
    color = orange ? kOrangeColor : color;
    color = blue ? kBlueColor : color;
    color = yellow ? kYellowColor : color;
    return color;
  } else if constexpr (kMode == kBuy) {
    return Flag(buy);
  } else if constexpr (kMode == kSell) {
    return Flag(sell);
  } else if constexpr (kMode == kScanBuy) {
    return Flag(scanBuy);
  } else if constexpr (kMode == kScanSell) {
    return Flag(scanSell);
  } else if constexpr (kMode == kYellow) {
    return Flag(yellow);
  } else if constexpr (kMode == kBlue) {
    return Flag(blue);
  } else if constexpr (kMode == kOrange) {
    return Flag(orange);
  } else {
    static_assert(kMode == kPtBlue, "modes 0 to 11 only");
    return Flag(ptBlue);
  }
}

template <OutputMode kMode>
void ClassifiedPass(const BarSeries& series,
                    const EngineParameters& parameters,
                    const WorkingArrays& arrays, float* __restrict output);

template <OutputMode kMode>
void Pass(const BarSeries& series, const EngineParameters& parameters,
          const WorkingArrays& arrays, float* __restrict output) {
  const int32_t n = series.barCount;
  if constexpr (kMode == kPrevDayHigh || kMode == kPrevDayLow) {
    // The levels are copied out as they are; the flags would be dropped.
    const float* level =
        kMode == kPrevDayHigh ? arrays.prevDayHigh : arrays.prevDayLow;
    for (int32_t i = 0; i < n; ++i) output[i] = level[i];
  } else {
    ClassifiedPass<kMode>(series, parameters, arrays, output);
  }
}

template <OutputMode kMode>
void ClassifiedPass(const BarSeries& series,
                    const EngineParameters& parameters,
                    const WorkingArrays& arrays, float* __restrict output) {
  const int32_t n = series.barCount;
  // Bar 0 has no look-back.
  output[0] = ModeValue<kMode>(ClassifyBar(series, parameters, arrays, 0),
                               arrays, 0);
  // Bars 1 on: the steps of ClassifyBar with & and | on plain values and no
  // early exit, so that the loop vectorises (four bars per instruction on
  // SSE2). Bar i - 1's threshold test is recomputed rather than carried, so
  // that nothing passes from one iteration to the next.
  const float* __restrict open = series.open;
  const float* __restrict close = series.close;
  const float* __restrict volume = series.volume;
  const float* __restrict timeOfDay = series.timeOfDay;
  const float* __restrict baseline = arrays.volumeBaseline;
  const float* __restrict peak = arrays.volumePeak;
  const float* __restrict prevHigh = arrays.prevDayHigh;
  const float* __restrict prevLow = arrays.prevDayLow;
  const float yellowFactor = parameters.yellowFactor;
  const float blueFactor = parameters.blueFactor;
  const float orangeFactor = parameters.orangeFactor;
  const int32_t blueStart = parameters.blueStartTime;
  const int32_t blueEnd = parameters.blueEndTime;
  const bool anyTime = parameters.openingOnly == 0;
  for (int32_t i = 1; i < n; ++i) {
    const int32_t t = RoundHalfAway(timeOfDay[i]);
    const float v = volume[i];
    const float base = baseline[i];
    const bool previousOver = volume[i - 1] > yellowFactor * baseline[i - 1];
    const bool decliningFollowOn = previousOver & (v < volume[i - 1]);
    const bool yellow = (v > yellowFactor * base) & !decliningFollowOn;
    const bool blue = (v > blueFactor * base) & (t >= blueStart) &
                      (t < blueEnd) & !yellow;
    const bool orange =
        (v == peak[i]) & (v > orangeFactor * base) & !yellow & !blue;
    const float high = prevHigh[i];
    const float low = prevLow[i];
    const float c = close[i];
    const bool hasPrevious =
        !((high == NoPreviousDay) | (low == NoPreviousDay));
    const bool aboveDayHigh = hasPrevious & (c > high);
    const bool belowDayLow = hasPrevious & (low > c);
    const bool ptBlue = yellow & (aboveDayHigh | belowDayLow);
    const bool signalsAllowed = anyTime | TimeInOpeningWindow(timeOfDay[i]);
    const bool buy = signalsAllowed & yellow & aboveDayHigh & (c > open[i]);
    const bool sell = signalsAllowed & yellow & belowDayLow & (open[i] > c);
    const bool scanBuy = signalsAllowed & ptBlue & aboveDayHigh;
    const bool scanSell = signalsAllowed & ptBlue & belowDayLow;
    output[i] = FlagValue<kMode>(yellow, blue, orange, ptBlue, buy, sell,
                                 scanBuy, scanSell);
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
