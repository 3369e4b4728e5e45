// The errors the commands throw: a message for the user, printed after
// "orvik: " by the command line. CommandError is about the data or the
// machine (exit status 1); UsageError about the command line itself, a
// value or a name it gives (exit status 2).
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_ERRORS_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_ERRORS_H_

#include <stdexcept>
#include <string>

namespace orvik::cli {

constexpr int kExitData = 1;
constexpr int kExitUsage = 2;

class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

class UsageError : public CommandError {
 public:
  explicit UsageError(const std::string& message) : CommandError(message) {}
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_ERRORS_H_
