// End-to-end tests of the commands through the command line, with the
// plug-in library built beside the test program.
#include <gtest/gtest.h>

#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;
using test::ReadFile;
using test::ScratchFolder;
using test::WordsOfLine;
using test::WriteFile;

// Runs the commands from argument list to finished output and compares what they print or write
// with values worked out for small fixtures. Each test calls Orvik, checks the status first, then
// picks lines out of the output with WordsOfLine or compares whole texts. Tests that write files
// use a ScratchFolder of their own and list its content at the end, so a leftover file shows up.
// The tests share only these tier arguments, which set the factors to 2, 1.5 and 1.2 in place of
// the defaults 8, 5 and 4; the expected tiers and signals of the tests that pass them depend on
// these numbers.
const std::vector<std::string> kTierArguments = {
    "--arg", "yellowFactor=2", "--arg", "blueFactor=1.5", "--arg", "orangeFactor=1.2"};

// Takes the first list by value and appends to that copy, so a named list such as run can be
// extended several times without growing. The order is kept, which matters because the command's
// name has to come first.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FunctionsCommand, ListsTheTableWithArgumentsAndDefaults) {
  const auto o = Orvik({"functions"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("Orvik Engine by BRANSOL, version 10000"), std::string::npos);
  EXPECT_NE(o.out.find("26 functions in the library's table"), std::string::npos);
  // Each entry holds an argument's position, name and default in the order in which the listing
  // prints them.
  const std::vector<std::vector<std::string>> arguments = {
      {"7", "volumePeriod", "50"},     {"8", "yellowFactor", "8"},
      {"9", "blueFactor", "5"},        {"10", "blueStartTime", "91500"},
      {"11", "blueEndTime", "150000"}, {"12", "peakWindow", "3"},
      {"13", "orangeFactor", "4"},     {"14", "riskAmount", "1000"},
      {"15", "openingOnly", "0"}};
  for (const auto& a : arguments) {
    // The listing right-aligns the positions in eight columns, so a one-digit position needs seven
    // blanks before it and a two-digit one six.
    auto words = WordsOfLine(o.out, std::string(a[0].size() == 1 ? "       " : "      ") + a[0]);
    // Words after the default are dropped. If the line is missing or short, resize fills up with
    // empty words, and the comparison fails instead of reading past the end.
    words.resize(3);
    EXPECT_EQ(words, a);
  }
  auto words = WordsOfLine(o.out, " 1  RunCoreEngine");
  EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 6),
            (std::vector<std::string>{"1", "RunCoreEngine", "chart", "7", "0", "positions"}));
  words = WordsOfLine(o.out, " 6  GetScanSignalArray");
  EXPECT_EQ(words[2], "scanner");
  EXPECT_NE(o.out.find("(openingOnly fixed on)"), std::string::npos);
  words = WordsOfLine(o.out, "19  GetQuantityArrayRisk");
  EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 6),
            (std::vector<std::string>{"19", "GetQuantityArrayRisk", "risk", "7", "1",
                                      "riskAmount=1000"}));
}

// Compares a complete output file with one checked by hand, so a change in a value, in the number
// format or in the column order fails here.
TEST(RunCommand, WritesTheHandCheckedValues) {
  ScratchFolder folder;
  // Names joined by commas and repeated --function options are mixed on purpose: both forms must
  // add to one list, in the order given.
  const auto o =
      Orvik(Concat({"run",        Fixture("two_days.csv"),
                    "--function", "RunCoreEngine,GetSignalArray,GetColorArray,GetScanSignalArray",
                    "--function", "GetPreviousDayHigh",
                    "--function", "GetPreviousDayLow",
                    "--function", "GetStopLossArray",
                    "--function", "GetQuantityArray",
                    "--function", "GetMidArray",
                    "--function", "GetR1Array",
                    "--function", "GetS1Array",
                    "-o",         folder / "out.csv"},
                   kTierArguments));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(ReadFile(folder / "out.csv"), ReadFile(Fixture("two_days_expected.csv")));
  // The output must be the only file left, with no temporary one beside it.
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.csv"});
}

