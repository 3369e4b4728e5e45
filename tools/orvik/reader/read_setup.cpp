/*
 * Turns read options into a ReadSetup, and settles a file's delimiter and slash date order from
 * its own lines. MakeReadSetup stops at the first bad option and may have filled part of the setup
 * by then, so the setup counts only after true. SurveySlashOrder splits lines with the delimiter
 * that PickDelimiter finds.
 */
#include "tools/orvik/reader/read_setup.h"

#include <vector>

#include "tools/orvik/reader/csv_text.h"

namespace orvik::cli {

bool MakeReadSetup(const ReadOptions& o, ReadSetup* s, std::string* why) {
  if (!ClockZone::Make(o.tz, &s->zone, why)) return false;
  if (!o.dateFormat.empty()) {
    if (!CheckDateFormat(o.dateFormat, why)) return false;
    s->format.pattern = o.dateFormat;
  }
  // An empty option leaves the setup's default in place. Digits and signs are refused because they
  // are part of the numbers themselves.
  auto oneChar = [why](const std::string& v, const char* option, char* c) {
    if (v.empty()) return true;
    if (v.size() != 1 || (v[0] >= '0' && v[0] <= '9') || v[0] == '-' || v[0] == '+') {
      *why = std::string(option) + " \"" + v + "\" must be one character that is not a digit";
      return false;
    }
    *c = v[0];
    return true;
  };
  if (!oneChar(o.thousands, "--thousands", &s->thousands) ||
      !oneChar(o.decimal, "--decimal", &s->decimal)) {
    return false;
  }
  // The default decimal counts too: --thousands "." without --decimal is refused here.
  if (s->thousands != 0 && s->thousands == s->decimal) {
    *why = "--thousands and --decimal name the same character";
    return false;
  }
  return true;
}

char PickDelimiter(std::string_view firstLine, char decimal) {
  if (decimal == ',') {
    // A decimal comma is never the delimiter.
    std::string without(firstLine);
    // "1,5;2,5" becomes "1 5;2 5", so its commas cannot outnumber the semicolon.
    for (char& c : without) c = c == ',' ? ' ' : c;
    return DetectDelimiter(without);
  }
  return DetectDelimiter(firstLine);
}

SlashOrder SurveySlashOrder(const LineSource& source, const ReadOptions& options, char decimal,
                            int32_t column) {
  SlashOrder order = SlashOrder::kUndecided;
  bool header = options.header.empty();
  char delimiter = 0;
  std::vector<std::string_view> fields;
  std::string why;
  source.ForEach(
      [&](std::string_view line, int64_t, bool) {
        if (delimiter == 0) delimiter = PickDelimiter(line, decimal);
        if (header) {
          header = false;
          return true;
        }
        const char* splitWhy = nullptr;
        int32_t c = 0;
        // A row that does not split or is too short is passed over, as it says nothing about the
        // order.
        if (!SplitFields(line, delimiter, &fields, &splitWhy, &c) ||
            fields.size() <= static_cast<size_t>(column)) {
          return true;
        }
        std::string_view f = fields[static_cast<size_t>(column)];
        const size_t gap = f.find_first_of(" T");
        order = SlashOrderOf(gap == std::string_view::npos ? f : f.substr(0, gap));
        // False ends the pass at the first date that decides the order.
        return order == SlashOrder::kUndecided;
      },
      &why);
  return order;
}

}  // namespace orvik::cli
