// The interactive chart page: the texts and clock it encodes, the trade
// rows it reads back, its options, and the page as written.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/orvik/chart/base64_text.h"
#include "tools/orvik/chart/page_data.h"
#include "tools/orvik/chart/trade_rows.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/reader/line_source.h"
#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

// In the expected JSON, "d" lists each text once in order of first use and "i" walks the bars: a
// number from 0 up picks a text, and -n repeats the last pick n more times. So [0,-1,1,0,-2] is
// text 0 twice, text 1 once and text 0 three times, six bars in all. Where few texts repeat, "p"
// simply holds one text per bar.
TEST(PageData, TextColumnsHoldTheRunnersTextsOnceWithRuns) {
  struct Case {
    const char* name;
    std::vector<float> values;
    // The window into `values`. With first 1 and count 6 of eight values, the 7 at either end must
    // not reach the output.
    size_t first, count;
    const char* want;
  };
  // NaN differs from itself and -0 equals 0 under float comparison, so the window case holds only
  // if runs and texts are not matched by plain ==.
  const Case kCases[] = {
      {"a constant column is one run", {0, 0, 0, 0}, 0, 4, R"({"d":["0"],"i":[0,-3]})"},
      {"runs and a text seen before",
       {99.95f, 99.95f, -1e10f, 99.95f, 99.95f, 99.95f},
       0,
       6,
       R"({"d":["99.95","-10000000000"],"i":[0,-1,1,0,-2]})"},
      {"the window alone, signed zero and nan kept",
       {7, -0.0f, -0.0f, NAN, NAN, NAN, NAN, 7},
       1,
       6,
       R"({"d":["-0","nan"],"i":[0,-1,1,-3]})"},
      {"mostly distinct: one text per bar",
       {1.5f, 100.1f, 100.1f, 1e-05f},
       0,
       4,
       R"({"p":["1.5","100.1","100.1","1e-05"]})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string out;
    AppendTextColumn(out, c.values, c.first, c.count);
    EXPECT_EQ(out, c.want);
  }
}

// Dates are passed as yyyymmdd and times as hhmmss, both as plain integers, so 91500 is 09:15:00.
// The checks cover the epoch, a day before it and a leap day.
TEST(PageData, TheClockIsTheFilesWallClockAsUtcAndAlwaysMovesOn) {
  EXPECT_EQ(WallClockSeconds(19700101, 0), 0);
  EXPECT_EQ(WallClockSeconds(19691231, 0), -86400);
  EXPECT_EQ(WallClockSeconds(20261214, 91500), 1797239700);
  EXPECT_EQ(WallClockSeconds(20240229, 235959), 1709251199);

  // A clock that repeats an hour (a zone's autumn change) still steps on.
  BarFile bars;
  // The times are 01:59, 02:00, 01:59 and 02:00. The third bar would step back, so it is put one
  // second after the second, at 02:00:01. The fourth, at 02:00:00, is then behind that too and
  // moves to 02:00:02, which gives the steps 60, 1, 1.
  for (const int32_t t : {15900, 20000, 15900, 20000}) bars.Add(20261101, t, 1, 1, 1, 1, 1);
  const std::vector<std::vector<float>> none;
  PageData d;
  // PageData holds pointers here, so `bars` and `none` must outlive the PageDataJson call.
  d.bars = &bars;
  d.count = bars.size();
  d.values = &none;
  const std::string json = PageDataJson(d);
  EXPECT_NE(json.find("\"dt\":[60,1,1]"), std::string::npos) << json;
}

TEST(Base64, EncodesAsTheStandardAlphabetWithPadding) {
  // The last input needs its explicit length, as a literal alone would end at the zero byte. Its
  // bytes above 127 also catch sign extension where char is signed: ff fe 00 splits into the
  // six-bit values 63, 63, 56, 0, which are "//4A".
  const std::pair<std::string, const char*> kCases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\0", 3), "//4A"},
  };
  for (const auto& [in, want] : kCases) {
    SCOPED_TRACE(want);
    std::string out;
    AppendBase64(out, in);
    EXPECT_EQ(out, want);
  }
}

// These 14 columns fix the field order of the rows written in the tests below.
const char kTradesHeader[] =
    "file,symbol,side,date,entry_time,entry,stop,target,quantity,exit_time,exit,reason,pnl,r\n";

