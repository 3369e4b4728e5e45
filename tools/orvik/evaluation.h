// Runs a list of formula functions over the bars of one file, and the
// notes about the bars and the arguments: the steps PrepareBars takes.
#ifndef ORVIK_TOOLS_ORVIK_EVALUATION_H_
#define ORVIK_TOOLS_ORVIK_EVALUATION_H_

#include <ostream>
#include <string>
#include <vector>

#include "tools/orvik/reader/bar_file.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/plugin_session.h"

namespace orvik::cli {

// The values of each function, one per bar, in the order asked for.
struct Evaluation {
  std::vector<std::string> names;
  std::vector<std::vector<float>> values;
  // The values of the function of that name; throws CommandError if it was
  // not evaluated.
  const std::vector<float>& Of(const std::string& name) const;
};

// Every name must be in the session's table (unknown names throw
// CommandError with the valid ones, before anything runs). An empty list
// means every function of the table, in table order.
Evaluation Evaluate(const PluginSession& session, const BarFile& bars,
                    const std::vector<std::string>& names, const ArgumentValues& arguments);

// Reads the one series of a bar file (the one of options.symbol in a file
// of several symbols), or with everySymbol one series per symbol; a refused
// file throws CommandError with the reader's message. The reader's notes
// are in each series.
std::vector<BarFile> LoadBars(const std::string& path, const ReadOptions& options,
                              bool everySymbol);

// The notes worth a line on standard error before the functions run: the
// reader's, and one when no bar's time lies in the blue window that the
// arguments (or their defaults) give. where names the series.
std::vector<std::string> BarNotes(const BarFile& bars, const ArgumentValues& arguments,
                                  const std::string& where);

// Writes each note as "orvik: note: NOTE" on its own line.
void PrintNotes(const std::vector<std::string>& notes, std::ostream& err);

// Reads every --arg assignment.
ArgumentValues ParseArguments(const std::vector<std::string>& assignments);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_EVALUATION_H_
