/*
 * Turns the argument list into one command's run and an exit status, with the same wording for
 * errors whichever command is named. ParseAndRun answers version and help requests itself, checks
 * that the first word is a command, lets CLI11 parse the line, and only then calls dispatch,
 * mapping what it throws to a status. The validators return an empty string to accept a value and
 * a message to refuse it, which is the CLI11 convention. ApplyConventions has to run after the
 * commands are added, since it walks those present at that moment.
 */
#include "tools/orvik/command_line_rules.h"

#include <map>
#include <new>

#include "tools/orvik/output/checked_writer.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/suggest.h"

#ifndef ORVIK_RUNNER_VERSION
// Used only when the build does not define the version itself.
#define ORVIK_RUNNER_VERSION "unknown"
#endif

namespace orvik::cli {
namespace {

// The examples at the end of each command's --help, by command name; a new
// command adds its own here.
const std::map<std::string, std::string> kExamples = {
    {"functions",
     "  orvik functions\n"
     "  orvik functions --library build/win32/bin/OrvikEngine.dll\n"},
    {"run",
     "  orvik run bars.csv -o values.csv\n"
     "  orvik run bars.csv --function \"GetSignalArray, getcolorarray\" --arg "
     "blueStartTime=09:20\n"
     "  orvik run bars.csv --with-bars --symbol AAA --arg openingOnly=yes\n"
     "  orvik run - --function GetMidArray < bars.csv\n"
     "  orvik run symbols.csv --format jsonl > values.jsonl\n"},
    {"table",
     "  orvik table bars.csv --last 20\n"
     "  orvik table bars.csv --events --arg yellowFactor=4\n"
     "  orvik table bars.csv --all --format csv > table.csv\n"},
    {"chart",
     "  orvik chart bars.csv -o chart.svg --days 5 --levels\n"
     "  orvik chart bars.csv -o chart.svg --from 2024-01-01 --to 2024-03-29\n"
     "  orvik chart bars.csv -o - --days 1 > chart.svg\n"
     "  orvik chart bars.csv --bars 90 --round 0.05\n"},
    {"explain",
     "  orvik explain bars.csv --at \"2024-01-02 09:16\"\n"
     "  orvik explain bars.csv --at \"2024-01-02 09:16:00\" --arg yellowFactor=4\n"
     "  orvik explain bars.csv --at 09:16\n"
     "  orvik explain bars.csv --at \"02-01-2024 09:16\"\n"},
    {"scan",
     "  orvik scan data/ --jobs 8\n"
     "  orvik scan data/ --recursive --date 2024-01-02 --arg riskAmount=5000\n"
     "  orvik scan a.csv b.csv.gz --format jsonl > hits.jsonl\n"
     "  orvik scan - < symbols.csv\n"},
    {"backtest",
     "  orvik backtest data/ --from 2024-01-01 --to 2024-03-29 --jobs 8\n"
     "  orvik backtest data/ --fill next-open --target 1 --exit-time 15:15 --commission 0.01\n"
     "  orvik backtest a.csv --format csv --summary summary.csv > trades.csv\n"},
    {"bench",
     "  orvik bench --bars 1000000\n"
     "  orvik bench --format csv > bench.csv\n"},
};

// Shared by the runner's footer and each command's, so the text and the statuses returned below
// have to be kept in step.
const char kExitStatus[] =
    "Exit status: 0 done; 1 the data, a file or the library could not be used\n"
    "(in a scan: any file failed); 2 the command line is wrong (an unknown command,\n"
    "option, function or argument, or a bad value).";

// The filter that accepts everything matters: without one, CLI11 returns only the subcommands
// already parsed, which before parsing is none.
std::vector<CLI::App*> Commands(CLI::App& app) {
  return app.get_subcommands([](CLI::App*) { return true; });
}

// The match is exact, including case, and null means no such command; callers test for it before
// using the result.
CLI::App* CommandNamed(CLI::App& app, const std::string& name) {
  for (CLI::App* c : Commands(app)) {
    if (c->get_name() == name) return c;
  }
  return nullptr;
}

}  // namespace

// A whole number from low to high, with a plain message otherwise.
CLI::Validator WholeNumber(int64_t low, int64_t high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        size_t used = 0;
        long long v = 0;
        try {
          // stoll stops at the first character it can't use and reports how far it got. For
          // "12abc" used is 2 while the size is 5, so the text is refused; "abc" and numbers too
          // large for long long throw and end up with used at 0.
          v = std::stoll(text, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used == 0 || used != text.size()) return "\"" + text + "\" is not a whole number";
        if (v < low || v > high) {
          // INT64_MAX as the upper bound means no upper limit, and the message then says "or more"
          // instead of printing the huge number.
          return text + " is out of range; it takes " + std::to_string(low) +
                 (high == INT64_MAX ? " or more" : " to " + std::to_string(high));
        }
        return std::string();
      },
      "N", "WholeNumber");
}

