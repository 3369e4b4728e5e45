// orvik: the command-line runner of the plug-in.
#include <iostream>
#include <string>
#include <vector>

#include "tools/orvik/cli.h"
#include "tools/orvik/output/checked_writer.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/terminal.h"

int main(int argc, char** argv) {
  orvik::cli::UseBinaryStandardOutput();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args = orvik::cli::Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  // Standard output through a checked writer: a refused write is reported
  // with the system's reason, never dropped.
  orvik::cli::CheckedStreamBuffer buffer(orvik::cli::StandardOutputHandle());
  std::ostream out(&buffer);
  const int status = orvik::cli::OrvikMain(static_cast<int>(pointers.size()), pointers.data(), out,
                                           std::cerr, orvik::cli::StandardErrorIsTerminal());
  if (status == 0 && !out.flush()) {
    std::cerr << "orvik: cannot write standard output: "
              << orvik::cli::ErrorReason(buffer.writer().error()) << "\n";
    return orvik::cli::kExitData;
  }
  return status;
}
