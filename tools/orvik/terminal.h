// The few things about the terminal and the standard streams that differ
// between Linux and Windows.
#ifndef ORVIK_TOOLS_ORVIK_TERMINAL_H_
#define ORVIK_TOOLS_ORVIK_TERMINAL_H_

namespace orvik::cli {

// Whether standard error is a terminal (the scan's progress line).
bool StandardErrorIsTerminal();

// Puts standard output into binary mode on Windows, so that "\n" stays one
// byte and the output is the same on both builds. Does nothing elsewhere.
void UseBinaryStandardOutput();

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_TERMINAL_H_
