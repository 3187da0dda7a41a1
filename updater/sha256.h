// SHA-256 of downloaded files, checked against the manifest before a file is
// put in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "updater/sha256_blocks.h"

namespace zeva {

class Sha256 {
 public:
  Sha256();
  // With a chosen block function instead of the fastest one (tests).
  explicit Sha256(Sha256BlockFunction blocks);
  void Update(const void* data, size_t size);
  std::array<uint8_t, 32> Finish();
  // The digest as 64 lower-case hex digits.
  std::string FinishHex();

 private:
  std::array<uint32_t, 8> state_;
  Sha256BlockFunction blocks_;
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t total_ = 0;
};

std::string Sha256Hex(std::string_view bytes);
// The digest of a file as 64 lower-case hex digits; empty when it cannot be read.
std::string Sha256OfFile(TextView path);
// True when `expected` (any letter case) is 64 hex digits naming the digest `actual_hex`.
bool DigestMatches(TextView expected, std::string_view actual_hex);

}  // namespace zeva
