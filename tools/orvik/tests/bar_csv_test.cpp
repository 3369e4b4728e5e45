/*
 * Checks the bar reader by feeding it short texts and comparing bars, notes and error messages
 * exactly. Accepted layouts are compared with the bars of one plain reference text, and refused
 * ones with the full message a user would see. Later tests cover notes, rows cut at the end of a
 * file, randomly damaged text, and writing bars and reading them back. ParseBarCsv is given text
 * directly, while ReadBarCsv is tested through scratch files and standard input, where file size
 * and gzip come into play.
 */
#include "tools/orvik/reader/bar_csv.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <zlib.h>

#include <limits>

#include "tests/support/same_bits.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/synthetic_bars.h"
#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

// The reference bars for the layout and gzip tests. The second time has seconds and the third bar
// starts a new day, so that both have to survive each layout. It is an array, not a pointer,
// because the gzip test takes its length with sizeof.
const char kPlain[] =
    "date,time,open,high,low,close,volume\n"
    "2026-12-14,09:15,100,101,99,100.5,1200\n"
    "2026-12-14,09:16:30,100.5,102,100,101,800\n"
    "2026-12-15,09:15,101,103,101,102.5,1000\n";

// Compares the bars alone, not the notes or the symbol, so two layouts may differ in those and
// still pass. The float arrays are compared by their bits, so a price that is off by one rounding
// step fails.
void ExpectSameBars(const BarFile& a, const BarFile& b) {
  // Leaves just this helper when the sizes differ; the calling test goes on.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.time, b.time);
  EXPECT_SAME_BITS(a.bars.open, b.bars.open);
  EXPECT_SAME_BITS(a.bars.high, b.bars.high);
  EXPECT_SAME_BITS(a.bars.low, b.bars.low);
  EXPECT_SAME_BITS(a.bars.close, b.bars.close);
  EXPECT_SAME_BITS(a.bars.volume, b.bars.volume);
  EXPECT_SAME_BITS(a.bars.timeOfDay, b.bars.timeOfDay);
  EXPECT_SAME_BITS(a.bars.dayKey, b.bars.dayKey);
}

TEST(ParseBarCsv, DerivesTimeOfDayAndDayKey) {
  BarFile bars;
  CsvError error;
  ASSERT_TRUE(ParseBarCsv(kPlain, "plain.csv", &bars, &error)) << error.ToString();
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars.date, (std::vector<int32_t>{20261214, 20261214, 20261215}));
  // The time of day is HHMMSS as a number, so 09:16:30 becomes 91630.
  EXPECT_SAME_BITS(bars.bars.timeOfDay, (std::vector<float>{91500, 91630, 91500}));
  // The day key is the date with 1900 taken off the year: 2026-12-14 gives 126 x 10000 + 1214 =
  // 1261214.
  EXPECT_SAME_BITS(bars.bars.dayKey, (std::vector<float>{1261214, 1261214, 1261215}));
  EXPECT_SAME_BITS(bars.bars.close[0], 100.5f);
  EXPECT_SAME_BITS(bars.bars.volume[1], 800.0f);
}

TEST(DayKey, IsExactAndDistinctForNeighbouringDays) {
  // YYYYMMDD as a float merges neighbours above 2^24; the key must not.
  EXPECT_EQ(static_cast<float>(20261212), static_cast<float>(20261213));
  // The first date the reader takes, one in the middle, and the last but one, so that the next day
  // is still within range.
  for (int32_t date : {19000101, 20261212, 29991230}) {
    SCOPED_TRACE(date);
    const float key = DayKey(date), next = DayKey(NextDate(date));
    EXPECT_LT(key, next);
    // Converting the key back without loss shows that the float held it exactly. For 1900-01-01
    // the key is 0 x 10000 + 101 = 101.
    EXPECT_EQ(static_cast<int32_t>(key), (date / 10000 - 1900) * 10000 + date % 10000);
  }
  // The largest key is 1099 x 10000 + 1231 = 10991231, well under the limit, so whole days stay
  // distinct over the full range of years.
  EXPECT_LT(DayKey(29991231), 16777216.0f);
}

