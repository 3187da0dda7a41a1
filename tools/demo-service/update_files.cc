/*
 * Resolves an updater's relative path to a regular file under the served folder, picks a
 * Content-Type from the file's extension and reads the file as raw bytes.
 */
#include "tools/demo-service/update_files.h"

#include <fstream>
#include <iterator>

namespace zeva::demo {

std::string ContentTypeOf(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  // Extensions compare case-sensitively, so "A.XML" falls through to application/octet-stream.
  if (ext == ".xml") return "text/xml";
  if (ext == ".txt" || ext == ".ini") return "text/plain";
  if (ext == ".html" || ext == ".htm") return "text/html";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".bmp") return "image/bmp";
  return "application/octet-stream";
}

std::optional<std::filesystem::path> FileBelow(const std::filesystem::path& root,
                                               const std::string& relative) {
  if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  std::filesystem::path path = root;
  for (const auto& part : std::filesystem::path(relative)) {
    // Each element is checked on its own; an empty one, as a trailing slash produces, is refused
    // along with "." and "..".
    if (part == ".." || part == "." || part.empty()) return std::nullopt;
    path /= part;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Nothing only when the file cannot be opened; bytes are read unchanged in binary mode.
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace zeva::demo
