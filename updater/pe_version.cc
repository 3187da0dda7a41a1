/*
 * Reads the fixed version record from a PE file held in memory. Bytes does bounds-checked
 * little-endian reads. Image::ReadHeaders walks the DOS and PE headers to the resource directory's
 * address and keeps up to 96 section headers. Version, which needs ReadHeaders first, maps
 * addresses to file offsets through those sections and descends the resource tree from the version
 * type through the first name and first language to a data entry. It then checks the
 * VS_VERSION_INFO key and returns the 13 words after it; any failed read or check gives nullopt.
 */
#include "updater/pe_version.h"

#include <cstdint>

namespace zeva {
namespace {

constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;

// Little-endian reads that fail instead of running past the end.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  bool U16(uint64_t at, uint32_t* v) const {
    // Testing at > size first keeps size - at from wrapping. Example: with 10 bytes, U16 at 9
    // fails because only one byte is left.
    if (at > data_.size() || data_.size() - at < 2) return false;
    *v = uint32_t(Byte(at)) | uint32_t(Byte(at + 1)) << 8;
    return true;
  }
  bool U32(uint64_t at, uint32_t* v) const {
    if (at > data_.size() || data_.size() - at < 4) return false;
    *v = uint32_t(Byte(at)) | uint32_t(Byte(at + 1)) << 8 | uint32_t(Byte(at + 2)) << 16 |
         uint32_t(Byte(at + 3)) << 24;
    return true;
  }

 private:
  uint8_t Byte(uint64_t at) const { return static_cast<uint8_t>(data_[size_t(at)]); }
  std::string_view data_;
};

struct Section {
  uint32_t virtual_address;
  uint32_t virtual_size;
  uint32_t raw_size;
  uint32_t raw_offset;
};

class Image {
 public:
  explicit Image(std::string_view data) : bytes_(data) {}

  bool ReadHeaders() {
    uint32_t magic = 0, pe_offset = 0, signature = 0;
    if (!bytes_.U16(0, &magic) || magic != 0x5A4D) return false;  // "MZ"
    if (!bytes_.U32(0x3C, &pe_offset) || !bytes_.U32(pe_offset, &signature) ||
        signature != 0x00004550) {  // "PE\0\0"
      return false;
    }
    // The COFF header follows the 4-byte signature: section count at +2, optional-header size at
    // +16, optional header at +20.
    const uint64_t coff = uint64_t{pe_offset} + 4;
    uint32_t section_count = 0, optional_size = 0, optional_magic = 0;
    if (!bytes_.U16(coff + 2, &section_count) || !bytes_.U16(coff + 16, &optional_size)) {
      return false;
    }
    const uint64_t optional = coff + 20;
    if (!bytes_.U16(optional, &optional_magic)) return false;
    uint64_t directories = 0, count_at = 0;
    // Two optional-header layouts are accepted; in the second the directory count and table sit 16
    // bytes further on.
    if (optional_magic == 0x10B) {
      count_at = optional + 92;
      directories = optional + 96;
    } else if (optional_magic == 0x20B) {
      count_at = optional + 108;
      directories = optional + 112;
    } else {
      return false;
    }
    uint32_t directory_count = 0;
    // The resource address is the third 8-byte directory entry (index 2), so at least three must
    // exist and lie within the optional header's declared size.
    if (!bytes_.U32(count_at, &directory_count) || directory_count < 3) return false;
    if (directories + 3 * 8 > optional + optional_size) return false;
    if (!bytes_.U32(directories + 2 * 8, &resource_rva_)) return false;
    const uint64_t table = optional + optional_size;
    for (uint32_t i = 0; i < section_count; ++i) {
      // Section headers are 40 bytes each, starting right after the optional header; the fields
      // read sit at +8, +12, +16 and +20.
      const uint64_t at = table + uint64_t{i} * 40;
      Section s{};
      if (!bytes_.U32(at + 8, &s.virtual_size) || !bytes_.U32(at + 12, &s.virtual_address) ||
          !bytes_.U32(at + 16, &s.raw_size) || !bytes_.U32(at + 20, &s.raw_offset)) {
        return false;
      }
      // Headers past kMaxSections are not kept, and the loop stops at the first one that doesn't
      // fit.
      if (section_total_ == kMaxSections) break;
      sections_[section_total_++] = s;
    }
    // A zero resource address means the image has no resources, so the read fails.
    return resource_rva_ != 0;
  }

