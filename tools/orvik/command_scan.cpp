/*
 * Scans many bar files for signals on one day or over a range of days, and reports hits on out and
 * everything else on err. Options, arguments and function names are checked before the files are
 * collected, then ScanFiles does the work with the chosen number of jobs. The outcomes are sorted,
 * turned into notes, and flattened into rows that point back into them. A file that fails doesn't
 * stop the others: its error is kept, counted and printed after the table, and it makes the exit
 * status 1.
 */
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <thread>

#include "tools/orvik/command_line_rules.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/evaluation.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/scan.h"
#include "tools/orvik/scan_hit_row.h"

namespace orvik::cli {
namespace {

// Adds an "s" only when n isn't 1 and the noun doesn't already end in one: "1 file", "2 files", "2
// series". The noun must not be empty, as its last character is read.
std::string Count(size_t n, const char* noun) {
  const bool plural = n != 1 && noun[std::char_traits<char>::length(noun) - 1] != 's';
  return std::to_string(n) + " " + noun + (plural ? "s" : "");
}

// Names the symbol only where the file name doesn't give it away. AAA in "data/AAA.csv" is shown
// as the path alone, but AAA in "data/symbols.csv" as "data/symbols.csv (AAA)". The dot in the
// comparison keeps symbol AA from matching "AAA.csv".
std::string Where(const ScanOutcome& o) {
  if (o.path == "-") {
    return o.symbol == "-" ? "standard input" : "standard input (" + o.symbol + ")";
  }
  std::string stem = std::filesystem::u8path(o.path).filename().u8string();
  return o.path + (stem.rfind(o.symbol + ".", 0) != 0 ? " (" + o.symbol + ")" : "");
}

}  // namespace

int CommandScan(const ScanOptions& options, std::ostream& out, std::ostream& err) {
  const int32_t date = DateOption("--date", options.date);
  ScanDays days(date);
  // Either end alone makes it a range; the missing end stays 0 and means the first or the last day
  // there is.
  days.range = !options.from.empty() || !options.to.empty();
  days.from = DateOption("--from", options.from);
  days.to = days.range ? DateOption("--to", options.to) : date;
  days.first = options.first;
  days.levels = options.actOn;
  if (days.range && date != 0) throw UsageError("--date replays one day; --from and --to a range");
  // An open end has to be left out of the comparison, because its 0 would be less than any from
  // date.
  if (days.range && days.to != 0 && days.from > days.to) {
    throw UsageError("--from " + options.from + " is after --to " + options.to);
  }
  const ArgumentValues arguments = ParseArguments(options.arguments);
  PluginSession session(options.library);
  // The results are dropped; the look-ups are made here so that they come before any file is
  // collected.
  for (const char* name : kScanFunctions) session.Find(name);
  if (days.levels) {
    for (const char* name : kScanLevelFunctions) session.Find(name);
  }
  PrintNotes(ArgumentNotes(arguments, std::vector<std::string>(std::begin(kScanFunctions),
                                                               std::end(kScanFunctions))),
             err);
  std::vector<std::string> problems, skipped;
  const std::vector<std::string> files =
      CollectScanFiles(options.paths, options.recursive, &problems, &skipped);
  // Every line names a file, whose name may hold control characters.
  for (const std::string& s : skipped)
    err << "orvik: scan: skipped " << EscapeForMessage(s) << "\n";
  // Without files there is no summary to reach, so the problems found while collecting are printed
  // here, ahead of the exception.
  if (files.empty()) {
    for (const std::string& p : problems) err << "orvik: scan: " << EscapeForMessage(p) << "\n";
    throw CommandError("no bar file to scan (files ending in .csv or .csv.gz" +
                       std::string(options.recursive ? "" : "; --recursive scans sub-folders") +
                       ")");
  }
  // The cap is applied while the value is still 64 bits wide, so narrowing to int can't change it.
  // Zero or less means one job per hardware thread, and at least 1, since hardware_concurrency may
  // return 0.
  int jobs = static_cast<int>(std::min<int64_t>(options.jobs, 1024));
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  std::function<void(size_t, size_t)> progress;
  if (options.progress) {
    progress = [&err](size_t done, size_t total) {
      err << "\rscanning: " << done << " of " << total << " files" << std::flush;
    };
  }
  std::vector<ScanOutcome> outcomes =
      ScanFiles(session, files, arguments, options.read, jobs, progress, days);
  // The progress line rewrites itself with "\r"; the spaces blank it out before notes or the
  // summary take its place.
  if (options.progress) err << "\r" << std::string(40, ' ') << "\r" << std::flush;

  // Orders by symbol, then path, so the output doesn't depend on the order in which the outcomes
  // come back.
  std::sort(outcomes.begin(), outcomes.end(), [](const ScanOutcome& a, const ScanOutcome& b) {
    return a.symbol != b.symbol ? a.symbol < b.symbol : a.path < b.path;
  });
  RecordOutput t(options.format);
  AddHitColumns(&t, options.actOn);
  // Problems from collecting the files already count as failures; outcomes that failed are added
  // in the loop below.
  size_t buys = 0, sells = 0, symbols = 0, failed = problems.size();
  int32_t latest = 0;
  // The newest last day among the files that were read. It needs a pass of its own, since the
  // notes below compare each file with the final value.
  for (const ScanOutcome& o : outcomes) latest = o.ok ? std::max(latest, o.lastDate) : latest;
  std::vector<std::string> notes;
  const std::string range = "from " + (days.from != 0 ? FormatDate(days.from) : "the first day") +
                            " to " + (days.to != 0 ? FormatDate(days.to) : "the last day");
  for (const ScanOutcome& o : outcomes) {
    notes.insert(notes.end(), o.notes.begin(), o.notes.end());
    if (!o.ok) continue;
    if (days.range) {
      if (o.lastDate == 0 || o.lastDate < days.from)
        notes.push_back(Where(o) + ": no bar " + range);
    } else if (o.lastDate == 0) {
      notes.push_back(Where(o) + ": no bar on or before " + FormatDate(date));
    } else if (date != 0 && o.lastDate != date) {
      notes.push_back(Where(o) + ": no bar on " + FormatDate(date) + "; its last day before is " +
                      FormatDate(o.lastDate));
    } else if (date == 0 && o.lastDate < latest) {
      notes.push_back(Where(o) + ": its last day " + FormatDate(o.lastDate) +
                      " is older than the latest day of the scan, " + FormatDate(latest));
    }
  }
  // A range's rows in day order, and within a day as a scan of that day
  // orders them: the outcomes' order, then time.
  struct Row {
    // Both pointers reach into outcomes, so that vector must not be sorted, grown or changed once
    // rows is being filled.
    const ScanOutcome* outcome;
    const ScanHit* hit;
  };
  std::vector<Row> rows;
  for (const ScanOutcome& o : outcomes) {
    if (!o.ok) {
      ++failed;
      problems.push_back(o.error);
      continue;
    }
    // With --date, a file whose last day found is an earlier one gives no rows: asked for
    // 2024-01-02, a file ending on 2023-12-29 has only its note from above.
    if (!days.range && date != 0 && o.lastDate != date) continue;
    if (!o.hits.empty()) ++symbols;
    for (const ScanHit& h : o.hits) rows.push_back({&o, &h});
  }
  if (days.range) {
    // The sort must be stable: it compares days alone and relies on the order already there for
    // rows of the same day.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.hit->date < b.hit->date; });
  }
  const PriceTick tick = options.round;
  for (const Row& r : rows) {
    const ScanHit& h = *r.hit;
    (h.buy ? buys : sells) += 1;
    t.AddRow(HitCells(*r.outcome, h, tick, options.actOn));
  }
  // CSV is rendered even with no hits, so a program reading it isn't left with nothing at all;
  // other formats print nothing then.
  if (t.rows() > 0 || options.format == OutputFormat::kCsv) out << t.Render();
  out.flush();
  for (const std::string& n : notes) err << "orvik: note: " << EscapeForMessage(n) << "\n";
  for (const std::string& p : problems) err << "orvik: scan: " << EscapeForMessage(p) << "\n";
  // The summary goes to err, which keeps out clean for redirecting. The number of series is added
  // only when it exceeds the number of files, as when one file holds several symbols.
  err << "scanned " << Count(files.size(), "file")
      << (outcomes.size() > files.size() ? " (" + Count(outcomes.size(), "series") + ")" : "")
      << ": " << Count(buys + sells, "signal") << " in "
      << (days.range ? Count(symbols, "series") + " " + range
                     : Count(symbols, "symbol") + (date != 0 ? " on " + FormatDate(date)
                                                             : std::string(" on their last day")))
      << " (" << buys << " BUY, " << sells << " SELL); " << failed << " failed\n";
  return failed > 0 ? kExitData : 0;
}

}  // namespace orvik::cli
