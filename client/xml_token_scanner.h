// The tokens of the XML reader: runs of bytes between delimiters, single
// delimiter bytes, and quoted strings. Offsets are byte offsets into a
// zero-terminated document text.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeva {

// Space, TAB, LF, CR.
bool IsXmlWhitespace(char c);

// A token matches a wanted name when its bytes begin the name and the name
// goes on with nothing or with one of " =/[" (so "a" matches "a b").
bool XmlNameMatches(std::string_view token, std::string_view name);

class XmlTokenScanner {
 public:
  // `text` holds `size` bytes followed by a zero byte.
  XmlTokenScanner(const char* text, int32_t size, int32_t from)
      : text_(text), size_(size), next_(from) {}

  // Reads the next token; false at the end of the text (left = right = the
  // end offset then).
  bool Next();

  // A string token spans the bytes between its quotes: right = left - 1 when
  // it is empty.
  int32_t left() const { return left_; }
  int32_t right() const { return right_; }
  bool is_string() const { return is_string_; }
  std::string_view token() const { return {text_ + left_, size_t(right_ - left_ + 1)}; }
  // True for the single-byte non-string token `c`.
  bool Is(char c) const { return !is_string_ && left_ == right_ && text_[left_] == c; }

 private:
  const char* text_;
  int32_t size_;
  int32_t next_;
  int32_t left_ = 0;
  int32_t right_ = 0;
  bool is_string_ = false;
};

}  // namespace zeva
