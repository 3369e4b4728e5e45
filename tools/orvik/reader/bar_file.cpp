// BarFile, CsvError and the canonical CSV writer.
#include "tools/orvik/reader/bar_file.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/output/number_format.h"

namespace {

// A message quotes bounded stretches of the input; this bounds the whole,
// should one of them grow.
constexpr size_t kMostMessageChars = 1000;

}  // namespace

namespace orvik::cli {

void BarFile::Clear() {
  bars.Resize(0);
  date.clear();
  time.clear();
  symbol.clear();
  notes.clear();
}

void BarFile::Reserve(size_t n) {
  date.reserve(n);
  time.reserve(n);
  for (auto* v : {&bars.open, &bars.high, &bars.low, &bars.close, &bars.volume, &bars.timeOfDay,
                  &bars.dayKey}) {
    v->reserve(n);
  }
}

std::string CsvError::ToString() const {
  // The file's name and the column's come from outside, and so may parts of
  // the message: control characters are escaped, and names are bounded.
  std::string s = EscapeForMessage(file);
  if (line > 0) s += ", line " + std::to_string(line);
  if (column > 0) {
    s += ", column " + std::to_string(column);
    if (!columnName.empty()) s += " (" + EscapeForMessage(columnName, 40) + ")";
  }
  return s + ": " + EscapeForMessage(message, kMostMessageChars);
}

std::string FormatBarCsv(const BarFile& bars) {
  std::string s = "date,time,open,high,low,close,volume\n";
  const host::Bars& b = bars.bars;
  for (size_t i = 0; i < bars.size(); ++i) {
    s += FormatDate(bars.date[i]);
    s += ',';
    s += FormatTime(bars.time[i]);
    for (const std::vector<float>* column : {&b.open, &b.high, &b.low, &b.close, &b.volume}) {
      s += ',';
      AppendShortest(s, (*column)[i]);
    }
    s += '\n';
  }
  return s;
}

}  // namespace orvik::cli
