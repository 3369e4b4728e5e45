// The backtest's series: every symbol of every file read as the scan reads
// them, the library's values for each, and the trades they give, file by
// file on a pool of threads that share one loaded library.
#ifndef ORVIK_TOOLS_ORVIK_BACKTEST_SERIES_H_
#define ORVIK_TOOLS_ORVIK_BACKTEST_SERIES_H_

#include <functional>
#include <string>
#include <vector>

#include "tools/orvik/backtest/trade_rules.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

struct SeriesResult {
  std::string path;
  std::string symbol;  // the symbol column's value, else the file's stem ("-": standard input)
  BarFile bars;        // kept only by ReadSeriesFile(s)
  std::vector<Trade> trades;
  SkippedCandidates skipped;
  std::vector<std::string> notes;  // the reader's, one line each
  std::string error;               // the file failed when not empty
};

// The rows a backtest calls, in this order: the signal (GetSignalArray
// with chartSignals, else GetScanSignalArray), GetStopLossArray,
// GetQuantityArray (riskAmount over the bar range), R1-R3 and S1-S3. Throws
// UsageError when the library lacks one.
std::vector<const FunctionEntry*> BacktestFunctions(const PluginSession& session,
                                                    bool chartSignals);

// Runs the rows over bars with the arguments and returns the trades the
// rules give. Throws CommandError when a call fails.
std::vector<Trade> TradesOfSeries(const PluginSession& session,
                                  const std::vector<const FunctionEntry*>& rows,
                                  const BarFile& bars, const ArgumentValues& arguments,
                                  const TradeRules& rules, SkippedCandidates* skipped);

// Every series of one file, with its bars and no trades; a file the reader
// refuses gives one result with its error. Never throws.
std::vector<SeriesResult> ReadSeriesFile(const std::string& path, const ReadOptions& read);

// Reads every file on `jobs` threads, in the order of files.
std::vector<SeriesResult> ReadSeriesFiles(const std::vector<std::string>& files,
                                          const ReadOptions& read, int jobs);

// Reads each file and builds its trades on `jobs` threads (at least 1),
// one file at a time per thread so that only those files' bars are held;
// results in the order of files, and of the series within a file, without
// their bars. Never throws: a fault is kept in the file's result.
std::vector<SeriesResult> BacktestFiles(const PluginSession& session,
                                        const std::vector<const FunctionEntry*>& rows,
                                        const std::vector<std::string>& files,
                                        const ArgumentValues& arguments, const ReadOptions& read,
                                        const TradeRules& rules, int jobs);

// Runs task(k) for every k below count on `jobs` threads (at least 1).
void RunInParallel(size_t count, int jobs, const std::function<void(size_t)>& task);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_BACKTEST_SERIES_H_
