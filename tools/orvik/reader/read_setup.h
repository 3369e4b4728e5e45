// What a file's reading options come to once checked, and what is decided
// from the file as a whole before its rows are read: the delimiter and the
// order of D/M/YYYY dates.
#ifndef ORVIK_TOOLS_ORVIK_READER_READ_SETUP_H_
#define ORVIK_TOOLS_ORVIK_READER_READ_SETUP_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include "tools/orvik/reader/bar_file.h"
#include "tools/orvik/reader/clock_zone.h"
#include "tools/orvik/reader/line_source.h"
#include "tools/orvik/reader/timestamp.h"

namespace orvik::cli {

struct ReadSetup {
  ClockZone zone;
  DateFormat format;
  char thousands = 0;  // 0: none
  char decimal = '.';
};

// Checks --tz, --date-format, --thousands and --decimal. Returns false
// with the reason in *why.
bool MakeReadSetup(const ReadOptions& options, ReadSetup* setup, std::string* why);

// The delimiter of a file whose first row is firstLine: comma, semicolon or
// tab, whichever it holds most of, never a decimal comma; 0 if none.
char PickDelimiter(std::string_view firstLine, char decimal);

// Which order the file's D/M/YYYY or M/D/YYYY dates in the given 0-based
// column are in, from the first date that can be read only one way;
// kUndecided when none can. One pass over the source, stopping at that
// date.
SlashOrder SurveySlashOrder(const LineSource& source, const ReadOptions& options, char decimal,
                            int32_t column);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_READ_SETUP_H_
