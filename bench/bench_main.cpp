// The benchmark program: registers the memory floor first, then the engine
// and the formula-call benchmarks, and reports every result with two more
// columns: ns per bar, and x_floor, its multiple of the memory floor at the
// same bar count measured in the same run. A summary of the ratios that
// the performance targets name follows the table.
//
// Every benchmark records its bar count in a "bars" counter; the reporter
// reads it, adds the two columns and drops it. Ratios use CPU time, medians
// when --benchmark_repetitions gives several runs (means otherwise). The
// summary also gives each benchmark's fastest repetition, and the spreads
// the targets name on those too: on a shared machine another program only
// ever adds time, so the fastest of several repetitions is the steadier
// figure of what the code itself costs when a spread is a few percent.
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_common.h"

namespace orvik::bench {

benchmark::internal::Benchmark* OverBarCounts(benchmark::internal::Benchmark* b) {
  for (int64_t n : kBarCounts) b->Arg(n);
  return b->ArgName("bars");
}

namespace {

using Run = benchmark::BenchmarkReporter::Run;

double Nanoseconds(const Run& r) {
  return r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
}

double BarsOf(const Run& r) {
  auto it = r.counters.find("bars");
  return it == r.counters.end() ? 0.0 : it->second.value;
}

bool IsTimeAggregate(const Run& r) {
  return r.run_type == Run::RT_Aggregate && r.aggregate_unit == benchmark::StatisticUnit::kTime;
}

// One benchmark instance as the summary sees it.
struct Entry {
  std::string family;                 // e.g. "compute/window"
  std::string args;                   // e.g. "window:3/bars:1000000"
  std::pair<int64_t, int64_t> order;  // registration order
  double bars = 0;
  double nsPerBar = 0;
  double xFloor = 0;
  double fastestNsPerBar = 0;  // the fastest repetition; 0 when none was seen
};

class FloorRatioReporter : public benchmark::ConsoleReporter {
 public:
  FloorRatioReporter(OutputOptions options, bool medians)
      : ConsoleReporter(options), hasMedians_(medians) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    if (runs.empty()) return;
    const bool typical = !hasMedians_ || std::any_of(runs.begin(), runs.end(), IsTimeAggregate);
    if (runs.front().run_name.function_name == "floor" && typical) {
      floorNs_[BarsOf(runs.front())] = Typical(runs);
    }
    if (floorNs_.count(BarsOf(runs.front())) == 0) {
      pending_.push_back(runs);  // the floor of this size comes later
      return;
    }
    Emit(runs);
  }

  void Finalize() override {
    for (const auto& runs : pending_) Emit(runs);
    pending_.clear();
    PrintSummary();
    ConsoleReporter::Finalize();
  }

 private:
  // The fastest repetition's time, 0 when the runs hold none (the
  // repetitions were not passed on, only their aggregates).
  static double FastestRepetition(const std::vector<Run>& runs) {
    double fastest = 0;
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const double ns = Nanoseconds(r);
      if (fastest == 0 || ns < fastest) fastest = ns;
    }
    return fastest;
  }

