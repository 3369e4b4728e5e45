#include "tools/orvik/command_prologue.h"

#include <algorithm>

#include "tools/orvik/plugin_session.h"

namespace orvik::cli {

PreparedBars PrepareBars(const BarsRequest& request, std::ostream& err) {
  PreparedBars prepared;
  prepared.arguments = ParseArguments(request.arguments);
  PluginSession session(request.library);

  // Unknown names are refused before the file is read.
  std::vector<const FunctionEntry*> rows = session.Rows(request.functions);
  if (request.tableOrder) {
    // The rows point into the session's one table, so their addresses are
    // in table order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FunctionEntry* a, const FunctionEntry* b) { return a < b; });
  }
  std::vector<std::string> names;  // as the table writes them, whatever case was given
  for (const FunctionEntry* row : rows) names.push_back(row->name != nullptr ? row->name : "");

  std::vector<BarFile> files =
      LoadBars(request.input, request.read, request.everySymbol && request.read.symbol.empty());
  for (const BarFile& bars : files) {
    const std::string where =
        files.size() > 1 ? request.input + " (" + bars.symbol + ")" : request.input;
    PrintNotes(BarNotes(bars, prepared.arguments, where), err);
  }
  PrintNotes(ArgumentNotes(prepared.arguments, names), err);

  for (BarFile& bars : files) {
    EvaluatedSeries s;
    s.values = Evaluate(session, bars, names, prepared.arguments);
    s.bars = std::move(bars);
    prepared.series.push_back(std::move(s));
  }
  return prepared;
}

}  // namespace orvik::cli
