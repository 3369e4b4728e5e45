// The 26 formula functions as the tests know them: name, variant, output
// mode and the numeric argument count of their table row, in table order.
// Written out here, not read from the library, so that the table the library
// reports can be checked against it.
#ifndef ORVIK_TESTS_SUPPORT_FUNCTION_LIST_H_
#define ORVIK_TESTS_SUPPORT_FUNCTION_LIST_H_

#include <stdint.h>

#include <string>

namespace orvik::test {

enum class Variant { kChart, kScanner, kRisk };

struct FunctionSpec {
  const char* name;
  Variant variant;
  int32_t mode;            // the output mode the function runs
  uint8_t numberArgCount;  // as its table row declares it
};

constexpr int kFunctionCount = 26;
extern const FunctionSpec kFunctions[kFunctionCount];

// The entry of that name, or null.
const FunctionSpec* FindFunctionSpec(const std::string& name);

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_FUNCTION_LIST_H_
