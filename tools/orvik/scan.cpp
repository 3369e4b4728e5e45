/*
 * Runs a plugin's scan functions over many bar files and gathers the signals as hits.
 * CollectScanFiles turns the paths given into a list of files, walking folders as it goes;
 * ScanFiles shares that list among threads, each calling ScanFile, which reads one file and passes
 * its series to ScanSeries. A file that cannot be read or scanned becomes an outcome with its
 * error, so the others still run. The threads share the session through a const reference, and
 * outcomes come back in the order of the files.
 */
#include "tools/orvik/scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "tools/orvik/reader/bar_csv.h"

namespace orvik::cli {
namespace {

// Changes ASCII letters only, so the bytes of other UTF-8 characters pass through whole.
std::string Lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

bool IsBarFileName(const std::filesystem::path& p) {
  const std::string name = Lowered(p.filename().u8string());
  auto endsWith = [&name](const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    // The name must be longer than the ending: a file called just ".csv" does not count as a bar
    // file.
    return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
  };
  return endsWith(".csv") || endsWith(".csv.gz");
}

// The folder, of folder and the ancestors above it, that sub is (by the
// system's identity of files, so through links too), or null.
const std::filesystem::path* LoopTarget(const std::filesystem::path& sub,
                                        const std::filesystem::path& folder,
                                        const std::vector<std::filesystem::path>& ancestors) {
  // A failed comparison counts as a different folder, so an error here never reports a loop.
  auto same = [&sub](const std::filesystem::path& a) {
    std::error_code ec;
    return std::filesystem::equivalent(sub, a, ec) && !ec;
  };
  // folder is tested by itself because ancestors holds only the folders above it. The pointer
  // returned is into the caller's own paths and goes stale once ancestors changes.
  if (same(folder)) return &folder;
  auto it = std::find_if(ancestors.begin(), ancestors.end(), same);
  return it == ancestors.end() ? nullptr : &*it;
}

std::string LoopMessage(const std::filesystem::path& sub, const std::filesystem::path& same) {
  return sub.u8string() + ": the same folder as " + same.u8string() +
         " (a folder loop), not followed";
}

// ancestors holds the folders above folder in the walk: a sub-folder that
// is one of them (through a link the system does not show as one, as under
// wine, or a bind mount) is a loop.
void CollectFolder(const std::filesystem::path& folder, bool recursive,
                   std::vector<std::string>* files, std::vector<std::string>* problems,
                   std::vector<std::string>* skipped,
                   std::vector<std::filesystem::path>* ancestors) {
  namespace fs = std::filesystem;
  // Entries are gathered into local lists and sorted before they are handed on, because a
  // directory is listed in no set order. The result is the same on each run: a folder's own files
  // first, then those of its sub-folders.
  std::vector<std::string> inFolder;
  std::vector<fs::path> subFolders;
  std::vector<std::string> left, broken;  // broken: links that count as failed
  std::error_code ec;
  // Stepping with increment(ec) rather than ++ makes a listing error end the loop instead of
  // throwing. It is reported after the loop, and entries seen before it are kept.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    const fs::path& p = it->path();
    // The entry's own type, and for a link its target's: one query each, as
    // each is a call to the system (under wine, a costly one).
    const fs::file_status own = it->symlink_status(fileEc);
    const bool isLink = fs::is_symlink(own);
    const fs::file_status type = isLink ? it->status(fileEc) : own;
    if (isLink && !fs::exists(type)) {
      // A link that leads to nothing is a bar file the user may expect read.
      std::error_code linkEc;
      const fs::path target = fs::read_symlink(p, linkEc);
      broken.push_back(p.u8string() + ": a link to " +
                       (linkEc ? std::string("a target") : target.u8string()) +
                       (fileEc && fileEc != std::errc::no_such_file_or_directory
                            ? " that cannot be followed: " + fileEc.message()
                            : " that does not exist"));
    } else if (fs::is_directory(type)) {
      // A link to a folder is not followed even with --recursive. One that leads back into the
      // walk's own chain is reported as a problem, another only as skipped.
      if (isLink) {
        if (const fs::path* same = LoopTarget(p, folder, *ancestors)) {
          broken.push_back(LoopMessage(p, *same));
        } else {
          left.push_back(p.u8string() + ": a link to a folder, not followed");
        }
      } else if (recursive) {
        // Only noted here; the descent waits until the loop is over and its iterator gone, so no
        // directory stays open while deeper ones are read.
        subFolders.push_back(p);
      } else {
        left.push_back(p.u8string() + ": a folder (--recursive scans it)");
      }
    } else if (fs::is_regular_file(type) && IsBarFileName(p)) {
      inFolder.push_back(p.u8string());
    } else if (IsBarFileName(p)) {
      // A FIFO or a device in a folder may never end: only a name given
      // on its own is read as a stream.
      left.push_back(p.u8string() + ": not a regular file");
    } else {
      left.push_back(p.u8string() + ": not a .csv or .csv.gz file");
    }
  }
  if (ec) problems->push_back(folder.u8string() + ": cannot list the folder: " + ec.message());
  std::sort(inFolder.begin(), inFolder.end());
  std::sort(left.begin(), left.end());
  std::sort(broken.begin(), broken.end());
  problems->insert(problems->end(), broken.begin(), broken.end());
  std::sort(subFolders.begin(), subFolders.end());
  files->insert(files->end(), inFolder.begin(), inFolder.end());
  skipped->insert(skipped->end(), left.begin(), left.end());
  for (const fs::path& sub : subFolders) {
    if (const fs::path* same = LoopTarget(sub, folder, *ancestors)) {
      problems->push_back(LoopMessage(sub, *same));
      continue;
    }
    // The push and pop keep ancestors equal to the chain above the folder being walked: inside
    // a/b/c it holds a and a/b. Without the pop, a folder already left would be taken for an
    // ancestor of its siblings.
    ancestors->push_back(folder);
    CollectFolder(sub, true, files, problems, skipped, ancestors);
    ancestors->pop_back();
  }
}

// The first n bars of bars.
host::Bars FirstBars(const host::Bars& bars, size_t n) {
  // Only the columns listed here are copied, so one added to host::Bars must be added to the list
  // or it stays empty in a cut series. n must not exceed the length of any listed column.
  host::Bars cut;
  std::vector<float> host::Bars::*const columns[] = {
      &host::Bars::open,   &host::Bars::high,      &host::Bars::low,   &host::Bars::close,
      &host::Bars::volume, &host::Bars::timeOfDay, &host::Bars::dayKey};
  for (auto column : columns) {
    const std::vector<float>& from = bars.*column;
    (cut.*column).assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return cut;
}

}  // namespace

// The order matters: ScanSeries calls these by index, 0 for the signal, then stop loss, quantity,
// previous high and previous low.
const char* const kScanFunctions[5] = {"GetScanSignalArray", "GetStopLossArray",
                                       "GetQuantityArrayRisk", "GetPreviousDayHigh",
                                       "GetPreviousDayLow"};
// The first three fill a hit's resistance and the last three its support, by position.
const char* const kScanLevelFunctions[6] = {"GetR1Array", "GetR2Array", "GetR3Array",
                                            "GetS1Array", "GetS2Array", "GetS3Array"};

std::vector<std::string> CollectScanFiles(const std::vector<std::string>& paths, bool recursive,
                                          std::vector<std::string>* problems,
                                          std::vector<std::string>* skipped) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  bool sawStandardInput = false;
  for (const std::string& p : paths) {
    if (p == "-") {  // standard input, which can be read once
      if (sawStandardInput) {
        skipped->push_back("-: standard input is read once");
      } else {
        files.push_back(p);
      }
      sawStandardInput = true;
      continue;
    }
    std::error_code ec;
    const fs::path path = fs::u8path(p);
    if (fs::is_directory(path, ec)) {
      // Starts empty for each path given, as nothing lies above the top of a walk.
      std::vector<fs::path> ancestors;
      CollectFolder(path, recursive, &files, problems, skipped, &ancestors);
    } else if (fs::exists(path, ec)) {
      // A path named outright is taken whatever its ending or kind, unlike an entry met inside a
      // folder. A file named twice is listed twice.
      files.push_back(p);
    } else {
      problems->push_back(p + ": no such file or folder");
    }
  }
  return files;
}

