// The decoding of one formula_call fuzz input: the bytes choose the
// host's call-backs, the function, its arguments and bar values, and what
// the host answers during the call.
#ifndef ORVIK_FUZZ_FORMULA_CALL_INPUT_H_
#define ORVIK_FUZZ_FORMULA_CALL_INPUT_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "host_emulator/host_emulator.h"
#include "tests/support/bars.h"

namespace orvik::fuzz {

using host::CallSetup;

constexpr int32_t kMaxArgs = 20;
constexpr int32_t kMaxBars = 1024;

// Everything one input describes: the host's call-backs, the function, its
// arguments and bars, and what the host answers during the call. The
// Array records point into `series`, so a decoded call stays where it was
// decoded.
struct DecodedCall {
  DecodedCall() = default;
  DecodedCall(const DecodedCall&) = delete;
  DecodedCall& operator=(const DecodedCall&) = delete;

  orvik::host::ServiceSlots slots;
  bool alsoNullSite = false;  // then SetSiteInterface(nullptr), which keeps the copy
  size_t row = 0;             // the table row of the function to call
  int32_t argCount = 0;
  int32_t bars = 0;
  CallSetup setup;
  test::Bars series;               // the seven bar arrays, `bars` long
  std::vector<FormulaValue> args;  // argCount records and one more
  bool nullArgs = false;           // call with a null argument pointer
  uint32_t prefillBits = 0;        // the result's old bits, held by no input

  const FormulaValue* ArgPointer() const { return nullArgs ? nullptr : args.data(); }
  // Whether the call may write the result: an Array with an array, and a
  // bar count to clear by.
  bool Writable() const {
    return slots.allocateArrayResult && slots.queryBarCount && setup.resultKind == kValueArray &&
           !setup.nullResultArray;
  }
};

// Reads data[0, size) into *call, in a fixed order: the site, the function
// (one of tableRows), the argument count, the bar count, the host's
// answers, the argument records, then the bar values from the rest. Once
// the input runs out every read gives a fixed value, so any input, the
// empty one included, describes a whole call. REQUIRES: tableRows > 0.
void DecodeCall(const uint8_t* data, size_t size, size_t tableRows, DecodedCall* call);

// The first bit pattern from `from` on that no value of `series` holds.
uint32_t UnusedBits(const test::Bars& series, uint32_t from);

}  // namespace orvik::fuzz

#endif  // ORVIK_FUZZ_FORMULA_CALL_INPUT_H_
