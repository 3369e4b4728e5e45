// The C++ side of the Python benchmark: the runner's own formula call,
// timed in a C++ loop, in the same process and over the same bars as the
// module's calls. Built beside the package for python/bench/ only.
#include <chrono>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "tools/orvik/function_catalog.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/synthetic_bars.h"

namespace py = pybind11;
namespace cli = orvik::cli;

namespace {

// Seconds of each of `repeats` calls of the function over the synthetic
// series of `bars` bars, after one call that is not timed. kept: the
// result array is kept across calls (CallInto, as `orvik bench` calls);
// else each call gets a fresh one and copies it out (Call, as `orvik run`).
std::vector<double> TimeCalls(const std::string& library, const std::string& name, size_t bars,
                              int repeats, bool kept) {
  py::gil_scoped_release release;
  cli::PluginSession session(library);
  const FunctionEntry& row = session.Find(name);
  const cli::BarFile series = cli::SyntheticBars(bars, 1);
  const std::vector<float> numbers = cli::NumbersFor(name, cli::ArgumentValues{});
  std::vector<float> result;
  auto once = [&]() {
    if (kept) {
      session.CallInto(row, series.bars, numbers, &result);
    } else {
      result = session.Call(row, series.bars, numbers);
    }
  };
  once();
  std::vector<double> seconds;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    once();
    const auto stop = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(stop - start).count());
  }
  return seconds;
}

// The seven arrays of that synthetic series, for the module's calls.
py::dict SyntheticArrays(size_t bars) {
  const cli::BarFile series = cli::SyntheticBars(bars, 1);
  py::dict out;
  const char* const names[7] = {"open", "high", "low", "close", "volume", "time", "day"};
  for (size_t k = 0; k < 7; ++k) {
    const std::vector<float>& a = series.bars.Array(k);
    out[names[k]] = py::array_t<float>(static_cast<py::ssize_t>(a.size()), a.data());
  }
  return out;
}

}  // namespace

PYBIND11_MODULE(_orvik_bench, m) {
  m.def("time_calls", &TimeCalls, py::arg("library"), py::arg("name"), py::arg("bars"),
        py::arg("repeats"), py::arg("kept"));
  m.def("synthetic_arrays", &SyntheticArrays, py::arg("bars"));
}
