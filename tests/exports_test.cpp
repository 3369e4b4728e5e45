// The five exports, through the loaded library.
#include <stdint.h>
#include <string.h>

#include <set>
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
using host::MakeHostServices;
using host::ServiceSlots;

// One bar whose R1 level is 102: shows whether a formula call ran.
Bars OneBar() {
  // The level is the high plus the bar's range: 101 + (101 - 100) = 102. A result value that was
  // not written reads 12345 instead, so the two outcomes cannot be confused.
  return Bars{
      Bar().Day(1.0f).Time(100000.0f).Open(100.0f).High(101.0f).Low(100.0f).Close(100.5f).Volume(
          10.0f)};
}

CallSetup OneBarSetup() {
  CallSetup setup;
  setup.barCount = 1;
  return setup;
}

// The 152 bytes GetPluginInfo must leave, written out byte by byte.
std::vector<uint8_t> ExpectedDescriptor() {
  // Starting from zeros makes every byte not set below an expected zero, including the byte that
  // ends each of the two texts, which are copied without their terminators.
  std::vector<uint8_t> b(152, 0x00);
  // Little-endian 32-bit words: 0x98 is 152, the record's own size, then 1, then 0x2710, which is
  // 10000, then 0.
  const uint8_t head[16] = {0x98, 0, 0, 0, 1, 0, 0, 0, 0x10, 0x27, 0, 0, 0, 0, 0, 0};
  memcpy(b.data(), head, sizeof(head));
  memcpy(b.data() + 16, "Orvik Engine", 12);
  memcpy(b.data() + 80, "BRANSOL", 7);
  const uint8_t tail[4] = {0xE0, 0x75, 0x09, 0x00};  // 620000
  memcpy(b.data() + 148, tail, sizeof(tail));
  return b;
}

TEST(GetPluginInfo, WritesEveryByteOfTheDescriptorAndNoMore) {
  std::string error;
  host::PluginLibrary* lib = SharedPlugin(&error);
  ASSERT_NE(lib, nullptr) << error;
  const std::vector<uint8_t> want = ExpectedDescriptor();
  // Whatever the record held before, its size word included, makes no
  // difference; the 8 bytes after it stay untouched.
  for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0x00}, uint8_t{0x5A}}) {
    SCOPED_TRACE("filled with " + std::to_string(fill));
    // A nonzero fill exposes a byte that was skipped although it should be zero; the zero fill
    // alone would hide it. The 8 extra bytes catch a write past the record.
    std::vector<uint8_t> buffer(152 + 8, fill);
    ASSERT_EQ(lib->GetPluginInfo(reinterpret_cast<PluginDescriptor*>(buffer.data())), 1);
    for (size_t i = 0; i < 152; ++i) {
      EXPECT_EQ(buffer[i], want[i]) << "byte " << i;
    }
    for (size_t i = 152; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], fill) << "byte " << i;
  }
}

TEST(GetPluginInfo, NullReturnsZero) {
  std::string error;
  host::PluginLibrary* lib = SharedPlugin(&error);
  ASSERT_NE(lib, nullptr) << error;
  EXPECT_EQ(lib->GetPluginInfo(nullptr), 0);
}

TEST(GetFunctionTable, ListsTheTwentySixFunctionsInOrder) {
  std::string error;
  host::PluginLibrary* lib = SharedPlugin(&error);
  ASSERT_NE(lib, nullptr) << error;
  const FunctionEntry* rows = nullptr;
  // The return value is the row count and the rows come back through the pointer, so both are
  // checked before any row is read.
  ASSERT_EQ(lib->GetFunctionTable(&rows), 26);
  ASSERT_NE(rows, nullptr);
  // Collects the distinct function pointers. Two rows pointing at one function would leave 25 here
  // even though each row passes its own checks.
  std::set<FormulaFunction> functions;
  for (int r = 0; r < kFunctionCount; ++r) {
    const FunctionSpec& want = kFunctions[r];
    SCOPED_TRACE("row " + std::to_string(r + 1) + " " + want.name);
    ASSERT_NE(rows[r].name, nullptr);
    EXPECT_STREQ(rows[r].name, want.name);
    EXPECT_NE(rows[r].function, nullptr);
    functions.insert(rows[r].function);
    EXPECT_EQ(rows[r].arrayArgCount, 7);
    EXPECT_EQ(rows[r].stringArgCount, 0);
    EXPECT_EQ(rows[r].numberArgCount, want.numberArgCount);
    EXPECT_EQ(rows[r].defaultCount, 0);
    EXPECT_EQ(rows[r].defaults, nullptr);
  }
  EXPECT_EQ(functions.size(), 26u) << "two rows share one function";
  // The table is constant: a second request gives the same rows.
  const FunctionEntry* again = nullptr;
  EXPECT_EQ(lib->GetFunctionTable(&again), 26);
  EXPECT_EQ(again, rows);
}

