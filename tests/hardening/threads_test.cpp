// Formula calls on several host threads at once: after one SetSiteInterface,
// eight threads call every formula function on series of their own, and
// each result must equal, bit for bit, what a single-threaded run of the
// same call gave. Built with ThreadSanitizer (scripts/test-tsan) this also
// shows that the calls share no data they write.
#include <stdint.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_emulator/host_emulator.h"
#include "tests/support/same_bits.h"
#include "tests/support/split_mix64.h"

namespace {

using orvik::host::CallFormula;
using orvik::host::CallRecord;
using orvik::host::CallSetup;
using orvik::test::Bars;
using orvik::test::SameBits;
using orvik::test::SplitMix64;

constexpr int kThreads = 8;
constexpr int kRounds = 3;
constexpr size_t kBarsPerDay = 75;
constexpr size_t kDays = 12;

// Five-minute bars from 09:15, several days, with volume spikes in and
// out of the opening window and the odd NaN, all seeded by `seed`.
Bars MakeSeries(uint32_t seed) {
  SplitMix64 random(seed);
  // A float from lo to hi, in steps of (hi - lo) / 2^24.
  const auto uniform = [&random](float lo, float hi) {
    return lo + (hi - lo) * (static_cast<float>(random.Next() >> 40) * 0x1p-24f);
  };
  Bars bars;
  bars.Resize(kBarsPerDay * kDays);
  float price = 100.0f + static_cast<float>(seed % 50);
  for (size_t day = 0; day < kDays; ++day) {
    for (size_t k = 0; k < kBarsPerDay; ++k) {
      const size_t i = day * kBarsPerDay + k;
      const int minutes = 9 * 60 + 15 + static_cast<int>(k) * 5;
      const float open = price;
      price += uniform(-0.8f, 0.8f);
      bars.open[i] = open;
      bars.close[i] = price;
      bars.high[i] = std::fmax(open, price) + 0.25f;
      bars.low[i] = std::fmin(open, price) - 0.25f;
      const uint32_t s = random.Below(20);
      bars.volume[i] = uniform(500.0f, 3000.0f) * (s == 0   ? 12.0f
                                                   : s == 1 ? 6.0f
                                                   : s == 2 ? 4.5f
                                                            : 1.0f);
      if (s == 3 && k % 7 == 0) bars.volume[i] = NAN;
      bars.timeOfDay[i] = static_cast<float>((minutes / 60) * 10000 + (minutes % 60) * 100);
      bars.dayKey[i] = static_cast<float>(1000 + day);
    }
  }
  return bars;
}

// The optional numbers of thread t: tunings that differ between threads.
std::vector<float> Tuning(int t) {
  return {static_cast<float>(5 + 3 * t),
          6.0f,
          3.5f,
          91500.0f,
          150000.0f,
          static_cast<float>(2 + t),
          3.0f,
          500.0f + 100.0f * static_cast<float>(t),
          0.0f};
}

struct ThreadOutcome {
  int calls = 0;
  int mismatches = 0;
  int badRecords = 0;
};

TEST(Threads, EightThreadsMatchOneThread) {
  orvik::host::PluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Load("", &error)) << error;
  const HostServices services = orvik::host::MakeHostServices(orvik::host::ServiceSlots());
  ASSERT_EQ(lib.SetSiteInterface(&services), 1);
  const std::vector<FunctionEntry> table = lib.Table();
  ASSERT_EQ(table.size(), 26u);

  std::vector<Bars> series;
  std::vector<std::vector<FormulaValue>> args;
  for (int t = 0; t < kThreads; ++t)
    series.push_back(MakeSeries(0x5EED0000u + static_cast<uint32_t>(t)));
  for (int t = 0; t < kThreads; ++t) args.push_back(series[static_cast<size_t>(t)].Args(Tuning(t)));
  const std::vector<Bars> seriesBefore = series;

  // The single-threaded results, one per thread and function.
  std::vector<std::vector<std::vector<float>>> expected(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    CallSetup setup;
    setup.barCount = series[static_cast<size_t>(t)].size();
    for (const FunctionEntry& row : table) {
      const auto& a = args[static_cast<size_t>(t)];
      CallRecord r = CallFormula(row.function, static_cast<int32_t>(a.size()), a.data(), setup);
      ASSERT_TRUE(r.guardsIntact && r.ReturnedHostRecord()) << row.name;
      expected[static_cast<size_t>(t)].push_back(r.values);
    }
  }

  // All threads start together and go round every function kRounds times,
  // each thread in another order so that different functions overlap.
  std::atomic<int> waiting{kThreads};
  std::vector<ThreadOutcome> outcomes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const size_t ti = static_cast<size_t>(t);
      CallSetup setup;
      setup.barCount = series[ti].size();
      const auto& a = args[ti];
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        for (size_t k = 0; k < table.size(); ++k) {
          const size_t f = (k + ti * 3) % table.size();
          CallRecord r =
              CallFormula(table[f].function, static_cast<int32_t>(a.size()), a.data(), setup);
          ++outcomes[ti].calls;
          if (!r.guardsIntact || !r.ReturnedHostRecord()) ++outcomes[ti].badRecords;
          if (!SameBits(r.values, expected[ti][f])) ++outcomes[ti].mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    const ThreadOutcome& o = outcomes[static_cast<size_t>(t)];
    EXPECT_EQ(o.calls, kRounds * 26);
    EXPECT_EQ(o.mismatches, 0);
    EXPECT_EQ(o.badRecords, 0);
    const Bars& now = series[static_cast<size_t>(t)];
    const Bars& before = seriesBefore[static_cast<size_t>(t)];
    for (size_t k = 0; k < Bars::kArrayCount; ++k)
      EXPECT_TRUE(SameBits(now.Array(k), before.Array(k))) << "an input array changed";
  }
  EXPECT_EQ(orvik::host::UnusedSlotCalls(), 0);
}

}  // namespace
