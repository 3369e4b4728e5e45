// The few things about the terminal and the standard streams that differ
// between Linux and Windows.
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_TERMINAL_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_TERMINAL_H_

#include <string>
#include <vector>

namespace orvik::cli {

// Whether standard error is a terminal (the scan's progress line).
bool StandardErrorIsTerminal();

// Puts standard output (and input) into binary mode on Windows, so that
// "\n" stays one byte and the output is the same on both builds. Does nothing elsewhere.
void UseBinaryStandardOutput();

// The command line's arguments in UTF-8. On Windows they come from the
// wide-character command line, so that paths outside the ANSI code page
// arrive whole; elsewhere they are argv as given.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_TERMINAL_H_
