// Windows ANSI code page through the platform converters.
#include <windows.h>

#include "base/codepage.h"

namespace zeva {
namespace {

// CP_THREAD_ACP follows the calling thread's ANSI code page, CP_ACP the system's.
UINT Page(AnsiScope scope) { return scope == AnsiScope::kThread ? CP_THREAD_ACP : CP_ACP; }

}  // namespace

std::string TextToAnsi(TextView text, AnsiScope scope) {
  if (text.empty()) return {};
  const auto* src = reinterpret_cast<const wchar_t*>(text.data());
  // The first call, with a null buffer, asks for the byte count; the second converts into a string
  // of that size. A failed count (0) gives an empty string.
  int n = WideCharToMultiByte(Page(scope), 0, src, int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(Page(scope), 0, src, int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

Text AnsiToText(std::string_view bytes, AnsiScope scope) {
  if (bytes.empty()) return {};
  // The same two-pass scheme as above, counting UTF-16 code units.
  int n = MultiByteToWideChar(Page(scope), 0, bytes.data(), int(bytes.size()), nullptr, 0);
  Text out(size_t(n > 0 ? n : 0), u'\0');
  if (n > 0) {
    MultiByteToWideChar(Page(scope), 0, bytes.data(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
  }
  return out;
}

// No code page is switched. The call reports success only when the name equals the one in use,
// written as "CP" followed by GetACP's number in decimal.
bool SetAnsiCodePage(const std::string& name) { return name == AnsiCodePageName(); }

std::string AnsiCodePageName() { return "CP" + std::to_string(GetACP()); }

}  // namespace zeva
