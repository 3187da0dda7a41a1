// Text of the programs: UTF-16 code units, as the Windows "W" interfaces take them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace zeva {

using Text = std::u16string;
using TextView = std::u16string_view;

// Blanks in the sense of the trim helpers: space, tab, CR, LF, VT, FF.
bool IsBlank(char16_t c);
Text Trim(TextView text);

// Folds the letters A to Z to lower case; every other code unit stays.
Text FoldAsciiCase(TextView text);
char16_t FoldAsciiCase(char16_t c);
// The same for byte strings (protocol names, HTML tags): A-Z only.
std::string FoldAsciiCase(std::string_view text);
bool EqualsFolded(TextView a, TextView b);

// UTF-8 <-> UTF-16. Invalid input is replaced by U+FFFD as the platform
// converters do by default: an ill-formed UTF-8 sequence or a lone surrogate
// gives one replacement character each.
Text Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(TextView text);

// An argument of Format: a text, a signed or an unsigned number.
using FormatArg = std::variant<TextView, int64_t, uint64_t>;

// printf-style formatting into Text. Understands %s (a text), %d (signed),
// %u (unsigned), an optional precision for numbers (%.2u: at least two
// digits) and %% (a percent sign). A directive without a matching argument is
// left out; surplus arguments are ignored.
Text FormatArgs(TextView format, std::initializer_list<FormatArg> args);

inline FormatArg ToFormatArg(TextView v) { return v; }
inline FormatArg ToFormatArg(const Text& v) { return TextView(v); }
inline FormatArg ToFormatArg(const char16_t* v) { return TextView(v); }
inline FormatArg ToFormatArg(int v) { return int64_t{v}; }
inline FormatArg ToFormatArg(long v) { return int64_t{v}; }
inline FormatArg ToFormatArg(long long v) { return int64_t{v}; }
inline FormatArg ToFormatArg(unsigned v) { return uint64_t{v}; }
inline FormatArg ToFormatArg(unsigned long v) { return uint64_t{v}; }
inline FormatArg ToFormatArg(unsigned long long v) { return uint64_t{v}; }

template <typename... Args>
Text Format(TextView format, const Args&... args) {
  return FormatArgs(format, {ToFormatArg(args)...});
}

// ASCII text (digits, URLs built by the programs) widened code unit by code unit.
Text AsciiToText(std::string_view ascii);

}  // namespace zeva

#if defined(_WIN32)
#include <cwchar>
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t holds UTF-16");
namespace zeva {
// Zero-copy views between Text and the Windows wide strings (both UTF-16).
inline const wchar_t* WinStr(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }
inline std::wstring_view WinView(TextView t) {
  return {reinterpret_cast<const wchar_t*>(t.data()), t.size()};
}
inline TextView FromWin(std::wstring_view w) {
  return {reinterpret_cast<const char16_t*>(w.data()), w.size()};
}
inline TextView FromWin(const wchar_t* w) { return FromWin(std::wstring_view(w)); }
}  // namespace zeva
#endif
