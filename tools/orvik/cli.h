// The command line of the runner: reads the arguments, runs the command
// and returns the exit status. main() only calls this; tests call it with
// their own argument lists and streams.
#ifndef ORVIK_TOOLS_ORVIK_CLI_H_
#define ORVIK_TOOLS_ORVIK_CLI_H_

#include <ostream>

namespace orvik::cli {

// Returns 0 on success, 1 when the command failed (its message on err,
// after "orvik: "), 2 for a command line that does not parse (help and
// error on err), and 0 after --help (help on out). errIsTerminal allows the
// scan's progress line on err.
int OrvikMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              bool errIsTerminal = false);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CLI_H_