namespace {

// stem() drops one extension only: ABC.csv gives ABC at once, while ABC.csv.gz gives ABC.csv and
// loses the rest here.
std::string StemSymbol(const std::string& path) {
  std::string symbol = std::filesystem::u8path(path).stem().u8string();
  if (symbol.size() > 4 && Lowered(symbol.substr(symbol.size() - 4)) == ".csv") {
    symbol.resize(symbol.size() - 4);  // name.csv.gz
  }
  return symbol;
}

}  // namespace

std::vector<ScanOutcome> ScanFile(const PluginSession& session, const std::string& path,
                                  const ArgumentValues& arguments, const ReadOptions& read,
                                  const ScanDays& days) {
  ScanOutcome failed;
  failed.path = path;
  failed.symbol = StemSymbol(path);
  // ScanFile runs as the work of a thread, where an exception that got out would end the whole
  // process. Those derived from std::exception, from reading or from the plugin calls, become this
  // file's error.
  try {
    std::vector<BarFile> series;
    CsvError error;
    ReadOptions options = read;
    // Overrides the caller's choice of symbol, so each series in the file is scanned.
    options.allSymbols = true;
    options.symbol.clear();
    if (!ReadBarCsv(path, options, &series, &error)) {
      failed.error = error.ToString();
      return {failed};
    }
    return ScanSeries(session, path, series, arguments, days);
  } catch (const std::exception& e) {
    failed.error = path + ": " + e.what();
    return {failed};
  }
}

