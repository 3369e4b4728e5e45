// Every shape of the fixtures in testdata/shapes/ holds the bars of
// two_days.csv; read with the options that describe it, each must give
// exactly the `run` output of the canonical file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;

// One run of the test: `file` is a name below shapes/, and `options` are handed to the command
// after the input path, in this order. An empty list means the reader must work the layout out by
// itself.
struct Shape {
  const char* file;
  std::vector<std::string> options;
};

// A file may stand here more than once. The pairs hold different ways to reach the same bars, such
// as utc_z.csv read with the offset +05:30 and with the zone name Asia/Kolkata, or
// month_day_year_slash.csv with its date format found and with it given.
const Shape kShapes[] = {
    {"offset_colon.csv", {}},
    {"offset_compact.csv", {}},
    {"offset_compact.csv", {"--tz", "+05:30"}},
    {"utc_z.csv", {"--tz", "+05:30"}},
    {"utc_z.csv", {"--tz", "Asia/Kolkata"}},
    {"utc_z_new_york.csv", {"--tz", "America/New_York"}},
    {"utc_z_new_york.csv", {"--tz", "-05"}},
    {"fraction.csv", {}},
    {"epoch_seconds.csv", {"--tz", "+0530"}},
    {"epoch_ms.csv", {"--tz", "Asia/Kolkata"}},
    {"day_month_year_dash.csv", {}},
    {"day_month_year_dot.csv", {}},
    {"month_day_year_slash.csv", {}},
    {"month_day_year_slash.csv", {"--date-format", "%m/%d/%Y"}},
    {"day_month_year_slash.csv", {}},
    {"year_month_day_slash.csv", {}},
    {"day_month_name.csv", {"--date-format", "%d %b %Y"}},
    {"twelve_hour.csv", {}},
    {"excel_one_column.csv", {}},
    {"hour_one_digit.csv", {}},
    {"hmm.csv", {}},
    {"angle_brackets.csv", {}},
    {"date_slash_time.csv", {}},
    {"timestamp_text.csv", {}},
    {"dt_vol.csv", {}},
    {"date_holds_time.csv", {}},
    {"pandas_index.csv", {}},
    {"no_header.csv", {"--header", "date,time,open,high,low,close,volume"}},
    {"own_names.csv",
     {"--columns", "date=Datum,time=Zeit,open=Eroeffnung,high=Hoch,low=Tief,close=Schluss",
      "--columns", "volume=Umsatz"}},
    {"thousands.csv", {"--thousands", ","}},
    {"decimal_comma.csv", {"--decimal", ","}},
    {"utf16_le.csv", {}},
    {"utf16_be.csv", {}},
    {"several_symbols.csv", {"--symbol", "BBB"}},
    {"newest_first.csv", {}},
    {"repeated_bar.csv", {"--lenient"}},
    {"cut_last_row.csv", {"--lenient"}},
};

TEST(BarShapes, EachShapeGivesTheRunOutputOfTheCanonicalFile) {
  const auto want = Orvik({"run", Fixture("two_days.csv")});
  // Stops the test here, since without a good canonical output the comparisons below would prove
  // nothing.
  ASSERT_EQ(want.status, 0) << want.err;
  for (const Shape& s : kShapes) {
    std::vector<std::string> args = {"run", Fixture(std::string("shapes/") + s.file)};
    args.insert(args.end(), s.options.begin(), s.options.end());
    std::string name = s.file;
    // The options join the trace name because the file alone does not tell apart rows that share
    // it.
    for (const std::string& o : s.options) name += " " + o;
    SCOPED_TRACE(name);
    const auto got = Orvik(args);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, want.out);
  }
}

// Each file here also stands in kShapes with the option it needs, so the two tests together show
// that the option makes the difference.
TEST(BarShapes, ShapesThatNeedAnOptionAreRefusedWithoutIt) {
  struct Case {
    const char* file;
    const char* message;  // a part of the message on standard error
  };
  const Case kCases[] = {
      {"epoch_seconds.csv", "is an epoch time; say which zone's clock"},
      {"several_symbols.csv", "the file holds bars of 2 symbols (AAA, BBB); choose one"},
      {"repeated_bar.csv", "line 5, column 2 (time): the bar at 2026-12-14 09:17:00 repeats"},
      {"cut_last_row.csv", "line 8: 4 fields where the header has 7; the file ends in"},
      {"decimal_comma.csv", "\"100,5\" is not a number"},
      {"no_header.csv", "missing column"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const auto got = Orvik({"table", Fixture(std::string("shapes/") + c.file)});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_NE(got.err.find(c.message), std::string::npos) << got.err;
  }
}

TEST(BarShapes, ReadsAndWritesFilesNamedOutsideTheAnsiCodePage) {
  test::ScratchFolder folder;
  // The escapes keep this source ASCII, while the u8 prefix makes the bytes UTF-8 whatever the
  // compiler's own character set is.
  const std::string stem = u8"bars_\u03a9\u65e5\u672c";
  const std::string name = folder.path().u8string() + "/" + stem + ".csv";
  {
    // u8path tells the library that the name is UTF-8; on Windows a plain string would be read in
    // the ANSI code page and name another file. Binary mode copies the line ends unchanged, and
    // the inner block closes the file before the command reads it.
    std::ofstream out(std::filesystem::u8path(name), std::ios::binary);
    out << test::ReadFile(Fixture("two_days.csv"));
  }
  const auto want = Orvik({"run", Fixture("two_days.csv")});
  const auto got = Orvik({"run", name, "-o", name + ".out"});
  EXPECT_EQ(got.status, 0) << got.err;
  // The file written through -o must equal, byte for byte, what the canonical run sent to standard
  // output.
  EXPECT_EQ(test::ReadFile(std::filesystem::u8path(name + ".out")), want.out);
  const auto scan = Orvik({"scan", folder.path().u8string(), "--arg", "yellowFactor=2"});
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_NE(scan.out.find(stem + "  2026-12-15  09:15:00  102.5  BUY"), std::string::npos)
      << scan.out;
}

}  // namespace
}  // namespace orvik::cli
