#include "tools/orvik/cli.h"

#include <CLI/CLI.hpp>
#include <map>
#include <new>

#include "tools/orvik/command_error.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/file_io.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/suggest.h"

#ifndef ORVIK_RUNNER_VERSION
#define ORVIK_RUNNER_VERSION "unknown"
#endif

namespace orvik::cli {
namespace {

// The examples at the end of each command's --help, by command name.
const std::map<std::string, std::string> kExamples = {
    {"functions", "  orvik functions\n"
                  "  orvik functions --library build/win32/bin/OrvikEngine.dll\n"},
    {"run", "  orvik run bars.csv -o values.csv\n"
            "  orvik run bars.csv --function \"GetSignalArray, getcolorarray\" --arg "
            "blueStartTime=09:20\n"
            "  orvik run bars.csv --with-bars --symbol AAA --arg openingOnly=yes\n"
            "  orvik run - --function GetMidArray < bars.csv\n"},
    {"table", "  orvik table bars.csv --last 20\n"
              "  orvik table bars.csv --events --arg yellowFactor=4\n"
              "  orvik table bars.csv --format csv > table.csv\n"},
    {"chart", "  orvik chart bars.csv -o chart.svg --days 5 --levels\n"},
    {"scan", "  orvik scan data/ --jobs 8\n"
             "  orvik scan data/ --recursive --date 2024-01-02 --arg riskAmount=5000\n"
             "  orvik scan a.csv b.csv.gz --format jsonl > hits.jsonl\n"},
    {"bench", "  orvik bench --bars 1000000\n"
              "  orvik bench --format csv > bench.csv\n"},
};

const char kExitStatus[] =
    "Exit status: 0 done; 1 the data, a file or the library could not be used\n"
    "(in a scan: any file failed); 2 the command line is wrong (an unknown command,\n"
    "option, function or argument, or a bad value).";

// A whole number from low to high, with a plain message otherwise.
CLI::Validator WholeNumber(int64_t low, int64_t high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        size_t used = 0;
        long long v = 0;
        try {
          v = std::stoll(text, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used == 0 || used != text.size()) return "\"" + text + "\" is not a whole number";
        if (v < low || v > high) {
          return text + " is out of range; it takes " + std::to_string(low) +
                 (high == INT64_MAX ? " or more" : " to " + std::to_string(high));
        }
        return std::string();
      },
      "N", "WholeNumber");
}

CLI::Validator FormatName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text == "table" || text == "csv" || text == "jsonl") return std::string();
        return "\"" + text + "\" is not a format; the formats are table, csv and jsonl";
      },
      "table|csv|jsonl", "FormatName");
}

void AddFormatOption(CLI::App* command, std::string* format) {
  command->add_option("--format", *format, "table (default), csv or jsonl")->check(FormatName());
}

OutputFormat FormatOf(const std::string& text) {
  return text == "csv" ? OutputFormat::kCsv
         : text == "jsonl" ? OutputFormat::kJsonl
                           : OutputFormat::kTable;
}

void AddLibraryOption(CLI::App* command, std::string* library) {
  command->add_option("--library", *library,
                      "plug-in library to load (default: the one built beside orvik)");
}

