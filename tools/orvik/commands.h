// The runner's commands, one source file each. Each takes its options as
// the command line read them and writes its report to out and its notes
// (one line each, "orvik: note: ...") to err; failures throw CommandError,
// except where a command says otherwise.
#ifndef ORVIK_TOOLS_ORVIK_COMMANDS_H_
#define ORVIK_TOOLS_ORVIK_COMMANDS_H_

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/output_format.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// `orvik functions`: the descriptor, the optional arguments and the
// function table as the loaded library reports it.
struct FunctionsOptions {
  std::string library;  // empty: the library built beside the runner
};
void CommandFunctions(const FunctionsOptions& options, std::ostream& out);

// `orvik run`: CSV (or JSON Lines) of date, time and one column per
// function, for every bar; a file of several symbols without --symbol is run
// symbol by symbol, each row with its symbol.
struct RunOptions {
  std::string library;
  std::string input;
  std::vector<std::string> functions;  // empty: every function of the table
  std::vector<std::string> arguments;  // NAME=VALUE
  std::string output;                  // empty or "-": out
  bool withBars = false;               // also the bar's own columns (and symbol)
  ReadOptions read;
  OutputFormat format = OutputFormat::kCsv;  // kCsv or kJsonl
};
void CommandRun(const RunOptions& options, std::ostream& out, std::ostream& err);

// `orvik table`: the readable table of every function on the last bars.
struct TableOptions {
  std::string library;
  std::string input;
  int64_t last = 0;     // bars shown; 0: 10, or every event with `events`
  bool all = false;     // every bar (with `events`, every event)
  bool events = false;  // only bars with a tier or a signal (either variant)
  std::vector<std::string> arguments;
  OutputFormat format = OutputFormat::kTable;
  PriceTick round;  // prices shown on this tick; units 0: exactly
  ReadOptions read;
};
void CommandTable(const TableOptions& options, std::ostream& out, std::ostream& err);

// `orvik chart`: an SVG chart of the last days, or of the days from `from`
// to `to` (YYYY-MM-DD, either may be empty: the file's first or last day;
// with `to` alone, the `days` days up to it), or of the last `bars` bars up
// to `to`, each its own candle. Titled with the file's symbol, else the
// file's stem. Without `output`, writes the input's name with .svg beside
// it and says so on err; standard input then needs an output (UsageError).
// A bad date, or no bar in the window: CommandError.
struct ChartOptions {
  std::string library;
  std::string input;
  std::string output;  // empty: beside the input; "-": out
  int64_t days = 2;
  int64_t bars = 0;  // 0: the window is days
  std::string from;
  std::string to;
  bool levels = false;
  PriceTick round;  // prices of the hover text on this tick; units 0: exactly
  std::vector<std::string> arguments;
  ReadOptions read;
  std::string format;        // "svg", "html", or empty: by the output's extension
  std::string trades;        // the page's trade rows (orvik backtest --format csv); empty: none
  bool windowGiven = false;  // --days, --from, --to or --bars was given
};
void CommandChart(const ChartOptions& options, std::ostream& out, std::ostream& err);

// True when the chart is the interactive HTML page: --format html, or
// without --format an output named .html or .htm in any case. --format svg
// with such a name, or --trades with an SVG, give UsageError.
bool IsPageOutput(const ChartOptions& options);

// `orvik chart` writing the HTML page (html_page.h): the whole file, or the
// window the options choose, with the trades of options.trades drawn on it.
// The page opens at the last day. Errors as CommandChart's; a bad trades
// file gives CommandError naming it and the line.
void CommandChartPage(const ChartOptions& options, std::ostream& out, std::ostream& err);

// `orvik explain`: for the bar stamped `at` (as ParseAt reads it), the
// inputs and the engine's intermediate values behind its tiers and signals
// in the chart and the scanner variant, each rule's outcome, and the values
// the loaded library returned. Returns 1 after the report when the library
// returned other tiers, signals or previous-day levels than the ones
// explained, else 0. A bad --at or no bar at that time: CommandError.
struct ExplainOptions {
  std::string library;
  std::string input;
  std::string at;
  std::vector<std::string> arguments;
  ReadOptions read;
};
int CommandExplain(const ExplainOptions& options, std::ostream& out, std::ostream& err);