// The rows also cover an empty target, a quoted comma in the file name and a CRLF line end.
TEST(TradeRows, KeepsTheRowsOfTheSymbolAsWritten) {
  const std::string text = std::string(kTradesHeader) +
                           "a.csv,AAA,BUY,2026-12-15,09:16:00,101.4,99.4,,500,15:11:00,99.4,stop,"
                           "-1000,-1\n"
                           "b.csv,BBB,SELL,2026-12-15,09:17:00,9,10,8,5,09:20:00,8,target,5,1\n"
                           "\"a, b.csv\",AAA,SELL,2026-12-16,10:00:00,9,10,8,5,10:05:00,8,target,"
                           "5,1\r\n";
  const std::vector<BacktestRow> rows = ReadTradeRows("t.csv", text, "AAA");
  // Must stop the test on failure, because the lines below index both rows.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].buy);
  EXPECT_EQ(rows[0].line, 2);
  EXPECT_EQ(rows[0].entryTime, 91600);
  EXPECT_EQ(rows[0].exitTime, 151100);
  EXPECT_EQ(rows[0].texts.entry, "101.4");
  EXPECT_EQ(rows[0].texts.target, "");
  EXPECT_EQ(rows[0].texts.reason, "stop");
  EXPECT_FALSE(rows[1].buy);
  EXPECT_EQ(rows[1].line, 4);
  EXPECT_EQ(rows[1].date, 20261216);
}

TEST(TradeRows, ABadFileNamesItselfAndTheLine) {
  // The cases below cut this row at fixed offsets: 9 is after the symbol, 13 after the side, 24
  // after the date and 35 after the entry price. A change to its first fields must move those
  // numbers too.
  const std::string good = "a.csv,AAA,BUY,2026-12-15,09:16:00,1,0.5,2,5,09:20:00,2,target,5,1\n";
  struct Case {
    const char* name;
    std::string text;
    const char* want;
  };
  // The bad side stands in a BBB row although AAA is asked for, so rows of other symbols are
  // checked as well.
  const Case kCases[] = {
      {"empty", "", "t.csv: the file is empty"},
      {"a missing column", "file,symbol,side\n", "t.csv, line 1: the header has no column date"},
      {"too few fields", kTradesHeader + std::string("a.csv,AAA,BUY\n"),
       "t.csv, line 2: 3 fields where the header has 14"},
      {"a bad side", kTradesHeader + good + "a.csv,BBB,HOLD" + good.substr(13),
       "t.csv, line 3: side \"HOLD\" is not BUY or SELL"},
      {"a bad date", kTradesHeader + std::string("a.csv,AAA,BUY,2026-13-15") + good.substr(24),
       "t.csv, line 2: date \"2026-13-15\""},
      {"a bad number",
       kTradesHeader + std::string("a.csv,AAA,BUY,2026-12-15,09:16:00,1x") + good.substr(35),
       "t.csv, line 2: entry \"1x\" is not a number"},
      {"no row of the symbol", kTradesHeader + std::string("b.csv,BBB") + good.substr(9),
       "t.csv: no trade row is of the symbol \"AAA\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    try {
      ReadTradeRows("t.csv", c.text, "AAA");
      ADD_FAILURE() << "no error";
    } catch (const CommandError& e) {
      // rfind with position 0 tests for a prefix, which leaves the message free to go on after the
      // wanted part.
      EXPECT_EQ(std::string(e.what()).rfind(c.want, 0), 0u) << e.what();
    }
  }
}

// The JSON inside a written page.
std::string PageJson(const std::string& page) {
  // Must match the page's opening tag exactly. If it is not found the result is empty, and if
  // unpacking fails it is the reason, so a caller's check fails with something to read.
  const std::string open = "<script id=\"orvik-data\" type=\"application/octet-stream\">";
  const size_t at = page.find(open);
  if (at == std::string::npos) return "";
  const size_t end = page.find("</script>", at);
  const std::string text = page.substr(at + open.size(), end - at - open.size());
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const char* const kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The length 64 keeps the literal's closing zero out of the search.
    const char* p = std::char_traits<char>::find(kAlphabet, 64, c);
    // Skips characters outside the alphabet, such as the = padding.
    if (p == nullptr) continue;
    bits = bits << 6 | static_cast<uint32_t>(p - kAlphabet);
    // Each character adds six bits, and a byte is taken as soon as eight are waiting. For "Zg==",
    // 25 and 32 make twelve bits; the upper eight are 'f' and the last four are dropped. At most
    // twelve bits are ever needed, so older ones may fall off the top of `bits`.
    if ((count += 6) >= 8) {
      count -= 8;
      bytes += static_cast<char>(bits >> count & 255);
    }
  }
  std::string json, why;
  if (!Gunzip(bytes, &json, &why)) return "gunzip: " + why;
  return json;
}

