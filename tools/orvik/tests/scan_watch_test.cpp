// scan --watch on files that grow while it runs: each hit once, a row
// without its line end waits for it, a file that fails to read is said
// once and watched on, and the hook gets each hit's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/orvik/hook_process.h"
#include "tools/orvik/tests/orvik_test_support.h"

namespace orvik::cli {
namespace {

using test::Fixture;
using test::Orvik;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

void Append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }

// The hooks write one line each (one file each on Windows); a step waits
// until the hits it expects have come, so that a watch slow to start on a
// busy machine still sees the files grow in the order the test writes them.
size_t HooksDone(const ScratchFolder& folder) {
#ifdef _WIN32
  size_t n = 0;
  for (const char* name : {"AAA_BUY", "AAA_SELL", "BBB_BUY", "BBB_SELL", "CCC_BUY", "CCC_SELL"}) {
    n += std::filesystem::exists(folder / (std::string(name) + ".txt"));
  }
  return n;
#else
  std::ifstream in(folder / "hook.txt");
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
#endif
}

void WaitForHooks(const ScratchFolder& folder, size_t n) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (HooksDone(folder) < n && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ScanWatch, ShowsEachNewHitOnceAndRunsTheHookWithItsFields) {
  ScratchFolder folder;
  const std::string bars = ReadFile(Fixture("two_days.csv"));
  const std::string firstDay = bars.substr(0, bars.find("2026-12-15"));
  WriteFile(folder / "AAA.csv", firstDay);
  WriteFile(folder / "BBB.csv", bars);  // its two hits are there at the start
  std::vector<std::string> args = {"scan", folder.path().string(), "--watch", "--format",
                                   "csv",  "--interval",           "0.1",     "--max-hits",
                                   "6",    "--duration",           "90"};
#ifdef _WIN32
  // cmd expands the variables; each hit writes a file of its own, as the
  // commands run side by side.
  const std::string hookTo = folder.path().string() + "\\%ORVIK_SYMBOL%_%ORVIK_SIGNAL%.txt";
  args.insert(args.end(), {"--on-hit", "cmd", "/c", "echo", "%ORVIK_SYMBOL%", "%ORVIK_SIGNAL%",
                           "%ORVIK_CLOSE%", "%ORVIK_STOP%", "%ORVIK_RISK%>" + hookTo});
#else
  const std::string hookFile = folder / "hook.txt";
  args.insert(args.end(), {"--on-hit", "sh", "-c",
                           "printf '%s %s %s %s %s\\n' \"$ORVIK_SYMBOL\" \"$ORVIK_SIGNAL\" "
                           "\"$ORVIK_CLOSE\" \"$ORVIK_STOP\" \"$ORVIK_RISK\" >> \"$0\"",
                           hookFile});
#endif
  test::Outcome o;
  std::thread watch([&]() { o = Orvik(args); });
  WaitForHooks(folder, 2);
  // The 09:17 row arrives in two writes; until its line end it is not read.
  Append(folder / "AAA.csv",
         "2026-12-15,09:15,101,103,101,102.5,1000\n2026-12-15,09:16,102.5,102.5,99,99.5,100\n"
         "2026-12-15,09:17,99.5,100,98");
  Pause();
  // A file that cannot be read as bars is said once, however often it changes.
  WriteFile(folder / "CCC.csv",
            "date,time,open,high,low,close,volume\n2026-12-14,09:15,1,x,1,1,1\n");
  Pause();
  Append(folder / "CCC.csv", "2026-12-14,09:16,1,1,1,1,1\n");
  Append(folder / "AAA.csv", ",98.5,1000\n");
  WaitForHooks(folder, 4);
  WriteFile(folder / "CCC.csv", bars);
  watch.join();

  EXPECT_EQ(o.status, 0) << o.err;
  const std::string head =
      "symbol,date,time,close,signal,stop_loss,quantity,prev_day_high,prev_day_low,stop,target1,"
      "target2,target3,risk,exposure,file\n";
  auto row = [&folder](const char* symbol, bool buy) {
    const std::string file =
        std::filesystem::path(folder / (std::string(symbol) + ".csv")).generic_string();
    return std::string(symbol) +
           (buy ? ",2026-12-15,09:15:00,102.5,BUY,2,500,102,99,100.5,105,107,109,1000,51250,"
                : ",2026-12-15,09:17:00,98.5,SELL,2,500,102,99,100.5,96,94,92,1000,49250,") +
           file + "\n";
  };
  EXPECT_EQ(o.out, head + row("BBB", true) + row("BBB", false) + row("AAA", true) +
                       row("AAA", false) + row("CCC", true) + row("CCC", false));
  EXPECT_EQ(Occurrences(o.err, "CCC.csv, line 2"), 1u) << o.err;
  EXPECT_NE(o.err.find("watched 3 files: 6 signals\n"), std::string::npos) << o.err;
  std::vector<std::string> hooks;
#ifdef _WIN32
  for (const char* name : {"AAA_BUY", "AAA_SELL", "BBB_BUY", "BBB_SELL", "CCC_BUY", "CCC_SELL"}) {
    std::string line = ReadFile(folder / (std::string(name) + ".txt"));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
      line.pop_back();
    }
    hooks.push_back(line);
  }
#else
  std::istringstream lines(ReadFile(hookFile));
  for (std::string line; std::getline(lines, line);) hooks.push_back(line);
#endif
  std::sort(hooks.begin(), hooks.end());  // the commands run side by side
  EXPECT_EQ(hooks,
            (std::vector<std::string>{"AAA BUY 102.5 100.5 1000", "AAA SELL 98.5 100.5 1000",
                                      "BBB BUY 102.5 100.5 1000", "BBB SELL 98.5 100.5 1000",
                                      "CCC BUY 102.5 100.5 1000", "CCC SELL 98.5 100.5 1000"}));
}

