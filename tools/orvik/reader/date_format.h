// Dates read by a --date-format pattern, for the shapes the built-in ones
// do not cover.
#ifndef ORVIK_TOOLS_ORVIK_READER_DATE_FORMAT_H_
#define ORVIK_TOOLS_ORVIK_READER_DATE_FORMAT_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace orvik::cli {

// A --date-format pattern, strptime-style: %Y (four digits), %y (two:
// 69 to 99 are 19xx, the rest 20xx), %m and %d (one or two digits), %b
// (Jan to Dec in any case), %% a percent sign; a space matches any run of
// blanks; other characters stand for themselves.
struct DateFormat {
  std::string pattern;  // empty: the built-in shapes
};

// Checks a --date-format pattern: it needs a year, a month and a day and
// names nothing else. Returns false with the reason in *why.
bool CheckDateFormat(std::string_view pattern, std::string* why);

// Reads the whole of text by pattern (which CheckDateFormat accepted). On
// failure returns false with *why, a phrase that follows the quoted field.
bool ReadDateByFormat(std::string_view text, std::string_view pattern, int32_t* yyyymmdd,
                      const char** why);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_DATE_FORMAT_H_