TEST(GetFunctionTable, NullReturnsZero) {
  std::string error;
  host::PluginLibrary* lib = SharedPlugin(&error);
  ASSERT_NE(lib, nullptr) << error;
  EXPECT_EQ(lib->GetFunctionTable(nullptr), 0);
}

// Needs a library whose HostServices copy was never written.
TEST(FreshLibrary, FormulaCallsBeforeSetSiteInterfaceCallNothing) {
  // The site interface is state kept inside the library, so this test loads its own copy; the
  // shared one may already have been given services by another test.
  FreshPlugin fresh;
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  const Bars bars = OneBar();
  const std::vector<FormulaValue> args = ArgsOf(bars, Optional(15));
  for (const FunctionSpec& f : kFunctions) {
    SCOPED_TRACE(f.name);
    const FormulaFunction fn = fresh.Find(f.name);
    ASSERT_NE(fn, nullptr);
    const CallRecord r = CheckedCall(fn, 16, args.data(), OneBarSetup());
    EXPECT_TRUE(r.ReturnedAllZero());
    // Zero calls and an untouched 12345 show that the function stopped before asking the host for
    // anything, not merely that it returned an empty record.
    EXPECT_EQ(r.allocateCalls, 0);
    EXPECT_EQ(r.queryBarCountCalls, 0);
    EXPECT_SAME_BITS(r.values, std::vector<float>{12345.0f});
  }
}

TEST(FreshLibrary, InitAndReleaseReturnOneInAnyOrderAndChangeNothing) {
  FreshPlugin fresh;
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  host::PluginLibrary& lib = fresh.library();
  const FormulaFunction r1 = fresh.Find("GetR1Array");
  ASSERT_NE(r1, nullptr);
  const Bars bars = OneBar();
  const std::vector<FormulaValue> args = ArgsOf(bars);

  EXPECT_EQ(lib.Release(), 1);  // before SetSiteInterface, Release first
  EXPECT_EQ(lib.Init(), 1);
  EXPECT_EQ(lib.Release(), 1);
  EXPECT_EQ(lib.Release(), 1);
  EXPECT_EQ(lib.Init(), 1);
  EXPECT_EQ(lib.Init(), 1);
  // Six successful Init and Release calls have not supplied any services, so the function still
  // has nothing to call.
  EXPECT_TRUE(CheckedCall(r1, 7, args.data(), OneBarSetup()).ReturnedAllZero());

  const HostServices services = MakeHostServices(ServiceSlots());
  ASSERT_EQ(lib.SetSiteInterface(&services), 1);
  // The services are stored by now. Were Release or Init to clear them, the call below would
  // return the all-zero record instead of the host's.
  EXPECT_EQ(lib.Release(), 1);
  EXPECT_EQ(lib.Init(), 1);
  EXPECT_EQ(lib.Release(), 1);
  const CallRecord r = CheckedCall(r1, 7, args.data(), OneBarSetup());
  EXPECT_TRUE(r.ReturnedHostRecord());
  EXPECT_SAME_BITS(r.values, std::vector<float>{102.0f});
}

TEST(FreshLibrary, NullSiteInterfaceKeepsTheCopy) {
  FreshPlugin fresh;
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  host::PluginLibrary& lib = fresh.library();
  const FormulaFunction r1 = fresh.Find("GetR1Array");
  ASSERT_NE(r1, nullptr);
  const Bars bars = OneBar();
  const std::vector<FormulaValue> args = ArgsOf(bars);

  // A null before any copy exists is refused with 0 and must not count as a stored interface.
  EXPECT_EQ(lib.SetSiteInterface(nullptr), 0);
  CallRecord r = CheckedCall(r1, 7, args.data(), OneBarSetup());
  EXPECT_TRUE(r.ReturnedAllZero());
  // Neither counter goes below zero, so a sum of 0 means that neither call-back ran.
  EXPECT_EQ(r.allocateCalls + r.queryBarCountCalls, 0);

  const HostServices services = MakeHostServices(ServiceSlots());
  ASSERT_EQ(lib.SetSiteInterface(&services), 1);
  // The refused null must leave the stored copy in place: the next call still gets its record from
  // the host and computes 102.
  EXPECT_EQ(lib.SetSiteInterface(nullptr), 0);
  r = CheckedCall(r1, 7, args.data(), OneBarSetup());
  EXPECT_TRUE(r.ReturnedHostRecord());
  EXPECT_SAME_BITS(r.values, std::vector<float>{102.0f});
}

