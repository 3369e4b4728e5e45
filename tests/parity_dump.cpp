// Runs every formula function of the plug-in library over the generated
// edge calls and prints one line per call and function with a hash of the
// values written, so that two builds of the library can be compared line
// by line (scripts/parity does this for the native library and the DLL).
//
//   parity_dump [--cases N] [--seed S]    the hash lines
//   parity_dump --show CASE FUNCTION      one call's values, one bar a line
//   --library PATH                        another build of the library than
//                                         the one beside the program
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "host_emulator/host_emulator.h"
#include "tests/support/edge_series.h"
#include "tests/support/float_bits.h"
#include "tests/support/synthetic_intraday.h"

namespace {

using orvik::host::CallRecord;
using orvik::host::CallSetup;
using orvik::host::PluginLibrary;
using namespace orvik::test;

CallRecord Call(FormulaFunction fn, const EdgeCall& call) {
  const std::vector<FormulaValue> args = call.Args();
  CallSetup setup;
  setup.barCount = call.bars.size();
  return orvik::host::CallFormula(fn, call.argCount, args.data(), setup);
}

// The values' bits, then what came back: the kind, whether it was the
// host's record, and whether anything was written past the values.
uint64_t HashRecord(const CallRecord& r) {
  uint64_t h = HashBytes(r.values.data(), r.values.size() * sizeof(float));
  const int32_t facts[3] = {r.returned.kind, r.ReturnedHostRecord() ? 1 : 0,
                            r.guardsIntact ? 1 : 0};
  return HashBytes(facts, sizeof(facts), h);
}

int Usage() {
  fprintf(stderr,
          "usage: parity_dump [--library PATH] [--cases N] [--seed S]\n"
          "       parity_dump [--library PATH] [--seed S] --show CASE FUNCTION\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t cases = 3000;
  uint64_t seed = kEdgeSeed;
  long showCase = -1;
  std::string showFunction;
  std::string library;  // empty: the one beside the program
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cases" && i + 1 < argc) {
      cases = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
    } else if (a == "--seed" && i + 1 < argc) {
      seed = strtoull(argv[++i], nullptr, 0);
    } else if (a == "--library" && i + 1 < argc) {
      library = argv[++i];
    } else if (a == "--show" && i + 2 < argc) {
      showCase = strtol(argv[++i], nullptr, 10);
      showFunction = argv[++i];
    } else {
      return Usage();
    }
  }

  PluginLibrary lib;
  std::string error;
  if (!lib.Load(library, &error)) {
    fprintf(stderr, "parity_dump: %s\n", error.c_str());
    return 1;
  }
  const HostServices services = orvik::host::MakeHostServices(orvik::host::ServiceSlots());
  if (lib.Init() != 1 || lib.SetSiteInterface(&services) != 1) {
    fprintf(stderr, "parity_dump: the library refused Init or SetSiteInterface\n");
    return 1;
  }
  const std::vector<FunctionEntry> table = lib.Table();

  if (showCase >= 0) {
    const FormulaFunction fn = lib.Find(showFunction);
    if (fn == nullptr) {
      fprintf(stderr, "parity_dump: no function %s\n", showFunction.c_str());
      return 1;
    }
    const EdgeCall call = GenerateEdgeCall(seed, static_cast<uint32_t>(showCase));
    const CallRecord r = Call(fn, call);
    printf("returned kind %d, host record %d, guards intact %d\n", r.returned.kind,
           r.ReturnedHostRecord() ? 1 : 0, r.guardsIntact ? 1 : 0);
    for (size_t i = 0; i < r.values.size(); ++i) {
      const uint32_t bits = FloatBits(r.values[i]);
      printf("bar %u 0x%08" PRIX32 " %.9g\n", static_cast<unsigned>(i), bits,
             static_cast<double>(r.values[i]));
    }
    return 0;
  }

  PluginDescriptor descriptor;
  memset(&descriptor, 0, sizeof(descriptor));
  lib.GetPluginInfo(&descriptor);
  printf("descriptor %016" PRIx64 "\n", HashBytes(&descriptor, sizeof(descriptor)));
  // The synthetic intraday series of the benchmarks and the runner, which
  // every build must generate alike.
  {
    const orvik::test::Bars synthetic = orvik::test::SyntheticIntraday(20000, 7);
    uint64_t h = kFnvOffset;
    for (size_t k = 0; k < orvik::test::Bars::kArrayCount; ++k) {
      const std::vector<float>& a = synthetic.Array(k);
      h = HashBytes(a.data(), a.size() * sizeof(float), h);
    }
    printf("synthetic series %016" PRIx64 "\n", h);
  }
  for (const FunctionEntry& row : table) {
    printf("row %s %u %u %u %u\n", row.name, row.arrayArgCount, row.stringArgCount,
           row.numberArgCount, row.defaultCount);
  }
  for (uint32_t k = 0; k < cases; ++k) {
    const EdgeCall call = GenerateEdgeCall(seed, k);
    printf("case %" PRIu32 " inputs %016" PRIx64 " bars %d arguments %d\n", k, HashEdgeCall(call),
           call.bars.size(), call.argCount);
    for (const FunctionEntry& row : table) {
      printf("case %" PRIu32 " %s %016" PRIx64 "\n", k, row.name,
             HashRecord(Call(row.function, call)));
    }
  }
  printf("end %" PRIu32 " cases, unused slot calls %d\n", cases, orvik::host::UnusedSlotCalls());
  lib.Release();
  return 0;
}
