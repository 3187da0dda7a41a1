/*
 * Maps installation paths to the C++ filesystem, reads whole files and writes files through a
 * temporary sibling that is renamed over the target. An AtomicFileWriter takes any number of Write
 * calls, then Close or Commit, and Commit closes first. Its destructor deletes the temporary file
 * unless a Commit succeeded.
 */
#include "base/file.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zeva {

std::filesystem::path ToFsPath(TextView path) {
#if defined(_WIN32)
  return std::filesystem::path(std::wstring(WinView(path)));
#else
  // Natively, backslashes become slashes and the text becomes UTF-8, so "dir\config.ini" opens
  // dir/config.ini.
  Text slashed(path);
  for (auto& c : slashed) {
    if (c == u'\\') c = u'/';
  }
  return std::filesystem::path(Utf16ToUtf8(slashed));
#endif
}

std::optional<std::string> ReadFileBytes(TextView path) {
  const std::filesystem::path fs_path = ToFsPath(path);
  std::ifstream in(fs_path, std::ios::binary);
  if (!in) return std::nullopt;
  // The size the file has, read in one go; then whatever follows (a file
  // still growing, or one that tells no size) in pieces. istream::read turns
  // a failing read (of a folder, say) into the bad bit.
  std::string bytes;
  std::error_code no_size;
  const uintmax_t size = std::filesystem::file_size(fs_path, no_size);
  if (!no_size && size > 0) {
    bytes.resize(size_t(size));
    in.read(bytes.data(), std::streamsize(size));
    // gcount shrinks the buffer when the file turned out shorter than the size reported for it.
    bytes.resize(size_t(in.gcount()));
  }
  char piece[4096];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) bytes.append(piece, size_t(in.gcount()));
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFileAtomic(TextView path, std::string_view bytes) {
  AtomicFileWriter writer(path);
  return writer.Write(bytes) && writer.Commit();
}

AtomicFileWriter::AtomicFileWriter(TextView path) : target_(ToFsPath(path)), temp_(target_) {
  static std::atomic<unsigned> counter{0};
  // A process-wide atomic counter gives each writer its own temporary name, for example
  // config.ini.tmp0 and then config.ini.tmp1, so two writers for one target never share a file.
  temp_ += ".tmp" + std::to_string(counter++);
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  // When the temporary file cannot be opened, ok_ stays false and every Write, Close and Commit
  // returns false.
  ok_ = bool(out_);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (committed_) return;
  out_.close();
  std::error_code ignored;
  std::filesystem::remove(temp_, ignored);
}

Text AtomicFileWriter::TempPathText() const {
#if defined(_WIN32)
  return Text(FromWin(temp_.wstring()));
#else
  const std::u8string s = temp_.u8string();
  return Utf8ToUtf16(std::string(s.begin(), s.end()));
#endif
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  // Once Close has run, nothing more can be written.
  if (!ok_ || closed_) return false;
  out_.write(bytes.data(), std::streamsize(bytes.size()));
  ok_ = bool(out_);
  return ok_;
}

bool AtomicFileWriter::Close() {
  if (!closed_) {
    closed_ = true;
    out_.flush();
    ok_ = ok_ && bool(out_);
    out_.close();
    // Both the flush and the close must succeed; if either fails, ok_ stays false from then on.
    ok_ = ok_ && !out_.fail();
  }
  return ok_;
}

bool AtomicFileWriter::Commit() {
  if (!Close()) return false;
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);  // replaces an existing target
  // After a failed rename, committed_ stays false, so the destructor removes the temporary file.
  if (ec) return ok_ = false;
  committed_ = true;
  return true;
}

}  // namespace zeva
