// Stands in for the charting host wherever the plug-in is tried: loads the
// library by path as a host does (dlopen / LoadLibrary), finds its five
// exports, serves HostServices call-backs with per-thread state for the
// formula call in progress, and calls formula functions through the table
// the library reports. Used by the tests, the fuzzer and the orvik runner;
// none of them link the plug-in itself.
#ifndef ORVIK_HOST_EMULATOR_HOST_EMULATOR_H_
#define ORVIK_HOST_EMULATOR_HOST_EMULATOR_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "plugin/host_records.h"
#include "tests/support/bars.h"

namespace orvik::host {

// A loaded plug-in library. Unloads it when destroyed.
class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // The library built beside the running program: libOrvikEngine.so on
  // Linux, OrvikEngine.dll on Windows.
  static std::string DefaultPath();

  // Loads the library at path (empty: DefaultPath()) and finds the five
  // exports. Returns false with a message in *error when the file cannot be
  // loaded or an export is missing; nothing stays loaded then.
  bool Load(const std::string& path, std::string* error);

  // The exports; null until Load succeeds.
  GetPluginInfoFn GetPluginInfo = nullptr;
  InitFn Init = nullptr;
  ReleaseFn Release = nullptr;
  SetSiteInterfaceFn SetSiteInterface = nullptr;
  GetFunctionTableFn GetFunctionTable = nullptr;

  // The table rows as GetFunctionTable reports them (empty before Load).
  std::vector<FunctionEntry> Table() const;
  // The formula function of that name in the table, or null.
  FormulaFunction Find(const std::string& name) const;

  const std::string& path() const { return path_; }

 private:
  void* handle_ = nullptr;
  std::string path_;
};

// Which call-back slots of the HostServices record are filled.
struct ServiceSlots {
  bool queryBarCount = true;
  bool allocateArrayResult = true;
  int32_t sizeWord = static_cast<int32_t>(sizeof(HostServices));
  bool fillUnusedSlots = true;  // point the never-called slots at a trap
};

// A HostServices record whose filled slots are the emulator's call-backs.
// The never-called slots, when filled, count a call if one ever happens.
HostServices MakeHostServices(const ServiceSlots& slots);

// Calls to the never-called slots since the program started.
int UnusedSlotCalls();

// What the emulated host answers during one formula call.
struct CallSetup {
  int32_t barCount = 0;              // QueryBarCount's answer (may be 0 or negative)
  int64_t resultCapacity = -1;       // values in the result array; -1: max(barCount, 0)
  int32_t resultKind = kValueArray;  // kind of AllocateArrayResult's record
  bool nullResultArray = false;      // hand out an Array record without array
  float prefill = 12345.0f;          // what the result holds before the call
  // A result array the host keeps across calls, as a charting host keeps
  // its own arrays. Null: every call allocates a fresh one. Set: the call
  // resizes *keptResult to capacity + kGuardValues (which allocates only
  // the first time, or when it grows) and hands its storage out instead.
  // One kept array serves one call at a time.
  std::vector<float>* keptResult = nullptr;
  // False: the first capacity values are not prefilled before the call and,
  // with keptResult, not copied into CallRecord::values either (the result
  // is read from *keptResult). The guards after them are written and
  // checked all the same.
  bool prefillAndCopy = true;
};

// What one formula call did.
struct CallRecord {
  FormulaValue returned{};    // the function's result record
  FormulaValue allocated{};   // what AllocateArrayResult handed out
  std::vector<float> values;  // the result array after the call (capacity values;
                              // empty when it stays in a kept array uncopied)
  bool guardsIntact = true;   // nothing written past the capacity
  int queryBarCountCalls = 0;
  int allocateCalls = 0;
  bool ReturnedAllZero() const;
  bool ReturnedHostRecord() const;  // `allocated`, by SameRecord (call_contract.h)
};

// Number of guard values after each result array.
constexpr size_t kGuardValues = 64;

// Calls fn as the host does: sets this thread's call context to setup, calls
// fn(argCount, args), and records what happened. The call-backs answer for
// the calling thread only, so calls on several threads may run at once.
CallRecord CallFormula(FormulaFunction fn, int32_t argCount, const FormulaValue* args,
                       const CallSetup& setup);

// Record builders.
FormulaValue NumberValue(float v);
FormulaValue ArrayValue(const float* values);
FormulaValue KindValue(int32_t kind, uint32_t payloadBits);

// The seven bar arrays of one series (tests/support/bars.h), under the name
// the runner uses.
using Bars = test::Bars;

}  // namespace orvik::host

#endif  // ORVIK_HOST_EMULATOR_HOST_EMULATOR_H_
