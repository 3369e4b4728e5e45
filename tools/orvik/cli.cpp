/*
 * Defines the orvik command line and carries out the one subcommand that was given. Each
 * subcommand has an options struct local to OrvikMain, which CLI11 fills through references while
 * parsing; the small helpers attach the options that several subcommands share. A callback passed
 * to ParseAndRun then checks the reading options, turns format words into enum values and calls
 * the command's function. The exit status comes from the parse if that is nonzero, otherwise from
 * the command.
 */
#include "tools/orvik/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "tools/orvik/chart/svg_chart.h"
#include "tools/orvik/command_line_rules.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/output/checked_writer.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/reader/read_options_check.h"

namespace orvik::cli {
namespace {

// Stores only the word. The enum value is set later by FormatOf, so the string must live until the
// command runs.
void AddFormatOption(CLI::App* command, std::string* format) {
  command->add_option("--format", *format, "table (default), csv or jsonl")->check(FormatName());
}

// Any word other than csv and jsonl falls through to kTable, so refusing misspelt formats is left
// to the check on the option.
OutputFormat FormatOf(const std::string& text) {
  return text == "csv"     ? OutputFormat::kCsv
         : text == "jsonl" ? OutputFormat::kJsonl
                           : OutputFormat::kTable;
}

// --round TICK: prices shown as the nearest multiple of the tick.
void AddRoundOption(CLI::App* command, PriceTick* tick) {
  // The lambda copies the pointer, not the tick, so it stays usable after this function returns,
  // provided the tick itself outlives the parse. CLI11 runs the validator before it calls the
  // lambda.
  command
      ->add_option_function<std::string>(
          "--round", [tick](const std::string& text) { ParsePriceTick(text, tick); },
          "show prices as the nearest multiple of this tick, such as 0.05 (default: the "
          "library's values exactly)")
      ->check(PriceTickText());
}

void AddLibraryOption(CLI::App* command, std::string* library) {
  command->add_option("--library", *library,
                      "plug-in library to load (default: the one built beside orvik)");
}

// A vector option in CLI11 would otherwise go on taking the words after its value. With extra
// arguments off, "--arg A=1 bars.csv" gives A=1 to the option and leaves bars.csv for the
// positional; several arguments need --arg repeated.
void AddArgOption(CLI::App* command, std::vector<std::string>* arguments) {
  command
      ->add_option("--arg", *arguments,
                   "optional argument NAME=VALUE (see `orvik functions`); times as HH:MM, "
                   "flags as yes/no; repeatable")
      ->allow_extra_args(false);
}

// The options that say how bar files are written.
void AddReadOptions(CLI::App* command, ReadOptions* read, bool withSymbol) {
  command->add_option("--tz", read->tz,
                      "zone whose clock the engine sees: a name such as Asia/Kolkata, or an "
                      "offset such as +05:30; epoch times and UTC offsets are converted to it");
  command->add_option("--date-format", read->dateFormat,
                      "how dates are written, strptime-style (%d-%m-%Y, %m/%d/%Y, ...)");
  // The delimiter splits one word into several entries, so "date=D,open=O" arrives as two. Extra
  // arguments are off so that a bar file written after the option is not taken for a column.
  command
      ->add_option("--columns", read->columns,
                   "FIELD=HEADER,...: the columns of the fields (date, time, datetime, "
                   "open, high, low, close, volume, symbol)")
      ->allow_extra_args(false)
      ->delimiter(',');
  command
      ->add_option("--header", read->header,
                   "NAME,...: the file has no header row; these are its columns")
      ->allow_extra_args(false)
      ->delimiter(',');
  command->add_option("--thousands", read->thousands,
                      "thousands separator in numbers, such as , (then quote the numbers)");
  command->add_option("--decimal", read->decimal, "decimal mark, such as , (default .)");
  // Scan and backtest pass false, as they take many files and folders, and so have no --symbol
  // option.
  if (withSymbol) {
    command->add_option("--symbol", read->symbol,
                        "the symbol to read from a file of several symbols");
  }
  command->add_flag("--lenient", read->lenient,
                    "keep the last copy of a repeated bar and leave out a cut last row");
}

// A bad reading option is the command line's fault: told once, before any
// file is opened, whatever the number of files.
void CheckReading(const ReadOptions& read) {
  std::string why;
  if (!CheckReadOptions(read, &why)) throw UsageError(why);
}

}  // namespace

int OrvikMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              bool errIsTerminal) {
  ForgetInputs();
  CLI::App app{
      "Runs the Orvik Engine plug-in over CSV bar files, loading the library as a "
      "charting host does.",
      "orvik"};
  // Exactly one subcommand must be given, so just one of the command branches in the callback
  // runs.
  app.require_subcommand(1);
  // Paths such as /data/bars.csv are paths on every system, not /options.
  // Set before the commands are added, which inherit it.
  app.allow_windows_style_options(false);

  // This and the other options structs, with their format strings, are declared at function level
  // because CLI11 keeps references to them. Moving one into an inner block would leave its options
  // writing to a dead object.
  FunctionsOptions functions;
  CLI::App* functionsCommand =
      app.add_subcommand("functions", "list the function table with optional arguments");
  AddLibraryOption(functionsCommand, &functions.library);

  RunOptions run;
  // Differs from the other format strings, which start as "table": run writes csv unless told
  // otherwise, and its help offers no table.
  std::string runFormat = "csv";
  CLI::App* runCommand =
      app.add_subcommand("run", "evaluate functions over the bars and write CSV or JSON Lines");
  runCommand->add_option("BARS.csv", run.input, "bar file (- for standard input)")->required();
  // Comma lists and repeats add up in one vector: "--function A,B --function C" gives three names.
  runCommand
      ->add_option("--function", run.functions,
                   "function to evaluate (default: all), any case; repeatable, or "
                   "NAME,NAME,...")
      ->allow_extra_args(false)
      ->delimiter(',');
  runCommand->add_flag("--with-bars", run.withBars,
                       "also write each bar's open, high, low, close and volume (and symbol)");
  runCommand->add_option("--format", runFormat, "csv (default) or jsonl")->check(FormatName(false));
  AddArgOption(runCommand, &run.arguments);
  AddReadOptions(runCommand, &run.read, true);
  runCommand->add_option("-o,--output", run.output, "output file (default: standard output)");
  AddLibraryOption(runCommand, &run.library);

  TableOptions table;
  std::string tableFormat = "table";
  CLI::App* tableCommand =
      app.add_subcommand("table", "print what every function returns on the last bars");
  tableCommand->add_option("BARS.csv", table.input, "bar file (- for standard input)")->required();
  tableCommand
      ->add_option("--last", table.last, "number of bars (default 10, or every bar with --events)")
      ->check(WholeNumber(1, INT64_MAX));
  // The exclusion finds --last by its name among the options already added, so --last has to be
  // declared first. It works both ways, whichever of the two is typed first.
  tableCommand->add_flag("--all", table.all, "every bar rather than the last 10")
      ->excludes("--last");
  tableCommand->add_flag("--events", table.events,
                         "only bars with a volume tier or a signal, of either variant");
  AddFormatOption(tableCommand, &tableFormat);
  AddRoundOption(tableCommand, &table.round);
  AddArgOption(tableCommand, &table.arguments);
  AddReadOptions(tableCommand, &table.read, true);
  AddLibraryOption(tableCommand, &table.library);

  ChartOptions chart;
  CLI::App* chartCommand = app.add_subcommand(
      "chart", "draw the last days as an SVG chart, or the file as an HTML page");
  chartCommand->add_option("BARS.csv", chart.input, "bar file (- for standard input)")->required();
  chartCommand->add_option("-o,--output", chart.output,
                           "output SVG or HTML page (default: the input's name with .svg or .html, "
                           "beside it; - for standard output)");
  // The pointers to the four window options are kept because the callback later asks whether each
  // was typed; two of them also serve the exclusions of --bars.
  CLI::Option* chartDays =
      chartCommand->add_option("--days", chart.days, "number of days shown (default 2)")
          ->check(WholeNumber(1, INT64_MAX));
  CLI::Option* chartFrom = chartCommand->add_option(
      "--from", chart.from, "first day shown, YYYY-MM-DD (then --days is not used)");
  // FindChartWindow looks at the bar count first and would pass over --from and --days without a
  // word, so giving them together is refused here. --to stays allowed because it cuts the end of
  // the window before the bars are counted back.
  CLI::Option* chartBars =
      chartCommand
          ->add_option("--bars", chart.bars,
                       "the last N bars (up to --to), each its own candle, such as the morning")
          ->check(WholeNumber(1, kMaxPlotWidth))
          ->excludes(chartDays)
          ->excludes(chartFrom);
  CLI::Option* chartTo = chartCommand->add_option(
      "--to", chart.to, "last day shown, YYYY-MM-DD (default: the file's last day)");
  chartCommand->add_flag("--levels", chart.levels, "also draw R1-R3 and S1-S3");
  // Has no default word here, and the text goes to CommandChart as it is rather than through
  // FormatOf, whose values do not include svg or html.
  chartCommand
      ->add_option("--format", chart.format,
                   "svg, or html for the interactive page of the whole file (by default "
                   "html for -o NAME.html, else svg)")
      ->check(CLI::IsMember({"svg", "html"}));
  chartCommand->add_option("--trades", chart.trades,
                           "HTML page only: draw the trades that orvik backtest --format csv "
                           "wrote to this file");
  AddRoundOption(chartCommand, &chart.round);
  AddArgOption(chartCommand, &chart.arguments);
  AddReadOptions(chartCommand, &chart.read, true);
  AddLibraryOption(chartCommand, &chart.library);

  ExplainOptions explain;
  CLI::App* explainCommand = app.add_subcommand(
      "explain", "show the inputs behind one bar's tiers and signals, and check them");
  explainCommand->add_option("BARS.csv", explain.input, "bar file")->required();
  explainCommand
      ->add_option("--at", explain.at,
                   "the bar, \"YYYY-MM-DD HH:MM[:SS]\", the date as the file writes it, or "
                   "HH:MM[:SS] alone (the last day)")
      ->required();
  AddArgOption(explainCommand, &explain.arguments);
  AddReadOptions(explainCommand, &explain.read, true);
  AddLibraryOption(explainCommand, &explain.library);

  ScanOptions scan;
  std::string scanFormat = "table";
  CLI::App* scanCommand = app.add_subcommand(
      "scan", "scanner signals of the last day (or of --date) of many files, in parallel");
  // A positional that fills a vector, so it collects every path on the line; at least one is
  // required.
  scanCommand
      ->add_option("PATH", scan.paths,
                   "CSV files (.csv, .csv.gz) or folders of them (- for standard input)")
      ->required();
  scanCommand->add_option("--date", scan.date,
                          "YYYY-MM-DD: replay that day's opening scan on the bars up to its end");
  scanCommand->add_option("--from", scan.from,
                          "YYYY-MM-DD: replay the opening scan of every day from this one");
  scanCommand->add_option("--to", scan.to,
                          "YYYY-MM-DD: replay the opening scan of every day up to this one");
  scanCommand->add_flag("--first", scan.first, "only the first hit of each series on each day");
  scanCommand->add_flag("--act-on", scan.actOn,
                        "also the stop price, the three targets, the risk, the exposure and the "
                        "file of each hit");
  scanCommand->add_flag("-r,--recursive", scan.recursive, "also scan the sub-folders");
  scanCommand->add_flag("--watch", scan.watch,
                        "keep scanning as the files grow: one line per new hit, with the act-on "
                        "columns");
  // The range is in seconds and its lower bound keeps zero out, unlike --duration, which accepts
  // 0.
  scanCommand
      ->add_option("--interval", scan.interval,
                   "with --watch: seconds between looks at the files (default 1)")
      ->check(CLI::Range(0.01, 3600.0));
  // Records only that the flag was typed. The words of the hook's command go straight into
  // scan.onHit before the parse and never reach CLI11.
  bool onHitGiven = false;
  scanCommand->add_flag(
      "--on-hit", onHitGiven,
      "COMMAND ARGS... (the rest of the line): with --watch, run for each new "
      "hit, its fields in ORVIK_SYMBOL, ORVIK_SIGNAL, ORVIK_CLOSE, ORVIK_STOP, ...");
  scanCommand->add_option("--max-hits", scan.maxHits, "with --watch: end after this many hits")
      ->check(WholeNumber(1, 1000000000));
  scanCommand->add_option("--duration", scan.duration, "with --watch: end after this many seconds")
      ->check(CLI::Range(0.0, 1e9));
  scanCommand->add_option("--jobs", scan.jobs, "worker threads (default: one per core)")
      ->check(WholeNumber(1, 1024));
  AddFormatOption(scanCommand, &scanFormat);
  AddRoundOption(scanCommand, &scan.round);
  AddArgOption(scanCommand, &scan.arguments);
  // No --symbol here: the series scanned are chosen by the paths.
  AddReadOptions(scanCommand, &scan.read, false);
  AddLibraryOption(scanCommand, &scan.library);

  BacktestOptions backtest;
  std::string backtestFormat = "table";
  CLI::App* backtestCommand = app.add_subcommand(
      "backtest", "the trades the signals give under the trade rules, and their summary");
  backtestCommand
      ->add_option("PATH", backtest.paths,
                   "CSV files (.csv, .csv.gz) or folders of them (- for standard input)")
      ->required();
  backtestCommand->add_option("--from", backtest.from, "first day of signals, YYYY-MM-DD");
  backtestCommand->add_option("--to", backtest.to, "last day of signals, YYYY-MM-DD");
  // This word, like those of --side, --fill and --target, is checked against its list during the
  // parse and handed to CommandBacktest as text. A new choice must be added to the list here as
  // well as wherever the text is interpreted.
  backtestCommand
      ->add_option("--signals", backtest.signals,
                   "scan (default: GetScanSignalArray) or chart (GetSignalArray)")
      ->check(CLI::IsMember({"scan", "chart"}));
  backtestCommand->add_option("--side", backtest.side, "long, short or both (default)")
      ->check(CLI::IsMember({"long", "short", "both"}));
  backtestCommand
      ->add_option("--per-day", backtest.perDay, "trades per series and day at most (default 1)")
      ->check(WholeNumber(1, INT64_MAX));
  backtestCommand
      ->add_option("--fill", backtest.fill,
                   "close (default: the signal bar's close) or next-open (the next bar's open)")
      ->check(CLI::IsMember({"close", "next-open"}));
  backtestCommand
      ->add_option("--target", backtest.target,
                   "none (default), 1, 2 or 3: R1-R3 for a buy, S1-S3 for a sell")
      ->check(CLI::IsMember({"none", "1", "2", "3"}));
  backtestCommand->add_option(
      "--exit-time", backtest.exitTime,
      "HH:MM: leave at the close of the day's last bar at or before it (default: the last bar)");
  backtestCommand->add_option("--slippage", backtest.slippage,
                              "price units against the trade on each fill (default 0)");
  backtestCommand->add_option("--commission", backtest.commission,
                              "per share and side (default 0)");
  backtestCommand->add_option("--summary", backtest.summary,
                              "also write the summary to this file, in --format");
  backtestCommand->add_option(
      "--chart", backtest.chart,
      "FILE.svg: the equity curves (cumulative P&L, drawdowns shaded), per series and in total");
  // Each repeat adds one sweep to the vector. Without extra arguments switched off, a path after
  // the range would be taken as a second sweep.
  backtestCommand
      ->add_option("--sweep", backtest.sweeps,
                   "NAME=FROM:TO:STEP: one total summary per value of the argument, sorted by "
                   "total P&L; up to two, for every combination")
      ->allow_extra_args(false);
  backtestCommand->add_flag("-r,--recursive", backtest.recursive, "also read the sub-folders");
  backtestCommand->add_option("--jobs", backtest.jobs, "worker threads (default: one per core)")
      ->check(WholeNumber(1, 1024));
  AddFormatOption(backtestCommand, &backtestFormat);
  AddArgOption(backtestCommand, &backtest.arguments);
  AddReadOptions(backtestCommand, &backtest.read, false);
  AddLibraryOption(backtestCommand, &backtest.library);

  BenchOptions bench;
  std::string benchFormat = "table";
  CLI::App* benchCommand = app.add_subcommand(
      "bench", "time every function through the library, the median of 2 ms batches of calls");
  // Bench makes its own bars, so it gets neither a bar file nor reading options, and is absent
  // from the CheckReading list further down.
  benchCommand->add_option("--bars", bench.bars, "synthetic bars (default 200000)")
      ->check(WholeNumber(1, 100000000));
  benchCommand
      ->add_option("--repetitions", bench.repetitions,
                   "rounds of one batch (calls lasting 2 ms) of every function; the median "
                   "batch is shown (default 151)")
      ->check(WholeNumber(1, 100000));
  benchCommand
      ->add_option("--function", bench.functions,
                   "function to time (default: all), any case; repeatable, or NAME,NAME,...")
      ->allow_extra_args(false)
      ->delimiter(',');
  benchCommand
      ->add_option("--arrays", bench.arrays,
                   "own (default: the runner's arrays as allocated) or 64k (each input array "
                   "16 bytes past a 64 KB boundary, as the Windows heap gives large blocks)")
      ->check(CLI::IsMember({"own", "64k"}));
  AddFormatOption(benchCommand, &benchFormat);
  AddLibraryOption(benchCommand, &bench.library);

  // Comes after the last subcommand has been added, so that it is handed the complete set of
  // commands and options.
  ApplyConventions(app);

  std::vector<std::string> args;
  // Starts at 1 to leave out the program's name. The words are copied because the hook's part is
  // cut off before parsing.
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  // The hook's command is the rest of the line, options of its own included.
  const auto hookAt = std::find(args.begin(), args.end(), "--on-hit");
  // The flag itself stays in args so that CLI11 still sets onHitGiven. For "scan d --watch
  // --on-hit notify --format x", args ends at --on-hit and scan.onHit holds notify, --format and
  // x; left in place, --format would be read as an option of scan.
  if (hookAt != args.end()) {
    scan.onHit.assign(hookAt + 1, args.end());
    // Must follow the assign, which copies the same words. Erasing from hookAt + 1 leaves hookAt
    // itself valid.
    args.erase(hookAt + 1, args.end());
  }
  // Stays 0 for functions, run, table, chart and bench, whose calls give back no status; those
  // commands can report failure only by throwing.
  int status = 0;
  const int parsed = ParseAndRun(app, args, out, err, [&]() {
    // A CLI::App tests true only when its subcommand was on the command line, and that is how the
    // branches below choose.
    if (*functionsCommand) CommandFunctions(functions, out);
    // Lists the commands that received AddReadOptions. A new one must be added here too, or its
    // reading options reach the command without this check.
    for (auto [command, read] : {std::pair{runCommand, &run.read},
                                 {tableCommand, &table.read},
                                 {chartCommand, &chart.read},
                                 {explainCommand, &explain.read},
                                 {scanCommand, &scan.read},
                                 {backtestCommand, &backtest.read}}) {
      if (*command) CheckReading(*read);
    }
    if (*runCommand) {
      // The word is final only once parsing is over, so the conversion belongs here and not beside
      // the option's declaration.
      run.format = FormatOf(runFormat);
      CommandRun(run, out, err);
    }
    if (*tableCommand) {
      table.format = FormatOf(tableFormat);
      CommandTable(table, out, err);
    }
    if (*chartCommand) {
      // Counts how often the options were typed instead of comparing values, so an explicit
      // "--days 2" still counts as given although 2 is the default.
      chart.windowGiven =
          chartDays->count() + chartFrom->count() + chartBars->count() + chartTo->count() > 0;
      CommandChart(chart, out, err);
    }
    if (*explainCommand) status = CommandExplain(explain, out, err);
    if (*scanCommand) {
      // Progress depends on whether the error stream is a terminal, which the caller of OrvikMain
      // has to tell.
      scan.progress = errIsTerminal;
      scan.format = FormatOf(scanFormat);
      // CLI11 cannot make this check, since the words were cut off before it ran. An --on-hit at
      // the very end of the line leaves onHit empty and ends here, even when --watch is missing
      // too.
      if (onHitGiven && scan.onHit.empty()) throw UsageError("--on-hit needs a command");
      if (onHitGiven && !scan.watch) throw UsageError("--on-hit runs with --watch");
      // Both forms of scan take the same options, and either one's result becomes the exit status.
      status = scan.watch ? CommandScanWatch(scan, out, err) : CommandScan(scan, out, err);
    }
    if (*backtestCommand) {
      backtest.format = FormatOf(backtestFormat);
      status = CommandBacktest(backtest, out, err);
    }
    if (*benchCommand) {
      bench.format = FormatOf(benchFormat);
      CommandBench(bench, out, err);
    }
    // Has to come last, when the command has written all its output. A command that throws skips
    // it.
    CheckStandardOutput(out);
  });
  // A nonzero result of ParseAndRun wins over the command's own status, which counts only when
  // parsing and running ended with 0.
  return parsed != 0 ? parsed : status;
}

}  // namespace orvik::cli
