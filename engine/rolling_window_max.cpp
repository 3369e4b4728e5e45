#include "engine/rolling_window_max.h"

#include <stdlib.h>

namespace orvik {

int32_t RollingWindowMaxQueueSlots(int32_t count, int32_t window) noexcept {
  if (count < 1) return 0;
  const int32_t w = window < 1 ? 1 : window;
  return w < count ? w : count;
}

void RollingWindowMax(const float* values, int32_t count, int32_t window,
                      float* output, int32_t* queue) noexcept {
  if (values == nullptr || output == nullptr || queue == nullptr || count < 1)
    return;
  const int32_t w = window < 1 ? 1 : window;
  const int32_t slots = RollingWindowMaxQueueSlots(count, window);
  // A ring of `slots` indices: the queue never holds more than min(W, i+1).
  int32_t head = 0;  // ring position of the front
  int32_t size = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Expire. Every queued index is at least i - W (it was inside bar
    // i-1's window), so at most the front leaves. i - front never overflows.
    if (size > 0 && i - queue[head] >= w) {
      head = head + 1 == slots ? 0 : head + 1;
      --size;
    }
    // Dominate: drop from the back every index whose value the new one
    // equals or exceeds. A NaN on either side stops the loop.
    const float v = values[i];
    while (size > 0) {
      int32_t back = head + size - 1;
      if (back >= slots) back -= slots;
      if (!(v >= values[queue[back]])) break;
      --size;
    }
    int32_t tail = head + size;
    if (tail >= slots) tail -= slots;
    queue[tail] = i;
    ++size;
    output[i] = values[queue[head]];
  }
}

void RollingWindowMax(const float* values, int32_t count, int32_t window,
                      float* output) noexcept {
  if (values == nullptr || output == nullptr || count < 1) return;
  const int32_t slots = RollingWindowMaxQueueSlots(count, window);
  int32_t* queue = static_cast<int32_t*>(malloc(sizeof(int32_t) * static_cast<size_t>(slots)));
  if (queue == nullptr) return;
  RollingWindowMax(values, count, window, output, queue);
  free(queue);
}

}  // namespace orvik
