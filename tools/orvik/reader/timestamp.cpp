/*
 * Turns the text of date, time and stamp fields into YYYYMMDD and HHMMSS integers or epoch
 * seconds. ReadStamp tries the all-digit forms first, then splits the field at a blank or 'T' and
 * hands the halves to ReadDate and ReadClockTime. Unless a format is given, those two ask
 * ParseDate or ParseTime first and work through the looser shapes only when that declines.
 * ReadClockTime passes whatever follows the time to ReadOffset. Outputs may be partly written when
 * a read fails, so the return value must be looked at first.
 */
#include "tools/orvik/reader/timestamp.h"

#include "tools/orvik/reader/date_format.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char kNotADate[] =
    "is not a date of a form the runner reads (YYYY-MM-DD, YYYYMMDD, YYYY/MM/DD, "
    "DD-MM-YYYY, DD.MM.YYYY, D/M/YYYY or M/D/YYYY; --date-format FORMAT reads others)";

// Three numbers split by one separator: Y sep M sep D or A sep B sep YYYY.
struct DateParts {
  int32_t a = 0, b = 0, c = 0;
  char separator = 0;
  bool yearFirst = false;
};

// Tests the shape only: 99/99/2024 splits well, and whether the date exists is left to
// CheckedDate.
bool SplitDate(std::string_view text, DateParts* p) {
  size_t at = 0;
  if (!ReadDigits(text, &at, 4, &p->a)) return false;
  const size_t first = at;
  if (at >= text.size()) return false;
  p->separator = text[at];
  if (p->separator != '-' && p->separator != '/' && p->separator != '.') return false;
  ++at;
  // The second separator must equal the first, so 2024-01/05 is no date.
  if (!ReadDigits(text, &at, 2, &p->b) || at >= text.size() || text[at] != p->separator) {
    return false;
  }
  ++at;
  const size_t third = at;
  if (!ReadDigits(text, &at, 4, &p->c) || at != text.size()) return false;
  // Lengths, not values, tell where the year is. 2024-1-5 has four digits in front and one at the
  // end, so the year is first; 5-1-2024 has one and four, so it is last. 05-01-24 has no
  // four-digit end and is refused.
  p->yearFirst = first == 4 && at - third <= 2;
  return p->yearFirst || (first <= 2 && at - third == 4);
}

}  // namespace

bool IsSlashYearLast(std::string_view text) {
  DateParts p;
  return SplitDate(text, &p) && p.separator == '/' && !p.yearFirst;
}

SlashOrder SlashOrderOf(std::string_view text) {
  DateParts p;
  if (!SplitDate(text, &p) || p.separator != '/' || p.yearFirst) return SlashOrder::kUndecided;
  // Only a number above 12 proves anything: 25/01/2024 is day first and 01/25/2024 month first.
  // 05/06/2024 could be either, and 25/13/2024 is neither, so both stay undecided.
  if (p.a > 12 && p.b <= 12) return SlashOrder::kDayFirst;
  if (p.b > 12 && p.a <= 12) return SlashOrder::kMonthFirst;
  return SlashOrder::kUndecided;
}

bool ReadDate(std::string_view text, const DateReading& reading, int32_t* yyyymmdd,
              const char** why) {
  // A given format is the only reading tried; its failure does not fall through to the shapes
  // below.
  if (reading.format != nullptr)
    return ReadDateByFormat(text, reading.format->pattern, yyyymmdd, why);
  if (ParseDate(text, yyyymmdd, why)) return true;
  size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  // Eight bare digits have no other reading, so the reason ParseDate set is kept instead of the
  // general kNotADate.
  if (digits == 8 && text.size() == 8) return false;  // YYYYMMDD, with the reason given
  DateParts p;
  if (!SplitDate(text, &p)) {
    *why = kNotADate;
    return false;
  }
  if (p.yearFirst) return CheckedDate(p.a, p.b, p.c, yyyymmdd, why);
  // CheckedDate takes year, month, day. With '-' or '.' the day always leads, whatever slashOrder
  // says: 05-01-2024 has a=5, b=1, c=2024 and is the 5th of January.
  if (p.separator != '/') return CheckedDate(p.c, p.b, p.a, yyyymmdd, why);
  switch (reading.slashOrder) {
    case SlashOrder::kDayFirst: return CheckedDate(p.c, p.b, p.a, yyyymmdd, why);
    case SlashOrder::kMonthFirst: return CheckedDate(p.c, p.a, p.b, yyyymmdd, why);
    case SlashOrder::kUndecided: break;
  }
  *why =
      "can be read as D/M/YYYY and as M/D/YYYY, and no date of the file tells which; "
      "say which with --date-format %d/%m/%Y or --date-format %m/%d/%Y";
  return false;
}

bool ReadOffset(std::string_view text, int32_t* offsetSeconds) {
  if (text == "Z" || text == "z" || text == "UTC" || text == "utc") {
    *offsetSeconds = 0;
    return true;
  }
  if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return false;
  int32_t h = 0, m = 0;
  size_t at = 1;
  // The hour must be exactly two digits, which is what lets +0530 be cut into 05 and 30 without a
  // colon; +5:30 stops at position 2 and is refused.
  if (!ReadDigits(text, &at, 2, &h) || at != 3) return false;
  if (at < text.size() && text[at] == ':') ++at;
  if (at < text.size()) {
    const size_t before = at;
    if (!ReadDigits(text, &at, 2, &m) || at - before != 2 || at != text.size()) return false;
  }
  // The limit is on the whole offset in minutes: +18:00 passes and +18:01 does not. The sign
  // covers both parts, so -05:30 gives -(18000 + 1800) = -19800.
  if (h > 18 || m > 59 || h * 60 + m > 18 * 60) return false;
  *offsetSeconds = (text[0] == '-' ? -1 : 1) * (h * 3600 + m * 60);
  return true;
}

