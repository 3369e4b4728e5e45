#include <algorithm>
#include <filesystem>
#include <ostream>
#include <thread>

#include "tools/orvik/commands.h"
#include "tools/orvik/date_time.h"
#include "tools/orvik/number_format.h"
#include "tools/orvik/evaluation.h"
#include "tools/orvik/scan.h"
#include "tools/orvik/text_table.h"

namespace orvik::cli {
namespace {

std::string Count(size_t n, const char* noun) {
  const bool plural = n != 1 && noun[std::char_traits<char>::length(noun) - 1] != 's';
  return std::to_string(n) + " " + noun + (plural ? "s" : "");
}

std::string StemOf(const std::string& path) {
  return std::filesystem::u8path(path).stem().u8string();
}

}  // namespace

int CommandScan(const ScanOptions& options, std::ostream& out, std::ostream& err) {
  const ArgumentValues arguments = ParseArguments(options.arguments);
  PluginSession session(options.library);
  session.Find("GetScanSignalArray");
  std::vector<std::string> problems;
  const std::vector<std::string> files = CollectScanFiles(options.paths, &problems);
  int jobs = static_cast<int>(std::min<int64_t>(options.jobs, 1024));
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  std::function<void(size_t, size_t)> progress;
  if (options.progress) {
    progress = [&err](size_t done, size_t total) {
      err << "\rscanning: " << done << " of " << total << " files" << std::flush;
    };
  }
  std::vector<ScanOutcome> outcomes =
      ScanFiles(session, files, arguments, options.read, jobs, progress);
  if (options.progress) err << "\r" << std::string(40, ' ') << "\r" << std::flush;

  std::sort(outcomes.begin(), outcomes.end(), [](const ScanOutcome& a, const ScanOutcome& b) {
    return a.symbol != b.symbol ? a.symbol < b.symbol : a.path < b.path;
  });
  TextTable t;
  t.AddColumn("symbol", TextTable::kLeft, 0);
  t.AddColumn("date", TextTable::kLeft);
  t.AddColumn("time", TextTable::kLeft);
  t.AddColumn("close", TextTable::kRight);
  t.AddColumn("signal", TextTable::kLeft);
  size_t buys = 0, sells = 0, symbols = 0, failed = problems.size();
  int32_t latest = 0;
  for (const ScanOutcome& o : outcomes) latest = o.ok ? std::max(latest, o.lastDate) : latest;
  std::vector<std::string> notes;
  for (const ScanOutcome& o : outcomes) {
    notes.insert(notes.end(), o.notes.begin(), o.notes.end());
    if (o.ok && o.lastDate < latest) {
      notes.push_back(o.path + (o.symbol != StemOf(o.path) ? " (" + o.symbol + ")" : "") +
                      ": its last day " + FormatDate(o.lastDate) +
                      " is older than the latest day of the scan, " + FormatDate(latest));
    }
  }
  for (const ScanOutcome& o : outcomes) {
    if (!o.ok) {
      ++failed;
      problems.push_back(o.error);
      continue;
    }
    if (!o.hits.empty()) ++symbols;
    for (const ScanHit& h : o.hits) {
      (h.buy ? buys : sells) += 1;
      t.AddRow({o.symbol, FormatDate(o.lastDate), FormatTime(h.time), FormatShortest(h.close),
                h.buy ? "BUY" : "SELL"});
    }
  }
  if (buys + sells > 0) out << t.Render();
  out << "scanned " << Count(files.size(), "file")
      << (outcomes.size() > files.size() ? " (" + Count(outcomes.size(), "series") + ")" : "")
      << ": " << Count(buys + sells, "signal")
      << " in " << Count(symbols, "symbol") << " on their last day (" << buys << " BUY, "
      << sells << " SELL); " << failed << " failed\n";
  out.flush();
  for (const std::string& n : notes) err << "orvik: note: " << n << "\n";
  for (const std::string& p : problems) err << "orvik: scan: " << p << "\n";
  return failed > 0 ? 1 : 0;
}

}  // namespace orvik::cli
