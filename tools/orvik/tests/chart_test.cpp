// The chart of long windows: candles of grouped bars that keep every tier,
// signal and day level; the window options; labels that do not overlap;
// the title and the default output name.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "tools/orvik/chart/chart_legend.h"
#include "tools/orvik/chart/chart_slots.h"
#include "tools/orvik/chart/chart_time_labels.h"
#include "tools/orvik/chart/svg_chart.h"
#include "tools/orvik/synthetic_bars.h"
#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

constexpr float kYellow = 10344945.0f, kBlue = 7457838.0f, kGrey = 11119017.0f;

// days days of barsPerDay bars, the last day one bar longer, and the
// function values of a chart with nothing in them.
struct Window {
  BarFile bars;
  ChartData data;
  Window(int days, int barsPerDay) {
    int32_t date = 20261201;
    for (int d = 0; d < days; ++d, date = NextDate(date)) {
      const int n = barsPerDay + (d == days - 1);
      for (int k = 0; k < n; ++k) {
        bars.Add(date, 91500 + 100 * k, 100, static_cast<float>(101 + k),
                 static_cast<float>(99 - k), 100.5f, 1000);
      }
    }
    data.bars = &bars;
    data.count = bars.size();
    data.color.assign(bars.size(), kGrey);
    data.signal.assign(bars.size(), 0.0f);
    data.scanSignal.assign(bars.size(), 0.0f);
    data.prevDayHigh.assign(bars.size(), 200.0f);
    data.prevDayLow.assign(bars.size(), 50.0f);
  }
};

