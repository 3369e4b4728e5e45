// Names and data quoted in a message, made safe for a terminal and kept on
// one line.
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_MESSAGE_ESCAPE_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_MESSAGE_ESCAPE_H_

#include <stddef.h>

#include <string>
#include <string_view>

namespace orvik::cli {

// The text as a message may quote it: every control character becomes a
// visible escape, so that no escape sequence reaches the terminal and no
// line end splits the message. Newline, carriage return and tab become
// "\n", "\r" and "\t"; the other C0 controls and DEL become "\xNN" (two
// lower-case hex digits, "\x1b" for ESC); the C1 controls, U+0080 to
// U+009F, become "\u0080" to "\u009f"; a byte that is not part of valid
// UTF-8 (a stray continuation byte, an overlong or cut sequence, a
// surrogate) becomes "\xNN". Everything else, valid UTF-8 included, stays as
// it is; a backslash is not doubled, so Windows paths read as typed.
//
// maxChars bounds the length: 0 keeps all of it; otherwise at most maxChars
// characters of the text are kept (a character is one code point, or one
// invalid byte) and, when more follow, " ... (N more)" is appended with N
// the characters left out. An escape or a UTF-8 sequence is never cut.
// Reads text once; never throws but for a failed allocation.
std::string EscapeForMessage(std::string_view text, size_t maxChars = 0);

// The bound messages use for a quoted stretch of the input.
constexpr size_t kMessageQuoteChars = 200;

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_MESSAGE_ESCAPE_H_
