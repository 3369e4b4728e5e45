/*
 * Tries out a set of read options by building a setup that is then dropped, checking the column
 * pairs and mapping the --header names if given, stopping at the first failure.
 */
#include "tools/orvik/reader/read_options_check.h"

#include <vector>

#include "tools/orvik/reader/column_map.h"
#include "tools/orvik/reader/read_setup.h"

namespace orvik::cli {

bool CheckReadOptions(const ReadOptions& options, std::string* why) {
  ReadSetup setup;
  if (!MakeReadSetup(options, &setup, why)) return false;
  if (!CheckColumnPairs(options.columns, why)) return false;
  if (options.header.empty()) return true;
  // The names of --header are the whole header: its columns are known now.
  std::vector<std::string> names;
  for (const std::string& n : options.header) names.push_back(NormalizeColumnName(n));
  ColumnMap map{};
  int32_t column = 0;
  if (MapColumns(names, options.columns, &map, &column, why)) return true;
  // A reason that starts with "--" already names its option; others get the header names put in
  // front.
  if (why->compare(0, 2, "--") != 0) {
    std::string list;
    for (const std::string& n : options.header) list += (list.empty() ? "" : ",") + n;
    *why = "--header " + list + ": " + *why;
  }
  return false;
}

}  // namespace orvik::cli
