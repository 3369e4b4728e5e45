// The command line of the runner: reads the arguments, runs the command
// and returns the exit status. main() only calls this; tests call it with
// their own argument lists and streams.
#ifndef ORVIK_TOOLS_ORVIK_CLI_H_
#define ORVIK_TOOLS_ORVIK_CLI_H_

#include <ostream>

namespace orvik::cli {

// Returns 0 on success (and after help or --version, on out); 1 when the
// data, a file or the library could not be used (a scan: any file failed);
// 2 when the command line is wrong: none, an unknown command, option,
// function or argument, or a bad value. Every message goes to err after
// "orvik: ". errIsTerminal allows the scan's progress line on err.
int OrvikMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              bool errIsTerminal = false);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CLI_H_
