#include "client/xml_document.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/codepage.h"
#include "base/file.h"
#include "client/xml_text_decoder.h"
#include "client/xml_token_scanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeva {
namespace {

// Messages are cut to this many bytes, the size of the buffer they have
// always been formatted into, less its terminating zero.
constexpr size_t kMaxErrorBytes = 299;

constexpr char kCdataOpen[] = "<![CDATA[";
constexpr int32_t kCdataOpenSize = 9;
constexpr int32_t kCdataFrameSize = kCdataOpenSize + 3;  // "<![CDATA[" and "]]>"

// Offset of the first `c` at or after `from` in the `size` bytes of `text`,
// or -1. Markup is mostly a few bytes apart, so the first bytes are looked at
// one by one before memchr takes over.
inline int32_t FindByte(const char* text, int32_t size, int32_t from, char c) {
  constexpr int32_t kNear = 16;
  const int32_t near_end = size - from > kNear ? from + kNear : size;
  for (int32_t p = from; p < near_end; ++p) {
    if (text[p] == c) return p;
  }
  if (near_end >= size) return -1;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the C library's memchr is a byte loop in some
  // runtimes the client runs on.
  const __m128i wanted = _mm_set1_epi8(c);
  int32_t p = near_end;
  for (; p + 16 <= size; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
    if (hits != 0) return p + __builtin_ctz(unsigned(hits));
  }
  for (; p < size; ++p) {
    if (text[p] == c) return p;
  }
  return -1;
#else
  const void* found = std::memchr(text + near_end, c, size_t(size - near_end));
  return found ? int32_t(static_cast<const char*>(found) - text) : -1;
#endif
}

// How many bytes of `text` are `c`: sixteen at a time where the processor
// allows, a pass over a catalogue costing a fraction of parsing it. Each
// lane counts up to 255 matches before the lanes are summed.
size_t CountByte(std::string_view text, char c) {
  size_t count = 0;
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  const __m128i zero = _mm_setzero_si128();
  while (at + 16 <= text.size()) {
    __m128i lanes = zero;
    for (int round = 0; round < 255 && at + 16 <= text.size(); ++round, at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, wanted));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; at < text.size(); ++at) count += text[at] == c;
  return count;
}

// True when a tag name that begins with `c` is a run of bytes up to a
// delimiter (rather than a single delimiter byte or a quoted string).
inline bool StartsRun(char c) { return !IsXmlDelimiter(c) && c != '"' && c != '\''; }

// Offset just after the first `marker` at or after `from`, or -1.
int32_t FindAfter(const std::string& text, int32_t from, std::string_view marker) {
  const size_t found = std::string_view(text).find(marker, size_t(from));
  return found == std::string_view::npos ? -1 : int32_t(found + marker.size());
}

}  // namespace

CXmlDocument::CXmlDocument() { ParseText(); }

bool CXmlDocument::LoadFile(TextView path) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  std::string error;
  if (!bytes) {
    error = "Cannot read the file";
  } else if (bytes->empty()) {
    error = "The file is empty";
  } else if (ParseOwnedText(std::move(*bytes))) {
    return true;
  } else {
    // A file that begins with a zero byte is an empty document.
    error = last_error_.empty() ? "The document is empty" : last_error_;
  }
  ParseText();
  last_error_ = std::move(error);
  return false;
}

bool CXmlDocument::LoadFile(std::string_view ansi_path) {
  return LoadFile(AnsiToText(ansi_path, AnsiScope::kSystem));
}

bool CXmlDocument::ParseText() { return ParseOwnedText({}); }

bool CXmlDocument::ParseText(std::string_view text) { return ParseOwnedText(std::string(text)); }

bool CXmlDocument::ParseOwnedText(std::string text) {
  next_free_ = 1;
  ResetCursor();
  last_error_.clear();

  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  // Offsets are 32-bit, and one past the last byte must still be one.
  if (text.size() >= size_t(std::numeric_limits<int32_t>::max())) {
    text.clear();
    last_error_ = "The document is too large";
  }
  text_ = std::move(text);

  // Every element but an empty one has two '<', so this is mostly enough.
  const size_t wanted = CountByte(text_, '<') / 2 + 8;
  if (elements_.size() < wanted) {
    elements_.reserve(wanted);
    elements_.resize(wanted);
  }

  elements_[0] = {};
  int32_t root = 0;
  if (!text_.empty()) {
    root = ParseElement(0, 1);
    if (root == 0) last_error_ = "Root element not found";
  }
  elements_[0] = {};
  if (root > 0) {
    elements_[0].first_child = root;
  } else {
    next_free_ = 1;
    text_.clear();
  }
  ResetCursor();
  return root > 0;
}

void CXmlDocument::GrowTable() {
  const size_t n = elements_.size();
  elements_.reserve(n + n / 2);
  elements_.resize(n + n / 2);
}

