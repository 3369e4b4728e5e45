// _orvik_native: the runner's own formula call (PluginSession::Call over
// bar vectors it owns), for the Python tests to compare the module's calls
// with bit for bit, and timed in a C++ loop for the benchmark, in the same
// process and over the same bars as the module's calls. Built beside the
// package, for python/tests and python/bench only.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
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

// One session per library path, kept for the life of the process: the
// session's destructor calls Release, which would leave a library shared
// with another session without its call-backs. The path must not be the
// one the orvik package loads (its copy beside the package): one loaded
// library holds one set of call-backs, and this module's are its own.
const cli::PluginSession& Session(const std::string& library) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<cli::PluginSession>> sessions;
  std::lock_guard<std::mutex> hold(lock);
  std::unique_ptr<cli::PluginSession>& s = sessions[library];
  if (!s) s = std::make_unique<cli::PluginSession>(library);
  return *s;
}

// Seconds of each of `repeats` calls of the function over the synthetic
// series of `bars` bars, after one call that is not timed. kept: the
// result array is kept across calls (CallInto, as `orvik bench` calls);
// else each call gets a fresh one and copies it out (Call, as `orvik run`).
std::vector<double> TimeCalls(const std::string& library, const std::string& name, size_t bars,
                              int repeats, bool kept) {
  py::gil_scoped_release release;
  const cli::PluginSession& session = Session(library);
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

// PluginSession::Call of the function over the seven arrays (float32,
// copied into the runner's bar vectors), with NAME=VALUE assignments read
// as --arg reads them.
py::array_t<float> SessionCall(
    const std::string& library, const std::string& name,
    const std::vector<py::array_t<float, py::array::c_style | py::array::forcecast>>& arrays,
    const std::vector<std::string>& assignments) {
  const cli::PluginSession& session = Session(library);
  orvik::host::Bars bars;
  for (size_t k = 0; k < 7; ++k) {
    const auto& a = arrays.at(k);
    bars.Array(k).assign(a.data(), a.data() + a.size());
  }
  cli::ArgumentValues values;
  for (const std::string& a : assignments) cli::ParseArgumentAssignment(a, &values);
  const FunctionEntry& row = session.Find(name);
  const std::vector<float> result = session.Call(row, bars, cli::NumbersFor(row.name, values));
  return py::array_t<float>(static_cast<py::ssize_t>(result.size()), result.data());
}

}  // namespace

PYBIND11_MODULE(_orvik_native, m) {
  m.def("session_call", &SessionCall, py::arg("library"), py::arg("name"), py::arg("arrays"),
        py::arg("assignments"));
  m.def("time_calls", &TimeCalls, py::arg("library"), py::arg("name"), py::arg("bars"),
        py::arg("repeats"), py::arg("kept"));
  m.def("synthetic_arrays", &SyntheticArrays, py::arg("bars"));
}
