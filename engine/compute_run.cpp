#include "engine/compute_run.h"

#include "engine/classification.h"
#include "engine/previous_day_range.h"
#include "engine/price_levels.h"
#include "engine/rolling_mean.h"
#include "engine/rolling_window_max.h"
#include "engine/volume_baseline.h"

namespace orvik {

namespace {

// The stages of a classified run, with everything they carry from one
// block to the next.
class BlockStages {
 public:
  BlockStages(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
              const WorkingArrays& arrays)
      : series_(series),
        arrays_(arrays),
        period_(parameters.volumePeriod < 1 ? 1 : parameters.volumePeriod),
        exactLimit_(ExactVolumeLimit(period_ < series.barCount ? period_ : series.barCount)),
        anchored_(parameters.anchorBaseline != 0),
        windowOfThree_(parameters.peakWindow == 3),
        readsPeak_(ModeReadsOrange(mode)),
        days_(series),
        peaks_(series.volume, series.barCount, parameters.peakWindow, arrays.peakQueue) {}

  // Fills the working arrays for bars begin to end - 1. Returns true when
  // it left volumePeak unwritten for the pass to fold the peak itself (a
  // window of three bars over volumes that hold no NaN). volumePeak is
  // left unwritten as well for a mode whose values never depend on the
  // orange tier (the signals, and the yellow, blue and ptBlue flags): the
  // pass computes the orange test for them too, but drops it.
  // REQUIRES: begin is the previous call's end (0 first), and
  // end - begin <= blockBars.
  bool Fill(int32_t begin, int32_t end) {
    const WorkingArrays& a = arrays_;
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
    // Volumes that the mean took four at a time, the whole block while
    // exact_ holds, are integers: no NaN. A folded window carries nothing
    // from block to block, so a block may leave it to the pass.
    if (windowOfThree_ && exact_) return true;
    if (readsPeak_) peaks_.Fill(begin, end, a.volumePeak, exact_);
    return false;
  }

 private:
  // averageVolume and the previous-day levels in one pass. While the window
  // sums are exact the mean is formed four bars at a time and the day range
  // four bars beside it; from the first bar where they may not be, the
  // carried sum is a serial chain of two additions per bar and the day
  // range runs in its shadow.
  void FillMeanAndDays(int32_t begin, int32_t end) {
    const BarSeries& s = series_;
    float* __restrict mean = arrays_.averageVolume;
    float* __restrict prevHigh = arrays_.prevDayHigh;
    float* __restrict prevLow = arrays_.prevDayLow;
    if (exact_) {
      // The day range of each group of four goes beside the group's mean.
      PreviousDayGroups groups(&days_, begin);
      mean_ = ExactRollingMeanGroups(
          s.volume, period_, exactLimit_, mean_, end, mean,
          [&](int32_t i) { groups.Step(i, prevHigh + (i - begin), prevLow + (i - begin)); });
      groups.Finish(mean_.next);
      exact_ = mean_.next == end;
    }
    if (mean_.next == end) return;
    // A local copy of its own keeps the day's range in registers: stores
    // through the output pointers could otherwise alias the state's floats.
    PreviousDaySteps days = days_;
    mean_ = ForEachRollingMean(s.volume, end, period_, mean_, [&](int32_t i, float m) {
      const int32_t k = i - begin;
      mean[k] = m;
      days.Next(i);
      prevHigh[k] = days.high();
      prevLow[k] = days.low();
    });
    days_ = days;
  }

  const BarSeries& series_;
  const WorkingArrays& arrays_;
  const int32_t period_;
  const double exactLimit_;
  const bool anchored_;
  const bool windowOfThree_;
  const bool readsPeak_;
  RollingMeanState mean_;
  bool exact_ = true;  // every group of four so far was exact
  PreviousDaySteps days_;
  AnchoredBaseline anchor_;
  RollingWindowMaxSteps peaks_;
};

}  // namespace

void ComputeRun(const BarSeries& series, const EngineParameters& parameters, OutputMode mode,
                float* output, const WorkingArrays& arrays) noexcept {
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
  BlockStages stages(series, parameters, mode, view);
  const int32_t n = series.barCount;
  for (int32_t begin = 0; begin < n;) {
    const int32_t left = n - begin;
    const int32_t end = begin + (left < arrays.blockBars ? left : arrays.blockBars);
    const bool peakOfThree = stages.Fill(begin, end);
    WriteClassifiedOutputs(series, parameters, view, begin, end, mode, output, peakOfThree);
    begin = end;
  }
}

}  // namespace orvik