int32_t CXmlDocument::Fail(std::string_view message, std::string_view name) {
  --next_free_;
  std::string text(message);
  const size_t placeholder = text.find("%s");
  if (placeholder != std::string::npos) text.replace(placeholder, 2, name);
  if (text.size() > kMaxErrorBytes) text.resize(kMaxErrorBytes);
  last_error_ = std::move(text);
  return -1;
}

// Indexes the next element under `parent`. Returns its index, 0 when the next
// markup is an end tag (the parent's), or -1 after an error.
int32_t CXmlDocument::ParseElement(int32_t parent, int depth) {
  const int32_t index = TakeSlot();
  elements_[index] = {};
  elements_[index].parent = parent;

  const char* text = text_.c_str();
  const int32_t size = int32_t(text_.size());
  std::string_view name;
  for (;;) {
    // Text before the markup is not looked at.
    const int32_t open = FindByte(text, size, elements_[parent].end_tag_left, '<');
    if (open < 0) return Fail("Element tag not found");
    elements_[index].start_tag_left = open;
    elements_[parent].end_tag_left = open;

    // Mostly the name follows the '<' at once; it is then the scanner's
    // first token, as below.
    if (StartsRun(text[open + 1])) {
      name = {text + open + 1, size_t(XmlRunEnd(text, open + 2) - (open + 1))};
      break;
    }
    XmlTokenScanner scanner(text, size, open + 1);
    if (!scanner.Next()) return Fail("Abrupt end within tag");
    if (scanner.is_string()) return Fail("Tag starts with quote");
    const char first = text[scanner.left()];
    if (first == '?' || first == '!') {
      const int32_t after = SkipNode(open);
      if (after < 0) return Fail("Invalid node");
      elements_[parent].end_tag_left = after;
      continue;
    }
    if (first == '/') {
      --next_free_;
      return 0;
    }
    name = scanner.token();
    break;
  }

  // A plain byte scan: a '>' inside a quoted attribute value ends the tag.
  const int32_t close =
      FindByte(text, size, int32_t(name.data() - text) + int32_t(name.size()), '>');
  if (close < 0) return Fail("End of tag not found");
  elements_[index].start_tag_right = close;
  if (depth > kMaxElementDepth) {
    static const std::string kTooDeep =
        "Element %s is nested more than " + std::to_string(kMaxElementDepth) + " levels deep";
    return Fail(kTooDeep, name);
  }
  if (text[close - 1] == '/') {
    elements_[index].end_tag_left = close - 1;
    elements_[index].end_tag_right = close;
    return index;
  }

  elements_[index].end_tag_left = close + 1;
  int32_t previous = 0;
  for (;;) {
    const int32_t child = ParseElement(index, depth + 1);
    if (child < 0) return -1;
    if (child == 0) break;
    if (previous == 0) {
      elements_[index].first_child = child;
    } else {
      elements_[previous].next_sibling = child;
    }
    previous = child;
    elements_[index].end_tag_left = elements_[child].end_tag_right + 1;
  }

  const int32_t end_open = FindByte(text, size, elements_[index].end_tag_left, '<');
  if (end_open < 0) return Fail("End tag of %s element not found", name);
  elements_[index].end_tag_left = end_open;

  // Mostly "</name>" exactly. The scanner below reads it as '/', the name
  // (a run, so it ends at the '>') and '>', with the same result.
  const int32_t end_name = end_open + 2;
  const int32_t name_size = int32_t(name.size());
  if (text[end_open + 1] == '/' && StartsRun(name[0]) && size - end_name > name_size &&
      text[end_name + name_size] == '>' &&
      std::memcmp(text + end_name, name.data(), name.size()) == 0) {
    elements_[index].end_tag_right = end_name + name_size;
    return index;
  }

  XmlTokenScanner scanner(text, size, end_open + 1);
  int tokens = 0;
  while (scanner.Next()) {
    ++tokens;
    if (scanner.is_string()) continue;
    if (tokens == 1 && !scanner.Is('/')) return Fail("Expecting end tag of element %s", name);
    if (tokens == 2 && !XmlNameMatches(scanner.token(), name)) {
      return Fail("End tag does not correspond to %s", name);
    }
    if (scanner.Is('>')) {
      if (tokens < 2) break;
      elements_[index].end_tag_right = scanner.left();
      return index;
    }
  }
  return Fail("End tag not completed for element %s", name);
}