#ifndef _WIN32
TEST(ScanWatch, EndsWithZeroOnCtrlC) {
  ScratchFolder folder;
  WriteFile(folder / "AAA.csv", ReadFile(Fixture("two_days.csv")));
  test::Outcome o;
  const auto start = std::chrono::steady_clock::now();
  std::thread watch([&]() {
    o = Orvik({"scan", folder / "AAA.csv", "--watch", "--duration", "60"});
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::raise(SIGINT);
  watch.join();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(o.err, "watched 1 file: 2 signals\n");
}
#endif

TEST(ScanWatch, RefusesWhatItCannotWatch) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const Case kCases[] = {
      {"standard input",
       {"scan", "-", "--watch"},
       "orvik: --watch reads files and folders, not standard input\n"},
      {"a past day",
       {"scan", Fixture("two_days.csv"), "--watch", "--date", "2026-12-15"},
       "orvik: --watch scans the files as they grow; it takes no --date, --from or --to\n"},
      {"hook without watch",
       {"scan", Fixture("two_days.csv"), "--on-hit", "true"},
       "orvik: --on-hit runs with --watch\n"},
      {"hook without command",
       {"scan", Fixture("two_days.csv"), "--watch", "--on-hit"},
       "orvik: --on-hit needs a command\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto o = Orvik(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, c.message);
  }
}

TEST(HookRunner, QuotesArgumentsForTheWindowsCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    const char* want;
  };
  const Case kCases[] = {
      {"plain", {"notify.exe", "AAA"}, "notify.exe AAA"},
      {"space and empty", {"C:\\Program Files\\n.exe", ""}, "\"C:\\Program Files\\n.exe\" \"\""},
      {"quote", {"n", "say \"hi\""}, "n \"say \\\"hi\\\"\""},
      {"backslashes before a quote", {"n", "a\\\\\"b"}, "n \"a\\\\\\\\\\\"b\""},
      {"trailing backslash", {"n", "C:\\dir \\"}, "n \"C:\\dir \\\\\""},
      {"shell characters stay", {"n", "&|<>^%x%"}, "n &|<>^%x%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HookRunner::WindowsCommandLine(c.argv), c.want);
  }
}

}  // namespace
}  // namespace orvik::cli