TEST(FreshLibrary, SiteInterfaceIsCopiedWhateverItsSizeWord) {
  const Bars bars = OneBar();
  const std::vector<FormulaValue> args = ArgsOf(bars);
  for (int32_t sizeWord : {8, 0, -1, 4, 1 << 20}) {
    SCOPED_TRACE("size word " + std::to_string(sizeWord));
    // Loaded again for each size word. With one library for all five, a refused copy could go
    // unnoticed because the previous round's services would still work.
    FreshPlugin fresh;
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    ServiceSlots slots;
    slots.sizeWord = sizeWord;
    HostServices services = MakeHostServices(slots);
    ASSERT_EQ(fresh.library().SetSiteInterface(&services), 1);
    // A copy, not a reference: the host's record may go away.
    memset(&services, 0, sizeof(services));
    const CallRecord r = CheckedCall(fresh.Find("GetR1Array"), 7, args.data(), OneBarSetup());
    EXPECT_EQ(r.allocateCalls, 1);
    // One query is made on the way to clearing the result and a second once the arguments have
    // bound; a call whose arguments do not bind stops at one.
    EXPECT_EQ(r.queryBarCountCalls, 2);
    EXPECT_TRUE(r.ReturnedHostRecord());
    EXPECT_SAME_BITS(r.values, std::vector<float>{102.0f});
  }
}

TEST(FreshLibrary, SecondSiteInterfaceReplacesTheWholeCopy) {
  FreshPlugin fresh;
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  host::PluginLibrary& lib = fresh.library();
  const FormulaFunction r1 = fresh.Find("GetR1Array");
  ASSERT_NE(r1, nullptr);
  const Bars bars = OneBar();
  const std::vector<FormulaValue> args = ArgsOf(bars);
  const HostServices full = MakeHostServices(ServiceSlots());

  // An empty AllocateArrayResult slot in the second record: all-zero records.
  ServiceSlots noAllocate;
  noAllocate.allocateArrayResult = false;
  const HostServices second = MakeHostServices(noAllocate);
  // The full record goes in first on purpose. If the second were merged slot by slot, skipping
  // empty ones, the old AllocateArrayResult would survive and the call below would still allocate.
  ASSERT_EQ(lib.SetSiteInterface(&full), 1);
  ASSERT_EQ(lib.SetSiteInterface(&second), 1);
  CallRecord r = CheckedCall(r1, 7, args.data(), OneBarSetup());
  EXPECT_TRUE(r.ReturnedAllZero());
  EXPECT_EQ(r.allocateCalls, 0);

  // An empty QueryBarCount slot: the host's result comes back as it was
  // handed out, and the engine does not run.
  ServiceSlots noCount;
  noCount.queryBarCount = false;
  const HostServices third = MakeHostServices(noCount);
  // This also brings AllocateArrayResult back after the record that lacked it, so an allocation
  // has to succeed again here.
  ASSERT_EQ(lib.SetSiteInterface(&third), 1);
  r = CheckedCall(r1, 7, args.data(), OneBarSetup());
  EXPECT_TRUE(r.ReturnedHostRecord());
  EXPECT_EQ(r.queryBarCountCalls, 0);
  // Without a bar count the function cannot tell how many values to clear, so even the clearing is
  // left out and 12345 remains.
  EXPECT_SAME_BITS(r.values, std::vector<float>{12345.0f});

  // And back to both slots.
  ASSERT_EQ(lib.SetSiteInterface(&full), 1);
  r = CheckedCall(r1, 7, args.data(), OneBarSetup());
  EXPECT_SAME_BITS(r.values, std::vector<float>{102.0f});
}

TEST(FreshLibrary, UnusedSlotsAreNeverCalled) {
  FreshPlugin fresh;
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  // Compared as a difference, because the counter is not part of a call's record and another test
  // may spring a trap deliberately, as CallsAnUnusedSlot does.
  const int trapsBefore = host::UnusedSlotCalls();
  const HostServices services = MakeHostServices(ServiceSlots());  // traps in every other slot
  ASSERT_EQ(fresh.library().SetSiteInterface(&services), 1);
  // Two days, with the volume going from 100 to 5000, so that the previous-day and volume
  // functions have something to work on rather than a single bar.
  const Bars bars{
      Bar().Day(1.0f).Time(91500.0f).Open(10.0f).High(11.0f).Low(9.0f).Close(10.5f).Volume(100.0f),
      Bar().Day(2.0f).Time(91500.0f).Open(10.0f).High(12.0f).Low(9.0f).Close(11.5f).Volume(5000.0f),
  };
  const std::vector<FormulaValue> args = ArgsOf(bars, Optional(15));
  CallSetup setup;
  setup.barCount = 2;
  for (const FunctionSpec& f : kFunctions) {
    SCOPED_TRACE(f.name);
    const CallRecord r = CheckedCall(fresh.Find(f.name), 16, args.data(), setup);
    EXPECT_TRUE(r.ReturnedHostRecord());
  }
  // Init and Release fall inside the counted stretch too, so a call-back made from either of them
  // would show.
  EXPECT_EQ(fresh.library().Init(), 1);
  EXPECT_EQ(fresh.library().Release(), 1);
  EXPECT_EQ(host::UnusedSlotCalls(), trapsBefore);
}

}  // namespace
}  // namespace orvik::test
