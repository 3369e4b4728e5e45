// Calendar dates and times of day as the bar files write them, and the two
// numbers the engine takes from them: timeOfDay (HHMMSS) and the day key.
#ifndef ORVIK_TOOLS_ORVIK_READER_DATE_TIME_H_
#define ORVIK_TOOLS_ORVIK_READER_DATE_TIME_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace orvik::cli {

// Dates are held as YYYYMMDD integers and times as HHMMSS integers.
constexpr int32_t kFirstYear = 1900;
constexpr int32_t kLastYear = 2999;

// Reads YYYY-MM-DD or YYYYMMDD. The date must exist (leap years included)
// and its year lie in kFirstYear to kLastYear. On failure returns false and
// says why in *why ("is not YYYY-MM-DD or YYYYMMDD", "does not exist", ...).
bool ParseDate(std::string_view text, int32_t* yyyymmdd, const char** why);

// Reads HH:MM, HH:MM:SS or HHMMSS (hours 00 to 23, minutes and seconds 00
// to 59). On failure returns false and says why in *why.
bool ParseTime(std::string_view text, int32_t* hhmmss, const char** why);

// Reads a date and a time separated by one space or a 'T'.
bool ParseDateTime(std::string_view text, int32_t* yyyymmdd, int32_t* hhmmss, const char** why);

// Reads 1 to maxDigits digits at text[*at] and moves *at past them; false
// when there are none.
bool ReadDigits(std::string_view text, size_t* at, size_t maxDigits, int32_t* value);

// The YYYYMMDD of year y, month m, day d when that date exists and its year
// lies in kFirstYear to kLastYear; else false with *why ("is a date that
// does not exist", "is a date outside the years 1900 to 2999").
bool CheckedDate(int32_t y, int32_t m, int32_t d, int32_t* yyyymmdd, const char** why);

// True when month m has a day d in year y (leap years included).
bool DateExists(int32_t y, int32_t m, int32_t d);

// The day key the engine compares: (year - 1900) * 10000 + month * 100 +
// day. Every key of kFirstYear to kLastYear is below 2^24, so each one is
// an exact float and neighbouring days never merge (YYYYMMDD itself is not
// exact above 2^24).
inline float DayKey(int32_t yyyymmdd) {
  return static_cast<float>((yyyymmdd / 10000 - 1900) * 10000 + yyyymmdd % 10000);
}

// The day after yyyymmdd.
int32_t NextDate(int32_t yyyymmdd);
// 0 Monday to 6 Sunday.
int32_t Weekday(int32_t yyyymmdd);

std::string FormatDate(int32_t yyyymmdd);      // "2026-12-14"
std::string FormatTime(int32_t hhmmss);        // "09:15:00"
std::string FormatHourMinute(int32_t hhmmss);  // "09:15"

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_DATE_TIME_H_
