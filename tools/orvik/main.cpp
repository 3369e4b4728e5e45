// orvik: the command-line runner of the plug-in.
#include <iostream>
#include <string>
#include <vector>

#include "tools/orvik/cli.h"
#include "tools/orvik/output/terminal.h"

int main(int argc, char** argv) {
  orvik::cli::UseBinaryStandardOutput();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args = orvik::cli::Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  return orvik::cli::OrvikMain(static_cast<int>(pointers.size()), pointers.data(), std::cout,
                               std::cerr, orvik::cli::StandardErrorIsTerminal());
}
