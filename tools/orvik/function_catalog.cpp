/*
 * Holds the table of optional arguments and the rules that tie it to the functions.
 * ParseArgumentAssignment parses an --arg text into the slot of ArgumentValues that has the index
 * of its table row, and NumbersFor turns the slots into the positional numbers for one function.
 * DescribeArguments, FunctionReads and ArgumentNotes tell the user what a function makes of them.
 * Which arguments apply follows from the function's name alone, mostly through VariantOf.
 */
#include "tools/orvik/function_catalog.h"

#include <cmath>

#include "tools/orvik/output/errors.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/suggest.h"

namespace orvik::cli {

// Row k holds position 7 + k. NumbersFor passes values in row order, so reordering rows would hand
// them to the wrong parameters.
const std::array<OptionalArgument, kOptionalArgumentCount> kOptionalArguments = {{
    {"volumePeriod", 7, 50.0f, "bars in the rolling mean volume", ArgumentKind::kCount},
    {"yellowFactor", 8, 8.0f, "yellow tier: volume above this many baselines",
     ArgumentKind::kFactor},
    {"blueFactor", 9, 5.0f, "blue tier: volume above this many baselines", ArgumentKind::kFactor},
    {"blueStartTime", 10, 91500.0f, "blue tier window start, HHMMSS or HH:MM inclusive",
     ArgumentKind::kTime},
    {"blueEndTime", 11, 150000.0f, "blue tier window end, HHMMSS or HH:MM exclusive",
     ArgumentKind::kTime},
    {"peakWindow", 12, 3.0f, "bars in the rolling volume peak", ArgumentKind::kCount},
    {"orangeFactor", 13, 4.0f, "orange tier: volume above this many baselines",
     ArgumentKind::kFactor},
    {"riskAmount", 14, 1000.0f, "money at risk per position", ArgumentKind::kMoney},
    {"openingOnly", 15, 0.0f, "1/yes/on: signals only 09:15:00-09:19:59", ArgumentKind::kFlag},
}};

namespace {

// Row numbers in kOptionalArguments, to be changed together with the table.
constexpr size_t kRiskAmountIndex = 7;
constexpr size_t kOpeningOnlyIndex = 8;

// Reads a value of the argument's kind; false with *why on failure.
bool ParseValue(const OptionalArgument& a, std::string_view text, float* v, std::string* why) {
  // Text with a colon goes through ParseTime, so 09:15 is stored as 91500; text without one is
  // read as a number below. HHMMSS values stay under 2^24, so a float holds them exactly.
  if (a.kind == ArgumentKind::kTime && text.find(':') != std::string_view::npos) {
    int32_t hhmmss = 0;
    const char* timeWhy = nullptr;
    if (!ParseTime(text, &hhmmss, &timeWhy)) {
      *why = "is not a time (HH:MM, HH:MM:SS or HHMMSS)";
      return false;
    }
    *v = static_cast<float>(hhmmss);
    return true;
  }
  // The words are tried first; other text falls through to ParseFloat, so 1, 0 and 2.5 are
  // accepted too.
  if (a.kind == ArgumentKind::kFlag) {
    for (const char* on : {"yes", "on", "true"}) {
      if (EqualsIgnoringCase(text, on)) return *v = 1.0f, true;
    }
    for (const char* off : {"no", "off", "false"}) {
      if (EqualsIgnoringCase(text, off)) return *v = 0.0f, true;
    }
  }
  if (ParseFloat(text, v)) return true;
  *why = a.kind == ArgumentKind::kFlag   ? "is not yes, no, on, off, true, false or a number"
         : a.kind == ArgumentKind::kTime ? "is not a time (HH:MM, HH:MM:SS or HHMMSS)"
                                         : "is not a number";
  return false;
}

// The last two patterns accept one character of any kind at index 4: GetR1Array matches, while
// GetR10Array is eleven characters long and does not.
bool IsPriceLevel(std::string_view f) {
  return f == "GetStopLossArray" || f == "GetMidArray" || f == "GetPreviousDayHigh" ||
         f == "GetPreviousDayLow" || f == "GetVolumeDotBase" ||
         (f.size() == 10 && f.substr(0, 4) == "GetR" && f.substr(5) == "Array") ||
         (f.size() == 10 && f.substr(0, 4) == "GetS" && f.substr(5) == "Array");
}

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
  // "Scan" is also found inside "Scanner", so one case-sensitive search covers both, wherever it
  // stands in the name.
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
  // Splits at the first '=', so a later one stays part of the value.
  const size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    throw UsageError("--arg takes NAME=VALUE, not \"" + std::string(assignment) + "\"");
  }
  const std::string_view name = assignment.substr(0, eq);
  const std::string_view text = assignment.substr(eq + 1);
  std::vector<std::string> names;
  for (size_t k = 0; k < kOptionalArguments.size(); ++k) {
    names.push_back(kOptionalArguments[k].name);
    if (name != kOptionalArguments[k].name) continue;
    float v = 0.0f;
    std::string why;
    if (!ParseValue(kOptionalArguments[k], text, &v, &why)) {
      throw UsageError("--arg " + std::string(name) + ": \"" + std::string(text) + "\" " + why);
    }
    // Stored only after parsing succeeded, so a refused value leaves *values unchanged; a name
    // given twice keeps the last value.
    values->given[k] = v;
    return;
  }
  throw UsageError("unknown argument \"" + std::string(name) + "\"" + DidYouMean(name, names) +
                   (DidYouMean(name, names).empty() ? "; " : " ") + "the arguments are " +
                   ValidNames());
}

