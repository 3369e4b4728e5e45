// The formats a command writes its records in.
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_OUTPUT_FORMAT_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_OUTPUT_FORMAT_H_

namespace orvik::cli {

// How table, scan and bench write their rows: aligned columns for people,
// CSV with a header row, or one JSON object a line. Summaries and notes go
// to standard error in every format.
enum class OutputFormat { kTable, kCsv, kJsonl };

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_OUTPUT_FORMAT_H_
