// The ANSI code page: the byte form of texts that the cipher enciphers and
// that service answers arrive in. On Windows it is the system's (or the
// thread's) ANSI code page; natively it is chosen by the caller (CP949 in tests).
#pragma once

#include <string>
#include <string_view>

#include "base/text.h"

namespace zeva {

enum class AnsiScope {
  kSystem,  // the system's ANSI code page (CP_ACP)
  kThread,  // the ANSI code page of the current thread's locale (CP_THREAD_ACP)
};

// Characters that the code page cannot represent become "?", and bytes that
// are no valid sequence become "?" (a lead byte at the very end of the input
// becomes ?, too), as the Windows converters do.
std::string TextToAnsi(TextView text, AnsiScope scope = AnsiScope::kSystem);
Text AnsiToText(std::string_view bytes, AnsiScope scope = AnsiScope::kSystem);

// Natively: the code page both scopes use, by iconv name ("CP949", "CP1252",
// "UTF-8" ...). Returns false, leaving the current one, for a name iconv does
// not know. On Windows the system decides and this only accepts the name of
// the system's own code page.
bool SetAnsiCodePage(const std::string& name);
std::string AnsiCodePageName();

}  // namespace zeva