std::vector<float> NumbersFor(std::string_view functionName, const ArgumentValues& values) {
  std::vector<float> numbers;
  if (VariantOf(functionName) == Variant::kRisk) {
    if (values.given[kRiskAmountIndex]) numbers.push_back(*values.given[kRiskAmountIndex]);
    return numbers;
  }
  // One past the highest row given. The numbers are positional, so gaps must be filled: with only
  // blueFactor=6 (row 2) the count is 3 and the result is 50, 8, 6.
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
    // Left out because it changes nothing for a scanner function, although NumbersFor may still
    // pass it.
    if (v == Variant::kScanner && k == kOpeningOnlyIndex) continue;
    if (!words.empty()) words += ' ';
    words += kOptionalArguments[k].name;
    words += '=';
    AppendShortest(words, kOptionalArguments[k].defaultValue);
  }
  return words;
}

// The checks run from special to general. GetQuantityArray is a chart function by its name but
// reads riskAmount alone, so it must be caught before the line that denies riskAmount to the rest.
// At the last line k is a volume argument or openingOnly, and only openingOnly is denied to
// scanner functions.
bool FunctionReads(std::string_view f, size_t k) {
  const Variant v = VariantOf(f);
  if (v == Variant::kRisk || f == "GetQuantityArray") return k == kRiskAmountIndex;
  if (IsPriceLevel(f)) return false;
  if (k == kRiskAmountIndex) return false;
  return v == Variant::kChart || k != kOpeningOnlyIndex;
}

std::vector<std::string> ArgumentNotes(const ArgumentValues& values,
                                       const std::vector<std::string>& functionNames) {
  std::vector<std::string> notes;
  for (size_t k = 0; k < kOptionalArguments.size(); ++k) {
    if (!values.given[k]) continue;
    const OptionalArgument& a = kOptionalArguments[k];
    const float v = *values.given[k];
    const std::string given = std::string("--arg ") + a.name + "=" + FormatShortest(v);
    const bool whole = std::isfinite(v) && std::trunc(v) == v;
    // Written as a negated range so that NaN, which fails both comparisons, lands here too. The
    // upper bound is 2^31, the first value past int32_t, so 3e9 is reported as 1 just like -5 and
    // 0.5.
    if (a.kind == ArgumentKind::kCount && !(v >= 1.0f && v < 2147483648.0f)) {
      notes.push_back(given + ": the functions take at least 1, so 1");
    } else if (a.kind == ArgumentKind::kTime && !(std::fabs(v) < 2147483648.0f)) {
      notes.push_back(given + ": out of range, so the functions take -2147483648");
    } else if ((a.kind == ArgumentKind::kCount || a.kind == ArgumentKind::kTime) && !whole) {
      // The range checks above have taken NaN and infinities, so the value is finite here: 7.5 is
      // reported as 7.
      notes.push_back(given + ": the functions cut it to a whole number, " +
                      FormatShortest(std::trunc(v)));
    } else if (a.kind == ArgumentKind::kMoney && !(v > 0.0f)) {
      notes.push_back(given + ": not above 0, so the functions take 0 (every quantity is 0)");
    }
    bool read = false, scanner = false;
    for (const std::string& f : functionNames) {
      // One function that reads the argument is enough to suppress the notes below.
      read |= FunctionReads(f, k);
      scanner |= VariantOf(f) == Variant::kScanner;
    }
    // With a scanner function in the run, the reason it ignores the value is more useful than the
    // general note.
    if (!read && k == kOpeningOnlyIndex && scanner) {
      notes.push_back(given + ": the scanner functions always run with openingOnly on");
    } else if (!read) {
      std::string list;
      for (const std::string& f : functionNames) list += (list.empty() ? "" : ", ") + f;
      notes.push_back(given + ": no function run reads it (" + list + ")");
    }
  }
  return notes;
}

}  // namespace orvik::cli
