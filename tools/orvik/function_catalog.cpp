#include "tools/orvik/function_catalog.h"

#include "tools/orvik/command_error.h"
#include "tools/orvik/number_format.h"

namespace orvik::cli {

const std::array<OptionalArgument, kOptionalArgumentCount> kOptionalArguments = {{
    {"volumePeriod", 7, 50.0f, "bars in the rolling mean volume"},
    {"yellowFactor", 8, 8.0f, "yellow tier: volume above this many baselines"},
    {"blueFactor", 9, 5.0f, "blue tier: volume above this many baselines"},
    {"blueStartTime", 10, 91500.0f, "blue tier window start, HHMMSS inclusive"},
    {"blueEndTime", 11, 150000.0f, "blue tier window end, HHMMSS exclusive"},
    {"peakWindow", 12, 3.0f, "bars in the rolling volume peak"},
    {"orangeFactor", 13, 4.0f, "orange tier: volume above this many baselines"},
    {"riskAmount", 14, 1000.0f, "money at risk per position"},
    {"openingOnly", 15, 0.0f, "non-zero: signals only 09:15:00-09:19:59"},
}};

namespace {

constexpr size_t kRiskAmountIndex = 7;
constexpr size_t kOpeningOnlyIndex = 8;

std::string ValidNames() {
  std::string names;
  for (const OptionalArgument& a : kOptionalArguments) {
    if (!names.empty()) names += ", ";
    names += a.name;
  }
  return names;
}

}  // namespace

Variant VariantOf(std::string_view functionName) {
  if (functionName == "GetQuantityArrayRisk") return Variant::kRisk;
  if (functionName.find("Scan") != std::string_view::npos) return Variant::kScanner;
  return Variant::kChart;
}

const char* VariantName(Variant v) {
  switch (v) {
    case Variant::kChart: return "chart";
    case Variant::kScanner: return "scanner";
    case Variant::kRisk: return "risk";
  }
  return "";
}

void ParseArgumentAssignment(std::string_view assignment, ArgumentValues* values) {
  const size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    throw CommandError("--arg takes NAME=VALUE, not \"" + std::string(assignment) + "\"");
  }
  const std::string_view name = assignment.substr(0, eq);
  const std::string_view text = assignment.substr(eq + 1);
  for (size_t k = 0; k < kOptionalArguments.size(); ++k) {
    if (name != kOptionalArguments[k].name) continue;
    float v = 0.0f;
    if (!ParseFloat(text, &v)) {
      throw CommandError("--arg " + std::string(name) + ": \"" + std::string(text) +
                         "\" is not a number");
    }
    values->given[k] = v;
    return;
  }
  throw CommandError("unknown argument \"" + std::string(name) +
                     "\"; the arguments are " + ValidNames());
}

std::vector<float> NumbersFor(std::string_view functionName, const ArgumentValues& values) {
  std::vector<float> numbers;
  if (VariantOf(functionName) == Variant::kRisk) {
    if (values.given[kRiskAmountIndex]) numbers.push_back(*values.given[kRiskAmountIndex]);
    return numbers;
  }
  size_t count = 0;
  for (size_t k = 0; k < kOptionalArguments.size(); ++k) {
    if (values.given[k]) count = k + 1;
  }
  for (size_t k = 0; k < count; ++k) {
    numbers.push_back(values.given[k].value_or(kOptionalArguments[k].defaultValue));
  }
  return numbers;
}

std::string DescribeArguments(std::string_view functionName) {
  const Variant v = VariantOf(functionName);
  std::string words;
  for (size_t k = 0; k < kOptionalArguments.size(); ++k) {
    if (v == Variant::kRisk && k != kRiskAmountIndex) continue;
    if (v == Variant::kScanner && k == kOpeningOnlyIndex) continue;
    if (!words.empty()) words += ' ';
    words += kOptionalArguments[k].name;
    words += '=';
    AppendShortest(words, kOptionalArguments[k].defaultValue);
  }
  return words;
}

}  // namespace orvik::cli