CLI::Validator FormatName(bool withTable) {
  return CLI::Validator(
      [withTable](std::string& text) -> std::string {
        if (text == "csv" || text == "jsonl" || (withTable && text == "table")) {
          return std::string();
        }
        // Where table isn't offered, asking for it still gets a pointer to the command that shows
        // one.
        if (!withTable) {
          return "\"" + text + "\" is not a format here; the formats are csv and jsonl" +
                 (text == "table" ? " (orvik table shows a readable table)" : "");
        }
        return "\"" + text + "\" is not a format; the formats are table, csv and jsonl";
      },
      withTable ? "table|csv|jsonl" : "csv|jsonl", "FormatName");
}

CLI::Validator PriceTickText() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // The tick parsed here is thrown away; the check only asks whether ParsePriceTick accepts
        // the text, so the validator and the parser can't disagree.
        PriceTick tick;
        if (ParsePriceTick(text, &tick)) return std::string();
        return "\"" + text +
               "\" is not a tick; it takes a price step above 0 such as 0.05, 0.01 or 1 (at "
               "most 9 decimals)";
      },
      "TICK", "PriceTick");
}

// The conventions every command shares, applied once all are added: the
// examples and the exit statuses at the end of its help.
void ApplyConventions(CLI::App& app) {
  app.footer(std::string("Run \"orvik help COMMAND\" for a command's options and examples.\n") +
             kExitStatus);
  for (CLI::App* c : Commands(app)) {
    const auto examples = kExamples.find(c->get_name());
    // A command missing from kExamples still gets the exit statuses, just without the "Examples:"
    // part.
    c->footer(
        (examples != kExamples.end() ? "Examples:\n" + examples->second + "\n" : std::string()) +
        kExitStatus);
  }
}

namespace {

int UnknownCommand(CLI::App& app, const std::string& word, std::ostream& err) {
  std::vector<std::string> names;
  std::string list;
  for (CLI::App* c : Commands(app)) {
    names.push_back(c->get_name());
    list += (list.empty() ? "" : ", ") + c->get_name();
  }
  const std::string hint = DidYouMean(word, names);
  // The hint, when there is one, is followed by a space; otherwise a semicolon joins the two
  // halves of the message. The full list of commands is printed in both cases.
  err << "orvik: unknown command \"" << word << "\"" << (hint.empty() ? "; " : hint + " ")
      << "the commands are " << list << " (orvik help)\n";
  return kExitUsage;
}

// `orvik --version [--library PATH]`: the runner's version, then the
// loaded library's name, maker and version.
int Version(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string library;
  // Starts at 1 because args[0] is the version word itself. If --library is given twice the last
  // one wins, and a --library with no path after it falls through to the error.
  for (size_t k = 1; k < args.size(); ++k) {
    if (args[k] == "--library" && k + 1 < args.size()) {
      library = args[++k];
    } else if (args[k].rfind("--library=", 0) == 0) {
      // 10 is the length of "--library=".
      library = args[k].substr(10);
    } else {
      err << "orvik: --version takes only --library PATH, not \"" << args[k] << "\"\n";
      return kExitUsage;
    }
  }
  // Written and flushed before the library is loaded, so the runner's own version is shown even
  // when loading fails and the status is 1.
  out << "orvik " << ORVIK_RUNNER_VERSION << "\n" << std::flush;
  try {
    PluginSession session(library);
    const PluginDescriptor& d = session.descriptor();
    // The version number packs three parts in decimal, two digits each for the last two: 10203 is
    // split into 1, 2 and 3 and shown as "1.2.3 (version 10203)".
    out << "library: " << d.name << " " << d.version / 10000 << "." << d.version / 100 % 100 << "."
        << d.version % 100 << " (version " << d.version << ") by " << d.vendor << ", "
        << session.path() << "\n";
  } catch (const std::exception& e) {
    err << "orvik: " << e.what() << "\n";
    return kExitData;
  }
  return 0;
}

// The command named on the command line (the first word that is one).
std::string CommandWord(CLI::App& app, const std::vector<std::string>& args) {
  // ParseAndRun has already made sure that args[0] is a command when it asks, so the answer there
  // is args[0].
  for (const std::string& a : args) {
    if (CommandNamed(app, a) != nullptr) return a;
  }
  return std::string();
}

// The message for words that no option or argument of the command takes:
// for the first that looks like an option, the nearest of the command's
// long option names (for "-X", the short one that differs only in case)
// when one is near; else the words in the order given.
std::string UnexpectedWords(CLI::App& app, const std::string& command) {
  const std::vector<std::string> words = app.remaining(true);
  CLI::App* c = CommandNamed(app, command);
  for (const std::string& w : words) {
    // Plain words and a lone "-", which commands use for standard input or output, are passed over
    // when looking for a mistyped option.
    if (c == nullptr || w.size() < 2 || w[0] != '-') continue;
    // Any value is cut off before comparing: "--formt=csv" is looked up as "--formt".
    const std::string name = w.substr(0, w.find('='));
    const bool isLong = name.rfind("--", 0) == 0;
    std::vector<std::string> names;
    for (const CLI::Option* option : c->get_options()) {
      if (isLong) {
        // CLI11 keeps option names without their dashes, so they are put back to compare like with
        // like and to show the hint as the user would type it.
        for (const std::string& n : option->get_lnames()) names.push_back("--" + n);
      } else {
        for (const std::string& n : option->get_snames()) {
          // Short names are too short for a nearness test to mean much, so only one differing in
          // case is offered: "-O" can suggest "-o".
          if (EqualsIgnoringCase(name, "-" + n)) names.push_back("-" + n);
        }
      }
    }
    const std::string hint = DidYouMean(name, names);
    if (!hint.empty()) return "unknown option \"" + name + "\"" + hint;
    // Only the first word that looks like an option is tried; with no near name, the plain list of
    // words below is the message.
    break;
  }
  std::string list;
  for (const std::string& w : words) list += (list.empty() ? "" : " ") + w;
  return std::string(words.size() > 1 ? "the following arguments were not expected: "
                                      : "the following argument was not expected: ") +
         list;
}

}  // namespace

