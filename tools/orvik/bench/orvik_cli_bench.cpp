// The runner's costs per bar on a million-bar file: parsing alone (the
// canonical shape, and stamps with offsets or epochs), the
// engine alone (all 26 functions through the loaded library), and the whole
// `orvik run` (to a plain and to a .gz output); and `orvik scan` over 1000
// symbol files on 1, 2, 4 and all cores, with the parallel efficiency
// printed at the end; and a scan of every day of a year of bars in each
// of 20 files against a scan of their last day, with the ratio; and the
// backtest of those files, alone and as a 50-combination sweep.
//   build/native/bin/orvik_cli_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "tools/orvik/reader/bar_csv.h"
#include "tools/orvik/reader/clock_zone.h"
#include "tools/orvik/cli.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/synthetic_bars.h"

namespace orvik::cli {
namespace {

constexpr size_t kBars = 1000000;
constexpr int kSymbols = 1000;
constexpr size_t kBarsPerSymbol = 2 * kBarsPerSyntheticDay;

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / "orvik_cli_bench";
    std::filesystem::create_directories(p / "symbols");
    return p;
  }();
  return folder;
}

const std::string& BigCsv() {
  static const std::string text = FormatBarCsv(SyntheticBars(kBars, 1));
  return text;
}

const std::string& BigFile() {
  static const std::string path = [] {
    const std::string p = (Folder() / "bars.csv").string();
    WriteFileAtomically(p, BigCsv());
    return p;
  }();
  return path;
}

const std::string& SymbolFolder() {
  static const std::string path = [] {
    for (int k = 0; k < kSymbols; ++k) {
      const std::string name = "S" + std::to_string(1000 + k) + ".csv";
      WriteFileAtomically((Folder() / "symbols" / name).string(),
                          FormatBarCsv(SyntheticBars(kBarsPerSymbol, static_cast<uint32_t>(k))));
    }
    return (Folder() / "symbols").string();
  }();
  return path;
}

int Run(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"orvik"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = OrvikMain(static_cast<int>(argv.size()), argv.data(), out, err);
  if (status > 1) std::cerr << err.str();
  return status;
}

