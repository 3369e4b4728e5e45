// `orvik table`: what every function returns on the last bars of a file
// (the last bars with a volume tier or a signal with --events, every bar
// with --all), as four blocks of columns each about 100 characters wide, or
// as one CSV or JSON Lines record per bar with every function in the
// library's table order, the columns `run --with-bars` writes.
#include <algorithm>
#include <cstddef>
#include <ostream>

#include "tools/orvik/commands.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/command_prologue.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/output/text_table.h"

namespace orvik::cli {
namespace {

// Cell finds a missing previous day by exact equality with this float, and the closing note prints
// the same constant. It has to stay bit for bit the value the library returns: a slightly
// different literal would let the raw number through to the table.
constexpr float kNoPreviousDay = -1e10f;

// How a function's value reads in the table. Levels and previous days are
// prices (--round rounds them), quantities are not.
enum class Shape { kTier, kSignal, kFlag, kColor, kLevel, kQuantity, kPreviousDay };

// One function shown as one column. The function name is the key for requesting and looking up
// values, the header is only what the reader sees, and the shape picks the formatting in Cell and
// decides in IsPrice whether --round applies.
struct Column {
  const char* function;
  const char* header;
  Shape shape;
  int gap;  // spaces before the column
};

// The bar's own values shown at the left of a block.
enum class Context { kCloseVolume, kClose, kHighLow };

struct Block {
  const char* title;
  Context context;
  std::vector<Column> columns;
};

// This table drives the whole command: it lists the functions to request, the layout of the
// printed blocks and, through the shapes, which values are prices. A row added here is requested
// and shown with no other change. The --events filter in CommandTable reads RunCoreEngine,
// RunScannerCoreEngine, GetSignalArray and GetScanSignalArray by name, so those rows must stay.
const Block kBlocks[] = {
    {"Chart variant: volume tiers and signals",
     Context::kCloseVolume,
     {{"RunCoreEngine", "Core", Shape::kTier, 2},
      {"GetYellowSignal", "Yellow", Shape::kFlag, 2},
      {"GetBlueSignal", "Blue", Shape::kFlag, 1},
      {"GetOrangeSignal", "Orange", Shape::kFlag, 1},
      {"GetPTBlueSignal", "PTBlue", Shape::kFlag, 1},
      {"GetColorArray", "Color", Shape::kColor, 2},
      {"GetSignalArray", "Signal", Shape::kSignal, 2},
      {"GetBuySignal", "Buy", Shape::kFlag, 1},
      {"GetSellSignal", "Sell", Shape::kFlag, 1}}},
    {"Scanner variant, the previous day's range, the volume dot base",
     Context::kClose,
     {{"RunScannerCoreEngine", "Core", Shape::kTier, 2},
      {"GetScanSignalArray", "Signal", Shape::kSignal, 2},
      {"GetScanBuySignal", "Buy", Shape::kFlag, 1},
      {"GetScanSellSignal", "Sell", Shape::kFlag, 1},
      {"GetPreviousDayHigh", "PrevDayHigh", Shape::kPreviousDay, 2},
      {"GetPreviousDayLow", "PrevDayLow", Shape::kPreviousDay, 2},
      {"GetVolumeDotBase", "DotBase", Shape::kLevel, 2}}},
    {"Stop-loss distance, quantity for the amount at risk, midpoint",
     Context::kHighLow,
     {{"GetStopLossArray", "StopLoss", Shape::kLevel, 2},
      {"GetQuantityArray", "Quantity", Shape::kQuantity, 2},
      {"GetQuantityArrayRisk", "QtyRisk", Shape::kQuantity, 2},
      {"GetMidArray", "Mid", Shape::kLevel, 2}}},
    {"Price levels: R1-R3 above the high, S1-S3 below the low",
     Context::kHighLow,
     {{"GetR1Array", "R1", Shape::kLevel, 2},
      {"GetR2Array", "R2", Shape::kLevel, 2},
      {"GetR3Array", "R3", Shape::kLevel, 2},
      {"GetS1Array", "S1", Shape::kLevel, 2},
      {"GetS2Array", "S2", Shape::kLevel, 2},
      {"GetS3Array", "S3", Shape::kLevel, 2}}},
};

// Turns one value into cell text. A value matching none of its shape's known numbers falls back to
// the plain number, so a tier of 0 reads "0". Exact float comparison works for the tiers, signals
// and colours because they are whole numbers below 2^24 (16777216), which a float holds exactly.
std::string Cell(Shape shape, float v, PriceTick tick, bool* sawNoPreviousDay) {
  std::string number = FormatShortest(v);
  switch (shape) {
    case Shape::kTier:
      if (v == 3.0f) return "3 Y";
      if (v == 2.0f) return "2 B";
      if (v == 1.0f) return "1 O";
      return number;
    case Shape::kSignal:
      if (v == 1.0f) return "1 BUY";
      if (v == -1.0f) return "-1 SELL";
      return number;
    case Shape::kColor:
      if (v == 10344945.0f) return number + " Y";
      if (v == 7457838.0f) return number + " B";
      if (v == 15885656.0f) return number + " O";
      if (v == 11119017.0f) return number + " -";
      return number;
    case Shape::kPreviousDay:
      // Tested before any rounding, since a rounded value might no longer equal the constant. The
      // flag is set here and not cleared, so one such cell in any block is enough to bring the
      // closing note.
      if (v == kNoPreviousDay) {
        *sawNoPreviousDay = true;
        return "none";
      }
      return FormatRounded(v, tick);
    case Shape::kLevel: return FormatRounded(v, tick);
    case Shape::kFlag:
    case Shape::kQuantity: return number;
  }
  return number;
}

// Whether the function returns a price, which --round rounds.
bool IsPrice(const std::string& function) {
  for (const Block& block : kBlocks) {
    for (const Column& c : block.columns) {
      // The function argument is a std::string, so this compares the text of the names and not
      // their addresses.
      if (function == c.function) return c.shape == Shape::kLevel || c.shape == Shape::kPreviousDay;
    }
  }
  // A name that is in none of the blocks counts as no price and is written unrounded.
  return false;
}

}  // namespace

void CommandTable(const TableOptions& options, std::ostream& out, std::ostream& err) {
  BarsRequest request{options.library, options.input, options.arguments, options.read, {}};
  for (const Block& block : kBlocks) {
    for (const Column& c : block.columns) request.functions.push_back(c.function);
  }
  // The order matters to the CSV and JSON Lines records, which walk e.names; the printed blocks
  // look each function up by name and keep their own order.
  request.tableOrder = true;
  const PreparedBars prepared = PrepareBars(request, err);
  // bars and e refer into prepared, which must therefore live to the end of the function. The same
  // index i selects a bar in both.
  const BarFile& bars = prepared.series.front().bars;
  const Evaluation& e = prepared.series.front().values;
  const bool withSymbol = !bars.symbol.empty();

  // The bars shown: the last ones, or the last of those with a tier or a
  // signal in either variant.
  std::vector<size_t> shown;
  // Collects bar indices in ascending order, not copies of the bars. Without --events the first
  // test already holds and every bar is kept.
  for (size_t i = 0; i < bars.size(); ++i) {
    if (!options.events || e.Of("RunCoreEngine")[i] != 0.0f ||
        e.Of("RunScannerCoreEngine")[i] != 0.0f || e.Of("GetSignalArray")[i] != 0.0f ||
        e.Of("GetScanSignalArray")[i] != 0.0f) {
      shown.push_back(i);
    }
  }
  // A positive --last wins over the other options: with --events and 12 matching bars, --last 5
  // leaves 5. Without it, --events or --all keeps everything collected, and the plain command
  // keeps 10.
  const size_t wanted = options.last > 0                ? static_cast<size_t>(options.last)
                        : options.events || options.all ? shown.size()
                                                        : 10;
  // With 200 bars and 10 wanted, the first 190 indices go and 190 to 199 remain. The guard matters
  // for short files: with 4 bars and 10 wanted, end() minus 10 would point before the beginning.
  if (shown.size() > wanted)
    shown.erase(shown.begin(), shown.end() - static_cast<std::ptrdiff_t>(wanted));
  if (shown.empty()) {
    err << "No bar of the " << bars.size() << " bars of " << options.input
        << " has a volume tier or a signal\n";
  } else if (options.events) {
    err << shown.size() << (shown.size() == 1 ? " bar" : " bars")
        << " with a volume tier or a signal, of the " << bars.size() << " bars of " << options.input
        << "\n";
  } else if (options.all) {
    err << "All " << shown.size() << (shown.size() == 1 ? " bar" : " bars") << " of "
        << options.input << "\n";
  } else {
    err << "The last " << shown.size() << " of " << bars.size() << " bars of " << options.input
        << "\n";
  }
  if (options.format != OutputFormat::kTable) {
    // One record per bar: the bar's own values, then each function's.
    RecordOutput records(options.format);
    for (const char* key : {"date", "time"}) {
      records.AddColumn(key, key, false, TextTable::kLeft);
    }
    // The symbol column depends on the same condition as the symbol cell pushed into each row
    // below; the two must change together, or the later cells shift under the wrong headers.
    if (withSymbol) records.AddColumn("symbol", "symbol", false, TextTable::kLeft);
    for (const char* key : {"open", "high", "low", "close", "volume"}) {
      records.AddColumn(key, key, true, TextTable::kRight);
    }
    for (const std::string& name : e.names) records.AddColumn(name, name, true, TextTable::kRight);
    const host::Bars& b = bars.bars;
    for (size_t i : shown) {
      std::vector<std::string> row = {FormatDate(bars.date[i]), FormatTime(bars.time[i])};
      if (withSymbol) row.push_back(bars.symbol);
      // Iterating over pointers avoids copying the four price vectors for every row, which a
      // braced list of the vectors themselves would do.
      for (const std::vector<float>* column : {&b.open, &b.high, &b.low, &b.close}) {
        row.push_back(FormatRounded((*column)[i], options.round));
      }
      row.push_back(FormatShortest(b.volume[i]));
      for (size_t f = 0; f < e.names.size(); ++f) {
        const float v = e.values[f][i];
        // Cell is not used here, so records carry bare numbers: no tier letters, no BUY or SELL,
        // and a missing previous day as its number instead of "none".
        row.push_back(IsPrice(e.names[f]) ? FormatRounded(v, options.round) : FormatShortest(v));
      }
      records.AddRow(std::move(row));
    }
    out << records.Render();
    return;
  }
  if (shown.empty()) return;
  bool withSeconds = false;
  // The last two digits of a time are its seconds: 93000 % 100 is 0, 93015 % 100 is 15. A single
  // shown bar with seconds switches every row of every block to the longer form, so the time
  // column stays uniform.
  for (size_t i : shown) withSeconds |= bars.time[i] % 100 != 0;

  bool sawNoPreviousDay = false;
  for (const Block& block : kBlocks) {
    TextTable t;
    t.AddColumn("date", TextTable::kLeft, 0);
    t.AddColumn("time", TextTable::kLeft);
    if (withSymbol) t.AddColumn("symbol", TextTable::kLeft);
    // The context columns chosen here must match, in number and order, the cells pushed by the
    // same tests in the row loop below.
    if (block.context == Context::kHighLow) {
      t.AddColumn("high", TextTable::kRight);
      t.AddColumn("low", TextTable::kRight);
    } else {
      t.AddColumn("close", TextTable::kRight);
    }
    if (block.context == Context::kCloseVolume) t.AddColumn("volume", TextTable::kRight);
    for (const Column& c : block.columns) t.AddColumn(c.header, TextTable::kRight, c.gap);
    for (size_t i : shown) {
      std::vector<std::string> row = {
          FormatDate(bars.date[i]),
          withSeconds ? FormatTime(bars.time[i]) : FormatHourMinute(bars.time[i])};
      if (withSymbol) row.push_back(bars.symbol);
      if (block.context == Context::kHighLow) {
        row.push_back(FormatRounded(bars.bars.high[i], options.round));
        row.push_back(FormatRounded(bars.bars.low[i], options.round));
      } else {
        row.push_back(FormatRounded(bars.bars.close[i], options.round));
      }
      if (block.context == Context::kCloseVolume) {
        row.push_back(FormatShortest(bars.bars.volume[i]));
      }
      for (const Column& c : block.columns) {
        row.push_back(Cell(c.shape, e.Of(c.function)[i], options.round, &sawNoPreviousDay));
      }
      t.AddRow(std::move(row));
    }
    // The address test recognises the first block, which gets no blank line before it. It relies
    // on the loop taking block by reference; a copy would never have the address of kBlocks[0].
    out << (&block == &kBlocks[0] ? "" : "\n") << block.title << "\n" << t.Render();
  }
  out << "\nColumns name the functions without Get, Signal and Array; Core is RunCoreEngine\n"
         "(chart) or RunScannerCoreEngine (scanner), and in the scanner block Signal, Buy and\n"
         "Sell are GetScanSignalArray, GetScanBuySignal and GetScanSellSignal.\n"
         "Tiers: 3 Y yellow, 2 B blue, 1 O orange, 0 none. Color is the host's colour number\n"
         "(0x00BBGGRR) with its tier. Signals: 1 BUY, -1 SELL.\n";
  // Known only once every block has been built, because Cell sets the flag while the rows are
  // filled.
  if (sawNoPreviousDay) {
    out << "none: no previous day yet (the function returns " << FormatShortest(kNoPreviousDay)
        << ").\n";
  }
}

}  // namespace orvik::cli
