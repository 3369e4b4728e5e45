// Rolling maximum over a window of bars, in time linear in the bar count.
#ifndef ORVIK_ENGINE_ROLLING_WINDOW_MAX_H_
#define ORVIK_ENGINE_ROLLING_WINDOW_MAX_H_

#include <stdint.h>

namespace orvik {

// The number of queue slots RollingWindowMax needs: the smaller of the
// effective window (window, or 1 below 1) and count; 0 when count < 1.
int32_t RollingWindowMaxQueueSlots(int32_t count, int32_t window) noexcept;

// Fills output[0..count-1], output[i] with the value at the front of a
// queue of candidate indices whose values decrease front to back, after bar
// i: the largest of values[max(0, i-W+1) .. i] when none of them is NaN.
// W is window, or 1 when window is below 1. The value is copied bit for bit.
// Equal values: the later index dominates the earlier (>=). A NaN leaves the
// queue only through the front, once it falls out of the window.
// queue: caller storage of at least RollingWindowMaxQueueSlots(count,
// window) indices; its contents on entry do not matter.
// REQUIRES: values and output hold count values and do not overlap.
// Null values, output or queue, or count below 1: writes nothing.
// Cost: linear in count whatever W; allocates nothing. The values come
// from branch-free folds of under one ns per bar; the bars whose windows
// hold a NaN are then redone by the queue itself, several times slower.
void RollingWindowMax(const float* values, int32_t count, int32_t window,
                      float* output, int32_t* queue) noexcept;

// The same, for a caller that has already checked that values[0] to
// values[knownNumbers - 1] hold no NaN: only the rest is scanned for one.
// REQUIRES: as above, and 0 <= knownNumbers.
void RollingWindowMax(const float* values, int32_t count, int32_t window,
                      float* output, int32_t* queue,
                      int32_t knownNumbers) noexcept;

// The same, with a queue of its own (min(W, count) indices, freed before
// it returns). When that storage cannot be obtained: writes nothing.
void RollingWindowMax(const float* values, int32_t count, int32_t window,
                      float* output) noexcept;

}  // namespace orvik

#endif  // ORVIK_ENGINE_ROLLING_WINDOW_MAX_H_
