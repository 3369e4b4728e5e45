// Which column of a bar file holds what: names matched without regard to
// case, blanks or angle brackets (<CLOSE> is close), the common aliases of
// each field, and the FIELD=HEADER pairs of --columns for the rest.
#ifndef ORVIK_TOOLS_ORVIK_READER_COLUMN_MAP_H_
#define ORVIK_TOOLS_ORVIK_READER_COLUMN_MAP_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvik::cli {

enum Field { kDate, kTime, kDateTime, kOpen, kHigh, kLow, kClose, kVolume, kSymbol, kFieldCount };

// "date", "time", "datetime", "open", ..., "symbol".
const char* FieldName(Field f);

// A header name as it is matched: lower case, angle brackets and blanks
// around it dropped.
std::string NormalizeColumnName(std::string_view name);

struct ColumnMap {
  int32_t columnOf[kFieldCount];  // 0-based column, -1 when absent
  // Dates and times come from one column (columnOf[kDateTime]) rather than
  // a date and a time column.
  bool oneStampColumn = false;
};

// Checks the form of --columns pairs: FIELD=HEADER with FIELD one of the
// field names. Returns false with the first bad pair's message in *why.
bool CheckColumnPairs(const std::vector<std::string>& columns, std::string* why);

// Maps the normalized names of a header row. columns holds --columns
// pairs (FIELD=HEADER, the header matched as above), which win over the
// aliases: date (also day, dtyyyymmdd), time (also tmhhmmss), datetime (also timestamp, date/time,
// date_time, dt; a date column with no time column holds both), open, high,
// low, close, volume (also vol), symbol (also ticker). Returns false with
// *column (1-based, 0 for none) and *why for a field found twice, a bad
// --columns pair and missing fields.
bool MapColumns(const std::vector<std::string>& names, const std::vector<std::string>& columns,
                ColumnMap* map, int32_t* column, std::string* why);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_COLUMN_MAP_H_