void BM_ParseCsv(benchmark::State& state) {
  const std::string& text = BigCsv();
  BarFile bars;
  CsvError error;
  for (auto _ : state) {
    if (!ParseBarCsv(text, "bars.csv", &bars, &error)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(bars.bars.close.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bars with one stamp column: "2020-01-01T09:15:00+05:30" (offset)
// or epoch seconds read with --tz +05:30 (epoch).
const std::string& BigCsvIn(bool epoch) {
  static const std::array<std::string, 2> texts = [] {
    std::string offsets = "datetime,open,high,low,close,volume\n";
    std::string epochs = "timestamp,open,high,low,close,volume\n";
    const BarFile bars = SyntheticBars(kBars, 1);
    const std::string canonical = FormatBarCsv(bars);
    size_t at = canonical.find('\n') + 1;
    for (size_t i = 0; i < bars.size(); ++i) {
      const size_t end = canonical.find('\n', at);
      const std::string_view line(canonical.data() + at, end - at);
      const std::string_view numbers = line.substr(20);  // after "YYYY-MM-DD,HH:MM:SS,"
      offsets.append(line.substr(0, 10)).append("T").append(line.substr(11, 8));
      offsets.append("+05:30,").append(numbers).append("\n");
      const int32_t d = bars.date[i], t = bars.time[i];
      const int64_t seconds = ClockZone::ToUtc(d, t, 19800);
      epochs.append(std::to_string(seconds)).append(",").append(numbers).append("\n");
      at = end + 1;
    }
    return std::array<std::string, 2>{offsets, epochs};
  }();
  return texts[epoch ? 1 : 0];
}

void BM_ParseCsvStampShapes(benchmark::State& state) {
  const bool epoch = state.range(0) == 1;
  const std::string& text = BigCsvIn(epoch);
  ReadOptions options;
  if (epoch) options.tz = "+05:30";
  std::vector<BarFile> series;
  CsvError error;
  for (auto _ : state) {
    if (!ParseBarCsv(text, "bars.csv", options, &series, &error)) {
      state.SkipWithError(error.ToString().c_str());
    }
    benchmark::DoNotOptimize(series.data());
  }
  state.SetLabel(epoch ? "epoch seconds, --tz +05:30" : "datetime with +05:30");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseCsvStampShapes)
    ->ArgName("epoch")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_EngineAllFunctions(benchmark::State& state) {
  BarFile bars;
  CsvError error;
  ParseBarCsv(BigCsv(), "bars.csv", &bars, &error);
  PluginSession session("");
  for (auto _ : state) {
    for (const FunctionEntry& row : session.table()) {
      std::vector<float> values = session.Call(row, bars.bars, {});
      benchmark::DoNotOptimize(values.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
  state.counters["functions"] = static_cast<double>(session.table().size());
}
BENCHMARK(BM_EngineAllFunctions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunCommand(benchmark::State& state) {
  const std::string input = BigFile();
  const std::string output = (Folder() / "out.csv").string();
  for (auto _ : state) {
    if (Run({"run", input, "-o", output}) != 0) state.SkipWithError("run failed");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
}
BENCHMARK(BM_RunCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same with -o out.csv.gz: the cost of the gzip stream on top.
void BM_RunCommandGzip(benchmark::State& state) {
  const std::string input = BigFile();
  const std::string output = (Folder() / "out.csv.gz").string();
  for (auto _ : state) {
    if (Run({"run", input, "-o", output}) != 0) state.SkipWithError("run failed");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
}
BENCHMARK(BM_RunCommandGzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Scan(benchmark::State& state) {
  const std::string folder = SymbolFolder();
  const std::string jobs = std::to_string(state.range(0));
  for (auto _ : state) {
    if (Run({"scan", folder, "--jobs", jobs}) != 0) state.SkipWithError("scan failed");
  }
  state.SetItemsProcessed(state.iterations() * kSymbols);
  state.counters["bars"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSymbols * kBarsPerSymbol,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scan)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// A year of one-minute bars (250 days of 375 bars, 93,750) in each of
// kYearFiles files.
constexpr int kYearFiles = 20;
constexpr size_t kYearBars = 250 * static_cast<size_t>(kBarsPerSyntheticDay);

const std::string& YearFolder() {
  static const std::string path = [] {
    std::filesystem::create_directories(Folder() / "year");
    for (int k = 0; k < kYearFiles; ++k) {
      const std::string name = "Y" + std::to_string(100 + k) + ".csv";
      WriteFileAtomically((Folder() / "year" / name).string(),
                          FormatBarCsv(SyntheticBars(kYearBars, static_cast<uint32_t>(k + 7))));
    }
    return (Folder() / "year").string();
  }();
  return path;
}

// range 0: the last day's scan; 1: every day's (--from the first day),
// with --first; both on 8 threads.
void BM_ScanYear(benchmark::State& state) {
  const std::string folder = YearFolder();
  std::vector<std::string> args = {"scan", folder, "--jobs", "8"};
  if (state.range(0) == 1) args.insert(args.end(), {"--from", "1900-01-01", "--first"});
  for (auto _ : state) {
    if (Run(args) != 0) state.SkipWithError("scan failed");
  }
  state.counters["bars"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kYearFiles * kYearBars,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanYear)
    ->ArgName("every_day")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The backtest of the same files on 8 threads: sweep 0 is one backtest of
// every day; sweep 50 computes 50 combinations of yellowFactor (1.5 to
// 3.95) from the bars read once.
void BM_BacktestYear(benchmark::State& state) {
  const std::string folder = YearFolder();
  std::vector<std::string> args = {"backtest", folder, "--jobs", "8", "--format", "csv"};
  if (state.range(0) == 50) args.insert(args.end(), {"--sweep", "yellowFactor=1.5:3.95:0.05"});
  for (auto _ : state) {
    if (Run(args) != 0) state.SkipWithError("backtest failed");
  }
  state.counters["bars"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kYearFiles * kYearBars,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BacktestYear)
    ->ArgName("sweep")
    ->Arg(0)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The console report, plus the parallel efficiency of the scan runs:
// time on one thread / (threads * time on that many).
class Reporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const std::string prefix = "BM_Scan/jobs:";
      if (r.run_type != Run::RT_Iteration) continue;
      if (name.rfind("BM_ScanYear/every_day:", 0) == 0) {
        yearSeconds_[name[std::char_traits<char>::length("BM_ScanYear/every_day:")] - '0'] =
            r.GetAdjustedRealTime() / 1e3;
        continue;
      }
      if (name.rfind("BM_BacktestYear/sweep:", 0) == 0) {
        backtestSeconds_[std::stoi(
            name.substr(std::char_traits<char>::length("BM_BacktestYear/sweep:")))] =
            r.GetAdjustedRealTime() / 1e3;
        continue;
      }
      if (name.rfind(prefix, 0) != 0) continue;
      const int jobs = std::stoi(name.substr(prefix.size()));
      scanSeconds_[jobs] = r.GetAdjustedRealTime() / 1e3;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (yearSeconds_.size() == 2) {
      std::cout << "\nscan of every day / scan of the last day, " << kYearFiles << " files of "
                << kYearBars << " bars: " << yearSeconds_[1] / yearSeconds_[0] << "\n";
    }
    if (yearSeconds_.count(1) == 1 && backtestSeconds_.count(0) == 1) {
      std::cout << "backtest of every day / scan of every day: "
                << backtestSeconds_[0] / yearSeconds_[1] << "\n";
    }
    if (backtestSeconds_.count(0) == 1 && backtestSeconds_.count(50) == 1) {
      // The sweep reads once and then runs the functions and trades 50 times;
      // per combination, what it adds is its time less one backtest's, over
      // the 49 further runs.
      const double perCombination = (backtestSeconds_[50] - backtestSeconds_[0]) / 49.0;
      std::cout << "sweep of 50 / one backtest: " << backtestSeconds_[50] / backtestSeconds_[0]
                << "; about " << perCombination << " s a combination, "
                << perCombination * 1e9 / (kYearFiles * static_cast<double>(kYearBars))
                << " ns per bar and combination\n";
    }
    if (scanSeconds_.count(1) == 0) return;
    const double one = scanSeconds_[1];
    std::cout << "\nscan of " << kSymbols << " files: parallel efficiency\n";
    for (const auto& [jobs, seconds] : scanSeconds_) {
      std::cout << "  jobs " << jobs << ": " << seconds * 1e3 << " ms, speed-up " << one / seconds
                << ", efficiency " << 100.0 * one / (jobs * seconds) << " %\n";
    }
  }

 private:
  std::map<int, double> scanSeconds_;
  std::map<int, double> yearSeconds_;
  std::map<int, double> backtestSeconds_;
};

}  // namespace
}  // namespace orvik::cli

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  orvik::cli::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(orvik::cli::Folder(), ec);
  return 0;
}
