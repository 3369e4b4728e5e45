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

#include "tools/orvik/bar_csv.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/plugin_session.h"

namespace orvik::cli {

// One scanner signal on the last day of a file.
struct ScanHit {
  int32_t time = 0;  // HHMMSS
  float close = 0.0f;
  bool buy = false;  // else sell
};

struct ScanOutcome {
  std::string path;
  std::string symbol;  // the symbol column's value, else the file's stem
  bool ok = false;
  std::string error;   // when not ok
  size_t bars = 0;
  int32_t lastDate = 0;  // YYYYMMDD
  std::vector<ScanHit> hits;
  std::vector<std::string> notes;  // the reader's, one line each
};

// The files named by paths: a file stays as given, a folder gives its
// files ending in .csv (any case, not recursing), sorted by name. A path
// that is neither adds a message to *problems.
std::vector<std::string> CollectScanFiles(const std::vector<std::string>& paths,
                                          std::vector<std::string>* problems);

// Reads one file and runs GetScanSignalArray over each of its series;
// keeps the signals of each one's last date. Never throws: a fault is kept
// in the one outcome returned.
std::vector<ScanOutcome> ScanFile(const PluginSession& session, const std::string& path,
                                  const ArgumentValues& arguments, const ReadOptions& read);

// Scans every file on `jobs` threads (at least 1) and returns the outcomes
// in the order of files, and of the series within a file. progress, when set, is called on the calling
// thread about ten times a second and once at the end, with the files done
// and the total. The session's SetSiteInterface has happened before any
// thread starts, and each thread's calls are answered for that thread.
std::vector<ScanOutcome> ScanFiles(const PluginSession& session,
                                   const std::vector<std::string>& files,
                                   const ArgumentValues& arguments, const ReadOptions& read,
                                   int jobs,
                                   const std::function<void(size_t, size_t)>& progress);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_SCAN_H_
