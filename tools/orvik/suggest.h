// Names as a user types them: compared without regard to case, and the
// nearest of a list offered when one is mistyped.
#ifndef ORVIK_TOOLS_ORVIK_SUGGEST_H_
#define ORVIK_TOOLS_ORVIK_SUGGEST_H_

#include <string>
#include <string_view>
#include <vector>

namespace orvik::cli {

// ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// text without leading and trailing spaces and tabs.
std::string_view Trimmed(std::string_view text);

// The candidate nearest to word (edit distance, case ignored), when it is
// near enough to be a likely slip: at most a third of the word's length
// (and at least 2) edits away. Empty when none is.
std::string NearestName(std::string_view word, const std::vector<std::string>& candidates);

// "; did you mean \"NAME\"?" for the nearest candidate, or "".
std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_SUGGEST_H_
