// Paths of the build as a Windows program under Wine sees them.
#pragma once

#include <string>

#include "base/text.h"

namespace zeva::testing {

// A Unix path of the build tree ("/work/...") on Wine's Z: drive.
inline std::wstring WinePath(const char* unix_path) {
  std::wstring out = L"Z:";
  for (const char* p = unix_path; *p; ++p) out.push_back(*p == '/' ? L'\\' : wchar_t(*p));
  return out;
}

inline std::wstring BuiltProgram(const wchar_t* name) {
  return WinePath(ZEVA_BINARY_DIR) + L"\\bin\\" + name;
}

}  // namespace zeva::testing
