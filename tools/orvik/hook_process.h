// Runs the command of `scan --watch --on-hit` for each hit: the program
// and its arguments as given, never through a shell, with the hit's fields
// added to the environment. Natively posix_spawnp; on Windows
// CreateProcessW with each argument quoted so that the program's own
// command-line parser gives it back unchanged.
#ifndef ORVIK_TOOLS_ORVIK_HOOK_PROCESS_H_
#define ORVIK_TOOLS_ORVIK_HOOK_PROCESS_H_

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orvik::cli {

class HookRunner {
 public:
  // argv[0] is the program, found on PATH when it holds no slash; REQUIRES
  // a non-empty argv.
  explicit HookRunner(std::vector<std::string> argv);
  ~HookRunner();  // waits for the commands still running
  HookRunner(const HookRunner&) = delete;
  HookRunner& operator=(const HookRunner&) = delete;

  // Starts the command with the variables (NAME, value) set in its
  // environment, over any of the same name; does not wait for it. A
  // command that cannot start gives a note on err.
  void Start(const std::vector<std::pair<std::string, std::string>>& variables, std::ostream& err);
  // Notes on err each command that has ended with a status other than 0;
  // with wait, first waits for every command still running.
  void Collect(bool wait, std::ostream& err);

  // The command line CreateProcessW is given for argv: each argument in
  // quotes when it is empty or holds a space, tab or quote, a quote as \",
  // and backslashes doubled only before a quote or the closing quote.
  static std::string WindowsCommandLine(const std::vector<std::string>& argv);

 private:
  std::vector<std::string> argv_;
  std::vector<intptr_t> running_;  // process ids, or handles on Windows
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_HOOK_PROCESS_H_
