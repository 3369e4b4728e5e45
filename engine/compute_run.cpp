#include "engine/compute_run.h"

#include <assert.h>

#include "engine/classification.h"
#include "engine/previous_day_range.h"
#include "engine/price_levels.h"
#include "engine/rolling_mean.h"
#include "engine/rolling_window_max.h"
#include "engine/simd.h"
#include "engine/volume_baseline.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

namespace {

// Values the orange checks may look at, per bar of the run so far, before
// the run turns to the rolling maximum for good. Two values a bar cost
// well under the rolling maximum's folds or scans, so that no series costs
// much more than those whatever its spikes; the synthetic intraday series
// of the benchmarks needs fewer.
constexpr int64_t kLooksPerBar = 2;

// The series' arrays that a mode's block reads and the output it writes,
// each asked of the caches one block ahead, a line every sixteen bars of
// the mean's pass. From about a million bars on they come from memory: the
// stages of a block would otherwise each wait for the lines of the arrays
// they read first (the anchored baseline on the times, the pass on the
// closes, a stage that reads one array out of memory waiting on nearly
// every line), one stage after another, and the block's arithmetic would
// not overlap its reads. Asking for a line changes no value: the list
// only decides how fast a mode runs.
//
// The k-th array on the list is asked for k * kStaggerBars bars further
// ahead than the first. A host's large arrays may all start at the same
// offset within 64 KB (the Windows heap hands out blocks of 512 KB and more
// at 64 KB boundaries), and then the lines of one bar of all eight arrays
// fall in one set of the second-level cache and contend in memory, which
// made the signal modes 1.3x slower at a million bars. Two kilobytes apart
// they spread over eight sets; arrays that already lie apart stay apart.
class LinesAhead {
 public:
  LinesAhead(const BarSeries& series, const EngineParameters& p, OutputMode mode,
             const float* output, int32_t distance)
      : distance_(distance), limit_(series.barCount - distance) {
    const bool signal = mode == kSignal || mode == kBuy || mode == kSell;
    const bool scan = mode == kScanSignal || mode == kScanBuy || mode == kScanSell;
    const bool readsTime = mode == kTierCode || mode == kColor || mode == kBlue ||
                           mode == kOrange || ((signal || scan) && p.openingOnly != 0);
    Add(series.volume);
    if (ModeReadsPreviousDay(mode)) {
      Add(series.high);
      Add(series.low);
      Add(series.dayKey);
    }
    if (readsTime || p.anchorBaseline != 0) Add(series.timeOfDay);
    // With openingOnly the signal modes read the close and open only in
    // the groups of bars that hold an opening-window time (a few lines a
    // session), and those lines are left to come when they are read.
    const bool everyBarSignals = (signal || scan) && p.openingOnly == 0;
    if (everyBarSignals || mode == kPtBlue) Add(series.close);
    if (signal && p.openingOnly == 0) Add(series.open);
    Add(output);
  }

  // Asks for the line of bar i + distance + k * kStaggerBars of the k-th
  // array when i is a multiple of 16 and that bar is in the series.
  ORVIK_ALWAYS_INLINE void At(int32_t i) const {
    if ((i & 15) != 0) return;
    // The bars left after bar i + distance, which may be negative; each
    // sum below stays under barCount, so nothing overflows.
    const int32_t room = limit_ - i;
    for (int32_t k = 0; k < count_; ++k) {
      if (k * kStaggerBars < room) simd::Prefetch(arrays_[k] + i + distance_ + k * kStaggerBars);
    }
  }

 private:
  static constexpr int32_t kStaggerBars = 512;  // 2 KB of floats

  void Add(const float* a) { arrays_[count_++] = a; }

  const int32_t distance_;  // bars, at most the series' count
  const int32_t limit_;     // the series' count less distance
  const float* arrays_[8] = {};
  int32_t count_ = 0;
};

// The stages of a classified run, with everything they carry from one
// block to the next.
class BlockStages {
 public:
  BlockStages(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
              const float* output, const WorkingArrays& arrays)
      : series_(series),
        arrays_(arrays),
        period_(parameters.volumePeriod),
        exactLimit_(ExactVolumeLimit(period_ < series.barCount ? period_ : series.barCount)),
        anchored_(parameters.anchorBaseline != 0),
        window_(parameters.peakWindow),
        readsPeak_(ModeReadsOrange(mode)),
        readsDays_(ModeReadsPreviousDay(mode)),
        windowsOnly_(ModeReadsSignalsAllowed(mode) && parameters.openingOnly != 0),
        days_(series),
        peaks_(series.volume, series.barCount, parameters.peakWindow, arrays.peakQueue),
        ahead_(series, parameters, mode, output, arrays.blockBars) {}

