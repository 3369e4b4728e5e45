#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <system_error>

#include "tools/orvik/change_wait.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/evaluation.h"
#include "tools/orvik/output/gzip_stream.h"
#include "tools/orvik/hook_process.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/reader/bar_csv.h"
#include "tools/orvik/scan.h"
#include "tools/orvik/scan_hit_row.h"

namespace orvik::cli {
namespace {

// What the watch knows of one file.
struct Watched {
  bool seen = false;  // read at least once
  uintmax_t size = 0;
  std::filesystem::file_time_type time;
  std::string fault;           // the fault last reported, until the file reads well
  int32_t from = 0;            // the earliest last day of its series at the last read
  std::set<std::string> hits;  // symbol, date, time and signal of each hit shown
};

// The series of the file's text up to its last line end (the whole of a
// compressed or UTF-16 file); false with the reason when it cannot be read.
bool ReadCompleteLines(const std::string& path, const ReadOptions& read,
                       std::vector<BarFile>* series, std::string* fault) {
  ReadOptions options = read;
  options.allSymbols = true;
  options.symbol.clear();
  CsvError error;
  if (HasGzSuffix(path)) {
    if (!ReadBarCsv(path, options, series, &error)) *fault = error.ToString();
    return fault->empty();
  }
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    *fault = path + ": cannot read the file";
    return false;
  }
  if (!in.is_open()) {
    *fault = path + ": cannot open the file";
    return false;
  }
  // A UTF-16 file's line ends are two bytes: it is read whole.
  const bool utf16 = text.size() >= 2 && ((text[0] == '\xff' && text[1] == '\xfe') ||
                                          (text[0] == '\xfe' && text[1] == '\xff'));
  if (!utf16) text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  if (!ParseBarCsv(text, path, options, series, &error)) {
    *fault = error.ToString();
    return false;
  }
  return true;
}

// One hit as a line: labelled fields for a person, else a CSV or JSON row.
std::string HitLine(const std::vector<std::string>& keys, const std::vector<std::string>& cells,
                    OutputFormat format, bool* headerDone) {
  if (format == OutputFormat::kTable) {
    std::string line = cells[0] + "  " + cells[1] + " " + cells[2] + "  " + cells[4];
    for (size_t k = 3; k < cells.size(); ++k) {
      if (k != 4) line += "  " + keys[k] + " " + cells[k];
    }
    return line + "\n";
  }
  RecordOutput row(format);
  for (const std::string& key : keys) row.AddColumn(key, key, false, TextTable::kLeft);
  row.AddRow(cells);
  std::string text = row.Render();
  if (format == OutputFormat::kCsv && *headerDone) text.erase(0, text.find('\n') + 1);
  *headerDone = true;
  return text;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

}  // namespace

int CommandScanWatch(const ScanOptions& options, std::ostream& out, std::ostream& err) {
  if (std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end()) {
    throw UsageError("--watch reads files and folders, not standard input");
  }
  if (!options.date.empty() || !options.from.empty() || !options.to.empty()) {
    throw UsageError("--watch scans the files as they grow; it takes no --date, --from or --to");
  }
  const ArgumentValues arguments = ParseArguments(options.arguments);
  PluginSession session(options.library);
  for (const char* name : kScanFunctions) session.Find(name);
  for (const char* name : kScanLevelFunctions) session.Find(name);
  std::vector<std::string> names(std::begin(kScanFunctions), std::end(kScanFunctions));
  names.insert(names.end(), std::begin(kScanLevelFunctions), std::end(kScanLevelFunctions));
  PrintNotes(ArgumentNotes(arguments, names), err);

  const std::vector<std::string> keys = HitKeys(true);
  std::unique_ptr<HookRunner> hook;
  if (!options.onHit.empty()) hook = std::make_unique<HookRunner>(options.onHit);
  ChangeWait wait;
  std::map<std::string, Watched> watched;
  std::set<std::string> reported;  // problems and skipped files said once
  bool headerDone = false;
  int64_t shown = 0;
  const auto start = std::chrono::steady_clock::now();
  auto done = [&]() {
    return ChangeWait::Interrupted() || (options.maxHits > 0 && shown >= options.maxHits) ||
           (options.duration > 0 && std::chrono::steady_clock::now() - start >=
                                        std::chrono::duration<double>(options.duration));
  };
  while (!done()) {
    std::vector<std::string> problems, skipped;
    const std::vector<std::string> files =
        CollectScanFiles(options.paths, options.recursive, &problems, &skipped);
    for (const std::string& p : options.paths) wait.Add(p);
    for (const std::string& s : skipped) {
      if (reported.insert("skipped " + s).second) {
        err << "orvik: scan: skipped " << EscapeForMessage(s) << "\n";
      }
    }
    for (const std::string& p : problems) {
      if (reported.insert(p).second) err << "orvik: scan: " << EscapeForMessage(p) << "\n";
    }
    // A round reads every file that changed, so that even a short duration
    // sees each file once.
    for (const std::string& path : files) {
      if (ChangeWait::Interrupted()) break;
      wait.Add(path);
      Watched& w = watched[path];
      std::error_code sizeEc, timeEc;
      const std::filesystem::path p = std::filesystem::u8path(path);
      const uintmax_t size = std::filesystem::file_size(p, sizeEc);
      const auto time = std::filesystem::last_write_time(p, timeEc);
      if (w.seen && !sizeEc && !timeEc && size == w.size && time == w.time && w.fault.empty()) {
        continue;
      }
      std::vector<BarFile> series;
      std::string fault;
      std::vector<ScanOutcome> outcomes;
      if (ReadCompleteLines(path, options.read, &series, &fault)) {
        ScanDays days;
        days.range = w.seen;  // after the first read, every day since the last read
        days.from = w.from;
        days.first = options.first;  // the first of a day is the same one in every round
        days.levels = true;
        outcomes = ScanSeries(session, path, series, arguments, days);
      }
      for (const ScanOutcome& o : outcomes) {
        if (!o.ok && fault.empty()) fault = o.error;
      }
      if (!fault.empty()) {
        // Said once; the file stays watched and is read again when it changes.
        if (fault != w.fault) err << "orvik: scan: " << EscapeForMessage(fault) << "\n";
        w.fault = fault;
        w.size = sizeEc ? 0 : size;
        w.time = time;
        continue;
      }
      w.fault.clear();
      w.size = sizeEc ? 0 : size;
      w.time = time;
      w.seen = true;
      int32_t from = INT32_MAX;
      for (const ScanOutcome& o : outcomes) {
        if (o.lastDate != 0) from = std::min(from, o.lastDate);
        for (const ScanHit& h : o.hits) {
          if (options.maxHits > 0 && shown >= options.maxHits) break;
          const std::vector<std::string> cells = HitCells(o, h, options.round, true);
          if (!w.hits.insert(cells[0] + " " + cells[1] + " " + cells[2] + " " + cells[4]).second) {
            continue;
          }
          out << HitLine(keys, cells, options.format, &headerDone) << std::flush;
          ++shown;
          if (hook) {
            std::vector<std::pair<std::string, std::string>> variables;
            for (size_t k = 0; k < keys.size(); ++k) {
              variables.emplace_back("ORVIK_" + Upper(keys[k]), cells[k]);
            }
            hook->Start(variables, err);
          }
        }
      }
      w.from = from == INT32_MAX ? 0 : from;
    }
    if (hook) hook->Collect(0, err);
    if (!done()) wait.Wait(options.interval);
  }
  // A command that hangs does not hold the watch: after ten seconds it is
  // left to run on.
  if (hook) {
    if (const size_t left = hook->Collect(10, err)) {
      err << "orvik: note: " << left << " --on-hit command" << (left == 1 ? " is" : "s are")
          << " still running, left to run on\n";
    }
  }
  err << "watched " << watched.size() << (watched.size() == 1 ? " file: " : " files: ") << shown
      << (shown == 1 ? " signal" : " signals") << "\n";
  return 0;
}

}  // namespace orvik::cli
