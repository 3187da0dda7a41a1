// Native ANSI code page through iconv.
#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "base/codepage.h"

namespace zeva {
namespace {

std::mutex g_mutex;
std::string g_name = "CP949";

bool Known(const std::string& name) {
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == iconv_t(-1)) return false;
  iconv_close(cd);
  return true;
}

std::string CurrentName() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_name;
}

// Opening a converter costs more than most conversions (a catalogue load
// deciphers thousands of addresses), so each thread keeps the ones it used.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (auto& e : entries_) {
      if (e.cd != iconv_t(-1)) iconv_close(e.cd);
    }
  }
  iconv_t Get(const char* to, const char* from) {
    for (auto& e : entries_) {
      if (e.cd != iconv_t(-1) && e.to == to && e.from == from) {
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return e.cd;
      }
    }
    Entry& slot = entries_[next_++ % 2];
    if (slot.cd != iconv_t(-1)) iconv_close(slot.cd);
    slot = {to, from, iconv_open(to, from)};
    return slot.cd;
  }

 private:
  struct Entry {
    std::string to, from;
    iconv_t cd = iconv_t(-1);
  };
  Entry entries_[2];
  unsigned next_ = 0;
};

// Every ANSI code page of Windows keeps ASCII as it is.
bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Converts one character (or byte sequence) at a time so that what iconv
// rejects can be replaced the way the Windows converters do.
std::string Convert(const char* to, const char* from, std::string_view in, size_t unit,
                    std::string_view replacement) {
  thread_local ConverterCache cache;
  iconv_t cd = cache.Get(to, from);
  if (cd == iconv_t(-1)) return {};
  std::string out;
  out.reserve(in.size() * 2);
  char buf[64];
  size_t pos = 0;
  while (pos < in.size()) {
    char* src = const_cast<char*>(in.data() + pos);
    size_t src_left = in.size() - pos;
    char* dst = buf;
    size_t dst_left = sizeof buf;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buf, dst - buf);
    pos = in.size() - src_left;
    if (r == size_t(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated at the end): replace one unit and go on.
      out.append(replacement);
      pos += unit;
      if (pos > in.size()) pos = in.size();
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buf;
  size_t dst_left = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(buf, dst - buf);
  return out;
}

}  // namespace

bool SetAnsiCodePage(const std::string& name) {
  if (!Known(name)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_name = name;
  return true;
}

std::string AnsiCodePageName() { return CurrentName(); }

std::string TextToAnsi(TextView text, AnsiScope) {
  bool ascii = true;
  for (char16_t c : text) ascii = ascii && c < 0x80;
  if (ascii) return std::string(text.begin(), text.end());
  // Lone surrogates are replaced first: iconv would reject the pair partner too.
  std::string utf16;
  utf16.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      utf16.push_back(char(c & 0xFF));
      utf16.push_back(char(c >> 8));
      c = text[++i];
    } else if (high || low) {
      c = u'?';
    }
    utf16.push_back(char(c & 0xFF));
    utf16.push_back(char(c >> 8));
  }
  const std::string name = CurrentName();
  return Convert(name.c_str(), "UTF-16LE", utf16, 2, "?");
}

Text AnsiToText(std::string_view bytes, AnsiScope) {
  if (IsAscii(bytes)) return Text(bytes.begin(), bytes.end());
  const std::string name = CurrentName();
  const std::string utf16 =
      Convert("UTF-16LE", name.c_str(), bytes, 1, std::string_view("?\0", 2));
  Text out(utf16.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = char16_t(uint8_t(utf16[2 * i]) | (uint8_t(utf16[2 * i + 1]) << 8));
  }
  return out;
}

}  // namespace zeva
