// The drivers of the bar-file reader: the passes over a text or a file.
#include "tools/orvik/reader/bar_csv.h"

#include <memory>
#include <new>
#include <stdio.h>

#include "tools/orvik/reader/bar_reader.h"
#include "tools/orvik/reader/csv_text.h"
#include "tools/orvik/reader/line_source.h"
#include "tools/orvik/reader/read_setup.h"

namespace orvik::cli {
namespace {

size_t LineCountOf(const LineSource& source, std::string* why) {
  size_t n = 1;
  source.ForEach([&n](std::string_view, int64_t, bool) { return ++n, true; }, why);
  return n;
}

bool Parse(const LineSource& source, const std::string& fileName, const ReadOptions& options,
           int64_t lineCount, std::vector<BarFile>* out, CsvError* error,
           BarFile* storage = nullptr) {
  out->clear();
  *error = CsvError();
  error->file = fileName;
  ReadSetup setup;
  std::string why;
  if (!MakeReadSetup(options, &setup, &why)) {
    error->message = why;
    return false;
  }
  try {
    // At most three passes: each new one knows one more thing the one
    // before it learnt.
    bool surveyed = false, refuseTrailing = false;
    SlashOrder order = SlashOrder::kUndecided;
    while (true) {
      auto reader = std::make_unique<BarReader>(options, setup, fileName, error);
      if (storage != nullptr) reader->Lend(storage);
      storage = nullptr;
      if (surveyed) reader->SetSlashOrder(order);
      if (refuseTrailing) reader->RefuseTrailingDelimiter();
      bool again = false;
      if (reader->Pass(source, lineCount, &again)) return reader->Finish(out);
      if (!again) return false;
      if (reader->needsSlashOrder()) {
        order = SurveySlashOrder(source, options, setup.decimal, reader->stampColumn());
        surveyed = true;
      } else {
        refuseTrailing = true;
      }
    }
  } catch (const std::bad_alloc&) {
    out->clear();
    *error = CsvError();
    error->file = fileName;
    error->message = sizeof(void*) == 4
                         ? "out of memory: the file is too large for the 32-bit Windows "
                           "runner; read it with the Linux runner or split it"
                         : "out of memory while reading the file";
    return false;
  }
}

}  // namespace

bool ParseBarCsv(std::string_view text, const std::string& fileName, const ReadOptions& options,
                 std::vector<BarFile>* out, CsvError* error) {
  return Parse(LineSource::OfText(text), fileName, options, static_cast<int64_t>(CountLines(text)),
               out, error);
}

bool ParseBarCsv(std::string_view text, const std::string& fileName, BarFile* out,
                 CsvError* error) {
  std::vector<BarFile> series;
  const bool ok = Parse(LineSource::OfText(text), fileName, ReadOptions(),
                        static_cast<int64_t>(CountLines(text)), &series, error, out);
  if (ok) {
    *out = std::move(series.front());
  } else {
    out->Clear();
  }
  return ok;
}

bool ReadBarCsv(const std::string& path, const ReadOptions& options, std::vector<BarFile>* out,
                CsvError* error) {
  if (path == "-") {
    // Standard input is read whole: the reader goes over its lines more
    // than once.
    std::string text;
    std::vector<char> buffer(1 << 20);
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), stdin)) > 0) text.append(buffer.data(), n);
    if (IsGzip(text)) {
      // A gzip stream is known by its first bytes, as standard input has no name.
      std::string plain, why;
      if (!Gunzip(text, &plain, &why)) {
        out->clear();
        *error = CsvError();
        error->file = "standard input";
        error->message = why;
        return false;
      }
      text = std::move(plain);
    }
    return Parse(LineSource::OfText(text), "standard input", options,
                 static_cast<int64_t>(CountLines(text)), out, error);
  }
  const LineSource source = LineSource::OfFile(path);
  std::string why;
  const size_t lines = LineCountOf(source, &why);
  if (!why.empty()) {
    out->clear();
    *error = CsvError();
    error->file = path;
    error->message = why;
    return false;
  }
  return Parse(source, path, options, static_cast<int64_t>(lines), out, error);
}

}  // namespace orvik::cli
