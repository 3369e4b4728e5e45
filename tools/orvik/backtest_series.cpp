/*
 * Reads bar files, runs the library's functions over each series and simulates the trades, with
 * the files spread over threads. BacktestFiles shares one session between its threads, so calls on
 * it can overlap. Each task writes only its own file's slot, and Flatten joins the slots
 * afterwards, so the results follow the order of the files whichever thread ends first. A
 * std::exception from reading or from a series' calls becomes text in SeriesResult.error, which
 * lets the other files go on.
 */
#include "tools/orvik/backtest_series.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "tools/orvik/reader/bar_csv.h"

namespace orvik::cli {
namespace {

std::string StemOf(const std::string& path) {
  std::string stem = std::filesystem::u8path(path).stem().u8string();
  // stem() removes one extension, so "abc.CSV.gz" arrives here as "abc.CSV" and leaves as "abc". A
  // stem that is nothing but ".csv" is kept, as cutting it would leave an empty name.
  if (stem.size() > 4) {
    std::string tail = stem.substr(stem.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".csv") stem.resize(stem.size() - 4);  // name.csv.gz
  }
  return stem;
}

// Reads one file, runs the functions over each of its series and builds
// the trades. Never throws: a fault is kept in the one result returned.
}  // namespace

// The order is a contract with TradesOfSeries, which picks the functions by position: 0 the
// signal, 1 the stop-loss, 2 the quantity, 3 to 5 R1-R3 and 6 to 8 S1-S3.
std::vector<const FunctionEntry*> BacktestFunctions(const PluginSession& session,
                                                    bool chartSignals) {
  std::vector<const FunctionEntry*> rows = {
      &session.Find(chartSignals ? "GetSignalArray" : "GetScanSignalArray"),
      &session.Find("GetStopLossArray"), &session.Find("GetQuantityArray")};
  for (const char* name :
       {"GetR1Array", "GetR2Array", "GetR3Array", "GetS1Array", "GetS2Array", "GetS3Array"}) {
    rows.push_back(&session.Find(name));
  }
  return rows;
}

std::vector<Trade> TradesOfSeries(const PluginSession& session,
                                  const std::vector<const FunctionEntry*>& rows,
                                  const BarFile& bars, const ArgumentValues& arguments,
                                  const TradeRules& rules, SkippedCandidates* skipped) {
  if (bars.size() == 0) return {};
  auto call = [&](size_t k) {
    return session.Call(*rows[k], bars.bars, NumbersFor(rows[k]->name, arguments));
  };
  SeriesValues v;
  v.signal = call(0);
  v.stopLoss = call(1);
  v.quantity = call(2);
  // Keeps the layout SimulateTrades indexes: a sell with target 2 reads levels[3 + 2 - 1], which
  // is levels[4], filled by row 7, GetS2Array.
  for (size_t k = 0; k < 6; ++k) v.levels[k] = call(3 + k);
  return SimulateTrades(bars, v, rules, skipped);
}

std::vector<SeriesResult> ReadSeriesFile(const std::string& path, const ReadOptions& read) {
  SeriesResult failed;
  failed.path = path;
  failed.symbol = path == "-" ? "-" : StemOf(path);
  std::vector<BarFile> series;
  CsvError error;
  // A copy, so that the caller's choice of one symbol can be overridden: every series of the file
  // is wanted here.
  ReadOptions options = read;
  options.allSymbols = true;
  options.symbol.clear();
  try {
    if (!ReadBarCsv(path, options, &series, &error)) {
      failed.error = error.ToString();
      return {failed};
    }
  } catch (const std::exception& e) {
    failed.error = path + ": " + e.what();
    return {failed};
  }
  std::vector<SeriesResult> results;
  for (BarFile& bars : series) {
    SeriesResult r;
    r.path = path;
    // Symbol and notes are copied before the move below, which may leave those of bars empty.
    r.symbol = bars.symbol.empty() ? failed.symbol : bars.symbol;
    r.notes = bars.notes;
    r.bars = std::move(bars);
    results.push_back(std::move(r));
  }
  return results;
}

namespace {

std::vector<SeriesResult> BacktestFile(const PluginSession& session,
                                       const std::vector<const FunctionEntry*>& rows,
                                       const std::string& path, const ArgumentValues& arguments,
                                       const ReadOptions& read, const TradeRules& rules) {
  std::vector<SeriesResult> results = ReadSeriesFile(path, read);
  for (SeriesResult& r : results) {
    if (!r.error.empty()) continue;
    try {
      r.trades = TradesOfSeries(session, rows, r.bars, arguments, rules, &r.skipped);
    } catch (const std::exception& e) {
      // The assignment to r.trades did not happen, so a failed series has no trades; the file's
      // other series still run.
      r.error = path + ": " + e.what();
    }
    r.bars.Clear();  // the bars of a file are not kept past its trades
  }
  return results;
}

}  // namespace

// Threads draw indexes from one shared counter, so each index runs once and a long file holds up
// only its own thread. The call returns when all threads have ended. An exception leaving task
// would end the program, so task has to catch its own.
void RunInParallel(size_t count, int jobs, const std::function<void(size_t)>& task) {
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (size_t k = next++; k < count; k = next++) task(k);
  };
  // With 3 files, 8 jobs start 3 threads and 0 jobs start 1; without files none start.
  const size_t threads = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), count);
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
}

namespace {

std::vector<SeriesResult> Flatten(std::vector<std::vector<SeriesResult>>* perFile) {
  std::vector<SeriesResult> results;
  for (std::vector<SeriesResult>& v : *perFile) {
    for (SeriesResult& r : v) results.push_back(std::move(r));
  }
  return results;
}

}  // namespace

std::vector<SeriesResult> ReadSeriesFiles(const std::vector<std::string>& files,
                                          const ReadOptions& read, int jobs) {
  // Sized before the threads start, so that no slot moves while they write and no lock is needed.
  // Unlike BacktestFiles, this keeps the bars of every series in memory.
  std::vector<std::vector<SeriesResult>> perFile(files.size());
  RunInParallel(files.size(), jobs, [&](size_t k) { perFile[k] = ReadSeriesFile(files[k], read); });
  return Flatten(&perFile);
}

std::vector<SeriesResult> BacktestFiles(const PluginSession& session,
                                        const std::vector<const FunctionEntry*>& rows,
                                        const std::vector<std::string>& files,
                                        const ArgumentValues& arguments, const ReadOptions& read,
                                        const TradeRules& rules, int jobs) {
  std::vector<std::vector<SeriesResult>> perFile(files.size());
  RunInParallel(files.size(), jobs, [&](size_t k) {
    perFile[k] = BacktestFile(session, rows, files[k], arguments, read, rules);
  });
  return Flatten(&perFile);
}

}  // namespace orvik::cli
