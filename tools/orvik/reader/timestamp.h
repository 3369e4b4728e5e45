// The timestamp shapes bar files are written in: dates in several orders,
// times with or without seconds, fractions, a 12-hour clock and a UTC
// offset, and whole-number epoch times. What is read is the clock date and
// time written in the file, plus the offset or the epoch instant when there
// is one; turning an instant into a zone's clock is ClockZone's job.
#ifndef ORVIK_TOOLS_ORVIK_READER_TIMESTAMP_H_
#define ORVIK_TOOLS_ORVIK_READER_TIMESTAMP_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include "tools/orvik/reader/date_format.h"

namespace orvik::cli {

// How a date whose year comes last and whose parts are split by '/' is
// read: 01/02/2024 is the 1st of February day first, the 2nd of January
// month first. Dates split by '-' or '.' with the year last are day first.
enum class SlashOrder { kUndecided, kDayFirst, kMonthFirst };

// How dates of one file are read.
struct DateReading {
  const DateFormat* format = nullptr;  // given: only this pattern is read
  SlashOrder slashOrder = SlashOrder::kUndecided;
};

// Reads a date: YYYY-MM-DD, YYYYMMDD, YYYY/MM/DD, DD-MM-YYYY, DD.MM.YYYY or
// D/M/YYYY and M/D/YYYY as reading.slashOrder says (one-digit days and
// months are accepted where a separator stands), or the pattern of
// reading.format. The date must exist and its year lie in kFirstYear to
// kLastYear. On failure returns false with *why, a phrase that follows the
// quoted field ("is a date that does not exist").
bool ReadDate(std::string_view text, const DateReading& reading, int32_t* yyyymmdd,
              const char** why);

// For a date of the D/M/YYYY or M/D/YYYY shape, which order it proves:
// kDayFirst when the first number exceeds 12, kMonthFirst when the second
// does, kUndecided when both could be months or the text is another shape.
SlashOrder SlashOrderOf(std::string_view text);
// True when text has the shape of a '/'-separated date with the year last.
bool IsSlashYearLast(std::string_view text);

// A time of day and what may follow it.
struct ClockTime {
  int32_t hhmmss = 0;
  bool hasOffset = false;
  int32_t offsetSeconds = 0;  // east of UTC, when hasOffset
};

// Reads HH:MM, HH:MM:SS, H:MM and H:MM:SS, HHMMSS and HMMSS, HHMM and HMM,
// each with an optional fraction of a second (".000", cut to the whole
// second), an optional AM or PM (hours 1 to 12), and an optional UTC
// offset: Z, UTC, +HH:MM, +HHMM or +HH. On failure returns false with *why.
bool ReadClockTime(std::string_view text, ClockTime* out, const char** why);

// A date and time in one field, or an epoch time.
struct Stamp {
  int32_t yyyymmdd = 0;
  ClockTime clock;
  bool isEpoch = false;
  int64_t epochSeconds = 0;  // when isEpoch: seconds since 1970-01-01 UTC
};

// Reads a date and a time separated by 'T' or blanks, each as ReadDate and
// ReadClockTime read them, YYYYMMDDHHMM or YYYYMMDDHHMMSS, or else a whole
// number of 9 to 13 digits as epoch seconds (below 10^11) or milliseconds
// (cut to the second). On failure returns false with *why.
bool ReadStamp(std::string_view text, const DateReading& reading, Stamp* out, const char** why);

// Reads a fixed UTC offset as --tz takes it: Z, UTC, +HH:MM, +HHMM or +HH
// (and the same with '-'), within 18 hours.
bool ReadOffset(std::string_view text, int32_t* offsetSeconds);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_TIMESTAMP_H_