std::vector<ScanOutcome> ScanSeries(const PluginSession& session, const std::string& path,
                                    const std::vector<BarFile>& series,
                                    const ArgumentValues& arguments, const ScanDays& days) {
  const int32_t date = days.to;
  const std::string stem = StemSymbol(path);
  const FunctionEntry* rows[5];
  // The entries are looked up once, ahead of the loop over the series.
  for (int k = 0; k < 5; ++k) rows[k] = &session.Find(kScanFunctions[k]);
  std::vector<ScanOutcome> outcomes;
  for (const BarFile& bars : series) {
    ScanOutcome o;
    o.path = path;
    o.symbol = bars.symbol.empty() ? stem : bars.symbol;
    o.notes = bars.notes;
    o.ok = true;
    size_t end = bars.size();
    // A date of 0 means no cut-off. Otherwise bars up to and including that day stay: for days 2,
    // 3, 3, 4 and a cut-off of 3, end is 3. The search relies on the dates being in increasing
    // order.
    if (date != 0) {
      end = static_cast<size_t>(std::upper_bound(bars.date.begin(), bars.date.end(), date) -
                                bars.date.begin());
    }
    o.bars = end;
    // A series with no bar by that date is still a good outcome, with no hits; going on would read
    // bars.date[end - 1] out of range.
    if (end == 0) {
      outcomes.push_back(std::move(o));
      continue;
    }
    // The functions are given only the bars up to the cut-off, so no later bar can sway a signal.
    // The cut is made from the front, so index i means the same bar in b, in bars.date and in the
    // results. A series used whole is not copied.
    const host::Bars cut = end == bars.size() ? host::Bars() : FirstBars(bars.bars, end);
    const host::Bars& b = end == bars.size() ? bars.bars : cut;
    auto call = [&](int k) {
      return session.Call(*rows[k], b, NumbersFor(kScanFunctions[k], arguments));
    };
    const std::vector<float> signal = call(0);
    o.lastDate = bars.date[end - 1];
    size_t first = end;
    // A range starts at the first bar dated days.from or later. Without one only the last day is
    // scanned: in the example above first steps back from 3 to 1.
    if (days.range) {
      first = static_cast<size_t>(
          std::lower_bound(bars.date.begin(), bars.date.begin() + static_cast<std::ptrdiff_t>(end),
                           days.from) -
          bars.date.begin());
    } else {
      while (first > 0 && bars.date[first - 1] == o.lastDate) --first;
    }
    std::vector<size_t> at;  // the bars of the hits kept
    for (size_t i = first; i < end; ++i) {
      // Only exactly 1 and -1 are signals; any other value, NaN included, is passed over.
      if (signal[i] != 1.0f && signal[i] != -1.0f) continue;
      // Kept bars are in time order, so comparing with the last one is enough to hold each day to
      // one hit, buy or not.
      if (days.first && !at.empty() && bars.date[at.back()] == bars.date[i]) continue;
      at.push_back(i);
    }
    // The remaining functions run only when there is a hit to fill, which spares a series without
    // signals those calls.
    if (!at.empty()) {
      const std::vector<float> stop = call(1), quantity = call(2), high = call(3), low = call(4);
      std::vector<std::vector<float>> levels;
      if (days.levels) {
        for (const char* name : kScanLevelFunctions) {
          levels.push_back(session.Call(session.Find(name), b, NumbersFor(name, arguments)));
        }
      }
      for (size_t i : at) {
        ScanHit h;
        h.date = bars.date[i];
        h.time = bars.time[i];
        h.close = b.close[i];
        h.buy = signal[i] == 1.0f;
        h.stopLoss = stop[i];
        h.quantity = quantity[i];
        h.previousHigh = high[i];
        h.previousLow = low[i];
        // levels is empty unless asked for, and the loop then does nothing. Index 4, GetS2Array,
        // goes to support[1].
        for (size_t k = 0; k < levels.size(); ++k) {
          (k < 3 ? h.resistance[k] : h.support[k - 3]) = levels[k][i];
        }
        o.hits.push_back(h);
      }
    }
    outcomes.push_back(std::move(o));
  }
  return outcomes;
}

