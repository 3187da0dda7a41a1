/*
 * Orders version texts. When both texts parse as dot-separated decimal numbers, they compare part
 * by part; otherwise both fall back to case-folded comparison by code unit. NumericParts does the
 * parsing and rejects anything it cannot read that way, which sends the pair to the text rule.
 */
#include "base/version_compare.h"

#include <optional>
#include <vector>

namespace zeva {
namespace {

// The parts of "1.5.0.10", or nothing when the text is not of that form.
std::optional<std::vector<uint64_t>> NumericParts(TextView text) {
  if (text.empty()) return std::nullopt;
  std::vector<uint64_t> parts;
  uint64_t value = 0;
  bool digits = false;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      value = value * 10 + (c - u'0');
      // A part above 2^53 rejects the whole text, so value * 10 can never overflow uint64_t.
      if (value > (uint64_t(1) << 53)) return std::nullopt;  // absurd: compare as text
      digits = true;
    } else if (c == u'.' && digits) {
      parts.push_back(value);
      value = 0;
      digits = false;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  parts.push_back(value);
  return parts;
}

}  // namespace

int CompareVersionText(TextView a, TextView b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldAsciiCase(a[i]), y = FoldAsciiCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool VersionSortsBefore(TextView installed, TextView available) {
  auto x = NumericParts(installed), y = NumericParts(available);
  if (x && y) {
    const size_t n = x->size() > y->size() ? x->size() : y->size();
    for (size_t i = 0; i < n; ++i) {
      const uint64_t p = i < x->size() ? (*x)[i] : 0, q = i < y->size() ? (*y)[i] : 0;
      if (p != q) return p < q;
    }
    return false;
  }
  // Text order is not numeric: "1.10a" sorts before "1.9a" because '1' < '9'.
  return CompareVersionText(installed, available) < 0;
}

}  // namespace zeva
