/*
 * Loads the plug-in library and plays the host's side of a formula call. CallFormula lays out a
 * result buffer with guard values behind it, points the thread-local tCall at the setup, buffer
 * and record, and runs the function. The call-backs take no arguments, so that context is how they
 * learn what to answer and where to count themselves. After the call the guards are checked and
 * the values are moved or copied into the record.
 */
#include "host_emulator/host_emulator.h"

#include "host_emulator/call_contract.h"
#include "tests/support/float_bits.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace orvik::host {
namespace {

// The state of the formula call in progress on this thread.
struct CallContext {
  // These point at objects of the CallFormula in progress or of its caller, so a context is of no
  // use once that call returns.
  const CallSetup* setup = nullptr;
  std::vector<float>* buffer = nullptr;
  CallRecord* record = nullptr;
};
// Null outside CallFormula; the call-backs then answer 0 bars and an all-zero record.
thread_local CallContext* tCall = nullptr;

// Shared by all threads and never reset, so a caller compares two readings instead of expecting
// zero.
std::atomic<int> gUnusedSlotCalls{0};

int32_t ORVIK_CDECL EmulatedQueryBarCount(void) {
  CallContext* c = tCall;
  if (c == nullptr) return 0;
  ++c->record->queryBarCountCalls;
  return c->setup->barCount;
}

FormulaValue ORVIK_CDECL EmulatedAllocateArrayResult(void) {
  FormulaValue v{};
  CallContext* c = tCall;
  if (c == nullptr) return v;
  ++c->record->allocateCalls;
  v.kind = c->setup->resultKind;
  // The pointer is filled in whatever resultKind says, so a record of another kind still carries a
  // payload that must come back unchanged.
  v.array = c->setup->nullResultArray ? nullptr : c->buffer->data();
  c->record->allocated = v;
  return v;
}

// Touches no call context, so a call is counted even outside a formula call.
void ORVIK_CDECL UnusedSlot(void) { ++gUnusedSlotCalls; }

constexpr uint32_t kGuardBits = 0x7FA5A5A5u;  // a NaN no engine writes

float GuardValue() { return test::FloatFromBits(kGuardBits); }

// The result has no trailing separator, which DefaultPath adds; "." stands in when the path cannot
// be found or split.
std::string DirectoryOfProgram() {
#if defined(_WIN32)
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string p(buffer, n);
  size_t slash = p.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
#else
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return ".";
  std::string p(buffer, static_cast<size_t>(n));
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
#endif
}

}  // namespace

PluginLibrary::~PluginLibrary() {
#if defined(_WIN32)
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
#else
  if (handle_ != nullptr) dlclose(handle_);
#endif
}

std::string PluginLibrary::DefaultPath() {
#if defined(_WIN32)
  return DirectoryOfProgram() + "\\OrvikEngine.dll";
#else
  return DirectoryOfProgram() + "/libOrvikEngine.so";
#endif
}

bool PluginLibrary::Load(const std::string& path, std::string* error) {
  const std::string file = path.empty() ? DefaultPath() : path;
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(file.c_str());
  if (module == nullptr) {
    *error = "cannot load " + file + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  auto find = [module](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
  };
  auto unload = [module]() { FreeLibrary(module); };
#else
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
  // instead of a later call. RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    *error = "cannot load " + file + ": " + (why ? why : "unknown error");
    return false;
  }
  auto find = [module](const char* name) { return dlsym(module, name); };
  auto unload = [module]() { dlclose(module); };
#endif
  // The order of names fixes the indices used for the casts below; change both together.
  void* symbols[5];
  const char* names[5] = {"GetPluginInfo", "Init", "Release", "SetSiteInterface",
                          "GetFunctionTable"};
  for (int k = 0; k < 5; ++k) {
    symbols[k] = find(names[k]);
    if (symbols[k] == nullptr) {
      *error = file + " does not export " + names[k];
      unload();
      return false;
    }
  }
  // Members are set only once all five exports are found, so a failed load leaves them as they
  // were.
  handle_ = reinterpret_cast<void*>(module);
  path_ = file;
  GetPluginInfo = reinterpret_cast<GetPluginInfoFn>(symbols[0]);
  Init = reinterpret_cast<InitFn>(symbols[1]);
  Release = reinterpret_cast<ReleaseFn>(symbols[2]);
  SetSiteInterface = reinterpret_cast<SetSiteInterfaceFn>(symbols[3]);
  GetFunctionTable = reinterpret_cast<GetFunctionTableFn>(symbols[4]);
  return true;
}

