// The tokens of the XML reader: runs of bytes between delimiters, single
// delimiter bytes, and quoted strings. Offsets are byte offsets into a
// zero-terminated document text.
//
// Everything here is inline: the indexer reads every tag with it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zeva {

namespace xml_bytes {

enum : uint8_t { kWhitespace = 1, kDelimiter = 2 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  for (unsigned char c : std::string_view(" \t\n\r")) classes[c] = kWhitespace | kDelimiter;
  for (unsigned char c : std::string_view("<>=\\/?!")) classes[c] = kDelimiter;
  classes[0] = kDelimiter;  // the end of the text ends a run as a delimiter does
  return classes;
}

inline constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

}  // namespace xml_bytes

// Space, TAB, LF, CR.
inline bool IsXmlWhitespace(char c) {
  return xml_bytes::kClasses[uint8_t(c)] & xml_bytes::kWhitespace;
}

// Whitespace, one of <>=\/?! or the zero byte: what ends a run.
inline bool IsXmlDelimiter(char c) {
  return xml_bytes::kClasses[uint8_t(c)] & xml_bytes::kDelimiter;
}

// The offset of the first delimiter at or after `from` in a zero-terminated text.
inline int32_t XmlRunEnd(const char* text, int32_t from) {
  while (!IsXmlDelimiter(text[from])) ++from;
  return from;
}

// A token matches a wanted name when its bytes begin the name and the name
// goes on with nothing or with one of " =/[" (so "a" matches "a b").
inline bool XmlNameMatches(std::string_view token, std::string_view name) {
  if (name.size() < token.size() || name.compare(0, token.size(), token) != 0) return false;
  if (name.size() == token.size()) return true;
  const char c = name[token.size()];
  return c == '\0' || c == ' ' || c == '=' || c == '/' || c == '[';
}

class XmlTokenScanner {
 public:
  // `text` holds `size` bytes followed by a zero byte.
  XmlTokenScanner(const char* text, int32_t size, int32_t from)
      : text_(text), size_(size), next_(from) {}

  // Reads the next token; false at the end of the text (left = right = the
  // end offset then).
  bool Next() {
    int32_t p = next_;
    while (IsXmlWhitespace(text_[p])) ++p;
    if (p >= size_) {
      left_ = right_ = next_ = p;
      is_string_ = false;
      return false;
    }
    const char c = text_[p];
    if (c == '"' || c == '\'') return NextString(p);
    const int32_t q = XmlRunEnd(text_, p);
    left_ = p;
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

  // A string token spans the bytes between its quotes: right = left - 1 when
  // it is empty.
  int32_t left() const { return left_; }
  int32_t right() const { return right_; }
  bool is_string() const { return is_string_; }
  std::string_view token() const { return {text_ + left_, size_t(right_ - left_ + 1)}; }
  // True for the single-byte non-string token `c`.
  bool Is(char c) const { return !is_string_ && left_ == right_ && text_[left_] == c; }

 private:
  // The quote at `p` opens a string; an unclosed one runs to the end.
  bool NextString(int32_t p) {
    const char quote = text_[p];
    left_ = p + 1;
    const void* found = std::memchr(text_ + left_, quote, size_t(size_ - left_));
    const int32_t close = found ? int32_t(static_cast<const char*>(found) - text_) : size_;
    right_ = close - 1;
    next_ = found ? close + 1 : close;
    is_string_ = true;
    return true;
  }

  const char* text_;
  int32_t size_;
  int32_t next_;
  int32_t left_ = 0;
  int32_t right_ = 0;
  bool is_string_ = false;
};

}  // namespace zeva
