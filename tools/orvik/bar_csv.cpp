#include "tools/orvik/bar_csv.h"

#include <cmath>
#include <limits>

#include "tools/orvik/csv_text.h"
#include "tools/orvik/date_time.h"
#include "tools/orvik/file_io.h"
#include "tools/orvik/number_format.h"

namespace orvik::cli {
namespace {

enum Role { kIgnored, kDate, kTime, kDateTime, kOpen, kHigh, kLow, kClose, kVolume, kRoleCount };

const char* const kRoleNames[kRoleCount] = {"",     "date", "time",  "datetime", "open",
                                            "high", "low",  "close", "volume"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

class Parser {
 public:
  Parser(const std::string& fileName, BarFile* out, CsvError* error)
      : out_(out), error_(error) {
    error_->file = fileName;
  }

  bool Run(std::string_view text) {
    LineReader lines(text);
    std::string_view line;
    int64_t number = 0;
    if (!lines.Next(&line, &number)) return Fail(0, 0, "the file is empty");
    if (!ReadHeader(line, number)) return false;
    out_->Reserve(CountLines(text));
    while (lines.Next(&line, &number)) {
      if (!ReadBar(line, number)) return false;
    }
    if (out_->size() == 0) return Fail(0, 0, "the file has a header but no bars");
    return true;
  }

 private:
  bool Fail(int64_t line, int32_t column, std::string message) {
    error_->line = line;
    error_->column = column;
    error_->columnName = column > 0 && static_cast<size_t>(column) <= names_.size()
                             ? names_[static_cast<size_t>(column - 1)]
                             : std::string();
    error_->message = std::move(message);
    out_->Clear();
    return false;
  }

  bool ReadHeader(std::string_view line, int64_t number) {
    delimiter_ = DetectDelimiter(line);
    if (delimiter_ == 0) {
      return Fail(number, 0,
                  "the header row has no comma, semicolon or tab between column names");
    }
    const char* why = nullptr;
    int32_t column = 0;
    if (!SplitFields(line, delimiter_, &fields_, &why, &column)) {
      return Fail(number, column, why);
    }
    for (std::string_view f : fields_) {
      std::string name;
      for (char c : f) name += Lower(c);
      names_.push_back(std::move(name));
    }
    for (int32_t& c : columnOf_) c = -1;
    for (size_t k = 0; k < names_.size(); ++k) {
      for (int r = 1; r < kRoleCount; ++r) {
        if (names_[k] != kRoleNames[r]) continue;
        if (columnOf_[r] >= 0) {
          return Fail(number, static_cast<int32_t>(k + 1),
                      "the column \"" + names_[k] + "\" appears twice (also column " +
                          std::to_string(columnOf_[r] + 1) + ")");
        }
        columnOf_[r] = static_cast<int32_t>(k);
      }
    }
    useDateTime_ = columnOf_[kDate] < 0 && columnOf_[kTime] < 0 && columnOf_[kDateTime] >= 0;
    std::string missing;
    if (!useDateTime_) {
      if (columnOf_[kDate] < 0 && columnOf_[kTime] < 0) {
        missing = "date and time (or one datetime column)";
      } else if (columnOf_[kDate] < 0) {
        missing = "date";
      } else if (columnOf_[kTime] < 0) {
        missing = "time";
      }
    }
    for (int r = kOpen; r <= kVolume; ++r) {
      if (columnOf_[r] >= 0) continue;
      if (!missing.empty()) missing += ", ";
      missing += kRoleNames[r];
    }
    if (!missing.empty()) {
      std::string have;
      for (const std::string& n : names_) have += (have.empty() ? "" : ", ") + Quote(n);
      return Fail(number, 0, "missing column " + missing + " (the header has " + have + ")");
    }
    return true;
  }

  bool ReadBar(std::string_view line, int64_t number) {
    const char* why = nullptr;
    int32_t column = 0;
    if (!SplitFields(line, delimiter_, &fields_, &why, &column)) {
      return Fail(number, column, why);
    }
    if (fields_.size() != names_.size()) {
      return Fail(number, 0,
                  std::to_string(fields_.size()) + " fields where the header has " +
                      std::to_string(names_.size()));
    }
    if (out_->size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      return Fail(number, 0, "more bars than a series can hold (2147483647)");
    }
    int32_t date = 0, time = 0;
    if (useDateTime_) {
      const int32_t c = columnOf_[kDateTime];
      if (!ParseDateTime(fields_[static_cast<size_t>(c)], &date, &time, &why)) {
        return Fail(number, c + 1, Quote(fields_[static_cast<size_t>(c)]) + " " + why);
      }
    } else {
      const int32_t cd = columnOf_[kDate], ct = columnOf_[kTime];
      if (!ParseDate(fields_[static_cast<size_t>(cd)], &date, &why)) {
        return Fail(number, cd + 1, Quote(fields_[static_cast<size_t>(cd)]) + " " + why);
      }
      if (!ParseTime(fields_[static_cast<size_t>(ct)], &time, &why)) {
        return Fail(number, ct + 1, Quote(fields_[static_cast<size_t>(ct)]) + " " + why);
      }
    }
    float v[5];
    for (int r = kOpen; r <= kVolume; ++r) {
      const int32_t c = columnOf_[r];
      const std::string_view f = fields_[static_cast<size_t>(c)];
      float x = 0.0f;
      if (!ParseFloat(f, &x)) {
        return Fail(number, c + 1,
                    f.empty() ? "the field is empty" : Quote(f) + " is not a number");
      }
      if (!std::isfinite(x)) return Fail(number, c + 1, Quote(f) + " is not a finite number");
      v[r - kOpen] = x;
    }
    const int64_t key = static_cast<int64_t>(date) * 1000000 + time;
    if (out_->size() > 0 && key <= lastKey_) {
      const int32_t c = useDateTime_ ? columnOf_[kDateTime] : columnOf_[kTime];
      return Fail(number, c + 1,
                  "the bar at " + FormatDate(date) + " " + FormatTime(time) +
                      (key == lastKey_ ? " repeats" : " comes before") + " the bar of line " +
                      std::to_string(lastLine_) + "; bars must be in increasing time order");
    }
    lastKey_ = key;
    lastLine_ = number;
    out_->Add(date, time, v[0], v[1], v[2], v[3], v[4]);
    return true;
  }

  BarFile* out_;
  CsvError* error_;
  char delimiter_ = ',';
  std::vector<std::string> names_;
  std::vector<std::string_view> fields_;
  int32_t columnOf_[kRoleCount] = {};
  bool useDateTime_ = false;
  int64_t lastKey_ = 0;
  int64_t lastLine_ = 0;
};

}  // namespace

void BarFile::Clear() {
  bars.Resize(0);
  date.clear();
  time.clear();
}

void BarFile::Reserve(size_t n) {
  date.reserve(n);
  time.reserve(n);
  for (auto* v : {&bars.open, &bars.high, &bars.low, &bars.close, &bars.volume,
                  &bars.timeOfDay, &bars.dayKey}) {
    v->reserve(n);
  }
}

void BarFile::Add(int32_t yyyymmdd, int32_t hhmmss, float open, float high, float low,
                  float close, float volume) {
  date.push_back(yyyymmdd);
  time.push_back(hhmmss);
  bars.open.push_back(open);
  bars.high.push_back(high);
  bars.low.push_back(low);
  bars.close.push_back(close);
  bars.volume.push_back(volume);
  bars.timeOfDay.push_back(static_cast<float>(hhmmss));
  bars.dayKey.push_back(DayKey(yyyymmdd));
}

std::string CsvError::ToString() const {
  std::string s = file;
  if (line > 0) s += ", line " + std::to_string(line);
  if (column > 0) {
    s += ", column " + std::to_string(column);
    if (!columnName.empty()) s += " (" + columnName + ")";
  }
  return s + ": " + message;
}

bool ParseBarCsv(std::string_view text, const std::string& fileName, BarFile* out,
                 CsvError* error) {
  out->Clear();
  *error = CsvError();
  Parser parser(fileName, out, error);
  return parser.Run(text);
}

bool ReadBarCsv(const std::string& path, BarFile* out, CsvError* error) {
  std::string content, why;
  if (!ReadWholeFile(path, &content, &why)) {
    out->Clear();
    *error = CsvError();
    error->file = path;
    error->message = why;
    return false;
  }
  return ParseBarCsv(content, path, out, error);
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
