#include "tools/orvik/scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "tools/orvik/bar_csv.h"
#include "tools/orvik/command_error.h"

namespace orvik::cli {
namespace {

bool HasCsvExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".csv";
}

}  // namespace

std::vector<std::string> CollectScanFiles(const std::vector<std::string>& paths,
                                          std::vector<std::string>* problems) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string& p : paths) {
    std::error_code ec;
    const fs::path path = fs::u8path(p);
    if (fs::is_directory(path, ec)) {
      std::vector<std::string> inFolder;
      for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc) && HasCsvExtension(it->path())) {
          inFolder.push_back(it->path().u8string());
        }
      }
      if (ec) problems->push_back(p + ": cannot list the folder: " + ec.message());
      std::sort(inFolder.begin(), inFolder.end());
      files.insert(files.end(), inFolder.begin(), inFolder.end());
    } else if (fs::exists(path, ec)) {
      files.push_back(p);
    } else {
      problems->push_back(p + ": no such file or folder");
    }
  }
  return files;
}

std::vector<ScanOutcome> ScanFile(const PluginSession& session, const std::string& path,
                                  const ArgumentValues& arguments, const ReadOptions& read) {
  ScanOutcome failed;
  failed.path = path;
  failed.symbol = std::filesystem::u8path(path).stem().u8string();
  try {
    std::vector<BarFile> series;
    CsvError error;
    ReadOptions options = read;
    options.allSymbols = true;
    options.symbol.clear();
    if (!ReadBarCsv(path, options, &series, &error)) {
      failed.error = error.ToString();
      return {failed};
    }
    const FunctionEntry& row = session.Find("GetScanSignalArray");
    std::vector<ScanOutcome> outcomes;
    for (const BarFile& bars : series) {
      ScanOutcome o;
      o.path = path;
      o.symbol = bars.symbol.empty() ? failed.symbol : bars.symbol;
      o.notes = bars.notes;
      const std::vector<float> signal =
          session.Call(row, bars.bars, NumbersFor("GetScanSignalArray", arguments));
      o.bars = bars.size();
      o.lastDate = bars.date.back();
      size_t first = bars.size();
      while (first > 0 && bars.date[first - 1] == o.lastDate) --first;
      for (size_t i = first; i < bars.size(); ++i) {
        if (signal[i] == 1.0f || signal[i] == -1.0f) {
          o.hits.push_back({bars.time[i], bars.bars.close[i], signal[i] == 1.0f});
        }
      }
      o.ok = true;
      outcomes.push_back(std::move(o));
    }
    return outcomes;
  } catch (const std::exception& e) {
    failed.error = path + ": " + e.what();
    return {failed};
  }
}

std::vector<ScanOutcome> ScanFiles(const PluginSession& session,
                                   const std::vector<std::string>& files,
                                   const ArgumentValues& arguments, const ReadOptions& read,
                                   int jobs,
                                   const std::function<void(size_t, size_t)>& progress) {
  std::vector<std::vector<ScanOutcome>> perFile(files.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  auto work = [&]() {
    for (size_t k = next++; k < files.size(); k = next++) {
      perFile[k] = ScanFile(session, files[k], arguments, read);
      ++done;
    }
  };
  const size_t threads = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)),
                                          std::max<size_t>(files.size(), 1));
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  if (progress) {
    while (done.load() < files.size()) {
      progress(done.load(), files.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  for (std::thread& t : pool) t.join();
  if (progress) progress(files.size(), files.size());
  std::vector<ScanOutcome> outcomes;
  for (std::vector<ScanOutcome>& v : perFile) {
    for (ScanOutcome& o : v) outcomes.push_back(std::move(o));
  }
  return outcomes;
}

}  // namespace orvik::cli