// The upper-case .HTML, given without --format, shows that the page format is taken from the
// extension whatever its case.
TEST(ChartPageCommand, WritesOneSelfContainedPageOfTheWholeFile) {
  ScratchFolder folder;
  const auto o = Orvik({"chart", Fixture("two_days.csv"), "-o", folder / "two.HTML"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string page = ReadFile(folder / "two.HTML");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<title>two_days: 2026-12-14 to 2026-12-15, "), std::string::npos);
  // Each of these would make the page load something from elsewhere.
  for (const char* outside : {"<script src", "<link", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none';"),
            std::string::npos);
  EXPECT_NE(page.find("Apache License"), std::string::npos);  // the library's licence
  const std::string json = PageJson(page);
  EXPECT_EQ(json.rfind("{\"title\":\"two_days: ", 0), 0u) << json.substr(0, 80);
  // Both days, and every function of the table after the bar's columns.
  EXPECT_NE(json.find("\"name\":\"volume\""), std::string::npos);
  EXPECT_NE(json.find("\"name\":\"GetS3Array\""), std::string::npos);

  // A window option chooses the bars as for the SVG.
  const auto day =
      Orvik({"chart", Fixture("two_days.csv"), "--format", "html", "-o", "-", "--days", "1"});
  ASSERT_EQ(day.status, 0) << day.err;
  // With `-o -` the page comes on standard output. One day is the last one, so the title names
  // 2026-12-15 alone.
  EXPECT_NE(PageJson(day.out).find("\"title\":\"two_days: 2026-12-15, "), std::string::npos);

  // Without -o, the page goes beside the input.
  WriteFile(folder / "bars.csv", ReadFile(Fixture("two_days.csv")));
  // The input is a copy in the scratch folder, so the page lands there and not among the fixtures.
  const auto beside = Orvik({"chart", folder / "bars.csv", "--format", "html"});
  ASSERT_EQ(beside.status, 0) << beside.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "bars.html"));
}

// Status 2 is for options that contradict each other or lack one, and status 1 for a trades file
// whose content does not fit.
TEST(ChartPageCommand, RefusesOptionsThatDoNotFit) {
  ScratchFolder folder;
  WriteFile(folder / "t.csv", std::string(kTradesHeader) +
                                  "x,OTHER,BUY,2026-12-14,09:16:00,1,0.5,2,5,09:20:00,2,t,5,1\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case kCases[] = {
      {"--trades on an SVG",
       {"-o", folder / "c.svg", "--trades", folder / "t.csv"},
       2,
       "orvik: --trades is drawn on the HTML page only"},
      {"--format svg for an HTML name",
       {"--format", "svg", "-o", folder / "c.html"},
       2,
       "orvik: --format svg, but -o"},
      {"a page of standard input without -o", {"--format", "html"}, 2, ""},
      {"no trade of the file's symbol",
       {"--format", "html", "-o", "-", "--trades", folder / "t.csv"},
       1,
       "orvik: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"chart", Fixture("two_days.csv")};
    // Chosen by the case's name, so renaming that case in the table would quietly run it on the
    // fixture instead of standard input.
    if (std::string(c.name) == "a page of standard input without -o") args[1] = "-";
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto o = Orvik(args);
    EXPECT_EQ(o.status, c.status) << o.err;
    // An empty `err` is a prefix of any text, so the standard input case checks the status alone.
    EXPECT_EQ(o.err.rfind(c.err, 0), 0u) << o.err;
    if (c.status == 1) {
      EXPECT_NE(o.err.find("t.csv: no trade row is of the symbol"), std::string::npos);
    }
    // A refused command must leave no output file behind; cases that name neither file pass this
    // trivially.
    EXPECT_FALSE(std::filesystem::exists(folder / "c.svg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "c.html"));
  }
}

}  // namespace
}  // namespace orvik::cli
