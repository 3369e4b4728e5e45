// Calls one formula function of the loaded plug-in library per input, as a
// host would, with everything a host controls chosen by the input's bytes:
// which of the 26 functions, the argument count (0 to 20) and each
// argument's kind and value, the bar count and the bar values, the two
// call-back slots, the bar count QueryBarCount reports, and the record
// AllocateArrayResult hands out. After the call it checks what must hold
// whatever the input, and aborts when something does not:
//   - every rule of the call contract (host_emulator/call_contract.h):
//     nothing written past the result, the argument records and arrays
//     unchanged, the host's record or the all-zero one as the result, the
//     call-back counts, and no call into the never-called slots;
//   - AllocateArrayResult is called exactly when its slot is filled;
//   - no record but an Array with an array is written through, and when one
//     is, every one of its n values is written (none keeps its old bits);
//   - the same call gives the same values again (nothing read from the
//     result before it is written).
//
// The library is the one beside this program, or the file that the
// ORVIK_LIBRARY environment variable names.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/formula_call_input.h"
#include "host_emulator/call_contract.h"
#include "host_emulator/host_emulator.h"
#include "tests/support/float_bits.h"

using orvik::fuzz::DecodedCall;
using orvik::host::CallFormula;
using orvik::host::CallRecord;
using orvik::host::CallSetup;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  fprintf(stderr, "formula_call_fuzz: invariant broken: %s\n", what.c_str());
  fflush(stderr);
  abort();
}

struct Library {
  orvik::host::PluginLibrary lib;
  std::vector<FunctionEntry> table;
};

Library& LoadedLibrary() {
  static Library* loaded = [] {
    auto* l = new Library;
    const char* path = getenv("ORVIK_LIBRARY");
    std::string error;
    if (!l->lib.Load(path != nullptr ? path : "", &error)) {
      fprintf(stderr, "formula_call_fuzz: %s\n", error.c_str());
      abort();
    }
    l->table = l->lib.Table();
    if (l->table.size() != 26) Fail("the table does not have 26 rows");
    return l;
  }();
  return *loaded;
}

// Hands the library the decoded call-backs, as a host does before its
// formula calls.
void SetSite(Library& library, const DecodedCall& call) {
  const HostServices services = orvik::host::MakeHostServices(call.slots);
  if (library.lib.SetSiteInterface(&services) != 1) Fail("SetSiteInterface refused a record");
  if (call.alsoNullSite && library.lib.SetSiteInterface(nullptr) != 0)
    Fail("SetSiteInterface accepted a null record");
}

// One call of fn with the decoded arguments, checked against the call
// contract.
CallRecord CallChecked(FormulaFunction fn, const DecodedCall& call, const CallSetup& setup) {
  const orvik::host::CallSnapshot before =
      orvik::host::TakeSnapshot(call.argCount, call.ArgPointer(), static_cast<size_t>(call.bars));
  CallRecord record = CallFormula(fn, call.argCount, call.ArgPointer(), setup);
  const std::string broken = orvik::host::FirstBrokenRule(before, record);
  if (!broken.empty()) Fail(broken);
  return record;
}

// What holds for this input beyond the call contract: when the result is
// written, and that a second call over other old values gives the same.
void CheckResult(FormulaFunction fn, const DecodedCall& call, const CallRecord& first) {
  if (call.slots.allocateArrayResult && first.allocateCalls != 1)
    Fail("AllocateArrayResult was not called although its slot is filled");
  const bool writable = call.Writable();
  for (const float& v : first.values) {
    const bool written = memcmp(&v, &call.setup.prefill, sizeof(float)) != 0;
    if (writable && !written) Fail("a result value was left unwritten");
    if (!writable && written) Fail("a result that is not an Array with an array was written");
  }
  if (!writable || first.values.empty()) return;
  CallSetup again = call.setup;
  const uint32_t otherBits = orvik::fuzz::UnusedBits(call.series, call.prefillBits + 1);
  again.prefill = orvik::test::FloatFromBits(otherBits);
  const CallRecord second = CallChecked(fn, call, again);
  if (first.values.size() != second.values.size() ||
      memcmp(first.values.data(), second.values.data(), first.values.size() * sizeof(float)) != 0)
    Fail("the same call gave other values");
}

}  // namespace

// Loads the library before the first input, so that libFuzzer counts its
// coverage from the start. The replay program does without: the first input
// loads it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LoadedLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Library& library = LoadedLibrary();
  DecodedCall call;
  orvik::fuzz::DecodeCall(data, size, library.table.size(), &call);
  SetSite(library, call);
  const FormulaFunction fn = library.table[call.row].function;
  const CallRecord first = CallChecked(fn, call, call.setup);
  CheckResult(fn, call, first);
  return 0;
}
