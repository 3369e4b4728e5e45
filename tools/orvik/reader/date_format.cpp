/*
 * Checks a date pattern and reads dates by it. CheckDateFormat guarantees that the pattern names a
 * year, a month and a day and holds no other directive, which ReadDateByFormat counts on. The
 * reader steps through the pattern while a cursor moves through the text, and one test after the
 * loop refuses leftover text and parts that were never read. CheckedDate then has the last word on
 * the numbers.
 */
#include "tools/orvik/reader/date_format.h"

#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char* const kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                 "jul", "aug", "sep", "oct", "nov", "dec"};

}  // namespace

bool CheckDateFormat(std::string_view pattern, std::string* why) {
  bool year = false, month = false, day = false;
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] != '%') continue;
    // A percent sign at the end of the pattern yields 0, which reaches the default case and is
    // refused.
    const char directive = k + 1 < pattern.size() ? pattern[++k] : 0;
    switch (directive) {
      case 'Y':
      case 'y': year = true; break;
      case 'm':
      case 'b': month = true; break;
      case 'd': day = true; break;
      case '%': break;
      default:
        *why = "--date-format \"" + std::string(pattern) +
               "\": the runner reads %Y, %y, %m, %d, %b and %% in a date format";
        return false;
    }
  }
  if (!year || !month || !day) {
    *why = "--date-format \"" + std::string(pattern) + "\" needs a year, a month and a day";
    return false;
  }
  return true;
}

bool ReadDateByFormat(std::string_view text, std::string_view pattern, int32_t* yyyymmdd,
                      const char** why) {
  int32_t y = -1, m = -1, d = -1;
  size_t at = 0;
  for (size_t k = 0; k < pattern.size(); ++k) {
    const char p = pattern[k];
    // The run of blanks may be empty, so "%d %b %Y" also reads "02Jan2024".
    if (p == ' ') {
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      continue;
    }
    if (p != '%' || k + 1 >= pattern.size()) {
      if (at >= text.size() || text[at] != p) break;
      ++at;
      continue;
    }
    const char directive = pattern[++k];
    size_t before = at;
    bool ok = true;
    switch (directive) {
      // ReadDigits is given four as its limit, and the width is then checked, so a shorter year
      // such as "24" is refused.
      case 'Y': ok = ReadDigits(text, &at, 4, &y) && at - before == 4; break;
      case 'y':
        ok = ReadDigits(text, &at, 2, &y) && at - before == 2;
        y += y >= 69 ? 1900 : 2000;
        break;
      case 'm': ok = ReadDigits(text, &at, 2, &m); break;
      case 'd': ok = ReadDigits(text, &at, 2, &d); break;
      case 'b': {
        ok = false;
        // The subtraction is unsigned and relies on at being no greater than text.size().
        if (text.size() - at >= 3) {
          for (int32_t i = 0; i < 12 && !ok; ++i) {
            ok = Lower(text[at]) == kMonths[i][0] && Lower(text[at + 1]) == kMonths[i][1] &&
                 Lower(text[at + 2]) == kMonths[i][2];
            // The table starts at January with index 0, so "Mar" is found at 2 and gives month 3.
            if (ok) m = i + 1;
          }
          at += 3;
        }
        break;
      }
      case '%': ok = at < text.size() && text[at++] == '%'; break;
      default: ok = false;
    }
    if (!ok) {
      // A position past the end can never equal text.size(), so the test below fails whatever y, m
      // and d hold. The sign of y alone would not do: for %y the century is added even after a
      // failed read, which turns an untouched -1 into 1999.
      at = text.size() + 1;
      break;
    }
  }
  if (at != text.size() || y < 0 || m < 0 || d < 0) {
    *why = "is not a date of the form --date-format gives";
    return false;
  }
  // The directives check only the digits, so a month of 13 gets this far and is left to
  // CheckedDate.
  return CheckedDate(y, m, d, yyyymmdd, why);
}

}  // namespace orvik::cli
