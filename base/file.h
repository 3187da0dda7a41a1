// Files of the installation, named by UTF-16 paths with backslashes as the
// programs compose them (program directory + "\config.ini").
#pragma once

#include <filesystem>
#include <fstream>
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

// The same for bytes that arrive piece by piece: they go to a temporary file
// beside the target, which takes the target's place only at Commit. A writer
// destroyed without a Commit removes its temporary file.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(TextView path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool ok() const { return ok_; }
  // The temporary file, to check what was written before it is committed.
  const std::filesystem::path& temp_path() const { return temp_; }
  Text TempPathText() const;
  bool Write(std::string_view bytes);
  // Closes the temporary file, so it can be read back; false when any write
  // failed.
  bool Close();
  // Closes the temporary file and renames it over the target; false (target
  // untouched) when anything failed on the way.
  bool Commit();

 private:
  std::filesystem::path target_, temp_;
  std::ofstream out_;
  bool ok_ = false;
  bool closed_ = false;
  bool committed_ = false;
};

}  // namespace zeva
