// Whole formula calls through the loaded plug-in library, as the host makes
// them: the result array is cleared, the arguments bound and decoded, the
// run's storage obtained and the engine run. Two hosts serve the calls: a
// lean one of this file (a result array kept across calls, as a host keeps
// its own) and the host emulator, which builds a fresh guarded array for
// every call and checks it afterwards.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/synthetic_series.h"
#include "host_emulator/host_emulator.h"

namespace orvik::bench {
namespace {

// The lean host's answers for the call in progress.
int32_t gBars = 0;
std::vector<float> gResult;

int32_t ORVIK_CDECL LeanQueryBarCount() { return gBars; }

FormulaValue ORVIK_CDECL LeanAllocateArrayResult() {
  FormulaValue v{};
  v.kind = kValueArray;
  v.array = gResult.data();
  return v;
}

// The library beside the program, or with sse2 its test-only build whose
// runs all take the SSE2 path.
host::PluginLibrary& Library(bool sse2) {
  const auto load = [](bool forced) {
    auto* l = new host::PluginLibrary;
    std::string path = host::PluginLibrary::DefaultPath();
    if (forced) path.replace(path.rfind("OrvikEngine"), 11, "OrvikEngineSse2");
    std::string error;
    if (!l->Load(path, &error)) {
      fprintf(stderr, "%s\n", error.c_str());
      abort();
    }
    l->Init();
    return l;
  };
  static host::PluginLibrary* library = load(false);
  static host::PluginLibrary* sse2Library = load(true);
  return *(sse2 ? sse2Library : library);
}

void LeanCall(benchmark::State& state, const char* function, bool sse2) {
  host::PluginLibrary& library = Library(sse2);
  const test::Bars& s = Series(Shape::kIntraday, Bars(state, 0));
  HostServices services{};
  services.size = static_cast<int32_t>(sizeof(HostServices));
  services.QueryBarCount = LeanQueryBarCount;
  services.AllocateArrayResult = LeanAllocateArrayResult;
  library.SetSiteInterface(&services);
  gBars = s.size();
  gResult.assign(static_cast<size_t>(s.size()), 1.0f);
  const FormulaFunction fn = library.Find(function);
  if (fn == nullptr) abort();
  const std::vector<FormulaValue> args = s.Args();
  for (auto _ : state) {
    FormulaValue result = fn(static_cast<int32_t>(args.size()), args.data());
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  Finish(state, s.size());
}

void EmulatedCall(benchmark::State& state, const char* function) {
  host::PluginLibrary& library = Library(false);
  const test::Bars& s = Series(Shape::kIntraday, Bars(state, 0));
  const HostServices services = host::MakeHostServices(host::ServiceSlots{});
  library.SetSiteInterface(&services);
  const FormulaFunction fn = library.Find(function);
  if (fn == nullptr) abort();
  const std::vector<FormulaValue> args = s.Args();
  host::CallSetup setup;
  setup.barCount = s.size();
  for (auto _ : state) {
    host::CallRecord record =
        host::CallFormula(fn, static_cast<int32_t>(args.size()), args.data(), setup);
    benchmark::DoNotOptimize(record.values.data());
  }
  Finish(state, s.size());
}

// The functions whose engine runs engine_bench.cpp measures as run/<group>.
constexpr const char* kFunctions[][2] = {
    {"tiers", "RunCoreEngine"},
    {"signals", "GetScanSignalArray"},
    {"prevday", "GetPreviousDayHigh"},
    {"levels", "GetQuantityArray"},
};

}  // namespace

void RegisterCallBenchmarks() {
  // The AVX2 path where the processor has it, and the SSE2 path under sse2/.
  for (const bool sse2 : {false, true}) {
    for (const auto& f : kFunctions) {
      const char* function = f[1];
      OverBarCounts(benchmark::RegisterBenchmark(
          (std::string(sse2 ? "sse2/call/" : "call/") + f[0]).c_str(),
          [function, sse2](benchmark::State& s) { LeanCall(s, function, sse2); }));
    }
  }
  benchmark::RegisterBenchmark("call-emulator/tiers",
                               [](benchmark::State& s) { EmulatedCall(s, "RunCoreEngine"); })
      ->Arg(1000000)
      ->ArgName("bars");
}

}  // namespace orvik::bench