TEST(ParseBarCsv, AcceptsEveryLayoutOfTheSameBars) {
  BarFile want;
  CsvError error;
  ASSERT_TRUE(ParseBarCsv(kPlain, "plain.csv", &want, &error));
  struct Case {
    const char* name;
    const char* text;
  };
  // Each text spells the three bars of kPlain in another way. The slash dates need no
  // --date-format because 14 and 15 cannot be months, which settles the order for the whole file.
  // A delimiter at the end of a row is accepted when all data rows have it. The text with the
  // byte-order mark also leaves out the last line end and writes 1000 as 1e3.
  const Case kCases[] = {
      {"semicolons",
       "date;time;open;high;low;close;volume\n2026-12-14;09:15;100;101;99;100.5;1200\n"
       "2026-12-14;09:16:30;100.5;102;100;101;800\n2026-12-15;09:15;101;103;101;102.5;1000\n"},
      {"tabs, compact dates and times",
       "date\ttime\topen\thigh\tlow\tclose\tvolume\n20261214\t091500\t100\t101\t99\t100.5\t1200\n"
       "20261214\t091630\t100.5\t102\t100\t101\t800\n20261215\t091500\t101\t103\t101\t102."
       "5\t1000\n"},
      {"one datetime column, any order, any case, extra column",
       "Volume,CLOSE,symbol,DateTime,Low,High,Open\n1200,100.5,X,2026-12-14 09:15,99,101,100\n"
       "800,101,X,2026-12-14T09:16:30,100,102,100.5\n1000,102.5,X,2026-12-15 "
       "09:15:00,101,103,101\n"},
      {"byte-order mark, CR-LF, blank lines, quotes and spaces",
       "\xEF\xBB\xBF\"date\",\"time\",open,high,low,close,volume\r\n\r\n"
       "\"2026-12-14\", 09:15 ,100,101,99,100.5,+1200\r\n"
       "2026-12-14,\"09:16:30\",100.5,102,100,101,800\r\n   \r\n"
       "2026-12-15,09:15,101,103,101,102.5,1e3"},
      {"a date column named as YYYYMMDD, a time column as HHMMSS",
       "<TICKER>,<DTYYYYMMDD>,<TMHHMMSS>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\n"
       "X,20261214,091500,100,101,99,100.5,1200\nX,20261214,091630,100.5,102,100,101,800\n"
       "X,20261215,091500,101,103,101,102.5,1000\n"},
      {"a delimiter after the last field of every data row",
       "date;time;open;high;low;close;volume\n2026-12-14;09:15;100;101;99;100.5;1200;\n"
       "2026-12-14;09:16:30;100.5;102;100;101;800; \n2026-12-15;09:15;101;103;101;102.5;1000;"
       "\n"},
      {"the same, with slash dates whose order the rows tell",
       "date,time,open,high,low,close,volume\n12/14/2026,09:15,100,101,99,100.5,1200,\n"
       "12/14/2026,09:16:30,100.5,102,100,101,800,\n12/15/2026,09:15,101,103,101,102.5,1000,"
       "\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new BarFile for each layout, so bars of an earlier case cannot hide a row that was lost.
    BarFile got;
    ASSERT_TRUE(ParseBarCsv(c.text, "layout.csv", &got, &error)) << error.ToString();
    ExpectSameBars(got, want);
  }
}

TEST(ParseBarCsv, RefusesBadInputNamingFileLineAndColumn) {
  const std::string header = "date,time,open,high,low,close,volume\n";
  struct Case {
    const char* name;
    // A std::string and not a char pointer, because the UTF-16 case contains zero bytes and has to
    // be built with its length.
    std::string text;
    // The complete text of the error, with file, line and column where they apply. A change of
    // wording in the reader has to be made here too.
    const char* message;
    // The options have defaults so that a case can stop after its message. Their order matters: a
    // case that sets a later one must fill in those before it.
    std::vector<std::string> columns = {};
    std::string tz = "";
    std::string symbol = "";
    std::string dateFormat = "";
  };
  const Case kCases[] = {
      {"empty file", "", "f.csv: the file is empty"},
      {"blank lines only", "\n \r\n\t\n", "f.csv: the file is empty"},
      {"header only", header, "f.csv: the file has a header but no bars"},
      {"no delimiter", "date time open\n",
       "f.csv, line 1: the header row has no comma, "
       "semicolon or tab between column names"},
      {"missing volume", "date,time,open,high,low,close\n",
       "f.csv, line 1: missing column volume (the header has \"date\", \"time\", \"open\", "
       "\"high\", \"low\", \"close\"; --columns FIELD=HEADER names others)"},
      {"no date at all", "open,high,low,close,volume\n",
       "f.csv, line 1: missing column date and time (or one datetime column) (the header has "
       "\"open\", \"high\", \"low\", \"close\", \"volume\"; --columns FIELD=HEADER names others)"},
      {"field twice", "date,time,open,high,low,close,Vol,volume\n",
       "f.csv, line 1, column 8 (volume): the columns \"vol\" (column 7) and \"volume\" both "
       "give the volume; name the one to read with --columns volume=HEADER"},
      {"bad --columns field",
       "date,time,open,high,low,close,volume\n",
       "f.csv, line 1: --columns \"price=close\" is not FIELD=HEADER with FIELD one of date, "
       "time, datetime, open, high, low, close, volume, symbol",
       {"price=close"}},
      {"number that does not parse", header + "2026-12-14,09:15,100,101,99,100.5,12x\n",
       "f.csv, line 2, column 7 (volume): \"12x\" is not a number"},
      {"decimal comma", header + "2026-12-14,09:15,100,101,99,\"100,5\",12\n",
       "f.csv, line 2, column 6 (close): \"100,5\" is not a number"},
      {"infinite price", header + "2026-12-14,09:15,100,inf,99,100.5,12\n",
       "f.csv, line 2, column 4 (high): \"inf\" is not a finite number"},
      {"out of float range", header + "2026-12-14,09:15,100,1e39,99,100.5,12\n",
       "f.csv, line 2, column 4 (high): \"1e39\" is not a number"},
      {"date that does not exist", header + "2026-02-29,09:15,100,101,99,100.5,12\n",
       "f.csv, line 2, column 1 (date): \"2026-02-29\" is a date that does not exist"},
      {"date of another form", header + "Dec 14 2026,09:15,100,101,99,100.5,12\n",
       "f.csv, line 2, column 1 (date): \"Dec 14 2026\" is not a date of a form the runner "
       "reads (YYYY-MM-DD, YYYYMMDD, YYYY/MM/DD, DD-MM-YYYY, DD.MM.YYYY, D/M/YYYY or "
       "M/D/YYYY; --date-format FORMAT reads others)"},
      {"slash dates that read both ways",
       header + "01/02/2026,09:15,100,101,99,100.5,12\n02/02/2026,09:15,1,1,1,1,1\n",
       "f.csv, line 2, column 1 (date): \"01/02/2026\" can be read as D/M/YYYY and as "
       "M/D/YYYY, and no date of the file tells which; say which with --date-format %d/%m/%Y "
       "or --date-format %m/%d/%Y"},
      {"epoch without a zone", "timestamp,open,high,low,close,volume\n1704166500,1,1,1,1,1\n",
       "f.csv, line 2, column 1 (timestamp): \"1704166500\" is an epoch time; say which "
       "zone's clock the engine is to see with --tz (such as --tz Asia/Kolkata, a guess: the "
       "zone of 09:15 sessions; or --tz +05:30, --tz UTC)"},
      {"epoch times whose days begin at 09:15 in Kolkata",
       "timestamp,open,high,low,close,volume\n1797219900,1,1,1,1,1\n1797219960,1,1,1,1,1\n"
       "1797222000,1,1,1,1,1\nbad row\n1797306300,1,1,1,1,1\n",
       "f.csv, line 2, column 1 (timestamp): \"1797219900\" is an epoch time; say which "
       "zone's clock the engine is to see with --tz (--tz Asia/Kolkata puts the first bars of "
       "the days at 09:15, a guess from the data; or --tz +05:30, --tz UTC)"},
      {"epoch times whose days begin at 09:15 in New York, newest first",
       "timestamp,open,high,low,close,volume\n1797516900,1,1,1,1,1\n1797430620,1,1,1,1,1\n"
       "1797430500,1,1,1,1,1\n",
       "f.csv, line 2, column 1 (timestamp): \"1797516900\" is an epoch time; say which "
       "zone's clock the engine is to see with --tz (--tz -05:00 puts the first bars of the "
       "days at 09:15, a guess from the data; or --tz UTC)"},
      {"unknown zone",
       header,
       "f.csv: --tz \"Mars/Olympus\" is neither a zone of the "
       "time-zone database (such as Asia/Kolkata) nor an offset such as +05:30",
       {},
       "Mars/Olympus"},
      {"offset out of range",
       header,
       "f.csv: --tz \"+19:00\" is not an offset of the form "
       "+HH:MM, +HHMM or +HH",
       {},
       "+19:00"},
      {"bad date format",
       header,
       "f.csv: --date-format \"%d-%m-%Y %H\": the runner reads %Y, "
       "%y, %m, %d, %b and %% in a date format",
       {},
       "",
       "",
       "%d-%m-%Y %H"},
      {"year out of range", header + "1899-12-31,09:15,100,101,99,100.5,12\n",
       "f.csv, line 2, column 1 (date): \"1899-12-31\" is a date outside the years 1900 to "
       "2999"},
      {"time that does not exist", header + "2026-12-14,24:00,100,101,99,100.5,12\n",
       "f.csv, line 2, column 2 (time): \"24:00\" is a time that does not exist"},
      {"time of another form", header + "2026-12-14,9h15,100,101,99,100.5,12\n",
       "f.csv, line 2, column 2 (time): \"9h15\" is not a time of a form the runner reads "
       "(HH:MM, HH:MM:SS, HHMMSS or HHMM, with an optional fraction, AM or PM, and UTC offset)"},
      {"13 PM", header + "2026-12-14,13:15 PM,100,101,99,100.5,12\n",
       "f.csv, line 2, column 2 (time): \"13:15 PM\" is a 12-hour time whose hour is not 1 "
       "to 12"},
      {"datetime without time", "datetime,open,high,low,close,volume\n2026-12-14,1,1,1,1,1\n",
       "f.csv, line 2, column 1 (datetime): \"2026-12-14\" is not a date and a time "
       "separated by a space or 'T', nor an epoch time"},
      {"bars out of order",
       header + "2026-12-14,09:16,100,101,99,100.5,12\n\n2026-12-14,09:17,100,101,99,100.5,12\n"
                "2026-12-14,09:15,100,101,99,100.5,12\n",
       "f.csv, line 5, column 2 (time): the bar at 2026-12-14 09:15:00 comes before the bar "
       "of line 4; bars must be in time order (oldest first, as the file starts)"},
      {"newest first, then out of order",
       header + "2026-12-14,09:16,100,101,99,100.5,12\n2026-12-14,09:15,100,101,99,100.5,12\n"
                "2026-12-14,09:17,100,101,99,100.5,12\n",
       "f.csv, line 4, column 2 (time): the bar at 2026-12-14 09:17:00 comes after the bar "
       "of line 3; bars must be in time order (newest first, as the file starts)"},
      {"bar repeated",
       header + "2026-12-14,09:15,100,101,99,100.5,12\n2026-12-14,09:15:00,100,101,99,100.5,1\n",
       "f.csv, line 3, column 2 (time): the bar at 2026-12-14 09:15:00 repeats the bar of "
       "line 2 (--lenient keeps the last copy)"},
      {"too few fields", header + "2026-12-14,09:15,100,101,99,100.5\n",
       "f.csv, line 2: 6 fields where the header has 7"},
      {"a delimiter after the last field of some rows only",
       header + "2026-12-14,09:15,100,101,99,100.5,1,\n2026-12-14,09:16,100,101,99,100.5,1\n",
       "f.csv, line 2: 8 fields where the header has 7"},
      {"the same, with slash dates",
       header + "12/14/2026,09:15,100,101,99,100.5,1,\n12/14/2026,09:16,100,101,99,100.5,1\n",
       "f.csv, line 2: 8 fields where the header has 7"},
      {"a last field after the delimiter of the rows before",
       header + "2026-12-14,09:15,100,101,99,100.5,1,\n2026-12-14,09:16,100,101,99,100.5,1,2\n",
       "f.csv, line 2: 8 fields where the header has 7"},
      {"a cut last row after rows that end in a delimiter",
       header + "2026-12-14,09:15,100,101,99,100.5,1,\n2026-12-14,09:16,100,101,99,100.5,1",
       "f.csv, line 3: 7 fields where the rows before it have 7 and a delimiter after the "
       "last; the file ends in the middle of this row (--lenient leaves a cut last row out)"},
      {"cut last row", header + "2026-12-14,09:15,100,101,99,100.5,1\n2026-12-14,09:16,100,1",
       "f.csv, line 3: 4 fields where the header has 7; the file ends in the middle of this "
       "row (--lenient leaves a cut last row out)"},
      {"several symbols",
       "symbol,date,time,open,high,low,close,volume\n"
       "AAA,2026-12-14,09:15,1,1,1,1,1\nBBB,2026-12-14,09:15,1,1,1,1,1\n",
       "f.csv: the file holds bars of 2 symbols (AAA, BBB); choose one with --symbol NAME"},
      {"symbol not in the file",
       "ticker,date,time,open,high,low,close,volume\n"
       "AAA,2026-12-14,09:15,1,1,1,1,1\n",
       "f.csv: no bar of the symbol \"CCC\" (the file holds AAA)",
       {},
       "",
       "CCC"},
      {"symbol in several cases, none exact",
       "ticker,date,time,open,high,low,close,volume\n"
       "AAA,2026-12-14,09:15,1,1,1,1,1\naaa,2026-12-14,09:16,1,1,1,1,1\n",
       "f.csv: --symbol \"Aaa\" matches 2 symbols when case is ignored (AAA, aaa); give one "
       "of them exactly",
       {},
       "",
       "Aaa"},
      {"thousands set off by commas", header + "2026-12-14,09:15,100,101,99,100.5,\"77,490\"\n",
       "f.csv, line 2, column 7 (volume): \"77,490\" is not a number (commas between its "
       "thousands? say so with --thousands ,)"},
      {"UTF-16 that does not convert", std::string("\xFF\xFE\x00\xD8x\x00", 6),
       "f.csv: the file is UTF-16 (it starts with a byte-order mark) but not valid UTF-16"},
      {"quote not closed", header + "2026-12-14,\"09:15,100,101,99,100.5,1\n",
       "f.csv, line 2, column 2 (time): a quote is not closed"},
      {"text after a quote", header + "2026-12-14,\"09:15\"x,100,101,99,100.5,1\n",
       "f.csv, line 2, column 2 (time): text follows a closing quote"},
      {"unprintable bytes are escaped", header + "2026-12-14,09:15,1\x01\xff,101,99,100.5,1\n",
       "f.csv, line 2, column 3 (open): \"1\\x01\\xff\" is not a number"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fresh options for each case, so a zone or symbol of one case does not leak into the next.
    ReadOptions options;
    options.columns = c.columns;
    options.tz = c.tz;
    options.symbol = c.symbol;
    options.dateFormat = c.dateFormat;
    std::vector<BarFile> series;
    CsvError error;
    EXPECT_FALSE(ParseBarCsv(c.text, "f.csv", options, &series, &error));
    EXPECT_EQ(error.ToString(), c.message);
    // A refused file must not leave half of its bars behind for the caller to use.
    EXPECT_TRUE(series.empty());
  }
}

// An exact match wins, which is how AAA and aaa can be told apart. Only when there is none does
// case stop mattering, so bbb finds BBB. The three bars share one time and differ in price, so the
// close shows which series was read.
TEST(ParseBarCsv, TakesTheSymbolExactlyElseInAnyCase) {
  const char kText[] =
      "symbol,date,time,open,high,low,close,volume\n"
      "AAA,2026-12-14,09:15,1,1,1,1,1\naaa,2026-12-14,09:15,2,2,2,2,2\n"
      "BBB,2026-12-14,09:15,3,3,3,3,3\n";
  struct Case {
    const char* symbol;
    const char* found;
    float close;
  };
  const Case kCases[] = {{"AAA", "AAA", 1}, {"aaa", "aaa", 2}, {"bbb", "BBB", 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.symbol);
    ReadOptions options;
    options.symbol = c.symbol;
    std::vector<BarFile> series;
    CsvError error;
    ASSERT_TRUE(ParseBarCsv(kText, "f.csv", options, &series, &error)) << error.ToString();
    ASSERT_EQ(series.size(), 1u);
    // The series carries the symbol as the file spells it, not as the option did.
    EXPECT_EQ(series[0].symbol, c.found);
    ASSERT_EQ(series[0].size(), 1u);
    EXPECT_SAME_BITS(series[0].bars.close[0], c.close);
  }
}

// The five cells cover an empty field, three spellings of NaN and a quoted empty field. A missing
// value is thus no error, unlike an infinite one, which the reader refuses.
TEST(ParseBarCsv, ReadsEmptyAndNanCellsAsNan) {
  BarFile bars;
  CsvError error;
  ASSERT_TRUE(
      ParseBarCsv("date,time,open,high,low,close,volume\n"
                  "2026-12-14,09:15,,NaN,nan,-nan,\"\"\n",
                  "nan.csv", &bars, &error))
      << error.ToString();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The message for a failed comparison does not say which column it was; the order here is that
  // of the header.
  for (const std::vector<float>* v :
       {&bars.bars.open, &bars.bars.high, &bars.bars.low, &bars.bars.close, &bars.bars.volume}) {
    EXPECT_SAME_BITS(v->at(0), nan);
  }
}

TEST(ParseBarCsv, NotesWhatItSawWithoutChangingAValue) {
  struct Case {
    const char* name;
    const char* text;
    // The complete list in its order, so an extra note fails as well. An empty list means the file
    // must pass without a note.
    std::vector<std::string> notes;
  };
  const Case kCases[] = {
      {"newest first, high below low, negative volume",
       "date,time,open,high,low,close,volume\n2026-12-14,09:16,1,1,2,1,-5\n"
       "2026-12-14,09:15,1,2,1,1,1\n",
       {"f.csv: the bars run newest first; they are read in time order",
        "f.csv: 1 bar has a high below the low (the first on line 2)",
        "f.csv: 1 bar has a negative price or volume (the first on line 2)"}},
      {"no bar in the opening window",
       "date,time,open,high,low,close,volume\n2026-12-14,03:45,1,1,1,1,1\n",
       {"f.csv: no bar falls in the opening window 09:15:00 to 09:19:59, so the scanner "
        "functions give no signal (bars of another zone? see --tz)"}},
      {"days that begin far from the opening window",
       "date,time,open,high,low,close,volume\n2026-12-14,03:45,1,1,1,1,1\n"
       "2026-12-14,09:15,1,1,1,1,1\n2026-12-14,09:59,1,1,1,1,1\n2026-12-15,03:45,1,1,1,1,1\n"
       "2026-12-15,09:59,1,1,1,1,1\n2026-12-16,09:15,1,1,1,1,1\n",
       {"f.csv: sessions run 03:45-09:59 on this clock, not from the opening window "
        "09:15:00-09:19:59; is --tz right?"}},
      {"days that begin in the pre-open or the opening window",
       "date,time,open,high,low,close,volume\n2026-12-14,09:08,1,1,1,1,1\n"
       "2026-12-14,09:15,1,1,1,1,1\n2026-12-15,09:19:59,1,1,1,1,1\n",
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BarFile bars;
    CsvError error;
    ASSERT_TRUE(ParseBarCsv(c.text, "f.csv", &bars, &error)) << error.ToString();
    // The bars are accepted in each case: a note informs and does not refuse.
    EXPECT_EQ(bars.notes, c.notes);
  }
}

// Without a line end, the last number may have lost digits and still read as a number. The reader
// compares its length with the shortest volume before it, here the three digits of 800. Two digits
// such as 10 pass with a note, while one digit is taken for a cut row and refused.
TEST(ParseBarCsv, ReadsALastRowWithoutLineEndWithANoteUnlessItLooksCut) {
  const std::string head =
      "date,time,open,high,low,close,volume\n"
      "2026-12-14,09:15,100,101,99,100.5,1200\n"
      "2026-12-14,09:16,100.5,102,100,101,800\n";
  const char kNote[] =
      "f.csv: line 4, the last, has no line end; it is read, but it may have been cut short";
  // Appended to the ordinary message when the bad row is the last one and has no line end, so the
  // user learns of --lenient.
  const char kAdvice[] =
      "; the file ends in the middle of this row (--lenient leaves a cut last row out)";
  struct Case {
    const char* name;
    std::string last;     // the last row, without a line end
    // Counts all bars of the file, so 3 means that the last row was read as well.
    size_t bars;          // read by default; 0: refused
    const char* message;  // the refusal after "f.csv, line 4", or empty
  };
  const Case kCases[] = {
      {"whole", "2026-12-15,09:15,101,103,101,102.5,1000", 3, ""},
      {"one digit short of every earlier volume", "2026-12-15,09:15,101,103,101,102.5,10", 3, ""},
      {"two digits short", "2026-12-15,09:15,101,103,101,102.5,1", 0,
       ", column 7 (volume): \"1\" has 1 digit where every row before it has at least 3"},
      {"cut before its last fields", "2026-12-15,09:15,101,1", 0,
       ": 4 fields where the header has 7"},
      {"a last number that does not read", "2026-12-15,09:15,101,103,101,102.5,100x", 0,
       ", column 7 (volume): \"100x\" is not a number"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A row that is read by default must be read in lenient mode too, with the same note. The
    // option changes the outcome only for rows that would be refused.
    for (const bool lenient : {false, true}) {
      SCOPED_TRACE(lenient ? "lenient" : "strict");
      ReadOptions options;
      options.lenient = lenient;
      std::vector<BarFile> series;
      CsvError error;
      const bool read = ParseBarCsv(head + c.last, "f.csv", options, &series, &error);
      if (c.bars > 0) {
        ASSERT_TRUE(read) << error.ToString();
        EXPECT_EQ(series[0].size(), c.bars);
        EXPECT_EQ(series[0].notes, std::vector<std::string>{kNote});
      } else if (lenient) {
        ASSERT_TRUE(read) << error.ToString();
        // The two whole rows remain, and the note says that one was dropped, so the loss does not
        // go unseen.
        EXPECT_EQ(series[0].size(), 2u);
        EXPECT_EQ(series[0].notes,
                  std::vector<std::string>{"f.csv: line 4, the last, is cut short and left out"});
      } else {
        EXPECT_FALSE(read);
        // The cause starts with ", column" or ":" and joins onto the line number directly.
        EXPECT_EQ(error.ToString(), std::string("f.csv, line 4") + c.message + kAdvice);
      }
    }
  }
}

TEST(ReadBarCsv, ReadsFilesOfAnySizeAsTheirText) {
  // Around the size read in one go and the first piece of a larger file.
  test::ScratchFolder folder;
  // One bar is the smallest file; the checks below tie the others to the sizes that matter.
  for (const size_t bars : {1u, 800u, 3000u, 40000u}) {
    SCOPED_TRACE(bars);
    const std::string text = FormatBarCsv(SyntheticBars(bars, 9));
    const std::string path = folder / "bars.csv";
    // Each round writes over the same file, so a read that depended on the earlier, shorter
    // content would show up.
    test::WriteFile(path, text);
    // If the text format changed its row length, these sizes could slip to the other side of 64
    // KiB or 1 MiB and the test would miss its purpose without failing. These two checks prevent
    // that.
    if (bars == 800) {
      EXPECT_LT(text.size(), 64u << 10);
    } else if (bars == 40000) {
      EXPECT_GT(text.size(), 1u << 20);
    }
    BarFile want;
    CsvError error;
    // The expected bars come from parsing the same text in memory, so a difference can come only
    // from the way the file was read.
    ASSERT_TRUE(ParseBarCsv(text, "bars.csv", &want, &error)) << error.ToString();
    std::vector<BarFile> got;
    ASSERT_TRUE(ReadBarCsv(path, ReadOptions(), &got, &error)) << error.ToString();
    ASSERT_EQ(got.size(), 1u);
    ExpectSameBars(got[0], want);
  }
}

TEST(ParseBarCsv, SurvivesDamagedFiles) {
  // Cuts and byte changes of a valid file are read or refused, never more.
  const std::string good = FormatBarCsv(SyntheticBars(40, 3));
  // A fixed start value makes each run produce the same damage, so a failure can be repeated.
  uint32_t state = 7;
  for (int round = 0; round < 3000; ++round) {
    std::string text = good;
    // Runs through 1, 2, 3 and 4 changes from round to round.
    const int edits = 1 + round % 4;
    for (int e = 0; e < edits; ++e) {
      // Unsigned arithmetic wraps at 2^32 by definition, which the generator relies on; with a
      // signed type the overflow would be undefined.
      state = state * 1664525u + 1013904223u;
      // Place and new byte come from different bits of the state: the place from the bits above
      // the lowest eight, the byte from the top eight.
      const size_t at = (state >> 8) % text.size();
      text[at] = static_cast<char>(state >> 24);
    }
    // Cuts the text to a length from 0 up to its full size; the + 1 is what lets a text stay
    // uncut. The length has to be worked out after the changes, since it uses the last state.
    text.resize((state >> 4) % (text.size() + 1));
    BarFile bars;
    CsvError error;
    // Either outcome is fine, as a changed digit may still be valid. A file that is read must have
    // a bar, and a refused one must say why.
    if (ParseBarCsv(text, "damaged.csv", &bars, &error)) {
      EXPECT_GT(bars.size(), 0u);
    } else {
      EXPECT_FALSE(error.message.empty());
    }
  }
}

TEST(FormatBarCsv, ReadsBackToTheSameBars) {
  // At 375 one-minute bars a day, 1000 bars reach into a third day, so the date change is written
  // and read back too.
  const BarFile want = SyntheticBars(1000, 5);
  BarFile got;
  CsvError error;
  ASSERT_TRUE(ParseBarCsv(FormatBarCsv(want), "synthetic.csv", &got, &error)) << error.ToString();
  // Bit equality demands that the writer prints enough digits for each float to come back
  // unchanged.
  ExpectSameBars(got, want);
}

TEST(ReadBarCsv, KnowsGzipByItsFirstBytesAndNamesACutStreamOnce) {
  test::ScratchFolder folder;
  gzFile gz = gzopen((folder / "whole.csv").c_str(), "wb");  // gzip under a plain name
  ASSERT_NE(gz, nullptr);
  // One less than the array's size, so the terminating zero byte does not end up in the CSV.
  gzwrite(gz, kPlain, sizeof(kPlain) - 1);
  // Writes out what zlib still holds along with the gzip trailer, so it has to come before the
  // file is read back.
  gzclose(gz);
  const std::string whole = test::ReadFile(folder / "whole.csv");
  // A gzip stream ends in an 8-byte trailer with checksum and length. Dropping 12 bytes removes
  // that and the last 4 bytes of the compressed data.
  test::WriteFile(folder / "cut.csv.gz", whole.substr(0, whole.size() - 12));
  BarFile want;
  CsvError error;
  ASSERT_TRUE(ParseBarCsv(kPlain, "plain.csv", &want, &error));
  struct Case {
    const char* name;
    std::string path;
    bool onStandardInput;
    const char* message;  // empty: read as kPlain
  };
  const Case kCases[] = {
      {"file", folder / "whole.csv", false, ""},
      {"standard input", folder / "whole.csv", true, ""},
      {"cut file", folder / "cut.csv.gz", false,
       ": cannot decompress the file: unexpected end of file"},
      {"cut standard input", folder / "cut.csv.gz", true,
       "standard input: cannot decompress the input: unexpected end of file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.onStandardInput) {
      // Makes the process's standard input read from the file, in binary mode so that Windows
      // leaves the compressed bytes alone. It stays redirected afterwards, and the next such case
      // opens it anew.
      ASSERT_NE(freopen(c.path.c_str(), "rb", stdin), nullptr);
    }
    std::vector<BarFile> got;
    // The path "-" stands for standard input.
    const bool read = ReadBarCsv(c.onStandardInput ? "-" : c.path, ReadOptions(), &got, &error);
    if (c.message[0] == '\0') {
      ASSERT_TRUE(read) << error.ToString();
      ASSERT_EQ(got.size(), 1u);
      ExpectSameBars(got[0], want);
    } else {
      EXPECT_FALSE(read);
      // A file's error starts with its path and then the cause; for standard input the expected
      // text already holds the name. Comparing the whole text catches a name that is printed
      // twice.
      EXPECT_EQ(error.ToString(), (c.onStandardInput ? "" : c.path) + c.message);
    }
  }
}

}  // namespace
}  // namespace orvik::cli
