// What every formula call must keep, whatever its arguments and whatever
// the host answers, checked in one place for the tests and the fuzzer: a
// snapshot taken just before the call, and one function that names the
// first rule the call broke.
#ifndef ORVIK_HOST_EMULATOR_CALL_CONTRACT_H_
#define ORVIK_HOST_EMULATOR_CALL_CONTRACT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "host_emulator/host_emulator.h"
#include "plugin/host_records.h"

namespace orvik::host {

// True when a and b hold the same kind and the same payload: the four
// bytes of the number for a Number, the whole pointer-sized payload for
// every other kind. On 64-bit builds a record has padding after `kind`,
// and a Number leaves four payload bytes unwritten, so whole records are
// never compared byte for byte.
bool SameRecord(const FormulaValue& a, const FormulaValue& b);

// The argument records of one call and the values their arrays hold, as
// they stood before the call, and the count of calls into the never-called
// slots at that moment.
struct CallSnapshot {
  int32_t argCount = 0;
  const FormulaValue* args = nullptr;
  std::vector<FormulaValue> records;       // args[0, argCount); empty when args is null
  std::vector<std::vector<float>> arrays;  // per record: its array's values, or empty
  int unusedSlotCalls = 0;
};

// Copies args[0, argCount) and, for every Array record with an array, its
// first arrayLength values. A null args or a count of 0 or less copies
// nothing. REQUIRES: every such array holds at least arrayLength values,
// and the records and arrays stay in place until the check. Cost: one copy
// of the arguments and their arrays.
CallSnapshot TakeSnapshot(int32_t argCount, const FormulaValue* args, size_t arrayLength);

// The first rule of the call contract that `call` broke, as one line, or
// the empty string when it kept them all. The rules, in this order:
// nothing written past the result's capacity; the argument records and the
// arrays they point at unchanged since `before`; a result that is the
// host's record when AllocateArrayResult was called and the all-zero record
// when it was not; AllocateArrayResult called at most once and
// QueryBarCount at most twice; no call into the never-called slots since
// `before`.
std::string FirstBrokenRule(const CallSnapshot& before, const CallRecord& call);

}  // namespace orvik::host

#endif  // ORVIK_HOST_EMULATOR_CALL_CONTRACT_H_
