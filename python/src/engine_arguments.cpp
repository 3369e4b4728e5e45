#include "python/src/engine_arguments.h"

#include <cmath>
#include <limits>
#include <string>

#include "tools/orvik/output/errors.h"

namespace py = pybind11;

namespace orvik::python {
namespace {

// The runner's messages start with the option; a keyword has none.
std::string WithoutOption(const std::string& message) {
  const std::string option = "--arg ";
  return message.rfind(option, 0) == 0 ? message.substr(option.size()) : message;
}

}  // namespace

cli::ArgumentValues ToArgumentValues(const py::dict& arguments) {
  cli::ArgumentValues values;
  for (const auto& item : arguments) {
    const std::string name = py::str(item.first);
    const py::handle value = item.second;
    size_t k = 0;
    while (k < cli::kOptionalArguments.size() && name != cli::kOptionalArguments[k].name) ++k;
    if (k == cli::kOptionalArguments.size()) {
      try {
        cli::ParseArgumentAssignment(name + "=0", &values);
      } catch (const cli::UsageError& e) {
        throw py::type_error(e.what());
      }
      throw py::type_error("unknown argument \"" + name + "\"");
    }
    if (value.is_none()) continue;
    if (py::isinstance<py::str>(value)) {
      try {
        cli::ParseArgumentAssignment(name + "=" + value.cast<std::string>(), &values);
      } catch (const cli::UsageError& e) {
        throw py::value_error(WithoutOption(e.what()));
      }
      continue;
    }
    // Numbers and numpy scalars have __float__; bool is an int.
    if (!PyNumber_Check(value.ptr()) || PyComplex_Check(value.ptr())) {
      throw py::type_error(name + " takes a number or text, not " +
                           std::string(py::str(py::type::of(value).attr("__name__"))));
    }
    const double v = PyFloat_AsDouble(value.ptr());
    if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    // Doubles from FLT_MAX plus half its last place on round to infinity
    // under IEEE rules; the cast itself is defined only inside the range.
    constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
    if (std::fabs(v) >= kRoundsToInfinity && std::isfinite(v)) {
      values.given[k] =
          v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    } else {
      values.given[k] = static_cast<float>(v);
    }
  }
  return values;
}

}  // namespace orvik::python
