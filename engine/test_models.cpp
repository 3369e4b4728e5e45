/*
 * Computes, one bar at a time in scalar code, the values the engine's results are compared with.
 * RunModel builds the averages first, then the baseline derived from them, the volume peaks and
 * the previous day's range, and only then the flags, because a bar's flags read those arrays at
 * its own index and the baseline also one bar back. ModeValue turns a finished Run and its bars
 * into the single number an output mode gives. No state outlives a call, apart from the generator
 * inside Rng.
 */
#include "engine/test_models.h"

#include <math.h>

#include <algorithm>
#include <deque>

#include "engine/bar_math.h"

namespace orvik::model {

int32_t RoundKey(float v) {
  const float shifted = v < 0.0f ? v - 0.5f : v + 0.5f;
  const double cut = trunc(static_cast<double>(shifted));
  // Written as a negated range test so that NaN, which fails both comparisons, takes this return
  // and never reaches the cast, which would be undefined for it.
  if (!(cut >= -2147483648.0 && cut <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(cut);
}

bool InOpeningWindow(int32_t roundedTime) { return roundedTime >= 91500 && roundedTime <= 91999; }

std::vector<float> RollingMean(const std::vector<float>& volume, int32_t volumePeriod) {
  const size_t p = volumePeriod < 1 ? 1 : static_cast<size_t>(volumePeriod);
  std::vector<float> out(volume.size());
  double sum = 0.0;
  for (size_t i = 0; i < volume.size(); ++i) {
    sum += static_cast<double>(volume[i]);
    // With a period of 3, bar 3 drops volume[0]. A NaN or infinity is not undone by this: the sum
    // is NaN from the time it leaves, at the latest.
    if (i >= p) sum -= static_cast<double>(volume[i - p]);
    const size_t n = std::min(i + 1, p);
    const float mean = static_cast<float>(sum / static_cast<double>(n));
    // The comparison is false for a NaN mean, so NaN passes through instead of becoming 1.
    out[i] = 1.0f > mean ? 1.0f : mean;
  }
  return out;
}

// A day's level is taken at its first opening-window bar and held until another day's window bar
// replaces it. Bars before that point in a new day therefore still carry the earlier day's level,
// and bars before the first anchor use their own average.
std::vector<float> Baseline(const std::vector<float>& averageVolume,
                            const std::vector<float>& timeOfDay, const std::vector<float>& dayKey,
                            bool anchor) {
  if (!anchor) return averageVolume;
  std::vector<float> out(averageVolume.size());
  float anchorValue = 0.0f;
  int32_t anchoredDay = -1;
  for (size_t i = 0; i < averageVolume.size(); ++i) {
    const int32_t t = RoundKey(timeOfDay[i]);
    const int32_t d = RoundKey(dayKey[i]);
    if (InOpeningWindow(t) && d != anchoredDay) {
      anchorValue = averageVolume[i == 0 ? 0 : i - 1];
      // Also true for NaN, in which case the window bar's own average is tried instead.
      if (!(anchorValue > 0.0f)) anchorValue = averageVolume[i];
      anchoredDay = d;
    }
    out[i] = anchorValue > 0.0f ? anchorValue : averageVolume[i];
  }
  return out;
}

// The queue holds indices whose values fall from front to back, so the front is the window's
// maximum. For 5, 3, 4, 2 and a window of 3, the 4 removes the 3; at the last bar index 0 expires
// and the result is 4.
std::vector<float> RollingMax(const std::vector<float>& values, int32_t window) {
  // 64 bits keep front + w from wrapping for a window of INT32_MAX, even where size_t has 32 bits.
  const uint64_t w = window >= 1 ? static_cast<uint64_t>(window) : 1;
  std::vector<float> out(values.size());
  std::deque<size_t> queue;
  for (size_t i = 0; i < values.size(); ++i) {
    // The front index is at most i - W.
    while (!queue.empty() && queue.front() + w <= i) queue.pop_front();
    while (!queue.empty() && values[i] >= values[queue.back()]) queue.pop_back();
    queue.push_back(i);
    out[i] = values[queue.front()];
  }
  return out;
}

void PreviousDay(const std::vector<float>& high, const std::vector<float>& low,
                 const std::vector<float>& dayKey, std::vector<float>* prevHigh,
                 std::vector<float>* prevLow) {
  const size_t n = high.size();
  prevHigh->assign(n, 0.0f);
  prevLow->assign(n, 0.0f);
  float carriedHigh = NoPreviousDay;
  float carriedLow = NoPreviousDay;
  size_t s = 0;
  while (s < n) {
    const int32_t k = RoundKey(dayKey[s]);
    float dayHigh = high[s];
    float dayLow = low[s];
    size_t e = s + 1;
    // A day is a stretch of neighbouring bars with equal rounded keys; a key that returns later
    // starts a new day.
    while (e < n && RoundKey(dayKey[e]) == k) {
      // A NaN after the day's first bar is passed over, but one in the first bar stays, since no
      // comparison with it is true.
      if (high[e] > dayHigh) dayHigh = high[e];
      if (low[e] < dayLow) dayLow = low[e];
      ++e;
    }
    for (size_t m = s; m < e; ++m) {
      (*prevHigh)[m] = carriedHigh;
      (*prevLow)[m] = carriedLow;
    }
    // Carried only after the fill, so a day's bars never see their own range.
    carriedHigh = dayHigh;
    carriedLow = dayLow;
    s = e;
  }
}

Run RunModel(const test::Bars& bars, const EngineParameters& parameters) {
  Run run;
  run.averageVolume = RollingMean(bars.volume, parameters.volumePeriod);
  run.volumeBaseline =
      Baseline(run.averageVolume, bars.timeOfDay, bars.dayKey, parameters.anchorBaseline != 0);
  run.volumePeak = RollingMax(bars.volume, parameters.peakWindow);
  PreviousDay(bars.high, bars.low, bars.dayKey, &run.prevDayHigh, &run.prevDayLow);
  const float yellowFactor = parameters.yellowFactor;
  for (int32_t i = 0; i < bars.size(); ++i) {
    Flags f;
    const int32_t t = RoundKey(bars.timeOfDay[i]);
    const float v = bars.volume[i];
    const float baseline = run.volumeBaseline[i];
    const float yellowThreshold = yellowFactor * baseline;
    bool decliningFollowOn = false;
    if (i > 0) {
      const float previousThreshold = yellowFactor * run.volumeBaseline[i - 1];
      // Tests the previous volume, not its yellow flag: with a threshold of 200 throughout,
      // volumes 500, 400, 300 make only the first bar yellow.
      decliningFollowOn = bars.volume[i - 1] > previousThreshold && v < bars.volume[i - 1];
    }
    f.yellow = v > yellowThreshold && !decliningFollowOn;
    const float blueThreshold = parameters.blueFactor * baseline;
    f.blue = v > blueThreshold && t >= parameters.blueStartTime && t < parameters.blueEndTime &&
             !f.yellow;
    const float orangeThreshold = parameters.orangeFactor * baseline;
    // The peak is copied from the volumes, so exact equality is sound; a bar that ties the
    // window's maximum also passes.
    f.orange = v == run.volumePeak[i] && v > orangeThreshold && !f.yellow && !f.blue;
    const float ph = run.prevDayHigh[i];
    const float pl = run.prevDayLow[i];
    const float close = bars.close[i];
    if (ph == NoPreviousDay || pl == NoPreviousDay) {
      f.aboveDayHigh = false;
      f.belowDayLow = false;
    } else {
      f.aboveDayHigh = close > ph;
      f.belowDayLow = pl > close;
    }
    f.ptBlue = f.yellow && (f.aboveDayHigh || f.belowDayLow);
    f.signalsAllowed = parameters.openingOnly == 0 || InOpeningWindow(t);
    f.buy = f.signalsAllowed && f.yellow && f.aboveDayHigh && close > bars.open[i];
    f.sell = f.signalsAllowed && f.yellow && f.belowDayLow && bars.open[i] > close;
    // Unlike buy, this ignores whether the bar closed above its open, so every buy bar is also a
    // scanBuy bar.
    f.scanBuy = f.signalsAllowed && f.ptBlue && f.aboveDayHigh;
    f.scanSell = f.signalsAllowed && f.ptBlue && f.belowDayLow;
    run.flags.push_back(f);
  }
  return run;
}

namespace {

float Flag(bool b) { return b ? 1.0f : 0.0f; }

float FloorToFloat(float x) { return static_cast<float>(floor(static_cast<double>(x))); }

}  // namespace

bool ModeValue(const Run& run, const test::Bars& bars, const EngineParameters& parameters,
               OutputMode mode, int32_t i, float* value) {
  const Flags& f = run.flags[i];
  const float high = bars.high[i];
  const float low = bars.low[i];
  const float difference = high - low;
  // The floor of 0.01 keeps the division in mode 16 away from zero when high equals low.
  const float range = 0.01f > difference ? 0.01f : difference;
  switch (mode) {
    case 0: *value = f.yellow ? 3.0f : f.blue ? 2.0f : f.orange ? 1.0f : 0.0f; break;
    case 1: *value = f.buy ? 1.0f : f.sell ? -1.0f : 0.0f; break;
    case 2: *value = f.scanBuy ? 1.0f : f.scanSell ? -1.0f : 0.0f; break;
    case 3:
      *value = f.yellow ? 10344945.0f : f.blue ? 7457838.0f : f.orange ? 15885656.0f : 11119017.0f;
      break;
    case 4: *value = Flag(f.buy); break;
    case 5: *value = Flag(f.sell); break;
    case 6: *value = Flag(f.scanBuy); break;
    case 7: *value = Flag(f.scanSell); break;
    case 8: *value = Flag(f.yellow); break;
    case 9: *value = Flag(f.blue); break;
    case 10: *value = Flag(f.orange); break;
    case 11: *value = Flag(f.ptBlue); break;
    case 12: *value = run.prevDayHigh[i]; break;
    case 13: *value = run.prevDayLow[i]; break;
    case 14: *value = 0.0f; break;
    case 15: {
      // Rounds to tenths before the minimum applies: a range of 0.04 rounds to 0 and then gives
      // 0.1.
      const float q = roundf(range * 10.0f) / 10.0f;
      *value = 0.1f > q ? 0.1f : q;
      break;
    }
    case 16: *value = FloorToFloat(parameters.riskAmount / range); break;
    case 17: *value = FloorToFloat((low + high) * 0.5f); break;
    case 18: *value = high + range; break;
    case 19: *value = high + (range + range); break;
    case 20: *value = high + range * 3.0f; break;
    case 21: *value = low - range; break;
    case 22: *value = low - (range + range); break;
    case 23: *value = low - range * 3.0f; break;
    default: return false;
  }
  return true;
}

float Rng::Uniform(float lo, float hi) {
  // The fraction stays below 1, but the final rounding to float can still return hi itself.
  const double fraction = static_cast<double>(Bits()) / 4294967296.0;
  return static_cast<float>(static_cast<double>(lo) +
                            fraction * (static_cast<double>(hi) - static_cast<double>(lo)));
}

}  // namespace orvik::model
