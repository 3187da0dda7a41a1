// A folder of the test's own under the system's temporary folder, removed
// with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "base/text.h"

namespace zeva::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("zeva-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  // The folder as the programs name it: UTF-16, no trailing separator.
  Text text() const { return Utf8ToUtf16(path_.string()); }

 private:
  std::filesystem::path path_;
};

}  // namespace zeva::testing
