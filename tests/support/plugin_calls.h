// Calling the plug-in library as the host does, for the tests: the library
// loaded once per process or as a private fresh copy, argument lists, and a
// call wrapper that checks on every formula call what must hold whatever the
// arguments.
#ifndef ORVIK_TESTS_SUPPORT_PLUGIN_CALLS_H_
#define ORVIK_TESTS_SUPPORT_PLUGIN_CALLS_H_

#include <stdint.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host_emulator/host_emulator.h"
#include "plugin/host_records.h"
#include "tests/support/bars.h"

namespace orvik::test {

// The library built beside the test program, loaded on first use and kept
// for the whole process. Every load of that path shares this one module and
// its HostServices copy. Null, with the reason in *error, when it cannot be
// loaded.
host::PluginLibrary* SharedPlugin(std::string* error);

// A private copy of the built library, loaded under a new file name in the
// temporary folder, so that it is a module of its own whose HostServices
// copy is still all zero (the loaders hand out the already loaded module
// for the same file). Unloads the copy and deletes the file when destroyed.
class FreshPlugin {
 public:
  FreshPlugin();
  ~FreshPlugin();
  FreshPlugin(const FreshPlugin&) = delete;
  FreshPlugin& operator=(const FreshPlugin&) = delete;

  bool ok() const { return library_ != nullptr; }
  const std::string& error() const { return error_; }
  host::PluginLibrary& library() { return *library_; }
  // The formula function of that name in the copy's table, or null.
  FormulaFunction Find(const std::string& name) const;

 private:
  std::unique_ptr<host::PluginLibrary> library_;
  std::string copyPath_;
  std::string error_;
};

// A Number record.
FormulaValue Num(float v);
// A record of another kind: neither a number nor an array.
FormulaValue OtherKind(int32_t kind);

// One optional argument, by position (7 to 19).
struct At {
  int position;
  FormulaValue value;
};
// The optional records for positions 7 to lastPosition: the chart defaults
// as Numbers (50, 8, 5, 91500, 150000, 3, 4, 1000, 0; 0 beyond 15), with
// the given positions replaced.
std::vector<FormulaValue> Optional(int lastPosition, std::initializer_list<At> changes = {});

// The seven bar arrays followed by the optional records.
std::vector<FormulaValue> ArgsOf(const Bars& bars, const std::vector<FormulaValue>& optional = {});

// Calls fn through host::CallFormula with a snapshot taken before, and
// reports the first rule of the call contract it broke
// (host::FirstBrokenRule) as a non-fatal test failure.
// REQUIRES: every Array record among args[0, argCount) whose array is not
// null points at at least setup.barCount values.
host::CallRecord CheckedCall(FormulaFunction fn, int32_t argCount, const FormulaValue* args,
                             const host::CallSetup& setup);

// The named function of the shared library, called with the emulator's
// standard call-backs (handed over anew before the call, so that earlier
// tests leave nothing behind). Unknown names and load failures are test
// failures and give an empty record.
host::CallRecord CallNamed(const std::string& name, int32_t argCount, const FormulaValue* args,
                           const host::CallSetup& setup);
// The same with argCount args.size() and barCount (and result capacity)
// the number of bars.
host::CallRecord CallNamed(const std::string& name, const Bars& bars,
                           const std::vector<FormulaValue>& args);
// The values of CallNamed(name, bars, ArgsOf(bars, optional)).
std::vector<float> ValuesOf(const std::string& name, const Bars& bars,
                            const std::vector<FormulaValue>& optional = {});

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_PLUGIN_CALLS_H_
