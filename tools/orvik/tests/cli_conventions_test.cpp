// The command line's rules, shared by every command: the exit statuses,
// help, version, suggestions for mistyped names, plain messages for bad
// values, and the values the catalog reads in more than one way.
#include <gtest/gtest.h>

#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;
using test::WordsOfLine;

// Checks how whole command lines are answered: the exit status, the stream that gets the text, and
// the wording of errors, hints and notes. Both tests hand argument lists to Orvik and read back
// its status, standard output and standard error. The first walks a table of cases that each stand
// alone; the second compares pairs of runs that spell the same argument in two ways. Both read the
// same small bar fixture, so a change to that file can reach either test.
TEST(CommandLine, FollowsTheExitStatusAndMessageRules) {
  const std::string bars = Fixture("two_days.csv");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // a part of standard output ("" for none)
    const char* err;  // a part of standard error ("" for none)
  };
  // In these cases status 2 goes to a command line that cannot be understood, such as a misspelt
  // name or a value out of range. Status 1 goes to one that is well formed but needs a file or
  // library that cannot be opened. The split lets a caller tell a typing mistake from a failed
  // run.
  const Case kCases[] = {
      {{}, 2, "", "Usage: orvik"},
      {{"help"}, 0, "Subcommands:", ""},
      {{"--help"}, 0, "Exit status: 0 done; 1 the data", ""},
      {{"help", "scan"}, 0, "orvik scan data/ --recursive --date", ""},
      {{"run", "--help"}, 0, "Examples:\n  orvik run bars.csv -o values.csv", ""},
      {{"help", "scna"}, 2, "", "unknown command \"scna\"; did you mean \"scan\"?"},
      {{"sacn", bars}, 2, "", "orvik: unknown command \"sacn\"; did you mean \"scan\"?"},
      {{"frobnicate"}, 2, "", "unknown command \"frobnicate\"; the commands are functions, run,"},
      {{"--verbose", "run"}, 2, "", "unknown option \"--verbose\" before the command"},
      {{"--version"}, 0, "orvik 1.0.0\nlibrary: Orvik Engine 1.0.0 (version 10000) by BRANSOL", ""},
      {{"--version", "--library", "no-such-library"}, 1, "orvik 1.0.0\n", "cannot load"},
      {{"table", bars, "--last", "0"},
       2,
       "",
       "orvik: --last: 0 is out of range; it takes 1 or more\nRun \"orvik help table\""},
      {{"table", bars, "--last", "ten"}, 2, "", "--last: \"ten\" is not a whole number"},
      {{"bench", "--bars", "0"}, 2, "", "--bars: 0 is out of range; it takes 1 to 100000000"},
      {{"scan", bars, "--format", "xml"}, 2, "", "\"xml\" is not a format"},
      {{"scan", bars, "--date", "2026-13-01"}, 2, "", "--date \"2026-13-01\" "},
      {{"run"}, 2, "", "BARS.csv is required"},
      {{"run", bars, "--no-such-option"}, 2, "", "orvik: the following argument was not expected"},
      {{"table", bars, "--fromat", "jsonl"},
       2,
       "",
       "orvik: unknown option \"--fromat\"; did you mean \"--format\"?\nRun \"orvik help table\""},
      {{"table", bars, "--lats=3"}, 2, "", "unknown option \"--lats\"; did you mean \"--last\"?"},
      {{"scan", bars, "--recursiv"}, 2, "", "did you mean \"--recursive\"?"},
      {{"run", bars, "-O", "out.csv"}, 2, "", "unknown option \"-O\"; did you mean \"-o\"?"},
      {{"run", bars, "more", "words"},
       2,
       "",
       "the following arguments were not expected: more words\n"},
      {{"run", bars, "--function", "GetMidArrays"}, 2, "", "did you mean \"GetMidArray\"?"},
      {{"run", bars, "--arg", "peakwindow=3"}, 2, "", "did you mean \"peakWindow\"?"},
      {{"run", bars, "--arg", "blueStartTime=9:75"},
       2,
       "",
       "--arg blueStartTime: \"9:75\" is not a time (HH:MM, HH:MM:SS or HHMMSS)"},
      {{"run", bars, "--arg", "openingOnly=maybe"},
       2,
       "",
       "\"maybe\" is not yes, no, on, off, true, false or a number"},
      {{"run", Fixture("none.csv")}, 1, "", "cannot open"},
      {{"run", bars, "--library", "no-such-library"}, 1, "", "cannot load no-such-library"},
      // Function names in any case, with blanks around them.
      {{"run", bars, "--function", "getmidarray, GETR1ARRAY"},
       0,
       "date,time,GetMidArray,GetR1Array\n",
       ""},
      // Clamped and unread arguments pass, with a note each.
      {{"run", bars, "--function", "GetMidArray", "--arg", "volumePeriod=-5"},
       0,
       "date,time",
       "orvik: note: --arg volumePeriod=-5: the functions take at least 1, so 1\n"
       "orvik: note: --arg volumePeriod=-5: no function run reads it (GetMidArray)\n"},
      {{"run", bars, "--function", "GetSignalArray", "--arg", "peakWindow=2.5"},
       0,
       "",
       "--arg peakWindow=2.5: the functions cut it to a whole number, 2"},
      {{"run", bars, "--function", "GetQuantityArray", "--arg", "riskAmount=-1"},
       0,
       "",
       "--arg riskAmount=-1: not above 0, so the functions take 0"},
      {{"scan", bars, "--arg", "openingOnly=on"},
       0,
       "",
       "--arg openingOnly=1: the scanner functions always run with openingOnly on"},
  };
  for (const Case& c : kCases) {
    // The cases have no names, so the joined arguments serve as the trace and a failure shows the
    // command line that caused it.
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const auto o = Orvik(c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    // The expected part may stand anywhere in the stream, so a case fixes one fragment and the
    // rest of the message can be reworded freely.
    EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    // A refused command line must print nothing on standard output, or a program reading that
    // stream could take an error for data.
    if (c.status == 2) {
      EXPECT_EQ(o.out, "");
    }
  }
}

// Two spellings count as the same value when the complete outputs are equal, so no expected
// numbers have to be kept here.
TEST(CommandLine, ReadsTimesAndFlagsAsTheCatalogSays) {
  // HH:MM and HH:MM:SS give the HHMMSS number; yes/on/true give 1.
  const std::string bars = Fixture("two_days.csv");
  const std::vector<std::string> base = {
      "run", bars, "--function", "GetBlueSignal,GetSignalArray", "--arg", "blueFactor=1.5"};
  // The argument list is taken by value and the base goes in front of it, so each call starts from
  // the same command and base stays unchanged.
  auto with = [&base](std::vector<std::string> more) {
    more.insert(more.begin(), base.begin(), base.end());
    return Orvik(more);
  };
  // 09:16 is read as 9 * 10000 + 16 * 100 = 91600; the seconds of 09:16:30 in the next pair bring
  // it to 91630.
  EXPECT_EQ(with({"--arg", "blueStartTime=09:16", "--arg", "openingOnly=yes"}).out,
            with({"--arg", "blueStartTime=91600", "--arg", "openingOnly=1"}).out);
  EXPECT_EQ(with({"--arg", "blueEndTime=09:16:30", "--arg", "openingOnly=Off"}).out,
            with({"--arg", "blueEndTime=91630", "--arg", "openingOnly=0"}).out);
  // The equalities above would also hold if the time were ignored; this shows that the start time
  // does change the result.
  EXPECT_NE(with({"--arg", "blueStartTime=09:16"}).out, with({}).out);
}

}  // namespace
}  // namespace orvik::cli