  // File offset of an address inside the image.
  bool Offset(uint32_t rva, uint64_t* offset) const {
    for (uint32_t i = 0; i < section_total_; ++i) {
      const Section& s = sections_[i];
      // The larger of the two sizes bounds the match, but only bytes inside raw_size map to the
      // file. Example: address 0x1000, virtual size 0x800, raw size 0x600: rva 0x1700 matches, but
      // 0x700 >= 0x600 fails.
      const uint32_t extent = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
      if (rva >= s.virtual_address && uint64_t{rva} < uint64_t{s.virtual_address} + extent) {
        const uint32_t into = rva - s.virtual_address;
        if (into >= s.raw_size) return false;
        *offset = uint64_t{s.raw_offset} + into;
        return true;
      }
    }
    return false;
  }

  // The entry of a resource directory with `id`, or its first entry for
  // `id` < 0: the value (offset from the resource base, subdirectory flag).
  bool Entry(uint64_t directory, int64_t id, uint32_t* value) const {
    // A directory is a 16-byte header followed by 8-byte entries, named ones first, then those
    // with numeric ids.
    uint32_t named = 0, ids = 0;
    if (!bytes_.U16(directory + 12, &named) || !bytes_.U16(directory + 14, &ids)) return false;
    const uint32_t total = named + ids;
    for (uint32_t i = 0; i < total; ++i) {
      uint32_t name = 0;
      const uint64_t at = directory + 16 + uint64_t{i} * 8;
      if (!bytes_.U32(at, &name) || !bytes_.U32(at + 4, value)) return false;
      if (id < 0) return true;
      // An id matches only among the numeric entries, and only one whose name field has the high
      // bit clear.
      if (i >= named && (name & 0x80000000u) == 0 && name == uint64_t(id)) return true;
    }
    return false;
  }

  std::optional<FixedVersionWords> Version() const {
    uint64_t base = 0;
    if (!Offset(resource_rva_, &base)) return std::nullopt;
    uint32_t value = 0;
    // type -> name -> language -> data entry
    if (!Entry(base, kResourceTypeVersion, &value) || !(value & 0x80000000u)) return std::nullopt;
    if (!Entry(base + (value & 0x7FFFFFFFu), -1, &value) || !(value & 0x80000000u)) {
      return std::nullopt;
    }
    if (!Entry(base + (value & 0x7FFFFFFFu), -1, &value) || (value & 0x80000000u)) {
      return std::nullopt;
    }
    uint32_t data_rva = 0, data_size = 0;
    // The data entry holds the record's address, then its size.
    if (!bytes_.U32(base + value, &data_rva) || !bytes_.U32(base + value + 4, &data_size)) {
      return std::nullopt;
    }
    uint64_t data = 0;
    if (!Offset(data_rva, &data)) return std::nullopt;
    // VS_VERSIONINFO: length, value length, type, "VS_VERSION_INFO\0", padding
    // to 32 bits, then the fixed record.
    static constexpr char16_t kKey[] = u"VS_VERSION_INFO";
    uint32_t value_length = 0, c = 0;
    // The value must hold the whole 13-word fixed record.
    if (!bytes_.U16(data + 2, &value_length) || value_length < 13 * 4) return std::nullopt;
    for (size_t i = 0; i < std::size(kKey); ++i) {
      if (!bytes_.U16(data + 6 + i * 2, &c) || c != kKey[i]) return std::nullopt;
    }
    // Example: the key is 16 UTF-16 units with its terminator, so 6 + 32 = 38, and rounding up to
    // 4 gives 40.
    const uint64_t fixed = data + ((6 + std::size(kKey) * 2 + 3) & ~uint64_t{3});
    if (fixed + 13 * 4 > data + data_size) return std::nullopt;
    FixedVersionWords words{};
    for (size_t i = 0; i < words.size(); ++i) {
      if (!bytes_.U32(fixed + i * 4, &words[i])) return std::nullopt;
    }
    // The first word must be the fixed-record signature, or the record is rejected.
    if (words[0] != kFixedInfoSignature) return std::nullopt;
    return words;
  }

 private:
  static constexpr uint32_t kMaxSections = 96;
  Bytes bytes_;
  uint32_t resource_rva_ = 0;
  Section sections_[kMaxSections] = {};
  uint32_t section_total_ = 0;
};

}  // namespace

std::optional<FixedVersionWords> ReadFixedVersionInfo(std::string_view image) {
  Image pe(image);
  // Version depends on the sections and resource address ReadHeaders fills in.
  if (!pe.ReadHeaders()) return std::nullopt;
  return pe.Version();
}

}  // namespace zeva
