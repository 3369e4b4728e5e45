// Parses the input as the content of a bar file, as the orvik runner reads
// one, and checks what must hold for any bytes, aborting when it does not:
//   - a refused file leaves the bars cleared and says why;
//   - an accepted file has arrays of one length and strictly increasing
//     date and time;
//   - written back as CSV, the accepted bars read back to the same bits.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/orvik/bar_csv.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  orvik::cli::BarFile file;
  orvik::cli::CsvError error;
  if (!orvik::cli::ParseBarCsv(text, "fuzz.csv", &file, &error)) {
    if (file.size() != 0 || file.bars.size() != 0) Fail("a refused file left bars behind");
    if (error.message.empty()) Fail("a refused file gave no reason");
    (void)error.ToString();
    return 0;
  }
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

  const std::string written = orvik::cli::FormatBarCsv(file);
  orvik::cli::BarFile again;
  if (!orvik::cli::ParseBarCsv(written, "written.csv", &again, &error))
    Fail("the written bars do not read back");
  if (!SameBars(file, again)) Fail("the written bars read back to other values");
  return 0;
}
