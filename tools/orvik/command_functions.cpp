/*
 * Prints what the loaded library offers: its descriptor, the optional arguments, and one row for
 * each function in its table. The argument table comes from the runner's own catalogue, while the
 * function names and argument counts come from the library. The two meet in the last table, where
 * the variant found from a function's name decides which optional arguments are listed for it.
 */
#include <ostream>

#include "tools/orvik/commands.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/output/text_table.h"

namespace orvik::cli {
namespace {

// The text depends on the name alone, by way of VariantOf, and not on the counts the row declares.
// The position ranges are written out by hand, so they have to be changed together with
// kOptionalArguments. A variant without a case here gives an empty cell.
std::string OptionalArgumentsOf(const std::string& name) {
  switch (VariantOf(name)) {
    case Variant::kChart: return "positions 7-15, volumePeriod to openingOnly";
    case Variant::kScanner:
      return "positions 7-14, volumePeriod to riskAmount (openingOnly fixed on)";
    case Variant::kRisk: return "riskAmount=1000 at position 7 only";
  }
  return "";
}

}  // namespace

void CommandFunctions(const FunctionsOptions& options, std::ostream& out) {
  PluginSession session(options.library);
  const PluginDescriptor& d = session.descriptor();
  out << d.name << " by " << d.vendor << ", version " << d.version << ", plug-in kind "
      << d.pluginKind << ", for hosts from version " << d.minHostVersion << "\n"
      << "library: " << session.path() << "\n\n";

  out << "Every function takes the seven bar arrays open, high, low, close, volume,\n"
         "timeOfDay and dayKey at positions 0-6, then these optional Number arguments\n"
         "(--arg NAME=VALUE):\n\n";
  TextTable arguments;
  arguments.AddColumn("position", TextTable::kRight, 0);
  arguments.AddColumn("name", TextTable::kLeft);
  arguments.AddColumn("default", TextTable::kRight);
  arguments.AddColumn("meaning", TextTable::kLeft);
  for (const OptionalArgument& a : kOptionalArguments) {
    arguments.AddRow(
        {std::to_string(a.position), a.name, FormatShortest(a.defaultValue), a.meaning});
  }
  out << arguments.Render() << "\n";

  out << session.table().size() << " functions in the library's table:\n\n";
  TextTable functions;
  functions.AddColumn("#", TextTable::kRight, 0);
  functions.AddColumn("function", TextTable::kLeft);
  functions.AddColumn("variant", TextTable::kLeft);
  functions.AddColumn("arrays", TextTable::kRight);
  functions.AddColumn("numbers", TextTable::kRight);
  functions.AddColumn("optional arguments", TextTable::kLeft);
  int n = 0;
  for (const FunctionEntry& row : session.table()) {
    // A std::string must not be built from a null pointer, so a row without a name gets a
    // placeholder and still takes its number in the list.
    const std::string name = row.name != nullptr ? row.name : "(unnamed)";
    functions.AddRow({std::to_string(++n), name, VariantName(VariantOf(name)),
                      std::to_string(row.arrayArgCount), std::to_string(row.numberArgCount),
                      OptionalArgumentsOf(name)});
  }
  out << functions.Render()
      << "\n\"numbers\" is the count of Number arguments the row declares to the host.\n";
}

}  // namespace orvik::cli
