/*
 * Copies text into a message one character at a time, where a character is an ASCII byte, a whole
 * UTF-8 sequence or a single invalid byte. Utf8SequenceLength tells the last two apart, both while
 * copying and while counting the rest, so the limit and the "more" count use the same unit.
 */
#include "tools/orvik/output/message_escape.h"

#include <stdint.h>

namespace orvik::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence at text[i], 0 when the byte there
// does not start one (RFC 3629: no overlong forms, no surrogates, nothing
// past U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b0 = byte(i);
  size_t length = 0;
  uint8_t low = 0x80, high = 0xbf;  // the second byte's range
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    length = 2;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    length = 3;
    // E0 A0 80 is U+0800, the first code point that needs three bytes; ED A0 80 would be the
    // surrogate U+D800.
    if (b0 == 0xe0) low = 0xa0;
    if (b0 == 0xed) high = 0x9f;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    length = 4;
    // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
    if (b0 == 0xf0) low = 0x90;
    if (b0 == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end of a cut sequence.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
  }
  return length;
}

void AppendHexByte(std::string& out, uint8_t b) {
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0xf];
}

}  // namespace

std::string EscapeForMessage(std::string_view text, size_t maxChars) {
  std::string out;
  out.reserve(text.size());
  size_t kept = 0;
  size_t i = 0;
  while (i < text.size()) {
    // Tested only while text remains, so a text of exactly maxChars characters gets no count;
    // "abcde" with 3 gives "abc ... (2 more)".
    if (maxChars != 0 && kept == maxChars) break;
    const uint8_t b = static_cast<uint8_t>(text[i]);
    ++kept;
    if (b < 0x80) {
      if (b == '\n') {
        out += "\\n";
      } else if (b == '\r') {
        out += "\\r";
      } else if (b == '\t') {
        out += "\\t";
      } else if (b < 0x20 || b == 0x7f) {
        AppendHexByte(out, b);
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      AppendHexByte(out, b);
      // Skips the bad byte alone, so a valid character right after it is still kept.
      ++i;
    } else if (length == 2 && b == 0xc2 && static_cast<uint8_t>(text[i + 1]) < 0xa0) {
      // After a C2 lead the second byte equals the code point: C2 9B is U+009B.
      out += "\\u00";
      const uint8_t c1 = static_cast<uint8_t>(text[i + 1]);
      out += kHex[c1 >> 4];
      out += kHex[c1 & 0xf];
      i += 2;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  if (i < text.size()) {
    size_t more = 0;
    while (i < text.size()) {
      const size_t length = Utf8SequenceLength(text, i);
      i += length == 0 ? 1 : length;
      ++more;
    }
    out += " ... (" + std::to_string(more) + " more)";
  }
  return out;
}

}  // namespace orvik::cli