void AddArgOption(CLI::App* command, std::vector<std::string>* arguments) {
  command->add_option("--arg", *arguments,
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
  command->add_option("--columns", read->columns,
                      "FIELD=HEADER,...: the columns of the fields (date, time, datetime, "
                      "open, high, low, close, volume, symbol)")
      ->allow_extra_args(false)
      ->delimiter(',');
  command->add_option("--header", read->header,
                      "NAME,...: the file has no header row; these are its columns")
      ->allow_extra_args(false)
      ->delimiter(',');
  command->add_option("--thousands", read->thousands,
                      "thousands separator in numbers, such as , (then quote the numbers)");
  command->add_option("--decimal", read->decimal, "decimal mark, such as , (default .)");
  if (withSymbol) {
    command->add_option("--symbol", read->symbol,
                        "the symbol to read from a file of several symbols");
  }
  command->add_flag("--lenient", read->lenient,
                    "keep the last copy of a repeated bar and leave out a cut last row");
}

std::vector<CLI::App*> Commands(CLI::App& app) {
  return app.get_subcommands([](CLI::App*) { return true; });
}

CLI::App* CommandNamed(CLI::App& app, const std::string& name) {
  for (CLI::App* c : Commands(app)) {
    if (c->get_name() == name) return c;
  }
  return nullptr;
}

// The conventions every command shares, applied once all are added: the
// examples and the exit statuses at the end of its help.
void ApplyConventions(CLI::App& app) {
  app.footer(std::string("Run \"orvik help COMMAND\" for a command's options and examples.\n") +
             kExitStatus);
  for (CLI::App* c : Commands(app)) {
    const auto examples = kExamples.find(c->get_name());
    c->footer((examples != kExamples.end() ? "Examples:\n" + examples->second + "\n"
                                           : std::string()) +
              kExitStatus);
  }
}

int UnknownCommand(CLI::App& app, const std::string& word, std::ostream& err) {
  std::vector<std::string> names;
  std::string list;
  for (CLI::App* c : Commands(app)) {
    names.push_back(c->get_name());
    list += (list.empty() ? "" : ", ") + c->get_name();
  }
  const std::string hint = DidYouMean(word, names);
  err << "orvik: unknown command \"" << word << "\"" << (hint.empty() ? "; " : hint + " ")
      << "the commands are " << list << " (orvik help)\n";
  return kExitUsage;
}

// `orvik --version [--library PATH]`: the runner's version, then the
// loaded library's name, maker and version.
int Version(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string library;
  for (size_t k = 1; k < args.size(); ++k) {
    if (args[k] == "--library" && k + 1 < args.size()) {
      library = args[++k];
    } else if (args[k].rfind("--library=", 0) == 0) {
      library = args[k].substr(10);
    } else {
      err << "orvik: --version takes only --library PATH, not \"" << args[k] << "\"\n";
      return kExitUsage;
    }
  }
  out << "orvik " << ORVIK_RUNNER_VERSION << "\n" << std::flush;
  try {
    PluginSession session(library);
    const PluginDescriptor& d = session.descriptor();
    out << "library: " << d.name << " " << d.version / 10000 << "." << d.version / 100 % 100
        << "." << d.version % 100 << " (version " << d.version << ") by " << d.vendor << ", "
        << session.path() << "\n";
  } catch (const std::exception& e) {
    err << "orvik: " << e.what() << "\n";
    return kExitData;
  }
  return 0;
}

// The command named on the command line (the first word that is one).
std::string CommandWord(CLI::App& app, const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (CommandNamed(app, a) != nullptr) return a;
  }
  return std::string();
}

int Run(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err, const std::function<void()>& dispatch) {
  if (args.empty()) {
    err << app.help();
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--version" || first == "-V" || first == "version") return Version(args, out, err);
  if (first == "-h" || first == "--help" || (first == "help" && args.size() == 1)) {
    out << app.help();
    return 0;
  }
  if (first == "help") {
    CLI::App* c = CommandNamed(app, args[1]);
    if (c == nullptr) return UnknownCommand(app, args[1], err);
    out << c->help();
    return 0;
  }
  if (CommandNamed(app, first) == nullptr) {
    if (!first.empty() && first[0] == '-') {
      err << "orvik: unknown option \"" << first
          << "\" before the command; options follow it (orvik help)\n";
      return kExitUsage;
    }
    return UnknownCommand(app, first, err);
  }

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e, out, err);  // --help
    std::string message = e.what();
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z' && message.size() > 1 &&
        message[1] >= 'a' && message[1] <= 'z') {
      message[0] = static_cast<char>(message[0] - 'A' + 'a');
    }
    err << "orvik: " << message << "\nRun \"orvik help " << CommandWord(app, args)
        << "\" for the options and examples.\n";
    return kExitUsage;
  }

  try {
    dispatch();
  } catch (const UsageError& e) {
    out.flush();
    err << "orvik: " << e.what() << "\n";
    return kExitUsage;
  } catch (const CommandError& e) {
    out.flush();
    err << "orvik: " << e.what() << "\n";
    return kExitData;
  } catch (const std::bad_alloc&) {
    out.flush();
    err << "orvik: out of memory"
        << (sizeof(void*) == 4 ? ": the bars are too many for the 32-bit Windows runner; use "
                                 "the Linux runner or a shorter file"
                               : "")
        << "\n";
    return kExitData;
  } catch (const std::exception& e) {
    out.flush();
    err << "orvik: " << e.what() << "\n";
    return kExitData;
  }
  out.flush();
  return 0;
}

}  // namespace

int OrvikMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              bool errIsTerminal) {
  ForgetInputs();
  CLI::App app{"Runs the Orvik Engine plug-in over CSV bar files, loading the library as a "
               "charting host does.",
               "orvik"};
  app.require_subcommand(1);
  // Paths such as /data/bars.csv are paths on every system, not /options.
  // Set before the commands are added, which inherit it.
  app.allow_windows_style_options(false);

  FunctionsOptions functions;
  CLI::App* functionsCommand =
      app.add_subcommand("functions", "list the function table with optional arguments");
  AddLibraryOption(functionsCommand, &functions.library);

  RunOptions run;
  CLI::App* runCommand =
      app.add_subcommand("run", "evaluate functions over the bars and write CSV");
  runCommand->add_option("BARS.csv", run.input, "bar file (- for standard input)")->required();
  runCommand->add_option("--function", run.functions,
                         "function to evaluate (default: all), any case; repeatable, or "
                         "NAME,NAME,...")
      ->allow_extra_args(false)
      ->delimiter(',');
  runCommand->add_flag("--with-bars", run.withBars,
                       "also write each bar's open, high, low, close and volume (and symbol)");
  AddArgOption(runCommand, &run.arguments);
  AddReadOptions(runCommand, &run.read, true);
  runCommand->add_option("-o,--output", run.output, "output CSV (default: standard output)");
  AddLibraryOption(runCommand, &run.library);

  TableOptions table;
  std::string tableFormat = "table";
  CLI::App* tableCommand =
      app.add_subcommand("table", "print what every function returns on the last bars");
  tableCommand->add_option("BARS.csv", table.input, "bar file (- for standard input)")
      ->required();
  tableCommand->add_option("--last", table.last,
                           "number of bars (default 10, or every bar with --events)")
      ->check(WholeNumber(1, INT64_MAX));
  tableCommand->add_flag("--events", table.events,
                         "only bars with a volume tier or a signal, of either variant");
  AddFormatOption(tableCommand, &tableFormat);
  AddArgOption(tableCommand, &table.arguments);
  AddReadOptions(tableCommand, &table.read, true);
  AddLibraryOption(tableCommand, &table.library);

  ChartOptions chart;
  CLI::App* chartCommand = app.add_subcommand("chart", "draw the last days as an SVG chart");
  chartCommand->add_option("BARS.csv", chart.input, "bar file (- for standard input)")
      ->required();
  chartCommand->add_option("-o,--output", chart.output, "output SVG")->required();
  chartCommand->add_option("--days", chart.days, "number of days shown (default 2)")
      ->check(WholeNumber(1, INT64_MAX));
  chartCommand->add_flag("--levels", chart.levels, "also draw R1-R3 and S1-S3");
  AddArgOption(chartCommand, &chart.arguments);
  AddReadOptions(chartCommand, &chart.read, true);
  AddLibraryOption(chartCommand, &chart.library);

  ScanOptions scan;
  std::string scanFormat = "table";
  CLI::App* scanCommand = app.add_subcommand(
      "scan", "scanner signals of the last day (or of --date) of many files, in parallel");
  scanCommand->add_option("PATH", scan.paths, "CSV files (.csv, .csv.gz) or folders of them")
      ->required();
  scanCommand->add_option("--date", scan.date,
                          "YYYY-MM-DD: replay that day's opening scan on the bars up to its end");
  scanCommand->add_flag("-r,--recursive", scan.recursive, "also scan the sub-folders");
  scanCommand->add_option("--jobs", scan.jobs, "worker threads (default: one per core)")
      ->check(WholeNumber(1, 1024));
  AddFormatOption(scanCommand, &scanFormat);
  AddArgOption(scanCommand, &scan.arguments);
  AddReadOptions(scanCommand, &scan.read, false);
  AddLibraryOption(scanCommand, &scan.library);

  BenchOptions bench;
  std::string benchFormat = "table";
  CLI::App* benchCommand =
      app.add_subcommand("bench", "time every function through the library");
  benchCommand->add_option("--bars", bench.bars, "synthetic bars (default 200000)")
      ->check(WholeNumber(1, 100000000));
  benchCommand->add_option("--repetitions", bench.repetitions,
                           "runs per function, the median is shown (default 11)")
      ->check(WholeNumber(1, 1000));
  AddFormatOption(benchCommand, &benchFormat);
  AddLibraryOption(benchCommand, &bench.library);

  ApplyConventions(app);

  std::vector<std::string> args;
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  int status = 0;
  const int parsed = Run(app, args, out, err, [&]() {
    if (*functionsCommand) CommandFunctions(functions, out);
    if (*runCommand) CommandRun(run, out, err);
    if (*tableCommand) {
      table.format = FormatOf(tableFormat);
      CommandTable(table, out, err);
    }
    if (*chartCommand) CommandChart(chart, out, err);
    if (*scanCommand) {
      scan.progress = errIsTerminal;
      scan.format = FormatOf(scanFormat);
      status = CommandScan(scan, out, err);
    }
    if (*benchCommand) {
      bench.format = FormatOf(benchFormat);
      CommandBench(bench, out, err);
    }
  });
  return parsed != 0 ? parsed : status;
}

}  // namespace orvik::cli
