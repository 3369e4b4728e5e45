// The date and time one row of a bar file gives the engine: read from its
// date and time columns or its one stamp column, and turned to the clock of
// --tz where the row holds an instant.
#ifndef ORVIK_TOOLS_ORVIK_READER_ROW_STAMP_H_
#define ORVIK_TOOLS_ORVIK_READER_ROW_STAMP_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/orvik/reader/clock_zone.h"
#include "tools/orvik/reader/column_map.h"
#include "tools/orvik/reader/timestamp.h"

namespace orvik::cli {

// Why a row's stamp was refused.
struct StampFault {
  int32_t column = 0;   // 1-based
  std::string message;  // the quoted field and why
  // The field does not read, as it may not when the file is cut in the
  // middle of the row (unlike an epoch time without a zone).
  bool unreadable = false;
  // An epoch time without a zone: the message asks for --tz and the
  // reader adds which zone to try.
  bool needsZone = false;
};

// Reads the stamp of a row split into fields, whose columns map gives.
// Without an active zone, times written with an offset keep their clock
// time and epoch times are refused. Returns false with *fault.
bool ReadRowStamp(const std::vector<std::string_view>& fields, const ColumnMap& map,
                  const DateReading& reading, const ClockZone& zone, int32_t* yyyymmdd,
                  int32_t* hhmmss, StampFault* fault);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_ROW_STAMP_H_
