#include "python/src/formula_call.h"

#include <memory>

#include "host_emulator/host_emulator.h"
#include "python/src/bar_arrays.h"
#include "python/src/engine_arguments.h"
#include "python/src/result_storage.h"
#include "tools/orvik/output/errors.h"

namespace py = pybind11;

namespace orvik::python {
namespace {

PyObject* gEngineError = PyExc_RuntimeError;

}  // namespace

void SetEngineErrorType(py::handle type) { gEngineError = type.ptr(); }

void ThrowEngineError(const std::string& message) {
  PyErr_SetString(gEngineError, message.c_str());
  throw py::error_already_set();
}

const FunctionEntry& FindRow(const cli::PluginSession& session, const std::string& name) {
  try {
    return session.Find(name);
  } catch (const cli::UsageError& e) {
    throw py::value_error(e.what());
  }
}

Library::Library(const std::string& path) try : session_(path) {
} catch (const cli::CommandError& e) {
  PyErr_SetString(PyExc_OSError, e.what());
  throw py::error_already_set();
}

std::vector<std::string> Library::Names() const {
  std::vector<std::string> names;
  for (const FunctionEntry& row : session_.table()) {
    names.push_back(row.name != nullptr ? row.name : "(unnamed)");
  }
  return names;
}

py::array_t<float> Library::Call(const std::string& name, const py::sequence& arrays,
                                 const py::dict& arguments) const {
  const FunctionEntry& row = FindRow(session_, name);
  const std::string rowName = row.name != nullptr ? row.name : "(unnamed)";
  const std::vector<float> numbers = cli::NumbersFor(rowName, ToArgumentValues(arguments));
  const BarArrays bars = ToBarArrays(arrays);
  if (row.function == nullptr) ThrowEngineError(rowName + ": the table row has no function");

  // The arrays are handed over where they are, which PluginSession::Call
  // (over owned vectors) cannot do; the call and its checks are the same:
  // the emulator's CallFormula, then the guards and the returned record.
  std::vector<FormulaValue> args;
  args.reserve(bars.data.size() + numbers.size());  // one allocation, not one per doubling
  for (const float* a : bars.data) args.push_back(host::ArrayValue(a));
  for (float v : numbers) args.push_back(host::NumberValue(v));
  // The result array is the host's kept array: neither prefilled nor
  // copied out; the numpy array takes it over after the call.
  std::unique_ptr<std::vector<float>> result = TakeResultStorage(bars.size + host::kGuardValues);
  host::CallRecord record;
  {
    py::gil_scoped_release release;
    host::CallSetup setup;
    setup.barCount = static_cast<int32_t>(bars.size);
    setup.keptResult = result.get();
    setup.prefillAndCopy = false;
    record = host::CallFormula(row.function, static_cast<int32_t>(args.size()), args.data(), setup);
  }
  if (!record.guardsIntact) ThrowEngineError(rowName + " wrote past the end of its result");
  if (!record.ReturnedHostRecord()) {
    ThrowEngineError(rowName + " did not return the result array the host gave it");
  }
  return ResultArray(std::move(result), bars.size);
}

}  // namespace orvik::python
