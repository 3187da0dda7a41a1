// Files of the installation, named by UTF-16 paths with backslashes as the
// programs compose them (program directory + "\config.ini").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"

namespace zeva {

// The path for the C++ library. Natively backslashes become slashes, so the
// same composed names work in the native tests and tools.
std::filesystem::path ToFsPath(TextView path);

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(TextView path);

// Writes the bytes to a temporary file beside the target and puts it in the
// target's place in one step, so a reader sees the old file or the new one,
// never a half-written one. Returns false (target untouched) on any failure.
bool WriteFileAtomic(TextView path, std::string_view bytes);

}  // namespace zeva