// `orvik scan`: the scanner signals of the last day (or of `date`) of each
// series (a file, or each symbol of a file with a symbol column), each with
// its stop-loss distance, quantity and the previous day's high and low.
// Bad files and skipped files are reported on err and the scan goes on;
// returns 1 when any file failed, else 0; no file to scan throws
// CommandError. A series whose last day is older than the latest of the
// scan (or that has no bar on `date`) gets a note. With `from` or `to` the
// hits of every day of the range come in one pass over each file, ordered
// by day and then as a one-day scan orders them; a series with no bar in
// the range gets a note. A progress line goes to err while it runs when err
// is a terminal; the summary goes to err.
struct ScanOptions {
  std::string library;
  std::vector<std::string> paths;
  std::string date;        // YYYY-MM-DD: replay that day's scan; empty: each series' last day
  std::string from, to;    // YYYY-MM-DD: replay every day's scan of the range (either may be empty)
  bool first = false;      // only the first hit of each series on each day
  bool actOn = false;      // each hit also shows its stop, targets, risk, exposure and file
  bool recursive = false;  // also the files of sub-folders
  OutputFormat format = OutputFormat::kTable;
  PriceTick round;   // prices shown on this tick; units 0: exactly
  int64_t jobs = 0;  // 0: one per core
  std::vector<std::string> arguments;
  bool progress = false;           // show the progress line
  ReadOptions read;                // allSymbols is set by the scan
  bool watch = false;              // CommandScanWatch
  double interval = 1;             // seconds between looks at the files while watching
  std::vector<std::string> onHit;  // the command (and its arguments) run for each new hit
  int64_t maxHits = 0;             // end the watch after this many hits; 0: never
  double duration = 0;             // end the watch after this many seconds; 0: never
};
int CommandScan(const ScanOptions& options, std::ostream& out, std::ostream& err);

// `orvik scan --watch`: keeps scanning the files and folders given, printing
// each hit once as soon as its bar is in a file (the hits on each series'
// last day when it starts, then each new one), one line each, with the
// act-on columns; the table format writes labelled lines, csv its header
// once. A file is read again when its size or time changes, up to its last
// line end: a row still being written waits for its end. A file that fails
// to read is reported once (again only after it has read well) and watched
// on. For each new hit runs options.onHit, when given, with the hit's
// columns as ORVIK_<KEY> variables (ORVIK_SYMBOL, ORVIK_SIGNAL, ORVIK_STOP,
// ...). Ends with 0 on Ctrl-C, after maxHits hits or after duration.
int CommandScanWatch(const ScanOptions& options, std::ostream& out, std::ostream& err);

// `orvik backtest`: the trades the signals of every series of the files
// (as `scan` collects them) give under the trade rules, and their summary
// per series, per side and in total. Trades go to out in entry order; with
// the table format the summary follows them, else it goes to `summary`
// when given; a one-line total goes to err. Bad files are reported on err
// and the rest goes on; returns 1 when any file failed, else 0. A bad
// option throws UsageError, no file to read CommandError.
struct BacktestOptions {
  std::string library;
  std::vector<std::string> paths;
  std::string from, to;  // YYYY-MM-DD, either may be empty
  bool recursive = false;
  int64_t jobs = 0;  // 0: one per core
  std::vector<std::string> arguments;
  ReadOptions read;
  std::string signals = "scan";  // scan: GetScanSignalArray, chart: GetSignalArray
  std::string side = "both";     // long, short or both
  int64_t perDay = 1;
  std::string fill = "close";        // close or next-open
  std::string target = "none";       // none, 1, 2 or 3
  std::string exitTime;              // HH:MM[:SS]; empty: the day's last bar
  std::string slippage, commission;  // numbers as written; empty: 0
  OutputFormat format = OutputFormat::kTable;
  std::string summary;  // file for the summary; empty: none (the table shows it)
  // NAME=FROM:TO:STEP, at most two: one total summary per combination of
  // values, sorted by total P&L, instead of the trades.
  std::vector<std::string> sweeps;
  std::string chart;  // SVG of the equity curves, per series and in total; empty: none
};
int CommandBacktest(const BacktestOptions& options, std::ostream& out, std::ostream& err);

// `orvik bench`: times each function through the library on a synthetic
// series, in batches of calls lasting at least 2 ms each, one batch of every
// function per round for repetitions rounds, and shows the median per call
// of each function's batches.
struct BenchOptions {
  std::string library;
  std::vector<std::string> functions;  // names, any case; empty: all, in table order
  int64_t bars = 200000;
  int64_t repetitions = 151;  // rounds
  // Where the seven input arrays lie: "own", the runner's own arrays where
  // the C library put them, or "64k", one after another in one block, each
  // 16 bytes past a 64 KB boundary, as the Windows heap hands out large
  // blocks (all at one offset within 64 KB, unlike glibc's).
  std::string arrays = "own";
  OutputFormat format = OutputFormat::kTable;
};
void CommandBench(const BenchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_COMMANDS_H_