// Skips a `<?` or `<!` node that starts at `open`; returns the offset after
// it, or -1 when it has no end.
int32_t CXmlDocument::SkipNode(int32_t open) const {
  const int32_t size = int32_t(text_.size());
  if (open + 2 >= size) return -1;
  const char kind = text_[open + 1];
  const char detail = text_[open + 2];
  if (kind == '?') return FindAfter(text_, open, "?>");
  if (detail == '[') return FindAfter(text_, open, "]]>");
  if (detail == '-') return FindAfter(text_, open, "-->");

  // A document type: its internal subset in brackets may hold '>' bytes.
  XmlTokenScanner scanner(text_.c_str(), size, open);
  int depth = 0;
  while (scanner.Next()) {
    if (scanner.Is('[')) {
      ++depth;
    } else if (scanner.Is(']')) {
      --depth;
    } else if (scanner.Is('>') && depth == 0) {
      return scanner.left() + 1;
    }
  }
  return -1;
}

void CXmlDocument::ResetCursor() {
  parent_ = current_ = child_ = 0;
  node_kind_ = 0;
}

// The first element from the sibling after `after` (or from the first child
// of `parent` when `after` is 0) whose name matches; any element for an
// empty name.
int32_t CXmlDocument::Search(int32_t parent, int32_t after, std::string_view name) const {
  int32_t element = after ? elements_[after].next_sibling : elements_[parent].first_child;
  if (name.empty()) return element;
  for (; element != 0; element = elements_[element].next_sibling) {
    XmlTokenScanner scanner(text_.c_str(), int32_t(text_.size()),
                            elements_[element].start_tag_left + 1);
    if (scanner.Next() && XmlNameMatches(scanner.token(), name)) return element;
  }
  return 0;
}

bool CXmlDocument::FindElement(std::string_view name) {
  if (elements_[0].first_child == 0) return false;
  const int32_t found = Search(parent_, current_, name);
  if (found == 0) return false;
  current_ = found;
  parent_ = elements_[found].parent;
  child_ = 0;
  node_kind_ = 1;
  return true;
}

bool CXmlDocument::FindChildElement(std::string_view name) {
  if (current_ == 0) FindElement({});
  const int32_t found = Search(current_, child_, name);
  if (found == 0) return false;
  child_ = found;
  current_ = elements_[found].parent;
  parent_ = elements_[current_].parent;
  node_kind_ = current_ != 0 ? 1 : 0;
  return true;
}

bool CXmlDocument::EnterElement() {
  if (current_ == 0 || node_kind_ != 1) return false;
  parent_ = current_;
  current_ = child_;
  child_ = 0;
  node_kind_ = current_ != 0 ? 1 : 0;
  return true;
}

bool CXmlDocument::LeaveElement() {
  if (parent_ == 0) return false;
  child_ = current_;
  current_ = parent_;
  parent_ = elements_[parent_].parent;
  node_kind_ = 1;
  return true;
}

std::string CXmlDocument::GetChildText() const {
  std::string decoded;
  return std::string(GetChildText(decoded));
}

std::string_view CXmlDocument::GetChildText(std::string& decoded) const {
  if (child_ == 0) return {};
  const XmlElementRecord& element = elements_[child_];
  if (element.first_child != 0 || element.end_tag_right == element.start_tag_right) return {};

  const int32_t first = element.start_tag_right + 1;
  const int32_t last = element.end_tag_left - 1;
  int32_t p = first;
  while (p <= last && IsXmlWhitespace(text_[p])) ++p;
  if (p + kCdataFrameSize <= element.end_tag_left &&
      text_.compare(size_t(p), kCdataOpenSize, kCdataOpen) == 0) {
    const int32_t content = p + kCdataOpenSize;
    const size_t close =
        std::string_view(text_.data(), size_t(element.end_tag_left)).find("]]>", size_t(content));
    if (close != std::string_view::npos) {
      return std::string_view(text_).substr(size_t(content), close - content);
    }
  }
  if (last < first) return {};
  // Without a reference the text is its own decoding.
  const std::string_view raw(text_.data() + first, size_t(last - first + 1));
  if (raw.find('&') == std::string_view::npos) return raw;
  decoded = DecodeText(first, last);
  return decoded;
}

std::string CXmlDocument::GetChildAttribute(std::string_view name) const {
  if (child_ == 0 || node_kind_ != 1) return {};
  XmlTokenScanner scanner(text_.c_str(), int32_t(text_.size()),
                          elements_[child_].start_tag_left + 1);
  if (!scanner.Next()) return {};  // the element's name
  int position = 1;
  int matched = 0;
  while (scanner.Next()) {
    ++position;
    if (matched != 0 && position == matched + 2) {
      return scanner.is_string() ? DecodeText(scanner.left(), scanner.right()) : std::string();
    }
    if (scanner.is_string()) continue;
    if (scanner.Is('>') || scanner.Is('/') || scanner.Is('?')) return {};
    if (scanner.Is('=')) continue;
    if (matched == 0 && XmlNameMatches(scanner.token(), name)) matched = position;
  }
  return {};
}

std::string CXmlDocument::DecodeText(int32_t first, int32_t last) const {
  return DecodeXmlText(text_.c_str(), int32_t(text_.size()), first, last);
}

}  // namespace zeva
