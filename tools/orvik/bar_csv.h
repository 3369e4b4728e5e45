// Reads a bar file: CSV with a header row (or names given for it), one bar
// per line, as brokers, exchanges, data vendors and spreadsheets write it.
//
// The delimiter is comma, semicolon or tab, whichever the first row holds
// most of (never the decimal comma). Columns are found by name as
// MapColumns says. Dates, times and epoch times take the shapes of
// timestamp.h; --tz turns instants into a zone's clock. Fields may be
// quoted ("..." with "" for a quote) and padded with spaces. Empty lines,
// a UTF-8 or UTF-16 byte-order mark and CR-LF line ends are accepted. An
// empty or NaN price or volume is NaN. Bars run oldest or newest first;
// the series comes out oldest first.
#ifndef ORVIK_TOOLS_ORVIK_BAR_CSV_H_
#define ORVIK_TOOLS_ORVIK_BAR_CSV_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "host_emulator/host_emulator.h"
#include "tools/orvik/date_time.h"

namespace orvik::cli {

// The bars of one file: the seven arrays the formula functions take, and
// the date and time of each bar as read.
struct BarFile {
  host::Bars bars;            // timeOfDay is HHMMSS, dayKey see DayKey()
  std::vector<int32_t> date;  // YYYYMMDD
  std::vector<int32_t> time;  // HHMMSS
  std::string symbol;         // the symbol column's value; empty without one
  // One line each: what the reader noticed without changing a value.
  std::vector<std::string> notes;
  size_t size() const { return date.size(); }
  void Clear();
  void Reserve(size_t n);  // room for n bars
  // Appends one bar; the caller keeps the order.
  void Add(int32_t yyyymmdd, int32_t hhmmss, float open, float high, float low, float close,
           float volume) {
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

// How a file is to be read: the command line's reading options.
struct ReadOptions {
  std::string tz;                    // --tz: the zone whose clock the engine sees
  std::string dateFormat;            // --date-format, strptime-style
  std::vector<std::string> columns;  // --columns FIELD=HEADER pairs
  std::vector<std::string> header;   // --header: the names of a file without a header row
  std::string thousands;             // --thousands: a character to drop from numbers
  std::string decimal;               // --decimal: the decimal mark, when not '.'
  std::string symbol;                // --symbol: the series of a multi-symbol file
  bool lenient = false;              // keep the last of repeated bars, drop a cut last row
  bool allSymbols = false;           // every symbol its own series (the scan)
};

// Parses text, the whole content of a bar file called fileName (used in
// messages only), into one series per symbol (one series for a file
// without a symbol column), in the order the symbols first appear. Unless
// options.allSymbols, a file of several symbols needs options.symbol.
// On success fills *out (cleared first) and returns true; otherwise returns
// false with the first fault in *error, and *out is left empty. Defined for
// any bytes: never crashes, and refuses series of more than INT32_MAX bars.
bool ParseBarCsv(std::string_view text, const std::string& fileName, const ReadOptions& options,
                 std::vector<BarFile>* out, CsvError* error);

// The same with the default options, for a file of one series.
bool ParseBarCsv(std::string_view text, const std::string& fileName, BarFile* out, CsvError* error);

// Reads the file at path (named in UTF-8; "-" is standard input, read
// whole and named "standard input"; a name ending in .gz is decompressed)
// in pieces and parses it as ParseBarCsv does; memory beyond the bars is about a megabyte. A file
// that cannot be read, or is too large for a 32-bit runner, is refused with the reason.
bool ReadBarCsv(const std::string& path, const ReadOptions& options, std::vector<BarFile>* out,
                CsvError* error);

// Writes bars as CSV with the columns date,time,open,high,low,close,volume
// (dates YYYY-MM-DD, times HH:MM:SS, numbers in their shortest form), which
// ParseBarCsv reads back to the same bits.
std::string FormatBarCsv(const BarFile& bars);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_BAR_CSV_H_
