/*
 * Gathers the seven bar inputs of a formula call into one BarArrays. ToBarArrays passes each
 * object through ToFloatArray, which borrows or converts it, then stores the raw pointer beside
 * the Python reference that keeps its memory alive. The first array sets the bar count, the others
 * must match it, and the count's limits are checked once all seven agree.
 */
#include "python/src/bar_arrays.h"

#include <stdint.h>

#include <limits>
#include <string>

namespace py = pybind11;

namespace orvik::python {

const char* const kBarArrayNames[7] = {"open", "high", "low", "close", "volume", "time", "day"};

namespace {

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

std::string KindName(char kind) {
  switch (kind) {
    case 'U':
    case 'S': return "text";
    case 'M': return "dates";
    case 'm': return "time spans";
    case 'c': return "complex numbers";
    case 'V': return "records";
    default: return "objects";
  }
}

// The kind of the source dtype is tested before converting because forcecast would accept too
// much: it parses text and drops the imaginary part of complex numbers.
FloatArray ToFloatArray(const char* name, const py::handle& object) {
  if (object.is_none())
    throw py::type_error(std::string(name) + " is None, not an array of numbers");
  // Already float32, one dimension, contiguous: the object itself.
  if (py::isinstance<py::array_t<float>>(object)) {
    py::array a = py::reinterpret_borrow<py::array>(object);
    if (a.ndim() == 1 && (a.flags() & py::array::c_style) != 0) return FloatArray(a);
  }
  py::array raw = py::array::ensure(object);
  if (!raw) throw py::type_error(std::string(name) + " is not an array of numbers");
  const char kind = raw.dtype().kind();
  if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f') {
    throw py::type_error(std::string(name) + " holds " + KindName(kind) + ", not numbers");
  }
  // A scalar arrives here with 0 dimensions and a one-column table with 2; both are refused.
  if (raw.ndim() != 1) {
    throw py::value_error(std::string(name) + " has " + std::to_string(raw.ndim()) +
                          " dimensions; the bar arrays take one value per bar in one dimension");
  }
  return FloatArray::ensure(raw);
}

}  // namespace

BarArrays ToBarArrays(const py::sequence& objects) {
  BarArrays bars;
  for (size_t k = 0; k < 7; ++k) {
    FloatArray a = ToFloatArray(kBarArrayNames[k], objects[k]);
    if (!a) throw py::type_error(std::string(kBarArrayNames[k]) + " is not an array of numbers");
    const size_t n = static_cast<size_t>(a.shape(0));
    if (k == 0) {
      bars.size = n;
    } else if (n != bars.size) {
      throw py::value_error(std::string(kBarArrayNames[k]) + " has " + std::to_string(n) +
                            " values where open has " + std::to_string(bars.size) +
                            "; the seven bar arrays take one value per bar each");
    }
    // The pointer stays valid after the move below, which hands over the reference and leaves the
    // numbers where they are.
    bars.data[k] = a.data();
    bars.arrays[k] = std::move(a);
  }
  if (bars.size == 0) throw py::value_error("the bar arrays are empty: no bars to run over");
  // Library::Call casts this size to int32_t for the host's bar count.
  if (bars.size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw py::value_error("too many bars for one call: " + std::to_string(bars.size) +
                          ", at most 2147483647");
  }
  return bars;
}

}  // namespace orvik::python
