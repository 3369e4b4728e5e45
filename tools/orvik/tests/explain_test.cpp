// `orvik explain`: one bar of the fixture per rule, the check against the
// library on every bar under several argument sets, and the report of a
// disagreement.
#include <gtest/gtest.h>

#include "tools/orvik/explain/explain_report.h"
#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;

const std::vector<std::string> kFactors = {"--arg",          "yellowFactor=2", "--arg",
                                           "blueFactor=1.5", "--arg",          "orangeFactor=1.2"};

// Arguments passed as extra replace kFactors instead of adding to it, so an empty list runs the
// command with no --arg at all.
test::Outcome Explain(const std::string& at, std::vector<std::string> extra = kFactors) {
  std::vector<std::string> args = {"explain", Fixture("explain_rules.csv"), "--at", at};
  args.insert(args.end(), extra.begin(), extra.end());
  return Orvik(args);
}

// Numbers are compared as text and show float arithmetic: at 15:10 the blue threshold is 400 times
// 1.5, exactly 600, while the orange one is 400 times the float nearest 1.2 and prints as
// 480.00003.
TEST(ExplainCommand, NamesTheRuleThatGaveEachTierAndSignal) {
  struct Case {
    const char* name;
    const char* at;
    std::vector<std::string> want;  // in this order in the report
  };
  const Case kCases[] = {
      {"yellow buy, scanner anchored to the bar before the open",
       "2026-12-15 09:15",
       {"yellow          yes  volume 1000 is above the yellow threshold 457.14285",
        "buy             yes", "tier            yellow",
        "library         RunCoreEngine 3, GetSignalArray 1, GetPTBlueSignal 1, "
        "GetPreviousDayHigh 102, GetPreviousDayLow 98: as explained",
        "baseline        100, anchored on 2026-12-15 09:15:00, the first bar of its day in the "
        "opening window, to the rolling mean of the bar before it, 2026-12-15 09:14:00",
        "scanBuy         yes",
        "library         RunScannerCoreEngine 3, GetScanSignalArray 1: as explained"}},
      {"yellow suppressed by the follow-on rule, then blue in the window",
       "2026-12-15 09:16",
       {"yellow          no   volume 900 is above the yellow threshold 625, but it is a "
        "declining follow-on: the bar before was above its own threshold (1000 > 457.14285)",
        "blue            yes  volume 900 is above the blue threshold 468.75, time 91600 is "
        "inside",
        "tier            blue"}},
      {"yellow sell; the scanner's window shuts its signal",
       "2026-12-15 10:00",
       {"sell            yes", "GetSignalArray -1",
        "signalsAllowed  no   openingOnly is on: time 100000 is outside the opening window",
        "scanSell        no   missing: signals allowed", "GetScanSignalArray 0: as explained"}},
      {"blue out of the window, orange at the peak",
       "2026-12-15 15:10",
       {"blue            no   volume 700 is above the blue threshold 600, time 151000 is "
        "outside",
        "orange          yes  volume 700 is above the orange threshold 480.00003 and "
        "equals the rolling peak 700",
        "tier            orange", "RunCoreEngine 1"}},
      {"orange without the peak",
       "2026-12-15 15:11",
       {"orange          no   volume 650 is above the orange threshold 500 but does not equal "
        "the rolling peak 700",
        "tier            none"}},
      {"scanner before the day's open keeps the day before's anchor",
       "2026-12-15 09:14",
       {"baseline        100, anchored on 2026-12-14 09:15:00, the first bar of its day in the "
        "opening window, to its own rolling mean"}},
      {"first bar: no look-back, no previous day",
       "2026-12-14 09:15",
       {"bar before      none: the series' first bar",
        "previous day    none: the series' first day",
        "aboveDayHigh    no   the series' first day has no previous day"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto o = Explain(c.at);
    EXPECT_EQ(o.status, 0) << o.err;
    // Each search starts where the last match ended, so the texts must appear in the listed order.
    // A missing text leaves the offset alone, and the later ones are still looked for.
    size_t from = 0;
    for (const std::string& w : c.want) {
      const size_t found = o.out.find(w, from);
      EXPECT_NE(found, std::string::npos) << "missing after offset " << from << ": " << w << "\n"
                                          << o.out;
      if (found != std::string::npos) from = found + w.size();
    }
  }
}

// The command makes the comparison itself and writes MISMATCH where it finds a difference; this
// test looks for that word. ShowsEachDisagreementWithTheLibrary pins the word, so the two must
// change together, or this search could no longer find a disagreement.
TEST(ExplainCommand, AgreesWithTheLibraryOnEveryBar) {
  // Odd arguments go through the same decoding as in the library: cut
  // toward zero, raised to 1, any non-zero openingOnly.
  const std::vector<std::vector<std::string>> kArgumentSets = {
      kFactors,
      {},
      {"--arg", "volumePeriod=2.9", "--arg", "peakWindow=-4", "--arg", "yellowFactor=1.5", "--arg",
       "openingOnly=0.5", "--arg", "blueStartTime=91600.7"},
      {"--arg", "volumePeriod=nan", "--arg", "orangeFactor=1", "--arg", "blueEndTime=0"},
  };
  // A bar added to the fixture is not covered until its stamp is added here. Each stamp must name
  // an existing bar, as a missing one ends with status 1.
  const char* const kStamps[] = {"2026-12-14 09:15", "2026-12-14 09:19", "2026-12-15 09:14",
                                 "2026-12-15 09:15", "2026-12-15 09:16", "2026-12-15 09:17",
                                 "2026-12-15 10:00", "2026-12-15 10:03", "2026-12-15 15:10",
                                 "2026-12-15 15:11"};
  for (const auto& arguments : kArgumentSets) {
    for (const char* at : kStamps) {
      // Element 0 is the first --arg, so element 1 is the first name=value, enough to tell the
      // sets apart; the empty set has neither and must not be indexed.
      SCOPED_TRACE(std::string(at) + " " + (arguments.empty() ? "" : arguments[1]));
      const auto o = Explain(at, arguments);
      EXPECT_EQ(o.status, 0) << o.out << o.err;
      EXPECT_EQ(o.out.find("MISMATCH"), std::string::npos);
    }
  }
}

// The two kinds of refusal differ in status: 1 when the stamp is readable but the file has no such
// bar, 2 when the text cannot be a stamp.
TEST(ExplainCommand, RefusesABadStampOrAMissingBar) {
  auto o = Explain("2026-12-15 09:18");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("has no bar at 2026-12-15 09:18:00; the bar before is at 2026-12-15 "
                       "09:17:00, the bar after at 2026-12-15 10:00:00"),
            std::string::npos)
      << o.err;
  o = Explain("09:18");  // on the last day
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("has no bar at 2026-12-15 09:18:00; the bar before"), std::string::npos)
      << o.err;
  struct Case {
    const char* at;
    const char* err;
  };
  // 15/15/2026 fails in both slash orders, since 15 is no month. 9:15 is close enough to a time to
  // get the message on its form, while soon gets the general one.
  const Case kCases[] = {
      {"2026-02-30 09:15", "orvik: --at \"2026-02-30 09:15\" is a date that does not exist\n"},
      {"2026-12-15 25:16", "orvik: --at \"2026-12-15 25:16\" is a time that does not exist\n"},
      {"soon",
       "orvik: --at \"soon\" is not a time HH:MM[:SS] nor a date and a time separated "
       "by a space\n"},
      {"9:15", "orvik: --at \"9:15\" is not a time of the form HH:MM, HH:MM:SS or HHMMSS\n"},
      {"15/15/2026 09:15", "orvik: --at \"15/15/2026 09:15\" is a date that does not exist\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.at);
    // A bad value on the command line, refused before the library is loaded.
    o = Explain(c.at, {"--library", "no-such-library"});
    EXPECT_EQ(o.status, 2);
    // Comparing the whole text also proves the order of the checks: a complaint about the library
    // would fail the case.
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
  }
}

TEST(ExplainCommand, ReadsTheBarAsTheFileWritesItOrATimeAlone) {
  struct Case {
    const char* file;
    std::vector<std::string> at;  // --at and the options after it
    const char* bar;              // the bar the report is about
  };
  // A time alone goes to the later day, so 09:16 is bar 5, on 15 December. 12/15/2026 can only be
  // month first, as there is no month 15. Blanks around the stamp and a doubled blank inside it do
  // no harm.
  const Case kCases[] = {
      {"two_days.csv", {"2026-12-15T09:16"}, "2026-12-15 09:16:00 (bar 5 of 6)"},
      {"two_days.csv", {"09:16"}, "2026-12-15 09:16:00 (bar 5 of 6)"},
      {"two_days.csv", {" 09:15:00 "}, "2026-12-15 09:15:00 (bar 4 of 6)"},
      {"shapes/day_month_year_dash.csv", {"14-12-2026 09:17"}, "2026-12-14 09:17:00 (bar 3 of 6)"},
      {"shapes/day_month_year_dot.csv", {"15.12.2026  09:15"}, "2026-12-15 09:15:00 (bar 4 of 6)"},
      {"shapes/month_day_year_slash.csv", {"12/15/2026 09:15"}, "2026-12-15 09:15:00 (bar 4 of 6)"},
      {"shapes/day_month_name.csv",
       {"15 Dec 2026 09:17", "--date-format", "%d %b %Y"},
       "2026-12-15 09:17:00 (bar 6 of 6)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.at[0]);
    std::vector<std::string> args = {"explain", Fixture(c.file), "--at"};
    args.insert(args.end(), c.at.begin(), c.at.end());
    const auto o = Orvik(args);
    ASSERT_EQ(o.status, 0) << o.err;
    // The first line is compared in full: the path as given, then the bar's stamp in one fixed
    // form whatever the file's own date shape, and its place counted from 1.
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')), Fixture(c.file) + ", bar " + c.bar);
  }

  // A slash date that reads both ways names the bar the file has, and is
  // refused when the file has a bar at both.
  test::ScratchFolder folder;
  // 12/01/2026 fits both orders, but 13/01/2026 can only be 13 January, which settles the file as
  // day first: its bars are 12 and 13 January.
  const std::string bars =
      "date,time,open,high,low,close,volume\n12/01/2026,09:15,1,2,1,2,10\n"
      "13/01/2026,09:15,1,2,1,2,10\n";
  test::WriteFile(folder / "one.csv", bars);
  // Day first, the added row is 1 December, which is also 12/01/2026 read month first. Both
  // readings of the --at text now hit a bar, so the command refuses to choose.
  test::WriteFile(folder / "both.csv", bars + "01/12/2026,09:15,1,2,1,2,10\n");
  auto o = Orvik({"explain", folder / "one.csv", "--at", "12/01/2026 09:15"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("bar 2026-01-12 09:15:00 (bar 1 of 2)"), std::string::npos) << o.out;
  o = Orvik({"explain", folder / "both.csv", "--at", "12/01/2026 09:15"});
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("can be read as D/M/YYYY and as M/D/YYYY, and " + folder / "both.csv" +
                       " has a bar at both (2026-01-12 09:15:00, 2026-12-01 09:15:00)"),
            std::string::npos)
      << o.err;
  // Neither reading, 12 February or 2 December, has a bar, so this counts as a missing bar with
  // status 1, not as an ambiguous argument with status 2.
  o = Orvik({"explain", folder / "one.csv", "--at", "12/02/2026 09:15"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("has no bar at 2026-02-12 09:15:00 or at 2026-12-02 09:15:00; the bar "
                       "before is at 2026-01-13 09:15:00"),
            std::string::npos)
      << o.err;
}

// Calls the report directly with made-up results, so no library is needed. Each entry holds a
// function's name, the value it returned and the value the rules give.
TEST(ExplainReport, ShowsEachDisagreementWithTheLibrary) {
  BarFile bars;
  bars.Add(20261214, 91500, 100, 101, 99, 100, 100);
  EngineParameters p;
  EngineValues values;
  values.volumeBaseline = 100;
  const std::string text =
      DescribeVariant("chart", bars, 0, p, values, BarVerdict(), {},
                      {{"RunCoreEngine", 2.0f, 3.0f}, {"GetSignalArray", 0.0f, 0.0f}});
  // With a difference, the library line ends right after the values, without the "as explained" it
  // carries when they agree.
  EXPECT_NE(text.find("library         RunCoreEngine 2, GetSignalArray 0\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("MISMATCH        RunCoreEngine returned 2 where the rules above give 3"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("GetSignalArray returned"), std::string::npos);

  values.flags.yellow = true;  // the engine's classification, against no rule that holds
  // The empty list of library results leaves the yellow flag, which the default verdict does not
  // share, as the source of the mismatch.
  const std::string engine = DescribeVariant("chart", bars, 0, p, values, BarVerdict(), {}, {});
  EXPECT_NE(engine.find("MISMATCH        the engine's own classification (ClassifyBar) gives "
                        "yellow yes\n"),
            std::string::npos)
      << engine;
}

}  // namespace
}  // namespace orvik::cli
