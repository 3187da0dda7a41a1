// The server list reader on arbitrary bytes, decoded as code page 949.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/codepage.h"
#include "updater/server_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool code_page = zeva::SetAnsiCodePage("CP949");
  (void)code_page;
  const auto servers =
      zeva::ReadServerList(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& s : servers) {
    if (s.name.empty() || s.url.empty()) __builtin_trap();
  }
  return 0;
}
