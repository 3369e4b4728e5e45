/*
 * Judges one formula call by comparing memory before and after it. TakeSnapshot copies the
 * argument records and array values but also keeps the caller's own pointers; FirstBrokenRule
 * later reads through those pointers and compares bytes with the copies. The snapshot therefore
 * has to come before CallFormula, and the check while the caller's arguments are still alive.
 */
#include "host_emulator/call_contract.h"

#include <string.h>

namespace orvik::host {

bool SameRecord(const FormulaValue& a, const FormulaValue& b) {
  if (a.kind != b.kind) return false;
  // Bytes instead of ==, so a NaN equals its own copy while +0.0 and -0.0 count as different.
  if (a.kind == kValueNumber) return memcmp(&a.number, &b.number, sizeof(float)) == 0;
  return a.array == b.array;
}

CallSnapshot TakeSnapshot(int32_t argCount, const FormulaValue* args, size_t arrayLength) {
  CallSnapshot s;
  s.argCount = argCount;
  s.args = args;
  s.unusedSlotCalls = UnusedSlotCalls();
  if (args == nullptr || argCount <= 0) return s;
  const size_t n = static_cast<size_t>(argCount);
  s.records.assign(args, args + n);
  // One entry per record keeps index k the same argument in both vectors; a record without an
  // array leaves its entry empty.
  s.arrays.resize(n);
  for (size_t k = 0; k < n; ++k) {
    if (args[k].kind == kValueArray && args[k].array != nullptr) {
      s.arrays[k].assign(args[k].array, args[k].array + arrayLength);
    }
  }
  return s;
}

std::string FirstBrokenRule(const CallSnapshot& before, const CallRecord& call) {
  if (!call.guardsIntact) {
    return "a value was written past the result's " + std::to_string(call.values.size()) +
           " values";
  }
  // With null args no records were saved, so before.args is not dereferenced.
  for (size_t k = 0; k < before.records.size(); ++k) {
    if (!SameRecord(before.records[k], before.args[k])) {
      return "the argument record " + std::to_string(k) + " changed";
    }
  }
  // Runs after the record check, so the saved pointer is known to be the one the record still
  // holds.
  for (size_t k = 0; k < before.arrays.size(); ++k) {
    const std::vector<float>& values = before.arrays[k];
    if (!values.empty() &&
        memcmp(values.data(), before.records[k].array, values.size() * sizeof(float)) != 0) {
      return "the array of argument " + std::to_string(k) + " changed";
    }
  }
  if (call.allocateCalls > 0 && !call.ReturnedHostRecord()) {
    return "returned kind " + std::to_string(call.returned.kind) +
           ", not the host's record (kind " + std::to_string(call.allocated.kind) + ")";
  }
  if (call.allocateCalls == 0 && !call.ReturnedAllZero()) {
    return "returned kind " + std::to_string(call.returned.kind) +
           " without a host record to return, not the all-zero record";
  }
  if (call.allocateCalls > 1) {
    return "AllocateArrayResult was called " + std::to_string(call.allocateCalls) + " times";
  }
  // Two is what one run needs: PrepareResult asks once for the length to clear, BindBarSeries once
  // for the length of the series.
  if (call.queryBarCountCalls > 2) {
    return "QueryBarCount was called " + std::to_string(call.queryBarCountCalls) + " times";
  }
  if (UnusedSlotCalls() != before.unusedSlotCalls) {
    return "a never-called call-back slot was called";
  }
  return std::string();
}

}  // namespace orvik::host
