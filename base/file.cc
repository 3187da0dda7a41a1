#include "base/file.h"

#include <atomic>
#include <fstream>
#include <system_error>

namespace zeva {

std::filesystem::path ToFsPath(TextView path) {
#if defined(_WIN32)
  return std::filesystem::path(std::wstring(WinView(path)));
#else
  Text slashed(path);
  for (auto& c : slashed) {
    if (c == u'\\') c = u'/';
  }
  return std::filesystem::path(Utf16ToUtf8(slashed));
#endif
}

std::optional<std::string> ReadFileBytes(TextView path) {
  std::ifstream in(ToFsPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFileAtomic(TextView path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target = ToFsPath(path);
  std::filesystem::path temp = target;
  temp += ".tmp" + std::to_string(counter++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);  // replaces an existing target
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return false;
  }
  return true;
}

}  // namespace zeva
