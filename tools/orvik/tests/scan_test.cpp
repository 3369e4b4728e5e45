/*
 * Runs the scan command on small bar files in scratch folders and compares exit status, hits on
 * stdout, and notes and summary on stderr. The helpers derive their input from the fixture
 * two_days.csv, whose second day gives one BUY and one SELL, so expected counts are twice the
 * number of series with signals. A file that fails to read makes the status 1, while skipped paths
 * and notes leave it 0. The last test calls ScanFiles directly to compare one thread with four.
 */
#include "tools/orvik/scan.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;
using test::ReadFile;
using test::ScratchFolder;
using test::WordsOfLine;
using test::WriteFile;

// A folder of symbols: two with signals on their last day, one without,
// one bad file, and a file that is not CSV.
void FillFolder(const ScratchFolder& folder) {
  const std::string bars = ReadFile(Fixture("two_days.csv"));
  WriteFile(folder / "BBB.csv", bars);
  // The upper-case ending must be accepted as .csv, and the lower-case stem becomes the symbol
  // "aaa", which the sort order depends on.
  WriteFile(folder / "aaa.CSV", bars);
  // Only the first day: the same bars, so no previous day and no signal.
  WriteFile(folder / "CCC.csv", bars.substr(0, bars.find("2026-12-15")));
  WriteFile(folder / "DDD.csv", "date,time,open,high,low,close,volume\n2026-12-14,09:15,1,1,1\n");
  // Named by a folder listing and not a bar file, so it is skipped with a message and counts
  // neither as scanned nor as failed.
  WriteFile(folder / "notes.txt", "not bars\n");
}

// Three jobs may finish in any order, yet the rows come out sorted: BBB stands before aaa because
// capitals have lower byte values. The summary counts 4 files, as notes.txt is left out, and 2
// symbols, as CCC has no signal and DDD fails. That one failure sets the status to 1 without
// holding back the hits of the other files.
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
                       "orvik: note: " +
                       folder / "CCC.csv" +
                       ": its last day 2026-12-14 is older than the latest day of the scan, "
                       "2026-12-15\norvik: scan: " +
                       folder / "DDD.csv" +
                       ", line 2: 5 fields where the header has 7\n"
                       "scanned 4 files: 4 signals in 2 symbols on their last day (2 BUY, "
                       "2 SELL); 1 failed\n");

  // Without the bad file, and naming files one by one, the scan succeeds;
  // the scanner's baseline is held at the opening bar's, so the default
  // factors find the same signals.
  const auto good = Orvik({"scan", folder / "CCC.csv", folder / "BBB.csv", "--jobs", "1"});
  // CCC.csv has no signal and an older last day, but neither is a failure, so the status is 0.
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(WordsOfLine(good.out, "BBB", 2),
            (std::vector<std::string>{"BBB", "2026-12-15", "09:17:00", "98.5", "SELL", "2", "500",
                                      "102", "99"}));
  // Only the summary is searched for, because stderr can also hold the note on CCC.csv's older
  // last day.
  EXPECT_NE(good.err.find("scanned 2 files: 2 signals in 1 symbol on their last day (1 BUY, "
                          "1 SELL); 0 failed\n"),
            std::string::npos);
  // A missing path gets its own message, and as it leaves nothing to scan, the message about no
  // bar file follows.
  const auto missing = Orvik({"scan", folder / "none"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "orvik: scan: " + folder / "none" +
                             ": no such file or folder\n"
                             "orvik: no bar file to scan (files ending in .csv or .csv.gz; "
                             "--recursive scans sub-folders)\n");
}

