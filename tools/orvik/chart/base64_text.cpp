/*
 * Packs each three bytes into 24 bits and cuts these into four 6-bit indices into the alphabet;
 * one or two bytes left over are padded after the loop.
 */
#include "tools/orvik/chart/base64_text.h"

#include <stddef.h>
#include <stdint.h>

namespace orvik::cli {

void AppendBase64(std::string& out, std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  size_t k = 0;
  for (; k + 3 <= bytes.size(); k += 3) {
    // Through unsigned char, since a sign-extended byte of 0x80 or more would overwrite its
    // neighbours' bits.
    const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(bytes[k + 1])) << 8 |
                       static_cast<unsigned char>(bytes[k + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - k;
  if (rest == 0) return;
  // Missing low bytes count as zero: the single byte 0x4D gives indices 19 and 16, so "TQ==".
  uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])) << 16;
  if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[k + 1])) << 8;
  out += kAlphabet[v >> 18];
  out += kAlphabet[v >> 12 & 63];
  out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
  out += '=';
}

}  // namespace orvik::cli
