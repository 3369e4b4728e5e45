// The one check of a formula call's contract, against stand-in formula
// functions that each break one rule, called as the host calls them.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_emulator/call_contract.h"
#include "host_emulator/host_emulator.h"

namespace orvik::test {
namespace {

using host::CallRecord;
using host::CallSetup;

const HostServices& Site() {
  static const HostServices site = host::MakeHostServices(host::ServiceSlots());
  return site;
}

// Allocates, clears count values and returns the host's record, as a
// formula function that writes count values does.
FormulaValue Fill(int32_t count) {
  const FormulaValue result = Site().AllocateArrayResult();
  // Nothing here bounds count. WritesPastTheResult relies on that: with 3 bars it passes 4, and
  // the last write lands on index 3, one past the result.
  for (int32_t i = 0; i < count; ++i) result.array[i] = 0.0f;
  return result;
}
int32_t Bars() { return Site().QueryBarCount(); }

// Only the address matters: ReturnsAnotherArray fills the host's array properly and then swaps
// this pointer in, so kind and values give no other reason to fail.
float gOther[4];

FormulaValue ORVIK_CDECL KeepsEveryRule(int32_t, const FormulaValue*) { return Fill(Bars()); }
FormulaValue ORVIK_CDECL WritesPastTheResult(int32_t, const FormulaValue*) {
  return Fill(Bars() + 1);
}
FormulaValue ORVIK_CDECL WritesAnInputArray(int32_t, const FormulaValue* args) {
  args[2].array[1] = -1.0f;
  return Fill(Bars());
}
FormulaValue ORVIK_CDECL WritesAnArgumentRecord(int32_t, const FormulaValue* args) {
  // The first record after the seven arrays. The test passes 1 there, so writing 2 is a visible
  // change.
  const_cast<FormulaValue*>(args)[7].number = 2.0f;
  return Fill(Bars());
}
FormulaValue ORVIK_CDECL ReturnsAnotherArray(int32_t, const FormulaValue*) {
  FormulaValue result = Fill(Bars());
  result.array = gOther;
  return result;
}
FormulaValue ORVIK_CDECL ReturnsANumberOfItsOwn(int32_t, const FormulaValue*) {
  // Nothing was allocated, so the expected message measures this return against the all-zero
  // record, not against a host record.
  return host::NumberValue(1.0f);
}
FormulaValue ORVIK_CDECL AllocatesTwice(int32_t, const FormulaValue*) {
  // The first record is dropped and the second is filled and returned, which leaves the number of
  // allocations as the one thing wrong.
  Site().AllocateArrayResult();
  return Fill(Bars());
}
FormulaValue ORVIK_CDECL CountsThreeTimes(int32_t, const FormulaValue*) {
  // These two calls plus the one in Fill's argument make the three that the message reports.
  Bars();
  Bars();
  return Fill(Bars());
}
FormulaValue ORVIK_CDECL CallsAnUnusedSlot(int32_t, const FormulaValue*) {
  // The result is still filled and returned properly afterwards, so the message has to come from
  // the slot call itself.
  reinterpret_cast<void(ORVIK_CDECL*)(void)>(Site().reserved2[1])();
  return Fill(Bars());
}

TEST(CallContract, NamesTheFirstBrokenRule) {
  struct Case {
    const char* name;
    FormulaFunction fn;
    const char* want;  // a part of the message; empty: no rule broken
  };
  const Case kCases[] = {
      {"keeps every rule", KeepsEveryRule, ""},
      {"writes past the result", WritesPastTheResult, "written past the result's 3 values"},
      {"writes an input array", WritesAnInputArray, "the array of argument 2 changed"},
      {"writes an argument record", WritesAnArgumentRecord, "the argument record 7 changed"},
      {"returns another array", ReturnsAnotherArray, "not the host's record"},
      {"returns a number of its own", ReturnsANumberOfItsOwn, "not the all-zero record"},
      {"allocates twice", AllocatesTwice, "AllocateArrayResult was called 2 times"},
      {"counts three times", CountsThreeTimes, "QueryBarCount was called 3 times"},
      {"calls an unused slot", CallsAnUnusedSlot, "never-called call-back slot"},
  };
  // The qualifier is needed: plain Bars would find the function above, in the unnamed namespace,
  // before the type.
  test::Bars bars;
  bars.Resize(3);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<FormulaValue> args = bars.Args({1.0f});
    CallSetup setup;
    setup.barCount = 3;
    // Taken anew for each case and before the call, so a case is judged against what it was given,
    // not against what an earlier case left behind.
    const host::CallSnapshot before = host::TakeSnapshot(8, args.data(), 3);
    const CallRecord r = host::CallFormula(c.fn, 8, args.data(), setup);
    const std::string broken = host::FirstBrokenRule(before, r);
    if (c.want[0] == '\0') {
      EXPECT_EQ(broken, "");
    } else {
      EXPECT_NE(broken.find(c.want), std::string::npos) << broken;
    }
  }
}

// Two records are the same by kind and payload, never by their padding or,
// for a Number, the payload bytes past the float.
TEST(CallContract, SameRecordIgnoresBytesNobodyWrote) {
  FormulaValue a = host::NumberValue(3.0f);
  FormulaValue b = a;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&b);
  // Flips the bytes between kind and payload. With 8-byte aligned pointers those would be bytes 4
  // to 7, and the next loop would take 12 to 15; in an 8-byte record neither loop has a byte to
  // flip.
  for (size_t i = sizeof(int32_t); i < offsetof(FormulaValue, number); ++i) bytes[i] ^= 0xFF;
  for (size_t i = offsetof(FormulaValue, number) + sizeof(float); i < sizeof(b); ++i)
    bytes[i] ^= 0xFF;
  EXPECT_TRUE(host::SameRecord(a, b));
  b.number = -3.0f;
  EXPECT_FALSE(host::SameRecord(a, b));

  float values[2] = {};
  EXPECT_TRUE(host::SameRecord(host::ArrayValue(values), host::ArrayValue(values)));
  // Both pointers lead to a zero, so this holds only if arrays are compared by address and not by
  // content.
  EXPECT_FALSE(host::SameRecord(host::ArrayValue(values), host::ArrayValue(values + 1)));
  EXPECT_FALSE(host::SameRecord(host::ArrayValue(nullptr), host::KindValue(3, 0)));
}

}  // namespace
}  // namespace orvik::test