  // Fills the working arrays for bars begin to end - 1 and says where the
  // pass takes the peak from; volumePeak is filled only for kArray. With
  // kOwnVolume over a window longer than one bar, ChecksOrange() is then
  // true and CheckOrange must follow the pass.
  // A bar's orange test reads its peak only to ask whether its own volume
  // is the largest of its window, and few bars pass the tier's other
  // conditions. So while no NaN volume has come, the pass takes each bar's
  // own volume as its peak and CheckOrange then looks back from each bar
  // that came out orange; the default window of
  // three bars is folded in the pass itself instead. A mode whose values
  // never depend on the orange tier (the signals, and the yellow, blue and
  // ptBlue flags) has no peak at all, and a one-bar window's peak is the
  // bar's own volume.
  // REQUIRES: begin is the previous call's end (0 first), and
  // end - begin <= blockBars.
  PeakSource Fill(int32_t begin, int32_t end) {
    const WorkingArrays& a = arrays_;
    checksOrange_ = false;
    if (begin > 0) {
      // Every block but the last is full: the last values of the block
      // before become element -1 for the look-backs.
      a.averageVolume[-1] = a.averageVolume[a.blockBars - 1];
      a.volumeBaseline[-1] = a.volumeBaseline[a.blockBars - 1];
    }
    FillMeanAndDays(begin, end);
    if (anchored_) {
      anchor_.Fill(series_, begin, end, a.averageVolume, a.volumeBaseline);
    }
    if (!readsPeak_ || window_ == 1) return PeakSource::kOwnVolume;
    if (checking_) {
      // Volumes that the mean took four at a time, the whole block while
      // exact_ holds, are integers: no NaN.
      if (exact_ || !AnyNaN(series_.volume + begin, end - begin)) {
        // The pass folds a three-bar window itself: it carries nothing
        // from block to block, and the two bars before the block hold no
        // NaN either.
        if (window_ == 3) return PeakSource::kOfThree;
        looksLeft_ += kLooksPerBar * (end - begin);
        checksOrange_ = true;
        return PeakSource::kOwnVolume;
      }
      // A window that holds a NaN is the rolling maximum's.
      checking_ = false;
      peaks_.StartAt(begin);
    }
    peaks_.Fill(begin, end, a.volumePeak, exact_);
    return PeakSource::kArray;
  }

  // Whether the last Fill asks for CheckOrange after the pass.
  bool ChecksOrange() const { return checksOrange_; }

  // After the pass that ChecksOrange() asks for: every bar of begin to end - 1 that
  // came out orange keeps the tier only when no volume of its window is
  // greater than its own. Each look-back stops at the last bar found to be
  // its window's peak (IsWindowPeak), so that the looks of bars that are
  // peaks cover each bar once at most; only bars that are not can use the
  // looks up. When they run out, the rolling maximum takes over from that
  // bar for the rest of the run.
  void CheckOrange(int32_t begin, int32_t end, OutputMode mode, float* output) {
    const OrangeValues values = OrangeValuesOf(mode);
    const float* volume = series_.volume;
    float* peak = arrays_.volumePeak;  // peak[k] is bar begin + k's
    const auto check = [&](int32_t i) {
      if (checking_ && looksLeft_ < 0) {
        checking_ = false;
        peaks_.StartAt(i);
        peaks_.Fill(i, end, peak + (i - begin), true);
      }
      bool atPeak;
      if (checking_) {
        int64_t looked = 0;
        atPeak = IsWindowPeak(volume, i, window_, lastPeak_, &looked);
        looksLeft_ -= looked;
        if (atPeak) lastPeak_ = i;
      } else {
        atPeak = volume[i] == peak[i - begin];
      }
      if (!atPeak) output[i] = values.without;
    };
    // The orange bars of each sixteen, one by one from the lanes' mask. Most
    // groups hold none, and the test for any (one mask of the lanes or'ed
    // together) costs less than the mask of every lane.
    int32_t i = begin;
    for (; end - i >= 16; i += 16) {
      if (!simd::AnyOfSixteen<simd::Compare::kEqual>(output + i, values.orange)) continue;
      uint32_t lanes = simd::LanesOfSixteen<simd::Compare::kEqual>(output + i, values.orange);
      for (; lanes != 0; lanes &= lanes - 1) check(i + __builtin_ctz(lanes));
    }
    for (; i < end; ++i) {
      if (output[i] == values.orange) check(i);
    }
  }

