// The check of a command's reading options as a whole, before any file is
// opened: every value that can be told wrong without a file.
#ifndef ORVIK_TOOLS_ORVIK_READER_READ_OPTIONS_CHECK_H_
#define ORVIK_TOOLS_ORVIK_READER_READ_OPTIONS_CHECK_H_

#include <string>

#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// Checks --tz, --date-format, --thousands and --decimal as the reader reads
// them, the form of each --columns pair, and, when --header gives the
// names, the columns they map to. Returns false with a message that names
// the option in *why. Reads no file; the reader checks the same again for
// callers that do not come through here.
bool CheckReadOptions(const ReadOptions& options, std::string* why);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_READ_OPTIONS_CHECK_H_
