#include "tools/orvik/scan_hit_row.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

// The shortest decimal of v, as a double: the value the runner shows, so
// that sums and products of shown numbers read as a person works them out.
double Shown(float v) {
  const std::string text = FormatShortest(v);
  double d = std::nan("");
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

// The stop price: the close less the stop-loss distance for a buy, plus it
// for a sell, as decimals, back in the bars' single precision.
float StopPrice(const ScanHit& h) {
  const double stop =
      h.buy ? Shown(h.close) - Shown(h.stopLoss) : Shown(h.close) + Shown(h.stopLoss);
  float price = std::nanf("");
  ParseFloat(FormatAmount(stop), &price);
  return price;
}

struct Column {
  const char* header;
  const char* key;
  bool numeric;
  TextTable::Align align;
};
const Column kColumns[] = {
    {"symbol", "symbol", false, TextTable::kLeft},
    {"date", "date", false, TextTable::kLeft},
    {"time", "time", false, TextTable::kLeft},
    {"close", "close", true, TextTable::kRight},
    {"signal", "signal", false, TextTable::kLeft},
    {"StopLoss", "stop_loss", true, TextTable::kRight},
    {"Quantity", "quantity", true, TextTable::kRight},
    {"PrevDayHigh", "prev_day_high", true, TextTable::kRight},
    {"PrevDayLow", "prev_day_low", true, TextTable::kRight},
    // The act-on columns.
    {"Stop", "stop", true, TextTable::kRight},
    {"Target1", "target1", true, TextTable::kRight},
    {"Target2", "target2", true, TextTable::kRight},
    {"Target3", "target3", true, TextTable::kRight},
    {"Risk", "risk", true, TextTable::kRight},
    {"Exposure", "exposure", true, TextTable::kRight},
    {"file", "file", false, TextTable::kLeft},
};
constexpr size_t kPlainColumns = 9;

size_t ColumnCount(bool actOn) { return actOn ? std::size(kColumns) : kPlainColumns; }

}  // namespace

std::vector<std::string> HitKeys(bool actOn) {
  std::vector<std::string> keys;
  for (size_t k = 0; k < ColumnCount(actOn); ++k) keys.push_back(kColumns[k].key);
  return keys;
}

void AddHitColumns(RecordOutput* t, bool actOn) {
  for (size_t k = 0; k < ColumnCount(actOn); ++k) {
    const Column& c = kColumns[k];
    t->AddColumn(c.header, c.key, c.numeric, c.align, k == 0 ? 0 : 2);
  }
}

std::vector<std::string> HitCells(const ScanOutcome& o, const ScanHit& h, PriceTick tick,
                                  bool actOn) {
  std::vector<std::string> cells = {EscapeForMessage(o.symbol),
                                    FormatDate(h.date),
                                    FormatTime(h.time),
                                    FormatRounded(h.close, tick),
                                    h.buy ? "BUY" : "SELL",
                                    FormatRounded(h.stopLoss, tick),
                                    FormatShortest(h.quantity),
                                    FormatRounded(h.previousHigh, tick),
                                    FormatRounded(h.previousLow, tick)};
  if (!actOn) return cells;
  cells.push_back(FormatRounded(StopPrice(h), tick));
  for (int k = 0; k < 3; ++k) {
    cells.push_back(FormatRounded(h.buy ? h.resistance[k] : h.support[k], tick));
  }
  cells.push_back(FormatAmount(Shown(h.quantity) * Shown(h.stopLoss)));
  cells.push_back(FormatAmount(Shown(h.quantity) * Shown(h.close)));
  // Forward slashes on every system, so that both builds write one column
  // for one path.
  cells.push_back(EscapeForMessage(
      o.path == "-" ? o.path : std::filesystem::u8path(o.path).generic_u8string()));
  return cells;
}

}  // namespace orvik::cli
