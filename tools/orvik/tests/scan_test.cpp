#include "tools/orvik/scan.h"

#include <gtest/gtest.h>

#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using testing::Fixture;
using testing::Orvik;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WordsOfLine;
using testing::WriteFile;

// A folder of symbols: two with signals on their last day, one without,
// one bad file, and a file that is not CSV.
void FillFolder(const ScratchFolder& folder) {
  const std::string bars = ReadFile(Fixture("two_days.csv"));
  WriteFile(folder / "BBB.csv", bars);
  WriteFile(folder / "aaa.CSV", bars);
  // Only the first day: the same bars, so no previous day and no signal.
  WriteFile(folder / "CCC.csv", bars.substr(0, bars.find("2026-12-15")));
  WriteFile(folder / "DDD.csv", "date,time,open,high,low,close,volume\n2026-12-14,09:15,1,1,1\n");
  WriteFile(folder / "notes.txt", "not bars\n");
}

TEST(ScanCommand, ReportsLastDaySignalsSortedAndTheFailures) {
  ScratchFolder folder;
  FillFolder(folder);
  const auto o = Orvik({"scan", folder.path().string(), "--arg", "yellowFactor=2", "--jobs", "3"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "symbol  date        time      close  signal  StopLoss  Quantity  PrevDayHigh  "
            "PrevDayLow\n"
            "BBB     2026-12-15  09:15:00  102.5  BUY            2       500          102"
            "          99\n"
            "BBB     2026-12-15  09:17:00   98.5  SELL           2       500          102"
            "          99\n"
            "aaa     2026-12-15  09:15:00  102.5  BUY            2       500          102"
            "          99\n"
            "aaa     2026-12-15  09:17:00   98.5  SELL           2       500          102"
            "          99\n");
  EXPECT_EQ(o.err, "orvik: scan: skipped " + folder / "notes.txt" +
                       ": not a .csv or .csv.gz file\n"
                       "orvik: note: " + folder / "CCC.csv" +
                       ": its last day 2026-12-14 is older than the latest day of the scan, "
                       "2026-12-15\norvik: scan: " + folder / "DDD.csv" +
                       ", line 2: 5 fields where the header has 7\n"
                       "scanned 4 files: 4 signals in 2 symbols on their last day (2 BUY, "
                       "2 SELL); 1 failed\n");

  // Without the bad file, and naming files one by one, the scan succeeds;
  // the scanner's baseline is held at the opening bar's, so the default
  // factors find the same signals.
  const auto good = Orvik({"scan", folder / "CCC.csv", folder / "BBB.csv", "--jobs", "1"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(WordsOfLine(good.out, "BBB", 2),
            (std::vector<std::string>{"BBB", "2026-12-15", "09:17:00", "98.5", "SELL", "2", "500",
                                      "102", "99"}));
  EXPECT_NE(good.err.find("scanned 2 files: 2 signals in 1 symbol on their last day (1 BUY, "
                          "1 SELL); 0 failed\n"), std::string::npos);
  const auto missing = Orvik({"scan", folder / "none"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "orvik: scan: " + folder / "none" + ": no such file or folder\n"
                         "orvik: no bar file to scan (files ending in .csv or .csv.gz; "
                         "--recursive scans sub-folders)\n");
}

TEST(ScanCommand, TakesEverySymbolOfAFileAsItsOwnSeries) {
  ScratchFolder folder;
  std::string bars = ReadFile(Fixture("two_days.csv"));
  std::string both = "ticker," + bars.substr(0, bars.find('\n') + 1);
  for (const char* symbol : {"XXX", "YYY"}) {
    for (size_t at = bars.find('\n') + 1; at < bars.size();) {
      const size_t end = bars.find('\n', at);
      both += std::string(symbol) + "," + bars.substr(at, end - at + 1);
      at = end + 1;
    }
  }
  WriteFile(folder / "two.csv", both);
  WriteFile(folder / "XXX.csv", bars);
  const auto o =
      Orvik({"scan", folder / "two.csv", folder / "XXX.csv", "--arg", "yellowFactor=2"});
  EXPECT_EQ(o.status, 0) << o.err;
  std::string symbols;
  for (int k = 1; k <= 6; ++k) symbols += WordsOfLine(o.out, "", k + 1)[0] + " ";
  EXPECT_EQ(symbols, "XXX XXX XXX XXX YYY YYY ");
  EXPECT_EQ(o.err, "scanned 2 files (3 series): 6 signals in 3 symbols on their last day (3 BUY, "
                   "3 SELL); 0 failed\n");
}

TEST(ScanFiles, GivesTheSameOutcomesOnAnyNumberOfThreads) {
  ScratchFolder folder;
  const std::string bars = ReadFile(Fixture("two_days.csv"));
  std::vector<std::string> files;
  for (int k = 0; k < 40; ++k) {
    files.push_back(folder / ("S" + std::to_string(k) + ".csv"));
    // Every fifth file is cut short in its last line.
    WriteFile(files.back(), k % 5 == 4 ? bars.substr(0, bars.size() - 9) : bars);
  }
  PluginSession session("");
  ArgumentValues arguments;
  ParseArgumentAssignment("yellowFactor=2", &arguments);
  const std::vector<ScanOutcome> serial =
      ScanFiles(session, files, arguments, ReadOptions(), 1, nullptr);
  size_t calls = 0;
  const std::vector<ScanOutcome> parallel =
      ScanFiles(session, files, arguments, ReadOptions(), 4, [&calls](size_t, size_t) { ++calls; });
  EXPECT_GE(calls, 1u);
  ASSERT_EQ(serial.size(), files.size());
  ASSERT_EQ(parallel.size(), files.size());
  for (size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(files[k]);
    EXPECT_EQ(parallel[k].path, files[k]);
    EXPECT_EQ(parallel[k].ok, k % 5 != 4);
    EXPECT_EQ(parallel[k].ok, serial[k].ok);
    EXPECT_EQ(parallel[k].error, serial[k].error);
    ASSERT_EQ(parallel[k].hits.size(), serial[k].hits.size());
    EXPECT_EQ(parallel[k].hits.size(), parallel[k].ok ? 2u : 0u);
  }
}

}  // namespace
}  // namespace orvik::cli