bool ReadClockTime(std::string_view text, ClockTime* out, const char** why) {
  // Cleared first, since the early return after ParseTime leaves them as they stand and the caller
  // may reuse the struct.
  out->hasOffset = false;
  out->offsetSeconds = 0;
  if (ParseTime(text, &out->hhmmss, why)) return true;
  static const char kNotATime[] =
      "is not a time of a form the runner reads (HH:MM, HH:MM:SS, HHMMSS or HHMM, with an "
      "optional fraction, AM or PM, and UTC offset)";
  int32_t h = 0, m = 0, s = 0;
  size_t at = 0;
  int32_t digits = 0;
  // Up to six digits are read as one number; the character after them and their count then decide
  // what they mean.
  if (!ReadDigits(text, &at, 6, &digits)) {
    *why = kNotATime;
    return false;
  }
  if (at < text.size() && text[at] == ':') {
    if (at > 2) {
      *why = kNotATime;
      return false;
    }
    h = digits;
    ++at;
    size_t before = at;
    if (!ReadDigits(text, &at, 2, &m) || at - before != 2) {
      *why = kNotATime;
      return false;
    }
    if (at < text.size() && text[at] == ':') {
      before = ++at;
      if (!ReadDigits(text, &at, 2, &s) || at - before != 2) {
        *why = kNotATime;
        return false;
      }
    }
  } else if (at >= 3) {  // HMM, HHMM, HMMSS, HHMMSS
    // Without colons the count tells whether there are seconds: 915 is 9 and 15, while 91500 is 9,
    // 915 % 100 = 15 and 0.
    if (at <= 4) {
      h = digits / 100;
      m = digits % 100;
    } else {
      h = digits / 10000;
      m = digits / 100 % 100;
      s = digits % 100;
    }
  } else {
    *why = kNotATime;
    return false;
  }
  // The point is consumed only with a digit after it; a bare one is left over and fails as an
  // offset below. The fraction is dropped, not rounded: 09:15:59.999 is 91559.
  if (at < text.size() && (text[at] == '.' || text[at] == ',') && at + 1 < text.size() &&
      IsDigit(text[at + 1])) {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
  }
  size_t rest = at;
  while (rest < text.size() && text[rest] == ' ') ++rest;
  if (text.size() - rest >= 2 && Lower(text[rest + 1]) == 'm' &&
      (Lower(text[rest]) == 'a' || Lower(text[rest]) == 'p')) {
    if (h < 1 || h > 12) {
      *why = "is a 12-hour time whose hour is not 1 to 12";
      return false;
    }
    const bool pm = Lower(text[rest]) == 'p';
    // The remainder sends 12 to 0 before the afternoon's 12 is added: 12 AM is 0, 12 PM is 12, 3
    // PM is 15.
    h = h % 12 + (pm ? 12 : 0);
    at = rest + 2;
    rest = at;
    while (rest < text.size() && text[rest] == ' ') ++rest;
  }
  // All that is left must be one offset, so stray text after the time is refused here. Trailing
  // blanks alone were skipped and do no harm.
  if (rest < text.size()) {
    if (!ReadOffset(text.substr(rest), &out->offsetSeconds)) {
      *why = kNotATime;
      return false;
    }
    out->hasOffset = true;
  }
  // Checked last so that one test serves each shape, after the 12-hour change. A leap second,
  // 23:59:60, is refused.
  if (h > 23 || m > 59 || s > 59) {
    *why = "is a time that does not exist";
    return false;
  }
  out->hhmmss = h * 10000 + m * 100 + s;
  return true;
}

bool ReadStamp(std::string_view text, const DateReading& reading, Stamp* out, const char** why) {
  out->isEpoch = false;
  size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  if (digits == text.size() && (digits == 12 || digits == 14)) {
    // YYYYMMDDHHMM and YYYYMMDDHHMMSS; epoch milliseconds of 12 digits
    // (before 2001-09-09) are taken for these.
    const std::string_view date = text.substr(0, 8), time = text.substr(8);
    // The reasons are dropped because failing here is no error yet: 12 digits that make no date
    // and time, such as 999999999999, go on to be read as epoch milliseconds.
    const char* ignored = nullptr;
    if (ParseDate(date, &out->yyyymmdd, &ignored) && ReadClockTime(time, &out->clock, &ignored)) {
      return true;
    }
  }
  if (digits == text.size() && digits >= 9 && digits <= 13) {
    int64_t v = 0;
    for (char c : text) v = v * 10 + (c - '0');
    out->isEpoch = true;
    // The size of the number picks the unit: 1700000000 is below 10^11 and taken as seconds,
    // 1700000000000 is divided down to the same instant. Thirteen digits cannot overflow v.
    out->epochSeconds = v < 100000000000 ? v : v / 1000;
    return true;
  }
  // A plain loop: find_first_of looks each character up in the set.
  size_t gap = 0;
  while (gap < text.size() && text[gap] != ' ' && text[gap] != 'T') ++gap;
  if (gap == text.size()) {
    *why = "is not a date and a time separated by a space or 'T', nor an epoch time";
    return false;
  }
  size_t timeAt = gap + 1;
  while (timeAt < text.size() && text[timeAt] == ' ') ++timeAt;
  return ReadDate(text.substr(0, gap), reading, &out->yyyymmdd, why) &&
         ReadClockTime(text.substr(timeAt), &out->clock, why);
}

}  // namespace orvik::cli
