// Calls a chart function (RunCoreEngine) and a scanner function
// (GetScanSignalArray) of the loaded library once each over one long
// generated series and prints a hash of each result, so that the 32-bit
// DLL under wine can be compared with the native library over tens of
// millions of bars (scripts/test does). The series is built with integer
// arithmetic and exact conversions only, so both builds see the same bits:
// 375 one-minute bars a day from 09:15, integer volumes with rare spikes
// for the first three quarters and quarter units after them (the mean's
// exact groups, then its serial chain), a few bars without prices.
//
//   long_series_dump [--bars N]    default 40000000
//
// Exit status: 0 when both calls wrote their values; 1 when the inputs or
// the host's result array cannot be had; 2 on bad arguments; 3 when a call
// handed back the cleared zeros (its run storage could not be had) or a
// record that is not the host's.
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "host_emulator/host_emulator.h"
#include "tests/support/edge_series.h"

namespace {

using orvik::host::CallFormula;
using orvik::host::CallRecord;
using orvik::host::CallSetup;
using orvik::test::HashBytes;
using orvik::test::SplitMix64;

constexpr int32_t kBarsPerDay = 375;

void Fill(orvik::test::Bars& bars) {
  SplitMix64 random(0x10A6u);
  const size_t n = bars.open.size();
  int64_t cents = 1000000;  // the price in hundredths, a random walk
  for (size_t i = 0; i < n; ++i) {
    const int32_t day = static_cast<int32_t>(i / kBarsPerDay);
    const int32_t minute = 9 * 60 + 15 + static_cast<int32_t>(i % kBarsPerDay);
    bars.timeOfDay[i] = static_cast<float>((minute / 60) * 10000 + (minute % 60) * 100);
    bars.dayKey[i] = static_cast<float>(day % 1000000);
    const int64_t open = cents;
    cents += static_cast<int64_t>(random.Below(41)) - 20;
    if (cents < 100) cents = 100;
    const int64_t close = cents;
    const int64_t top = (open > close ? open : close) + random.Below(10);
    const int64_t bottom = (open < close ? open : close) - random.Below(10);
    bars.open[i] = static_cast<float>(open) / 100.0f;
    bars.close[i] = static_cast<float>(close) / 100.0f;
    bars.high[i] = static_cast<float>(top) / 100.0f;
    bars.low[i] = static_cast<float>(bottom) / 100.0f;
    uint32_t volume = 5000 + random.Below(10000);
    if (random.Below(150) == 0) volume *= 5 + random.Below(16);
    bars.volume[i] = static_cast<float>(volume);
    if (i >= n / 4 * 3) bars.volume[i] += 0.25f;
    if (random.Below(100000) == 0) {
      const float nan = __builtin_nanf("");
      bars.open[i] = bars.high[i] = bars.low[i] = bars.close[i] = nan;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  long long wanted = 40000000;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--bars") == 0 && i + 1 < argc) {
      wanted = strtoll(argv[++i], nullptr, 10);
    } else {
      fprintf(stderr, "usage: long_series_dump [--bars N]\n");
      return 2;
    }
  }
  if (wanted < 1 || wanted > INT32_MAX) {
    fprintf(stderr, "long_series_dump: --bars must be 1 to 2147483647\n");
    return 2;
  }
  const int32_t n = static_cast<int32_t>(wanted);
  orvik::host::PluginLibrary lib;
  std::string error;
  if (!lib.Load("", &error)) {
    fprintf(stderr, "long_series_dump: %s\n", error.c_str());
    return 1;
  }
  const HostServices services = orvik::host::MakeHostServices(orvik::host::ServiceSlots());
  lib.SetSiteInterface(&services);

  // The inputs and one result array that the host keeps across the calls:
  // 32 bytes a bar, all that the process holds besides the library's own.
  orvik::test::Bars bars;
  std::vector<float> result;
  try {
    bars.Resize(static_cast<size_t>(n));
    result.reserve(static_cast<size_t>(n) + orvik::host::kGuardValues);
  } catch (const std::bad_alloc&) {
    fprintf(stderr, "long_series_dump: %d bars: the inputs and result cannot be had\n", n);
    return 1;
  }
  Fill(bars);
  const std::vector<FormulaValue> args = bars.Args();
  CallSetup setup;
  setup.barCount = n;
  setup.keptResult = &result;
  setup.prefillAndCopy = false;

  printf("bars %d\n", n);
  int status = 0;
  for (const char* name : {"RunCoreEngine", "GetScanSignalArray"}) {
    const FormulaFunction fn = lib.Find(name);
    if (fn == nullptr) return 1;
    result.assign(result.size(), 0.0f);  // the host's cleared array
    const CallRecord r = CallFormula(fn, 7, args.data(), setup);
    const size_t bytes = static_cast<size_t>(n) * sizeof(float);
    bool anyValue = false;
    for (int32_t i = 0; i < n && !anyValue; ++i) anyValue = result[i] != 0.0f;
    printf("%s %016" PRIx64 "\n", name, HashBytes(result.data(), bytes));
    if (!r.ReturnedHostRecord() || !r.guardsIntact || !anyValue) {
      fprintf(stderr, "long_series_dump: %s over %d bars returned the cleared zeros\n", name, n);
      status = 3;
    }
  }
  return status;
}
