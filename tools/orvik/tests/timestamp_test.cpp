/*
 * Checks that text and epoch seconds turn into the packed integers the reader works with: dates as
 * yyyymmdd, times as hhmmss, offsets as signed seconds east of UTC. Table-driven cases cover a
 * time alone, a date alone, a joined stamp, and the step from a UTC instant to a zone's local
 * clock and back. Each table row runs under a SCOPED_TRACE, so a failure names the input that
 * caused it.
 */
#include "tools/orvik/reader/timestamp.h"

#include <gtest/gtest.h>

#include "tools/orvik/reader/clock_zone.h"

namespace orvik::cli {
namespace {

TEST(ReadClockTime, ReadsEveryTimeShape) {
  struct Case {
    const char* text;
    // Packed decimal, not seconds: 09:15 is 9 * 10000 + 15 * 100 = 91500, and midnight is plain 0.
    int32_t hhmmss;
    // Tells a stated zero offset from none at all: "09:15:00Z" and "09:15" both give offset 0, but
    // only the first sets this.
    bool hasOffset;
    int32_t offset;
  };
  const Case kCases[] = {
      {"09:15", 91500, false, 0},
      {"9:15:07", 91507, false, 0},
      {"091507", 91507, false, 0},
      {"91507", 91507, false, 0},
      {"0915", 91500, false, 0},
      {"915", 91500, false, 0},
      {"09:15:07.999", 91507, false, 0},
      {"12:00 AM", 0, false, 0},
      {"12:30:05 pm", 123005, false, 0},
      {"1:05PM", 130500, false, 0},
      {"09:15:00Z", 91500, true, 0},
      {"09:15:00+05:30", 91500, true, 19800},
      {"09:15:00.000-0400", 91500, true, -14400},
      {"09:15+01", 91500, true, 3600},
      {"09:15:00 UTC", 91500, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    ClockTime t;
    const char* why = nullptr;
    // ASSERT leaves the test at the first unreadable row, so the fields below are compared only
    // after a successful read.
    ASSERT_TRUE(ReadClockTime(c.text, &t, &why)) << why;
    EXPECT_EQ(t.hhmmss, c.hhmmss);
    EXPECT_EQ(t.hasOffset, c.hasOffset);
    EXPECT_EQ(t.offsetSeconds, c.offset);
  }
  // Near misses of the accepted shapes: hour 24, minute 60, hour 0 with AM, an offset of 25 hours,
  // a zone abbreviation other than UTC, and digit runs of one or seven.
  for (const char* bad : {"", "9", "24:00", "09:60", "0:15 AM", "09:15 XM", "09:15+25:00",
                          "09:15:00 EST", "1234567", "09:1"}) {
    SCOPED_TRACE(bad);
    ClockTime t;
    const char* why = nullptr;
    EXPECT_FALSE(ReadClockTime(bad, &t, &why));
  }
}

TEST(ReadDate, ReadsEveryDateShapeAndEachOrder) {
  struct Case {
    const char* text;
    // Settles only slash dates that end in the year; the dashed and dotted rows read day first
    // while it is undecided.
    SlashOrder order;
    const char* format;
    int32_t want;
  };
  const Case kCases[] = {
      {"2024-01-02", SlashOrder::kUndecided, nullptr, 20240102},
      {"2024/1/2", SlashOrder::kUndecided, nullptr, 20240102},
      {"02-01-2024", SlashOrder::kUndecided, nullptr, 20240102},
      {"2.1.2024", SlashOrder::kUndecided, nullptr, 20240102},
      {"02/01/2024", SlashOrder::kDayFirst, nullptr, 20240102},
      {"01/02/2024", SlashOrder::kMonthFirst, nullptr, 20240102},
      {"02 jan 24", SlashOrder::kUndecided, "%d %b %y", 20240102},
      {"1999|12|31", SlashOrder::kUndecided, "%Y|%m|%d", 19991231},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    DateFormat format;
    DateReading reading;
    reading.slashOrder = c.order;
    if (c.format != nullptr) {
      format.pattern = c.format;
      // The reading holds a pointer, so the format must stay alive until ReadDate returns.
      reading.format = &format;
    }
    int32_t date = 0;
    const char* why = nullptr;
    ASSERT_TRUE(ReadDate(c.text, reading, &date, &why)) << why;
    EXPECT_EQ(date, c.want);
  }
  // A part above 12 cannot be a month, which fixes the order; 01/02 fits both ways and stays
  // undecided.
  EXPECT_EQ(SlashOrderOf("13/01/2024"), SlashOrder::kDayFirst);
  EXPECT_EQ(SlashOrderOf("1/13/2024"), SlashOrder::kMonthFirst);
  EXPECT_EQ(SlashOrderOf("01/02/2024"), SlashOrder::kUndecided);
}

TEST(ReadStamp, ReadsEpochTimesAndCompactDateTimes) {
  Stamp s;
  const char* why = nullptr;
  ASSERT_TRUE(ReadStamp("1704166500", DateReading(), &s, &why));
  EXPECT_TRUE(s.isEpoch);
  EXPECT_EQ(s.epochSeconds, 1704166500);
  // Thirteen digits count as milliseconds, and the 999 is dropped rather than rounded up.
  ASSERT_TRUE(ReadStamp("1704166500999", DateReading(), &s, &why));
  EXPECT_EQ(s.epochSeconds, 1704166500);
  EXPECT_FALSE(ReadStamp("20240102", DateReading(), &s, &why));  // a date with no time
  ASSERT_TRUE(ReadStamp("202401020915", DateReading(), &s, &why));
  // The same stamp held epoch readings earlier, so a compact date-time must leave this flag false.
  EXPECT_FALSE(s.isEpoch);
  EXPECT_EQ(s.yyyymmdd, 20240102);
  EXPECT_EQ(s.clock.hhmmss, 91500);
  ASSERT_TRUE(ReadStamp("20240102091507", DateReading(), &s, &why));
  EXPECT_EQ(s.clock.hhmmss, 91507);
}

TEST(ClockZone, GivesTheLocalClockOfFixedOffsetsAndZoneRules) {
  struct Case {
    const char* zone;
    int64_t utc;
    int32_t date;
    int32_t time;
  };
  const Case kCases[] = {
    {"+05:30", 1704167100, 20240102, 91500},
    {"UTC", 0, 19700101, 0},
    {"-0400", 0, 19691231, 200000},
#if !defined(_WIN32)
    // New York: EST in January, EDT in July; the spring gap and the autumn
    // hour that runs twice.
    {"America/New_York", 1704205800, 20240102, 93000},
    {"America/New_York", 1719840600, 20240701, 93000},
    {"America/New_York", 1710054000, 20240310, 30000},
    {"America/New_York", 1730611800, 20241103, 13000},
    {"America/New_York", 1730615400, 20241103, 13000},
    {"Asia/Kolkata", 1704167100, 20240102, 91500},
#endif
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.utc));
    ClockZone zone;
    std::string why;
    ASSERT_TRUE(ClockZone::Make(c.zone, &zone, &why)) << why;
    int32_t date = 0, time = 0;
    ASSERT_TRUE(zone.ToClock(c.utc, &date, &time));
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
  // The reverse of the first row: 09:15 less 5 h 30 min is 03:45 UTC.
  EXPECT_EQ(ClockZone::ToUtc(20240102, 91500, 19800), 1704167100);
}

}  // namespace
}  // namespace orvik::cli