// XXX occurs in both files and stays two series, so there are three series with two hits each. The
// summary's "3 symbols" therefore counts series and not distinct names, and the sort puts the four
// XXX rows before the two of YYY.
TEST(ScanCommand, TakesEverySymbolOfAFileAsItsOwnSeries) {
  ScratchFolder folder;
  std::string bars = ReadFile(Fixture("two_days.csv"));
  // The new first column is headed "ticker"; the substring keeps the header's line end, so the
  // rows can be appended directly.
  std::string both = "ticker," + bars.substr(0, bars.find('\n') + 1);
  for (const char* symbol : {"XXX", "YYY"}) {
    // Puts the symbol before each data row. The fixture must end in a newline: without one, end
    // would be npos and end + 1 would wrap to 0, starting again at the header.
    for (size_t at = bars.find('\n') + 1; at < bars.size();) {
      const size_t end = bars.find('\n', at);
      both += std::string(symbol) + "," + bars.substr(at, end - at + 1);
      at = end + 1;
    }
  }
  WriteFile(folder / "two.csv", both);
  WriteFile(folder / "XXX.csv", bars);
  const auto o = Orvik({"scan", folder / "two.csv", folder / "XXX.csv", "--arg", "yellowFactor=2"});
  EXPECT_EQ(o.status, 0) << o.err;
  std::string symbols;
  for (int k = 1; k <= 6; ++k) symbols += WordsOfLine(o.out, "", k + 1)[0] + " ";
  EXPECT_EQ(symbols, "XXX XXX XXX XXX YYY YYY ");
  EXPECT_EQ(o.err,
            "scanned 2 files (3 series): 6 signals in 3 symbols on their last day (3 BUY, "
            "3 SELL); 0 failed\n");
}

// The bars of two_days.csv and a third day, 2026-12-16, whose bars copy
// the second's with twice the volume.
std::string ThreeDays() {
  // The fixture must end in a newline, or the first row of the third day would join the last row
  // of the second.
  std::string bars = ReadFile(Fixture("two_days.csv"));
  std::string third;
  // The search runs over bars while the new rows collect in third, so the copies are never found
  // and copied again.
  for (size_t at = bars.find("2026-12-15"); at != std::string::npos;
       at = bars.find("2026-12-15", at + 1)) {
    std::string line = bars.substr(at, bars.find('\n', at) - at);
    // A date such as 2026-12-15 is 10 characters long, so the rest of the row stays in place.
    line.replace(0, 10, "2026-12-16");
    third += line + "0\n";  // volume times ten
  }
  return bars + third;
}

// Runs orvik with the file at path as its standard input.
test::Outcome OrvikReading(const std::string& path, const std::vector<std::string>& args) {
#ifdef _WIN32
  const char* const kNullDevice = "NUL";
#else
  const char* const kNullDevice = "/dev/null";
#endif
  // freopen changes stdin for the whole test process. EXPECT is used because GoogleTest's ASSERT
  // macros return without a value and do not compile in a function that returns one. Binary mode
  // keeps Windows from translating line ends.
  EXPECT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
  const test::Outcome o = Orvik(args);
  // Leaves stdin at a device that is at its end at once, so a later read cannot take up the rest
  // of this file.
  EXPECT_NE(std::freopen(kNullDevice, "rb", stdin), nullptr);
  return o;
}

