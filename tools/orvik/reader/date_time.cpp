/*
 * Turns date and time text into YYYYMMDD and HHMMSS integers and back, and steps through the
 * calendar on those integers. A parser matches length and separators first, then digits, then
 * ranges, so the reason in *why belongs to the first test that failed. ParseDate, ParseTime and
 * CheckedDate write their result only when they return true, while ParseDateTime may have stored
 * the date when the time is refused. NextDate, Weekday and the Format functions check nothing and
 * need a value that is already valid.
 */
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of text[at .. at + count), which must be all digits.
bool Digits(std::string_view text, size_t at, size_t count, int32_t* value) {
  int32_t v = 0;
  // No bounds are checked here: callers compare text.size() first, so that at + count lies within
  // the text.
  for (size_t k = at; k < at + count; ++k) {
    if (!IsDigit(text[k])) return false;
    v = v * 10 + (text[k] - '0');
  }
  *value = v;
  return true;
}

// 2000 is a leap year by the last test, while 1900 is not.
bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; callers test the month first.
int32_t DaysInMonth(int32_t y, int32_t m) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Writes only the last two digits of v, which lets the Format functions pass a number with its
// leading digits still on: 202612 gives "12".
void AppendTwoDigits(std::string& out, int32_t v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

bool ParseDate(std::string_view text, int32_t* yyyymmdd, const char** why) {
  int32_t y = 0, m = 0, d = 0;
  bool shaped = false;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    shaped = Digits(text, 0, 4, &y) && Digits(text, 5, 2, &m) && Digits(text, 8, 2, &d);
  } else if (text.size() == 8) {
    shaped = Digits(text, 0, 4, &y) && Digits(text, 4, 2, &m) && Digits(text, 6, 2, &d);
  }
  if (!shaped) {
    *why = "is not a date of the form YYYY-MM-DD or YYYYMMDD";
    return false;
  }
  // The month tests stand before DaysInMonth so that a month of 0 or 13 never reaches its table.
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) {
    *why = "is a date that does not exist";
    return false;
  }
  // Tested after existence, so 1899-02-30 is reported as a date that does not exist and 1899-02-28
  // as one outside the years.
  if (y < kFirstYear || y > kLastYear) {
    *why = "is a date outside the years 1900 to 2999";
    return false;
  }
  *yyyymmdd = y * 10000 + m * 100 + d;
  return true;
}

bool ParseTime(std::string_view text, int32_t* hhmmss, const char** why) {
  int32_t h = 0, m = 0, s = 0;
  bool shaped = false;
  // HH:MM leaves s at 0, so "09:15" becomes 91500.
  if (text.size() == 5 && text[2] == ':') {
    shaped = Digits(text, 0, 2, &h) && Digits(text, 3, 2, &m);
  } else if (text.size() == 8 && text[2] == ':' && text[5] == ':') {
    shaped = Digits(text, 0, 2, &h) && Digits(text, 3, 2, &m) && Digits(text, 6, 2, &s);
  } else if (text.size() == 6) {
    shaped = Digits(text, 0, 2, &h) && Digits(text, 2, 2, &m) && Digits(text, 4, 2, &s);
  }
  if (!shaped) {
    *why = "is not a time of the form HH:MM, HH:MM:SS or HHMMSS";
    return false;
  }
  // Only upper limits are needed, since values read from digits alone cannot be negative.
  if (h > 23 || m > 59 || s > 59) {
    *why = "is a time that does not exist";
    return false;
  }
  *hhmmss = h * 10000 + m * 100 + s;
  return true;
}

bool ParseDateTime(std::string_view text, int32_t* yyyymmdd, int32_t* hhmmss, const char** why) {
  const size_t gap = text.find_first_of(" T");
  if (gap == std::string_view::npos) {
    *why = "is not a date and a time separated by a space or 'T'";
    return false;
  }
  // Only the first separator is consumed: a second space stays at the front of the time and makes
  // ParseTime refuse it.
  return ParseDate(text.substr(0, gap), yyyymmdd, why) &&
         ParseTime(text.substr(gap + 1), hhmmss, why);
}

// Stops at the first non-digit, at the end of text or after maxDigits. With maxDigits up to 9 the
// value always fits an int32_t. When no digit is found, *at and *value stay as they were.
bool ReadDigits(std::string_view text, size_t* at, size_t maxDigits, int32_t* value) {
  int32_t v = 0;
  size_t k = *at;
  while (k < text.size() && k - *at < maxDigits && IsDigit(text[k])) {
    v = v * 10 + (text[k] - '0');
    ++k;
  }
  if (k == *at) return false;
  *value = v;
  *at = k;
  return true;
}

bool CheckedDate(int32_t y, int32_t m, int32_t d, int32_t* yyyymmdd, const char** why) {
  if (!DateExists(y, m, d)) {
    *why = "is a date that does not exist";
    return false;
  }
  if (y < kFirstYear || y > kLastYear) {
    *why = "is a date outside the years 1900 to 2999";
    return false;
  }
  *yyyymmdd = y * 10000 + m * 100 + d;
  return true;
}

bool DateExists(int32_t y, int32_t m, int32_t d) {
  return m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

int32_t NextDate(int32_t yyyymmdd) {
  int32_t y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
  // 20240228 goes to 20240229, and 20261231 carries through month and year to 20270101.
  if (++d > DaysInMonth(y, m)) {
    d = 1;
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  return y * 10000 + m * 100 + d;
}

// Needs a year of 1900 or later, as the day count starts there. For 19000301 it adds 31 and 28
// days and then 0, and 59 % 7 is 3, a Thursday.
int32_t Weekday(int32_t yyyymmdd) {
  // Days since 1900-01-01, which was a Monday.
  const int32_t y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
  int32_t days = 0;
  for (int32_t year = 1900; year < y; ++year) days += IsLeapYear(year) ? 366 : 365;
  for (int32_t month = 1; month < m; ++month) days += DaysInMonth(y, month);
  days += d - 1;
  return days % 7;
}

// For 20261214 the four calls get 20, 2026, 202612 and 20261214, and their last two digits make
// "2026-12-14".
std::string FormatDate(int32_t yyyymmdd) {
  std::string s;
  const int32_t y = yyyymmdd / 10000;
  AppendTwoDigits(s, y / 100);
  AppendTwoDigits(s, y);
  s += '-';
  AppendTwoDigits(s, yyyymmdd / 100);
  s += '-';
  AppendTwoDigits(s, yyyymmdd);
  return s;
}

std::string FormatTime(int32_t hhmmss) {
  std::string s = FormatHourMinute(hhmmss);
  s += ':';
  AppendTwoDigits(s, hhmmss);
  return s;
}

std::string FormatHourMinute(int32_t hhmmss) {
  std::string s;
  AppendTwoDigits(s, hhmmss / 10000);
  s += ':';
  AppendTwoDigits(s, hhmmss / 100);
  return s;
}

}  // namespace orvik::cli
