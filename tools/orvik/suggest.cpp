/*
 * Forgives letter case and small typing slips in names. DidYouMean takes its suggestion from
 * NearestName, which scores each candidate with Distance; Distance and EqualsIgnoringCase both
 * fold letters through Lower, so they agree on what counts as the same letter.
 */
#include "tools/orvik/suggest.h"

#include <algorithm>

namespace orvik::cli {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edit distance in a single row: after pass i, row[j] is the cost of turning the first i letters
// of a into the first j of b. diagonal holds the previous pass's row[j - 1], which this pass has
// overwritten.
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const size_t change = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (Lower(a[k]) != Lower(b[k])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string NearestName(std::string_view word, const std::vector<std::string>& candidates) {
  // A 12-letter word allows 4 edits, a 3-letter one 2.
  const size_t limit = std::max<size_t>(2, word.size() / 3);
  std::string best;
  // Starting one past the limit rejects anything farther, and the strict comparison below keeps
  // the earliest candidate on a tie.
  size_t bestDistance = limit + 1;
  for (const std::string& c : candidates) {
    const size_t d = Distance(word, c);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string nearest = NearestName(word, candidates);
  return nearest.empty() ? std::string() : "; did you mean \"" + nearest + "\"?";
}

}  // namespace orvik::cli