TEST(ScanCommand, ReadsStandardInputAsOneFile) {
  // The second "-" is skipped with a message and the status stays 0. The input holds two series,
  // of which only BBB has signals, hence 2 signals in 1 symbol.
  auto o = OrvikReading(Fixture("shapes/several_symbols.csv"),
                        {"scan", "-", "-", "--arg", "yellowFactor=2"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(WordsOfLine(o.out, "BBB", 2),
            (std::vector<std::string>{"BBB", "2026-12-15", "09:17:00", "98.5", "SELL", "2", "500",
                                      "102", "99"}));
  EXPECT_EQ(o.err,
            "orvik: scan: skipped -: standard input is read once\n"
            "scanned 1 file (2 series): 2 signals in 1 symbol on their last day (1 BUY, 1 SELL); "
            "0 failed\n");
  // Without a symbol column the series is named -, as it was given.
  o = OrvikReading(Fixture("two_days.csv"), {"scan", "-", "--arg", "yellowFactor=2"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(WordsOfLine(o.out, "-", 1),
            (std::vector<std::string>{"-", "2026-12-15", "09:15:00", "102.5", "BUY", "2", "500",
                                      "102", "99"}));
  // A failure on standard input counts like that of a file, but the message says "standard input"
  // where a path would stand.
  o = OrvikReading(Fixture("shapes/cut_last_row.csv"), {"scan", "-"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("orvik: scan: standard input, line 8: "), std::string::npos) << o.err;
}

// A replay must not see later rows: scanning three days with --date must print what a file ending
// on that day prints. The third day's tenfold volume is in the full file only.
TEST(ScanCommand, ReplaysAPastDayAsTheFileCutAtItsEnd) {
  ScratchFolder folder;
  const std::string three = ThreeDays();
  WriteFile(folder / "AAA.csv", three);
  for (const char* day : {"2026-12-14", "2026-12-15"}) {
    SCOPED_TRACE(day);
    // Comparing with a std::string compares the text, not the pointers. The cut falls at the first
    // row of the following day, so the asked day stays whole.
    const size_t cut = three.find(day == std::string("2026-12-14") ? "2026-12-15" : "2026-12-16");
    WriteFile(folder / "cut/AAA.csv", "");
    std::filesystem::create_directories(folder.path() / "cut");
    // The cut copy is also named AAA.csv, since the symbol comes from the file name and the two
    // outputs must be equal.
    WriteFile(folder / "cut/AAA.csv", three.substr(0, cut));
    for (const char* format : {"table", "jsonl"}) {
      const auto past = Orvik({"scan", folder / "AAA.csv", "--date", day, "--format", format,
                               "--arg", "riskAmount=700"});
      const auto cutScan =
          Orvik({"scan", folder / "cut/AAA.csv", "--format", format, "--arg", "riskAmount=700"});
      EXPECT_EQ(past.status, 0) << past.err;
      EXPECT_EQ(past.out, cutScan.out);
      // Only stdout is compared between the two scans; the replay's summary names the day where a
      // plain scan says "on their last day".
      EXPECT_NE(past.err.find(std::string(" on ") + day + " ("), std::string::npos) << past.err;
    }
  }
  // The quantity is the risk amount divided by the stop distance: 700 / 2 = 350, where the default
  // gives 500.
  const auto day2 = Orvik({"scan", folder / "AAA.csv", "--date", "2026-12-15", "--format", "jsonl",
                           "--arg", "riskAmount=700"});
  EXPECT_EQ(day2.out,
            "{\"symbol\":\"AAA\",\"date\":\"2026-12-15\",\"time\":\"09:15:00\",\"close\":102.5,"
            "\"signal\":\"BUY\",\"stop_loss\":2,\"quantity\":350,\"prev_day_high\":102,"
            "\"prev_day_low\":99}\n"
            "{\"symbol\":\"AAA\",\"date\":\"2026-12-15\",\"time\":\"09:17:00\",\"close\":98.5,"
            "\"signal\":\"SELL\",\"stop_loss\":2,\"quantity\":350,\"prev_day_high\":102,"
            "\"prev_day_low\":99}\n");
  // A day the file has no bars on: a note, no hits.
  const auto gap = Orvik({"scan", folder / "AAA.csv", "--date", "2026-12-20", "--format", "csv"});
  // A day without bars is no failure: the status is 0 and the CSV output is the header alone.
  EXPECT_EQ(gap.status, 0);
  EXPECT_EQ(gap.out,
            "symbol,date,time,close,signal,stop_loss,quantity,prev_day_high,prev_day_low\n");
  EXPECT_NE(gap.err.find("AAA.csv: no bar on 2026-12-20; its last day before is 2026-12-16"),
            std::string::npos)
      << gap.err;
}

TEST(ScanCommand, ReadsCompressedFilesAndSubFoldersAndSaysWhatItSkips) {
  ScratchFolder folder;
  const std::string bars = ReadFile(Fixture("two_days.csv"));
  std::filesystem::create_directories(folder.path() / "nse/more");
  WriteFile(folder / "nse/AAA.csv", bars);
  gzFile gz = gzopen((folder / "nse/more/BBB.csv.gz").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, bars.data(), static_cast<unsigned>(bars.size()));
  // gzclose writes out the buffered data and the gzip trailer; before it the file is incomplete.
  gzclose(gz);
  // The content is neither gzip nor a bar file, so it fails whether or not the reader tries to
  // decompress it.
  WriteFile(folder / "nse/more/CCC.csv.gz", "not gzip at all, and no header either");
  WriteFile(folder / "nse/readme.txt", "x");

  // Without --recursive only AAA.csv is read. The sub-folder and the text file are named as
  // skipped, which leaves the status 0.
  const auto flat = Orvik({"scan", folder / "nse", "--format", "csv"});
  EXPECT_EQ(flat.status, 0) << flat.err;
  // Joining through std::filesystem::path puts the platform's own separator before the name, a
  // backslash on Windows, as the expected messages need.
  auto inNse = [&folder](const char* name) {
    return (std::filesystem::path(folder / "nse") / name).string();
  };
  EXPECT_EQ(flat.err, "orvik: scan: skipped " + inNse("more") +
                          ": a folder (--recursive scans it)\n"
                          "orvik: scan: skipped " +
                          inNse("readme.txt") +
                          ": not a .csv or .csv.gz file\n"
                          "scanned 1 file: 2 signals in 1 symbol on their last day (1 BUY, "
                          "1 SELL); 0 failed\n");

  // Now BBB.csv.gz gives the same two hits as the plain file, and the broken CCC.csv.gz counts as
  // the third file and turns the status to 1.
  const auto deep = Orvik({"scan", folder / "nse", "--recursive", "--format", "csv"});
  EXPECT_EQ(deep.status, 1);
  EXPECT_EQ(deep.out.substr(deep.out.find('\n') + 1),
            "AAA,2026-12-15,09:15:00,102.5,BUY,2,500,102,99\n"
            "AAA,2026-12-15,09:17:00,98.5,SELL,2,500,102,99\n"
            "BBB,2026-12-15,09:15:00,102.5,BUY,2,500,102,99\n"
            "BBB,2026-12-15,09:17:00,98.5,SELL,2,500,102,99\n");
  EXPECT_NE(deep.err.find("CCC.csv.gz"), std::string::npos) << deep.err;
  EXPECT_NE(deep.err.find("scanned 3 files: 4 signals in 2 symbols"), std::string::npos);

  std::filesystem::create_directories(folder.path() / "empty");
  const auto none = Orvik({"scan", folder / "empty"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "orvik: no bar file to scan (files ending in .csv or .csv.gz; "
            "--recursive scans sub-folders)\n");
}

// Of the 40 files, those with k = 4, 9, ... 39 are cut, so 8 fail and 32 give two hits each.
// Failures lie between good files, so an outcome stored at the wrong index would show.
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
  // The serial run is the reference; it also passes a null callback, so progress reports are
  // optional.
  const std::vector<ScanOutcome> serial =
      ScanFiles(session, files, arguments, ReadOptions(), 1, nullptr);
  size_t calls = 0;
  // The counter is a plain size_t, so this relies on the callback not running on two threads at
  // once. The test asks for at least one call and fixes no number.
  const std::vector<ScanOutcome> parallel =
      ScanFiles(session, files, arguments, ReadOptions(), 4, [&calls](size_t, size_t) { ++calls; });
  EXPECT_GE(calls, 1u);
  // The sizes are asserted first because the loop indexes both results by k.
  ASSERT_EQ(serial.size(), files.size());
  ASSERT_EQ(parallel.size(), files.size());
  for (size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(files[k]);
    // Outcomes stand in the order of the input files, whichever thread finishes first.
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
