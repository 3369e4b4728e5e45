// The seven bar arrays of a formula call as Python hands them over.
#ifndef ORVIK_PYTHON_SRC_BAR_ARRAYS_H_
#define ORVIK_PYTHON_SRC_BAR_ARRAYS_H_

#include <stddef.h>

#include <array>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace orvik::python {

// The argument names of the seven arrays, in the host's order.
extern const char* const kBarArrayNames[7];

// The seven arrays as one-dimensional contiguous float32 arrays of one
// length, kept alive while this lives.
struct BarArrays {
  // Objects rather than array_t: a default array_t is an empty numpy array
  // made (and dropped) on every call.
  std::array<pybind11::object, 7> arrays;
  std::array<const float*, 7> data{};
  size_t size = 0;
};

// Converts each of the seven objects at most once: a C-contiguous float32
// ndarray is taken as it is (no copy), any other array-like of numbers
// (bool, integer or floating-point values) is converted to one. Throws
// pybind11::type_error for None, text, dates and other values that are not
// numbers, pybind11::value_error for a scalar or more than one dimension,
// arrays of different lengths, no bars, or more than 2147483647 bars; each
// message names the array. REQUIRES: the GIL is held, objects has 7 items.
BarArrays ToBarArrays(const pybind11::sequence& objects);

}  // namespace orvik::python

#endif  // ORVIK_PYTHON_SRC_BAR_ARRAYS_H_