// Both quantity functions must give 300 / 2 = 150 although they take riskAmount at different
// positions. A value passed one place off would reach another parameter and change the result.
TEST(RunCommand, PassesEachArgumentAtItsPosition) {
  // riskAmount sits at position 14 for the chart variant and at 7 for the
  // risk variant; the first bar's range is 2.
  const auto o = Orvik({"run", Fixture("two_days.csv"), "--function",
                        "GetQuantityArray,GetQuantityArrayRisk,GetYellowSignal", "--arg",
                        "riskAmount=300", "--arg", "yellowFactor=2"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(WordsOfLine(o.out, "date,time"),
            std::vector<std::string>{"date,time,GetQuantityArray,GetQuantityArrayRisk,"
                                     "GetYellowSignal"});
  // The CSV rows contain no blanks, so WordsOfLine returns the whole row as a single word.
  EXPECT_EQ(WordsOfLine(o.out, "2026-12-14,09:15:00"),
            std::vector<std::string>{"2026-12-14,09:15:00,150,150,0"});
  EXPECT_EQ(WordsOfLine(o.out, "2026-12-15,09:15:00"),
            std::vector<std::string>{"2026-12-15,09:15:00,150,150,1"});
  // Options before the file take one value each.
  const auto before = Orvik(
      {"run", "--function", "GetMidArray", "--arg", "yellowFactor=2", Fixture("two_days.csv")});
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(before.out.substr(0, before.out.find('\n')), "date,time,GetMidArray");
  // Every function by default, in table order.
  const auto all = Orvik({"run", Fixture("two_days.csv")});
  ASSERT_EQ(all.status, 0) << all.err;
  const std::string header = all.out.substr(0, all.out.find('\n'));
  // The 26 functions plus date and time make 28 columns, which 27 commas separate. A function
  // added to the table changes this number.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 27);
  EXPECT_EQ(header.rfind("date,time,RunCoreEngine,GetSignalArray,", 0), 0u);
}

// A name that is not known must be refused with a near match and the full list, so that the user
// can correct it without opening the help.
TEST(RunCommand, RefusesUnknownNamesWithTheValidOnes) {
  auto o = Orvik({"run", Fixture("two_days.csv"), "--function", "GetBuySignals"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err.rfind("orvik: unknown function \"GetBuySignals\"; did you mean "
                        "\"GetBuySignal\"? ",
                        0),
            0u)
      << o.err;
  // Only the beginning and the end of the list are compared, which shows that it is not cut short
  // without repeating all the names.
  EXPECT_NE(o.err.find("has RunCoreEngine, GetSignalArray, GetColorArray,"), std::string::npos);
  EXPECT_NE(o.err.find("GetS2Array, GetS3Array\n"), std::string::npos);

  o = Orvik({"run", Fixture("two_days.csv"), "--arg", "volumeperiod=3"});
  EXPECT_EQ(o.status, 2);
  // The names differ only in one capital letter, and the argument is still refused: unlike
  // function names, argument names have to match in case.
  EXPECT_EQ(o.err,
            "orvik: unknown argument \"volumeperiod\"; did you mean \"volumePeriod\"? the "
            "arguments are volumePeriod, "
            "yellowFactor, blueFactor, blueStartTime, blueEndTime, peakWindow, orangeFactor, "
            "riskAmount, openingOnly\n");
  o = Orvik({"run", Fixture("two_days.csv"), "--arg", "riskAmount=lots"});
  EXPECT_EQ(o.err, "orvik: --arg riskAmount: \"lots\" is not a number\n");
  o = Orvik({"run", Fixture("two_days.csv"), "--arg", "riskAmount"});
  EXPECT_EQ(o.err, "orvik: --arg takes NAME=VALUE, not \"riskAmount\"\n");
  // A library that cannot be loaded gives status 1, not 2, since the command line itself is well
  // formed.
  o = Orvik({"run", Fixture("two_days.csv"), "--library", "no-such-library"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("orvik: cannot load no-such-library", 0), 0u) << o.err;
}

TEST(RunCommand, LeavesNoPartialOutputOnBadInput) {
  ScratchFolder folder;
  WriteFile(folder / "bad.csv",
            "date,time,open,high,low,close,volume\n2026-12-14,09:15,1,1,1,1,1\n"
            "2026-12-14,09:16,1,1,1,1,1\n2026-12-14,09:17,1,1,x,1,1\n");
  // The output file exists beforehand, so the test can tell whether a failed run truncates or
  // replaces it.
  WriteFile(folder / "out.csv", "earlier output\n");
  const auto o = Orvik({"run", folder / "bad.csv", "-o", folder / "out.csv"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "orvik: " + folder / "bad.csv" + ", line 4, column 5 (low): \"x\" is not a number\n");
  EXPECT_EQ(ReadFile(folder / "out.csv"), "earlier output\n");
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"bad.csv", "out.csv"}));

  const auto missing = Orvik({"run", folder / "none.csv"});
  EXPECT_EQ(missing.status, 1);
  // The message is compared only up to the colon; the reason that follows is left open.
  EXPECT_EQ(missing.err.rfind("orvik: " + folder / "none.csv" + ": cannot open: ", 0), 0u)
      << missing.err;
}

TEST(RunCommand, AddsTheBarsColumnsAndTheSymbol) {
  auto o = Orvik({"run", Fixture("two_days.csv"), "--with-bars", "--function", "GetMidArray"});
  ASSERT_EQ(o.status, 0) << o.err;
  // The inner find locates the end of the header and the outer one the end of the first row, so
  // exactly two lines are compared.
  EXPECT_EQ(o.out.substr(0, o.out.find('\n', o.out.find('\n') + 1) + 1),
            "date,time,open,high,low,close,volume,GetMidArray\n"
            "2026-12-14,09:15:00,100,101,99,100.5,100,100\n");
  o = Orvik({"run", Fixture("shapes/several_symbols.csv"), "--symbol", "BBB", "--with-bars",
             "--function", "GetMidArray"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("date,time,symbol,open,high,low,close,volume,GetMidArray\n", 0), 0u);
  EXPECT_NE(o.out.find(",BBB,"), std::string::npos);
}

// Builds the expected text from one run per symbol and requires the run over the whole file to
// equal it. This would catch one symbol's bars leaking into the averages or day levels of the
// next.
TEST(RunCommand, RunsEverySymbolOfAFileWithItsSymbol) {
  const std::string file = Fixture("shapes/several_symbols.csv");
  const std::vector<std::string> run = {"run", file, "--function", "GetMidArray,GetSignalArray"};
  const auto whole = Orvik(Concat(run, kTierArguments));
  ASSERT_EQ(whole.status, 0) << whole.err;
  // The rows of each symbol as --symbol gives them, AAA first as in the file.
  std::string want = "date,time,symbol,GetMidArray,GetSignalArray\n";
  for (const char* symbol : {"AAA", "BBB"}) {
    const auto one =
        Orvik(Concat(Concat(run, {"--symbol", symbol, "--with-bars"}), kTierArguments));
    ASSERT_EQ(one.status, 0) << one.err;
    // The header of the single run is skipped, because want already has its own header without the
    // bar columns.
    std::istringstream lines(one.out.substr(one.out.find('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
      // date,time,symbol,open,high,low,close,volume,values: drop the bar's own five.
      size_t cut = 0;
      // After three commas cut stands behind the symbol, and five commas later end stands behind
      // the volume. Joining the text before cut to the text from end turns
      // date,time,BBB,open,high,low,close,volume,102,1 into date,time,BBB,102,1.
      for (int k = 0; k < 3; ++k) cut = line.find(',', cut) + 1;
      size_t end = cut;
      for (int k = 0; k < 5; ++k) end = line.find(',', end) + 1;
      want += line.substr(0, cut) + line.substr(end) + "\n";
    }
  }
  EXPECT_EQ(whole.out, want);
  // The expected text comes from the program too, so one literal row makes sure that the two sides
  // do not merely agree on a wrong value.
  EXPECT_NE(whole.out.find(",BBB,102,1\n"), std::string::npos);  // the BUY of BBB
}

TEST(RunCommand, WritesTheColumnsOfTableInCsvOrJsonLines) {
  // run --with-bars and table --all write the same records, in the same
  // column order, the symbol after the time.
  for (const std::string& file : {Fixture("two_days.csv"), Fixture("shapes/several_symbols.csv")}) {
    for (const char* format : {"csv", "jsonl"}) {
      SCOPED_TRACE(file + " " + format);
      std::vector<std::string> pick;
      // The file with several symbols is narrowed to one, so both commands work on six bars and
      // the line counts below fit either fixture.
      if (file.find("several") != std::string::npos) pick = {"--symbol", "BBB"};
      const auto run = Orvik(Concat({"run", file, "--with-bars", "--format", format}, pick));
      const auto table = Orvik(Concat({"table", file, "--all", "--format", format}, pick));
      ASSERT_EQ(run.status, 0) << run.err;
      ASSERT_EQ(table.status, 0) << table.err;
      EXPECT_EQ(run.out, table.out);
      // CSV has a header and six rows, seven lines in all; JSON Lines repeats the names in each
      // record and has no header.
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'),
                std::string(format) == "csv" ? 7 : 6);
    }
  }
  const auto csv = Orvik({"run", Fixture("two_days.csv"), "--function", "GetMidArray"});
  const auto defaultFormat =
      Orvik({"run", Fixture("two_days.csv"), "--function", "GetMidArray", "--format", "csv"});
  EXPECT_EQ(csv.out, defaultFormat.out);
  const auto jsonl = Orvik({"run", Fixture("shapes/several_symbols.csv"), "--function",
                            "GetPreviousDayHigh", "--format", "jsonl"});
  // A bar on the first day has no previous day, and the value that stands for this is written as a
  // plain whole number in JSON as well.
  EXPECT_EQ(jsonl.out.substr(0, jsonl.out.find('\n') + 1),
            "{\"date\":\"2026-12-14\",\"time\":\"09:15:00\",\"symbol\":\"AAA\","
            "\"GetPreviousDayHigh\":-10000000000}\n");
  // table is a format for reading on screen, so run refuses it and its message points to the
  // command that offers it.
  const auto table = Orvik({"run", Fixture("two_days.csv"), "--format", "table"});
  EXPECT_EQ(table.status, 2);
  EXPECT_NE(table.err.find("the formats are csv and jsonl (orvik table shows"), std::string::npos)
      << table.err;
}

TEST(TableCommand, WritesCsvAndJsonLines) {
  const auto csv = Orvik(
      Concat({"table", Fixture("two_days.csv"), "--last", "2", "--format", "csv"}, kTierArguments));
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string header, first, second, extra;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  // A further read has to fail, which proves that --last 2 gave two rows and no more.
  EXPECT_FALSE(std::getline(lines, extra));
  EXPECT_EQ(header.rfind("date,time,open,high,low,close,volume,RunCoreEngine,GetSignalArray,", 0),
            0u);
  EXPECT_EQ(second.rfind("2026-12-15,09:17:00,", 0), 0u);
  // Equal numbers of commas mean that the row has a value for each column of the header.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','),
            std::count(second.begin(), second.end(), ','));
  // The summary goes to standard error, so standard output holds nothing but CSV and can be piped
  // on.
  EXPECT_EQ(csv.err.rfind("The last 2 of 6 bars", 0), 0u);
  const auto jsonl = Orvik({"table", Fixture("two_days.csv"), "--last", "1", "--format", "jsonl"});
  EXPECT_EQ(jsonl.out.rfind("{\"date\":\"2026-12-15\",\"time\":\"09:17:00\",\"open\":", 0), 0u);
  EXPECT_EQ(jsonl.out.back(), '\n');
  EXPECT_EQ(std::count(jsonl.out.begin(), jsonl.out.end(), '\n'), 1);
  // Whole numbers in full, not 1e+05.
  const auto first2 = Orvik({"table", Fixture("two_days.csv"), "--last", "6", "--format", "csv"});
  EXPECT_NE(first2.out.find(",-10000000000,"), std::string::npos);
  EXPECT_EQ(first2.out.find("e+"), std::string::npos);
}

// A bar appears once in each block, and the last argument of WordsOfLine picks which of these
// lines is read: 1 chart, 2 scanner, 3 risk, 4 levels. Reordering the blocks would therefore break
// these checks.
TEST(TableCommand, ShowsCodesWithTheirNames) {
  const auto o = Orvik(Concat({"table", Fixture("two_days.csv"), "--last", "3"}, kTierArguments));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.rfind("The last 3 of 6 bars of ", 0), 0u);
  EXPECT_EQ(o.out.rfind("Chart variant: ", 0), 0u);
  EXPECT_EQ(o.out.find("2026-12-14"), std::string::npos);  // only the last 3 bars
  // Chart block: date time close volume Core Yellow Blue Orange PTBlue Color Signal Buy Sell
  EXPECT_EQ(WordsOfLine(o.out, "2026-12-15  09:15", 1),
            (std::vector<std::string>{"2026-12-15", "09:15", "102.5", "1000", "3", "Y", "1", "0",
                                      "0", "1", "10344945", "Y", "1", "BUY", "1", "0"}));
  // A zero code has no name beside it, so this row has 14 words where the yellow bar above has 16:
  // the core value lacks its Y and the signal its BUY.
  EXPECT_EQ(WordsOfLine(o.out, "2026-12-15  09:16", 1),
            (std::vector<std::string>{"2026-12-15", "09:16", "99.5", "100", "0", "0", "0", "0", "0",
                                      "11119017", "-", "0", "0", "0"}));
  // Scanner block: date time close Core Signal Buy Sell PrevDayHigh PrevDayLow DotBase
  EXPECT_EQ(WordsOfLine(o.out, "2026-12-15  09:17", 2),
            (std::vector<std::string>{"2026-12-15", "09:17", "98.5", "3", "Y", "-1", "SELL", "0",
                                      "1", "102", "99", "0"}));
  // Risk block: date time high low StopLoss Quantity QtyRisk Mid
  EXPECT_EQ(
      WordsOfLine(o.out, "2026-12-15  09:16", 3),
      (std::vector<std::string>{"2026-12-15", "09:16", "102.5", "99", "3.5", "285", "285", "100"}));
  // Levels block: date time high low R1 R2 R3 S1 S2 S3
  EXPECT_EQ(WordsOfLine(o.out, "2026-12-15  09:16", 4),
            (std::vector<std::string>{"2026-12-15", "09:16", "102.5", "99", "106", "109.5", "113",
                                      "95.5", "92", "88.5"}));
  // No line may be longer than 100 characters, so that the blocks do not wrap in a terminal of
  // that width.
  std::istringstream lines(o.out);
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 100u) << line;

  const auto first = Orvik({"table", Fixture("two_days.csv")});
  EXPECT_NE(first.out.find("none: no previous day yet"), std::string::npos);

  // --events: only the two yellow bars, in every block.
  const auto events = Orvik(Concat({"table", Fixture("two_days.csv"), "--events"}, kTierArguments));
  ASSERT_EQ(events.status, 0) << events.err;
  EXPECT_EQ(events.err.rfind("2 bars with a volume tier or a signal, of the 6 bars of ", 0), 0u);
  // An empty list means that no line matched: the bar at 09:16 has neither tier nor signal and
  // must be left out.
  EXPECT_EQ(WordsOfLine(events.out, "2026-12-15  09:16"), std::vector<std::string>{});
  EXPECT_EQ(WordsOfLine(events.out, "2026-12-15  09:17", 4).size(), 10u);
  // Factors of 100 lie beyond the fixture's volumes, so no bar reaches a tier. The command then
  // says so on standard error and prints no empty blocks.
  const auto none =
      Orvik({"table", Fixture("two_days.csv"), "--events", "--arg", "yellowFactor=100", "--arg",
             "blueFactor=100", "--arg", "orangeFactor=100"});
  EXPECT_EQ(none.err.find("No bar of the 6 bars of "), 0u) << none.err;
  EXPECT_EQ(none.out, "");
}

TEST(TableCommand, ShowsEveryBarAndTheSymbolWhenAsked) {
  const auto all = Orvik({"table", Fixture("two_days.csv"), "--all"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.err.rfind("All 6 bars of ", 0), 0u) << all.err;
  // The file has six bars, so --all and --last 6 must print the same text; only the summary line
  // may differ.
  EXPECT_EQ(all.out, Orvik({"table", Fixture("two_days.csv"), "--last", "6"}).out);
  // The two options contradict each other, and the command refuses both together instead of
  // choosing one.
  EXPECT_EQ(Orvik({"table", Fixture("two_days.csv"), "--all", "--last", "2"}).status, 2);

  const auto bbb = Orvik(
      Concat({"table", Fixture("shapes/several_symbols.csv"), "--symbol", "BBB", "--last", "1"},
             kTierArguments));
  ASSERT_EQ(bbb.status, 0) << bbb.err;
  // Every block: date time symbol, then the block's own columns.
  EXPECT_EQ(WordsOfLine(bbb.out, "date ", 1)[2], "symbol");
  // These are the columns of the chart block with the symbol inserted as the third word, which
  // moves the close and all that follows one place to the right.
  EXPECT_EQ(WordsOfLine(bbb.out, "2026-12-15  09:17", 1),
            (std::vector<std::string>{"2026-12-15", "09:17", "BBB", "98.5", "1000", "3", "Y", "1",
                                      "0", "0", "1", "10344945", "Y", "-1", "SELL", "0", "1"}));
  EXPECT_EQ(WordsOfLine(bbb.out, "2026-12-15  09:17", 4)[2], "BBB");
}

// Counts SVG fragments instead of comparing the whole picture, so the layout can move while the
// number of markers and lines stays fixed. The fragments include attribute order and quoting, so a
// change in how elements are written also needs a change here.
TEST(ChartCommand, DrawsMarkersLevelsAndHostColours) {
  ScratchFolder folder;
  const auto o = Orvik(Concat(
      {"chart", Fixture("two_days.csv"), "-o", folder / "c.svg", "--levels"}, kTierArguments));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "wrote " + folder / "c.svg" +
                       " (6 bars from 2026-12-14 09:15:00 to 2026-12-15 09:17:00)\n");
  const std::string svg = ReadFile(folder / "c.svg");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  EXPECT_EQ(svg.find("href"), std::string::npos);  // self-contained
  // The search resumes one character after each hit, so no later occurrence is missed.
  auto count = [&svg](const std::string& s) {
    size_t n = 0;
    for (size_t at = svg.find(s); at != std::string::npos; at = svg.find(s, at + 1)) ++n;
    return n;
  };
  // Two yellow volume bars in 0x00BBGGRR 0x9DD9F1 (outlined), four without tier, besides
  // the legend.
  EXPECT_EQ(count("fill=\"#F1D99D\" stroke=\"#7a6a3a\""), 2u + 1u);
  // The grey 11119017 is 0xA9A9A9, whose three bytes are equal, so the swap from blue-green-red to
  // red-green-blue leaves it as it is.
  EXPECT_EQ(count("fill=\"#A9A9A9\"/>"), 4u + 1u);
  // One triangle marks the bar and the second is the sample in the legend; the same holds for
  // SELL.
  EXPECT_EQ(count("Z\" fill=\"#1a7f37\"/>"), 1u + 1u);  // the BUY triangle
  EXPECT_EQ(count("Z\" fill=\"#cf222e\"/>"), 1u + 1u);  // the SELL triangle
  EXPECT_EQ(count("<circle cx="), 2u);                  // the scanner's BUY and SELL
  EXPECT_EQ(count("stroke-dasharray=\"6 3\""), 2u);     // previous day high and low
  EXPECT_EQ(count("stroke-opacity=\"0.8\""), 6u);       // R1-R3, S1-S3
  EXPECT_EQ(count(">2026-12-14</text>") + count(">2026-12-15</text>"), 2u);

  const auto oneDay =
      Orvik({"chart", Fixture("two_days.csv"), "-o", folder / "d.svg", "--days", "1"});
  EXPECT_EQ(oneDay.out.find("(3 bars from 2026-12-15 09:15:00"), oneDay.out.find('('));
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"c.svg", "d.svg"}));
}

