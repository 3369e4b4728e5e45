/*
 * Bars are read with LoadBars, arguments parsed with ParseArguments, and both go to Evaluate,
 * which calls plugin functions through a session and keeps each result beside its function's name.
 * BarNotes looks at the same bars and arguments for a blue window that no bar falls in, and
 * PrintNotes writes the notes out. Refused input and unknown result names surface as CommandError.
 */
#include "tools/orvik/evaluation.h"

#include "tools/orvik/output/errors.h"
#include "tools/orvik/reader/bar_csv.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/output/number_format.h"

namespace orvik::cli {

// names and values run in parallel, so index k must mean the same function in both. The first
// match wins for a repeated name. The reference points into this Evaluation and must not outlive
// it.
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
    // All names are resolved before the loop that calls the functions, so an unknown last name
    // stops the run before the first call.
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

std::vector<BarFile> LoadBars(const std::string& path, const ReadOptions& options,
                              bool everySymbol) {
  std::vector<BarFile> series;
  CsvError error;
  ReadOptions read = options;
  // everySymbol overrides whatever allSymbols the caller's options held.
  read.allSymbols = everySymbol;
  RememberInput(path);
  if (!ReadBarCsv(path, read, &series, &error)) throw CommandError(error.ToString());
  return series;
}

std::vector<std::string> BarNotes(const BarFile& bars, const ArgumentValues& arguments,
                                  const std::string& where) {
  std::vector<std::string> notes = bars.notes;
  float window[2] = {0.0f, 0.0f};
  const char* const names[2] = {"blueStartTime", "blueEndTime"};
  for (int k = 0; k < 2; ++k) {
    for (size_t a = 0; a < kOptionalArguments.size(); ++a) {
      if (std::string(kOptionalArguments[a].name) != names[k]) continue;
      window[k] = arguments.given[a].value_or(kOptionalArguments[a].defaultValue);
    }
  }
  bool inside = false;
  for (size_t i = 0; i < bars.size() && !inside; ++i) {
    const float t = bars.bars.timeOfDay[i];
    // The end is excluded: with a window of 100 to 200, a bar at 100 counts and one at 200 does
    // not.
    inside = t >= window[0] && t < window[1];
  }
  if (!inside && bars.size() > 0) {
    notes.push_back(where + ": no bar's time lies in the blue window " + FormatShortest(window[0]) +
                    " to " + FormatShortest(window[1]) +
                    " (blueStartTime, blueEndTime), so no bar reaches the blue tier");
  }
  return notes;
}

void PrintNotes(const std::vector<std::string>& notes, std::ostream& err) {
  for (const std::string& n : notes) err << "orvik: note: " << EscapeForMessage(n) << "\n";
}

ArgumentValues ParseArguments(const std::vector<std::string>& assignments) {
  ArgumentValues values;
  for (const std::string& a : assignments) ParseArgumentAssignment(a, &values);
  return values;
}

}  // namespace orvik::cli
