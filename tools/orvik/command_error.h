// The one error the commands throw: a message for the user, printed after
// "orvik: " by the command line, which then exits with status 1.
#ifndef ORVIK_TOOLS_ORVIK_COMMAND_ERROR_H_
#define ORVIK_TOOLS_ORVIK_COMMAND_ERROR_H_

#include <stdexcept>
#include <string>

namespace orvik::cli {

class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_COMMAND_ERROR_H_