TEST(ChartSlots, GroupsOnlyLongWindowsAndNeverAcrossADay) {
  struct Case {
    const char* name;
    int days;
    int barsPerDay;
    size_t maxSlots;
    bool singleBars;
    size_t want;
  };
  const Case kCases[] = {
      {"ten days: one bar per candle", 10, 40, 100, false, 1},
      {"eleven days: the smallest group that fits", 11, 40, 100, false, 5},
      {"whole days when nothing smaller fits", 12, 400, 20, false, 401},
      {"single bars over any number of days", 12, 400, 20, true, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Window w(c.days, c.barsPerDay);
    w.data.singleBars = c.singleBars;
    EXPECT_EQ(GroupBars(w.data, c.maxSlots), c.want);
  }
  Window w(11, 40);
  const std::vector<ChartSlot> slots = MakeSlots(w.data, 15);
  ASSERT_EQ(slots.size(), 10u * 3u + 3u);  // 40 = 15 + 15 + 10; the last day's 41, 3 groups
  EXPECT_EQ(slots[2].first, 30u);
  EXPECT_EQ(slots[2].last, 39u);
  EXPECT_EQ(slots[3].first, 40u);  // the next day begins a group
  for (const ChartSlot& s : slots) EXPECT_EQ(w.bars.date[s.first], w.bars.date[s.last]);
}

TEST(ChartSlots, AGroupKeepsEveryTierSignalAndLevel) {
  Window w(11, 40);
  w.data.color[41] = kYellow;
  w.data.color[43] = kBlue;
  w.data.signal[41] = 1.0f;
  w.data.signal[44] = -1.0f;
  w.data.scanSignal[42] = -1.0f;
  w.bars.bars.volume[41] = 435500;
  w.bars.bars.volume[42] = NAN;
  w.bars.bars.volume[43] = 5000;
  w.bars.bars.volume[44] = 435500;  // as large as the yellow bar, which stays the largest
  for (size_t i = 40; i < 80; ++i) w.data.prevDayHigh[i] = 120.0f;
  const ChartSlot s = MakeSlots(w.data, 5)[8];  // bars 40 to 44
  EXPECT_EQ(s.first, 40u);
  EXPECT_EQ(s.tierBars[kYellowTier], 1);
  EXPECT_EQ(s.tierBars[kBlueTier], 1);
  EXPECT_EQ(s.tierBars[kNoTier], 3);
  EXPECT_EQ(s.volume, 877000.0);  // bar 42's NaN volume is left out
  EXPECT_EQ(s.largestVolume, 435500.0);
  EXPECT_EQ(s.largestBar, 41u);
  EXPECT_EQ(s.largestTier, kYellowTier);
  EXPECT_TRUE(s.buy && s.sell && s.scanSell && !s.scanBuy);
  EXPECT_EQ(s.open, 100.0f);
  EXPECT_EQ(s.high, 105.0f);  // bar 44's
  EXPECT_EQ(s.low, 95.0f);
  EXPECT_EQ(s.prevDayHigh, 120.0f);
  EXPECT_EQ(s.hover,
            "2026-12-02 09:15 to 09:19 (5 bars); open 100  high 105  low 95  close 100.5; "
            "largest bar's volume 435500 (09:16), total 877000, tiers: 1 yellow, 1 blue; BUY, "
            "SELL, scanner SELL; previous day high 120, low 50");
}

// A group's volume bar is its largest bar in that bar's tier colour, and
// the volume axis reaches it: one burst among quiet bars is not averaged
// away. A window of single bars draws each bar alone.
TEST(SvgChart, DrawsAGroupsVolumeAsItsLargestBar) {
  for (const bool singleBars : {false, true}) {
    SCOPED_TRACE(singleBars ? "single bars" : "groups");
    Window w(11, 40);
    w.data.singleBars = singleBars;
    w.data.color[41] = kYellow;
    w.bars.bars.volume[41] = 435500;
    const std::string svg = RenderSvgChart(w.data);
    EXPECT_NE(svg.find(">436k</text>"), std::string::npos);  // the top of the volume axis
    const std::regex yellowBar("<rect [^>]*height=\"([0-9.]+)\" fill=\"" + HostColor(kYellow) +
                               "\" stroke=");
    std::smatch bar;
    ASSERT_TRUE(std::regex_search(svg, bar, yellowBar));
    EXPECT_EQ(bar[1].str(), "130");  // the pane's full height
    EXPECT_EQ(svg.find("volume: largest bar of each candle") != std::string::npos, !singleBars);
    EXPECT_EQ(svg.find("largest bar's volume 435500 (09:16), total 436500") != std::string::npos,
              !singleBars);
  }
}

TEST(ChartTimeLabels, KeepsEachDaysOpeningBeforeTheHoursNearIt) {
  const BarFile bars = SyntheticBars(2 * kBarsPerSyntheticDay, 3);
  std::vector<ChartSlot> slots(bars.size());
  std::vector<double> centres;
  for (size_t k = 0; k < bars.size(); ++k) {
    slots[k].first = slots[k].last = k;
    centres.push_back(12 + 1.28 * (static_cast<double>(k) + 0.5));  // five days' width
  }
  std::string times;
  for (const TimeLabel& label : ChooseTimeLabels(bars, slots, centres, 60)) {
    times += FormatHourMinute(label.time) + (label.x < 16 ? "!" : " ");
  }
  // The first day's 15:00 lies 38 px before the second day's 09:15.
  EXPECT_EQ(times,
            "09:15 10:00 11:00 12:00 13:00 14:00 09:15 10:00 11:00 12:00 13:00 14:00 15:00 ");
}

TEST(ChartCommand, ShowsTheDaysFromAndTo) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* want;
  };
  const Case kCases[] = {
      {"from", {"--from", "2026-12-15"}, 0, "(3 bars from 2026-12-15 09:15:00 to 2026-12-15"},
      {"to", {"--to", "2026-12-14"}, 0, "(3 bars from 2026-12-14 09:15:00 to 2026-12-14"},
      {"from and to", {"--from", "2026-12-01", "--to", "2026-12-31"}, 0, "(6 bars from"},
      {"no bar", {"--from", "2026-12-16"}, 1, "no bar of "},
      {"from after to", {"--from", "2026-12-15", "--to", "2026-12-14"}, 2, "is after --to"},
      {"bad date", {"--to", "2026-12-32"}, 2, "--to \"2026-12-32\""},
      {"last bars", {"--bars", "2"}, 0, "(2 bars from 2026-12-15 09:16:00 to 2026-12-15 09:17"},
      {"last bars to", {"--bars", "4", "--to", "2026-12-14"}, 0, "(3 bars from 2026-12-14 09:15"},
      {"one bar", {"--bars", "1"}, 0, "(1 bar from 2026-12-15 09:17:00 to 2026-12-15 09:17:00)"},
      {"bars and days", {"--bars", "2", "--days", "1"}, 2, "excludes"},
      {"bars and from", {"--bars", "2", "--from", "2026-12-14"}, 2, "excludes"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"chart", Fixture("two_days.csv"), "-o", folder / "c.svg"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto o = Orvik(args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE((o.out + o.err).find(c.want), std::string::npos) << o.out << o.err;
  }
}

TEST(ChartCommand, DrawsSixtyDaysInWideCandlesWithLabelsApart) {
  ScratchFolder folder;
  WriteFile(folder / "bars.csv", FormatBarCsv(SyntheticBars(60 * kBarsPerSyntheticDay, 3)));
  const auto o = Orvik({"chart", folder / "bars.csv", "-o", folder / "c.svg", "--days", "60"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string svg = ReadFile(folder / "c.svg");
  EXPECT_LT(svg.size(), 600000u);
  size_t candles = 0;
  for (size_t at = svg.find("<g><title>"); at != std::string::npos;
       at = svg.find("<g><title>", at + 1)) {
    ++candles;
  }
  EXPECT_LE(candles, 800u);  // at least 3 px each on the widest plot
  EXPECT_GE(candles, 60u);
  EXPECT_NE(svg.find("each candle 30 bars of one day; volume: largest bar of each candle"),
            std::string::npos);
  // Date labels (bold) and hour labels each keep clear of the one before.
  const std::regex label(
      "<text x=\"([0-9.]+)\" y=\"[0-9.]+\" text-anchor=\"(start|middle)\"( "
      "font-weight=\"bold\")?>([0-9:-]+)</text>");
  double lastDateEnd = -1;
  int dates = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    if ((*it)[3].length() == 0) continue;
    const double x = std::stod((*it)[1].str());
    EXPECT_GE(x, lastDateEnd) << (*it)[4].str();
    lastDateEnd = x + 6.5 * static_cast<double>((*it)[4].length());
    ++dates;
  }
  EXPECT_GE(dates, 10);
  EXPECT_EQ(svg.find(">10:00</text>"), std::string::npos);  // hours of 60 days would crowd
}

// The hours are labelled, and each day's opening time (09:15 is no full
// hour) wherever it fits; the last bars (--bars) as single candles,
// labelled every few minutes where they are wide.
TEST(ChartCommand, LabelsTheOpeningAndTheMinutesOfTheLastBars) {
  ScratchFolder folder;
  WriteFile(folder / "bars.csv", FormatBarCsv(SyntheticBars(12 * kBarsPerSyntheticDay, 3)));
  auto labels = [&folder](const std::vector<std::string>& window) {
    std::vector<std::string> args = {"chart", folder / "bars.csv", "-o", "-"};
    args.insert(args.end(), window.begin(), window.end());
    const auto o = Orvik(args);
    EXPECT_EQ(o.status, 0) << o.err;
    std::string times;
    const std::regex label(">([0-9][0-9]:[0-9][0-9])</text>");
    for (auto it = std::sregex_iterator(o.out.begin(), o.out.end(), label);
         it != std::sregex_iterator(); ++it) {
      times += (times.empty() ? "" : " ") + (*it)[1].str();
    }
    return times;
  };
  EXPECT_EQ(labels({"--days", "1"}), "09:15 10:00 11:00 12:00 13:00 14:00 15:00");
  EXPECT_EQ(labels({"--bars", "30"}), "15:00 15:05 15:10 15:15 15:20 15:25");
  EXPECT_EQ(labels({"--bars", "375"}),
            "09:15 09:30 10:00 10:30 11:00 11:30 12:00 12:30 13:00 13:30 14:00 14:30 15:00");
  // A window that starts five bars before the last day's opening: the
  // opening wins over the label of the window's start.
  EXPECT_EQ(labels({"--bars", "380"}),
            "09:15 09:30 10:00 10:30 11:00 11:30 12:00 12:30 13:00 13:30 14:00 14:30 15:00");
  EXPECT_EQ(labels({"--bars", "390"}),
            "15:15 09:15 09:30 10:00 10:30 11:00 11:30 12:00 12:30 13:00 13:30 14:00 14:30 15:00");
  // Days too narrow for their hours still show their opening.
  EXPECT_EQ(labels({"--days", "12"}),
            "09:15 09:15 09:15 09:15 09:15 09:15 09:15 09:15 09:15 09:15 09:15 09:15");
  // 2400 bars of seven days, each its own candle, under the file's stem.
  const auto o = Orvik({"chart", folder / "bars.csv", "-o", "-", "--bars", "2400"});
  size_t candles = 0;
  for (size_t at = o.out.find("<g><title>"); at != std::string::npos;
       at = o.out.find("<g><title>", at + 1)) {
    ++candles;
  }
  EXPECT_EQ(candles, 2400u);
  EXPECT_NE(o.out.find("<text x=\"12\" y=\"20\" text-anchor=\"start\" font-size=\"14\" "
                       "font-weight=\"bold\">bars: "),
            std::string::npos);
}

// The title names the symbol or the file, never a folder, and counts a
// lone bar as one.
TEST(ChartTitle, NamesTheSymbolElseTheFileAlone) {
  struct Case {
    const char* name;
    const char* symbol;
    const char* input;
    int32_t lastDate;
    size_t bars;
    const char* want;
  };
  const Case kCases[] = {
      {"the symbol, not the path", "AAA", "data/bars.csv", 20261215, 750,
       "AAA: 2026-12-14 to 2026-12-15, 750 bars"},
      {"standard input", "", "-", 20261214, 2, "standard input: 2026-12-14, 2 bars"},
      {"standard input with a symbol", "BBB", "-", 20261214, 1, "BBB: 2026-12-14, 1 bar"},
      {"a folder", "", "/data/daily/bars.csv", 20261214, 1, "bars: 2026-12-14, 1 bar"},
      {"a Windows folder", "", "C:\\data\\bars.csv", 20261214, 3, "bars: 2026-12-14, 3 bars"},
      {"mixed separators", "", "C:\\data/more\\x.y.csv", 20261214, 3, "x.y: 2026-12-14, 3 bars"},
      {"compressed, in capitals", "", "in/BARS.CSV.GZ", 20261214, 3, "BARS: 2026-12-14, 3 bars"},
      {"no extension", "", "in/bars", 20261214, 3, "bars: 2026-12-14, 3 bars"},
      {"a name that is a dot file", "", "in/.csv", 20261214, 3, ".csv: 2026-12-14, 3 bars"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChartTitle(c.symbol, c.input, 20261214, c.lastDate, c.bars), c.want);
  }
}

TEST(ChartCommand, TitlesTheSymbolAndWritesBesideTheInputWithoutO) {
  ScratchFolder folder;
  WriteFile(folder / "two.csv", ReadFile(Fixture("two_days.csv")));
  const auto beside = Orvik({"chart", folder / "two.csv"});
  EXPECT_EQ(beside.status, 0) << beside.err;
  EXPECT_EQ(beside.out, "");
  EXPECT_EQ(beside.err, "wrote " + folder / "two.svg" +
                            " (6 bars from 2026-12-14 09:15:00 to 2026-12-15 09:17:00)\n");
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"two.csv", "two.svg"}));
  EXPECT_NE(ReadFile(folder / "two.svg").find(">two: 2026-12-14 to 2026-12-15, 6 bars</text>"),
            std::string::npos);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* title;
  };
  const Case kCases[] = {
      {"the symbol", {Fixture("shapes/several_symbols.csv"), "--symbol", "BBB"}, ">BBB: "},
      {"a compressed file's stem", {folder / "two.csv.gz"}, ">two: "},
  };
  ASSERT_EQ(Orvik({"run", folder / "two.csv", "--with-bars", "-o", folder / "two.csv.gz"}).status,
            0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"chart", "-o", "-"};
    args.insert(args.begin() + 1, c.args.begin(), c.args.end());
    const auto o = Orvik(args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find(c.title), std::string::npos);
  }
  const auto fromStdin = Orvik({"chart", "-"});
  EXPECT_EQ(fromStdin.status, 2);
  EXPECT_EQ(fromStdin.err,
            "orvik: a chart of standard input needs -o FILE (or -o - for the SVG on standard "
            "output)\n");
}

TEST(ChartCommand, WritesTheSvgToStandardOutputForADash) {
  const auto o = Orvik({"chart", Fixture("two_days.csv"), "-o", "-"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("<svg", 0), 0u) << o.out.substr(0, 80);
  EXPECT_NE(o.out.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace orvik::cli
