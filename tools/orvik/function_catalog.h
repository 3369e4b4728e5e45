// What the runner knows about the formula functions beyond the table the
// library reports: the optional Number arguments they read after the seven
// bar arrays, by name, position and default, and which of the three
// variants each function belongs to.
#ifndef ORVIK_TOOLS_ORVIK_FUNCTION_CATALOG_H_
#define ORVIK_TOOLS_ORVIK_FUNCTION_CATALOG_H_

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::cli {

// How an argument's value is written and what the library makes of it:
// kCount is cut toward zero and raised to at least 1, kTime is HHMMSS (also
// given as HH:MM or HH:MM:SS) cut toward zero, kMoney is 0 when not above
// 0, kFlag is on when not 0 (also given as yes/no, on/off, true/false),
// kFactor is taken as given.
enum class ArgumentKind { kCount, kFactor, kTime, kMoney, kFlag };

// One optional argument of the chart and scanner variants.
struct OptionalArgument {
  const char* name;    // as given to --arg
  int32_t position;    // argument position, 7 to 15
  float defaultValue;  // what the function takes when the argument is absent
  const char* meaning;
  ArgumentKind kind;
};

constexpr size_t kOptionalArgumentCount = 9;
extern const std::array<OptionalArgument, kOptionalArgumentCount> kOptionalArguments;

// The function names, and so the variant: "Scan" or "Scanner" marks the
// scanner variant (which fixes openingOnly on), GetQuantityArrayRisk alone
// is the risk variant (riskAmount at position 7, nothing else), every
// other function the chart variant.
enum class Variant { kChart, kScanner, kRisk };
Variant VariantOf(std::string_view functionName);
const char* VariantName(Variant v);

// Values given with --arg, by the index in kOptionalArguments.
struct ArgumentValues {
  std::array<std::optional<float>, kOptionalArgumentCount> given;
};

// Reads "name=value" into *values. Unknown names are refused with the
// nearest name and the list of valid ones; values take the forms ParseFloat
// reads (nan and inf too, since the functions accept them), times also
// HH:MM and HH:MM:SS, flags also yes/no/on/off/true/false in any case.
// Throws UsageError.
void ParseArgumentAssignment(std::string_view assignment, ArgumentValues* values);

// The Number arguments to pass after the seven arrays, from position 7 on.
// Chart and scanner functions get positions 7 up to the last one given,
// with the defaults filling the positions before it (a scanner function
// receives openingOnly too and ignores it, as under a host). The risk
// function gets riskAmount at position 7 when it is given. Nothing given:
// no numbers, so every function runs on its defaults.
std::vector<float> NumbersFor(std::string_view functionName, const ArgumentValues& values);

// The optional arguments a function reads, as "name=default" words.
std::string DescribeArguments(std::string_view functionName);

// Whether the value of the function depends on the argument of index k of
// kOptionalArguments: the tiers and signals read the volume arguments (and
// the chart's openingOnly), the quantities riskAmount, the price levels,
// the previous day's range and the dot base none.
bool FunctionReads(std::string_view functionName, size_t k);

// One line each for a given argument that the library takes otherwise than
// written ("--arg volumePeriod=-5: the functions take at least 1, so 1")
// and for one that none of the functions named reads.
std::vector<std::string> ArgumentNotes(const ArgumentValues& values,
                                       const std::vector<std::string>& functionNames);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_FUNCTION_CATALOG_H_