 private:
  // averageVolume and, for a mode that reads them, the previous-day
  // levels, while the mean's pass asks for the next block's lines
  // (LinesAhead). The tiers skip the day range, and with it three of the
  // series' arrays. While the window sums are exact the mean is formed four
  // bars at a time, with the day range beside it or after it; from the
  // first bar where they may not be, the carried sum is a serial chain of
  // two additions per bar and the day range runs in its shadow.
  void FillMeanAndDays(int32_t begin, int32_t end) {
    if (readsDays_) {
      FillMean<true>(begin, end);
    } else {
      FillMean<false>(begin, end);
    }
  }

  template <bool kDays>
  void FillMean(int32_t begin, int32_t end) {
    const BarSeries& s = series_;
    float* __restrict mean = arrays_.averageVolume;
    float* __restrict prevHigh = arrays_.prevDayHigh;
    float* __restrict prevLow = arrays_.prevDayLow;
    if (exact_ && windowsOnly_) {
      FillWindowMeans(begin, end);
      if constexpr (kDays) {
        StepPreviousDays(days_, begin, mean_.next, prevHigh, prevLow);
      }
      exact_ = mean_.next == end;
    } else if (exact_) {
      if constexpr (kDays && simd::kLanes == exact_mean::kGroup) {
        // The SSE2 build: the day range of each group of four goes beside
        // the group's mean, whose two-lane divisions leave the room.
        PreviousDayGroups groups(&days_, begin);
        mean_ = ExactRollingMeanGroups(
            s.volume, period_, exactLimit_, mean_, end, mean, [&](int32_t i) {
              groups.Step(i, prevHigh + (i - begin), prevLow + (i - begin));
              ahead_.At(i);
            });
        groups.Finish(mean_.next);
      } else {
        mean_ = ExactRollingMeanGroups(s.volume, period_, exactLimit_, mean_, end, mean,
                                       [&](int32_t i) { ahead_.At(i); });
        // The AVX2 build: the mean's groups keep the vector units busy, so
        // the day range gains nothing beside them; in a loop of its own it
        // takes eight bars a step instead of four.
        if constexpr (kDays) StepPreviousDays(days_, begin, mean_.next, prevHigh, prevLow);
      }
      exact_ = mean_.next == end;
    }
    if (mean_.next == end) return;
    // A local copy of its own keeps the day's range in registers: stores
    // through the output pointers could otherwise alias the state's floats.
    PreviousDaySteps days = days_;
    mean_ = ForEachRollingMean(s.volume, end, period_, mean_, [&](int32_t i, float m) {
      const int32_t k = i - begin;
      mean[k] = m;
      if constexpr (kDays) {
        days.Next(i);
        prevHigh[k] = days.high();
        prevLow[k] = days.low();
      }
      ahead_.At(i);
    });
    days_ = days;
  }

