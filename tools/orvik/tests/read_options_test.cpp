// The reading options are checked once, where a command starts: a bad value
// is a usage error printed once, before any file is opened.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Orvik;

// Runs each command with each bad option set, 8 x 5 = 40 runs in all, and compares the whole of
// stderr, so a second message or one about a missing file fails the test.
TEST(ReadOptions, ABadValueIsOneUsageErrorBeforeAnyFileIsOpened) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* message;
  };
  // Some values are refused for range or meaning and not for form: +19:00 has the shape +HH:MM,
  // and a comma is a valid mark until both options name it. The last case expects "schluss" for
  // the given "Schluss", so the message shows the header name in lower case.
  const Case kCases[] = {
      {"zone",
       {"--tz", "Mars/Olympus"},
       "--tz \"Mars/Olympus\" is neither a zone of the time-zone database (such as "
       "Asia/Kolkata) nor an offset such as +05:30"},
      {"offset",
       {"--tz", "+19:00"},
       "--tz \"+19:00\" is not an offset of the form +HH:MM, +HHMM or +HH"},
      {"date format",
       {"--date-format", "%d-%m-%Y %H"},
       "--date-format \"%d-%m-%Y %H\": the runner reads %Y, %y, %m, %d, %b and %% in a date "
       "format"},
      {"column pair",
       {"--columns", "date=Datum,price=close"},
       "--columns \"price=close\" is not FIELD=HEADER with FIELD one of date, time, datetime, "
       "open, high, low, close, volume, symbol"},
      {"thousands",
       {"--thousands", "12"},
       "--thousands \"12\" must be one character that is not a digit"},
      {"same mark",
       {"--thousands", ",", "--decimal", ","},
       "--thousands and --decimal name the same character"},
      {"header without a field",
       {"--header", "date,time,open,high,low,close"},
       "--header date,time,open,high,low,close: missing column volume (the header has "
       "\"date\", \"time\", \"open\", \"high\", \"low\", \"close\"; --columns FIELD=HEADER "
       "names others)"},
      {"column not in the header",
       {"--header", "date,time,open,high,low,close,volume", "--columns", "close=Schluss"},
       "--columns \"close=Schluss\": the header has no column \"schluss\""},
  };
  // The files do not exist: a message about them would mean one was opened.
  const std::vector<std::vector<std::string>> kCommands = {
      {"run", "missing.csv"},
      {"table", "missing.csv"},
      {"chart", "missing.csv", "-o", "missing.svg"},
      {"explain", "missing.csv", "--at", "2026-12-14 09:15"},
      {"scan", "missing.csv", "missing_too.csv", "missing_folder"},
  };
  for (const Case& c : kCases) {
    for (const std::vector<std::string>& command : kCommands) {
      SCOPED_TRACE(std::string(c.name) + ", " + command[0]);
      // The copy keeps the command list unchanged for the next case; the options go after the file
      // names.
      std::vector<std::string> args = command;
      args.insert(args.end(), c.options.begin(), c.options.end());
      const auto got = Orvik(args);
      // 2 is the status of a usage error; a scan that starts and then meets a missing path ends
      // with 1.
      EXPECT_EQ(got.status, 2);
      // The scan command names three paths and must still print this line once, not once per path.
      EXPECT_EQ(got.err, "orvik: " + std::string(c.message) + "\n");
      EXPECT_EQ(got.out, "");
    }
  }
}

}  // namespace
}  // namespace orvik::cli
