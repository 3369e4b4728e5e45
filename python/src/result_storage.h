// Storage for formula results: the host's result array (the values, then
// the emulator's guard values) as a std::vector<float>, lent to one call
// and then owned by the numpy array that shows its values. When Python
// drops the array, its storage goes back to a pool and serves a later call
// of up to its length: fresh pages (the kernel's faults and clearing) cost
// more than the call itself at a million bars, and they serialise calls on
// several threads.
#ifndef ORVIK_PYTHON_SRC_RESULT_STORAGE_H_
#define ORVIK_PYTHON_SRC_RESULT_STORAGE_H_

#include <stddef.h>

#include <memory>
#include <vector>

#include <pybind11/numpy.h>

namespace orvik::python {

// Storage with room for `values` floats: a pooled one whose capacity is at
// least that and at most about twice it, else a new empty one. Its size and
// contents are whatever the last call left; the emulator sizes it and the
// call writes every value. Safe on any thread, GIL or not.
std::unique_ptr<std::vector<float>> TakeResultStorage(size_t values);

// A float32 array of the first `size` values of storage, which it owns;
// when the array is freed the storage returns to the pool, which keeps at
// most 256 MB and 64 arrays and frees the rest. REQUIRES: the GIL is held;
// size <= storage->size().
pybind11::array_t<float> ResultArray(std::unique_ptr<std::vector<float>> storage, size_t size);

}  // namespace orvik::python

#endif  // ORVIK_PYTHON_SRC_RESULT_STORAGE_H_