int ParseAndRun(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err, const std::function<void()>& dispatch) {
  if (args.empty()) {
    err << app.help();
    return kExitUsage;
  }
  const std::string& first = args[0];
  // Version and help are answered before CLI11 sees the line, so they need no command and none of
  // a command's required arguments.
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
  // Checking the first word here, before the parse, is what lets an unknown command get the
  // nearest name, and an option placed before the command get its own message.
  if (CommandNamed(app, first) == nullptr) {
    if (!first.empty() && first[0] == '-') {
      err << "orvik: unknown option \"" << first
          << "\" before the command; options follow it (orvik help)\n";
      return kExitUsage;
    }
    return UnknownCommand(app, first, err);
  }

  // CLI11's parse over a vector takes the arguments last first and consumes them from the back, so
  // passing args as they stand would read the line backwards.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports a help request inside a command as an exception with exit code 0; app.exit
    // then prints the help instead of an error.
    if (e.get_exit_code() == 0) return app.exit(e, out, err);  // --help
    // Only leftover words get the message with a suggested option; other parse errors keep CLI11's
    // own text.
    std::string message = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr
                              ? UnexpectedWords(app, CommandWord(app, args))
                              : std::string(e.what());
    // Lowers the first letter so that the text reads on after "orvik: ". The second letter must be
    // lower case too, so a word in capitals or a message starting with "--" stays as it is.
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z' && message.size() > 1 &&
        message[1] >= 'a' && message[1] <= 'z') {
      message[0] = static_cast<char>(message[0] - 'A' + 'a');
    }
    err << "orvik: " << message << "\nRun \"orvik help " << CommandWord(app, args)
        << "\" for the options and examples.\n";
    return kExitUsage;
  }

  try {
    // The handlers below run from the particular to the general: std::exception has to stay last,
    // or it would take bad_alloc and the other standard exceptions before their own handlers.
    dispatch();
  } catch (const ReaderGone&) {
    return kExitData;  // the reader of standard output went away: nothing to tell it
  } catch (const UsageError& e) {
    // Output already produced is pushed out before the message is written, so the two appear in
    // order when both go to the same terminal.
    out.flush();
    err << "orvik: " << e.what() << "\n";
    return kExitUsage;
  } catch (const CommandError& e) {
    out.flush();
    err << "orvik: " << e.what() << "\n";
    return kExitData;
  } catch (const std::bad_alloc&) {
    out.flush();
    // A pointer size of 4 marks a 32-bit build, where the address space runs out long before the
    // machine's memory does; only there does the message suggest another runner.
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

int32_t DateOption(const char* name, const std::string& text) {
  int32_t date = 0;
  const char* why = nullptr;
  // An empty option skips the parser and leaves date at 0, which callers read as "not given". On a
  // refusal, why holds the parser's reason and ends the message.
  if (!text.empty() && !ParseDate(text, &date, &why)) {
    throw UsageError(std::string(name) + " \"" + text + "\" " + why);
  }
  return date;
}

}  // namespace orvik::cli
