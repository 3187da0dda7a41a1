// A compact, non-validating XML reader for the channel catalogue.
//
// The document is kept as one byte string and is never decoded: every
// comparison is on ASCII bytes, so UTF-8 passes through untouched. Setting the
// text indexes every element once into a table of byte offsets; afterwards a
// three-level cursor (parent, current, child) walks the table and two readers
// give the text of a leaf element and the value of an attribute. A zero byte
// ends the document.
//
// One parse error anywhere discards the whole document: every search then
// fails and every reader returns an empty string. LastErrorText() tells why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace zeva {

// One element: byte offsets into the document text and table indices.
struct XmlElementRecord {
  int32_t start_tag_left;   // the '<' that opens the start tag
  int32_t start_tag_right;  // the '>' that closes the start tag
  // The '<' of the end tag; for an empty-element tag the '/' before its '>'.
  // While the children are being indexed: where the next child is searched.
  int32_t end_tag_left;
  int32_t end_tag_right;  // the '>' of the end tag; start_tag_right when empty
  int32_t parent;         // 0 = the document node
  int32_t first_child;    // 0 = none
  int32_t next_sibling;   // 0 = none
};

class CXmlDocument {
 public:
  // Elements nested deeper than this fail the document instead of running the
  // indexer (which recurses once per level) off the end of the stack.
  static constexpr int kMaxElementDepth = 1000;

  CXmlDocument();

  // Reads the whole file and indexes it. Any failure (the file cannot be
  // read, is empty, or does not parse) leaves an empty document and gives
  // false; LastErrorText() then says why.
  bool LoadFile(TextView path);
  // The same for a path in the system's ANSI code page.
  bool LoadFile(std::string_view ansi_path);

  // Replaces the document text (none = empty) and indexes it; true when a root
  // element was indexed. Only the first top-level element is looked at.
  bool ParseText();
  bool ParseText(std::string_view text);

  // Empty after a successful parse; the parser's message after a failed one.
  const std::string& LastErrorText() const { return last_error_; }

  void ResetCursor();
  // Moves the current position to the next element of the current level whose
  // name is `name` (any element for an empty name).
  bool FindElement(std::string_view name);
  // Moves the child position to the next child of the current element with
  // that name. On a fresh cursor the root becomes the current element first.
  bool FindChildElement(std::string_view name);
  // The current element becomes the parent level, its child the current one.
  bool EnterElement();
  // Back up one level.
  bool LeaveElement();

  // Decoded text of the element at the child position; empty for an element
  // with children, an empty element or none. A leading CDATA section is
  // returned as it stands.
  std::string GetChildText() const;
  // The same text as a view: into the document when nothing in it needs
  // decoding, else into `decoded`, which then holds the decoded text.
  std::string_view GetChildText(std::string& decoded) const;
  // Decoded value of a quoted attribute of the element at the child position;
  // empty when absent (an unquoted value is never found).
  std::string GetChildAttribute(std::string_view name) const;

 private:
  bool ParseOwnedText(std::string text);
  int32_t TakeSlot() {
    if (next_free_ == int32_t(elements_.size())) GrowTable();
    return next_free_++;
  }
  void GrowTable();
  int32_t ParseElement(int32_t parent, int depth);
  int32_t Fail(std::string_view message, std::string_view name = {});
  int32_t SkipNode(int32_t open) const;
  int32_t Search(int32_t parent, int32_t after, std::string_view name) const;
  std::string DecodeText(int32_t first, int32_t last) const;

  std::string text_;
  std::string last_error_;
  std::vector<XmlElementRecord> elements_;
  int32_t parent_ = 0;
  int32_t current_ = 0;
  int32_t child_ = 0;
  int32_t next_free_ = 1;
  int node_kind_ = 0;
};

}  // namespace zeva
