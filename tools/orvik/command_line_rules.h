// The rules every command of the command line follows, whatever it does:
// the exit statuses, help and examples, --version, the nearest name for a
// mistyped command, and plain messages for bad values. OrvikMain adds the
// commands to one CLI::App, then ApplyConventions and ParseAndRun.
#ifndef ORVIK_TOOLS_ORVIK_COMMAND_LINE_RULES_H_
#define ORVIK_TOOLS_ORVIK_COMMAND_LINE_RULES_H_

#include <stdint.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orvik::cli {

// A check for a whole number from low to high, with a plain message
// ("0 is out of range; it takes 1 or more").
CLI::Validator WholeNumber(int64_t low, int64_t high);
// A check for table, csv or jsonl; without withTable, csv or jsonl.
CLI::Validator FormatName(bool withTable = true);
// A check for a price step as ParsePriceTick reads it (0.05, 1).
CLI::Validator PriceTickText();

// The day a date option (--date, --from, --to) names, as YYYYMMDD; empty
// text gives 0. A date ParseDate refuses throws UsageError
// "NAME \"TEXT\" WHY".
int32_t DateOption(const char* name, const std::string& text);

// Adds the examples (by command name) and the exit statuses to the end of
// each command's help, and of the runner's.
void ApplyConventions(CLI::App& app);

// Reads args (argv without the program name): a bare call gives the usage
// on err and 2; help, --help, help COMMAND and --version [--library PATH]
// answer on out with 0; an unknown command or a line that does not parse
// gives the message (with the nearest name) on err and 2. Otherwise runs
// dispatch: a UsageError it throws gives 2, any other error 1, each with
// "orvik: MESSAGE" on err; else 0.
int ParseAndRun(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err, const std::function<void()>& dispatch);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_COMMAND_LINE_RULES_H_
