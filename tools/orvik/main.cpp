// orvik: the command-line runner of the plug-in.
#include <iostream>

#include "tools/orvik/cli.h"
#include "tools/orvik/terminal.h"

int main(int argc, char** argv) {
  orvik::cli::UseBinaryStandardOutput();
  std::ios::sync_with_stdio(false);
  return orvik::cli::OrvikMain(argc, argv, std::cout, std::cerr,
                               orvik::cli::StandardErrorIsTerminal());
}
