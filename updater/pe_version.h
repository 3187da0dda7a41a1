// The fixed version record of a Windows executable's version resource, read
// from the file's bytes: the same words GetFileVersionInfo hands out, on any
// platform, so the operators' tool reads versions as the updater does.
#pragma once

#include <optional>
#include <string_view>

#include "updater/update_file.h"

namespace zeva {

// Nothing when the bytes are no PE image, carry no version resource, or any
// offset on the way points outside them.
std::optional<FixedVersionWords> ReadFixedVersionInfo(std::string_view image);

}  // namespace zeva