// Uses a different tick for each output, since the tick decides both the rounding and the number
// of decimals: 0.05 turns 102.5 into 102.50, while 0.5 shows 102.5.
TEST(RoundOption, RoundsPricesOfTableScanAndChartOnly) {
  const auto table = Orvik(
      Concat({"table", Fixture("two_days.csv"), "--last", "3", "--round", "0.05"}, kTierArguments));
  ASSERT_EQ(table.status, 0) << table.err;
  // Prices get the tick's decimals; volume, tiers, colours and quantities stay.
  EXPECT_EQ(WordsOfLine(table.out, "2026-12-15  09:15", 1),
            (std::vector<std::string>{"2026-12-15", "09:15", "102.50", "1000", "3", "Y", "1", "0",
                                      "0", "1", "10344945", "Y", "1", "BUY", "1", "0"}));
  EXPECT_EQ(WordsOfLine(table.out, "2026-12-15  09:16", 3),
            (std::vector<std::string>{"2026-12-15", "09:16", "102.50", "99.00", "3.50", "285",
                                      "285", "100.00"}));
  // A tick of 1 puts 98.5 exactly between two prices. It must become 99, where rounding halves to
  // the even number would give 98; the volume of 1000 is not a price and stays.
  const auto csv =
      Orvik({"table", Fixture("two_days.csv"), "--last", "1", "--format", "csv", "--round", "1"});
  EXPECT_NE(csv.out.find("\n2026-12-15,09:17:00,100,100,98,99,1000,"), std::string::npos)
      << csv.out;  // 99.5 and 98.5 go away from zero

  const auto scan = Orvik({"scan", Fixture("two_days.csv"), "--round", "0.5"});
  EXPECT_EQ(WordsOfLine(scan.out, "two_days", 1),
            (std::vector<std::string>{"two_days", "2026-12-15", "09:15:00", "102.5", "BUY", "2.0",
                                      "500", "102.0", "99.0"}));

  const auto chart = Orvik({"chart", Fixture("two_days.csv"), "-o", "-", "--round", "0.05"});
  EXPECT_NE(chart.out.find("<title>2026-12-15 09:16; open 102.50  high 102.50  low 99.00  close "
                           "99.50; volume 100"),
            std::string::npos);

  const auto run = Orvik({"run", Fixture("two_days.csv"), "--round", "0.05"});
  EXPECT_EQ(run.status, 2);  // run's CSV keeps the exact values
  // A tick of 0 gives no grid to round to, so it is refused as a bad value.
  EXPECT_EQ(Orvik({"table", Fixture("two_days.csv"), "--round", "0"}).status, 2);
}

