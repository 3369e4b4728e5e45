// The drivers of the bar-file reader: the passes over a text or a file.
#include "tools/orvik/reader/bar_csv.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/gzip_stream.h"

#include "tools/orvik/reader/bar_reader.h"
#include "tools/orvik/reader/csv_text.h"
#include "tools/orvik/reader/line_source.h"
#include "tools/orvik/reader/read_setup.h"

namespace orvik::cli {
namespace {

// Whether path names a regular file (or a link to one); false for a FIFO, a
// device, a folder and a path that is not there, without opening it.
bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(std::filesystem::u8path(path), ec);
  return !ec &&
         (std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status) ||
          status.type() == std::filesystem::file_type::not_found);
}

// The whole text of the plain file at path into *text when it holds at
// most kSmallFile bytes: such a file is then opened once, not once per pass
// (a scan of many small files spends most of its time opening them, under
// wine most of all). False for a larger file, a compressed one, and one
// that cannot be read, which the passes then read or refuse.
constexpr size_t kSmallFile = 64 << 10;

bool ReadIfSmall(const std::string& path, std::string* text) {
  if (HasGzSuffix(path)) return false;  // named as compressed, whatever its first bytes
  FILE* f = OpenFileUtf8(path, "rb");
  if (f == nullptr) return false;
  text->resize(kSmallFile + 1);
  const size_t n = fread(&(*text)[0], 1, text->size(), f);
  const bool whole = n <= kSmallFile && ferror(f) == 0;
  fclose(f);
  text->resize(n);
  return whole && !IsGzip(*text);
}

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

// Read a megabyte at a time.
bool ReadWholeText(const std::string& path, std::string* text, std::string* why) {
  FILE* f = stdin;
  if (!path.empty()) {
    f = OpenFileUtf8(path, "rb");
    if (f == nullptr) {
      *why = std::string("cannot open: ") + strerror(errno);
      return false;
    }
  }
  std::vector<char> buffer(1 << 20);
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), f)) > 0) text->append(buffer.data(), n);
  const bool failed = ferror(f) != 0;
  const int code = errno;
  if (f != stdin) fclose(f);
  if (failed) {
    *why = std::string("cannot read: ") + strerror(code);
    return false;
  }
  if (!IsGzip(*text)) return true;
  std::string plain;
  if (!Gunzip(*text, &plain, why)) return false;
  *text = std::move(plain);
  return true;
}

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
  const bool isStdin = path == "-";
  if (isStdin || !IsRegularFile(path)) {
    // Standard input, a FIFO, a character device or a /dev/fd/N can be read
    // once only, and the reader goes over the lines more than once: such a
    // stream is read whole into memory, in pieces, and never sized first.
    const std::string name = isStdin ? "standard input" : path;
    std::string text, why;
    if (!ReadWholeText(isStdin ? "" : path, &text, &why)) {
      out->clear();
      *error = CsvError();
      error->file = name;
      error->message = why;
      return false;
    }
    return Parse(LineSource::OfText(text), name, options, static_cast<int64_t>(CountLines(text)),
                 out, error);
  }
  std::string small;
  if (ReadIfSmall(path, &small)) {
    return Parse(LineSource::OfText(small), path, options, static_cast<int64_t>(CountLines(small)),
                 out, error);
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