  // The median of the repetitions when there is one, else their mean.
  static double Typical(const std::vector<Run>& runs) {
    for (const Run& r : runs)
      if (IsTimeAggregate(r) && r.aggregate_name == "median") return Nanoseconds(r);
    double sum = 0;
    int count = 0;
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      sum += Nanoseconds(r);
      ++count;
    }
    return count > 0 ? sum / count : 0.0;
  }

  void Emit(std::vector<Run> runs) {
    if (runs.empty()) return;
    const double bars = BarsOf(runs.front());
    const double floorNs = floorNs_.count(bars) ? floorNs_[bars] : 0.0;
    // With repetitions the table shows only their aggregates: the
    // repetitions themselves (which interleaved runs report on their own)
    // are kept only for the fastest. The coefficient of variation has no
    // time to divide; the stddev row says the same in ns per bar.
    const std::pair<int64_t, int64_t> order{runs.front().family_index,
                                            runs.front().per_family_instance_index};
    const double fastestNs = FastestRepetition(runs);
    if (fastestNs > 0 && (fastestNs_.count(order) == 0 || fastestNs < fastestNs_[order])) {
      fastestNs_[order] = fastestNs;
    }
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [this](const Run& r) {
                                return r.run_type == Run::RT_Aggregate ? !IsTimeAggregate(r)
                                                                       : hasMedians_;
                              }),
               runs.end());
    if (runs.empty()) return;
    for (Run& r : runs) {
      r.counters.erase("bars");
      if (bars <= 0 || r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration || IsTimeAggregate(r)) {
        const double ns = Nanoseconds(r);
        r.counters["ns/bar"] = benchmark::Counter(ns / bars);
        if (floorNs > 0) r.counters["x_floor"] = benchmark::Counter(ns / floorNs);
      }
    }
    Entry e;
    e.order = order;
    e.family = runs.front().run_name.function_name;
    e.args = runs.front().run_name.args;
    e.bars = bars;
    e.nsPerBar = Typical(runs) / bars;
    e.xFloor = floorNs > 0 ? Typical(runs) / floorNs : 0.0;
    entries_.push_back(e);
    ConsoleReporter::ReportRuns(runs);
  }

  std::vector<const Entry*> Find(const std::string& family, double bars) const {
    std::vector<const Entry*> found;
    for (const Entry& e : entries_)
      if (e.family == family && (bars == 0 || e.bars == bars)) found.push_back(&e);
    return found;
  }

  // printf into the reporter's own stream, after the table.
  void Print(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    GetOutputStream() << line;
  }

  void PrintSummary() {
    if (entries_.empty()) return;
    // Interleaved repetitions report in random order; list by registration.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (Entry& e : entries_) {
      const auto fastest = fastestNs_.find(e.order);
      if (fastest != fastestNs_.end() && e.bars > 0) e.fastestNsPerBar = fastest->second / e.bars;
    }
    Print(
        "\nSummary (CPU time, %s; x_floor = multiple of the memory floor "
        "at the same bar count)\n",
        hasMedians_ ? "medians of the repetitions" : "one run each");
    Print("%-46s %10s %9s %10s\n", "benchmark", "ns/bar", "x_floor", "fastest");
    for (const Entry& e : entries_) {
      Print("%-46s %10.3f %9.2f %10.3f\n", (e.family + "/" + e.args).c_str(), e.nsPerBar, e.xFloor,
            e.fastestNsPerBar);
    }
    PrintTargets();
  }

  // The targets of each path: the AVX2 path's families as they are named
  // (the SSE2 path's on a processor without AVX2), the SSE2 path's under
  // sse2/.
  void PrintTargets() const {
    for (const char* prefix : {"", "sse2/"}) {
      if (Find(std::string(prefix) + "compute/tiers", 0).empty()) continue;
      Print("\nTargets%s\n", *prefix != 0 ? ", the SSE2 path" : "");
      PrintTargets(prefix);
    }
  }

  void PrintTargets(const std::string& prefix) const {
    const auto Find = [this, &prefix](const std::string& family, double bars) {
      return this->Find(prefix + family, bars);
    };
    for (int64_t n : kBarCounts) {
      const double bars = static_cast<double>(n);
      // Mode 0 with defaults, computed over storage handed in and as a
      // whole formula call through the loaded library, against the floor
      // on the medians and on the fastest repetitions (the floor's fastest
      // too); then the slowest mode, also against mode 0 of the same family.
      const auto floor = this->Find("floor", bars);
      const double floorFastest = floor.empty() ? 0.0 : floor.front()->fastestNsPerBar;
      for (const char* f : {"compute/tiers", "call/tiers"}) {
        for (const Entry* e : Find(f, bars)) {
          Print("  %-12s at %8.0f bars: %6.2fx floor", f, bars, e->xFloor);
          if (floorFastest > 0 && e->fastestNsPerBar > 0)
            Print(", fastest repetitions %.2fx", e->fastestNsPerBar / floorFastest);
          Print("\n");
        }
      }
      const auto modes = Find("compute/mode", bars);
      const Entry* slowest = Slowest(modes, &Entry::xFloor);
      if (slowest != nullptr) {
        Print("  compute, slowest (%s): %6.2fx floor\n", slowest->args.c_str(), slowest->xFloor);
        const auto mode0 = std::find_if(modes.begin(), modes.end(), [](const Entry* e) {
          return e->args.rfind("mode:0/", 0) == 0;
        });
        if (mode0 != modes.end()) {
          const Entry* bySlowest = Slowest(modes, &Entry::nsPerBar);
          Print("  compute, slowest mode / mode:0 at %8.0f bars: %.2f (%s)\n", bars,
                bySlowest->nsPerBar / (*mode0)->nsPerBar, bySlowest->args.c_str());
          const Entry* fastSlowest = Slowest(modes, &Entry::fastestNsPerBar);
          if ((*mode0)->fastestNsPerBar > 0) {
            Print("  %-38s fastest repetitions %.2f (%s)\n", "",
                  fastSlowest->fastestNsPerBar / (*mode0)->fastestNsPerBar,
                  fastSlowest->args.c_str());
          }
        }
      }
      // Flat cost across windows, periods, a descending volume and equal
      // spikes: each sweep's slowest over its fastest, then all of them
      // together, on the medians and on the fastest repetitions.
      std::vector<const Entry*> all;
      int sweeps = 0;
      for (const char* f :
           {"compute/period", "compute/window", "compute/descending", "compute/equal-spikes"}) {
        const auto sweep = Find(f, bars);
        if (sweep.empty()) continue;
        all.insert(all.end(), sweep.begin(), sweep.end());
        PrintSpread(std::string(f) + " at", bars, sweep);
        ++sweeps;
      }
      if (sweeps > 1) PrintSpread("all sweeps at", bars, all);
      // Whole call against the engine run alone.
      for (const char* g : {"tiers", "signals", "prevday", "levels"}) {
        const auto call = Find(std::string("call/") + g, bars);
        const auto run = Find(std::string("run/") + g, bars);
        if (!call.empty() && !run.empty())
          Print("  call/run %-8s at %8.0f bars: %.2f\n", g, bars,
                call.front()->nsPerBar / run.front()->nsPerBar);
      }
      const auto emulated = Find("call-emulator/tiers", bars);
      const auto run = Find("run/tiers", bars);
      if (!emulated.empty() && !run.empty())
        Print("  call through the host emulator / run, tiers, at %8.0f bars: %.2f\n", bars,
              emulated.front()->nsPerBar / run.front()->nsPerBar);
    }
    // Size: mode 0 per bar from 10 thousand to 10 million bars.
    const auto sizes = Find("compute/tiers", 0);
    if (sizes.size() > 1) {
      double lo = sizes.front()->nsPerBar, hi = lo;
      for (const Entry* e : sizes) {
        lo = std::min(lo, e->nsPerBar);
        hi = std::max(hi, e->nsPerBar);
      }
      Print("  compute, mode 0, per bar across sizes: slowest/fastest %.2f\n", hi / lo);
    }
  }

  // The entry with the greatest figure (nullptr when there is none).
  static const Entry* Slowest(const std::vector<const Entry*>& entries, double Entry::*figure) {
    const Entry* slowest = nullptr;
    for (const Entry* e : entries)
      if (slowest == nullptr || e->*figure > slowest->*figure) slowest = e;
    return slowest;
  }

  static const Entry* Fastest(const std::vector<const Entry*>& entries, double Entry::*figure) {
    const Entry* fastest = nullptr;
    for (const Entry* e : entries)
      if (fastest == nullptr || e->*figure < fastest->*figure) fastest = e;
    return fastest;
  }

  // One line of a sweep's spread: its slowest over its fastest entry by the
  // median, then by the fastest repetition when the repetitions were seen.
  void PrintSpread(const std::string& what, double bars,
                   const std::vector<const Entry*>& sweep) const {
    const auto name = [&sweep](const Entry* e) {
      const bool oneFamily = sweep.front()->family == sweep.back()->family;
      return oneFamily ? e->args : e->family + " " + e->args;
    };
    const Entry* hi = Slowest(sweep, &Entry::nsPerBar);
    const Entry* lo = Fastest(sweep, &Entry::nsPerBar);
    Print("  flat cost, %-26s %8.0f bars: slowest/fastest %.2f (%s / %s)\n", what.c_str(), bars,
          hi->nsPerBar / lo->nsPerBar, name(hi).c_str(), name(lo).c_str());
    const Entry* fastHi = Slowest(sweep, &Entry::fastestNsPerBar);
    const Entry* fastLo = Fastest(sweep, &Entry::fastestNsPerBar);
    if (fastLo->fastestNsPerBar > 0) {
      Print("  %-38s fastest repetitions %.2f (%s / %s)\n", "",
            fastHi->fastestNsPerBar / fastLo->fastestNsPerBar, name(fastHi).c_str(),
            name(fastLo).c_str());
    }
  }

  std::map<double, double> floorNs_;
  std::map<std::pair<int64_t, int64_t>, double> fastestNs_;  // by registration order
  std::vector<std::vector<Run>> pending_;
  std::vector<Entry> entries_;
  bool hasMedians_;
};

}  // namespace
}  // namespace orvik::bench

int main(int argc, char** argv) {
  benchmark::SetDefaultTimeUnit(benchmark::kMicrosecond);
  bool repetitions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--benchmark_repetitions=", 0) == 0 && a != "--benchmark_repetitions=1")
      repetitions = true;
  }
  orvik::bench::RegisterFloorBenchmarks();
  orvik::bench::RegisterEngineBenchmarks();
  orvik::bench::RegisterCallBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orvik::bench::FloorRatioReporter reporter(isatty(fileno(stdout))
                                                ? benchmark::ConsoleReporter::OO_ColorTabular
                                                : benchmark::ConsoleReporter::OO_Tabular,
                                            repetitions);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