std::vector<ScanOutcome> ScanFiles(const PluginSession& session,
                                   const std::vector<std::string>& files,
                                   const ArgumentValues& arguments, const ReadOptions& read,
                                   int jobs, const std::function<void(size_t, size_t)>& progress,
                                   const ScanDays& days) {
  // Sized before a thread starts and never resized, so each worker can write its own slot without
  // a lock.
  std::vector<std::vector<ScanOutcome>> perFile(files.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  auto work = [&]() {
    // The atomic increment gives each index to one worker. Long files do not hold up the rest, as
    // a free worker takes the next one.
    for (size_t k = next++; k < files.size(); k = next++) {
      perFile[k] = ScanFile(session, files[k], arguments, read, days);
      ++done;
    }
  };
  // At least one thread even when jobs is 0 or less, and no more than there are files: 8 jobs for
  // 5 files start 5.
  const size_t threads =
      std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), std::max<size_t>(files.size(), 1));
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  if (progress) {
    // progress is called from the calling thread alone, so it needs no locking against the
    // workers. The count is looked at every 100 milliseconds.
    while (done.load() < files.size()) {
      progress(done.load(), files.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // Joining must come before perFile is read below: it ensures that each worker has finished and
  // its writes can be seen.
  for (std::thread& t : pool) t.join();
  // The loop above may end without having reported the full count, so it is given once more here.
  if (progress) progress(files.size(), files.size());
  std::vector<ScanOutcome> outcomes;
  for (std::vector<ScanOutcome>& v : perFile) {
    for (ScanOutcome& o : v) outcomes.push_back(std::move(o));
  }
  return outcomes;
}

}  // namespace orvik::cli
