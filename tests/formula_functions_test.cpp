// What every formula function does with the host's result and with
// arguments that do not bind, through the loaded library.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_emulator/host_emulator.h"
#include "tests/support/same_bits.h"
#include "tests/support/function_list.h"
#include "tests/support/plugin_calls.h"

namespace orvik::test {
namespace {

using host::CallRecord;
using host::CallSetup;

// By high plus range the R1 levels are 101 + 1 = 102, 102 + 3 = 105 and 104 + 4 = 108. The first
// two are the values WritesTheReportedBarsOnly expects.
Bars ThreeBars() {
  return Bars{
      Bar().Day(1.0f).Time(100000.0f).Open(100.0f).High(101.0f).Low(100.0f).Close(100.5f).Volume(
          100.0f),
      Bar().Day(1.0f).Time(100100.0f).Open(100.0f).High(102.0f).Low(99.0f).Close(101.0f).Volume(
          120.0f),
      Bar().Day(2.0f).Time(100000.0f).Open(101.0f).High(104.0f).Low(100.0f).Close(103.0f).Volume(
          900.0f),
  };
}

// With the default capacity of -1 the result has as many values as there are bars. Tests that look
// for writes past the bars, or report no bars, pass a capacity of their own.
CallSetup WithBars(int32_t barCount, int64_t capacity = -1) {
  CallSetup setup;
  setup.barCount = barCount;
  setup.resultCapacity = capacity;
  return setup;
}

// argCount is kept apart from args so that a case can report fewer arguments than it holds, or a
// negative number. nullArgs makes the caller pass a null pointer while the count still says 16.
struct BindCase {
  std::string name;
  std::vector<FormulaValue> args;
  int32_t argCount;
  bool nullArgs = false;
};

// The records point into bars, so the returned cases are usable only while bars lives. There are 4
// cases about the count or pointer and 5 misfits at each of 7 positions, 39 in all.
std::vector<BindCase> CasesThatDoNotBind(const Bars& bars) {
  const std::vector<FormulaValue> good = ArgsOf(bars, Optional(15));
  std::vector<BindCase> cases;
  cases.push_back({"six arrays", good, 6});
  cases.push_back({"no arguments", good, 0});
  cases.push_back({"negative count", good, -1});
  cases.push_back({"null argument pointer", good, 16, true});
  const std::pair<const char*, FormulaValue> misfits[] = {
      {"a Number", Num(100.0f)},
      {"kind 0", OtherKind(0)},
      {"kind 3", OtherKind(3)},
      {"kind -1", OtherKind(-1)},
      {"an Array without array", host::ArrayValue(nullptr)},
  };
  for (int position = 0; position < 7; ++position) {
    for (const auto& [what, record] : misfits) {
      BindCase c{std::string(what) + " at position " + std::to_string(position), good, 16};
      // One array record is replaced and the other six stay good, so a function that left this
      // position unchecked would bind and overwrite the cleared values.
      c.args[static_cast<size_t>(position)] = record;
      cases.push_back(c);
    }
  }
  return cases;
}

TEST(FormulaCall, ArgumentsThatDoNotBindLeaveTheResultCleared) {
  const Bars bars = ThreeBars();
  for (const BindCase& c : CasesThatDoNotBind(bars)) {
    for (const FunctionSpec& f : kFunctions) {
      SCOPED_TRACE(c.name + ", " + f.name);
      // Room for five values, three bars: only the three are cleared.
      const CallRecord r =
          CallNamed(f.name, c.argCount, c.nullArgs ? nullptr : c.args.data(), WithBars(3, 5));
      EXPECT_TRUE(r.ReturnedHostRecord());
      EXPECT_SAME_BITS(r.values, (std::vector<float>{0.0f, 0.0f, 0.0f, 12345.0f, 12345.0f}));
      // A call that binds asks twice, as WritesTheReportedBarsOnly shows. One query means the
      // function stopped after the clear.
      EXPECT_EQ(r.queryBarCountCalls, 1) << "the binding asked for the bar count";
    }
  }
}

// The clear goes sixteen values at a time, then four, then one: bar counts
// on and beside those steps clear exactly the reported bars.
TEST(FormulaCall, ClearsExactlyTheReportedBars) {
  Bars bars;
  // As long as the largest count below, so every reported bar has input behind it.
  bars.Resize(67);
  const std::vector<FormulaValue> args = ArgsOf(bars);
  // Some of the splits: 31 is 16 + 3 x 4 + 3 x 1, 20 is 16 + 4, and 67 is 4 x 16 + 3 x 1, so each
  // step is met both with and without a remainder.
  for (int32_t n : {1, 2, 4, 5, 7, 15, 16, 17, 19, 20, 31, 32, 35, 67}) {
    SCOPED_TRACE(n);
    // Six arrays do not bind, so the values stay as the clear left them.
    const CallRecord r = CallNamed("RunCoreEngine", 6, args.data(), WithBars(n, n + 5));
    std::vector<float> want(static_cast<size_t>(n), 0.0f);
    // Five values beyond the bars must keep 12345, which shows a step that runs over the end.
    want.insert(want.end(), 5, 12345.0f);
    EXPECT_SAME_BITS(r.values, want);
  }
}

TEST(FormulaCall, WritesTheReportedBarsOnly) {
  const Bars bars = ThreeBars();
  const std::vector<FormulaValue> args = ArgsOf(bars);
  // Two of the three bars, in a result with room for four.
  const CallRecord r = CallNamed("GetR1Array", 7, args.data(), WithBars(2, 4));
  EXPECT_TRUE(r.ReturnedHostRecord());
  EXPECT_SAME_BITS(r.values, (std::vector<float>{102.0f, 105.0f, 12345.0f, 12345.0f}));
  EXPECT_EQ(r.queryBarCountCalls, 2);
}

TEST(FormulaCall, BarCountOfZeroOrLessLeavesTheResultAsAllocated) {
  const Bars bars = ThreeBars();
  const std::vector<FormulaValue> args = ArgsOf(bars, Optional(15));
  // INT32_MIN is there for the conversion: taken as unsigned it would be a huge count, so the test
  // for zero or less must come before any such use.
  for (int32_t barCount : {0, -1, INT32_MIN}) {
    for (const FunctionSpec& f : kFunctions) {
      SCOPED_TRACE(std::string(f.name) + ", bar count " + std::to_string(barCount));
      const CallRecord r = CallNamed(f.name, 16, args.data(), WithBars(barCount, 3));
      EXPECT_TRUE(r.ReturnedHostRecord());
      EXPECT_SAME_BITS(r.values, (std::vector<float>{12345.0f, 12345.0f, 12345.0f}));
    }
  }
}

// The function has to hand back the very record it got, odd kind included, and not replace it with
// an all-zero one.
TEST(FormulaCall, ResultThatIsNoArrayComesBackUntouched) {
  const Bars bars = ThreeBars();
  const std::vector<FormulaValue> args = ArgsOf(bars, Optional(15));
  struct Answer {
    const char* name;
    int32_t kind;
    bool nullArray;
  };
  const Answer answers[] = {
      {"a Number", kValueNumber, false},
      {"kind 0", 0, false},
      {"kind 3", 3, false},
      {"kind -1", -1, false},
      {"an Array without array", kValueArray, true},
  };
  for (const Answer& a : answers) {
    for (const FunctionSpec& f : kFunctions) {
      SCOPED_TRACE(std::string(a.name) + ", " + f.name);
      CallSetup setup = WithBars(3);
      setup.resultKind = a.kind;
      setup.nullResultArray = a.nullArray;
      const CallRecord r = CallNamed(f.name, 16, args.data(), setup);
      EXPECT_TRUE(r.ReturnedHostRecord());
      EXPECT_EQ(r.returned.kind, a.kind);
      // The values behind the result are still watched when the record is no Array, so a write
      // through the payload regardless of kind would show up here.
      EXPECT_SAME_BITS(r.values, (std::vector<float>{12345.0f, 12345.0f, 12345.0f}));
    }
  }
}

TEST(FormulaCall, EmptyAllocateSlotGivesTheAllZeroRecord) {
  std::string error;
  host::PluginLibrary* lib = SharedPlugin(&error);
  ASSERT_NE(lib, nullptr) << error;
  const Bars bars = ThreeBars();
  const std::vector<FormulaValue> args = ArgsOf(bars, Optional(15));
  // The second round leaves both slots empty. The answer must be the same, since without an
  // allocation there is no result to count bars for.
  for (bool withCount : {true, false}) {
    host::ServiceSlots slots;
    slots.allocateArrayResult = false;
    slots.queryBarCount = withCount;
    const HostServices services = host::MakeHostServices(slots);
    ASSERT_EQ(lib->SetSiteInterface(&services), 1);
    for (const FunctionSpec& f : kFunctions) {
      SCOPED_TRACE(std::string(f.name) + (withCount ? ", bar count set" : ", no slot at all"));
      const CallRecord r = CheckedCall(lib->Find(f.name), 16, args.data(), WithBars(3));
      EXPECT_TRUE(r.ReturnedAllZero());
      EXPECT_EQ(r.allocateCalls, 0);
      EXPECT_SAME_BITS(r.values, (std::vector<float>{12345.0f, 12345.0f, 12345.0f}));
    }
  }
  // The shared library keeps whatever it was given last, so the full set of services goes back in
  // for the tests that use it afterwards.
  const HostServices standard = host::MakeHostServices(host::ServiceSlots());
  EXPECT_EQ(lib->SetSiteInterface(&standard), 1);
}

}  // namespace
}  // namespace orvik::test
