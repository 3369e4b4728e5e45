// The loaded library against the engine linked into this test, on generated
// edge calls: the test decodes each call's optional arguments itself, with
// the defaults written out here, runs RunEngine with them, and expects the
// library to write the same bits. In the native build that compares the .so
// with the static engine; in the 32-bit build, the DLL with the engine
// compiled into this program.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "host_emulator/host_emulator.h"
#include "tests/support/same_bits.h"
#include "tests/support/edge_series.h"
#include "tests/support/function_list.h"
#include "tests/support/plugin_calls.h"

namespace orvik::test {
namespace {

constexpr uint32_t kCases = 2000;

// v cut toward zero; INT32_MIN for NaN, infinities and cuts outside int32_t.
int32_t Truncation(float v) {
  const double d = v;
  if (!(d >= -2147483648.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

int32_t AtLeastOne(float v) {
  const int32_t t = Truncation(v);
  return t > 1 ? t : 1;
}

EngineParameters ReferenceParameters(Variant variant, int32_t argCount, const FormulaValue* args) {
  EngineParameters p;
  p.volumePeriod = 50;
  p.yellowFactor = 8.0f;
  p.blueFactor = 5.0f;
  p.blueStartTime = 91500;
  p.blueEndTime = 150000;
  p.peakWindow = 3;
  p.orangeFactor = 4.0f;
  p.riskAmount = 1000.0f;
  p.openingOnly = 0;
  p.anchorBaseline = 0;
  auto number = [&](int position, float* v) {
    if (argCount <= position || args[position].kind != kValueNumber) return false;
    *v = args[position].number;
    return true;
  };
  float v = 0.0f;
  if (variant == Variant::kRisk) {
    if (number(7, &v)) p.riskAmount = v > 0.0f ? v : 0.0f;
    return p;
  }
  if (number(7, &v)) p.volumePeriod = AtLeastOne(v);
  if (number(8, &v)) p.yellowFactor = v;
  if (number(9, &v)) p.blueFactor = v;
  if (number(10, &v)) p.blueStartTime = Truncation(v);
  if (number(11, &v)) p.blueEndTime = Truncation(v);
  if (number(12, &v)) p.peakWindow = AtLeastOne(v);
  if (number(13, &v)) p.orangeFactor = v;
  if (number(14, &v)) p.riskAmount = v > 0.0f ? v : 0.0f;
  if (number(15, &v)) p.openingOnly = v == 0.0f ? 0 : 1;
  if (variant == Variant::kScanner) {
    p.openingOnly = 1;
    p.anchorBaseline = 1;
  }
  return p;
}

// What the host should get back: the cleared result, filled by one engine
// run when the seven arrays bind.
std::vector<float> Reference(const EdgeCall& call, const std::vector<FormulaValue>& args,
                             const FunctionSpec& f) {
  const Bars& b = call.bars;
  std::vector<float> out(b.open.size(), 0.0f);
  if (call.argCount < 7) return out;
  const BarSeries series = b.View();
  RunEngine(series, ReferenceParameters(f.variant, call.argCount, args.data()), f.mode, out.data());
  return out;
}

TEST(BuildParity, LibraryMatchesTheEngineOnEdgeCalls) {
  int mismatches = 0;
  int tiered = 0;  // calls of RunCoreEngine with some bar in a tier
  for (uint32_t k = 0; k < kCases && mismatches < 10; ++k) {
    const EdgeCall call = GenerateEdgeCall(kEdgeSeed, k);
    const std::vector<FormulaValue> args = call.Args();
    host::CallSetup setup;
    setup.barCount = call.bars.size();
    for (const FunctionSpec& f : kFunctions) {
      const host::CallRecord r = CallNamed(f.name, call.argCount, args.data(), setup);
      const std::vector<float> want = Reference(call, args, f);
      const ::testing::AssertionResult same = SameBits(r.values, want);
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << "case " << k << ", " << f.name << " (" << call.bars.size() << " bars, "
                      << call.argCount << " arguments): " << same.message();
      }
      if (f.mode == 0 && f.variant == Variant::kChart) {
        for (float v : want) {
          if (v != 0.0f) {
            ++tiered;
            break;
          }
        }
      }
    }
  }
  // The generator is meant to reach the tiers, not only quiet series.
  EXPECT_GT(tiered, static_cast<int>(kCases / 4));
}

}  // namespace
}  // namespace orvik::test
