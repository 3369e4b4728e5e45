// The plug-in library as the Python module holds it: the runner's session
// (loaded as a host loads it, its call-backs served by the host emulator)
// and formula calls over numpy arrays.
#ifndef ORVIK_PYTHON_SRC_FORMULA_CALL_H_
#define ORVIK_PYTHON_SRC_FORMULA_CALL_H_

#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "tools/orvik/plugin_session.h"

namespace orvik::python {

class Library {
 public:
  // Loads the library at path as PluginSession does. Throws OSError with
  // the session's message when it cannot be loaded or used.
  explicit Library(const std::string& path);

  const cli::PluginSession& session() const { return session_; }

  // The table's function names, in table order.
  std::vector<std::string> Names() const;

  // Calls the function of that name (as PluginSession::Find reads it) over
  // the seven arrays (ToBarArrays), with the keywords of ToArgumentValues
  // as Numbers after them, and returns its result, one float32 per bar, in
  // an array of its own (storage from result_storage.h). The arrays are read in place; the GIL is
  // released during the call, so calls on several threads run at once. Throws pybind11::value_error
  // for an unknown name (with the nearest one), the errors of ToBarArrays and ToArgumentValues
  // before anything runs, and EngineError when the function does not return the host's result array
  // or writes past it.
  pybind11::array_t<float> Call(const std::string& name, const pybind11::sequence& arrays,
                                const pybind11::dict& arguments) const;

 private:
  cli::PluginSession session_;
};

// The exception for a library that misbehaves during a call (a RuntimeError
// named orvik.EngineError); set up by the module.
void SetEngineErrorType(pybind11::handle type);
[[noreturn]] void ThrowEngineError(const std::string& message);

// PluginSession::Find, its UsageError as pybind11::value_error.
const FunctionEntry& FindRow(const cli::PluginSession& session, const std::string& name);

}  // namespace orvik::python

#endif  // ORVIK_PYTHON_SRC_FORMULA_CALL_H_
