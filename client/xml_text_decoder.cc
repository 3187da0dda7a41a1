#include "client/xml_text_decoder.h"

#include <cstring>
#include <string_view>

namespace zeva {
namespace {

// How far the ';' of a numeric reference may stand from its digits.
constexpr int32_t kReferenceReach = 7;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// strtol's rules on a short run: leading blanks, a sign, digits of the base
// up to the first other character; no digits give 0.
int32_t ParseNumber(std::string_view digits, int base) {
  size_t i = 0;
  while (i < digits.size() && (digits[i] == ' ' || (digits[i] >= '\t' && digits[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  int32_t value = 0;  // at most 7 digits: no overflow in either base
  for (; i < digits.size() && DigitValue(digits[i]) < base; ++i) {
    value = value * base + DigitValue(digits[i]);
  }
  return negative ? -value : value;
}

void AppendUtf8(std::string& out, int32_t v) {
  if (v < 0x80) {
    out += char(v & 0xFF);
  } else if (v < 0x800) {
    out += char(0xC0 | (v >> 6 & 0x1F));
    out += char(0x80 | (v & 0x3F));
  } else {
    // Three bytes at most, as the readers of this format have always written
    // them: values from 0x10000 up lose their high bits.
    out += char(0xE0 | (v >> 12 & 0x0F));
    out += char(0x80 | (v >> 6 & 0x3F));
    out += char(0x80 | (v & 0x3F));
  }
}

struct NamedCode {
  std::string_view code;
  char byte;
};

constexpr NamedCode kNamedCodes[] = {
    {"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'},
};

}  // namespace

std::string DecodeXmlText(const char* text, int32_t size, int32_t first, int32_t last) {
  std::string out;
  if (last < first) return out;
  out.reserve(size_t(last - first + 1));
  int32_t i = first;
  while (i <= last) {
    const void* amp = std::memchr(text + i, '&', size_t(last - i + 1));
    if (!amp) {
      out.append(text + i, size_t(last - i + 1));
      break;
    }
    const int32_t at = int32_t(static_cast<const char*>(amp) - text);
    out.append(text + i, size_t(at - i));
    i = at;

    if (text[at + 1] == '#') {
      int32_t digits = at + 2;
      int base = 10;
      if (text[digits] == 'x') {
        base = 16;
        ++digits;
      }
      int32_t semicolon = -1;
      for (int32_t k = digits; k <= digits + kReferenceReach && k < size; ++k) {
        if (text[k] == ';') {
          semicolon = k;
          break;
        }
      }
      if (semicolon >= 0) {
        AppendUtf8(out, ParseNumber({text + digits, size_t(semicolon - digits)}, base));
        i = semicolon + 1;
      } else {
        out += '&';
        ++i;
      }
      continue;
    }

    bool named = false;
    for (const NamedCode& named_code : kNamedCodes) {
      const int32_t code_size = int32_t(named_code.code.size());
      if (at + code_size <= last &&
          std::string_view(text + at + 1, size_t(code_size)) == named_code.code) {
        out += named_code.byte;
        i = at + 1 + code_size;
        named = true;
        break;
      }
    }
    if (!named) {
      out += '&';
      ++i;
    }
  }
  return out;
}

}  // namespace zeva
