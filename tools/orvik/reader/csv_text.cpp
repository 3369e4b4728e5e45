/*
 * Cuts lines into fields, guesses the delimiter, counts lines and renders fields for messages.
 * SplitFields walks a line once with a cursor and stores views rather than copies, so the text
 * behind the line must stay alive and unchanged while the fields are in use. It needs the
 * delimiter beforehand, which DetectDelimiter can give from a header line.
 */
#include "tools/orvik/reader/csv_text.h"

#include <limits>

namespace orvik::cli {
namespace {

// With tab as the delimiter a tab must not count as blank, or the empty field in "a\t\tb" would be
// skipped.
bool IsBlank(char c, char delimiter) { return c == ' ' || (c == '\t' && delimiter != '\t'); }

std::string_view Trim(std::string_view s, char delimiter) {
  while (!s.empty() && IsBlank(s.front(), delimiter)) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back(), delimiter)) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string Quote(std::string_view field) {
  static const char kHex[] = "0123456789abcdef";
  std::string q = "\"";
  for (size_t k = 0; k < field.size() && k < 40; ++k) {
    // Without the unsigned cast a byte above 0x7f could be negative and index outside kHex. The
    // limit of 40 counts bytes of the field, so escapes can make the result longer.
    const unsigned char c = static_cast<unsigned char>(field[k]);
    if (c >= 0x20 && c < 0x7f) {
      q += static_cast<char>(c);
    } else {
      q += "\\x";
      q += kHex[c >> 4];
      q += kHex[c & 15];
    }
  }
  if (field.size() > 40) q += "...";
  q += '"';
  return q;
}

bool SplitFields(std::string_view line, char delimiter, std::vector<std::string_view>* fields,
                 const char** why, int32_t* column) {
  fields->clear();
  size_t at = 0;
  // Runs once more after each delimiter, even at the end of the line: "1,2," gives three fields,
  // the last one empty, and an empty line gives one empty field.
  while (true) {
    while (at < line.size() && IsBlank(line[at], delimiter)) ++at;
    if (at < line.size() && line[at] == '"') {
      const size_t open = ++at;
      while (true) {
        const size_t q = line.find('"', at);
        if (q == std::string_view::npos) {
          *why = "a quote is not closed";
          *column = static_cast<int32_t>(fields->size() + 1);
          return false;
        }
        // A doubled quote does not close the field; both characters are stepped over and stay in
        // the view, so "a""b" gives a""b.
        if (q + 1 < line.size() && line[q + 1] == '"') {
          at = q + 2;
          continue;
        }
        fields->push_back(line.substr(open, q - open));
        at = q + 1;
        break;
      }
      while (at < line.size() && IsBlank(line[at], delimiter)) ++at;
      if (at == line.size()) return true;
      if (line[at] != delimiter) {
        *why = "text follows a closing quote";
        *column = static_cast<int32_t>(fields->size());
        return false;
      }
      ++at;
    } else {
      size_t stop = at;
      while (stop < line.size() && line[stop] != delimiter) ++stop;
      fields->push_back(Trim(line.substr(at, stop - at), delimiter));
      if (stop == line.size()) return true;
      at = stop + 1;
    }
    // Keeps the 1-based field number of a later fault within int32_t.
    if (fields->size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      *why = "too many fields";
      *column = 0;
      return false;
    }
  }
}

char DetectDelimiter(std::string_view header) {
  size_t counts[3] = {0, 0, 0};
  const char kCandidates[3] = {',', ';', '\t'};
  bool quoted = false;
  for (char c : header) {
    // A doubled quote flips the state twice, so it leaves the count of delimiters outside quotes
    // correct.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (int k = 0; k < 3; ++k) counts[k] += c == kCandidates[k];
  }
  int best = 0;
  for (int k = 1; k < 3; ++k) {
    // Only a strictly larger count wins, so a tie goes to the earlier candidate: comma, then
    // semicolon, then tab.
    if (counts[k] > counts[best]) best = k;
  }
  return counts[best] > 0 ? kCandidates[best] : 0;
}

size_t CountLines(std::string_view text) {
  // Text that ends in a line end counts one line too many ("a\n" gives 2), and empty text gives 1,
  // so this is an upper bound fit for reserving space.
  size_t n = 1;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace orvik::cli
