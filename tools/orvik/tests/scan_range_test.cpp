// The scan over a range of days, its first-hit filter and the act-on
// columns (stop, targets, risk, exposure and file of each hit).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

// two_days.csv, then its two days again on 2026-12-16 and 2026-12-17 with
// a hundred times the volume: a buy and a sell on the 15th and the 17th,
// no hit on the 14th and the 16th.
std::string FourDays() {
  const std::string bars = ReadFile(Fixture("two_days.csv"));
  std::string more;
  for (size_t at = bars.find('\n') + 1; at < bars.size();) {
    const size_t end = bars.find('\n', at);
    std::string line = bars.substr(at, end - at);
    line.replace(0, 10, line.compare(0, 10, "2026-12-14") == 0 ? "2026-12-16" : "2026-12-17");
    more += line + "00\n";
    at = end + 1;
  }
  return bars + more;
}

TEST(ScanRange, EqualsTheScansOfEachDayOfTheRange) {
  ScratchFolder folder;
  WriteFile(folder / "AAA.csv", FourDays());
  std::filesystem::create_directories(folder.path() / "sub");
  WriteFile(folder / "sub/AAA.csv", FourDays());  // the same symbol in a second file
  WriteFile(folder / "BBB.csv", ReadFile(Fixture("two_days.csv")));
  for (const bool first : {false, true}) {
    SCOPED_TRACE(first ? "--first" : "every hit");
    std::vector<std::string> args = {
        "scan",  folder.path().string(), "--recursive", "--format", "jsonl", "--act-on",
        "--arg", "riskAmount=700"};
    if (first) args.push_back("--first");
    std::string days;
    for (const char* day : {"2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17"}) {
      std::vector<std::string> one = args;
      one.insert(one.end(), {"--date", day});
      days += Orvik(one).out;
    }
    std::vector<std::string> range = args;
    range.insert(range.end(), {"--from", "2026-12-14", "--to", "2026-12-17"});
    const auto o = Orvik(range);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, days);
    // Two files of one symbol are two series.
    EXPECT_EQ(o.err, first ? "scanned 3 files: 5 signals in 3 series from 2026-12-14 to "
                             "2026-12-17 (5 BUY, 0 SELL); 0 failed\n"
                           : "scanned 3 files: 10 signals in 3 series from 2026-12-14 to "
                             "2026-12-17 (5 BUY, 5 SELL); 0 failed\n");
  }
  // An open end is the file's first or last day; a series with no bar in
  // the range gets a note.
  const auto open = Orvik(
      {"scan", folder / "AAA.csv", folder / "BBB.csv", "--from", "2026-12-16", "--format", "csv"});
  EXPECT_EQ(open.out,
            "symbol,date,time,close,signal,stop_loss,quantity,prev_day_high,prev_day_low\n"
            "AAA,2026-12-17,09:15:00,102.5,BUY,2,500,102,99\n"
            "AAA,2026-12-17,09:17:00,98.5,SELL,2,500,102,99\n");
  EXPECT_EQ(open.err, "orvik: note: " + folder / "BBB.csv" +
                          ": no bar from 2026-12-16 to the last day\n"
                          "scanned 2 files: 2 signals in 1 series from 2026-12-16 to the last "
                          "day (1 BUY, 1 SELL); 0 failed\n");
}

TEST(ScanRange, ActOnColumnsGiveStopTargetsRiskAndExposure) {
  ScratchFolder folder;
  WriteFile(folder / "AAA.csv", ReadFile(Fixture("two_days.csv")));
  // Checked by hand: the buy's stop is 102.5 - 2 and its targets R1-R3,
  // the sell's stop 98.5 + 2 and its targets S1-S3; risk 500 x 2, exposure
  // 500 x the close.
  const auto o = Orvik({"scan", folder / "AAA.csv", "--act-on", "--format", "csv"});
  const std::string file = std::filesystem::path(folder / "AAA.csv").generic_string();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "symbol,date,time,close,signal,stop_loss,quantity,prev_day_high,prev_day_low,stop,"
            "target1,target2,target3,risk,exposure,file\n"
            "AAA,2026-12-15,09:15:00,102.5,BUY,2,500,102,99,100.5,105,107,109,1000,51250," +
                file +
                "\n"
                "AAA,2026-12-15,09:17:00,98.5,SELL,2,500,102,99,100.5,96,94,92,1000,49250," +
                file + "\n");
  // Without --act-on every format stays as it was; --first keeps the buy.
  const auto plain = Orvik({"scan", folder / "AAA.csv", "--first"});
  EXPECT_EQ(plain.out,
            "symbol  date        time      close  signal  StopLoss  Quantity  PrevDayHigh  "
            "PrevDayLow\n"
            "AAA     2026-12-15  09:15:00  102.5  BUY            2       500          102"
            "          99\n");
}

TEST(ScanRange, RefusesDaysThatDoNotMakeARange) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const Case kCases[] = {
      {"date and range",
       {"--date", "2026-12-15", "--from", "2026-12-14"},
       "orvik: --date replays one day; --from and --to a range\n"},
      {"from after to",
       {"--from", "2026-12-16", "--to", "2026-12-15"},
       "orvik: --from 2026-12-16 is after --to 2026-12-15\n"},
      {"bad to", {"--to", "2026-13-01"}, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"scan", Fixture("two_days.csv")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto o = Orvik(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    if (c.message)
      EXPECT_EQ(o.err, c.message);
    else
      EXPECT_EQ(o.err.rfind("orvik: --to \"2026-13-01\" ", 0), 0u) << o.err;
  }
}

}  // namespace
}  // namespace orvik::cli
