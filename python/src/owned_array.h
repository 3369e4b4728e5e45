// numpy arrays over storage the C++ side filled, without a copy: the array
// takes the vector, and frees it when Python drops the array.
#ifndef ORVIK_PYTHON_SRC_OWNED_ARRAY_H_
#define ORVIK_PYTHON_SRC_OWNED_ARRAY_H_

#include <stddef.h>

#include <memory>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace orvik::python {

// A one-dimensional array of the first `size` values of *values, which it
// then owns. REQUIRES: size <= values->size(); the GIL is held.
template <typename T>
pybind11::array_t<T> OwnedArray(std::unique_ptr<std::vector<T>> values, size_t size) {
  std::vector<T>* raw = values.release();
  pybind11::capsule owner(raw, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return pybind11::array_t<T>(static_cast<pybind11::ssize_t>(size), raw->data(), owner);
}

// The same over the whole of values, moved from.
template <typename T>
pybind11::array_t<T> OwnedArray(std::vector<T>&& values) {
  const size_t size = values.size();
  return OwnedArray(std::make_unique<std::vector<T>>(std::move(values)), size);
}

}  // namespace orvik::python

#endif  // ORVIK_PYTHON_SRC_OWNED_ARRAY_H_
