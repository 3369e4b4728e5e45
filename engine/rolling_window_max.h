// Rolling maximum over a window of bars, in time linear in the bar count
// and in storage of the window's length at most.
#ifndef ORVIK_ENGINE_ROLLING_WINDOW_MAX_H_
#define ORVIK_ENGINE_ROLLING_WINDOW_MAX_H_

#include <stdint.h>

#include "engine/simd_path.h"

namespace orvik {
inline namespace ORVIK_SIMD_PATH {

// The number of int32_t slots RollingWindowMax needs: the smaller of the
// effective window (window, or 1 below 1) and count; 0 when count < 1.
int32_t RollingWindowMaxQueueSlots(int32_t count, int32_t window) noexcept;

// The output of bar i is the value at the front of a queue of candidate
// indices whose values decrease front to back, after bar i: the largest of
// values[max(0, i-W+1) .. i] when none of them is NaN. W is window, or 1
// below 1. The value is copied bit for bit. Equal values: the later index
// dominates the earlier (>=). A NaN leaves the queue only through the
// front, once it falls out of the window.
//
// RollingWindowMaxSteps writes these outputs a stretch of bars at a time,
// in order, carrying what it needs from one stretch to the next. The values
// come from branch-free folds (windows of up to 12 bars) or from blocks of
// W bars joined with suffix maxima (longer windows), under one ns per bar;
// windows that hold a NaN go through the queue itself, several times
// slower. After the first NaN of a long window the queue takes over.
class RollingWindowMaxSteps {
 public:
  // values: count values, read while the object lives. slots: caller
  // storage of RollingWindowMaxQueueSlots(count, window) indices; its
  // contents on entry do not matter.
  // REQUIRES: count >= 1, window >= 1, values and slots present.
  RollingWindowMaxSteps(const float* values, int32_t count, int32_t window,
                        int32_t* slots) noexcept;

  // Writes out[k], the output of bar begin + k, for k from 0 to
  // end - begin - 1. With knownNumbers the caller has checked that
  // values[begin] to values[end - 1] hold no NaN, and they are not scanned
  // for one again. REQUIRES: begin is the previous call's end (0 for the
  // first), begin <= end <= count; out does not overlap values.
  // Cost: linear in end - begin, plus at most W bars once when a long
  // window first meets a NaN; allocates nothing.
  void Fill(int32_t begin, int32_t end, float* out, bool knownNumbers = false) noexcept;

  // Makes the next Fill begin at bar `at` rather than where the last one
  // ended (bar 0 before the first), with the outputs of a run from bar 0.
  // REQUIRES: 0 <= at <= count; no NaN among values[0] to values[at - 1].
  // Cost: at most W bars once.
  void StartAt(int32_t at) noexcept;

 private:
  enum class Method { kCopy, kFold, kBlocks, kQueue };

  void FillBlocks(int32_t begin, int32_t end, float* out) noexcept;
  void FillQueue(int32_t begin, int32_t end, float* out) noexcept;
  void RequeueNaNWindows(int32_t begin, int32_t end, float* out, bool knownNumbers) noexcept;

  const float* values_;
  int32_t w_;
  int32_t slots_;
  int32_t* ring_;
  Method method_;
  // kBlocks: the block of W bars that bar `begin` lies in, the fold of its
  // values so far, and the block whose suffix maxima the slots hold.
  int32_t blockStart_ = 0;
  float prefix_;
  int32_t suffixOf_ = -1;
  // kQueue: the ring position of the queue's front and its length.
  int32_t head_ = 0;
  int32_t size_ = 0;
};

namespace rolling_max {

// When no value of a window is NaN, the front of the candidate queue is the
// latest index whose value equals the window's largest: a value that is
// equal or greater drops every earlier candidate at or below it, and the
// values queued in front of it are greater. So the written value is the
// window's maximum with ties going to the later bar, which only decides
// between +0 and -0. Later(earlier, later) is that choice for two values
// (the form SSE's maxss computes in one instruction). The fold is
// associative, so a scan may group the values in any way.
inline float Later(float earlier, float later) { return earlier > later ? earlier : later; }

// The fold of three values in bar order: the peak of a three-bar window
// when none of them is NaN. The one statement of that fold, for the pass
// that folds the default window itself.
inline float FoldOfThree(float a, float b, float c) { return Later(Later(a, b), c); }

}  // namespace rolling_max

// Whether values[0..count-1] hold a NaN; false for count below 1.
inline bool AnyNaN(const float* values, int32_t count) noexcept {
  int32_t nan = 0;
  for (int32_t i = 0; i < count; ++i) nan |= values[i] != values[i];
  return nan != 0;
}

// Whether no value among values[max(0, i - W + 1)] to values[i - 1] (W is
// window) is greater than values[i]: then values[i] is the largest of its
// window. Looks back from bar i - 1 sixteen values at a time and stops at
// the first sixteen that hold a greater value; fewer than sixteen left
// take one more step of sixteen whose lanes before the window are dropped
// (near bar 0, one value at a time). Adds the number of values from the
// last one looked at to bar i - 1 to *looked. knownPeak is an
// earlier bar for which this returned true, or -1: when it lies inside bar
// i's window the look stops there, since nothing before it in the window
// is greater than its value (which is looked at as one more value).
// REQUIRES: i >= 0, window >= 1, knownPeak < i, none of the window's values
// nor values[i] NaN; knownPeak -1 or a peak of the same window length.
bool IsWindowPeak(const float* values, int32_t i, int32_t window, int32_t knownPeak,
                  int64_t* looked) noexcept;

// Fills output[0..count-1] with the outputs above, in one stretch.
// queue: caller storage of RollingWindowMaxQueueSlots(count, window)
// indices. REQUIRES: values and output hold count values, no overlap.
// Null values, output or queue, or count below 1: writes nothing.
void RollingWindowMax(const float* values, int32_t count, int32_t window, float* output,
                      int32_t* queue) noexcept;

// The same, with slots of its own (freed before it returns). When that
// storage cannot be obtained: writes nothing.
void RollingWindowMax(const float* values, int32_t count, int32_t window, float* output) noexcept;

}  // namespace ORVIK_SIMD_PATH
}  // namespace orvik

#endif  // ORVIK_ENGINE_ROLLING_WINDOW_MAX_H_
