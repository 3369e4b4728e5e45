// The bar `orvik explain --at` names: a date and a time, or a time alone on
// the file's last day.
#ifndef ORVIK_TOOLS_ORVIK_EXPLAIN_AT_H_
#define ORVIK_TOOLS_ORVIK_EXPLAIN_AT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// --at as read before the bars are: the time, and the dates it may mean.
struct AtStamp {
  std::string text;  // as given, for messages
  int32_t hhmmss = 0;
  std::vector<int32_t> dates;  // YYYYMMDD: none (the last day), one, or two
};

// Reads "YYYY-MM-DD HH:MM[:SS]" (or with 'T', or YYYYMMDD), "HH:MM[:SS]"
// alone, or a date as bar files write it (DD-MM-YYYY, DD.MM.YYYY,
// YYYY/MM/DD, D/M/YYYY, M/D/YYYY; or as the --date-format pattern
// dateFormat reads it, when one is given), a blank and HH:MM[:SS]. A slash
// date with the year last that reads both ways gives both dates. Throws
// UsageError ("--at \"TEXT\" WHY") when no form reads it.
AtStamp ParseAt(const std::string& text, const std::string& dateFormat);

// The index of the bar of bars that at names; without a date, on the
// file's last day. Of two dates, the one the file has a bar at. No such bar:
// CommandError naming the bars on either side; a bar at both dates:
// UsageError asking for the order. file names the file in messages.
size_t FindAtBar(const AtStamp& at, const BarFile& bars, const std::string& file);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_EXPLAIN_AT_H_
