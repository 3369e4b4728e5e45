// The first steps of every command over one bar file (run, table, chart
// and explain), in one order: read the --arg assignments, load the library,
// check the function names, read the bars, print the notes, and run the
// functions over the bars.
#ifndef ORVIK_TOOLS_ORVIK_COMMAND_PROLOGUE_H_
#define ORVIK_TOOLS_ORVIK_COMMAND_PROLOGUE_H_

#include <ostream>
#include <string>
#include <vector>

#include "tools/orvik/evaluation.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// What a command reads and runs: its options as the command line gave them
// and the functions it needs.
struct BarsRequest {
  std::string library;                 // empty: the library built beside the runner
  std::string input;                   // the bar file; "-": standard input
  std::vector<std::string> arguments;  // --arg NAME=VALUE
  ReadOptions read;
  std::vector<std::string> functions;  // names in any case; empty: every function
  // Runs the functions in the library's table order rather than as listed.
  bool tableOrder = false;
  // Without read.symbol, each symbol of a file of several is its own series
  // rather than a refusal.
  bool everySymbol = false;
};

// One series of the file and what each function returned for its bars.
struct EvaluatedSeries {
  BarFile bars;
  Evaluation values;  // names as the library's table writes them
};

struct PreparedBars {
  ArgumentValues arguments;
  // One series, or with everySymbol one per symbol in the order they first
  // appear in the file.
  std::vector<EvaluatedSeries> series;
};

// Reads the --arg assignments (UsageError), loads the library
// (CommandError), finds every function name (UsageError with the nearest
// name), reads the bars (CommandError with the reader's message), writes
// the reader's notes and the arguments' notes on err ("orvik: note: ..."),
// then runs each function over each series. The library is released
// before it returns. Throws before anything is written to out.
PreparedBars PrepareBars(const BarsRequest& request, std::ostream& err);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_COMMAND_PROLOGUE_H_
