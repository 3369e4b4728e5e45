// The scan: the scanner variant over many bar files at once, one series
// per file or per symbol of a file, on a pool of threads that share one
// loaded library.
#ifndef ORVIK_TOOLS_ORVIK_SCAN_H_
#define ORVIK_TOOLS_ORVIK_SCAN_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/orvik/reader/bar_file.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/plugin_session.h"

namespace orvik::cli {

// One scanner signal on a day scanned, with what an order needs: the
// stop-loss distance, the quantity for the amount at risk and the previous
// day's high and low, each from the library's own function, and with
// ScanDays::levels the day's resistance and support levels.
struct ScanHit {
  int32_t date = 0;  // YYYYMMDD
  int32_t time = 0;  // HHMMSS
  float close = 0.0f;
  bool buy = false;                          // else sell
  float stopLoss = 0.0f;                     // GetStopLossArray
  float quantity = 0.0f;                     // GetQuantityArrayRisk (riskAmount)
  float previousHigh = 0.0f;                 // GetPreviousDayHigh
  float previousLow = 0.0f;                  // GetPreviousDayLow
  float resistance[3] = {0.0f, 0.0f, 0.0f};  // GetR1Array..GetR3Array (with levels)
  float support[3] = {0.0f, 0.0f, 0.0f};     // GetS1Array..GetS3Array (with levels)
};

// The days a scan keeps hits of. A date alone (converted implicitly, 0:
// every bar) cuts each series after that day's last bar and keeps the hits
// of the last day of the cut, as the opening scan of that day saw them.
// With range, the series is cut after `to` (0: no cut) and the hits of
// every day from `from` (0: the first) to `to` are kept: since the engine
// only looks back, one pass over the cut gives each day's hits as that
// day's own scan would. first keeps the first hit of each day only.
struct ScanDays {
  ScanDays(int32_t date = 0) : to(date) {}  // NOLINT: a day is a ScanDays
  int32_t from = 0;                         // YYYYMMDD, with range
  int32_t to = 0;                           // YYYYMMDD
  bool range = false;
  bool first = false;
  bool levels = false;  // also fetch R1-R3 and S1-S3 for each hit
};

struct ScanOutcome {
  std::string path;
  std::string symbol;  // the symbol column's value, else the file's stem ("-": standard input)
  bool ok = false;
  std::string error;  // when not ok
  size_t bars = 0;
  int32_t lastDate = 0;  // YYYYMMDD: the last day of the cut (0 when no bar is up to the date)
  std::vector<ScanHit> hits;
  std::vector<std::string> notes;  // the reader's, one line each
};

// The files named by paths: a file stays as given, and so does "-"
// (standard input; a second "-" is skipped), a folder gives its files
// ending in .csv or .csv.gz (any case), sorted by name, and with recursive
// those of its sub-folders after them. A path that is neither, a link that
// leads nowhere (dangling, or a loop of links) and a folder loop (a link
// back to a folder above, or a sub-folder that is one of them) add a
// message to *problems, which count as failed; each other file or
// sub-folder left out adds one to *skipped.
std::vector<std::string> CollectScanFiles(const std::vector<std::string>& paths, bool recursive,
                                          std::vector<std::string>* problems,
                                          std::vector<std::string>* skipped);

// The names of the functions a scan calls, and those of the levels it
// calls with ScanDays::levels (R1-R3, then S1-S3).
extern const char* const kScanFunctions[5];
extern const char* const kScanLevelFunctions[6];

// Reads one file and runs GetScanSignalArray over each of its series, cut
// and kept as days says, with the order figures of ScanHit; the other
// functions run only for a series with hits. Never throws: a fault is kept
// in the one outcome returned.
std::vector<ScanOutcome> ScanFile(const PluginSession& session, const std::string& path,
                                  const ArgumentValues& arguments, const ReadOptions& read,
                                  const ScanDays& days = ScanDays());

// The same over series already read from path (what ScanFile does after
// reading): the outcomes of each, symbol defaulting to the file's stem.
std::vector<ScanOutcome> ScanSeries(const PluginSession& session, const std::string& path,
                                    const std::vector<BarFile>& series,
                                    const ArgumentValues& arguments, const ScanDays& days);

// Scans every file on `jobs` threads (at least 1) and returns the outcomes
// in the order of files, and of the series within a file. progress, when set, is called on the
// calling thread about ten times a second and once at the end, with the files done and the total.
// The session's SetSiteInterface has happened before any thread starts, and each thread's calls are
// answered for that thread.
std::vector<ScanOutcome> ScanFiles(const PluginSession& session,
                                   const std::vector<std::string>& files,
                                   const ArgumentValues& arguments, const ReadOptions& read,
                                   int jobs, const std::function<void(size_t, size_t)>& progress,
                                   const ScanDays& days = ScanDays());

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_SCAN_H_
