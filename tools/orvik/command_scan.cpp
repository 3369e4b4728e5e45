#include <algorithm>
#include <filesystem>
#include <ostream>
#include <thread>

#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/evaluation.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/scan.h"

namespace orvik::cli {
namespace {

std::string Count(size_t n, const char* noun) {
  const bool plural = n != 1 && noun[std::char_traits<char>::length(noun) - 1] != 's';
  return std::to_string(n) + " " + noun + (plural ? "s" : "");
}

std::string Where(const ScanOutcome& o) {
  if (o.path == "-") {
    return o.symbol == "-" ? "standard input" : "standard input (" + o.symbol + ")";
  }
  std::string stem = std::filesystem::u8path(o.path).filename().u8string();
  return o.path + (stem.rfind(o.symbol + ".", 0) != 0 ? " (" + o.symbol + ")" : "");
}

}  // namespace

int CommandScan(const ScanOptions& options, std::ostream& out, std::ostream& err) {
  int32_t date = 0;
  if (!options.date.empty()) {
    const char* why = nullptr;
    if (!ParseDate(options.date, &date, &why)) {
      throw UsageError("--date \"" + options.date + "\" " + why);
    }
  }
  const ArgumentValues arguments = ParseArguments(options.arguments);
  PluginSession session(options.library);
  for (const char* name : kScanFunctions) session.Find(name);
  PrintNotes(ArgumentNotes(arguments, std::vector<std::string>(std::begin(kScanFunctions),
                                                               std::end(kScanFunctions))),
             err);
  std::vector<std::string> problems, skipped;
  const std::vector<std::string> files =
      CollectScanFiles(options.paths, options.recursive, &problems, &skipped);
  // Every line names a file, whose name may hold control characters.
  for (const std::string& s : skipped)
    err << "orvik: scan: skipped " << EscapeForMessage(s) << "\n";
  if (files.empty()) {
    for (const std::string& p : problems) err << "orvik: scan: " << EscapeForMessage(p) << "\n";
    throw CommandError("no bar file to scan (files ending in .csv or .csv.gz" +
                       std::string(options.recursive ? "" : "; --recursive scans sub-folders") +
                       ")");
  }
  int jobs = static_cast<int>(std::min<int64_t>(options.jobs, 1024));
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  std::function<void(size_t, size_t)> progress;
  if (options.progress) {
    progress = [&err](size_t done, size_t total) {
      err << "\rscanning: " << done << " of " << total << " files" << std::flush;
    };
  }
  std::vector<ScanOutcome> outcomes =
      ScanFiles(session, files, arguments, options.read, jobs, progress, date);
  if (options.progress) err << "\r" << std::string(40, ' ') << "\r" << std::flush;

  std::sort(outcomes.begin(), outcomes.end(), [](const ScanOutcome& a, const ScanOutcome& b) {
    return a.symbol != b.symbol ? a.symbol < b.symbol : a.path < b.path;
  });
  RecordOutput t(options.format);
  t.AddColumn("symbol", "symbol", false, TextTable::kLeft, 0);
  t.AddColumn("date", "date", false, TextTable::kLeft);
  t.AddColumn("time", "time", false, TextTable::kLeft);
  t.AddColumn("close", "close", true, TextTable::kRight);
  t.AddColumn("signal", "signal", false, TextTable::kLeft);
  t.AddColumn("StopLoss", "stop_loss", true, TextTable::kRight);
  t.AddColumn("Quantity", "quantity", true, TextTable::kRight);
  t.AddColumn("PrevDayHigh", "prev_day_high", true, TextTable::kRight);
  t.AddColumn("PrevDayLow", "prev_day_low", true, TextTable::kRight);
  size_t buys = 0, sells = 0, symbols = 0, failed = problems.size();
  int32_t latest = 0;
  for (const ScanOutcome& o : outcomes) latest = o.ok ? std::max(latest, o.lastDate) : latest;
  std::vector<std::string> notes;
  for (const ScanOutcome& o : outcomes) {
    notes.insert(notes.end(), o.notes.begin(), o.notes.end());
    if (!o.ok) continue;
    if (o.lastDate == 0) {
      notes.push_back(Where(o) + ": no bar on or before " + FormatDate(date));
    } else if (date != 0 && o.lastDate != date) {
      notes.push_back(Where(o) + ": no bar on " + FormatDate(date) + "; its last day before is " +
                      FormatDate(o.lastDate));
    } else if (date == 0 && o.lastDate < latest) {
      notes.push_back(Where(o) + ": its last day " + FormatDate(o.lastDate) +
                      " is older than the latest day of the scan, " + FormatDate(latest));
    }
  }
  for (const ScanOutcome& o : outcomes) {
    if (!o.ok) {
      ++failed;
      problems.push_back(o.error);
      continue;
    }
    if (date != 0 && o.lastDate != date) continue;
    if (!o.hits.empty()) ++symbols;
    for (const ScanHit& h : o.hits) {
      (h.buy ? buys : sells) += 1;
      const PriceTick tick = options.round;
      t.AddRow({EscapeForMessage(o.symbol), FormatDate(o.lastDate), FormatTime(h.time),
                FormatRounded(h.close, tick), h.buy ? "BUY" : "SELL",
                FormatRounded(h.stopLoss, tick), FormatShortest(h.quantity),
                FormatRounded(h.previousHigh, tick), FormatRounded(h.previousLow, tick)});
    }
  }
  if (t.rows() > 0 || options.format == OutputFormat::kCsv) out << t.Render();
  out.flush();
  for (const std::string& n : notes) err << "orvik: note: " << EscapeForMessage(n) << "\n";
  for (const std::string& p : problems) err << "orvik: scan: " << EscapeForMessage(p) << "\n";
  err << "scanned " << Count(files.size(), "file")
      << (outcomes.size() > files.size() ? " (" + Count(outcomes.size(), "series") + ")" : "")
      << ": " << Count(buys + sells, "signal") << " in " << Count(symbols, "symbol")
      << (date != 0 ? " on " + FormatDate(date) : std::string(" on their last day")) << " (" << buys
      << " BUY, " << sells << " SELL); " << failed << " failed\n";
  return failed > 0 ? kExitData : 0;
}

}  // namespace orvik::cli
