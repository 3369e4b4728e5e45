// The bars of one file as the reader gives them, where and why a file was
// refused, and the reading options of the command line. Every command and
// wing that holds bars uses these types; only the reader fills them.
#ifndef ORVIK_TOOLS_ORVIK_READER_BAR_FILE_H_
#define ORVIK_TOOLS_ORVIK_READER_BAR_FILE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "host_emulator/host_emulator.h"
#include "tools/orvik/reader/date_time.h"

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

// Writes bars as CSV with the columns date,time,open,high,low,close,volume
// (dates YYYY-MM-DD, times HH:MM:SS, numbers in their shortest form), which
// ParseBarCsv reads back to the same bits.
std::string FormatBarCsv(const BarFile& bars);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_BAR_FILE_H_
