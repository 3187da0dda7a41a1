/*
 * Implements the UTF-16 text helpers: blank trimming, A-to-Z case folding, UTF-8/UTF-16 conversion
 * with U+FFFD for ill-formed input, byte widening and a small printf-like formatter. Both
 * converters first decode a code point and then encode it with AppendCodePoint or AppendUtf8.
 * FormatArgs walks the format once and takes arguments from the list in order. It hands numbers to
 * AppendNumber, which writes the sign, the zero padding and the digits.
 */
#include "base/text.h"

namespace zeva {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

Text Trim(TextView text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return Text(text.substr(begin, end - begin));
}

// Adding 32 maps 'A' (65) to 'a' (97); code units outside A to Z, including non-ASCII letters,
// pass unchanged.
char16_t FoldAsciiCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

std::string FoldAsciiCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  return out;
}

Text FoldAsciiCase(TextView text) {
  Text out(text);
  for (auto& c : out) c = FoldAsciiCase(c);
  return out;
}

bool EqualsFolded(TextView a, TextView b) {
  // Folding never changes the length, so texts of different sizes can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Above U+FFFF a surrogate pair is written: U+1F600 minus 0x10000 is 0xF600, the high unit
// 0xD800+0x3D = 0xD83D and the low unit 0xDC00+0x200 = 0xDE00.
void AppendCodePoint(Text& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(char16_t(0xD800 + (cp >> 10)));
    out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(char16_t(cp));
  }
}

// Only Utf16ToUtf8 calls this, after lone surrogates have become U+FFFD, so cp is at most 0x10FFFF
// and takes 1 to 4 bytes by range.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

Text Utf8ToUtf16(std::string_view in) {
  Text out;
  // Each input byte yields at most one code unit (a four-byte sequence gives two), so the input
  // size is an upper bound.
  out.reserve(in.size());
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    const uint8_t b = uint8_t(in[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // Length and the allowed range of the second byte (excludes overlong
    // forms, surrogates and code points above U+10FFFF).
    int len = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    uint32_t cp = 0;
    // Leads C0 and C1 could only start overlong two-byte forms and F5 and above would exceed
    // U+10FFFF, so they take the replacement branch below, as stray continuation bytes do.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, cp = b & 0x0F;
      // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
      // surrogate.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 1; k < len; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      const uint8_t c = uint8_t(in[j]);
      const uint8_t min = (k == 1) ? lo : 0x80, max = (k == 1) ? hi : 0xBF;
      if (c < min || c > max) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      // The maximal valid prefix is replaced by one character.
      out.push_back(kReplacement);
      // j stops at the offending byte, which is not consumed: E2 82 41 gives one U+FFFD and then
      // 'A'; a sequence cut off by the end of the input gives one U+FFFD.
      i = j;
      continue;
    }
    AppendCodePoint(out, cp);
    i = j;
  }
  return out;
}

std::string Utf16ToUtf8(TextView in) {
  std::string out;
  out.reserve(in.size() * 3 / 2);
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t c = in[i];
    // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

Text AsciiToText(std::string_view ascii) {
  Text out;
  out.reserve(ascii.size());
  // Each byte becomes the code unit of equal value, so bytes 0x80-0xFF map to U+0080-U+00FF and go
  // through no code page.
  for (char c : ascii) out.push_back(char16_t(uint8_t(c)));
  return out;
}

namespace {

// Digits are collected least significant first and written in reverse after the sign and zero
// padding; 24 slots cover the 20 digits of UINT64_MAX. Precision 3 with magnitude 7, negative,
// gives "-007".
void AppendNumber(Text& out, bool negative, uint64_t magnitude, int precision) {
  char16_t digits[24];
  int n = 0;
  do {
    digits[n++] = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out.push_back(u'-');
  for (int k = n; k < precision; ++k) out.push_back(u'0');
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

Text FormatArgs(TextView format, std::initializer_list<FormatArg> args) {
  Text out;
  out.reserve(format.size() + 16 * args.size());
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // A '%' that is the last character is copied as it stands.
    if (c != u'%' || i + 1 >= format.size()) {
      out.push_back(c);
      continue;
    }
    size_t j = i + 1;
    if (format[j] == u'%') {
      out.push_back(u'%');
      i = j;
      continue;
    }
    int precision = 0;
    if (format[j] == u'.') {
      ++j;
      while (j < format.size() && format[j] >= u'0' && format[j] <= u'9') {
        precision = precision * 10 + (format[j] - u'0');
        if (precision > 20) precision = 20;
        ++j;
      }
    }
    // An unknown directive such as "%.2x" appends "%.2" and then restarts at 'x', which is copied
    // as an ordinary character.
    if (j >= format.size() || (format[j] != u's' && format[j] != u'd' && format[j] != u'u')) {
      out.append(format.substr(i, j - i));  // not a directive of ours: keep it as written
      i = j - 1;
      continue;
    }
    const char16_t kind = format[j];
    i = j;
    // A directive after the last argument writes nothing.
    if (next == args.end()) continue;
    const FormatArg& arg = *next++;
    if (kind == u's') {
      // A %s given a number, or a %d or %u given text, still consumes that argument and writes
      // nothing.
      if (auto* t = std::get_if<TextView>(&arg)) out.append(*t);
      continue;
    }
    bool negative = false;
    uint64_t magnitude = 0;
    if (auto* s = std::get_if<int64_t>(&arg)) {
      if (kind == u'u') {
        // The value is cut to 32 bits, so -1 printed with %u gives 4294967295.
        magnitude = uint32_t(*s);  // as printf's %u would print it
      } else {
        negative = *s < 0;
        // Negating in unsigned arithmetic keeps INT64_MIN well defined: its magnitude 2^63 fits in
        // uint64_t.
        magnitude = negative ? uint64_t(0) - uint64_t(*s) : uint64_t(*s);
      }
    } else if (auto* u = std::get_if<uint64_t>(&arg)) {
      magnitude = *u;
    } else {
      continue;
    }
    AppendNumber(out, negative, magnitude, precision);
  }
  return out;
}

}  // namespace zeva