// The rows are copies, but their function pointers lead into the library and must not be called
// after this object is destroyed.
std::vector<FunctionEntry> PluginLibrary::Table() const {
  std::vector<FunctionEntry> rows;
  if (GetFunctionTable == nullptr) return rows;
  const FunctionEntry* first = nullptr;
  const int32_t count = GetFunctionTable(&first);
  if (first == nullptr || count <= 0) return rows;
  rows.assign(first, first + count);
  return rows;
}

// Fetches the table anew on each call; with duplicate names the first row wins.
FormulaFunction PluginLibrary::Find(const std::string& name) const {
  for (const FunctionEntry& row : Table()) {
    if (row.name != nullptr && name == row.name) return row.function;
  }
  return nullptr;
}

HostServices MakeHostServices(const ServiceSlots& slots) {
  HostServices s;
  // Slots not chosen below stay null, which the plug-in tests before calling.
  std::memset(&s, 0, sizeof(s));
  s.size = slots.sizeWord;
  if (slots.queryBarCount) s.QueryBarCount = EmulatedQueryBarCount;
  if (slots.allocateArrayResult) s.AllocateArrayResult = EmulatedAllocateArrayResult;
  if (slots.fillUnusedSlots) {
    void* trap = reinterpret_cast<void*>(&UnusedSlot);
    for (void*& slot : s.reserved1) slot = trap;
    for (void*& slot : s.reserved2) slot = trap;
  }
  return s;
}

int UnusedSlotCalls() { return gUnusedSlotCalls.load(); }

bool CallRecord::ReturnedAllZero() const { return returned.kind == 0 && returned.array == nullptr; }

bool CallRecord::ReturnedHostRecord() const {
  return allocateCalls > 0 && SameRecord(returned, allocated);
}

CallRecord CallFormula(FormulaFunction fn, int32_t argCount, const FormulaValue* args,
                       const CallSetup& setup) {
  CallRecord record;
  // With resultCapacity -1, a barCount of 250 gives capacity 250 and a buffer of 314 values; a
  // barCount of -5 gives capacity 0 and guards alone.
  const size_t capacity = static_cast<size_t>(
      setup.resultCapacity >= 0 ? setup.resultCapacity : (setup.barCount > 0 ? setup.barCount : 0));
  std::vector<float> fresh;
  std::vector<float>& buffer = setup.keptResult != nullptr ? *setup.keptResult : fresh;
  if (setup.keptResult == nullptr) {
    fresh.assign(capacity + kGuardValues, GuardValue());
  } else {
    // A resize keeps old values, so the guards are rewritten every time. Going from capacity 100
    // to 50 leaves earlier results at 50 to 99, where guards now belong.
    buffer.resize(capacity + kGuardValues);
    std::fill(buffer.begin() + static_cast<ptrdiff_t>(capacity), buffer.end(), GuardValue());
  }
  // Without this step a fresh buffer still holds the guard pattern in its first capacity values,
  // and a kept one its previous results.
  if (setup.prefillAndCopy) {
    std::fill(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(capacity), setup.prefill);
  }
  CallContext context{&setup, &buffer, &record};
  // Restored after the call, so a formula call nested on the same thread does not cost the outer
  // one its context.
  CallContext* outer = tCall;
  tCall = &context;
  record.returned = fn(argCount, args);
  tCall = outer;
  // Compared as bits because the guard is a NaN, which is unequal even to itself as a float.
  for (size_t i = capacity; i < buffer.size(); ++i) {
    if (test::FloatBits(buffer[i]) != kGuardBits) record.guardsIntact = false;
  }
  // Shrinking does not reallocate, and the move hands over the same storage. The pointers in
  // returned and allocated thus lead into this record's values; a copy of the record still points
  // at the original's.
  if (setup.keptResult == nullptr) {
    fresh.resize(capacity);
    record.values = std::move(fresh);  // keeps the storage the records point at
  } else if (setup.prefillAndCopy) {
    record.values.assign(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(capacity));
  }
  return record;
}

FormulaValue NumberValue(float v) {
  FormulaValue f{};
  f.kind = kValueNumber;
  f.number = v;
  return f;
}

FormulaValue ArrayValue(const float* values) {
  FormulaValue f{};
  f.kind = kValueArray;
  // The record has a single non-const pointer for inputs and results alike, so constness is
  // dropped here; FirstBrokenRule detects a changed input array.
  f.array = const_cast<float*>(values);
  return f;
}

FormulaValue KindValue(int32_t kind, uint32_t payloadBits) {
  FormulaValue f{};
  // Takes any kind unchecked. KindValue(kValueNumber, 0x3F800000) gives the Number 1.0.
  f.kind = kind;
  std::memcpy(&f.number, &payloadBits, 4);  // any bits, signalling NaNs included
  return f;
}

}  // namespace orvik::host
