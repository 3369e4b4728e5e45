// Parses the input as the content of a bar file, as the orvik runner reads
// one, and checks what must hold for any bytes, aborting when it does not:
//   - a refused file leaves no series and says why;
//   - an accepted file has one series (or, reading every symbol, one or
//     more), each with arrays of one length and strictly increasing date
//     and time;
//   - written back as CSV, each series reads back to the same bits.
// An input whose first byte is a control character other than a tab or a
// line end starts with two bytes that choose the reading options (see
// OptionsOf); any other input is read with the default options.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/orvik/reader/bar_csv.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "csv_reader_fuzz: invariant broken: %s\n", what);
  fflush(stderr);
  abort();
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

bool SameBars(const orvik::cli::BarFile& a, const orvik::cli::BarFile& b) {
  const orvik::host::Bars& x = a.bars;
  const orvik::host::Bars& y = b.bars;
  return a.date == b.date && a.time == b.time && SameBits(x.open, y.open) &&
         SameBits(x.high, y.high) && SameBits(x.low, y.low) && SameBits(x.close, y.close) &&
         SameBits(x.volume, y.volume) && SameBits(x.timeOfDay, y.timeOfDay) &&
         SameBits(x.dayKey, y.dayKey);
}

// The options the two selector bytes a, b turn on, one bit each.
orvik::cli::ReadOptions OptionsOf(uint8_t a, uint8_t b) {
  orvik::cli::ReadOptions o;
  o.lenient = (b & 1) != 0;
  o.allSymbols = (b & 2) != 0;
  if (b & 4) o.tz = "+05:30";
  if (b & 8) o.tz = "America/New_York";
  if (b & 16) o.dateFormat = "%d/%m/%Y";
  if (b & 32) o.thousands = ",";
  if (b & 64) o.decimal = ",";
  if (b & 128) o.symbol = "AAA";
  if (a & 1) o.header = {"date", "time", "open", "high", "low", "close", "volume"};
  if (a & 2) o.columns = {"close=last"};
  if (a & 4) o.dateFormat = "%d %b %Y";
  if (a & 8) o.header = {"symbol", "timestamp", "open", "high", "low", "close", "vol"};
  return o;
}

void CheckSeries(const orvik::cli::BarFile& file) {
  const size_t n = file.size();
  const orvik::host::Bars& b = file.bars;
  for (const std::vector<float>* column :
       {&b.open, &b.high, &b.low, &b.close, &b.volume, &b.timeOfDay, &b.dayKey})
    if (column->size() != n) Fail("the arrays differ in length");
  if (file.time.size() != n) Fail("dates and times differ in length");
  for (size_t i = 1; i < n; ++i) {
    const bool later = file.date[i] > file.date[i - 1] ||
                       (file.date[i] == file.date[i - 1] && file.time[i] > file.time[i - 1]);
    if (!later) Fail("bars are not in strictly increasing date and time order");
  }

  if (n == 0) Fail("an accepted series has no bars");
  for (const std::string& note : file.notes) {
    if (note.empty() || note.find('\n') != std::string::npos) Fail("a note is not one line");
  }

  const std::string written = orvik::cli::FormatBarCsv(file);
  orvik::cli::BarFile again;
  orvik::cli::CsvError error;
  if (!orvik::cli::ParseBarCsv(written, "written.csv", &again, &error))
    Fail("the written bars do not read back");
  again.symbol = file.symbol;
  if (!SameBars(file, again)) Fail("the written bars read back to other values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvik::cli::ReadOptions options;
  if (size >= 2 && data[0] < 0x20 && data[0] != '\t' && data[0] != '\n' && data[0] != '\r') {
    options = OptionsOf(data[0], data[1]);
    data += 2;
    size -= 2;
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<orvik::cli::BarFile> series;
  orvik::cli::CsvError error;
  if (!orvik::cli::ParseBarCsv(text, "fuzz.csv", options, &series, &error)) {
    if (!series.empty()) Fail("a refused file left bars behind");
    if (error.message.empty()) Fail("a refused file gave no reason");
    (void)error.ToString();
    return 0;
  }
  if (series.empty()) Fail("an accepted file has no series");
  if (!options.allSymbols && series.size() != 1) Fail("one series was asked for, not several");
  for (const orvik::cli::BarFile& file : series) CheckSeries(file);
  return 0;
}
