/*
 * Turns optional argument values into the engine's parameter struct. Each value is looked up by
 * its catalog name, replaced by the catalog default when absent, and cut to an integer where the
 * field is one.
 */
#include "tools/orvik/explain_parameters.h"

#include <cassert>
#include <string>

#include "engine/bar_math.h"

namespace orvik::cli {
namespace {

float GivenOrDefault(const ArgumentValues& arguments, const char* name) {
  for (size_t k = 0; k < kOptionalArguments.size(); ++k) {
    if (std::string(kOptionalArguments[k].name) == name) {
      return arguments.given[k].value_or(kOptionalArguments[k].defaultValue);
    }
  }
  // Reached only for a name the catalog lacks; with NDEBUG the assert vanishes and 0 is returned.
  assert(false && "not an optional argument");
  return 0.0f;
}

// 3.9 gives 3, while 0.5, -5, NaN and 3e9 all give 1, the last two because INT32_MIN is not above
// 1.
int32_t AtLeastOne(float v) {
  const int32_t cut = TruncateToInt32(v);  // NaN and out of range: INT32_MIN
  return cut > 1 ? cut : 1;
}

}  // namespace

EngineParameters ExplainParameters(const ArgumentValues& arguments, bool scanner) {
  EngineParameters p;
  p.volumePeriod = AtLeastOne(GivenOrDefault(arguments, "volumePeriod"));
  p.yellowFactor = GivenOrDefault(arguments, "yellowFactor");
  p.blueFactor = GivenOrDefault(arguments, "blueFactor");
  p.blueStartTime = TruncateToInt32(GivenOrDefault(arguments, "blueStartTime"));
  p.blueEndTime = TruncateToInt32(GivenOrDefault(arguments, "blueEndTime"));
  p.peakWindow = AtLeastOne(GivenOrDefault(arguments, "peakWindow"));
  p.orangeFactor = GivenOrDefault(arguments, "orangeFactor");
  p.openingOnly = GivenOrDefault(arguments, "openingOnly") != 0.0f ? 1 : 0;  // NaN != 0
  p.anchorBaseline = 0;
  // Comes last so that it overrides an openingOnly given as 0.
  if (scanner) {
    p.openingOnly = 1;
    p.anchorBaseline = 1;
  }
  return p;
}

}  // namespace orvik::cli
