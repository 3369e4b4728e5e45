/*
 * Encodes a window of bars, value columns and trades as JSON text. PageDataJson writes the clock
 * as a start and differences, then passes each column through AppendColumn to AppendTextColumn,
 * which stores repeated number texts once. The same first and count apply to the bars and to the
 * function values, so those columns must be indexed by the file's bars.
 */
#include "tools/orvik/chart/page_data.h"

#include <assert.h>
#include <string.h>

#include <unordered_map>

#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/record_output.h"

namespace orvik::cli {

int64_t WallClockSeconds(int32_t yyyymmdd, int32_t hhmmss) {
  // Days from the civil date (proleptic Gregorian), as in H. Hinnant's
  // days_from_civil, with years counted from March so leap days end them.
  int64_t y = yyyymmdd / 10000;
  const int64_t m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
  // January and February count as months 10 and 11 of the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 19700101, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468
  // = 0, the epoch.
  const int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

void AppendTextColumn(std::string& out, const std::vector<float>& values, size_t first,
                      size_t count) {
  assert(first + count <= values.size());
  // Each distinct float is formatted once; the texts' own map joins bits
  // of the same text (the NaNs, whatever their payload).
  std::vector<std::string> texts;
  std::unordered_map<uint32_t, int64_t> indexOfBits;
  std::unordered_map<std::string, int64_t> indexOfText;
  std::vector<int64_t> index(count);
  for (size_t k = 0; k < count; ++k) {
    // The key is the bit pattern because a NaN doesn't equal itself and would never be found
    // again, while 0 and -0 compare equal though their bits differ.
    uint32_t bits = 0;
    memcpy(&bits, &values[first + k], sizeof bits);
    auto [at, added] = indexOfBits.emplace(bits, 0);
    if (added) {
      std::string text = FormatShortest(values[first + k]);
      auto [t, newText] = indexOfText.emplace(text, static_cast<int64_t>(texts.size()));
      // The map has already copied text as its key, so the string can be moved here.
      if (newText) texts.push_back(std::move(text));
      at->second = t->second;
    }
    index[k] = at->second;
  }
  if (texts.size() * 2 >= count && count > 1) {
    out += "{\"p\":[";
    for (size_t k = 0; k < count; ++k) {
      if (k > 0) out += ',';
      out += '"';
      out += texts[static_cast<size_t>(index[k])];
      out += '"';
    }
    out += "]}";
    return;
  }
  out += "{\"d\":[";
  for (size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) out += ',';
    out += '"';
    out += texts[k];  // number texts need no escaping
    out += '"';
  }
  out += "],\"i\":[";
  size_t k = 0;
  bool comma = false;
  while (k < count) {
    // Indexes 0, 0, 0, 1 are written as 0,-2,1. Indexes are never negative and a repeat count is
    // at least 1, so the sign tells the two apart.
    size_t run = 1;
    while (k + run < count && index[k + run] == index[k]) ++run;
    if (comma) out += ',';
    out += std::to_string(index[k]);
    if (run > 1) out += ",-" + std::to_string(run - 1);
    comma = true;
    k += run;
  }
  out += "]}";
}

namespace {

void AppendColumn(std::string& out, const std::string& name, const std::vector<float>& values,
                  const PageData& d) {
  out += "{\"name\":";
  out += JsonString(name, true);
  out += ',';
  std::string column;
  AppendTextColumn(column, values, d.first, d.count);
  // Skipping the first character drops the column's own opening brace, so its fields join the
  // object begun with the name; the column's closing brace ends that object.
  out.append(column, 1, std::string::npos);  // the column's fields after the name
}

}  // namespace

std::string PageDataJson(const PageData& d) {
  assert(d.bars != nullptr && d.values != nullptr && d.values->size() == d.names.size());
  assert(d.count > 0 && d.first + d.count <= d.bars->size());
  const BarFile& bars = *d.bars;
  std::string out = "{\"title\":";
  out += JsonString(d.title, true);
  int64_t previous = WallClockSeconds(bars.date[d.first], bars.time[d.first]);
  out += ",\"t0\":" + std::to_string(previous) + ",\"dt\":[";
  for (size_t k = 1; k < d.count; ++k) {
    int64_t t = WallClockSeconds(bars.date[d.first + k], bars.time[d.first + k]);
    // The comparison is with the adjusted clock, not the raw one: stamps of 100, 100, 100 and 160
    // seconds become 100, 101, 102 and 160, written as 1, 1, 58.
    if (t <= previous) t = previous + 1;
    if (k > 1) out += ',';
    out += std::to_string(t - previous);
    previous = t;
  }
  out += "],\"columns\":[";
  const host::Bars& b = bars.bars;
  const char* const kBarNames[5] = {"open", "high", "low", "close", "volume"};
  // Must keep the order of kBarNames, since the loop pairs the two by position.
  const std::vector<float>* const kBarValues[5] = {&b.open, &b.high, &b.low, &b.close, &b.volume};
  for (size_t c = 0; c < 5; ++c) {
    if (c > 0) out += ',';
    AppendColumn(out, kBarNames[c], *kBarValues[c], d);
  }
  for (size_t c = 0; c < d.names.size(); ++c) {
    // No check for the first item is needed: the five bar columns come before.
    out += ',';
    AppendColumn(out, d.names[c], (*d.values)[c], d);
  }
  out += "],\"trades\":[";
  for (size_t k = 0; k < d.trades.size(); ++k) {
    const PageTrade& t = d.trades[k];
    if (k > 0) out += ',';
    out += "{\"buy\":";
    out += t.buy ? "true" : "false";
    out += ",\"entryBar\":" + std::to_string(t.entryBar);
    out += ",\"exitBar\":" + std::to_string(t.exitBar);
    // Holds pointers to the trade's texts rather than copies; they stay valid because t refers
    // into d.trades.
    const std::pair<const char*, const std::string*> kTexts[] = {
        {"entry", &t.texts.entry},       {"stop", &t.texts.stop},
        {"target", &t.texts.target},     {"exit", &t.texts.exit},
        {"quantity", &t.texts.quantity}, {"reason", &t.texts.reason},
        {"pnl", &t.texts.pnl},           {"r", &t.texts.r}};
    for (const auto& [key, text] : kTexts) {
      out += ",\"";
      out += key;
      out += "\":";
      out += JsonString(*text, true);
    }
    out += '}';
  }
  out += "],\"levels\":";
  out += d.levels ? "true" : "false";
  out += '}';
  return out;
}

}  // namespace orvik::cli
