/*
 * Splits a zero-terminated text into tokens and classifies its bytes through a 256-entry table. A
 * token is a run of non-delimiter bytes, a single delimiter byte, or a quoted string. Next starts
 * at the scanner's next offset, sets left and right to the token's inclusive bounds, and moves
 * next past the token.
 */
#include "client/xml_token_scanner.h"

#include <array>
#include <cstring>

namespace zeva {
namespace {

enum : uint8_t { kWhitespace = 1, kDelimiter = 2 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  // Whitespace bytes are also delimiters, so a run ends at a blank.
  for (unsigned char c : std::string_view(" \t\n\r")) classes[c] = kWhitespace | kDelimiter;
  for (unsigned char c : std::string_view("<>=\\/?!")) classes[c] = kDelimiter;
  classes[0] = kDelimiter;  // the end of the text ends a run as a delimiter does
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

bool IsNameTerminator(char c) { return c == '\0' || std::strchr(" =/[", c) != nullptr; }

}  // namespace

bool IsXmlWhitespace(char c) { return kClasses[uint8_t(c)] & kWhitespace; }

bool XmlNameMatches(std::string_view token, std::string_view name) {
  // Token "a" against name "a b" matches because ' ' follows the prefix; against "ab" it fails
  // because 'b' is no terminator.
  if (name.size() < token.size() || name.compare(0, token.size(), token) != 0) return false;
  return name.size() == token.size() || IsNameTerminator(name[token.size()]);
}

bool XmlTokenScanner::Next() {
  int32_t p = next_;
  while (kClasses[uint8_t(text_[p])] & kWhitespace) ++p;
  if (p >= size_) {
    left_ = right_ = next_ = p;
    is_string_ = false;
    return false;
  }
  const char c = text_[p];
  if (c == '"' || c == '\'') {
    left_ = p + 1;
    const void* quote = std::memchr(text_ + left_, c, size_t(size_ - left_));
    // An unclosed string runs to size_, so right_ is size_ - 1.
    const int32_t close = quote ? int32_t(static_cast<const char*>(quote) - text_) : size_;
    right_ = close - 1;
    next_ = quote ? close + 1 : close;
    is_string_ = true;
    return true;
  }
  int32_t q = p;
  while (!(kClasses[uint8_t(text_[q])] & kDelimiter)) ++q;
  left_ = p;
  // When q equals p, the byte at p is itself a delimiter and becomes a one-byte token. For "<a",
  // '<' gives left = right = 0 and next = 1.
  if (q == p) {
    right_ = p;
    next_ = p + 1;
  } else {
    right_ = q - 1;
    next_ = q;
  }
  is_string_ = false;
  return true;
}

}  // namespace zeva
