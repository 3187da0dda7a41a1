// The files of the update server's folder, as the updater fetches them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zeva::demo {

// The file below `root` that the request's relative path names, or nothing
// for a path that would leave the folder ("..", absolute, backslashes) or
// that is no regular file.
std::optional<std::filesystem::path> FileBelow(const std::filesystem::path& root,
                                               const std::string& relative);

std::string ContentTypeOf(const std::filesystem::path& path);

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace zeva::demo
