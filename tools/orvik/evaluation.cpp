#include "tools/orvik/evaluation.h"

#include "tools/orvik/command_error.h"

namespace orvik::cli {

const std::vector<float>& Evaluation::Of(const std::string& name) const {
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] == name) return values[k];
  }
  throw CommandError(name + " was not evaluated");
}

Evaluation Evaluate(const PluginSession& session, const BarFile& bars,
                    const std::vector<std::string>& names, const ArgumentValues& arguments) {
  std::vector<const FunctionEntry*> rows;
  if (names.empty()) {
    for (const FunctionEntry& row : session.table()) rows.push_back(&row);
  } else {
    for (const std::string& name : names) rows.push_back(&session.Find(name));
  }
  Evaluation e;
  for (const FunctionEntry* row : rows) {
    const std::string name = row->name != nullptr ? row->name : "";
    e.values.push_back(session.Call(*row, bars.bars, NumbersFor(name, arguments)));
    e.names.push_back(name);
  }
  return e;
}

BarFile LoadBars(const std::string& path) {
  BarFile bars;
  CsvError error;
  if (!ReadBarCsv(path, &bars, &error)) throw CommandError(error.ToString());
  return bars;
}

ArgumentValues ParseArguments(const std::vector<std::string>& assignments) {
  ArgumentValues values;
  for (const std::string& a : assignments) ParseArgumentAssignment(a, &values);
  return values;
}

}  // namespace orvik::cli
