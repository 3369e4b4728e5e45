// The host calls every export and formula function as 32-bit Windows cdecl
// code: arguments pushed right to left and removed by the caller, integers
// returned in EAX, and the 8-byte FormulaValue returned in EDX:EAX (kind in
// the low half). Checked on the built DLL with calls written in assembly,
// so that the test does not depend on what its own compiler assumes.
#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "host_emulator/host_emulator.h"
#include "plugin/host_records.h"
#include "tests/support/same_bits.h"
#include "tests/support/plugin_calls.h"

namespace orvik::test {
namespace {

#if defined(_WIN32) && defined(__i386__)

struct RawReturn {
  uint32_t eax;
  uint32_t edx;
  int32_t stackDelta;  // ESP after the call minus ESP before the pushes
};

// Pushes two words (second, then first), calls fn, and reports EDX:EAX and
// how far ESP moved. A cdecl callee leaves both words on the stack (-8);
// a callee that removed its own arguments would leave -8 + 4 per argument.
RawReturn CallWithTwoWords(const void* fn, uint32_t first, uint32_t second) {
  uint32_t eax, edx;
  int32_t delta;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl %[second]\n\t"
      "pushl %[first]\n\t"
      "call *%[fn]\n\t"
      "movl %%esp, %%ecx\n\t"
      "subl %%esi, %%ecx\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(eax), "=d"(edx), "=c"(delta)
      : [fn] "r"(fn), [first] "r"(first), [second] "r"(second)
      : "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
  return {eax, edx, delta};
}

uint32_t Word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Call-backs of this test's own: the emulator's answer only inside
// host::CallFormula, and these calls bypass it.
float gResult[4];
int32_t ORVIK_CDECL OneBarCount() { return 1; }
FormulaValue ORVIK_CDECL HandOutResult() {
  FormulaValue v{};
  v.kind = kValueArray;
  v.array = gResult;
  return v;
}

TEST(CallingConvention, FormulaValueComesBackInEdxEax) {
  FreshPlugin fresh;
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  HostServices services{};
  services.size = sizeof(HostServices);
  services.QueryBarCount = OneBarCount;
  services.AllocateArrayResult = HandOutResult;
  ASSERT_EQ(fresh.library().SetSiteInterface(&services), 1);
  const FormulaFunction r1 = fresh.Find("GetR1Array");
  ASSERT_NE(r1, nullptr);
  const Bars bar{
      Bar().Day(1.0f).Time(100000.0f).Open(100.0f).High(101.0f).Low(100.0f).Close(100.5f).Volume(
          10.0f)};
  const std::vector<FormulaValue> args = ArgsOf(bar);

  gResult[0] = 12345.0f;
  const RawReturn raw = CallWithTwoWords(reinterpret_cast<const void*>(r1), 7, Word(args.data()));
  EXPECT_EQ(raw.eax, static_cast<uint32_t>(kValueArray));
  EXPECT_EQ(raw.edx, Word(gResult));
  EXPECT_EQ(raw.stackDelta, -8) << "the callee removed its arguments";
  EXPECT_SAME_BITS(gResult[0], 102.0f);

  // The same through a pointer typed as returning a 64-bit integer.
  using AsInt64 = int64_t(ORVIK_CDECL*)(int32_t, const FormulaValue*);
  gResult[0] = 12345.0f;
  const uint64_t pair =
      static_cast<uint64_t>(reinterpret_cast<AsInt64>(reinterpret_cast<void*>(r1))(7, args.data()));
  EXPECT_EQ(pair & 0xFFFFFFFFu, static_cast<uint64_t>(kValueArray));
  EXPECT_EQ(pair >> 32, Word(gResult));
  EXPECT_SAME_BITS(gResult[0], 102.0f);
}

TEST(CallingConvention, ExportsReturnInEaxAndLeaveTheirArguments) {
  FreshPlugin fresh;
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  host::PluginLibrary& lib = fresh.library();
  PluginDescriptor descriptor;
  const HostServices services = host::MakeHostServices(host::ServiceSlots());
  const FunctionEntry* rows = nullptr;
  struct ExportCall {
    const char* name;
    const void* fn;
    const void* argument;
    uint32_t want;
  };
  const ExportCall calls[] = {
      {"GetPluginInfo", reinterpret_cast<const void*>(lib.GetPluginInfo), &descriptor, 1},
      {"Init", reinterpret_cast<const void*>(lib.Init), nullptr, 1},
      {"Release", reinterpret_cast<const void*>(lib.Release), nullptr, 1},
      {"SetSiteInterface", reinterpret_cast<const void*>(lib.SetSiteInterface), &services, 1},
      {"GetFunctionTable", reinterpret_cast<const void*>(lib.GetFunctionTable), &rows, 26},
  };
  for (const ExportCall& c : calls) {
    SCOPED_TRACE(c.name);
    const RawReturn raw = CallWithTwoWords(c.fn, Word(c.argument), 0);
    EXPECT_EQ(raw.eax, c.want);
    EXPECT_EQ(raw.stackDelta, -8) << "the callee removed its arguments";
  }
  EXPECT_EQ(descriptor.size, 152);
  ASSERT_NE(rows, nullptr);
  EXPECT_STREQ(rows[0].name, "RunCoreEngine");
}

#else

TEST(CallingConvention, FormulaValueComesBackInEdxEax) {
  GTEST_SKIP() << "the register-pair return is a 32-bit Windows convention";
}

#endif

}  // namespace
}  // namespace orvik::test