// Times differ from run to run, so only the layout, the names and the statuses are checked. Few
// bars and a single repetition keep the test short.
TEST(BenchCommand, TimesEveryFunction) {
  const auto o = Orvik({"bench", "--bars", "2000", "--repetitions", "1"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.rfind("Median of 1 batches per function over 2000 synthetic bars", 0), 0u);
  EXPECT_EQ(o.out.rfind("function ", 0), 0u);
  // The five words are the function, its variant and three timings, the same columns that the CSV
  // header names.
  EXPECT_EQ(WordsOfLine(o.out, "GetS3Array").size(), 5u);
  EXPECT_EQ(WordsOfLine(o.out, "GetQuantityArrayRisk")[1], "risk");
  EXPECT_FALSE(WordsOfLine(o.out, "all functions").empty());
  const auto csv = Orvik({"bench", "--bars", "500", "--repetitions", "1", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(
      csv.out.rfind("function,variant,ms_per_call,ns_per_bar,mbars_per_s\nRunCoreEngine,chart,", 0),
      0u);
  // Two functions, on the arrays laid out as the Windows heap puts them.
  const auto at64K = Orvik({"bench", "--bars", "700", "--repetitions", "1", "--arrays", "64k",
                            "--function", "getsignalarray,RunCoreEngine"});
  ASSERT_EQ(at64K.status, 0) << at64K.err;
  EXPECT_NE(at64K.err.find("16 bytes past 64 KB boundaries"), std::string::npos);
  // The first name must start right after the header line. RunCoreEngine comes earlier in the
  // library's table, so this fails if the table's order is used. The name was given in lower case
  // and is printed in the library's spelling.
  EXPECT_EQ(at64K.out.find("GetSignalArray"), at64K.out.find('\n') + 1);  // in the order asked
  EXPECT_FALSE(WordsOfLine(at64K.out, "RunCoreEngine").empty());
  EXPECT_TRUE(WordsOfLine(at64K.out, "GetColorArray").empty());
  EXPECT_EQ(Orvik({"bench", "--bars", "700", "--arrays", "4k"}).status, 2);
  // GetSignal is only the beginning of a known name; a partial name must be refused, not
  // completed.
  EXPECT_EQ(Orvik({"bench", "--bars", "700", "--function", "GetSignal"}).status, 2);
}

}  // namespace
}  // namespace orvik::cli