  // The means of a block for a mode whose values come from the
  // opening-window bars alone: the signals with openingOnly, whose value
  // outside the window is that of a bar without flags. Such a value reads
  // the baseline of its own bar and of the bar before (the look-back), an
  // anchor the mean of one of those two, and the pass's test of a group of
  // sixteen for a bar over its yellow threshold can only be made true, not
  // false, by the other bars' baselines. So while the sums are exact and
  // the window is full, the mean is formed only on the stretches of
  // sixteen bars that hold an opening-window bar or the bar before one;
  // elsewhere the sum is carried eight bars an addition and averageVolume
  // keeps what it held.
  void FillWindowMeans(int32_t begin, int32_t end) {
    const float* volume = series_.volume;
    float* mean = arrays_.averageVolume;
    const auto ahead = [this](int32_t i) { ahead_.At(i); };
    if (mean_.next < period_) {
      // Up to the group in which the window fills, every bar's mean.
      const int64_t filled = static_cast<int64_t>(period_) + exact_mean::kGroup;
      const int32_t upTo = filled < end ? static_cast<int32_t>(filled) : end;
      mean_ = ExactRollingMeanGroups(volume, period_, exactLimit_, mean_, upTo,
                                     mean + (mean_.next - begin), ahead);
      // Stopped at a group that is not exact, or the block ends first.
      if (mean_.next + exact_mean::kGroup <= upTo || mean_.next < period_) return;
    }
    const float* time = series_.timeOfDay;
    const int32_t n = series_.barCount;
    // Whether bars j to j + 15 hold an opening-window time; a stretch that
    // runs past the series is taken to.
    const auto window = [time, n](int32_t j) {
      if (j < 0) return false;
      if (n - j < 16) return j < n;
      return simd::AnyInRangeOf<16>(time + j, kOpeningTimeFrom, kOpeningTimeTo);
    };
    // Called for each stretch in turn: bars i to i + 31 are tested once.
    bool here = window(mean_.next);
    const auto wanted = [&](int32_t i) {
      const bool after = window(i + 16);
      const bool w = here | after;
      here = after;
      return w;
    };
    // The one bar of the stretch at a multiple of sixteen.
    const auto perStretch = [this](int32_t i) { ahead_.At((i + 15) & ~15); };
    mean_ = ExactRollingMeanWhere(volume, period_, exactLimit_, mean_, end,
                                  mean + (mean_.next - begin), wanted, perStretch);
  }

  const BarSeries& series_;
  const WorkingArrays& arrays_;
  const int32_t period_;
  const double exactLimit_;
  const bool anchored_;
  const int32_t window_;  // peakWindow
  const bool readsPeak_;
  const bool readsDays_;  // the mode reads the previous-day levels
  // The mode's values come from the bars near an opening-window time alone
  // (FillWindowMeans).
  const bool windowsOnly_;
  RollingMeanState mean_;
  bool exact_ = true;  // every group of four so far was exact
  PreviousDaySteps days_;
  AnchoredBaseline anchor_;
  RollingWindowMaxSteps peaks_;
  const LinesAhead ahead_;
  // While true (no NaN volume yet, and looks left) the pass folds or
  // checks the peak; from then on the rolling maximum fills volumePeak.
  bool checking_ = true;
  int64_t looksLeft_ = 0;      // kLooksPerBar a bar, less the values looked at
  int32_t lastPeak_ = -1;      // while checking_, the last bar found at its window's peak
  bool checksOrange_ = false;  // the last Fill's block takes CheckOrange
};

}  // namespace

void ComputeRun(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
                float* output, const WorkingArrays& arrays) noexcept {
  assert(parameters.volumePeriod >= 1 && parameters.peakWindow >= 1);
  if (mode >= kZero) {
    // Modes 14 to 23 depend on each bar's own high and low alone: the
    // working arrays and the classification would be computed and dropped.
    WritePriceLevels(series, parameters.riskAmount, mode, output);
    return;
  }
  if (mode == kPrevDayHigh || mode == kPrevDayLow) {
    // The levels are the whole output; the other level of each bar goes
    // to a block-long scratch array, overwritten block by block.
    PreviousDaySteps days(series);
    const int32_t n = series.barCount;
    for (int32_t begin = 0; begin < n;) {
      const int32_t left = n - begin;
      const int32_t end = begin + (left < arrays.blockBars ? left : arrays.blockBars);
      if (mode == kPrevDayHigh) {
        StepPreviousDays(days, begin, end, output + begin, arrays.prevDayLow);
      } else {
        StepPreviousDays(days, begin, end, arrays.prevDayHigh, output + begin);
      }
      begin = end;
    }
    return;
  }
  WorkingArrays view = arrays;
  if (parameters.anchorBaseline == 0) {
    // The baseline is the mean itself: the pass reads it in place.
    view.volumeBaseline = arrays.averageVolume;
  }
  BlockStages stages(series, parameters, mode, output, view);
  const int32_t n = series.barCount;
  for (int32_t begin = 0; begin < n;) {
    const int32_t left = n - begin;
    const int32_t end = begin + (left < arrays.blockBars ? left : arrays.blockBars);
    const PeakSource source = stages.Fill(begin, end);
    WriteClassifiedOutputs(series, parameters, view, begin, end, mode, output, source);
    if (stages.ChecksOrange()) stages.CheckOrange(begin, end, mode, output);
    begin = end;
  }
}

void ClearValuesOnPath(float* values, size_t n) noexcept { simd::StoreZeros(values, n); }

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik
