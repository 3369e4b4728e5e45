// Reads a bar file: CSV with a header row, one bar per line.
//
// The delimiter is comma, semicolon or tab, whichever the header row holds
// most of. Columns are found by name, case-insensitive and in any order:
// open, high, low, close, volume, and either date and time or one datetime
// column; other columns are ignored. Dates are YYYY-MM-DD or YYYYMMDD, times
// HH:MM, HH:MM:SS or HHMMSS, a datetime is a date, a space or 'T', and a
// time. Fields may be quoted ("..." with "" for a quote) and padded with
// spaces. Empty lines, a UTF-8 byte-order mark and CR-LF line ends are
// accepted. Bars must stand in strictly increasing date and time order.
#ifndef ORVIK_TOOLS_ORVIK_BAR_CSV_H_
#define ORVIK_TOOLS_ORVIK_BAR_CSV_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "host_emulator/host_emulator.h"

namespace orvik::cli {

// The bars of one file: the seven arrays the formula functions take, and
// the date and time of each bar as read.
struct BarFile {
  host::Bars bars;            // timeOfDay is HHMMSS, dayKey see DayKey()
  std::vector<int32_t> date;  // YYYYMMDD
  std::vector<int32_t> time;  // HHMMSS
  size_t size() const { return date.size(); }
  void Clear();
  void Reserve(size_t n);  // room for n bars
  // Appends one bar; the caller keeps the order.
  void Add(int32_t yyyymmdd, int32_t hhmmss, float open, float high, float low,
           float close, float volume);
};

// Where and why a file was refused.
struct CsvError {
  std::string file;
  int64_t line = 0;        // 1-based; 0 when about the whole file
  int32_t column = 0;      // 1-based field number; 0 when about no one field
  std::string columnName;  // the header's name of that field
  std::string message;
  // "bars.csv, line 3, column 7 (volume): "12x" is not a number"
  std::string ToString() const;
};

// Parses text, the whole content of a bar file called fileName (used in
// messages only). On success fills *out (cleared first) and returns true;
// otherwise returns false with the first fault in *error, and *out is left
// cleared. Defined for any bytes: never crashes, never loops beyond one pass
// over text, and refuses files of more than INT32_MAX bars.
bool ParseBarCsv(std::string_view text, const std::string& fileName, BarFile* out,
                 CsvError* error);

// Reads the file at path and parses it as ParseBarCsv does. A file that
// cannot be read is refused with the reason.
bool ReadBarCsv(const std::string& path, BarFile* out, CsvError* error);

// Writes bars as CSV with the columns date,time,open,high,low,close,volume
// (dates YYYY-MM-DD, times HH:MM:SS, numbers in their shortest form), which
// ParseBarCsv reads back to the same bits.
std::string FormatBarCsv(const BarFile& bars);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_BAR_CSV_H_
